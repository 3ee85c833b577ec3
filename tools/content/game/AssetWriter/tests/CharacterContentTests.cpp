// The generated characters (the zombies and the player) as the model assembly reads them: the bundle, the
// named joints, the skin parts with their materials and textures, the one long animation, and the clip lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/assets/cModelPool.h"
#include "tools/content/game/AssetWriter/GameCharacters.h"
#include "tools/content/game/AssetWriter/GameProps.h"
#include "tools/content/game/AssetWriter/GameScenes.h"

using namespace VRDX;
using Tools::GameCharacters;

namespace {

struct Character {
    GameCharacters::Kind kind;
    const char* name;
    int variants;
    std::vector<const char*> joints; // named joints the assembly looks up
};

const Character CHARACTERS[] = {
    {GameCharacters::ZOMBIES,
     "zombies",
     3,
     {"Z_Head", "Z_Waist", "Z_Spine01", "Z_Chest", "Z_Neck", "Z_Knee_R", "Z_Knee_L", "Z_Elbow_R", "Z_Elbow_L",
      "Z_Wrist_R", "Z_Wrist_L", "BD_Knee_R", "BD_Elbow_R", "BD_Wrist_R", "BD_Head", "BD_Waist", "BD_Chest",
      "BD_Elbow_L", "BD_Wrist_L", "BD_Knee_L"}},
    {GameCharacters::PLAYER,
     "MainPlayer",
     1,
     {"MP_Wrist_R", "MP_Waist", "MP_Spine01", "MP_Waist_Spine", "MP_Hair01", "MP_Toe_L", "MP_Toe_R", "MP_Wrist_L",
      "MP_LowArm_Roll01_L", "MP_LowArm_Roll01_R", "MP_Shoulder_L", "MP_Shoulder_R", "MP_Hip_L", "MP_Hip_R",
      "MP_Knee_L", "MP_Knee_R"}},
};

const char* const MATERIAL_PARAMETERS[] = {"AmbiColor", "fireAmount", "fDisintegrateAmt", "ColorSampler",
                                           "DisintegrationLookupSampler"};

bool isBelow(const PNode* node, const PNode* ancestor) {
    for (const PNode* above = node != nullptr ? node->getParent() : nullptr; above != nullptr;
         above = above->getParent()) {
        if (above == ancestor) {
            return true;
        }
    }
    return false;
}

std::string assetPath(GameCharacters::Kind kind) {
    return std::string(VRDX_CONTENT_DIR) + "/" + cAssetTable::ROWS[GameCharacters::rowOf(kind)].path;
}

class CharacterContentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(engine.start(), PE_NO_ERROR); }
    void TearDown() override { engine.stop(); }

    PEngineRuntime engine;
};

