#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX::Testing {

/*
===============================================================================

    PRecordingInstance

    A simple-hierarchy instance ("TESTRECORDINGINSTANCE") that lists the
    events it is told of: their times, and the range of each call.

===============================================================================
*/
class PRecordingInstance : public PAnimationNetworkInstanceSimpleHierarchy {
public:
    using PAnimationNetworkInstanceSimpleHierarchy::PAnimationNetworkInstanceSimpleHierarchy;

    PElementType* getType() const override { return &staticType; }
    void onAnimationEvent(const PAnimationEvent* event, float from, float to) override {
        events.push_back(event->time);
        ranges.push_back({from, to});
    }

    std::vector<float> events;
    std::vector<std::pair<float, float>> ranges;

    static PElementType staticType;
};

/*
===============================================================================

    NetworkTest

    The engine as the application starts it, a database "anim", shared
    slot memory for 40,960 entries, and builders of networks: key blocks,
    channels, animations, sets, controllers over one clock (the global
    time), blenders and joints (nickname = id). usePool switches the
    instances to a queued pool of that many workers (0: inline).

===============================================================================
*/
class NetworkTest : public ::testing::Test {
protected:
    static constexpr uint32_t SLOT_ENTRIES = 40960;

    void SetUp() override;
    void TearDown() override;

    template <typename T> T* make(const std::string& id) {
        PResult result = PE_NO_ERROR;
        T* object = database->createObject<T>(id.c_str(), &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }
    static PLinkHandler* links() { return PLinkHandler::getDefault(); }
    static PAnimationKeyType* keyType(PAnimationKeyTypeId id) { return PAnimationKeyType::getBuiltIn(id); }

    // A queued pool of workers with this much scratch each for the instances; 0 workers: inline.
    void usePool(uint32_t workers, uint32_t scratchBytes = 262144);

    PAnimationChannelDataBlock* makeBlock(const std::string& id, PAnimationKeyTypeId type,
                                          const std::vector<float>& values);
    // A channel "<id>" of the keys, with blocks "<id>.t" and "<id>.v".
    PAnimationChannel* makeChannel(const std::string& id, const std::vector<float>& times,
                                   PAnimationKeyTypeId type, const std::vector<float>& values);
    struct Track {
        std::string target;
        PAnimationKeyTypeId type;
        std::vector<float> times;
        std::vector<float> values;
    };
    PAnimation* makeAnimation(const std::string& id, const std::vector<Track>& tracks);
    // An animation of constant channels only: one value per (target, key type).
    PAnimation* makeConstants(const std::string& id, const std::vector<Track>& tracks);
    PAnimationSet* makeSet(const std::string& id, const std::vector<PAnimation*>& animations);
    PAnimationController* makeController(const std::string& id, PAnimationSet* set, PAnimation* animation);
    PAnimationWeightedBlenderController* makeBlender(const std::string& id, PAnimationSet* set,
                                                     const std::vector<PAnimationDataSource*>& inputs,
                                                     const std::vector<float>& weights);
    PAnimationTargetBlenderController* makeRoot(const std::string& id, PAnimationSet* set,
                                                PAnimationDataSource* source);
    PNode* makeJoint(const std::string& id, PNode* parent);
    PAnimationNetworkInstanceSimpleHierarchy*
    makeInstance(const std::string& id, PAnimationTargetBlenderController* root, PNode* targetRoot);

    // One frame at the global time: a new scratch frame and the database's animation update.
    void frame(float time);

    PEngineRuntime engine;
    PDatabase* database = nullptr;
    PDatabaseKey databaseId = 0;
    PTimeController* clock = nullptr;
    std::vector<PAnimationSlotValue> slotMemory;
    PThreadPoolQueued* pool = nullptr;
};

} // namespace VRDX::Testing
