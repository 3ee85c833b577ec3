// One frame of 100 characters of 50 joints, each an animation network instance (two controllers over a walk
// and a run clip of a rotation and a translation per joint, a weighted blender, the target blender), through
// the database's animation update: evaluated inline and on queued pools of 2, 4 and 8 workers, against a
// plain loop that samples the same channels per joint, blends them and writes the same matrices (the work
// the networks describe, with nothing of their generality: the fair floor of the update). The pools are
// made once, before the rounds; a round only chooses which one the instances use. The inline update and the
// plain loop run in interleaved rounds of the calling thread's CPU time; the updates on workers and the
// inline one again in interleaved rounds of wall-clock time (workers take part), and once more in the CPU
// time of all threads (what the workers cost in all). After them the network and the plain loop each write the
// joints at one time, and their matrices must agree (to rounding) or the program fails. The last lines are
// the inline update's time as a ratio of the plain loop's, then the pools' against the inline update (wall
// clock, then the CPU of all threads).

#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationInterpolation.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PNode.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;

namespace {

const uint32_t CHARACTERS = 100;
const uint32_t JOINTS = 50;
const uint32_t KEYS = 30;
const float CLIP_LENGTH = 2.0f;
const float FRAME_STEP = 1.0f / 60.0f;

class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

PLinkHandler* links() {
    return PLinkHandler::getDefault();
}

// The characters, their networks and the channels the plain loop samples.
struct Fixture {
    Fixture() {
        PPrintfCallback::setCallback(&silence);
        Bench::mustSucceed(engine.start());
        PResult result = PE_NO_ERROR;
        const PDatabaseKey id = PDatabase::createDatabase("bench.vrdx", "file:.", &result);
        Bench::mustSucceed(result);
        database = PLinkResolver::findDatabase(id);
        slotMemory.resize(4096);
        PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), (uint32_t)slotMemory.size());

        PAnimationSet* set = make<PAnimationSet>("set");
        PAnimation* clips[2] = {make<PAnimation>("walk"), make<PAnimation>("run")};
        PAnimationChannelDataBlock* times = block("times", KEY_TYPE_TIME);
        for (uint32_t k = 0; k < KEYS; k++) {
            times->getKeys()[k] = CLIP_LENGTH * (float)k / (float)(KEYS - 1);
        }
        for (uint32_t c = 0; c < 2; c++) {
            for (uint32_t j = 0; j < JOINTS; j++) {
                const std::string base = std::string(clips[c]->getID()) + std::to_string(j);
                PAnimationChannelDataBlock* turns = block(base + "r", KEY_TYPE_ROTATION);
                PAnimationChannelDataBlock* moves = block(base + "t", KEY_TYPE_TRANSLATION);
                for (uint32_t k = 0; k < KEYS; k++) {
                    const float angle = 0.05f * (float)((j + 3 * c + k) % 17);
                    float* q = turns->getKeys() + 4 * k;
                    q[0] = std::sin(angle);
                    q[3] = std::cos(angle);
                    float* t = moves->getKeys() + 3 * k;
                    t[0] = (float)j * 0.1f;
                    t[1] = std::sin(angle + (float)c);
                }
                PAnimationChannel* rotation = channel(base + "R", times, turns);
                PAnimationChannel* translation = channel(base + "T", times, moves);
                const std::string joint = join("joint", j);
                Bench::mustSucceed(clips[c]->addChannel(rotation, joint.c_str()));
                Bench::mustSucceed(clips[c]->addChannel(translation, joint.c_str()));
                plainChannels[c].push_back({rotation, translation});
            }
            Bench::mustSucceed(set->addAnimation(clips[c]));
        }
        Bench::mustSucceed(set->buildSlotTable());