TEST_F(CharacterContentTest, TheCharactersHoldTheirJointsPartsTexturesAndOneLongAnimation) {
    for (const Character& character : CHARACTERS) {
        SCOPED_TRACE(character.name);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase(assetPath(character.kind).c_str(), &id, false, true), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(id, false);
            PDatabase* database = lock.get();
            ASSERT_NE(database, nullptr);
            const PNode* bundle =
                castTo<PBundleNode>(database->findObject((std::string(character.name) + "Bundle").c_str()));
            ASSERT_NE(bundle, nullptr);
            for (const char* name : character.joints) {
                const PJointNode* joint = castTo<PJointNode>(database->findObject(name));
                ASSERT_NE(joint, nullptr) << name;
                EXPECT_TRUE(isBelow(joint, bundle)) << name;
                // The engine's animation finds its targets by nickname.
                EXPECT_STREQ(joint->getNickname(), name);
            }
            // The player's waist and torso roots are siblings: no joint lies below both. The zombies have
            // no waist root of the player's and animate as one.
            const PNode* waist = castTo<PNode>(database->findObject("MP_Waist"));
            const PNode* torso = castTo<PNode>(database->findObject("MP_Waist_Spine"));
            if (character.kind == GameCharacters::PLAYER) {
                ASSERT_NE(waist, nullptr);
                ASSERT_NE(torso, nullptr);
                EXPECT_EQ(waist->getParent(), torso->getParent());
                EXPECT_TRUE(castTo<PJointNode>(waist->getParent()) != nullptr);
                EXPECT_TRUE(isBelow(castTo<PNode>(database->findObject("MP_Wrist_R")), torso));
                EXPECT_TRUE(isBelow(castTo<PNode>(database->findObject("MP_Toe_L")), waist));
            } else {
                EXPECT_EQ(waist, nullptr);
                EXPECT_EQ(torso, nullptr);
            }

            // The parts: skins on the bundle over their joints, one drawn instance each, with the character
            // look's parameters.
            std::vector<std::string> parts = {"ExplosiveBelt", "ToughVest"};
            for (int i = 0; i < character.variants; i++) {
                for (const char* part : {"Head", "Body", "Legs"}) {
                    parts.push_back(part + std::to_string(i));
                }
            }
            EXPECT_EQ(database->findObject(("Head" + std::to_string(character.variants)).c_str()), nullptr);
            for (const std::string& part : parts) {
                SCOPED_TRACE(part);
                const PSkinNode* skin = castTo<PSkinNode>(database->findObject(part.c_str()));
                ASSERT_NE(skin, nullptr);
                EXPECT_EQ(skin->getParent(), bundle);
                ASSERT_GT(skin->getJointCount(), 0u);
                ASSERT_NE(skin->getSkeleton(), nullptr);
                EXPECT_EQ(skin->getSkeleton()->getMatrixCount(), skin->getJointCount());
                for (uint32_t k = 0; k < skin->getJointCount(); k++) {
                    EXPECT_TRUE(isBelow(skin->getJoint(k), bundle));
                }
                ASSERT_EQ(skin->getRenderInstanceCount(), 1u);
                const PShaderInstance* material = skin->getRenderInstanceList()->getShaderInstance();
                ASSERT_NE(material, nullptr);
                for (const char* parameter : MATERIAL_PARAMETERS) {
                    EXPECT_GE(material->getParameterIndex(parameter), 0) << parameter;
                }
            }
            // Materials are the parts' own: a head's colour never lands on a body.
            EXPECT_NE(castTo<PSkinNode>(database->findObject("Head0"))->getRenderInstanceList()->getShaderInstance(),
                      castTo<PSkinNode>(database->findObject("Body0"))->getRenderInstanceList()->getShaderInstance());

            // The colour textures, each far from every other in colour.
            std::vector<std::string> textures = {"Player_Diffuse"};
            for (int i = 0; i < character.variants; i++) {
                textures.push_back("TEX_Head" + std::to_string(i) + "_diffuse");
                textures.push_back("TEX_Body" + std::to_string(i) + "_diffuse");
            }
            EXPECT_NE(castTo<PTexture>(database->findObject("TEX_Body0_disintegration")), nullptr);
            std::vector<const uint8_t*> texels;
            for (const std::string& name : textures) {
                const PTexture* texture = castTo<PTexture>(database->findObject(name.c_str()));
                ASSERT_NE(texture, nullptr) << name;
                texels.push_back(texture->getImageData(0));
            }
            for (size_t a = 0; a < texels.size(); a++) {
                for (size_t b = a + 1; b < texels.size(); b++) {
                    const int distance = std::abs(texels[a][0] - texels[b][0]) + std::abs(texels[a][1] - texels[b][1]) +
                                         std::abs(texels[a][2] - texels[b][2]);
                    EXPECT_GE(distance, 100) << textures[a] << " and " << textures[b];
                }
            }

            // One animation set; its first animation moves the joints by name, the waist's translation among
            // them, and lasts as long as the clip list.
            int sets = 0;
            PAnimationSet* set = nullptr;
            for (PDatabase::TypeIterator it(database, &PAnimationSet::staticType); it.get() != nullptr; it.next()) {
                set = castTo<PAnimationSet>(it.get());
                ++sets;
            }
            ASSERT_EQ(sets, 1);
            ASSERT_GE(set->getAnimationCount(), 1u);
            const PAnimation* moves = set->getAnimation(0);
            const char* waistName = character.kind == GameCharacters::PLAYER ? "MP_Waist" : "Z_Waist";
            bool waistMoves = false;
            for (uint32_t c = 0; c < moves->getChannelCount(); c++) {
                const char* target = moves->getChannelTargetName(c);
                EXPECT_NE(castTo<PJointNode>(database->findObject(target)), nullptr) << target;
                waistMoves = waistMoves || (std::strcmp(target, waistName) == 0 &&
                                            moves->getChannel(c)->getValueBlock()->getKeyType() ==
                                                PAnimationKeyType::getBuiltIn(KEY_TYPE_TRANSLATION));
            }
            EXPECT_TRUE(waistMoves);
            float start = -1.0f;
            float end = -1.0f;
            ASSERT_EQ(moves->getTimeRange(&start, &end), PE_NO_ERROR);
            EXPECT_EQ(start, 0.0f);
            const std::string clips = GameCharacters::clipList(character.kind);
            int first = 0;
            int last = 0;
            ASSERT_EQ(std::sscanf(clips.c_str() + clips.rfind('\n') + 1, "%d %d", &first, &last), 2);
            EXPECT_GE(end, (float)last / 30.0f);
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    }
}

