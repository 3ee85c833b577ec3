/*
 * Brings up an engine, a global scene and a slot buffer for each test, and builds character assets
 * in memory instead of loading them. MakeAsset fills a new database through Make and MakeChannel
 * and returns the row that describes it. Assemble then turns such a row into a model. The render
 * list and the build counters are shared by the models of one test, so what one assembly counts
 * carries on into the next. SetUp has to succeed before the helpers are used, and TearDown takes
 * the slot buffer back before it stops the engine.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cAssetEntry.h"
#include "game/core/assets/cRenderList.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "game/player/character/cCharacterBuilds.h"
#include "game/player/character/cModelInstance.h"
#include "testing/game/cGlobalScene.h"

/*
===============================================================================

    cCharacterFixture

    The engine with the one-shot clock registered, the game's scene
    database and a small character asset built in the test:

        AssetRoot (root) / Bundle (bundle node, translated)
            Root (joint) / MP_Waist / MP_Hip_L / MP_Knee_L
                           MP_Waist_Spine / MP_Spine01 / Z_Head, B_GatG_MussleFlash
            Head0..2, Body0..2, Legs0..2, ExplosiveBelt, ToughVest (skin nodes)

    (nickname = id), the textures TEX_Head0..2_diffuse, TEX_Body0..2_diffuse,
    TEX_Body0_disintegration and Player_Diffuse, and one set "MainSet"
    whose animation "Main" moves MP_Waist, MP_Knee_L, MP_Spine01 and Z_Head
    over 10 s. Layout: SIBLINGS as above; TORSO_UNDER_WAIST hangs
    MP_Waist_Spine under MP_Waist; NO_SPINE leaves MP_Waist_Spine out.

===============================================================================
*/
class cCharacterFixture : public ::testing::Test {
protected:
    // Chooses the parent of MP_Waist_Spine: Root for SIBLINGS, MP_Waist for TORSO_UNDER_WAIST.
    // NO_SPINE drops the joints below it too, while the animation keeps its channels for
    // MP_Spine01 and Z_Head, which then name no joint.
    enum eLayout { SIBLINGS, TORSO_UNDER_WAIST, NO_SPINE };
    // Counted in entries, not bytes: the same number sizes the vector and is passed with its
    // pointer.
    static constexpr uint32_t SLOT_ENTRIES = 40960;

