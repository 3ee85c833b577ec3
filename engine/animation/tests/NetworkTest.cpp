/*
 * Sets up a running engine, a database, slot memory and an optional thread pool for each test, and
 * builds animation networks in that database. The builders go from the bottom up: blocks,
 * channels, animations and sets, then controllers and blenders, then the root and the instance
 * that plays it on a joint tree. Controllers made here share one clock that follows the global
 * time, so frame can drive a whole network by setting that time and updating the database.
 */
#include "engine/animation/tests/NetworkTest.h"

namespace VRDX::Testing {

PElementType PRecordingInstance::staticType("TESTRECORDINGINSTANCE",
                                            &PObject::createFunction<PRecordingInstance>,
                                            &PAnimationNetworkInstanceSimpleHierarchy::staticType, nullptr,
                                            0);

void NetworkTest::SetUp() {
    // SetUp runs for each test but the type may join the registry just once per process, hence the
    // static flag.
    static bool registered = false;
    if (!registered) {
        PRecordingInstance::staticType.registerType(); // before the engine builds its type tables
        registered = true;
    }
    // A failed ASSERT leaves SetUp at once, and TearDown still runs; that is why TearDown tests
    // the database id and the pool before using them.
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    PResult result = PE_NO_ERROR;
    databaseId = PDatabase::createDatabase("anim", "file:.", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    database = PLinkResolver::findDatabase(databaseId);
    ASSERT_NE(database, nullptr);
    // The instance class gets a raw pointer into this vector, so the vector must not be resized
    // until TearDown has withdrawn the pointer.
    slotMemory.assign(SLOT_ENTRIES, PAnimationSlotValue{});
    PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), SLOT_ENTRIES);
    // Tests start without worker threads; one that wants them calls usePool again.
    usePool(0);
    clock = make<PTimeController>("clock");
    // The global time is static and would otherwise carry over from the test before.
    PTimeController::setGlobalTime(0.0f);
}

void NetworkTest::TearDown() {
    if (databaseId != 0) {
        (void)PLinkResolver::deleteDatabase(databaseId);
    }
    (void)PAnimationNetworkInstance::initialize(nullptr);
    // The instance class has just let go of the pool, so its threads can stop and its memory can
    // be freed, in that order.
    if (pool != nullptr) {
        pool->stopThreads();
        PMemory::destroy(pool);
        pool = nullptr;
    }
    PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
    // The engine stops last, after the database, pool and slot memory built on top of it have been
    // given up.
    engine.stop();
}

// Can be called repeatedly within a test: the old pool is detached, stopped and destroyed before a
// new one is made. With 0 workers the instance class is initialized with a null pool.
void NetworkTest::usePool(uint32_t workers, uint32_t scratchBytes) {
    (void)PAnimationNetworkInstance::initialize(nullptr);
    if (pool != nullptr) {
        pool->stopThreads();
        PMemory::destroy(pool);
        pool = nullptr;
    }
    if (workers != 0) {
        pool = PMemory::create<PThreadPoolQueued>(workers, 256u);
        ASSERT_NE(pool, nullptr);
        // If the threads fail to start, pool stays set, so TearDown can still destroy it.
        ASSERT_EQ(pool->startThreads(scratchBytes, 1u << 20), PE_NO_ERROR);
    }
    ASSERT_EQ(PAnimationNetworkInstance::initialize(pool), PE_NO_ERROR);
}

PAnimationChannelDataBlock* NetworkTest::makeBlock(const std::string& id, PAnimationKeyTypeId type,
                                                   const std::vector<float>& values) {
    PAnimationChannelDataBlock* block = make<PAnimationChannelDataBlock>(id);
    const uint32_t components = keyType(type)->getComponentCount();
    // Six values of a three-component type make 2 keys. The value count must be a multiple of the
    // component count, because the division rounds down while the loop copies every value.
    EXPECT_EQ(block->setKeyCount(keyType(type), (uint32_t)(values.size() / components)), PE_NO_ERROR);
    for (size_t i = 0; i < values.size(); i++) {
        block->getKeys()[i] = values[i];
    }
    return block;
}

PAnimationChannel* NetworkTest::makeChannel(const std::string& id, const std::vector<float>& times,
                                            PAnimationKeyTypeId type, const std::vector<float>& values) {
    PAnimationChannel* channel = make<PAnimationChannel>(id);
    EXPECT_EQ(channel->setTimeBlock(makeBlock(id + ".t", KEY_TYPE_TIME, times), links()), PE_NO_ERROR);
    EXPECT_EQ(channel->setValueBlock(makeBlock(id + ".v", type, values), links()), PE_NO_ERROR);
    return channel;
}

// Channel ids come from the animation id and the track index, such as "walk.0" and "walk.1", so
// animation ids must differ within a database.
PAnimation* NetworkTest::makeAnimation(const std::string& id, const std::vector<Track>& tracks) {
    PAnimation* animation = make<PAnimation>(id);
    for (size_t i = 0; i < tracks.size(); i++) {
        const Track& track = tracks[i];
        PAnimationChannel* channel =
            makeChannel(id + "." + std::to_string(i), track.times, track.type, track.values);
        EXPECT_EQ(animation->addChannel(channel, track.target.c_str()), PE_NO_ERROR);
    }
    return animation;
}