// One clip of a list as the assembly reads it.
struct ClipLine {
    int first = 0;
    int last = 0;
    char name[256] = {};
    float value = 0.0f;

    float length() const { return (float)last / 30.0f - (float)first / 30.0f; }
    float speed() const { return length() > 0.0f ? value / length() : 0.0f; }
};

std::vector<ClipLine> parse(const std::string& text) {
    std::vector<ClipLine> clips;
    size_t at = 0;
    while (true) {
        ClipLine clip;
        EXPECT_EQ(std::sscanf(text.c_str() + at, "%d %d %255s %f", &clip.first, &clip.last, clip.name, &clip.value),
                  4)
            << "line " << clips.size();
        clips.push_back(clip);
        const size_t feed = text.find('\n', at);
        if (feed == std::string::npos || feed + 1 == text.size()) {
            return clips;                       // a final line feed ends the list too
        }
        at = feed + 1;
    }
}

TEST(CharacterClipListTest, EveryIdThePlayUsesIsAClipOfTheRightLengthAndSpeed) {
    for (const GameCharacters::Kind kind : {GameCharacters::ZOMBIES, GameCharacters::PLAYER}) {
        const std::string text = GameCharacters::clipList(kind);
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_LT(text.size(), (size_t)cModelPool::VARIANT_LIST_SIZE);
        EXPECT_NE(text.back(), '\n'); // a final line feed would add an empty clip
        const std::vector<ClipLine> clips = parse(text);
        EXPECT_LE(clips.size(), 160u);
        EXPECT_EQ((int32_t)clips.size(),
                  kind == GameCharacters::PLAYER ? GameCharacters::PLAYER_CLIPS : GameCharacters::ZOMBIE_CLIPS);
        for (size_t i = 0; i < clips.size(); i++) {
            EXPECT_GT(clips[i].length(), 0.0f) << i;
            EXPECT_GT(clips[i].speed(), 0.0f) << i;
            EXPECT_EQ(clips[i].first, i == 0 ? 0 : clips[i - 1].last) << i; // one after another
        }
    }

    // The ids the players' and zombies' code plays, with what it expects of them (0: no expectation).
    struct Expected {
        GameCharacters::Kind kind;
        int id;
        float speed;
        float length;
    };
    const Expected expected[] = {
        {GameCharacters::PLAYER, 3, 1.5f, 0.0f},      // walk
        {GameCharacters::PLAYER, 4, 5.0f, 0.0f},      // run
        {GameCharacters::PLAYER, 8, 0.0f, 0.5f},      // kick: it hits 0.4 s in, before it ends
        {GameCharacters::PLAYER, 7, 0.0f, 10.0f / 30}, // flinch
        {GameCharacters::PLAYER, 111, 0.0f, 0.0f},    // the last id
        {GameCharacters::ZOMBIES, 4, 0.45f, 0.0f},    // walks
        {GameCharacters::ZOMBIES, 21, 0.45f, 0.0f},
        {GameCharacters::ZOMBIES, 23, 0.45f, 0.0f},
        {GameCharacters::ZOMBIES, 47, 0.45f, 0.0f},
        {GameCharacters::ZOMBIES, 51, 0.45f, 0.0f},
        {GameCharacters::ZOMBIES, 1, 2.5f, 0.0f},     // runs
        {GameCharacters::ZOMBIES, 22, 2.5f, 0.0f},
        {GameCharacters::ZOMBIES, 24, 2.5f, 0.0f},
        {GameCharacters::ZOMBIES, 48, 2.5f, 0.0f},
        {GameCharacters::ZOMBIES, 54, 2.5f, 0.0f},
        {GameCharacters::ZOMBIES, 5, 0.0f, 20.0f / 30.0f},  // attacks: longer than the swing's 0.5 s to its hit
        {GameCharacters::ZOMBIES, 20, 0.0f, 20.0f / 30.0f},
        {GameCharacters::ZOMBIES, 60, 0.0f, 0.0f},    // the last id
    };
    for (const Expected& e : expected) {
        const std::vector<ClipLine> clips = parse(GameCharacters::clipList(e.kind));
        ASSERT_LT((size_t)e.id, clips.size()) << e.id;
        const ClipLine& clip = clips[(size_t)e.id];
        if (e.speed > 0.0f) {
            EXPECT_NEAR(clip.speed(), e.speed, 1e-3f) << e.id;
        }
        if (e.length > 0.0f) {
            EXPECT_NEAR(clip.length(), e.length, 1e-4f) << e.id;
        }
    }
}

} // namespace

