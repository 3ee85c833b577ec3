/*
 * Fills a database with clocks, key blocks, channels, animations and controllers, wires them into
 * a network and hands the whole to the scene writer. The helpers of Builder fold each outcome into
 * one flag, ok, which once false stays false. build() works in stages: it makes a group of
 * objects, returns if ok has fallen, and only then calls methods on those pointers. Data runs from
 * key blocks through channels and animations to the controllers, which are then chained source by
 * source to two end blenders.
 */
#include "tools/content/AnimationFixture.h"

#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationControllerPerlinNoise.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

PLinkHandler* links() {
    return PLinkHandler::getDefault();
}

PAnimationKeyType* keyType(PAnimationKeyTypeId id) {
    return PAnimationKeyType::getBuiltIn(id);
}

// Builds the fixture; the first step that fails ends it with false.
class Builder {
public:
    explicit Builder(PDatabase* database) : database(database) {}

    // A failed creation returns null and lowers ok for good, yet later calls still run. Several
    // objects can thus be made in a row and tested once, as long as none is dereferenced before
    // that test.
    template <typename T> T* make(const char* id) {
        T* object = database->createObject<T>(id, nullptr);
        ok = ok && object != nullptr;
        return object;
    }

    // The argument is evaluated before this is entered, so the checked call runs even when ok is
    // already false. That is why null pointers must be ruled out beforehand.
    void check(PResult result) { ok = ok && result == PE_NO_ERROR; }

    // Copies a flat list of floats into a new key block. The values must make up whole keys: the
    // key count rounds down, while the copy loop runs over every value.
    PAnimationChannelDataBlock* block(const char* id, PAnimationKeyTypeId type,
                                      const std::vector<float>& values) {
        PAnimationChannelDataBlock* made = make<PAnimationChannelDataBlock>(id);
        if (made == nullptr) {
            return nullptr;
        }
        const uint32_t components = keyType(type)->getComponentCount();
        // The count follows from the type: at four components a key, the twelve floats of
        // hipRotation make three keys, one for each entry of times.
        check(made->setKeyCount(keyType(type), (uint32_t)(values.size() / components)));
        // Testing ok here keeps the loop away from the key storage when setKeyCount failed.
        for (size_t i = 0; ok && i < values.size(); i++) {
            made->getKeys()[i] = values[i];
        }
        return made;
    }

    PAnimationChannel* channel(const char* id, PAnimationChannelDataBlock* times,
                               PAnimationChannelDataBlock* values) {
        PAnimationChannel* made = make<PAnimationChannel>(id);
        if (made != nullptr) {
            check(made->setTimeBlock(times, links()));
            check(made->setValueBlock(values, links()));
        }
        return made;
    }

    // The index must lie below the count given to setConstantChannelCount beforehand. The value
    // goes in with neither length nor type, and each array that build() passes holds four floats,
    // even the one for three weights.
    void constant(PAnimation* animation, uint32_t index, const char* target, PAnimationKeyTypeId type,
                  const float* value) {
        check(animation->setConstantChannelValue(index, value));
        check(animation->setConstantChannelTargetName(index, target));
        check(animation->setConstantChannelKeyType(index, keyType(type)));
    }

    template <typename T> T* source(const char* id, PAnimationSet* set) {
        T* made = make<T>(id);
        if (made != nullptr) {
            check(made->setAnimationSet(set, links()));
        }
        return made;
    }

    bool build();

    PDatabase* database;
    bool ok = true;
};