    // The clock type is handed over before the engine starts. A fatal assertion inside
    // CreateGlobalScene would return from that helper alone, so the wrapper is what stops SetUp
    // here.
    void SetUp() override {
        engine.setProgramTypes(cTimeIntervalControllerOneShot::RegisterType);
        ASSERT_EQ(engine.start(), VRDX::PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&sceneId, &sceneRoot));
        scene = VRDX::PLinkResolver::findDatabase(sceneId);
        renderList.SetDatabase(sceneId);
        slotMemory.assign(SLOT_ENTRIES, VRDX::PAnimationSlotValue{});
        // The engine gets a raw pointer into the vector, so slotMemory must not be resized while
        // it is set.
        VRDX::PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), SLOT_ENTRIES);
        // The time is set on the class, not on an object of this fixture; zero gives the tests the
        // same starting time.
        VRDX::PTimeController::setGlobalTime(0.0f);
    }
    void TearDown() override {
        // Withdrawn while the vector still exists; the fixture's members are destroyed after
        // TearDown.
        VRDX::PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
        engine.stop();
    }

    // Creates an object under the id and, for node types, uses the id as nickname and links the
    // parent. For other types the parent is ignored. A failed creation is recorded as a test
    // failure and returned as null.
    template <typename T> T* Make(VRDX::PDatabase* database, const std::string& id, VRDX::PNode* parent = nullptr) {
        VRDX::PResult result = VRDX::PE_NO_ERROR;
        T* object = database->createObject<T>(id.c_str(), &result);
        EXPECT_NE(object, nullptr) << id;
        // Decided at compile time, so types without setNickname, such as textures, can go through
        // the same helper.
        if constexpr (std::is_base_of_v<VRDX::PNode, T>) {
            if (object != nullptr) {
                EXPECT_EQ(object->setNickname(id.c_str()), VRDX::PE_NO_ERROR);
                if (parent != nullptr) {
                    EXPECT_EQ(parent->addChild(object), VRDX::PE_NO_ERROR);
                }
            }
        }
        return object;
    }

    // Makes a channel from two blocks, the times 0 and 10 and the given values. The values must
    // hold two keys: a translation track passes six floats, which at three components make one key
    // for each time.
    VRDX::PAnimationChannel* MakeChannel(VRDX::PDatabase* database, const std::string& id,
                                         VRDX::PAnimationKeyTypeId type, const std::vector<float>& values) {
        using namespace VRDX;
        // The key count is the float count divided by the components of the key type, so the data
        // must be a whole multiple of them. The count is set before the keys are written, because
        // it decides how many there are.
        auto block = [&](const std::string& name, PAnimationKeyTypeId keys, const std::vector<float>& data) {
            PAnimationChannelDataBlock* made = Make<PAnimationChannelDataBlock>(database, name);
            PAnimationKeyType* keyType = PAnimationKeyType::getBuiltIn(keys);
            EXPECT_EQ(made->setKeyCount(keyType, (uint32_t)(data.size() / keyType->getComponentCount())), PE_NO_ERROR);
            for (size_t i = 0; i < data.size(); ++i) {
                made->getKeys()[i] = data[i];
            }
            return made;
        };
        PAnimationChannel* channel = Make<PAnimationChannel>(database, id);
        EXPECT_EQ(channel->setTimeBlock(block(id + ".t", KEY_TYPE_TIME, {0.0f, 10.0f}), PLinkHandler::getDefault()),
                  PE_NO_ERROR);
        EXPECT_EQ(channel->setValueBlock(block(id + ".v", type, values), PLinkHandler::getDefault()), PE_NO_ERROR);
        return channel;
    }

    // A character asset in a new database of the name; its row (3 heads, 3 bodies).
    cAssetEntry MakeAsset(const char* name, eLayout layout) {
        using namespace VRDX;
        PResult result = PE_NO_ERROR;
        const PDatabaseKey key = PDatabase::createDatabase(name, nullptr, &result);
        EXPECT_EQ(result, PE_NO_ERROR);
        PDatabase* asset = PLinkResolver::findDatabase(key);
        PRootNode* root = Make<PRootNode>(asset, "AssetRoot");
        EXPECT_EQ(asset->addScene(root), PE_NO_ERROR);
        PBundleNode* bundle = Make<PBundleNode>(asset, "Bundle", root);
        PMatrix4 moved = PMatrix4::identity();
        // A position away from the origin lets a test see that a model's root does not keep the
        // bundle's translation.
        moved.setCol(3, PVector4(5.0f, 6.0f, 7.0f, 1.0f));
        bundle->setLocalMatrix(moved);
        PJointNode* joint = Make<PJointNode>(asset, "Root", bundle);
        PJointNode* waist = Make<PJointNode>(asset, "MP_Waist", joint);
        // The inner call runs first and its result becomes the parent, which gives MP_Waist,
        // MP_Hip_L, MP_Knee_L from top to bottom.
        Make<PJointNode>(asset, "MP_Knee_L", Make<PJointNode>(asset, "MP_Hip_L", waist));
        if (layout != NO_SPINE) {
            PJointNode* torso = Make<PJointNode>(asset, "MP_Waist_Spine", layout == SIBLINGS ? joint : waist);
            PJointNode* spine = Make<PJointNode>(asset, "MP_Spine01", torso);
            Make<PJointNode>(asset, "Z_Head", spine);
            Make<PJointNode>(asset, "B_GatG_MussleFlash", spine);
        }
        for (const char* part : {"Head", "Body", "Legs"}) {
            for (int i = 0; i < 3; ++i) {
                Make<PSkinNode>(asset, part + std::to_string(i), bundle);
            }
        }
        Make<PSkinNode>(asset, "ExplosiveBelt", bundle);
        Make<PSkinNode>(asset, "ToughVest", bundle);
        for (int i = 0; i < 3; ++i) {
            Make<PTexture>(asset, "TEX_Head" + std::to_string(i) + "_diffuse");
            Make<PTexture>(asset, "TEX_Body" + std::to_string(i) + "_diffuse");
        }
        Make<PTexture>(asset, "TEX_Body0_disintegration");
        Make<PTexture>(asset, "Player_Diffuse");
        PAnimation* main = Make<PAnimation>(asset, "Main");
        // Six floats per track: x, y, z at 0 s, then x, y, z at 10 s. Two targets lie on the waist
        // and leg side and two on the spine side, so a split by joint gives two targets to each
        // half in the SIBLINGS layout.
        const struct {
            const char* target;
            PAnimationKeyTypeId type;
            std::vector<float> values;
        } tracks[] = {
            {"MP_Waist", KEY_TYPE_TRANSLATION, {0, 0, 0, 0, 10, 0}},
            {"MP_Knee_L", KEY_TYPE_TRANSLATION, {0, 0, 0, 10, 0, 0}},
            {"MP_Spine01", KEY_TYPE_TRANSLATION, {0, 0, 0, 0, 0, 10}},
            {"Z_Head", KEY_TYPE_TRANSLATION, {0, 0, 0, 0, 20, 0}},
        };
        // Numbers the channels Main.0 to Main.3; the blocks add .t and .v, so the ids stay
        // distinct within the database.
        int n = 0;
        for (const auto& track : tracks) {
            EXPECT_EQ(main->addChannel(MakeChannel(asset, "Main." + std::to_string(n++), track.type, track.values),
                                       track.target),
                      PE_NO_ERROR);
        }
        PAnimationSet* set = Make<PAnimationSet>(asset, "MainSet");
        EXPECT_EQ(set->addAnimation(main), PE_NO_ERROR);
        // Built after the animation has its four channels and is in the set, so that the table can
        // cover them.
        EXPECT_EQ(set->buildSlotTable(), PE_NO_ERROR);
        asset->markLoaded();

        cAssetEntry row;
        row.Clear();
        std::snprintf(row.path, sizeof(row.path), "%s.VRDX.GZ", name);
        row.database = key;
        // The bundle, not the scene root above it, is the node that models are made from.
        row.node = bundle;
        row.character = 1;
        row.headCount = 3;
        row.bodyCount = 3;
        return row;
    }

    // A model of the row assembled with the clip list.
    bool Assemble(cModelInstance* model, const cAssetEntry* row, const std::string& clips, int32_t head,
                  int32_t body) {
        // The row has to be set first, since the model's own Assemble takes no asset.
        model->SetAsset(row);
        return model->Assemble(renderList, clips.c_str(), clips.size(), head, body, &builds);
    }

    static VRDX::PDatabase* DatabaseOf(const cAssetEntry& row) { return VRDX::PLinkResolver::findDatabase(row.database); }

    // Declared first and so destroyed last, after the members below it.
    VRDX::PEngineRuntime engine;
    VRDX::PDatabaseKey sceneId = 0;
    VRDX::PDatabase* scene = nullptr;
    VRDX::PRootNode* sceneRoot = nullptr;
    cRenderList renderList;
    // Passed to each assembly by address, so network numbers run on across the models of a test.
    cCharacterBuilds builds;
    std::vector<VRDX::PAnimationSlotValue> slotMemory;
};