// The zombies' alternative looks: skins A and B by body variant, burnt and diseased textures by head and body
// variant; a body's two skins and its default differ plainly.
TEST_F(CharacterContentTest, TheZombiesHaveTheirSkinsAndLooksByVariant) {
    PDatabaseKey id = 0;
    ASSERT_EQ(loadDatabase(assetPath(GameCharacters::ZOMBIES).c_str(), &id, false, true), PE_NO_ERROR);
    {
        PDatabaseReadLock lock(id, false);
        PDatabase* database = lock.get();
        ASSERT_NE(database, nullptr);
        auto texel = [database](const std::string& name) -> const uint8_t* {
            const PTexture* texture = castTo<PTexture>(database->findObject(name.c_str()));
            EXPECT_NE(texture, nullptr) << name;
            return texture != nullptr ? texture->getImageData(0) : nullptr;
        };
        for (int i = 0; i < 3; i++) {
            const std::string n = std::to_string(i);
            for (const char* look : {"_burnt", "_diseased"}) {
                EXPECT_NE(texel("TEX_Head" + n + look), nullptr);
                EXPECT_NE(texel("TEX_Body" + n + look), nullptr);
            }
            const uint8_t* skins[3] = {texel("TEX_Body" + n + "_diffuse"), texel("TEX_Body" + n + "_skinA"),
                                       texel("TEX_Body" + n + "_skinB")};
            ASSERT_TRUE(skins[0] != nullptr && skins[1] != nullptr && skins[2] != nullptr);
            for (int a = 0; a < 3; a++) {
                for (int b = a + 1; b < 3; b++) {
                    const int distance = std::abs(skins[a][0] - skins[b][0]) + std::abs(skins[a][1] - skins[b][1]) +
                                         std::abs(skins[a][2] - skins[b][2]);
                    EXPECT_GE(distance, 100) << "body " << i << ", skins " << a << " and " << b;
                }
            }
        }
    }
    EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
}