// Stores the values in the animation itself, without channels or blocks, so the times of a track
// are ignored. The count is set first because the setters below address channels by index.
PAnimation* NetworkTest::makeConstants(const std::string& id, const std::vector<Track>& tracks) {
    PAnimation* animation = make<PAnimation>(id);
    EXPECT_EQ(animation->setConstantChannelCount((uint32_t)tracks.size()), PE_NO_ERROR);
    for (uint32_t i = 0; i < tracks.size(); i++) {
        // Pads to four components: values {1, 2, 3} become {1, 2, 3, 0}, and anything past the
        // fourth is dropped.
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t c = 0; c < tracks[i].values.size() && c < 4; c++) {
            value[c] = tracks[i].values[c];
        }
        EXPECT_EQ(animation->setConstantChannelValue(i, value), PE_NO_ERROR);
        EXPECT_EQ(animation->setConstantChannelTargetName(i, tracks[i].target.c_str()), PE_NO_ERROR);
        EXPECT_EQ(animation->setConstantChannelKeyType(i, keyType(tracks[i].type)), PE_NO_ERROR);
    }
    return animation;
}

PAnimationSet* NetworkTest::makeSet(const std::string& id, const std::vector<PAnimation*>& animations) {
    PAnimationSet* set = make<PAnimationSet>(id);
    for (PAnimation* animation : animations) {
        EXPECT_EQ(set->addAnimation(animation), PE_NO_ERROR);
    }
    // Built after the loop, so the slot table is made from the full list of animations.
    EXPECT_EQ(set->buildSlotTable(), PE_NO_ERROR);
    return set;
}

PAnimationController* NetworkTest::makeController(const std::string& id, PAnimationSet* set,
                                                  PAnimation* animation) {
    PAnimationController* controller = make<PAnimationController>(id);
    EXPECT_EQ(controller->setAnimationSet(set, links()), PE_NO_ERROR);
    EXPECT_EQ(controller->setAnimation(animation, links()), PE_NO_ERROR);
    // Uses the clock made in SetUp, so the controller follows the time given to frame.
    EXPECT_EQ(controller->setTimeController(clock, links()), PE_NO_ERROR);
    return controller;
}

PAnimationWeightedBlenderController*
NetworkTest::makeBlender(const std::string& id, PAnimationSet* set,
                         const std::vector<PAnimationDataSource*>& inputs,
                         const std::vector<float>& weights) {
    PAnimationWeightedBlenderController* blender = make<PAnimationWeightedBlenderController>(id);
    EXPECT_EQ(blender->setAnimationSet(set, links()), PE_NO_ERROR);
    EXPECT_EQ(blender->setInputCount((uint32_t)inputs.size()), PE_NO_ERROR);
    for (uint32_t i = 0; i < inputs.size(); i++) {
        EXPECT_EQ(blender->setInput(i, inputs[i], links()), PE_NO_ERROR);
        // Inputs without a weight get 1: three inputs with weights {0.25} are set to 0.25, 1 and
        // 1. Nothing is normalized here.
        EXPECT_EQ(blender->setWeight(i, i < weights.size() ? weights[i] : 1.0f), PE_NO_ERROR);
    }
    return blender;
}

PAnimationTargetBlenderController* NetworkTest::makeRoot(const std::string& id, PAnimationSet* set,
                                                         PAnimationDataSource* source) {
    PAnimationTargetBlenderController* root = make<PAnimationTargetBlenderController>(id);
    EXPECT_EQ(root->setAnimationSet(set, links()), PE_NO_ERROR);
    EXPECT_EQ(root->setDataSource(source, links()), PE_NO_ERROR);
    return root;
}

PNode* NetworkTest::makeJoint(const std::string& id, PNode* parent) {
    PNode* joint = make<PNode>(id);
    // The id doubles as the nickname, so one string serves for both.
    EXPECT_EQ(joint->setNickname(id.c_str()), PE_NO_ERROR);
    // Without a parent the joint stays unattached and can serve as the root of a tree.
    if (parent != nullptr) {
        EXPECT_EQ(parent->appendChild(joint), PE_NO_ERROR);
    }
    return joint;
}

PAnimationNetworkInstanceSimpleHierarchy*
NetworkTest::makeInstance(const std::string& id, PAnimationTargetBlenderController* root, PNode* targetRoot) {
    PAnimationNetworkInstanceSimpleHierarchy* instance = make<PAnimationNetworkInstanceSimpleHierarchy>(id);
    EXPECT_EQ(instance->setNetwork(root, targetRoot), PE_NO_ERROR);
    return instance;
}

void NetworkTest::frame(float time) {
    // The time is absolute, not a step, and must be set before the update, in which the clocks
    // read it. The scratch allocator also starts its new frame first; if that fails, the update is
    // skipped.
    PTimeController::setGlobalTime(time);
    ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
    database->updateAnimation();
}

} // namespace VRDX::Testing
