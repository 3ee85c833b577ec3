#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "testing/animation/AnimationRecords.h"
#include "testing/database/RecordsTest.h"

namespace VRDX::Testing {

// The animation records join the registry before the runtime builds the type tables.
struct AnimationRecordsForTest {
    AnimationRecordsForTest() { registerAnimationRecords(); }
};

// The runtime of the object model with the animation records, a database to build in, and builders of
// blocks, channels and animations.
class AnimationTest : public RecordsTest<AnimationRecordsForTest> {
protected:
    AnimationTest() : RecordsTest("animation.vrdx") {}

    static PAnimationKeyType* keyType(PAnimationKeyTypeId id) { return PAnimationKeyType::getBuiltIn(id); }
    static PLinkHandler* links() { return PLinkHandler::getDefault(); }

    // A block of the key type holding the values (key count = values / components).
    PAnimationChannelDataBlock* makeBlock(const char* id, PAnimationKeyTypeId type,
                                          const std::vector<float>& values) {
        PAnimationChannelDataBlock* block = make<PAnimationChannelDataBlock>(id);
        const uint32_t components = keyType(type)->getComponentCount();
        EXPECT_EQ(block->setKeyCount(keyType(type), (uint32_t)(values.size() / components)), PE_NO_ERROR);
        for (size_t i = 0; i < values.size(); i++) {
            block->getKeys()[i] = values[i];
        }
        return block;
    }

    PAnimationChannel* makeChannel(const char* id, PAnimationChannelDataBlock* times,
                                   PAnimationChannelDataBlock* values) {
        PAnimationChannel* channel = make<PAnimationChannel>(id);
        EXPECT_EQ(channel->setTimeBlock(times, links()), PE_NO_ERROR);
        EXPECT_EQ(channel->setValueBlock(values, links()), PE_NO_ERROR);
        return channel;
    }

    // A channel of its own blocks: "<id>.t" with the times, "<id>.v" with the values.
    PAnimationChannel* makeChannel(const char* id, const std::vector<float>& times, PAnimationKeyTypeId type,
                                   const std::vector<float>& values) {
        const std::string base(id);
        return makeChannel(id, makeBlock((base + ".t").c_str(), KEY_TYPE_TIME, times),
                           makeBlock((base + ".v").c_str(), type, values));
    }

    // An animation with one channel reference per (target, key type): one key of value 0 at time 0.
    struct Track {
        const char* target;
        PAnimationKeyTypeId type;
    };
    PAnimation* makeAnimation(const char* id, const std::vector<Track>& tracks) {
        PAnimation* animation = make<PAnimation>(id);
        for (size_t i = 0; i < tracks.size(); i++) {
            const std::string channelId = std::string(id) + "." + std::to_string(i);
            const std::vector<float> value(keyType(tracks[i].type)->getComponentCount(), 0.0f);
            PAnimationChannel* channel = makeChannel(channelId.c_str(), {0.0f}, tracks[i].type, value);
            EXPECT_EQ(animation->addChannel(channel, tracks[i].target), PE_NO_ERROR);
        }
        return animation;
    }

    PAnimationSet* makeSet(const char* id, const std::vector<PAnimation*>& animations) {
        PAnimationSet* set = make<PAnimationSet>(id);
        for (PAnimation* animation : animations) {
            EXPECT_EQ(set->addAnimation(animation), PE_NO_ERROR);
        }
        return set;
    }
};

} // namespace VRDX::Testing