// The hats and the teleporter are small characters: a bundle, one joint named by its nickname, a box of the
// prop's own colour below it drawn with the fading prop look, an animation turning the joint (only the beanie
// cap, the safety helmet and the teleporter turn), and, for the hats, a clip list of one clip. The super zombie
// and its carcass have head and body parts and three disabled ones, and walk at 2.0 with clip 2.
TEST_F(CharacterContentTest, TheSmallCharactersHoldTheirJointLookAndMotion) {
    for (const GameCharacters::Prop& prop : GameCharacters::PROPS) {
        const std::string path = cAssetTable::ROWS[prop.row].path;
        const std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 1 - 8);
        SCOPED_TRACE(name);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((std::string(VRDX_CONTENT_DIR) + "/" + path).c_str(), &id, false, true), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(id, false);
            PDatabase* database = lock.get();
            ASSERT_NE(database, nullptr);
            const PNode* bundle = castTo<PBundleNode>(database->findObject((name + "Bundle").c_str()));
            const PJointNode* joint = castTo<PJointNode>(database->findObject((name + "Joint").c_str()));
            ASSERT_NE(bundle, nullptr);
            ASSERT_NE(joint, nullptr);
            EXPECT_EQ(joint->getParent(), bundle);
            EXPECT_STREQ(joint->getNickname(), (name + "Joint").c_str());
            const PNode* box = castTo<PNode>(database->findObject((name + "Box").c_str()));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getParent(), joint);
            const PTexture* colour = castTo<PTexture>(database->findObject((name + "Colour").c_str()));
            ASSERT_NE(colour, nullptr);
            EXPECT_EQ(colour->getImageData(0)[0], prop.colour[0]);
            EXPECT_EQ(colour->getImageData(0)[2], prop.colour[2]);
            const PShaderInstance* material = castTo<PShaderInstance>(database->findObject((name + "Material").c_str()));
            ASSERT_NE(material, nullptr);
            for (const char* parameter : {"ColorSampler", "fadeOutAmount", "fadeOutStartTime", "fadeOutEndTime"}) {
                EXPECT_GE(material->getParameterIndex(parameter), 0) << parameter;
            }
            const PAnimationSet* set = castTo<PAnimationSet>(database->findObject((name + "MoveSet").c_str()));
            ASSERT_NE(set, nullptr);
            ASSERT_GE(set->getAnimationCount(), 1u);
            const PAnimation* moves = set->getAnimation(0);
            ASSERT_EQ(moves->getChannelCount(), 1u);
            EXPECT_STREQ(moves->getChannelTargetName(0), (name + "Joint").c_str());
            const PAnimationChannelDataBlock* keys = moves->getChannel(0)->getValueBlock();
            const float* q = keys->getKeys();
            const float* last = q + 4 * (keys->getKeyCount() - 1);
            EXPECT_EQ(q[1] != last[1], prop.turns);
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        const bool hat = !GameCharacters::isStreamedRow(prop.row);
        const std::string clips = Tools::GameAssets::clipList(path.c_str());
        EXPECT_EQ((int32_t)std::count(clips.begin(), clips.end(), '\n'), prop.clips - 1) << "one line a clip";
        if (hat) {
            EXPECT_EQ(clips, GameCharacters::propClipList(name, prop.clips));
        }
    }

    for (const int32_t row : {71, 93}) {
        const std::string path = cAssetTable::ROWS[row].path;
        SCOPED_TRACE(path);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((std::string(VRDX_CONTENT_DIR) + "/" + path).c_str(), &id, false, true), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(id, false);
            PDatabase* database = lock.get();
            ASSERT_NE(database, nullptr);
            for (const char* part : {"Head0", "Body0"}) {
                const PNode* node = castTo<PNode>(database->findObject(part));
                ASSERT_NE(node, nullptr) << part;
                EXPECT_TRUE(node->isEnabled()) << part;
            }
            for (const char* part : {"Legs0", "ExplosiveBelt", "ToughVest"}) {
                const PNode* node = castTo<PNode>(database->findObject(part));
                ASSERT_NE(node, nullptr) << part;
                EXPECT_FALSE(node->isEnabled()) << part;
            }
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        const std::string list = Tools::GameAssets::clipList(path.c_str());
        const std::vector<ClipLine> clips = parse(list.substr(0, list.find_last_not_of('\n') + 1));
        ASSERT_GT(clips.size(), 2u);
        EXPECT_NE(std::string(clips[1].name).find("Idle"), std::string::npos);
        EXPECT_NE(std::string(clips[2].name).find("Walk"), std::string::npos);
        EXPECT_NEAR(clips[2].speed(), 2.0f, 0.01f);
    }
}