        PTimeController* clock = make<PTimeController>("clock");
        PTimeIntervalController* loop = make<PTimeIntervalController>("loop");
        loop->setLocalRange(CLIP_LENGTH);
        Bench::mustSucceed(loop->setParent(clock, links()));
        for (uint32_t i = 0; i < CHARACTERS; i++) {
            const std::string prefix = join("c", i, ".");
            PNode* figure = make<PNode>(prefix + "figure");
            std::vector<PNode*> joints;
            for (uint32_t j = 0; j < JOINTS; j++) {
                PNode* joint = make<PNode>(prefix + std::to_string(j));
                Bench::mustSucceed(joint->setNickname((join("joint", j)).c_str()));
                Bench::mustSucceed((j == 0 ? figure : joints[j - 1])->appendChild(joint));
                joints.push_back(joint);
            }
            plainJoints.push_back(joints);
            PAnimationWeightedBlenderController* mix =
                source<PAnimationWeightedBlenderController>(prefix + "mix", set);
            Bench::mustSucceed(mix->setInputCount(2));
            for (uint32_t c = 0; c < 2; c++) {
                PAnimationController* player = source<PAnimationController>(prefix + clips[c]->getID(), set);
                Bench::mustSucceed(player->setAnimation(clips[c], links()));
                Bench::mustSucceed(player->setTimeController(loop, links()));
                Bench::mustSucceed(mix->setInput(c, player, links()));
                Bench::mustSucceed(mix->setWeight(c, c == 0 ? 0.7f : 0.3f));
            }
            PAnimationTargetBlenderController* root =
                source<PAnimationTargetBlenderController>(prefix + "root", set);
            Bench::mustSucceed(root->setDataSource(mix, links()));
            PAnimationNetworkInstanceSimpleHierarchy* instance =
                make<PAnimationNetworkInstanceSimpleHierarchy>(prefix + "instance");
            Bench::mustSucceed(instance->setNetwork(root, figure));
            Bench::mustSucceed(instance->getNodeRecordCount() == 3);
        }
        plainIndices.assign(CHARACTERS * JOINTS * 4, 0);
    }

    template <typename T> T* make(const std::string& id) {
        PResult result = PE_NO_ERROR;
        T* object = database->createObject<T>(id.c_str(), &result);
        Bench::mustSucceed(result);
        return object;
    }
    template <typename T> T* source(const std::string& id, PAnimationSet* set) {
        T* made = make<T>(id);
        Bench::mustSucceed(made->setAnimationSet(set, links()));
        return made;
    }
    PAnimationChannelDataBlock* block(const std::string& id, PAnimationKeyTypeId type) {
        PAnimationChannelDataBlock* made = make<PAnimationChannelDataBlock>(id);
        Bench::mustSucceed(made->setKeyCount(PAnimationKeyType::getBuiltIn(type), KEYS));
        return made;
    }
    PAnimationChannel* channel(const std::string& id, PAnimationChannelDataBlock* times,
                               PAnimationChannelDataBlock* values) {
        PAnimationChannel* made = make<PAnimationChannel>(id);
        Bench::mustSucceed(made->setTimeBlock(times, links()));
        Bench::mustSucceed(made->setValueBlock(values, links()));
        return made;
    }

    // Queued pools of each number of workers, started once.
    void makePools(std::initializer_list<uint32_t> counts) {
        for (const uint32_t workers : counts) {
            PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(workers, 256u);
            Bench::mustSucceed(pool->startThreads(262144, 1u << 20));
            pools[workers] = pool;
        }
    }

    // The instances evaluated on the pool of that many workers (0: inline).
    void usePool(uint32_t workers) {
        Bench::mustSucceed(PAnimationNetworkInstance::initialize(workers == 0 ? nullptr : pools.at(workers)));
    }

    // Every joint's local matrix, in order.
    std::vector<float> jointMatrices() const {
        std::vector<float> values;
        for (const std::vector<PNode*>& joints : plainJoints) {
            for (const PNode* joint : joints) {
                const float* m = joint->getLocalMatrix().getData();
                values.insert(values.end(), m, m + 16);
            }
        }
        return values;
    }

    // The plain loop: per joint, both clips sampled at the loop time, blended 0.7 / 0.3 with the rotation
    // sign rule, the quaternion normalised, the 3x3 and the translation written.
    void plainFrame(float time) {
        const float t = PTimeIntervalController::mapTime(time, 0.0f, 0.0f, CLIP_LENGTH);
        for (uint32_t i = 0; i < CHARACTERS; i++) {
            for (uint32_t j = 0; j < JOINTS; j++) {
                uint32_t* index = &plainIndices[(i * JOINTS + j) * 4];
                float r[2][4], m[2][4];
                for (uint32_t c = 0; c < 2; c++) {
                    (void)plainChannels[c][j].rotation->evaluate(t, &index[2 * c], r[c]);
                    (void)plainChannels[c][j].translation->evaluate(t, &index[2 * c + 1], m[c]);
                }
                const float flip = dotQuaternion(r[0], r[1]) < 0.0f ? -0.3f : 0.3f;
                float q[4], move[3];
                for (int k = 0; k < 4; k++) {
                    q[k] = 0.7f * r[0][k] + flip * r[1][k];
                }
                for (int k = 0; k < 3; k++) {
                    move[k] = 0.7f * m[0][k] + 0.3f * m[1][k];
                }
                const float scale = 1.0f / std::sqrt(dotQuaternion(q, q));
                const float x = q[0] * scale, y = q[1] * scale, z = q[2] * scale, w = q[3] * scale;
                PNode* node = plainJoints[i][j];
                PMatrix4 local = node->getLocalMatrix();
                float* out = local.getData();
                const float columns[12] = {
                    1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w,     2 * x * z - 2 * y * w,     0,
                    2 * x * y - 2 * z * w,     1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w,     0,
                    2 * x * z + 2 * y * w,     2 * y * z - 2 * x * w,     1 - 2 * x * x - 2 * y * y, 0};
                for (int k = 0; k < 12; k++) {
                    if (k % 4 != 3) {
                        out[k] = columns[k];
                    }
                }
                out[12] = move[0];
                out[13] = move[1];
                out[14] = move[2];
                node->setLocalMatrix(local);
            }
        }
    }

    struct ChannelPair {
        PAnimationChannel* rotation;
        PAnimationChannel* translation;
    };

    Silence silence;
    PEngineRuntime engine;
    PDatabase* database = nullptr;
    std::vector<PAnimationSlotValue> slotMemory;
    std::map<uint32_t, PThreadPoolQueued*> pools;  // live for the program, as the fixture
    std::vector<ChannelPair> plainChannels[2];
    std::vector<std::vector<PNode*>> plainJoints;
    std::vector<uint32_t> plainIndices;
};

