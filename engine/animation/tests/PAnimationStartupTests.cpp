/*
 * Starts the whole engine and checks what the animation layer has in place by then: key types,
 * element type records, start-up hooks and the thread pool. Key types are reached in two ways, by
 * name and along a chain, and both are held against one table. The checks share the one started
 * engine, and the duplicate registration in the middle has to leave the registry as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationModule.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/types/PElementType.h"
#include "engine/registration/PEngineRuntime.h"

using namespace VRDX;

// What engine start-up makes of the animation layer: the key types and the records with their pools.
TEST(AnimationStartUp, KeyTypesAndRecordsAreInPlace) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    const PAnimationKeyType* rotation = PAnimationKeyType::findKeyType("Rotation");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->getId(), 1u);
    EXPECT_EQ(rotation->getComponentCount(), 4u);
    EXPECT_EQ(rotation->getFlags(), 1u);
    // Key type names are matched by exact case, unlike animation ids in a set.
    EXPECT_EQ(PAnimationKeyType::findKeyType("rotation"), nullptr);
    EXPECT_EQ(PAnimationKeyType::getKeyTypeCount(), 18u);

    struct Expected {
        const char* name;
        uint32_t components;
        // Single bits: Rotation has 1, Scale 2 and Translation 4, and the other fifteen types have
        // 0.
        uint32_t flags;
    };
    // Row order matters, because the row index is the expected id. A new built-in type goes at the
    // end, and the counts of 18 and the chain offset of 17 change with it.
    const Expected table[] = {
        {"Time", 1, 0},
        {"Rotation", 4, 1},
        {"Translation", 3, 4},
        {"Scale", 3, 2},
        {"ShaderInstanceParameter", 4, 0},
        {"ShaderInstanceFloatParameter", 1, 0},
        {"LightColor", 4, 0},
        {"CameraFov", 1, 0},
        {"CameraZNear", 1, 0},
        {"CameraZFar", 1, 0},
        {"CameraLeft", 1, 0},
        {"CameraRight", 1, 0},
        {"CameraTop", 1, 0},
        {"CameraBottom", 1, 0},
        {"MorphTargetWeight1", 1, 0},
        {"MorphTargetWeight2", 2, 0},
        {"MorphTargetWeight3", 3, 0},
        {"MorphTargetWeight4", 4, 0},
    };
    std::vector<std::string> chain;
    for (const PAnimationKeyType* type = PAnimationKeyType::getFirst(); type != nullptr;
         type = type->getNext()) {
        chain.push_back(type->getName());
    }
    // A wrong length ends the test here, as the loop below indexes the chain up to 17.
    ASSERT_EQ(chain.size(), 18u);
    for (uint32_t id = 0; id < 18; id++) {
        const PAnimationKeyType* type = PAnimationKeyType::findKeyType(table[id].name);
        ASSERT_NE(type, nullptr) << table[id].name;
        EXPECT_EQ(type->getId(), id) << table[id].name;
        EXPECT_EQ(type->getComponentCount(), table[id].components) << table[id].name;
        EXPECT_EQ(type->getFlags(), table[id].flags) << table[id].name;
        // Ids count up from the oldest type while the chain starts at the newest, so id 0 sits at
        // chain[17] and id 17 at chain[0].
        EXPECT_EQ(chain[17 - id], table[id].name) << "the newest first: MorphTargetWeight4 down to Time";
    }

    // The object has the next id, 18, before registerKeyType is called below. Static storage keeps
    // it alive after the test body returns.
    static PAnimationKeyType scaleAgain("Scale", 3, KEY_FLAG_SCALE);
    EXPECT_EQ(scaleAgain.getId(), 18u);
    EXPECT_EQ(PAnimationKeyType::registerKeyType(&scaleAgain), PE_DUPLICATE_NAME);
    // The refused type is not linked in: the chain still starts at the last built-in type, and
    // Scale still leads to id 3 and not 18.
    EXPECT_EQ(PAnimationKeyType::getFirst()->getName(), std::string("MorphTargetWeight4"));
    EXPECT_EQ(PAnimationKeyType::findKeyType("Scale")->getId(), 3u);

    // The records, with their per-type pools; the abstract ones make nothing.
    EXPECT_EQ(PElementType::findByName("ANIMATIONSET"), &PAnimationSet::staticType);
    EXPECT_EQ(PAnimationSet::staticType.getInstanceSize(), sizeof(PAnimationSet));
    EXPECT_EQ(PTimeIntervalController::staticType.getInstanceSize(), sizeof(PTimeIntervalController));
    EXPECT_TRUE(PTimeIntervalController::staticType.isA(&PAnimationHierarchyNode::staticType));
    // Abstract records are found by name but have a null create function, so code that makes
    // objects by type name has to check for it.
    for (const char* name : {"ANIMATIONHIERARCHYNODE", "ANIMATIONDATASOURCE", "ANIMATIONBLENDERCONTROLLER"}) {
        ASSERT_NE(PElementType::findByName(name), nullptr) << name;
        EXPECT_EQ(PElementType::findByName(name)->getCreateFunction(), nullptr) << name;
    }
    for (const char* name : {"KEYS", "CHANNELREF", "CONSTANTCHANNEL", "ANIMATIONREF", "ANIMATIONEVENT",
                             "ANIMATIONSLOTFILTERBLOCK", "BLENDERINPUT", "BLENDERWEIGHT",
                             "ANIMATIONTARGETBLENDERMORPHTARGET", "ANIMATIONCONTROLLERPERLINNOISE"}) {
        EXPECT_NE(PElementType::findByName(name), nullptr) << name;
    }
    // Hooks are compared by address, so each slot has to hold this very function.
    EXPECT_EQ(getStartupHook(HOOK_INITIALIZE_ANIMATION_CHANNELS), &PAnimationChannel::initialize);
    EXPECT_EQ(getStartupHook(HOOK_TERMINATE_ANIMATION_CHANNELS), &PAnimationChannel::terminate);
    EXPECT_EQ(getStartupHook(HOOK_INITIALIZE_ANIMATION_JOBS), &initializeAnimationJobs);
    EXPECT_EQ(getStartupHook(HOOK_TERMINATE_ANIMATION_JOBS), &terminateAnimationJobs);
    for (const char* name : {"ANIMATIONNETWORKINSTANCE", "ANIMATIONNETWORKINSTANCESIMPLEHIERARCHY",
                             "ANIMATIONNETWORKINSTANCEMORPHTARGET", "ANIMCLONERENAME"}) {
        EXPECT_NE(PElementType::findByName(name), nullptr) << name;
    }
    EXPECT_EQ(PAnimationNetworkInstance::getPool(), PThreadPool::getQueuedPool())
        << "the engine's queued pool";
}