// The prop manager's still models: a box of the prop look (the weather: a field of small ones) in a colour of its
// own under the asset's root, no two alike. The barrel's crimson keeps its blue above its green, which tells it from every other red of the content
// (the zombies' body and the weapons' reds keep green and blue level). The flammable grass cells' material
// carries "fireAmount" at 0; the floor's does not.
TEST_F(CharacterContentTest, ThePropStillModelsAndTheBurningCellsHaveTheirLooks) {
    std::vector<std::vector<uint8_t>> seen;
    for (int32_t i = 0; i < Tools::GameProps::MODEL_COUNT; ++i) {
        const Tools::GameProps::Model& model = Tools::GameProps::MODELS[i];
        const std::string path = cAssetTable::ROWS[model.row].path;
        const std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 1 - 8);
        SCOPED_TRACE(name);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((std::string(VRDX_CONTENT_DIR) + "/" + path).c_str(), &id, false, true), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(id, false);
            PDatabase* database = lock.get();
            ASSERT_NE(database, nullptr);
            // The weather is a field of small pieces over the view, every other prop one box.
            const bool weather =
                model.row == Tools::GameProps::RAIN_ROW || model.row == Tools::GameProps::BLOSSOM_ROW;
            for (const std::string& node : weather ? std::vector<std::string>{name + "Piece0", name + "Piece219"}
                                                   : std::vector<std::string>{name + "Box"}) {
                EXPECT_NE(castTo<PNode>(database->findObject(node.c_str())), nullptr) << node;
            }
            if (weather) {
                EXPECT_EQ(database->findObject((name + "Piece220").c_str()), nullptr) << "220 pieces";
            }
            const PTexture* colour = castTo<PTexture>(database->findObject((name + "Colour").c_str()));
            ASSERT_NE(colour, nullptr);
            const std::vector<uint8_t> rgb(colour->getImageData(0), colour->getImageData(0) + 3);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), rgb), 0) << "a colour of another prop";
            seen.push_back(rgb);
            if (model.row == Tools::GameProps::BARREL_ROW) {
                EXPECT_GE(rgb[0], 200);
                EXPECT_GE(rgb[2], rgb[1] + 20);
            }
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    }

    const struct {
        const char* kind;
        bool burns;
    } cells[] = {{"GRASS", true}, {"FLOOR", false}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.kind);
        const std::string file = std::string("Assets/GameData/Levels/ARENA1/ARENA1_") + cell.kind + ".vrdx";
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((std::string(VRDX_CONTENT_DIR) + "/" + file).c_str(), &id, false, true), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(id, false);
            PDatabase* database = lock.get();
            ASSERT_NE(database, nullptr);
            const std::string material = std::string("ARENA1") + cell.kind + "CellMaterial";
            const PShaderInstance* look = castTo<PShaderInstance>(database->findObject(material.c_str()));
            ASSERT_NE(look, nullptr);
            EXPECT_EQ(look->getParameterIndex("fireAmount") >= 0, cell.burns);
            EXPECT_GE(look->getParameterIndex("lfCol"), 0);
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    }
}

