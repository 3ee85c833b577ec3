/*
 * Builds small animation networks from controllers, blenders, filters and noise, and compares
 * their compiled layout, name bindings and resulting node values with numbers worked out by hand.
 * The usual path is tracks into an animation, animations into a set, data sources over that set, a
 * root above them, and an instance that binds the set's target names to nodes; a frame at a chosen
 * time then evaluates the network and the joint matrices are read back. Nodes have to exist before
 * the instance is given its network, because that is when names are bound. KernelRun takes a
 * shorter way and calls the kernel of one data source on buffers filled by hand. The fixture's
 * clock, slot memory and worker pool are shared by the instances of a test, so a change to them
 * affects each later update.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/PAnimationControllerPerlinNoise.h"
#include "engine/animation/PAnimationInterpolation.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/tests/NetworkTest.h"
#include "engine/render/data/PTexture.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "testing/PrintCapture.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Column-major, so elements 12 to 14 are the translation. It serves both as the expected matrix of
// a joint no frame has touched and as the starting matrix before two runs are compared.
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Copies the sixteen floats, so a matrix kept from before a frame does not change with the node
// and can be compared exactly with the one after it.
std::vector<float> matrixOf(const PNode* node) {
    const float* m = node->getLocalMatrix().getData();
    return std::vector<float>(m, m + 16);
}

// Edits a copy and hands it back through the setter, so the node is told of the change. The values
// must hold sixteen floats, since the copy has a fixed size.
void setMatrix(PNode* node, const float* values) {
    PMatrix4 matrix = node->getLocalMatrix();
    std::memcpy(matrix.getData(), values, 16 * sizeof(float));
    node->setLocalMatrix(matrix);
}

// The rotation matrix of a unit quaternion, column by column.
std::vector<float> rotationColumns(const float* q) {
    // The formula holds for unit length only and nothing is normalised here, so callers do it
    // first. With s = sqrt(0.5), the quarter turn (0, 0, s, s) gives 2zz = 1 and 2zw = 1, hence
    // the columns (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w,     2 * x * z - 2 * y * w,
            2 * x * y - 2 * z * w,     1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w,
            2 * x * z + 2 * y * w,     2 * y * z - 2 * x * w,     1 - 2 * x * x - 2 * y * y};
}

// The node's matrix has four floats per column and the expected list three, hence the two strides:
// column 1, row 2 compares m[6] with columns[5]. The fourth row and the translation column are not
// looked at.
void expectUpper3x3(const PNode* node, const std::vector<float>& columns, const char* what) {
    const float* m = node->getLocalMatrix().getData();
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
            EXPECT_NEAR(m[4 * c + r], columns[3 * c + r], 1e-6f) << what << " (" << r << "," << c << ")";
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Compile

// Two controllers into a blender: three records, the first controller (evaluated first) writing buffer 2,
// the second buffer 1, the blender reading 2 and 1 into 0; the job block describes them in reverse.
TEST_F(NetworkTest, CompileLaysRecordsBuffersAndJobs) {
    // Both animations move the same target but with different key types, so the set ends up with
    // two slots, hip rotation and hip translation. The slot counts and buffer sizes further down
    // follow from that 2.
    PAnimation* walk = makeAnimation("walk", {{"hip", KEY_TYPE_ROTATION, {0, 1}, {0, 0, 0, 1, 0, 0, 0, 1}}});
    PAnimation* run = makeAnimation("run", {{"hip", KEY_TYPE_TRANSLATION, {0, 1}, {0, 0, 0, 1, 2, 3}}});
    PAnimationSet* set = makeSet("set", {walk, run});
    PAnimationController* first = makeController("first", set, walk);
    PAnimationController* second = makeController("second", set, run);
    PAnimationWeightedBlenderController* mix = makeBlender("mix", set, {first, second}, {0.5f, 0.5f});
    PNode* figure = makeJoint("figure", nullptr);
    makeJoint("hip", figure);
    PAnimationNetworkInstanceSimpleHierarchy* instance =
        makeInstance("instance", makeRoot("root", set, mix), figure);

    ASSERT_EQ(instance->getNodeRecordCount(), 3u);
    ASSERT_EQ(instance->getBufferCount(), 3u);
    const PAnimationNodeRecord* records[3] = {instance->getNodeRecord(0), instance->getNodeRecord(1),
                                              instance->getNodeRecord(2)};
    // Records run from the top of the network downwards, with the blender first and its inputs
    // after it in reverse order. The inputs array still keeps the declared order, so entry 0 names
    // buffer 2, which belongs to the first controller.
    EXPECT_EQ(records[0]->source, mix);
    EXPECT_EQ(records[1]->source, second);
    EXPECT_EQ(records[2]->source, first);
    EXPECT_EQ(records[0]->output, 0u);
    EXPECT_EQ(records[1]->output, 1u);
    EXPECT_EQ(records[2]->output, 2u);
    ASSERT_EQ(records[0]->inputCount, 2u);
    EXPECT_EQ(records[0]->inputs[0], 2u);
    EXPECT_EQ(records[0]->inputs[1], 1u);
    EXPECT_EQ(records[1]->inputCount, 0u);
    // State: the controllers keep a key index per slot, 16-byte steps.
    EXPECT_EQ(records[0]->stateOffset, 0u);
    // The blender's state and that of the second controller both start at 0, so the blender takes
    // up no state bytes. The second controller's key indices for two slots are rounded up to one
    // 16-byte step, which puts the first controller at 16.
    EXPECT_EQ(records[1]->stateOffset, 0u);
    EXPECT_EQ(records[2]->stateOffset, 16u);
    // Counted in slot values, not bytes: two slots for each of three buffers makes 6.
    EXPECT_EQ(instance->getSlotBufferSize(), 2u * 3u);
    EXPECT_EQ(instance->getTimeControllerCount(), 1u) << "the shared clock once";

    const PAnimationJobHeader* header = instance->getJobHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->marker, 0xFFFFFFFFu);
    EXPECT_EQ(header->recordCount, 3u);
    EXPECT_EQ(header->slotCount, 2u);
    EXPECT_EQ(header->bufferCount, 3u);
    // The job block gives the size of one buffer in bytes: two slots of 32 bytes make 64.
    EXPECT_EQ(header->slotBufferBytes, 64u);
    // Job k is record 2 - k, so job 0 is the first controller and job 2 the blender. Running the
    // jobs in ascending order therefore fills buffers 2 and 1 before the blender reads them.
    for (uint32_t k = 0; k < 3; k++) {
        const PAnimationJobRecord* job = instance->getJobRecord(k);
        EXPECT_EQ(job->output, records[2 - k]->output) << k;
        EXPECT_EQ(job->inputCount, records[2 - k]->inputCount) << k;
    }

    // One controller alone: one record writing buffer 0.
    PAnimationNetworkInstanceSimpleHierarchy* single =
        makeInstance("single", makeRoot("singleRoot", set, makeController("only", set, walk)), figure);
    // Without a blender there is nothing to gather, so the controller is the top record and writes
    // straight into buffer 0, the buffer the blender wrote above.
    ASSERT_EQ(single->getNodeRecordCount(), 1u);
    EXPECT_EQ(single->getBufferCount(), 1u);
    EXPECT_EQ(single->getNodeRecord(0)->output, 0u);
    EXPECT_EQ(single->getNodeRecord(0)->inputCount, 0u);
}

// What compile cannot evaluate is refused and leaves the instance inert: a cycle (5), more than 32
// inputs on a node or more than 32 readers of one, or more paths than can be walked (24). A root without
// data source compiles to nothing.
TEST_F(NetworkTest, CompileRefusesCyclesAndOversizedNodes) {
    PAnimation* walk = makeAnimation("walk", {{"hip", KEY_TYPE_ROTATION, {0, 1}, {0, 0, 0, 1, 0, 0, 0, 1}}});
    PAnimationSet* set = makeSet("set", {walk});
    PNode* figure = makeJoint("figure", nullptr);
    makeJoint("hip", figure);
    PAnimationController* walker = makeController("walker", set, walk);

    // The cycle can only be closed once both blenders exist: b is built reading a, then a is
    // widened to two inputs and its second one is pointed at b.
    PAnimationWeightedBlenderController* a = makeBlender("a", set, {walker}, {1});
    PAnimationWeightedBlenderController* b = makeBlender("b", set, {a}, {1});
    ASSERT_EQ(a->setInputCount(2), PE_NO_ERROR);
    ASSERT_EQ(a->setInput(1, b, links()), PE_NO_ERROR);
    PAnimationNetworkInstanceSimpleHierarchy* cyclic =
        make<PAnimationNetworkInstanceSimpleHierarchy>("cyclic");
    // setNetwork passes on the result of the compile, so a network that cannot be evaluated is
    // reported at the moment it is attached and not on the first frame.
    EXPECT_EQ(cyclic->setNetwork(makeRoot("cycleRoot", set, a), figure), PE_INVALID_VALUE);

    // The same walker fills each of the 33 inputs, one more than the limit of 32. The inputs of a
    // node are counted as listed, even if they name the same source.
    std::vector<PAnimationDataSource*> many(33, walker);
    PAnimationNetworkInstanceSimpleHierarchy* wide = make<PAnimationNetworkInstanceSimpleHierarchy>("wide");
    EXPECT_EQ(wide->setNetwork(makeRoot("wideRoot", set, makeBlender("wideMix", set, many, {})), figure),
              PE_UNSUPPORTED);

    // 33 pass-through nodes read the walker, gathered by two blenders of 17 and 16 inputs.
    std::vector<PAnimationDataSource*> readers;
    // The readers are split into 17 and 16 so that no blender goes over 32 inputs. What remains
    // over the limit is the number of nodes reading the walker, which is 33.
    for (int i = 0; i < 33; i++) {
        PAnimationOrvTargetBlenderController* pass =
            make<PAnimationOrvTargetBlenderController>(join("pass", i));
        EXPECT_EQ(pass->setAnimationSet(set, links()), PE_NO_ERROR);
        EXPECT_EQ(pass->setDataSource(walker, links()), PE_NO_ERROR);
        readers.push_back(pass);
    }
    PAnimationWeightedBlenderController* left = makeBlender(
        "left", set, std::vector<PAnimationDataSource*>(readers.begin(), readers.begin() + 17), {});
    PAnimationWeightedBlenderController* right = makeBlender(
        "right", set, std::vector<PAnimationDataSource*>(readers.begin() + 17, readers.end()), {});
    PAnimationNetworkInstanceSimpleHierarchy* popular =
        make<PAnimationNetworkInstanceSimpleHierarchy>("popular");
    EXPECT_EQ(popular->setNetwork(makeRoot("popularRoot", set, makeBlender("both", set, {left, right}, {})),
                                  figure),
              PE_UNSUPPORTED);

    // Forty blenders each reading the one before twice: 2^40 paths, refused without walking them.
    PAnimationDataSource* below = walker;
    // Each blender lists the one below it twice, so each level doubles the number of ways down to
    // the walker while no node has more than two inputs or two readers. The limits on inputs and
    // readers therefore cannot be what refuses this network.
    for (int i = 0; i < 40; i++) {
        below = makeBlender(join("twice", i), set, {below, below}, {});
    }
    PAnimationNetworkInstanceSimpleHierarchy* tangled =
        make<PAnimationNetworkInstanceSimpleHierarchy>("tangled");
    EXPECT_EQ(tangled->setNetwork(makeRoot("tangledRoot", set, below), figure), PE_UNSUPPORTED);

    PAnimationNetworkInstanceSimpleHierarchy* empty =
        makeInstance("empty", makeRoot("emptyRoot", set, nullptr), figure);
    // A pool is set up before the updates so that a job could be queued. Without one, the missing
    // pending job would say nothing about the instances being inert.
    usePool(2);
    for (PAnimationNetworkInstance* instance :
         {static_cast<PAnimationNetworkInstance*>(cyclic), static_cast<PAnimationNetworkInstance*>(wide),
          static_cast<PAnimationNetworkInstance*>(popular), static_cast<PAnimationNetworkInstance*>(tangled),
          static_cast<PAnimationNetworkInstance*>(empty)}) {
        // No records are left behind by a refused compile, and an update of such an instance
        // counts as success. A scene can therefore go on calling beginUpdate and endUpdate on it
        // without special handling.
        EXPECT_EQ(instance->getNodeRecordCount(), 0u) << instance->getID();
        EXPECT_EQ(instance->beginUpdate(), PE_NO_ERROR) << instance->getID();
        EXPECT_FALSE(instance->hasPendingJob()) << instance->getID() << ": nothing to evaluate, no job";
        EXPECT_EQ(instance->endUpdate(), PE_NO_ERROR);
    }
}

// The slot buffers must fit the shared slot memory, and with a pool the worker's scratch memory too: else
// the instance is skipped this frame (17) and its targets keep their values. A set without slots never
// queues a job.
TEST_F(NetworkTest, SlotNeedBeyondTheMemoryIsSkipped) {
    // Two hundred targets with one translation key each give 200 slots. A lone controller needs
    // one buffer, so the instance needs exactly 200 slot values, and the limits below can be set
    // just under and just at that number.
    std::vector<Track> tracks;
    for (int i = 0; i < 200; i++) {
        tracks.push_back({join("j", i), KEY_TYPE_TRANSLATION, {0}, {1, 2, 3}});
    }
    PAnimationSet* set = makeSet("set", {makeAnimation("many", tracks)});
    PNode* figure = makeJoint("figure", nullptr);
    PNode* j0 = makeJoint("j0", figure);
    PAnimationNetworkInstanceSimpleHierarchy* instance = makeInstance(
        "instance", makeRoot("root", set, makeController("c", set, set->getAnimation(0))), figure);
    ASSERT_EQ(instance->getSlotBufferSize(), 200u);

    // The size given here counts slot values, so 199 is one short. The refusal has to come before
    // anything is written, which is why j0 must still have the identity matrix.
    PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), 199);
    EXPECT_EQ(instance->beginUpdate(), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(matrixOf(j0), std::vector<float>(IDENTITY, IDENTITY + 16));
    // The shared memory is now large enough, which leaves the worker's scratch memory as the only
    // thing that can refuse the next update. That size is in bytes: 200 * 32 - 16 = 6384 against
    // the 6400 needed.
    PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), 200);
    usePool(2, 200 * 32 - 16);
    EXPECT_EQ(instance->beginUpdate(), PE_INSUFFICIENT_DATA) << "the worker scratch is smaller";
    EXPECT_FALSE(instance->hasPendingJob());
    usePool(2, 200 * 32);
    // With a pool the update has three steps in a fixed order: beginUpdate leaves a job pending,
    // kick sets the workers going, and endUpdate finishes the job. The matrix is read only after
    // endUpdate, when the result has reached the joint.
    ASSERT_EQ(instance->beginUpdate(), PE_NO_ERROR);
    EXPECT_TRUE(instance->hasPendingJob());
    pool->kick();
    EXPECT_EQ(instance->endUpdate(), PE_NO_ERROR);
    EXPECT_FALSE(instance->hasPendingJob());
    EXPECT_EQ(j0->getLocalMatrix().getData()[12], 1.0f);

    // An animation without channels adds no slots to the set, so there is nothing to compute. The
    // pool from above is still in place, so the absence of a job comes from the empty set.
    PAnimationSet* bare = makeSet("bare", {make<PAnimation>("nothing")});
    ASSERT_EQ(bare->getSlotCount(), 0u);
    PAnimationNetworkInstanceSimpleHierarchy* idle =
        makeInstance("idle", makeRoot("idleRoot", bare, makeController("idler", bare, nullptr)), figure);
    EXPECT_EQ(idle->beginUpdate(), PE_NO_ERROR);
    EXPECT_FALSE(idle->hasPendingJob());
}

// ---------------------------------------------------------------------------------------------------------
// Binding

// Plain names bind by nickname below the target root, the first node in pre-order winning, with the text
// after a '#' ignored; "#id" and "#id#n" name objects of the database, n read like atoi but clamped.
// The simple hierarchy leaves what it cannot find unbound in silence; the base prints each once.
TEST_F(NetworkTest, TargetNamesBindByNicknameAndById) {
    // The list mixes the forms a name can take: plain, plain with a suffix, by id, by id with a
    // number that is positive, negative, too large or followed by letters, and two names that
    // match nothing.
    const std::vector<std::string> names = {
        "hip",     "arm#left", "#lamp",        "#lamp#7", "#lamp#-3", "#lamp#99999999999",
        "#absent", "nobody",   "#lamp# 12abc", "head"};
    std::vector<Track> tracks;
    for (const std::string& name : names) {
        tracks.push_back({name, KEY_TYPE_TRANSLATION, {0}, {0, 0, 0}});
    }
    PAnimationSet* set = makeSet("set", {makeAnimation("all", tracks)});
    PNode* figure = makeJoint("figure", nullptr);
    PNode* hip = makeJoint("hip", figure);
    PNode* arm = makeJoint("arm", hip);
    PNode* head = makeJoint("head", hip);
    // This node shares the nickname of the first hip but has another id. A search that did not
    // stop at the first match in pre-order would bind "hip" to this node instead.
    PNode* secondHip = make<PNode>("hip2");
    ASSERT_EQ(secondHip->setNickname("hip"), PE_NO_ERROR);
    ASSERT_EQ(figure->appendChild(secondHip), PE_NO_ERROR); // after the first hip's subtree
    // The lamp is never appended to the figure. A name starting with '#' must therefore find it
    // through the database and not by walking the target tree.
    PLightNode* lamp = make<PLightNode>("lamp");

    // The capture has to exist before the instance is made, because names are bound, and failures
    // would be printed, while the network is being set.
    PrintCapture print;
    PAnimationNetworkInstanceSimpleHierarchy* instance = makeInstance(
        "instance", makeRoot("root", set, makeController("c", set, set->getAnimation(0))), figure);
    EXPECT_EQ(print.output, "") << "the simple hierarchy binds in silence";
    // Bindings are stored in the order of the set's target names, so a name is first turned into
    // its index there. The binding is returned by value, so a result already taken does not change
    // when the instance is bound again.
    const auto bindingOf = [&](PAnimationNetworkInstance* of, const std::string& name) {
        const int32_t index = set->findTargetName(name.c_str());
        EXPECT_GE(index, 0) << name;
        return *of->getBinding((uint32_t)index);
    };
    struct Expected {
        const char* name;
        PObject* object;
        uint32_t sub;
    };
    // The sub-index is an unsigned field. "-3" is stored as the wrapped value 4294967293,
    // 99999999999 does not fit a signed 32-bit number and is clamped to 2147483647, and " 12abc"
    // gives 12 because leading space is skipped and reading stops at the first letter. Names
    // without a number, and names that are not found, have 0.
    const Expected expected[] = {
        {"hip", hip, 0},
        {"arm#left", arm, 0},
        {"#lamp", lamp, 0},
        {"#lamp#7", lamp, 7},
        {"#lamp#-3", lamp, (uint32_t)-3},
        {"#lamp#99999999999", lamp, 2147483647u},
        {"#lamp# 12abc", lamp, 12},
        {"#absent", nullptr, 0},
        {"nobody", nullptr, 0},
        {"head", head, 0},
    };
    for (const Expected& e : expected) {
        const PAnimationBinding binding = bindingOf(instance, e.name);
        EXPECT_EQ(binding.object, e.object) << e.name;
        EXPECT_EQ(binding.subIndex, e.sub) << e.name;
    }

    // A new target root binds everything again.
    PNode* other = makeJoint("other", nullptr);
    PNode* otherHip = make<PNode>("otherHip");
    ASSERT_EQ(otherHip->setNickname("hip"), PE_NO_ERROR);
    ASSERT_EQ(other->appendChild(otherHip), PE_NO_ERROR);
    // The root stays the same and only the target tree changes. The new tree has no head, so that
    // binding must become null; a pointer kept from the old figure would go on moving a joint that
    // is no longer a target.
    ASSERT_EQ(instance->setNetwork(instance->getRoot(), other), PE_NO_ERROR);
    EXPECT_EQ(bindingOf(instance, "hip").object, otherHip);
    EXPECT_EQ(bindingOf(instance, "head").object, nullptr);

    // The morph-target kind takes whole ids through the base, which reports each name it cannot bind once
    // per compile.
    PAnimationSet* morphSet = makeSet(
        "morphSet", {makeAnimation("weights", {{"lamp", KEY_TYPE_MORPH_TARGET_WEIGHT2, {0}, {0.5f, 0.25f}},
                                               {"#lamp", KEY_TYPE_MORPH_TARGET_WEIGHT2, {0}, {1, 1}}})});
    PAnimationTargetBlenderMorphTarget* morphRoot = make<PAnimationTargetBlenderMorphTarget>("morphRoot");
    ASSERT_EQ(morphRoot->setAnimationSet(morphSet, links()), PE_NO_ERROR);
    ASSERT_EQ(morphRoot->setDataSource(makeController("w", morphSet, morphSet->getAnimation(0)), links()),
              PE_NO_ERROR);
    PAnimationNetworkInstanceMorphTarget* morph = make<PAnimationNetworkInstanceMorphTarget>("morph");
    // Drops what was captured so far, so the comparison below covers just the compile of the morph
    // instance.
    print.clear();
    ASSERT_EQ(morph->setNetwork(morphRoot), PE_NO_ERROR);
    // In this kind of instance the name as a whole is the id, '#' included. "lamp" therefore finds
    // the light, while "#lamp" finds nothing, the opposite of what the simple hierarchy does with
    // a node that is not in its tree.
    EXPECT_EQ(morph->getBinding((uint32_t)morphSet->findTargetName("lamp"))->object, lamp);
    EXPECT_EQ(morph->getBinding((uint32_t)morphSet->findTargetName("#lamp"))->object, nullptr);
    EXPECT_EQ(print.output,
              "Failed to find target node for #lamp in VRDX::PAnimationNetworkInstance::findTargets\n");

    // The morph root writes only through a morph-target instance.
    PAnimationSlotValue* buffers[1] = {nullptr};
    // The kind of instance decides the result. A simple hierarchy and a null pointer are refused
    // with the same error, and the morph instance is accepted although the one buffer pointer is
    // null.
    EXPECT_EQ(morphRoot->applyToTargets(instance, buffers), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(morphRoot->applyToTargets(nullptr, buffers), PE_INSUFFICIENT_INFORMATION);
    EXPECT_EQ(morphRoot->applyToTargets(morph, buffers), PE_NO_ERROR);
}

// An object that got a new id after its "#id" name was bound (as a clone gives its objects) saves a rename
// pair, and the instance finds it again after the file is read back, in both formats.
TEST_F(NetworkTest, RenamedTargetsSaveAPairAndBindAgainAfterLoading) {
    // Two of the names refer to the same object, one with a sub-index, while "hip" is found by
    // nickname. Renaming the lamp therefore concerns two bindings and leaves the third alone.
    PAnimationSet* set =
        makeSet("set", {makeAnimation("glow", {{"#lamp", KEY_TYPE_LIGHT_COLOR, {0}, {1, 0, 0, 1}},
                                               {"#lamp#2", KEY_TYPE_TRANSLATION, {0}, {1, 2, 3}},
                                               {"hip", KEY_TYPE_TRANSLATION, {0}, {4, 5, 6}}})});
    PNode* figure = make<PRootNode>("figure");
    ASSERT_EQ(database->addScene(figure), PE_NO_ERROR);
    makeJoint("hip", figure);
    PLightNode* lamp = make<PLightNode>("lamp");
    ASSERT_EQ(figure->appendChild(lamp), PE_NO_ERROR);
    // The instance has to be made while the light is still called "lamp". It then holds the object
    // itself, and the difference between the id in the name and the object's present id is what
    // gives rise to a pair when saving.
    ASSERT_NE(makeInstance("instance", makeRoot("root", set, makeController("c", set, set->getAnimation(0))), figure),
              nullptr);
    ASSERT_EQ(lamp->setID("lamp_1"), PE_NO_ERROR);

    for (const bool binary : {true, false}) {
        std::string bytes;
        // Each round saves the same source database again and reads it into a fresh one, so the
        // second format does not depend on what the first load produced.
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        PResult result = PE_NO_ERROR;
        const PDatabaseKey copyId =
            PDatabase::createDatabase(binary ? "copy.vrdx" : "copy.xml", "file:.", &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PDatabase* copy = PLinkResolver::findDatabase(copyId);
        ASSERT_EQ(loadFromBytes(copy, bytes), PE_NO_ERROR) << (binary ? "binary" : "XML");
        // Links between the loaded objects are requests until this call. Bindings are looked at
        // afterwards, because the instance needs its set, root and target before it can look up
        // names.
        ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(copy), PE_NO_ERROR);
        const PAnimationNetworkInstance* loaded =
            castTo<PAnimationNetworkInstance>(copy->findObject("instance"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getRenameCount(), 2u) << "a pair for each name of the renamed object";
        // The pair is stored without the '#': the key is the old id and the value the new one. The
        // set still says "#lamp", and the instance goes through this pair to reach "lamp_1".
        EXPECT_STREQ(loaded->findRename("lamp"), "lamp_1");
        const PAnimationSet* loadedSet = castTo<PAnimationSet>(copy->findObject("set"));
        ASSERT_NE(loadedSet, nullptr);
        // One binding for each target name in the set, so "#lamp" and "#lamp#2" have separate ones
        // although they lead to the same light.
        ASSERT_EQ(loaded->getBindingCount(), 3u);
        PObject* loadedLamp = copy->findObject("lamp_1");
        ASSERT_NE(loadedLamp, nullptr);
        EXPECT_EQ(loaded->getBinding((uint32_t)loadedSet->findTargetName("#lamp"))->object, loadedLamp);
        EXPECT_EQ(loaded->getBinding((uint32_t)loadedSet->findTargetName("#lamp#2"))->subIndex, 2u);
        // Compared with the copy's own hip, since the original database still holds a node with
        // the same id and a binding to that one would be wrong.
        EXPECT_EQ(loaded->getBinding((uint32_t)loadedSet->findTargetName("hip"))->object,
                  copy->findObject("hip"));
        (void)PLinkResolver::deleteDatabase(copyId);
    }
}

// The rename texts are read inside the size the element claims: a text without terminator, or a count that
// does not match the pairs, is corrupt data.
TEST_F(NetworkTest, RenameTablesAreCheckedAgainstTheirBytes) {
    PAnimationNetworkInstance* instance = make<PAnimationNetworkInstance>("instance");
    struct Case {
        std::string bytes;
        uint32_t count;
        PResult expected;
    };
    // The lengths are given explicitly because the texts contain zero bytes, at which a plain C
    // string would end. In the three-byte case the literal does have a zero after 'b', but it lies
    // outside the claimed size, so a reader that ran one byte too far would accept what must be
    // refused.
    const Case cases[] = {
        {std::string("a\0b\0", 4), 1, PE_NO_ERROR},
        {std::string("a\0b\0c\0d\0", 8), 2, PE_NO_ERROR},
        {std::string("a\0b", 3), 1, PE_CORRUPT_DATA},
        {std::string("a\0b\0", 4), 2, PE_CORRUPT_DATA},
        {std::string("a\0b\0c\0d\0", 8), 1, PE_CORRUPT_DATA},
        {std::string(), 0, PE_NO_ERROR},
        {std::string(), 1, PE_CORRUPT_DATA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instance->setRenameTable(c.bytes.data(), (uint32_t)c.bytes.size(), c.count), c.expected)
            << c.bytes.size() << " bytes, " << c.count << " pairs";
    }
    // The table is stored as from-text, to-text, from-text, to-text, so this one maps a to b and c
    // to d. Looking up "b" gives null because it stands on the to side.
    ASSERT_EQ(instance->setRenameTable("a\0b\0c\0d\0", 8, 2), PE_NO_ERROR);
    EXPECT_STREQ(instance->findRename("c"), "d");
    EXPECT_EQ(instance->findRename("b"), nullptr) << "only from-texts are looked up";
    // One byte without a terminator is refused. The lookup after it still gets the old answer,
    // which requires a table to be checked completely before it replaces the current one.
    EXPECT_EQ(instance->setRenameTable("x", 1, 1), PE_CORRUPT_DATA);
    EXPECT_STREQ(instance->findRename("a"), "b") << "a refused table leaves the old one";
}

// ---------------------------------------------------------------------------------------------------------
// Key-frame evaluation

namespace {

// The value of a channel at t as the keys say: the key at or before t (the first before it), held on a key
// and after the last, else interpolated by the key type's rule.
std::vector<float> expectedValue(const std::vector<float>& times, const std::vector<float>& values,
                                 uint32_t components, uint32_t flags, float t) {
    const uint32_t n = (uint32_t)times.size();
    uint32_t j = 0;
    // Moves on while the next key is not later than t, so among keys of equal time the last one is
    // chosen. For times 0.5, 1 and 3 and t = 2 it stops at j = 1.
    while (j + 1 < n && times[j + 1] <= t) {
        j++;
    }
    std::vector<float> a(4, 0.0f), b(4, 0.0f);
    // Components the key type does not have stay 0, so the result has four floats for translations
    // as well. The second key is left at zero when there is none, and is then never used.
    for (uint32_t c = 0; c < components; c++) {
        a[c] = values[j * components + c];
        b[c] = j + 1 < n ? values[(j + 1) * components + c] : 0.0f;
    }
    // Covers a time before the first key, exactly on a key, and at or past the last one. After it,
    // times[j] < t < times[j + 1] holds, so the division below cannot be by zero.
    if (t <= times[j] || j + 1 >= n) {
        return a;
    }
    std::vector<float> out(4);
    // The fraction is the position between the two keys: for t = 2 between times 1 and 3 it is (2
    // - 1) / (3 - 1) = 0.5.
    interpolateKeys(a.data(), b.data(), (t - times[j]) / (times[j + 1] - times[j]), flags, out.data());
    return out;
}

} // namespace

// Times before, on, between and after the keys, and jumps back, move the cached key through the window
// and the searches before and after it; the joint gets the hand-computed values.
TEST_F(NetworkTest, ControllersPlayTheKeysAtEveryTime) {
    // Twenty translation keys (windows of 7 keys) and three rotation keys, one of whose neighbours has a
    // negative dot product.
    std::vector<float> times, moves;
    // Keys 0 to 10 lie at 0 to 2.5 and the rest are shifted by 0.1, so the gap after key 10 is
    // 0.35 instead of 0.25. At 2.6 the fraction is 0.1 / 0.35, about 0.286, which takes y from 50
    // towards 60.5 and gives about 53. The quadratic y makes a wrong pair of keys visible where a
    // straight line might not.
    for (int i = 0; i < 20; i++) {
        times.push_back(0.25f * (float)i + (i > 10 ? 0.1f : 0.0f));
        moves.insert(moves.end(), {(float)i, (float)(i * i) * 0.5f, -(float)i});
    }
    const float s = std::sqrt(0.5f);
    const std::vector<float> turnTimes = {0.5f, 1.0f, 3.0f};
    // The second and third keys are the same rotation with opposite signs, so their dot product is
    // -1. Blending them component by component would pass through the zero quaternion halfway, at
    // t = 2; the sign has to be taken into account.
    const std::vector<float> turns = {0, 0, 0, 1, 0, s, 0, s, 0, -s, 0, -s};
    PAnimationSet* set =
        makeSet("set", {makeAnimation("walk", {{"hip", KEY_TYPE_TRANSLATION, times, moves},
                                               {"hip", KEY_TYPE_ROTATION, turnTimes, turns}})});
    PNode* figure = makeJoint("figure", nullptr);
    PNode* hip = makeJoint("hip", figure);
    makeInstance("instance", makeRoot("root", set, makeController("c", set, set->getAnimation(0))), figure);

    // The order matters as much as the values, since the controller starts each search from the
    // key it used last. The sequence first runs forward past the last key at 4.85, then jumps
    // back, for example from 4.9 to 0.75 and from 0.3 to before the first key, and forward again
    // from -0.5 to 3.35.
    const float sampled[] = {-1.0f, 0.0f, 0.1f, 0.25f, 0.6f,  1.0f, 1.3f,  2.5f,  2.6f, 2.85f, 3.0f, 4.0f,
                             4.85f, 5.0f, 9.0f, 4.9f,  0.75f, 0.3f, -0.5f, 3.35f, 1.9f, 1.76f, 0.5f, 4.86f};
    for (const float t : sampled) {
        frame(t);
        const std::vector<float> translation = expectedValue(times, moves, 3, KEY_FLAG_TRANSLATION, t);
        const std::vector<float> rotation = expectedValue(turnTimes, turns, 4, KEY_FLAG_ROTATION, t);
        const float* m = hip->getLocalMatrix().getData();
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(m[12 + c], translation[c], 1e-4f) << "t = " << t;
        }
        // An interpolated quaternion need not have unit length, and the matrix formula requires
        // it. The joint is expected to hold the rotation of the normalised value.
        const float length = std::sqrt(dotQuaternion(rotation.data(), rotation.data()));
        const float q[4] = {rotation[0] / length, rotation[1] / length, rotation[2] / length,
                            rotation[3] / length};
        expectUpper3x3(hip, rotationColumns(q), (join("t = ", t)).c_str());
    }
}

// The search finds the key at or before the time from any cached key, inside and outside the window;
// keys of equal time never divide by zero.
TEST(AnimationKeySearch, FindsTheKeyAtOrBeforeTheTime) {
    std::vector<float> keys;
    for (int i = 0; i < 50; i++) {
        keys.push_back((float)i * 0.5f);
    }
    for (const uint32_t components : {1u, 3u, 4u}) {
        for (uint32_t cached = 0; cached < 50; cached++) {
            // Reproduces where the window for a cached key starts: one key before it, rounded down
            // to a multiple of 4. Cached key 10 gives 9 and then 8, and cached keys 0 and 1 give
            // 0. The signed type lets cached key 0 become -1 instead of wrapping round to a huge
            // index.
            const int64_t before = (int64_t)cached - 1;
            const uint32_t start = before < 1 ? 0 : (uint32_t)(before / 4 * 4);
            // The keys end at 24.5, so the times run from before the first key to beyond the last,
            // and each of them is searched from each cached key.
            for (float t = -1.0f; t < 26.0f; t += 0.3f) {
                const uint32_t j =
                    PAnimationController::findKey(keys.data(), 50, components, start, cached, t);
                ASSERT_LT(j, 50u);
                if (t >= 0.0f) {
                    EXPECT_LE(keys[j], t) << "cached " << cached << ", t " << t;
                }
                // Being equal to the next key is allowed, since interpolating up to that key gives
                // the same value. Past the last key this check still has force: at t = 25 any j
                // below 49 fails it.
                if (j + 1 < 50 && t >= 0.0f) {
                    EXPECT_LE(t, keys[j + 1]) << "cached " << cached << ", t " << t;
                }
                if (t < 0.0f) {
                    EXPECT_EQ(j, 0u);
                }
            }
        }
    }
    // Of the three keys at 1.0 the last, index 3, is returned. Interpolation then runs from key 3
    // to key 4 over a gap of 1, never between two keys of the same time. An empty list gives 0, so
    // a caller has to check the count before reading that key.
    const float same[] = {0.0f, 1.0f, 1.0f, 1.0f, 2.0f};
    EXPECT_EQ(PAnimationController::searchKeys(same, 5, 1.0f), 3u);
    EXPECT_EQ(PAnimationController::searchKeys(same, 5, 1.5f), 3u);
    EXPECT_EQ(PAnimationController::searchKeys(same, 5, -1.0f), 0u);
    EXPECT_EQ(PAnimationController::searchKeys(same, 0, 1.0f), 0u);
}

// Channels the controller cannot play are skipped: no keys, no value block, no key type.
TEST_F(NetworkTest, ChannelsWithoutKeysAreSkipped) {
    PAnimation* walk = makeAnimation("walk", {{"hip", KEY_TYPE_TRANSLATION, {0, 1}, {1, 1, 1, 2, 2, 2}},
                                              {"arm", KEY_TYPE_TRANSLATION, {}, {}}});
    // This channel has a time but no value block, a state makeAnimation does not produce here, so
    // it is put together by hand. The arm track above is the other case, with blocks but no keys.
    PAnimationChannel* noValues = make<PAnimationChannel>("noValues");
    ASSERT_EQ(noValues->setTimeBlock(makeBlock("noValues.t", KEY_TYPE_TIME, {0}), links()), PE_NO_ERROR);
    ASSERT_EQ(walk->addChannel(noValues, "head"), PE_NO_ERROR);
    PAnimationSet* set = makeSet("set", {walk});
    PNode* figure = makeJoint("figure", nullptr);
    PNode* hip = makeJoint("hip", figure);
    PNode* arm = makeJoint("arm", figure);
    makeInstance("instance", makeRoot("root", set, makeController("c", set, walk)), figure);
    frame(0.5f);
    // Halfway between 1 and 2, which shows that the channel with keys goes on playing beside the
    // skipped ones. The arm has to keep its identity matrix instead of being moved to zero or to
    // leftover values.
    EXPECT_FLOAT_EQ(hip->getLocalMatrix().getData()[12], 1.5f);
    EXPECT_EQ(matrixOf(arm), std::vector<float>(IDENTITY, IDENTITY + 16));
}

// The controller reads each channel's keys through a table kept with the animation's channel map: every
// edit of the blocks between frames reaches the next frame, those that move or free the keys included (a
// stale table would read the freed keys).
TEST_F(NetworkTest, EditedKeysReachTheNextFrame) {
    PAnimation* walk = makeAnimation("walk", {{"hip", KEY_TYPE_TRANSLATION, {0, 1}, {1, 1, 1, 3, 3, 3}}});
    PAnimationSet* set = makeSet("set", {walk});
    PNode* figure = makeJoint("figure", nullptr);
    PNode* hip = makeJoint("hip", figure);
    makeInstance("instance", makeRoot("root", set, makeController("c", set, walk)), figure);
    PAnimationChannel* channel = walk->getChannel(0);
    // Made before the edits and not connected to the channel until one of the cases sets it as the
    // value block.
    PAnimationChannelDataBlock* other = makeBlock("other", KEY_TYPE_TRANSLATION, {5, 5, 5, 7, 7, 7});
    // Grows both blocks so that the number of times and values agrees again before the next frame.
    // Key 1 keeps its 3, key 0 becomes 11 and key 2 becomes 9 at time 2, so a frame at 0.5 gives
    // (11 + 3) / 2 = 7.
    const auto grow = [&] {
        PAnimationChannelDataBlock* times = channel->getTimeBlock();
        PAnimationChannelDataBlock* values = channel->getValueBlock();
        ASSERT_EQ(times->setKeyCount(nullptr, 3), PE_NO_ERROR); // new arrays: the old ones are freed
        ASSERT_EQ(values->setKeyCount(nullptr, 3), PE_NO_ERROR);
        times->getKey(2)[0] = 2.0f;
        for (int c = 0; c < 3; c++) {
            values->getKey(0)[c] = 11.0f;
            values->getKey(2)[c] = 9.0f;
        }
    };
    // Each edit in turn, then a frame at 0.5: the hip's translation.
    const struct {
        const char* edit;
        std::function<void()> apply;
        float x;
    } cases[] = {
        {"none", [] {}, 2.0f},
        {"both blocks grown to three keys", grow, 7.0f},
        {"the first key removed", [&] { ASSERT_EQ(channel->removeKey(0), PE_NO_ERROR); }, 3.0f},
        {"another value block", [&] { ASSERT_EQ(channel->setValueBlock(other, links()), PE_NO_ERROR); }, 5.0f},
        {"a shorter value block", [&] { ASSERT_EQ(other->setKeyCount(nullptr, 1), PE_NO_ERROR); }, 5.0f},
        {"no value block: the joint keeps its matrix",
         [&] { ASSERT_EQ(channel->setValueBlock(nullptr, links()), PE_NO_ERROR); }, 5.0f},
    };
    for (const auto& c : cases) {
        c.apply();
        frame(0.5f);
        EXPECT_FLOAT_EQ(hip->getLocalMatrix().getData()[12], c.x) << c.edit;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Events

// Events at 0.5 and 1.0 with times 0, 0.5, 1.0, 0.25: both ends of a range count, and a time that wrapped
// fires the rest of the list and then the start up to the new time.
TEST_F(NetworkTest, EventsFireForTheTimesPassed) {
    PAnimationSet* set =
        makeSet("set", {makeAnimation("walk", {{"hip", KEY_TYPE_TRANSLATION, {0}, {0, 0, 0}}})});
    PAnimationEventList* list = make<PAnimationEventList>("steps");
    // The later event is added first, while the expected lists are in order of time, so the list
    // has to sort its events itself.
    ASSERT_EQ(list->addEvent({1.0f, 2}), PE_NO_ERROR);
    ASSERT_EQ(list->addEvent({0.5f, 1}), PE_NO_ERROR);
    PAnimationEventController* stepper = make<PAnimationEventController>("stepper");
    ASSERT_EQ(stepper->setAnimationSet(set, links()), PE_NO_ERROR);
    ASSERT_EQ(stepper->setEventList(list, links()), PE_NO_ERROR);
    ASSERT_EQ(stepper->setTimeController(clock, links()), PE_NO_ERROR);
    // An event controller runs only as part of a network, so it is connected as a second input of
    // the blender beside an ordinary controller.
    PAnimationWeightedBlenderController* mix =
        makeBlender("mix", set, {makeController("c", set, set->getAnimation(0)), stepper}, {1, 1});
    PNode* figure = makeJoint("figure", nullptr);
    PRecordingInstance* instance = make<PRecordingInstance>("instance");
    ASSERT_EQ(instance->setNetwork(makeRoot("root", set, mix), figure), PE_NO_ERROR);

    // Each row is for the step from the previous time to the new one. From 0.5 to 1.0 the event at
    // 0.5 fires a second time because the start of the range counts. From 1.0 back to 0.25 the
    // time has wrapped: the event at 1.0 ends the list, and from the start up to 0.25 there is
    // none.
    const std::vector<std::vector<float>> expected = {{}, {0.5f}, {0.5f, 1.0f}, {1.0f}};
    const float frames[] = {0.0f, 0.5f, 1.0f, 0.25f};
    for (int i = 0; i < 4; i++) {
        instance->events.clear();
        instance->ranges.clear();
        frame(frames[i]);
        EXPECT_EQ(instance->events, expected[i]) << "frame " << i;
        // A range starts where the previous frame ended, and on the first frame both ends are 0. A
        // wrapped step is also reported with its raw times, 1.0 and 0.25, so the receiver sees the
        // start after the end.
        for (const auto& range : instance->ranges) {
            EXPECT_EQ(range.first, i > 0 ? frames[i - 1] : 0.0f);
            EXPECT_EQ(range.second, frames[i]);
        }
    }

    std::vector<float> seen;
    // Captures nothing; the vector reaches it through the context pointer that is passed along
    // with the callback.
    const auto collect = [](const PAnimationEvent* event, void* context) {
        static_cast<std::vector<float>*>(context)->push_back(event->time);
    };
    EXPECT_EQ(list->forEachEventInRange(0.0f, 1.0f, nullptr, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(list->forEachEventInRange(1.0f, 1.0f, collect, &seen), PE_NO_ERROR);
    EXPECT_EQ(seen, std::vector<float>({1.0f})) << "standing still on an event fires it again";
}

// ---------------------------------------------------------------------------------------------------------
// Blenders, filters and noise

namespace {

// The kernels of a data source over hand-made input buffers of the set's slots.
struct KernelRun {
    // Buffer 0 is the output and input i is buffer i + 1, which is why there is one more buffer
    // than inputs. A kernel takes pointers to buffer pointers, so inputPointers points into
    // storage, and storage points into buffers. Resizing any of these, or copying the struct,
    // would leave pointers to the wrong memory.
    explicit KernelRun(const PAnimationSet* set, uint32_t inputs)
        : info{set->getSlots(), set->getSlotCount(), {0, 0}}, buffers(inputs + 1), storage(inputs + 1),
          inputPointers(inputs) {
        for (uint32_t b = 0; b <= inputs; b++) {
            buffers[b].assign(set->getSlotCount(), PAnimationSlotValue{});
            storage[b] = buffers[b].data();
        }
        for (uint32_t i = 0; i < inputs; i++) {
            inputPointers[i] = &storage[i + 1];
        }
    }
    // Filling in the slot field is what marks a value as present; a slot that is never set stays
    // empty and counts as absent for that input. Four floats are copied whatever the key type, so
    // shorter values must be padded.
    void set(uint32_t input, uint32_t slot, std::vector<float> value) {
        PAnimationSlotValue& entry = buffers[input + 1][slot];
        std::memcpy(entry.value, value.data(), 4 * sizeof(float));
        entry.slot = info.slots[slot];
    }
    void run(PAnimationDataSource* source) {
        uint32_t size = 0;
        // prepare comes first because its result is handed to the kernel as the prepared data.
        void* prepared = source->prepare(nullptr, &size, nullptr);
        // An all-zero entry reads as an empty slot. Clearing the output lets a test tell a slot
        // the kernel wrote from one it left out, and keeps the values of an earlier run from
        // showing through.
        std::memset((void*)storage[0], 0, info.slotCount * sizeof(PAnimationSlotValue));
        source->getKernel()(&storage[0], inputPointers.data(), (uint32_t)inputPointers.size(), prepared,
                            nullptr, &info);
    }
    const PAnimationSlotValue& out(uint32_t slot) const { return buffers[0][slot]; }

    PAnimationSlotInfo info;
    std::vector<std::vector<PAnimationSlotValue>> buffers;
    std::vector<PAnimationSlotValue*> storage;
    std::vector<PAnimationSlotValue**> inputPointers;
};

} // namespace

TEST_F(NetworkTest, WeightedBlendsSlotBySlot) {
    PAnimationSet* set =
        makeSet("set", {makeAnimation("a", {{"hip", KEY_TYPE_ROTATION, {0}, {0, 0, 0, 1}},
                                            {"hip", KEY_TYPE_TRANSLATION, {0}, {0, 0, 0}}})});
    const uint32_t rotation = (uint32_t)set->findSlot(keyType(KEY_TYPE_ROTATION), 0);
    const uint32_t translation = (uint32_t)set->findSlot(keyType(KEY_TYPE_TRANSLATION), 0);
    // The two controllers are here to fill the blender's inputs. Their keys are not played, since
    // the kernel reads the buffers set by hand.
    PAnimationController* a = makeController("first", set, set->getAnimation(0));
    PAnimationController* b = makeController("second", set, set->getAnimation(0));
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* what;
        std::vector<float> weights;
        std::vector<std::vector<float>> rotations; // per input; empty: the slot is absent there
        bool produced;
        std::vector<float> expected;
    };
    // Weights are divided by the sum over the inputs that have the slot. With 1 and 3 the shares
    // are 0.25 and 0.75, giving (0.75, 0, 0, 0.25), which is not normalised. If the first input is
    // absent, 0.75 / 0.75 leaves the second value whole. For q and -q one sign is flipped before
    // adding, or the sum would be zero.
    const Case cases[] = {
        {"q and -q at 1, 1 give q", {1, 1}, {{0, s, 0, s}, {0, -s, 0, -s}}, true, {0, s, 0, s}},
        {"an absent input leaves the other's value whole",
         {0.25f, 0.75f},
         {{}, {0, 0, s, s}},
         true,
         {0, 0, s, s}},
        {"weights 0, 0 produce nothing", {0, 0}, {{0, 0, 0, 1}, {0, 1, 0, 0}}, false, {0, 0, 0, 0}},
        {"the average of two", {1, 3}, {{0, 0, 0, 1}, {1, 0, 0, 0}}, true, {0.75f, 0, 0, 0.25f}},
    };
    for (const Case& c : cases) {
        PAnimationWeightedBlenderController* mix =
            makeBlender(std::string("mix") + c.what, set, {a, b}, c.weights);
        KernelRun run(set, 2);
        for (uint32_t i = 0; i < 2; i++) {
            if (!c.rotations[i].empty()) {
                run.set(i, rotation, c.rotations[i]);
            }
        }
        // Only input 0 has a translation, so it must come out unchanged whenever that input has a
        // weight: with 0.25 the y value is 4 * 0.25 / 0.25 = 4. This also shows that the sum of
        // weights is kept separately for each slot.
        run.set(0, translation, {2, 4, 6, 0});
        run.run(mix);
        EXPECT_EQ(!run.out(rotation).slot.isEmpty(), c.produced) << c.what;
        for (int k = 0; k < 4 && c.produced; k++) {
            EXPECT_NEAR(run.out(rotation).value[k], c.expected[k], 1e-6f) << c.what;
        }
        if (c.weights[0] > 0.0f) {
            EXPECT_FLOAT_EQ(run.out(translation).value[1], 4.0f)
                << c.what << ": translation from input 0 only";
        }
    }
}

TEST_F(NetworkTest, SlotFiltersLeaveTheirBlockedSlotsEmpty) {
    std::vector<Track> tracks;
    for (int i = 0; i < 10; i++) {
        tracks.push_back({join("j", i), KEY_TYPE_TRANSLATION, {0}, {0, 0, 0}});
    }
    PAnimationSet* set = makeSet("set", {makeAnimation("a", tracks)});
    PAnimationSlotFilter* filter = make<PAnimationSlotFilter>("filter");
    ASSERT_EQ(filter->setAnimationSet(set, links()), PE_NO_ERROR);
    ASSERT_EQ(filter->setDataSource(makeController("c", set, set->getAnimation(0)), links()), PE_NO_ERROR);
    // The same filter is used in both rounds. It first blocks nothing and must pass its input
    // through, then slots 3 and 7 are added to it.
    for (const std::vector<uint32_t>& blocked : {std::vector<uint32_t>{}, std::vector<uint32_t>{3, 7}}) {
        for (uint32_t slot : blocked) {
            // A blocked slot is named by key type and target, not by its position in the set, so
            // the target index is looked up from the slot table first.
            ASSERT_EQ(
                filter->addBlockedSlot(keyType(KEY_TYPE_TRANSLATION), set->getSlots()[slot].targetIndex),
                PE_NO_ERROR);
        }
        KernelRun run(set, 1);
        for (uint32_t slot = 0; slot < 10; slot++) {
            // Slot 5 is left out of the input to show that the filter does not turn an absent slot
            // into a present one.
            if (slot != 5) {
                run.set(0, slot, {(float)slot, 0, 0, 0});
            }
        }
        run.run(filter);
        for (uint32_t slot = 0; slot < 10; slot++) {
            const bool empty = slot == 5 || (blocked.size() == 2 && (slot == 3 || slot == 7));
            EXPECT_EQ(run.out(slot).slot.isEmpty(), empty) << "slot " << slot;
            if (!empty) {
                EXPECT_EQ(run.out(slot).value[0], (float)slot);
            }
        }
    }
}

TEST_F(NetworkTest, NoiseNudgesRotationsAndReplacesTheRest) {
    EXPECT_NEAR(PAnimationControllerPerlinNoise::n(0), 1.0f - 1376312589.0f / 1073741824.0f, 1e-6f);
    EXPECT_NEAR(PAnimationControllerPerlinNoise::n(0), -0.28179f, 1e-5f);
    for (const int32_t k : {1, -1, 123456, INT32_MAX, INT32_MIN}) {
        const float value = PAnimationControllerPerlinNoise::n(k);
        EXPECT_GT(value, -1.0f) << k;
        EXPECT_LE(value, 1.0f) << k;
    }
    // These include values far outside the range of a 32-bit integer, and NaN, for which a plain
    // conversion to an integer is undefined in C++. Only the return is of interest here, not the
    // value.
    for (const float x : {-3.7f, 0.0f, 0.5f, 1e12f, -1e12f, NAN}) {
        (void)PAnimationControllerPerlinNoise::noise(x); // defined for every input
    }

    PAnimationSet* set =
        makeSet("set", {makeAnimation("a", {{"hip", KEY_TYPE_ROTATION, {0}, {0, 0, 0, 1}},
                                            {"hip", KEY_TYPE_TRANSLATION, {0}, {0, 0, 0}},
                                            {"arm", KEY_TYPE_TRANSLATION, {0}, {0, 0, 0}}})});
    PAnimationControllerPerlinNoise* jitter = make<PAnimationControllerPerlinNoise>("jitter");
    ASSERT_EQ(jitter->setAnimationSet(set, links()), PE_NO_ERROR);
    ASSERT_EQ(jitter->setDataSource(makeController("c", set, set->getAnimation(0)), links()), PE_NO_ERROR);
    ASSERT_EQ(jitter->setTimeController(clock, links()), PE_NO_ERROR);
    // The time has to be set before the kernel is prepared and run, because it is where the first
    // sample is taken: x starts at 0.5.
    PTimeController::setGlobalTime(0.5f);
    KernelRun run(set, 1);
    const uint32_t rotation = (uint32_t)set->findSlot(keyType(KEY_TYPE_ROTATION), 0);
    run.set(0, rotation, {0, 0, 0, 1});
    // The other slots get a 9 in each component, so any part of the input that survived would
    // stand out from the noise expected there.
    for (uint32_t slot = 0; slot < set->getSlotCount(); slot++) {
        if (slot != rotation) {
            run.set(0, slot, {9, 9, 9, 9});
        }
    }
    run.run(jitter);
    // Slots in table order sample x, x + 100 ...: four per other slot, one per rotation.
    float x = 0.5f;
    for (uint32_t slot = 0; slot < set->getSlotCount(); slot++) {
        const PAnimationSlotValue& out = run.out(slot);
        EXPECT_FALSE(out.slot.isEmpty());
        // A rotation takes one sample and the other slots four, so a change in slot order shifts x
        // for the slots that follow. If the rotation came first it would use 0.5 and the next slot
        // 100.5 to 400.5. For the identity the expected w is 1 + noise divided by its own
        // magnitude.
        if (slot == rotation) {
            const float w = 1.0f + PAnimationControllerPerlinNoise::noise(x);
            EXPECT_NEAR(out.value[3], w / std::fabs(w), 1e-6f)
                << "normalised; w negated back when it flipped";
            x += 100.0f;
            continue;
        }
        // All four components are replaced, although a translation uses only three of them, and
        // the unused one still moves x on by 100.
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(out.value[c], PAnimationControllerPerlinNoise::noise(x))
                << "slot " << slot << ", " << c;
            x += 100.0f;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Target blender

// Rotation, scale and translation of one node make its 3x3 and translation column; a later frame with only
// a translation keeps the 3x3; camera extents replace only what is animated; targets of the wrong kind and
// slots weighted to nothing are left alone.
TEST_F(NetworkTest, TheTargetBlenderWritesWhatTheSlotsSay) {
    const float s = std::sqrt(0.5f);
    // The rotation is given at twice unit length on purpose of the check below, which expects the
    // matrix of (0, 0, s, s): the length has to be divided out before the matrix is built.
    PAnimation* full = makeConstants("full", {{"hip", KEY_TYPE_ROTATION, {}, {0, 0, 2 * s, 2 * s}},
                                              {"hip", KEY_TYPE_SCALE, {}, {2, 3, 4}},
                                              {"hip", KEY_TYPE_TRANSLATION, {}, {5, 6, 7}},
                                              {"#eye", KEY_TYPE_CAMERA_LEFT, {}, {-3}},
                                              {"#eye", KEY_TYPE_CAMERA_FOV, {}, {50}},
                                              {"#lamp", KEY_TYPE_LIGHT_COLOR, {}, {0.25f, 0.5f, 0.75f, 1}},
                                              {"#wood", KEY_TYPE_ROTATION, {}, {0, 1, 0, 0}}});
    PAnimation* moveOnly = makeConstants("moveOnly", {{"hip", KEY_TYPE_TRANSLATION, {}, {8, 9, 10}}});
    PAnimationSet* set = makeSet("set", {full, moveOnly});
    PAnimationController* fullPlayer = makeController("fullPlayer", set, full);
    PAnimationController* movePlayer = makeController("movePlayer", set, moveOnly);
    // The weights 1 and 0 let the first animation through alone, so the second one's translation
    // (8, 9, 10) must not show in the first frame.
    PAnimationWeightedBlenderController* mix = makeBlender("mix", set, {fullPlayer, movePlayer}, {1, 0});
    PNode* figure = makeJoint("figure", nullptr);
    PNode* hip = makeJoint("hip", figure);
    PCameraNode* eye = make<PCameraNode>("eye");
    eye->setExtents(1, -1, -1, 1);
    PLightNode* lamp = make<PLightNode>("lamp");
    make<PTexture>("wood");
    PAnimationNetworkInstanceSimpleHierarchy* instance =
        makeInstance("instance", makeRoot("root", set, mix), figure);
    // The texture is bound, so the rotation aimed at it does reach the target step with an object.
    // The frame has to recognise that it is not a node and pass over it, which a missing target
    // would not show.
    ASSERT_NE(instance->getBinding((uint32_t)set->findTargetName("#wood"))->object, nullptr);

    frame(0.0f);
    const float q[4] = {0, 0, s, s};
    std::vector<float> scaled = rotationColumns(q);
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
            // Scaling comes before the rotation, so it multiplies whole columns, by 2, 3 and 4.
            // Column 0 goes from (0, 1, 0) to (0, 2, 0) and column 1 from (-1, 0, 0) to (-3, 0,
            // 0). In the other order the rows would be scaled and these two lengths would be
            // swapped.
            scaled[3 * c + r] *= (float)(c + 2);
        }
    }
    expectUpper3x3(hip, scaled, "rotation after scale");
    EXPECT_EQ(hip->getLocalMatrix().getData()[12], 5.0f);
    EXPECT_EQ(hip->getLocalMatrix().getData()[14], 7.0f);
    EXPECT_EQ(hip->getLocalMatrix().getData()[15], 1.0f) << "the bottom row is not written";
    EXPECT_EQ(eye->getLeft(), -3.0f);
    EXPECT_EQ(eye->getRight(), 1.0f);
    EXPECT_EQ(eye->getTop(), 1.0f);
    EXPECT_EQ(eye->getBottom(), -1.0f);
    EXPECT_EQ(eye->getFOV(), 50.0f);
    EXPECT_EQ(lamp->getColor().y, 0.5f);

    // Only the translation now: the 3x3 stays as the last frame left it.
    ASSERT_EQ(mix->setWeight(0, 0.0f), PE_NO_ERROR);
    // The second animation has no rotation or scale, and the input that has them now weighs 0.
    // Those slots come out empty, so the 3x3 must be left alone and not reset to identity.
    ASSERT_EQ(mix->setWeight(1, 1.0f), PE_NO_ERROR);
    frame(1.0f);
    expectUpper3x3(hip, scaled, "kept");
    EXPECT_EQ(hip->getLocalMatrix().getData()[13], 9.0f);

    // Weights 0, 0: nothing is produced and every target keeps its value.
    ASSERT_EQ(mix->setWeight(1, 0.0f), PE_NO_ERROR);
    const std::vector<float> before = matrixOf(hip);
    setMatrix(hip, before.data());
    // The extents are changed by hand to values the animation never gives. If the blender applied
    // its last result again, the left side would read -3 and not -2.
    eye->setExtents(2, -2, -2, 2);
    frame(2.0f);
    EXPECT_EQ(matrixOf(hip), before);
    EXPECT_EQ(eye->getLeft(), -2.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Worker pool

// The same frames evaluated inline and on four workers give the same bits.
TEST_F(NetworkTest, WorkersAndInlineEvaluationAgree) {
    std::vector<float> times = {0, 0.4f, 0.9f, 1.5f, 2.0f};
    std::vector<Track> walkTracks, waveTracks;
    const std::vector<std::string> joints = {"hip", "spine", "head", "armL", "armR"};
    for (size_t j = 0; j < joints.size(); j++) {
        std::vector<float> rotations, moves;
        for (size_t k = 0; k < times.size(); k++) {
            // The angle grows with both joint and key, so no two joints turn alike. Sine and
            // cosine of the same angle make each key a unit quaternion about x.
            const float angle = 0.3f * (float)(j + 1) * (float)k;
            rotations.insert(rotations.end(), {std::sin(angle), 0, 0, std::cos(angle)});
            moves.insert(moves.end(), {(float)k, (float)j, 0});
        }
        walkTracks.push_back({joints[j], KEY_TYPE_ROTATION, times, rotations});
        walkTracks.push_back({joints[j], KEY_TYPE_TRANSLATION, times, moves});
        // Reverses the flat list of floats, which turns round the order of the keys and also the
        // components within each: (sin, 0, 0, cos) becomes (cos, 0, 0, sin). The keys remain unit
        // quaternions but describe different rotations from the walk.
        std::reverse(rotations.begin(), rotations.end());
        waveTracks.push_back({joints[j], KEY_TYPE_ROTATION, times, rotations});
    }
    PAnimationSet* set =
        makeSet("set", {makeAnimation("walk", walkTracks), makeAnimation("wave", waveTracks)});
    std::vector<PNode*> all;
    // Forty figures of five joints give 200 nodes. Ids carry the figure's prefix, while the
    // nickname is the plain joint name, so the one set of names binds in each figure to its own
    // joints.
    for (int figureIndex = 0; figureIndex < 40; figureIndex++) {
        const std::string prefix = join("f", figureIndex);
        PNode* figure = make<PNode>(prefix);
        PNode* parent = figure;
        for (const std::string& joint : joints) {
            PNode* node = make<PNode>(prefix + joint);
            EXPECT_EQ(node->setNickname(joint.c_str()), PE_NO_ERROR);
            EXPECT_EQ(parent->appendChild(node), PE_NO_ERROR);
            // Each joint becomes the parent of the next, so a figure is a single chain and names
            // are found at different depths.
            parent = node;
            all.push_back(node);
        }
        // The first weight differs from figure to figure, from 0.3 to 0.69, so results that ended
        // up with the wrong instance would not match between the two runs.
        PAnimationWeightedBlenderController* mix =
            makeBlender(prefix + "mix", set,
                        {makeController(prefix + "walk", set, set->getAnimation(0)),
                         makeController(prefix + "wave", set, set->getAnimation(1))},
                        {0.3f + 0.01f * (float)figureIndex, 0.7f});
        makeInstance(prefix + "instance", makeRoot(prefix + "root", set, mix), figure);
    }
    // Includes a time past the last key at 2.0 and a jump back to 0.3, so the cached key positions
    // carried between frames take part in the comparison.
    const float frames[] = {0.0f, 0.2f, 0.4f, 1.0f, 1.9f, 2.5f, 0.3f, 1.2f};
    std::vector<std::vector<float>> results[2];
    // No workers means evaluation inside the update itself, and that run provides the reference
    // for the one with four.
    for (const uint32_t workers : {0u, 4u}) {
        usePool(workers);
        for (PDatabase::TypeIterator it(database, &PAnimationNetworkInstance::staticType);
             it.get() != nullptr; it.next()) {
            // Compiling again discards the key positions cached in the previous run. Both runs
            // then begin their searches from the same place.
            ASSERT_EQ(static_cast<PAnimationNetworkInstance*>(it.get())->compile(),
                      PE_NO_ERROR); // fresh state
        }
        // Parts of a matrix that no slot covers keep their old content, so both runs have to start
        // from the same matrices.
        for (PNode* node : all) {
            setMatrix(node, IDENTITY);
        }
        for (const float t : frames) {
            frame(t);
            for (PNode* node : all) {
                results[workers == 0 ? 0 : 1].push_back(matrixOf(node));
            }
        }
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t i = 0; i < results[0].size(); i++) {
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers but
        // differ here. The matrices were collected in the same order in both runs, by frame and
        // then by node, so equal indices belong together.
        ASSERT_EQ(std::memcmp(results[0][i].data(), results[1][i].data(), 16 * sizeof(float)), 0) << i;
    }
}

} // namespace VRDX::Testing