Fixture& fixture() {
    static Fixture* made = new Fixture(); // lives for the program: the engine's statics outlast main
    return *made;
}

const int FRAMES = 10;                          // frames a round

} // namespace

int main() {
    Fixture& f = fixture();
    f.makePools({2u, 4u, 8u});
    float networkTime = 0.0f;
    float plainTime = 0.0f;
    auto networkFrames = [&] {
        for (int i = 0; i < FRAMES; i++) {
            networkTime += FRAME_STEP;
            PTimeController::setGlobalTime(networkTime);
            Bench::mustSucceed(PScratchAllocator::get().newFrame());
            f.database->updateAnimation();
        }
    };
    // The inline update and the plain loop run on this thread alone: its CPU time, which the other
    // programs on the machine do not stretch.
    Bench::Rounds cpuRounds;
    cpuRounds.add("network inline", networkFrames, [&f] { f.usePool(0); });
    cpuRounds.add("plain per-joint loop", [&] {
        for (int i = 0; i < FRAMES; i++) {
            plainTime += FRAME_STEP;
            f.plainFrame(plainTime);
        }
    });
    cpuRounds.run(21);
    // Workers take part: wall clock, the inline update again as their peer.
    Bench::Rounds rounds(Bench::Rounds::WALL);
    for (const uint32_t workers : {0u, 2u, 4u, 8u}) {
        rounds.add(workers == 0 ? "network inline" : join("network ", workers, " workers"), networkFrames,
                   [&f, workers] { f.usePool(workers); });
    }
    rounds.run(21);
    // What the workers cost in all: the CPU time of every thread, the inline update's again as the peer.
    Bench::Rounds cpuOfAll(Bench::Rounds::PROCESS_CPU);
    for (const uint32_t workers : {0u, 2u, 4u, 8u}) {
        cpuOfAll.add(workers == 0 ? "network inline" : join("network ", workers, " workers"), networkFrames,
                     [&f, workers] { f.usePool(workers); });
    }
    cpuOfAll.run(11);
    f.usePool(0);
    // Both at one time, from the networks' own clock and the loop's: the same matrices.
    networkTime = plainTime = 0.5f;
    PTimeController::setGlobalTime(networkTime);
    Bench::mustSucceed(PScratchAllocator::get().newFrame());
    f.database->updateAnimation();
    const std::vector<float> network = f.jointMatrices();
    f.plainFrame(plainTime);
    const std::vector<float> plain = f.jointMatrices();
    for (size_t i = 0; i < network.size(); i++) {
        if (std::fabs(network[i] - plain[i]) > 1e-4f) {
            std::printf("  the networks and the plain loop wrote different joints (value %zu: %g against %g)\n", i,
                        (double)network[i], (double)plain[i]);
            return 1;
        }
    }
    std::printf("a frame of the characters' animation networks (%d frames a round):\n", FRAMES);
    cpuRounds.printRatio("network inline", "plain per-joint loop");
    for (const char* figure : {"network 2 workers", "network 4 workers", "network 8 workers"}) {
        rounds.printRatio(figure, "network inline");
    }
    for (const char* figure : {"network 2 workers", "network 4 workers", "network 8 workers"}) {
        cpuOfAll.printRatio(figure, "network inline");
    }
    return 0;
}
