/*
 * Plays the demo character and the morph fixture from their generated files and compares the
 * results with values worked out here. The clips are written out again as key tables, then sampled
 * and blended by small helpers, so the expected pose does not come from the animation network
 * under test. Each played frame sets the global time, opens a new scratch frame and updates the
 * database's animation before anything is read. The character runs once inline and once on worker
 * threads, and the two runs must agree bit for bit.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/PAnimationInterpolation.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlot.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/modifiers/PDynamicStream.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/nodes/PNode.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const CHARACTER_FILES[] = {"scenes/character.vrdx.gz", "scenes/xml/character.vrdx"};
const char* const MORPH_FILES[] = {"scenes/morph.vrdx.gz", "scenes/xml/morph.vrdx"};

// Three floats for a translation, four (x, y, z, w) for a rotation.
typedef std::vector<float> Value;

// The clip keys as the content tool wrote them.
Value turn(int axis, float angle) {
    // A unit quaternion holds half the angle: a turn of 0.4 about axis 1 gives {0, 0.199, 0,
    // 0.980}. The axis must be 0, 1 or 2, as index 3 is w.
    Value q = {0.0f, 0.0f, 0.0f, std::cos(0.5f * angle)};
    q[axis] = std::sin(0.5f * angle);
    return q;
}

// times and keys run in parallel and times must ascend, because sample() finds a key by the index
// of its time. The rotation flag chooses how two keys are interpolated.
struct Clip {
    std::vector<float> times;
    std::vector<Value> keys;
    bool rotation;
};

// Needs one angle for each time; sample() would otherwise index past the shorter list.
Clip turns(const std::vector<float>& times, int axis, const std::vector<float>& angles) {
    Clip clip = {times, {}, true};
    for (const float angle : angles) {
        clip.keys.push_back(turn(axis, angle));
    }
    return clip;
}

const std::vector<float> WALK_TIMES = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
const std::vector<float> WAVE_TIMES = {0.0f, 0.75f, 1.5f};

// The value of a clip at t: the key at or before t held, or interpolated towards the next.
Value sample(const Clip& clip, float t) {
    uint32_t j = 0;
    // Stops at the last key whose time is not after t. For the walk at t = 1.1 that is j = 2 (time
    // 1.0), and the fraction towards the next key is 0.1 / 0.5 = 0.2.
    while (j + 1 < clip.times.size() && clip.times[j + 1] <= t) {
        j++;
    }
    Value a = clip.keys[j];
    // Translation keys have three floats; padding to four gives both kinds the same size for the
    // interpolation.
    a.resize(4, 0.0f);
    // On a key, before the first or after the last, the key is returned as it stands. The wave
    // ends at 1.5, so at 1.9 it still holds its last key.
    if (t <= clip.times[j] || j + 1 >= clip.times.size()) {
        return a;
    }
    Value b = clip.keys[j + 1];
    b.resize(4, 0.0f);
    Value out(4);
    interpolateKeys(a.data(), b.data(), (t - clip.times[j]) / (clip.times[j + 1] - clip.times[j]),
                    clip.rotation ? KEY_FLAG_ROTATION : KEY_FLAG_TRANSLATION, out.data());
    return out;
}

// The weighted blend of walk (0.6) and wave (0.4) of one rotation, normalised as the target blender does.
Value blend(const Value& walk, const Value& wave) {
    Value sum(4);
    for (int c = 0; c < 4; c++) {
        sum[c] = 0.6f * walk[c];
    }
    // q and -q are the same rotation. When the two quaternions point apart, the wave is added with
    // its sign turned, so that they do not cancel each other.
    const float w = dotQuaternion(wave.data(), sum.data()) < 0.0f ? -0.4f : 0.4f;
    for (int c = 0; c < 4; c++) {
        // The divisor is the sum of the weights, 0.6 + 0.4. The length of the result still falls
        // below one when the rotations differ, which expectRotation() evens out.
        sum[c] = (sum[c] + w * wave[c]) / 1.0f;
    }
    return sum;
}

Value normalised(const Value& q) {
    const float length = std::sqrt(dotQuaternion(q.data(), q.data()));
    return {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}

// Compares matrices and not quaternions, so the sign of the quaternion plays no part. raw may have
// any length but zero, as it is normalised first.
void expectRotation(const PNode* node, const Value& raw, float t) {
    const Value q = normalised(raw);
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation matrix column by column. A turn by a about y gives (cos a, 0, -sin a) as the
    // first column.
    const float columns[9] = {
        1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w,     2 * x * z - 2 * y * w,
        2 * x * y - 2 * z * w,     1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w,
        2 * x * z + 2 * y * w,     2 * y * z - 2 * x * w,     1 - 2 * x * x - 2 * y * y};
    const float* m = node->getLocalMatrix().getData();
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
            // The node's matrix has four floats to a column and the expected one three, hence 4 *
            // c against 3 * c. The translation in elements 12 to 14 is not looked at here.
            EXPECT_NEAR(m[4 * c + r], columns[3 * c + r], 2e-5f) << node->getID() << " at " << t;
        }
    }
}

// Adds to the engine fixture the slot buffer that animation networks work in and a worker pool
// that a test may create.
class DemoCharacterLoad : public ContentLoadTest {
protected:
    void SetUp() override {
        ContentLoadTest::SetUp();
        slotMemory.assign(4096, PAnimationSlotValue{});
        // The networks are given a bare pointer into the vector, so slotMemory must not be resized
        // until TearDown has withdrawn it.
        PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), (uint32_t)slotMemory.size());
    }
    void TearDown() override {
        (void)PAnimationNetworkInstance::initialize(PThreadPool::getQueuedPool());
        // The pool is still set only when a failed assertion left the test early. The networks
        // have been given the queued pool again by the call above, so this one can be stopped and
        // destroyed.
        if (pool != nullptr) {
            pool->stopThreads();
            PMemory::destroy(pool);
        }
        // The buffer is withdrawn while the vector still exists, since members are destroyed only
        // after TearDown.
        PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
        ContentLoadTest::TearDown();
    }

    PDatabase* load(const char* file) {
        PDatabaseKey id = 0;
        EXPECT_EQ(loadDatabase((contentFolder() + "/" + file).c_str(), &id, false, true), PE_NO_ERROR)
            << file;
        return PLinkResolver::findDatabase(id);
    }

    std::vector<PAnimationSlotValue> slotMemory;
    // Owned by the fixture: created with PMemory::create for a threaded run, destroyed after it,
    // and null at other times.
    PThreadPoolQueued* pool = nullptr;
};

} // namespace

// The character plays its clips through the linked database: before, on and between keys, after the loop
// wraps and when time jumps back, every joint holds the hand-computed blend, with the same bits inline and
// on four workers.
TEST_F(DemoCharacterLoad, TheCharacterPlaysItsClipsOnAnyWorkerCount) {
    const Clip walkHip = {WALK_TIMES,
                          {{0.0f, 1.0f, 0.0f},
                           {0.1f, 1.05f, 0.2f},
                           {0.0f, 1.0f, 0.4f},
                           {-0.1f, 1.05f, 0.6f},
                           {0.0f, 1.0f, 0.8f}},
                          false};
    const Clip walkHipTurn = turns(WALK_TIMES, 1, {0.0f, 0.2f, 0.0f, -0.2f, 0.0f});
    const Clip walkSpine = turns(WALK_TIMES, 1, {0.0f, -0.1f, 0.0f, 0.1f, 0.0f});
    const Clip walkArmR = turns(WALK_TIMES, 0, {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f});
    const Clip waveArmR = turns(WAVE_TIMES, 2, {1.2f, 2.4f, 1.2f});
    const Clip waveHead = turns(WAVE_TIMES, 1, {0.0f, 0.4f, 0.0f});
    const Clip waveSpine = turns(WAVE_TIMES, 2, {0.0f, 0.15f, 0.0f});
    // Chosen for their edges: 0.5 and 1.5 lie on keys, 1.9 lies past the wave's last key, 2.3 and
    // 3.6 lie past the loop's end, and 0.6 and 1.2 each come after a later time.
    const float frames[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.1f, 1.5f, 1.9f, 2.3f, 3.6f, 0.6f, 5.0f, 1.2f};

    for (const char* file : CHARACTER_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        PAnimationNetworkInstance* instance =
            castTo<PAnimationNetworkInstance>(database->findObject("characterInstance"));
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->getNodeRecordCount(), 6u) << "pass, filter, blender, two controllers, events";
        const char* names[] = {"hip", "spine", "head", "armL", "armR"};
        std::vector<PNode*> joints;
        std::vector<PMatrix4> rest;
        for (const char* name : names) {
            PNode* joint = castTo<PNode>(database->findObject(name));
            ASSERT_NE(joint, nullptr);
            EXPECT_STREQ(joint->getNickname(), name);
            joints.push_back(joint);
            // Taken before the first update, while the joints still hold the pose from the file.
            rest.push_back(joint->getLocalMatrix());
        }
        // Index 0 collects the inline run, index 1 the run on four workers.
        std::vector<std::vector<float>> bits[2];
        for (const uint32_t workers : {0u, 4u}) {
            // With no workers pool stays null, and initialize() is then given null for the inline
            // run.
            if (workers != 0) {
                pool = PMemory::create<PThreadPoolQueued>(workers, 64u);
                ASSERT_EQ(pool->startThreads(262144, 1u << 20), PE_NO_ERROR);
            }
            ASSERT_EQ(PAnimationNetworkInstance::initialize(pool), PE_NO_ERROR);
            ASSERT_EQ(instance->compile(), PE_NO_ERROR);
            for (size_t j = 0; j < joints.size(); j++) {
                // The first run left its last pose in the joints. Both runs must start from the
                // same one, and armL is compared with it.
                joints[j]->setLocalMatrix(rest[j]);
            }
            for (const float t : frames) {
                PTimeController::setGlobalTime(t);
                ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
                database->updateAnimation();
                // Both clips repeat every 2 seconds, though the wave's keys end at 1.5. Time 3.6
                // becomes 1.6: the walk is a fifth of the way from its key at 1.5 to the one at
                // 2.0, and the wave holds its last key.
                const float local = std::fmod(t, 2.0f);
                const float* hip = joints[0]->getLocalMatrix().getData();
                const Value move = sample(walkHip, local);
                // Elements 12 to 14 of the matrix are the translation.
                for (int c = 0; c < 3; c++) {
                    EXPECT_NEAR(hip[12 + c], move[c], 1e-5f) << "hip at " << t;
                }
                // Only the walk turns the hip and only the wave turns the head. A rotation with a
                // single source arrives whole, not scaled by its weight, so these two are not
                // passed through blend().
                expectRotation(joints[0], sample(walkHipTurn, local), t);
                expectRotation(joints[1], blend(sample(walkSpine, local), sample(waveSpine, local)), t);
                expectRotation(joints[2], sample(waveHead, local), t);
                expectRotation(joints[4], blend(sample(walkArmR, local), sample(waveArmR, local)), t);
                // All 64 bytes (16 floats) must be untouched, which is stricter than a small
                // tolerance.
                EXPECT_EQ(std::memcmp(joints[3]->getLocalMatrix().getData(), rest[3].getData(), 64), 0)
                    << "armL's rotation is filtered out";
                for (PNode* joint : joints) {
                    const float* m = joint->getLocalMatrix().getData();
                    // Five joints over twelve frames give 60 matrices a run, in the same order
                    // both times, so equal indices mean the same joint and frame.
                    bits[workers == 0 ? 0 : 1].push_back(std::vector<float>(m, m + 16));
                }
            }
            (void)PAnimationNetworkInstance::initialize(nullptr);
            // The call above took the networks off the pool before it goes. Setting pool to null
            // keeps TearDown from destroying it a second time.
            if (pool != nullptr) {
                pool->stopThreads();
                PMemory::destroy(pool);
                pool = nullptr;
            }
        }
        ASSERT_EQ(bits[0].size(), bits[1].size());
        for (size_t i = 0; i < bits[0].size(); i++) {
            // Bits are compared, not values, so even a rounding difference caused by the order of
            // work on the threads would show.
            EXPECT_EQ(std::memcmp(bits[0][i].data(), bits[1][i].data(), 64), 0) << i;
        }
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()),
                  PE_NO_ERROR); // the clips go with the engine
    }
}

// The morph fixture binds "#id" and "#id#n" names through the renames saved after its objects got new ids;
// the morph-target instance binds whole ids.
TEST_F(DemoCharacterLoad, TheMorphFixtureBindsThroughItsRenames) {
    for (const char* file : MORPH_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        const PAnimationNetworkInstance* face =
            castTo<PAnimationNetworkInstance>(database->findObject("faceInstance"));
        const PAnimationNetworkInstance* weights =
            castTo<PAnimationNetworkInstance>(database->findObject("weightInstance"));
        ASSERT_TRUE(face != nullptr && weights != nullptr);
        EXPECT_EQ(face->getRenameCount(), 3u);
        // findRename() takes the old id without its "#" and gives the new one.
        EXPECT_STREQ(face->findRename("face"), "faceB");
        EXPECT_STREQ(face->findRename("lamp"), "lampB");
        const PAnimationSet* expressions = face->getRoot()->getAnimationSet();
        ASSERT_NE(expressions, nullptr);
        struct Expected {
            const char* name;
            const char* id;
            uint32_t sub;
        };
        // The number after the second "#" becomes the binding's sub-index, and a name without one
        // gets 0. So "#face#1" is looked up under its old name, yet must be bound to faceB with
        // sub-index 1.
        for (const Expected& e : {Expected{"#face#0", "faceB", 0}, Expected{"#face#1", "faceB", 1},
                                  Expected{"#lamp", "lampB", 0}}) {
            const int32_t index = expressions->findTargetName(e.name);
            // The index of a target name in the set is also the index of its binding in the
            // instance, so a negative result must be stopped here before the cast to unsigned.
            ASSERT_GE(index, 0) << e.name;
            const PAnimationBinding* binding = face->getBinding((uint32_t)index);
            ASSERT_NE(binding->object, nullptr) << e.name;
            EXPECT_STREQ(binding->object->getID(), e.id);
            EXPECT_EQ(binding->subIndex, e.sub);
        }
        ASSERT_EQ(weights->getBindingCount(), 1u);
        EXPECT_EQ(weights->getBinding(0)->object, database->findObject("mouth"));
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

// The morph fixture's mouth is drawn: the render node "mouthMesh" holds the morph instance "mouth", whose drawn
// positions are its blend, and the talk animation opens and closes it through the instance's weights, once a
// second, on and on. The rim's top point (index 5) and bottom point (index 13): closed at 0.06 and -0.06, open at
// 0.16 and -0.56, half open between.
TEST_F(DemoCharacterLoad, TheMorphFixtureMovesItsMouth) {
    struct Frame {
        float time;
        float top, bottom;
    };
    // At a quarter second the mouth is half open: the top is (0.06 + 0.16) / 2 = 0.11 and the
    // bottom (-0.06 - 0.56) / 2 = -0.31. Times 1.0, 1.25 and 3.5 repeat the poses of 0.0, 0.25 and
    // 0.5.
    const Frame frames[] = {{0.0f, 0.06f, -0.06f}, {0.25f, 0.11f, -0.31f}, {0.5f, 0.16f, -0.56f},
                            {1.0f, 0.06f, -0.06f}, {1.25f, 0.11f, -0.31f}, {3.5f, 0.16f, -0.56f}};
    // Declared outside both loops, so each updateForTraversal() call gets a number not used
    // before, in the second file as well.
    uint32_t stamp = 0;
    for (const char* file : MORPH_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        auto* mouth = castTo<PModifierNetworkInstance>(database->findObject("mouth"));
        ASSERT_NE(mouth, nullptr);
        EXPECT_EQ(mouth->getParentObject(), database->findObject("mouthMesh"));
        ASSERT_EQ(mouth->getStreamBinding(0).source, -1) << "the first shader stream is the network's output";
        ASSERT_EQ(mouth->getStreamBinding(0).stream, 0);
        ASSERT_NE(mouth->getIndexSource(), nullptr);
        for (const Frame& frame : frames) {
            SCOPED_TRACE(frame.time);
            PTimeController::setGlobalTime(frame.time);
            ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
            database->updateAnimation();
            // Sized from the bytes the instance asks for, with four floats to spare. The buffer
            // has to outlive the processing and the reads below, which use the network's output.
            std::vector<float> output(mouth->getVertexBytesNeeded() / sizeof(float) + 4);
            ASSERT_TRUE(mouth->updateForTraversal(++stamp, nullptr));
            ASSERT_TRUE(mouth->startProcessing(nullptr, output.data(), nullptr));
            // Processing may still be under way when startProcessing() returns, so the stream is
            // read only once the instance reports that it has finished.
            while (!mouth->isProcessingFinished(nullptr)) {
            }
            ASSERT_EQ(mouth->getLastElementCount(), 17u);
            const float* blended = (const float*)mouth->getDynamicStreams().get(0)->getElementData();
            // Positions are packed as three floats, so the y of point 5 is element 16 and the y of
            // point 13 is element 40.
            EXPECT_NEAR(blended[3 * 5 + 1], frame.top, 1e-5f);
            EXPECT_NEAR(blended[3 * 13 + 1], frame.bottom, 1e-5f);
            EXPECT_NEAR(blended[3 * 1], 0.6f, 1e-5f) << "the corners stay where they are";
        }
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

} // namespace VRDX::Testing