// The behaviour states' clips: the zombies' spawns (30 to 33, the scaredy-cat's 53 and 60), the trek's 55 to 58,
// and attack swings (5, 20) long enough that a swing's hit 0.5 s in lands before the clip restarts; the super
// zombie's thump (3) and spawns (7, 8). The holes (rows 14 and 15) are streamed like the teleporter: no clip list.
TEST_F(CharacterContentTest, TheBehaviourClipsAreNamedAndLongEnough) {
    const std::vector<ClipLine> zombies = parse(GameCharacters::clipList(GameCharacters::ZOMBIES));
    ASSERT_EQ(zombies.size(), (size_t)GameCharacters::ZOMBIE_CLIPS);
    for (const int id : {30, 31, 32, 33, 53, 55, 56, 57, 58, 60}) {
        EXPECT_NE(std::string(zombies[id].name).rfind("Clip", 0), 0u) << id << " " << zombies[id].name;
        EXPECT_GT(zombies[id].length(), 0.5f) << id;
    }
    for (const int id : {5, 20}) {
        EXPECT_GT(zombies[id].length(), 0.5f) << id;
    }
    const std::vector<ClipLine> super = parse(Tools::GameAssets::clipList(cAssetTable::ROWS[71].path));
    ASSERT_GT(super.size(), 8u);
    EXPECT_NE(std::string(super[3].name).find("Thump"), std::string::npos);
    EXPECT_NE(std::string(super[7].name).find("RiseGround"), std::string::npos);
    EXPECT_NE(std::string(super[8].name).find("DropCeiling"), std::string::npos);
    for (const int32_t row : {GameCharacters::MOLE_ROW, GameCharacters::SUPER_MOLE_ROW}) {
        EXPECT_TRUE(GameCharacters::isStreamedRow(row));
        ASSERT_NE(GameCharacters::propOfRow(row), nullptr) << row;
    }
}