bool Builder::build() {
    PTimeController* clock = make<PTimeController>("clock");
    PTimeIntervalController* loop = make<PTimeIntervalController>("loop");
    PTimeScaleOffsetController* slow = make<PTimeScaleOffsetController>("slow");
    // From here on the three clocks are dereferenced, so none may be null.
    if (!ok) {
        return false;
    }
    loop->setLocalBase(0.0f);
    loop->setLocalRange(2.0f);
    check(loop->setParent(clock, links()));
    // With loop running from 0 to 2, slow runs from 0.25 to 1.25: 2 x 0.5 + 0.25 = 1.25.
    slow->setScale(0.5f);
    slow->setOffset(0.25f);
    check(slow->setParent(loop, links()));

    // Rotations about y, a sway along x, a nod about x and a blink of three weights.
    PAnimationChannelDataBlock* times = block("times", KEY_TYPE_TIME, {0.0f, 1.0f, 2.0f});
    // The middle key holds the sine and cosine of 22.5 degrees, half the angle, so the hip turns
    // 45 degrees about y and back.
    PAnimationChannel* hip = channel(
        "hip", times,
        block("hipRotation", KEY_TYPE_ROTATION, {0, 0, 0, 1, 0, 0.38268343f, 0, 0.92387953f, 0, 0, 0, 1}));
    PAnimationChannel* sway = channel(
        "hipSway", times, block("hipOffset", KEY_TYPE_TRANSLATION, {-0.1f, 1, 0, 0.1f, 1, 0, -0.1f, 1, 0}));
    // Each block made in its own statement: the objects' order in the file is the order they are made in,
    // which two blocks made as arguments of one call would leave to the compiler.
    PAnimationChannelDataBlock* headTimes = block("headTimes", KEY_TYPE_TIME, {0.0f, 0.5f});
    // 0.25881905 is the sine of 15 degrees, which makes the nod 30 degrees.
    PAnimationChannel* head = channel(
        "head", headTimes, block("headRotation", KEY_TYPE_ROTATION, {0, 0, 0, 1, 0.25881905f, 0, 0, 0.96592583f}));
    PAnimationChannelDataBlock* blinkTimes = block("blinkTimes", KEY_TYPE_TIME, {0.0f, 0.1f, 0.2f});
    PAnimationChannel* blink = channel(
        "blink", blinkTimes,
        block("blinkWeights", KEY_TYPE_MORPH_TARGET_WEIGHT3, {0, 0, 0, 1, 0.5f, 0.25f, 0, 0, 0}));
    PAnimation* walk = make<PAnimation>("walk");
    PAnimation* look = make<PAnimation>("look");
    PAnimation* face = make<PAnimation>("face");
    // One test covers the blocks, channels and animations made above, before their first use
    // through a pointer.
    if (!ok) {
        return false;
    }
    check(walk->addChannel(hip, "hip"));
    // Both channels drive "hip", one by rotation and one by translation, so the slot filter below
    // can block one and let the other through.
    check(walk->addChannel(sway, "hip"));
    // Must precede the calls to constant(), which fill slots 0 and 1.
    check(walk->setConstantChannelCount(2));
    const float bent[4] = {0.17364818f, 0, 0, 0.98480775f};
    const float warm[4] = {1.0f, 0.75f, 0.5f, 1.0f};
    constant(walk, 0, "knee", KEY_TYPE_ROTATION, bent);
    constant(walk, 1, "#lamp#0", KEY_TYPE_LIGHT_COLOR, warm);
    // Constant channels have no time block to take a span from, so it is stated: the same 0 to 2
    // that times and loop cover.
    check(walk->setConstantChannelTimeRange(0.0f, 2.0f));
    check(look->addChannel(head, "head"));
    check(look->setConstantChannelCount(1));
    const float weights[4] = {0.5f, 0.25f, 0.125f, 0};
    constant(look, 0, "#mesh#1", KEY_TYPE_MORPH_TARGET_WEIGHT3, weights);
    check(face->addChannel(blink, "#mesh#2"));

    PAnimationSet* moves = make<PAnimationSet>("moves");
    PAnimationEventList* footsteps = make<PAnimationEventList>("footsteps");
    if (!ok) {
        return false;
    }
    for (PAnimation* animation : {walk, look, face}) {
        check(moves->addAnimation(animation));
    }
    // Handed over out of time order, with two events at 1.0, so the sorted list depends on
    // addEvent; those two end up in the order they are added, 2 before 3.
    for (const PAnimationEvent& event : {PAnimationEvent{1.0f, 2}, PAnimationEvent{0.25f, 1},
                                         PAnimationEvent{1.75f, 1}, PAnimationEvent{1.0f, 3}}) {
        check(footsteps->addEvent(event));
    }

    PAnimationEventController* stepper = source<PAnimationEventController>("stepper", moves);
    PAnimationController* walker = source<PAnimationController>("walker", moves);
    PAnimationController* looker = source<PAnimationController>("looker", moves);
    PAnimationController* blinker = source<PAnimationController>("blinker", moves);
    PAnimationControllerPerlinNoise* jitter = source<PAnimationControllerPerlinNoise>("jitter", moves);
    PAnimationSlotFilter* upper = source<PAnimationSlotFilter>("upper", moves);
    PAnimationWeightedBlenderController* mix = source<PAnimationWeightedBlenderController>("mix", moves);
    PAnimationOrvTargetBlenderController* pass = source<PAnimationOrvTargetBlenderController>("pass", moves);
    PAnimationTargetBlenderController* root = source<PAnimationTargetBlenderController>("root", moves);
    PAnimationTargetBlenderMorphTarget* morphRoot =
        source<PAnimationTargetBlenderMorphTarget>("morphRoot", moves);
    if (!ok) {
        return false;
    }
    check(stepper->setEventList(footsteps, links()));
    check(stepper->setTimeController(loop, links()));
    check(walker->setAnimation(walk, links()));
    check(walker->setTimeController(loop, links()));
    check(looker->setAnimation(look, links()));
    check(looker->setTimeController(slow, links()));
    check(blinker->setAnimation(face, links()));
    check(blinker->setTimeController(clock, links()));
    check(jitter->setDataSource(looker, links()));
    check(jitter->setTimeController(clock, links()));
    check(upper->setDataSource(walker, links()));
    // Blocking a slot needs the table; the file keeps the block by name and the set is saved without it.
    check(moves->buildSlotTable());
    check(upper->addBlockedSlot(keyType(KEY_TYPE_TRANSLATION), (uint32_t)moves->findTargetName("hip")));
    // A successful return is not enough: exactly one slot must be blocked.
    ok = ok && upper->getBlockedSlotCount() == 1;
    // The inputs are numbered 0 to 2, so their count comes first; their weights add up to 1.
    check(mix->setInputCount(3));
    check(mix->setInput(0, upper, links()));
    check(mix->setInput(1, jitter, links()));
    check(mix->setInput(2, blinker, links()));
    check(mix->setWeight(0, 0.5f));
    check(mix->setWeight(1, 0.25f));
    check(mix->setWeight(2, 0.25f));
    check(pass->setDataSource(mix, links()));
    check(root->setDataSource(pass, links()));
    // Reads blinker directly rather than through mix, so blinker feeds two consumers, here at its
    // full weight.
    check(morphRoot->setDataSource(blinker, links()));
    return ok;
}

// Each call gets a fresh Builder, so ok starts true for each database filled.
bool build(PDatabase* database) {
    Builder builder(database);
    return builder.build();
}

} // namespace

bool AnimationFixture::write(const std::string& root, bool storeNames, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "animation.vrdx", SceneFile::BINARY_GZIP, storeNames, build,
                                        fileCount);
}

} // namespace VRDX::Tools