// The fighting and dying clips: each is named (an unnamed id falls back to a one-second "Clip..."), and what the
// use states, the kick and the deaths time against fits: the shotgun's volley near 0.7 s, the bat swings
// outlasting their 0.4 s chain windows, the kick past its hit at 0.4 s, the super zombie's death past its roar
// at 1.0 s. The grabbing hands name their loop (0) and grab (1); both they and the super zombie carry an
// animation (a character without one plays no clip at all), and the drop-ins are streamed, turning props.
TEST_F(CharacterContentTest, TheFightingAndDyingClipsAreNamedAndTimed) {
    struct Expected {
        GameCharacters::Kind kind;
        int id;
        float atLeast;                          // seconds; the clip is longer than this
        float atMost;                           // 0: no upper bound
    };
    const Expected expected[] = {
        {GameCharacters::PLAYER, 21, 0.65f, 0.75f},     // shotgun volley
        {GameCharacters::PLAYER, 12, 0.399f, 0.0f},     // bat swings
        {GameCharacters::PLAYER, 13, 0.399f, 0.0f},
        {GameCharacters::PLAYER, 8, 0.4f, 0.0f},        // kick
        {GameCharacters::PLAYER, 104, 0.0f, 0.0f},      // bat wind-up, charged hold, super swipe
        {GameCharacters::PLAYER, 105, 0.0f, 0.0f},
        {GameCharacters::PLAYER, 106, 0.0f, 0.0f},
        {GameCharacters::PLAYER, 46, 0.0f, 0.0f},       // gatling gun firing and wind-down
        {GameCharacters::PLAYER, 48, 0.0f, 0.0f},
        {GameCharacters::PLAYER, 53, 0.0f, 0.0f},       // fall, drop-in, the two deaths
        {GameCharacters::PLAYER, 107, 0.0f, 0.0f},
        {GameCharacters::PLAYER, 109, 0.0f, 0.0f},
        {GameCharacters::PLAYER, 111, 0.0f, 0.0f},
    };
    const std::vector<ClipLine> player = parse(GameCharacters::clipList(GameCharacters::PLAYER));
    const std::vector<ClipLine> zombies = parse(GameCharacters::clipList(GameCharacters::ZOMBIES));
    for (const Expected& e : expected) {
        const ClipLine& clip = (e.kind == GameCharacters::PLAYER ? player : zombies)[(size_t)e.id];
        EXPECT_NE(std::string(clip.name).rfind("Clip", 0), 0u) << e.id << " " << clip.name;
        EXPECT_GT(clip.length(), e.atLeast) << e.id;
        if (e.atMost > 0.0f) {
            EXPECT_LT(clip.length(), e.atMost) << e.id;
        }
    }
    // Every weapon's put-away and take-out (its holding clips 3 and 4), which the respawn waits on in turn.
    for (const int id : {1, 2, 9, 10, 18, 19, 26, 27, 34, 35, 42, 43, 54, 55, 62, 63, 70, 71, 78, 79, 88, 89, 96,
                         97}) {
        EXPECT_NE(std::string(player[(size_t)id].name).rfind("Clip", 0), 0u) << id;
    }
    // The zombies' deaths and the exploder's priming.
    for (const int id : {7, 8, 16, 18, 27, 36, 37, 39, 40, 41, 43}) {
        EXPECT_NE(std::string(zombies[(size_t)id].name).rfind("Clip", 0), 0u) << id;
        EXPECT_GE(zombies[(size_t)id].length(), 1.0f) << id;
    }

    const std::vector<ClipLine> super = parse(Tools::GameAssets::clipList(cAssetTable::ROWS[71].path));
    ASSERT_GT(super.size(), 6u);
    EXPECT_GT(super[6].length(), 1.0f);
    const std::vector<ClipLine> hands = parse(Tools::GameAssets::clipList(cAssetTable::ROWS[96].path));
    ASSERT_GT(hands.size(), 1u);
    EXPECT_NE(std::string(hands[0].name).find("Reach"), std::string::npos);
    EXPECT_NE(std::string(hands[1].name).find("Grab"), std::string::npos);

    for (const int32_t row : {71, 96}) {
        const std::string path = cAssetTable::ROWS[row].path;
        SCOPED_TRACE(path);
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase((std::string(VRDX_CONTENT_DIR) + "/" + path).c_str(), &id, false, true), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(id, false);
            PDatabase* database = lock.get();
            ASSERT_NE(database, nullptr);
            const std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 9);
            const PAnimationSet* set = castTo<PAnimationSet>(database->findObject((name + "MoveSet").c_str()));
            ASSERT_NE(set, nullptr);
            ASSERT_GE(set->getAnimationCount(), 1u);
            // The animation runs to the end of the clip list, so that every clip moves.
            const PAnimationChannelDataBlock* times = set->getAnimation(0)->getChannel(0)->getTimeBlock();
            const float end = times->getKeys()[times->getKeyCount() - 1];
            const std::vector<ClipLine> clips = parse(Tools::GameAssets::clipList(path.c_str()));
            EXPECT_GE(end, (float)clips.back().last / 30.0f);
            const PJointNode* joint = castTo<PJointNode>(database->findObject((name + "Joint").c_str()));
            ASSERT_NE(joint, nullptr);
            const PNode* box = castTo<PNode>(database->findObject((name + "Box").c_str()));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getParent(), joint) << "the box moves with the joint";
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
    }
    for (const int32_t row : {GameCharacters::DROP_IN_ROW, GameCharacters::DROP_IN_SPARKS_ROW}) {
        EXPECT_TRUE(GameCharacters::isStreamedRow(row));
        const GameCharacters::Prop* prop = GameCharacters::propOfRow(row);
        ASSERT_NE(prop, nullptr) << row;
        EXPECT_TRUE(prop->turns) << row;
    }
}
