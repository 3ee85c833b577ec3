/*
 * Exercises skin nodes, joints and skeletons in a started engine with a scene database: posing,
 * sibling order, saving and loading, cloning, and updates on a compile node's worker. Many tests
 * call buildChain, change a joint or a skin setting, run walk, and compare the skin's palette and
 * bounds with values worked out again from the joints' world matrices. The load tests save the
 * fixture's database to bytes, in places edit the text, and read it into a second database that
 * they delete again. Where a test uses a thread pool, it detaches the pool from the compile nodes
 * before destroying it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/PrintCapture.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/scene/NodeTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// The Z turn acts on a point first, then the Y turn, as the product is Y times Z. The translation
// is set afterwards, so it isn't rotated: placed(3, 1, 0, 0) has exactly (3, 1, 0) in column 3.
PMatrix4 placed(float x, float y, float z, float turnY, float turnZ = 0.0f) {
    PTransform3 t = PTransform3::multiply(PTransform3::rotationY(turnY), PTransform3::rotationZ(turnZ));
    t.setTranslation(x, y, z);
    return PMatrix4::fromTransform3(t);
}

// Going through PTransform3 means m must be affine; a projection would lose its last row.
PVector3 transformed(const PMatrix4& m, const PVector3& p) {
    return PTransform3::fromMatrix4(m).transformPoint(p);
}

// The tolerance is absolute and the same for rotation and translation words. EXPECT rather than
// ASSERT lets one run list all the words that differ.
void expectNear(const PMatrix4& a, const PMatrix4& b, float tolerance, const std::string& what) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(a.getData()[i], b.getData()[i], tolerance) << what << " word " << i;
    }
}

// Compares bits, not values: an entry with -0.0 in place of 0.0 fails. That suits entries which
// must not have been computed at all, where a tolerance would hide a write.
bool isIdentity(const PMatrix4& m) {
    const PMatrix4 identity = PMatrix4::identity();
    return std::memcmp(m.getData(), identity.getData(), sizeof(float) * 16) == 0;
}

// The engine as an application starts it, with a scene database: a root "R" holding the skin "body" (moved
// and turned) and a chain of three joints hip -> knee -> foot, each with a box, and the skeleton "rig" of
// three matrices.
class SkinTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may use database without
    // checking it. TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        database = createTestDatabase("skin.vrdx");
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override {
        // The frame allocator is reset while the engine still runs; stopping comes last.
        getFramePageAllocator().reset();
        engine.stop();
    }

    // ASSERT macros need a void function, so a failed creation is only recorded here and the
    // caller goes on with whatever pointer came back.
    template <typename T> T* make(const char* id) {
        PResult result = PE_UNKNOWN_ERROR;
        T* object = database->createObject<T>(id, &result);
        EXPECT_EQ(result, PE_NO_ERROR) << id;
        return object;
    }

    // Builds the scene that most posing and load tests start from. An ASSERT that fails in here
    // leaves this helper only; the calling test still continues.
    void buildChain() {
        root = make<PRootNode>("R");
        ASSERT_EQ(database->addScene(root), PE_NO_ERROR);
        skin = make<PSkinNode>("body");
        // The skin is moved and turned so that skin space and world space differ; a palette that
        // left out the skin's inverse would not pass.
        skin->setLocalMatrix(placed(1.0f, 0.5f, -2.0f, 0.7f));
        ASSERT_EQ(root->addChild(skin), PE_NO_ERROR);
        const char* ids[3] = {"hip", "knee", "foot"};
        PNode* parent = root;
        for (int i = 0; i < 3; i++) {
            joints[i] = make<PJointNode>(ids[i]);
            // Local offsets are (0, 1, 0) for the hip, (0, -0.8, 0.1) for the knee and (0, -0.8,
            // 0.2) for the foot. Tests that bend the knee repeat its offset and Y turn and change
            // only the Z turn from 0.4.
            joints[i]->setLocalMatrix(placed(0.0f, i == 0 ? 1.0f : -0.8f, 0.1f * (float)i, 0.3f, 0.4f));
            joints[i]->setBounds(PVector3(-0.1f, -0.4f, -0.1f), PVector3(0.1f, 0.0f, 0.2f));
            ASSERT_EQ(parent->addChild(joints[i]), PE_NO_ERROR);
            // Each joint becomes the parent of the next, so moving one carries those below it
            // along.
            parent = joints[i];
        }
        rig = make<PSkeleton>("rig");
        ASSERT_EQ(rig->setMatrixCount(3), PE_NO_ERROR);
        // The count comes before the joints: setJoint refuses an index at or beyond it, and a new
        // count clears the entries. It equals the rig's matrix count, which a load insists on.
        ASSERT_EQ(skin->setJointCount(3), PE_NO_ERROR);
        for (uint32_t i = 0; i < 3; i++) {
            ASSERT_EQ(skin->setJoint(i, joints[i]), PE_NO_ERROR);
        }
        ASSERT_EQ(skin->setSkeleton(rig), PE_NO_ERROR);
    }

    // One visible walk of the root under a new traversal, as the render traversal makes it.
    void walk() {
        PVisibleTraversal traversal(nullptr, 0);
        walkVisible(&traversal, root, 0);
    }

    // Every corner of every joint's box, carried into skin space by the world matrices, lies inside the
    // skin's bounds, and each face of the bounds is touched by one of them.
    void expectBoundsHoldThePose() {
        const PMatrix4 toSkin =
            PMatrix4::fromInverseTransform3(PTransform3::fromMatrix4(skin->getWorldMatrix()));
        // The limits start inverted, so the first corner replaces both. The loop goes over the
        // fixture's joints, not the skin's entries, so this check fits only while the skin refers
        // to all three.
        PVector3 low(FLT_MAX), high(-FLT_MAX);
        for (PJointNode* joint : joints) {
            PVector3 corners[8];
            joint->getBoundsCorners(corners);
            for (const PVector3& corner : corners) {
                const PVector3 p = transformed(toSkin, transformed(joint->getWorldMatrix(), corner));
                low = minPerElem(low, p);
                high = maxPerElem(high, p);
            }
        }
        const float tolerance = 1e-5f;
        EXPECT_NEAR(skin->getBoundsMin().x, low.x, tolerance);
        EXPECT_NEAR(skin->getBoundsMin().y, low.y, tolerance);
        EXPECT_NEAR(skin->getBoundsMin().z, low.z, tolerance);
        EXPECT_NEAR(skin->getBoundsMax().x, high.x, tolerance);
        EXPECT_NEAR(skin->getBoundsMax().y, high.y, tolerance);
        EXPECT_NEAR(skin->getBoundsMax().z, high.z, tolerance);
    }

    PEngineRuntime engine;
    PDatabase* database = nullptr;
    PRootNode* root = nullptr;
    PSkinNode* skin = nullptr;
    // In chain order: 0 hip, 1 knee, 2 foot. buildChain gives them the same indices in the skin,
    // so palette entry i belongs to joints[i].
    PJointNode* joints[3] = {};
    PSkeleton* rig = nullptr;
};

// The palette entry is the inverse of the skin's world matrix times the joint's world matrix. The
// test multiplies the skin's world matrix back on instead of inverting it again, so an error in
// the inverse can't cancel out.
TEST_F(SkinTest, PaletteHoldsEachJointInSkinSpaceAndBoundsFollowThePose) {
    buildChain();
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_TRUE(isIdentity(skin->getMatrixPalette()[i])) << "a new palette is identity, entry " << i;
    }
    walk();
    for (uint32_t i = 0; i < 3; i++) {
        // skin world x palette[i] = joint world
        const PMatrix4 back = PTransform3::multiplyToMatrix4(skin->getWorldMatrix(), skin->getMatrixPalette()[i]);
        expectNear(back, joints[i]->getWorldMatrix(), 1e-5f, join("joint ", i));
    }
    expectBoundsHoldThePose();
    // A copy is needed, since getBoundsMax returns a reference to the value that the next walk
    // overwrites.
    const PVector3 before = skin->getBoundsMax();

    // A new pose: the knee bends; the next walk carries the palette and the bounds along.
    joints[1]->setLocalMatrix(placed(0.0f, -0.8f, 0.1f, 0.3f, 1.4f));
    walk();
    // The foot is checked though only the knee was changed: its local matrix is the same, so its
    // world matrix can move only through its parent.
    const PMatrix4 back = PTransform3::multiplyToMatrix4(skin->getWorldMatrix(), skin->getMatrixPalette()[2]);
    expectNear(back, joints[2]->getWorldMatrix(), 1e-5f, "foot after the bend");
    expectBoundsHoldThePose();
    // One changed component is enough. Without this, a bend that left the box as it was would
    // prove nothing about the bounds being updated.
    EXPECT_FALSE(before.x == skin->getBoundsMax().x && before.y == skin->getBoundsMax().y &&
                 before.z == skin->getBoundsMax().z);
}

TEST_F(SkinTest, StaleJointsAreBroughtUpToDateBeforeThePalette) {
    // The skin is updated on its own (no walk stamped the joints): the first joint's stamp differs, so every
    // joint's world matrix is recomputed from its parents first.
    buildChain();
    joints[0]->setLocalMatrix(placed(3.0f, 1.0f, 0.0f, 0.0f));
    // A fresh traversal id stands in for the visit of a walk, and no joint carries it yet.
    skin->setFrameStamp(PTraversal::takeTraversalId());
    // The skin's own world matrix must be current first, as the palette and the bounds are both
    // expressed relative to it.
    skin->updateWorldMatrix();
    skin->updateBoundsAndPalette();
    const PMatrix4 expected = PTransform3::multiplyToMatrix4(joints[0]->getWorldMatrix(), joints[1]->getLocalMatrix());
    expectNear(joints[1]->getWorldMatrix(), expected, 1e-6f, "knee recomputed");
    // The root has no transform of its own, so the hip's world x is its local 3. The knee check
    // above uses the hip's world matrix and would not notice if both had stayed old in step.
    EXPECT_NEAR(joints[0]->getWorldMatrix().getCol(3).x, 3.0f, 1e-6f);
}

// A null joint is skipped: its palette entry keeps the last value written, and it adds nothing to
// the bounds.
TEST_F(SkinTest, NullJointsKeepTheirEntriesAndAllNullGivesAnEmptyBox) {
    buildChain();
    walk();
    const PMatrix4 kept = skin->getMatrixPalette()[1];
    ASSERT_EQ(skin->setJoint(1, nullptr), PE_NO_ERROR);
    // Moving the hip also moves the knee below it, so entry 1 would change if the skin still wrote
    // it.
    joints[0]->setLocalMatrix(placed(0.0f, 2.0f, 0.0f, 1.0f));
    walk();
    EXPECT_EQ(std::memcmp(skin->getMatrixPalette()[1].getData(), kept.getData(), sizeof kept), 0);
    EXPECT_FALSE(std::memcmp(skin->getMatrixPalette()[0].getData(), kept.getData(), sizeof kept) == 0);

    ASSERT_EQ(skin->setJoint(0, nullptr), PE_NO_ERROR);
    ASSERT_EQ(skin->setJoint(2, nullptr), PE_NO_ERROR);
    walk();
    // With no joint to add a corner, the limits keep their inverted start values, minimum above
    // maximum. They are compared exactly because no arithmetic touches them.
    EXPECT_EQ(skin->getBoundsMin().x, FLT_MAX);
    EXPECT_EQ(skin->getBoundsMin().y, FLT_MAX);
    EXPECT_EQ(skin->getBoundsMin().z, FLT_MAX);
    EXPECT_EQ(skin->getBoundsMax().x, -FLT_MAX);
    EXPECT_EQ(skin->getBoundsMax().y, -FLT_MAX);
    EXPECT_EQ(skin->getBoundsMax().z, -FLT_MAX);
}

// Despite its name the switch holds back the palette as well as the bounds. It is turned off
// before the first walk, so the entries must still be the identity they were created with.
TEST_F(SkinTest, UpdateBoundsOffKeepsBoundsAndPalette) {
    buildChain();
    skin->setBounds(PVector3(-5.0f), PVector3(5.0f));
    skin->setUpdateBounds(false);
    walk();
    EXPECT_EQ(skin->getBoundsMin().x, -5.0f);
    EXPECT_EQ(skin->getBoundsMax().z, 5.0f);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_TRUE(isIdentity(skin->getMatrixPalette()[i]));
    }
}

// A disabled skin is not drawn: walks leave its palette and bounds alone while its joints move, and the first
// walk that finds it enabled again poses it, on the main thread and on a compile node's worker alike.
TEST_F(SkinTest, ADisabledSkinKeepsItsPoseUntilAWalkFindsItEnabled) {
    buildChain();
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(1u, 64u);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->startThreads(0x40000, 1u << 20), PE_NO_ERROR);
    float bend = 0.4f;
    // The second pass reuses the scene of the first and moves it below a compile node, so the
    // main-thread pass has to come first.
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on a compile node's worker" : "on the main thread");
        if (onWorker) {
            // The skin and its joints move under a compile node, whose jobs run their visits.
            PCompileNode* compiled = make<PCompileNode>("C");
            ASSERT_EQ(root->addChild(compiled), PE_NO_ERROR);
            // Moving the hip is enough, since the knee and the foot hang below it.
            ASSERT_EQ(compiled->addChild(joints[0]), PE_NO_ERROR);
            ASSERT_EQ(compiled->addChild(skin), PE_NO_ERROR);
            ASSERT_EQ(PCompileNode::useJobPool(pool), PE_NO_ERROR);
            // Compiling comes after the children are linked and the pool is set, so that the jobs
            // cover both the joints and the skin.
            ASSERT_EQ(compiled->compile(), PE_NO_ERROR);
        }
        ASSERT_EQ(skin->setEnabled(true), PE_NO_ERROR);
        walk();
        expectBoundsHoldThePose();
        // Palette and bounds are copied, because the getters refer to storage that a later walk
        // writes in place.
        const PMatrix4 footBefore = skin->getMatrixPalette()[2];
        const PVector3 lowBefore = skin->getBoundsMin();
        const PVector3 highBefore = skin->getBoundsMax();

        ASSERT_EQ(skin->setEnabled(false), PE_NO_ERROR);
        // The bend grows from 0.4 to 0.9 in the first pass and to 1.4 in the second, so each pass
        // gives the knee a pose it did not have before.
        bend += 0.5f;
        joints[1]->setLocalMatrix(placed(0.0f, -0.8f, 0.1f, 0.3f, bend));
        walk();
        EXPECT_EQ(std::memcmp(skin->getMatrixPalette()[2].getData(), footBefore.getData(), sizeof footBefore), 0)
            << "the disabled skin's palette is kept";
        EXPECT_EQ(std::memcmp(&skin->getBoundsMin(), &lowBefore, sizeof lowBefore), 0);
        EXPECT_EQ(std::memcmp(&skin->getBoundsMax(), &highBefore, sizeof highBefore), 0);

        ASSERT_EQ(skin->setEnabled(true), PE_NO_ERROR);
        // No joint moves between the last walk and this one. The skin must catch up with a pose
        // that changed while it was disabled, not wait for the next change.
        walk();
        const PMatrix4 back = PTransform3::multiplyToMatrix4(skin->getWorldMatrix(), skin->getMatrixPalette()[2]);
        expectNear(back, joints[2]->getWorldMatrix(), 1e-5f, "foot once enabled again");
        expectBoundsHoldThePose();
    }
    // The pool is detached before it is destroyed, so no compile node can hand a job to freed
    // memory.
    ASSERT_EQ(PCompileNode::useJobPool(nullptr), PE_NO_ERROR);
    PMemory::destroy(pool);
}

// Changing the joint count does not carry joints over: going from 3 to 1 leaves entry 0 null, so
// the joints must be set again. A count of 0 leaves no palette.
TEST_F(SkinTest, JointCountAndJointAccessors) {
    buildChain();
    EXPECT_EQ(skin->setJoint(3, joints[0]), PE_OUT_OF_RANGE);
    ASSERT_EQ(skin->setJointCount(1), PE_NO_ERROR);
    EXPECT_EQ(skin->getJointCount(), 1u);
    EXPECT_EQ(skin->getJoint(0), nullptr) << "new storage is cleared";
    ASSERT_EQ(skin->setJoint(0, joints[2]), PE_NO_ERROR);
    EXPECT_EQ(skin->getJoint(0), joints[2]);
    ASSERT_EQ(skin->setJointCount(0), PE_NO_ERROR);
    EXPECT_EQ(skin->getMatrixPalette(), nullptr);
    walk(); // no joints: nothing changes, nothing is read
}

// Unlike a skin's joints, the skeleton's matrices survive growth: from 2 to 4 the first two stay
// bit for bit and the new ones are identity. After shrinking to 1, index 1 is out of range again.
TEST_F(SkinTest, SkeletonMatrices) {
    PSkeleton* skeleton = make<PSkeleton>("s");
    ASSERT_EQ(skeleton->setMatrixCount(2), PE_NO_ERROR);
    const PMatrix4 a = placed(1.0f, 2.0f, 3.0f, 0.5f);
    const PMatrix4 b = placed(-1.0f, 0.0f, 4.0f, -0.5f);
    ASSERT_EQ(skeleton->setInverseBindMatrix(0, a), PE_NO_ERROR);
    ASSERT_EQ(skeleton->setInverseBindMatrix(1, b), PE_NO_ERROR);
    EXPECT_EQ(skeleton->setInverseBindMatrix(2, a), PE_OUT_OF_RANGE);
    ASSERT_EQ(skeleton->setMatrixCount(4), PE_NO_ERROR);
    EXPECT_EQ(std::memcmp(skeleton->getInverseBindMatrix(0), &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(skeleton->getInverseBindMatrix(1), &b, sizeof b), 0);
    EXPECT_TRUE(isIdentity(*skeleton->getInverseBindMatrix(2)));
    EXPECT_TRUE(isIdentity(*skeleton->getInverseBindMatrix(3)));
    ASSERT_EQ(skeleton->setMatrixCount(1), PE_NO_ERROR);
    EXPECT_EQ(skeleton->getMatrixCount(), 1u);
    EXPECT_EQ(skeleton->setInverseBindMatrix(1, a), PE_OUT_OF_RANGE);
}

// Joints go to the head of their parent's list and skins to the tail, whatever the order and the call that
// links them.
TEST_F(SkinTest, JointsComeFirstAndSkinsLastAmongSiblings) {
    struct Case {
        const char* order; // j: joint, s: skin, n: plain node, each linked in turn
        bool append;
        const char* expected;
    };
    // Expected names are the kind and the link index. For "jjss", j0 is linked, j1 goes ahead of
    // it, then s2 and s3 each go to the tail: j1,j0,s2,s3. For "snj", j2 passes n1 and s0 stays
    // last.
    const Case cases[] = {
        {"js", false, "j0,s1"},
        {"sj", false, "j1,s0"},
        {"js", true, "j0,s1"},
        {"sj", true, "j1,s0"},
        {"snj", false, "j2,n1,s0"},
        {"jjss", true, "j1,j0,s2,s3"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        PNode* parent = make<PNode>((join("parent", serial++)).c_str());
        std::vector<std::string> names;
        for (int i = 0; c.order[i] != '\0'; i++) {
            std::string id(1, c.order[i]);
            // The index and the case's serial make the id unique in the database, such as "j0_1".
            // The part from the underscore on is cut off again before comparing.
            id += std::to_string(i) + "_" + std::to_string(serial);
            // Joint and skin pointers have no common type for the conditional operator, hence the
            // casts to the base.
            PNode* node = c.order[i] == 'j'   ? static_cast<PNode*>(make<PJointNode>(id.c_str()))
                          : c.order[i] == 's' ? static_cast<PNode*>(make<PSkinNode>(id.c_str()))
                                              : make<PNode>(id.c_str());
            ASSERT_EQ(c.append ? parent->appendChild(node) : parent->addChild(node), PE_NO_ERROR);
        }
        std::string ids;
        for (PNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            const std::string id = child->getID();
            ids += ids.empty() ? "" : ",";
            ids += id.substr(0, id.find('_'));
        }
        EXPECT_EQ(ids, c.expected) << c.order << (c.append ? " appended" : " added");
    }
}

// A fresh database loaded from the bytes; its load result in *result.
PDatabase* loadCopy(const std::string& bytes, PResult* result) {
    // The counter is static so that copies made by different tests in one process get different
    // file names. A failed load still returns its database, which the caller must delete.
    static int serial = 0;
    PDatabase* copy = createTestDatabase((join("copy", serial++, ".vrdx")).c_str());
    EXPECT_NE(copy, nullptr);
    *result = loadFromBytes(copy, bytes);
    return copy;
}

// Changes the first match only and leaves the caller's text alone. A pattern that isn't found
// fails the test; otherwise a change in the written format would turn a damage case into an
// undamaged load.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(SkinTest, RoundTripsThroughBothCodecs) {
    buildChain();
    // A second skin, with no joints and no skeleton, covers the empty links and the updateBounds
    // value that differs from the default.
    PSkinNode* still = make<PSkinNode>("still");
    still->setUpdateBounds(false);
    ASSERT_EQ(root->addChild(still), PE_NO_ERROR);
    // A matrix other than identity, because identity is also what a loader that dropped the values
    // would leave behind.
    const PMatrix4 bind = placed(0.5f, -1.0f, 2.0f, 0.25f);
    ASSERT_EQ(rig->setInverseBindMatrix(2, bind), PE_NO_ERROR);
    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        PResult result = PE_UNKNOWN_ERROR;
        PDatabase* copy = loadCopy(bytes, &result);
        ASSERT_EQ(result, PE_NO_ERROR) << (binary ? "binary" : "XML");
        PSkinNode* body = castTo<PSkinNode>(copy->findObject("body"));
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(body->getJointCount(), 3u);
        const char* ids[3] = {"hip", "knee", "foot"};
        for (uint32_t i = 0; i < 3; i++) {
            ASSERT_NE(body->getJoint(i), nullptr);
            // Joints are compared by id: the copy has its own objects, so pointers to the
            // originals would not match.
            EXPECT_STREQ(body->getJoint(i)->getID(), ids[i]);
        }
        ASSERT_NE(body->getSkeleton(), nullptr);
        EXPECT_EQ(body->getSkeleton()->getMatrixCount(), 3u);
        // Bits are compared for XML too, so the text form must write enough digits to restore each
        // float exactly.
        EXPECT_EQ(std::memcmp(body->getSkeleton()->getInverseBindMatrix(2), &bind, sizeof bind), 0);
        EXPECT_TRUE(body->getUpdateBounds());
        PSkinNode* loadedStill = castTo<PSkinNode>(copy->findObject("still"));
        ASSERT_NE(loadedStill, nullptr);
        EXPECT_FALSE(loadedStill->getUpdateBounds());
        EXPECT_EQ(loadedStill->getSkeleton(), nullptr);
        // The loaded list is pushed at the head, yet the joint still leads and the skins close it.
        PNode* loadedRoot = castTo<PNode>(copy->findObject("R"));
        EXPECT_TRUE(castTo<PJointNode>(loadedRoot->getFirstChild()) != nullptr);
        EXPECT_TRUE(castTo<PSkinNode>(loadedRoot->getLastChild()) != nullptr);
        EXPECT_EQ(PLinkResolver::deleteDatabase(copy->getId()), PE_NO_ERROR);
    }
}

// The skeleton is checked once the database is complete: a missing skeleton with joints, or another number
// of matrices than joints, fails the load with PE_LINK_INVALIDATED.
TEST_F(SkinTest, LoadChecksTheSkeletonAgainstTheJoints) {
    struct Case {
        uint32_t joints;
        int32_t matrices; // -1: no skeleton
        PResult expected;
    };
    // With no joints, a missing skeleton and an empty one both load. In the {2, 3} case the skin
    // is saved with two joints beside three matrices, and the load reports the mismatch.
    const Case cases[] = {
        {3, 3, PE_NO_ERROR},
        {2, 3, PE_LINK_INVALIDATED},
        {3, 2, PE_LINK_INVALIDATED},
        {3, -1, PE_LINK_INVALIDATED},
        {0, -1, PE_NO_ERROR},
        {0, 0, PE_NO_ERROR},
    };
    buildChain();
    for (const Case& c : cases) {
        // The new count clears the entries left by the case before, so the joints are set again
        // each time.
        ASSERT_EQ(skin->setJointCount(c.joints), PE_NO_ERROR);
        for (uint32_t i = 0; i < c.joints; i++) {
            ASSERT_EQ(skin->setJoint(i, joints[i % 3]), PE_NO_ERROR);
        }
        ASSERT_EQ(skin->setSkeleton(c.matrices < 0 ? nullptr : rig), PE_NO_ERROR);
        if (c.matrices >= 0) {
            // The setters accept a count that doesn't fit the joints, and saving succeeds as well;
            // the mismatch only comes to light on loading.
            ASSERT_EQ(rig->setMatrixCount((uint32_t)c.matrices), PE_NO_ERROR);
        }
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, true, &bytes), PE_NO_ERROR);
        PResult result = PE_UNKNOWN_ERROR;
        PDatabase* copy = loadCopy(bytes, &result);
        EXPECT_EQ(result, c.expected) << c.joints << " joints, " << c.matrices << " matrices";
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }
}

// Damaged elements never load as success.
TEST_F(SkinTest, DamagedSkinAndSkeletonElementsFailTheLoad) {
    buildChain();
    std::string xml;
    ASSERT_EQ(saveToBytes(database, false, &xml), PE_NO_ERROR);
    struct Case {
        const char* what;
        std::string text;
        PResult expected;
    };
    // Each row edits the same good text in one place. The two huge counts must be reported as
    // corrupt data like the rest. The last row is valid and shows that an edited text can still
    // load, with updateBounds read as false.
    const Case cases[] = {
        {"no jointCount", replaced(xml, "jointCount=\"3\" ", ""), PE_CORRUPT_DATA},
        {"no skeleton", replaced(xml, "skeleton=\"#rig\" ", ""), PE_CORRUPT_DATA},
        {"a joint missing", replaced(xml, "<SKINJOINT joint=\"#foot\"  />", ""), PE_CORRUPT_DATA},
        {"a joint without its link", replaced(xml, "joint=\"#knee\"", ""), PE_CORRUPT_DATA},
        {"a count far beyond the joints", replaced(xml, "jointCount=\"3\"", "jointCount=\"2000000000\""),
         PE_CORRUPT_DATA},
        {"no matrixCount", replaced(xml, "matrixCount=\"3\" ", ""), PE_CORRUPT_DATA},
        {"a matrix count far beyond the matrices", replaced(xml, "matrixCount=\"3\"", "matrixCount=\"2000000000\""),
         PE_CORRUPT_DATA},
        {"updateBounds 0", replaced(xml, "jointCount=\"3\"", "jointCount=\"3\" updateBounds=\"0\""), PE_NO_ERROR},
    };
    for (const Case& c : cases) {
        PResult result = PE_UNKNOWN_ERROR;
        PDatabase* copy = loadCopy(c.text, &result);
        EXPECT_EQ(result, c.expected) << c.what;
        if (result == PE_NO_ERROR) {
            PSkinNode* body = castTo<PSkinNode>(copy->findObject("body"));
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->getUpdateBounds()) << c.what;
        }
        (void)PLinkResolver::deleteDatabase(copy->getId());
    }
}

// A clone takes the joints (the clones of those in the cloned subtree), the skeleton only when its count fits
// the joints, and updateBounds never.
TEST_F(SkinTest, CloneTakesJointsAndAFittingSkeleton) {
    buildChain();
    // Turned off first, so that a true value in the clone shows the setting was not copied.
    skin->setUpdateBounds(false);
    PResult result = PE_UNKNOWN_ERROR;
    PRootNode* copy = static_cast<PRootNode*>(root->clone(nullptr, &result));
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    // Skins close the sibling list, so the last child is the cloned skin; in the same way the
    // first child is the cloned hip.
    PSkinNode* cloned = castTo<PSkinNode>(copy->getLastChild());
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->getJointCount(), 3u);
    // The rig is not part of the cloned subtree, so the clone shares the original skeleton.
    EXPECT_EQ(cloned->getSkeleton(), rig);
    EXPECT_TRUE(cloned->getUpdateBounds());
    EXPECT_EQ(cloned->getJoint(0), copy->getFirstChild()) << "the joint followed the copy";
    EXPECT_NE(cloned->getJoint(0), joints[0]);

    ASSERT_EQ(rig->setMatrixCount(4), PE_NO_ERROR);
    PSkinNode* lone = static_cast<PSkinNode*>(skin->clone(nullptr, &result));
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->getJointCount(), 3u);
    EXPECT_EQ(lone->getSkeleton(), nullptr) << "4 matrices do not fit 3 joints";
    EXPECT_NE(lone->getJoint(1), nullptr);
}

// Below a compile node the skin is updated by the compile job on a worker: joints of the compiled subtree
// are current and used; a joint outside it is not touched there (the main thread's walk owns it).
TEST_F(SkinTest, OnAWorkerOnlyJointsOfTheCompiledSubtreeAreUpdated) {
    PThreadPoolQueued* pool = PMemory::create<PThreadPoolQueued>(1u, 64u);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->startThreads(0x40000, 1u << 20), PE_NO_ERROR);
    ASSERT_EQ(PCompileNode::useJobPool(pool), PE_NO_ERROR);

    root = make<PRootNode>("R");
    PCompileNode* compiled = make<PCompileNode>("C");
    ASSERT_EQ(root->addChild(compiled), PE_NO_ERROR);
    skin = make<PSkinNode>("body");
    PJointNode* inside = make<PJointNode>("inside");
    inside->setLocalMatrix(placed(0.0f, 1.0f, 0.0f, 0.0f));
    inside->setBounds(PVector3(-1.0f), PVector3(1.0f));
    ASSERT_EQ(compiled->addChild(skin), PE_NO_ERROR);
    ASSERT_EQ(compiled->addChild(inside), PE_NO_ERROR);
    PNode* elsewhere = make<PNode>("elsewhere"); // another tree, which this walk does not reach
    PJointNode* outside = make<PJointNode>("outside");
    ASSERT_EQ(elsewhere->addChild(outside), PE_NO_ERROR);
    outside->setLocalMatrix(placed(7.0f, 0.0f, 0.0f, 0.0f));
    // Taken after the joint was moved but before a walk, so equal bits afterwards mean that the
    // worker did not update it.
    const PMatrix4 staleWorld = outside->getWorldMatrix();
    ASSERT_EQ(skin->setJointCount(2), PE_NO_ERROR);
    // The outside joint gets entry 0, the one whose stamp decides whether the joints are brought
    // up to date.
    ASSERT_EQ(skin->setJoint(0, outside), PE_NO_ERROR);
    ASSERT_EQ(skin->setJoint(1, inside), PE_NO_ERROR);
    ASSERT_EQ(compiled->compile(), PE_NO_ERROR);
    {
        // The capture covers this walk only. The assertion prints and lets the walk go on, so the
        // checks below also run in debug builds.
        PrintCapture capture;
        walk();
#ifndef NDEBUG
        EXPECT_NE(capture.output.find("Assertion failed"), std::string::npos) << "debug builds say so";
#endif
    }
    EXPECT_EQ(std::memcmp(outside->getWorldMatrix().getData(), staleWorld.getData(), sizeof staleWorld), 0)
        << "the worker left the outside joint alone";
    const PMatrix4 back = PTransform3::multiplyToMatrix4(skin->getWorldMatrix(), skin->getMatrixPalette()[1]);
    expectNear(back, inside->getWorldMatrix(), 1e-6f, "inside joint");
    // The inside joint sits at y = 1 with a box from -1 to 1, so its top is at 2; neither the
    // compile node nor the skin is moved.
    EXPECT_NEAR(skin->getBoundsMax().y, 2.0f, 1e-6f);

    // On the main thread (no pool: the compile node acts as a plain node) the outside joint is brought up to
    // date.
    ASSERT_EQ(PCompileNode::useJobPool(nullptr), PE_NO_ERROR);
    PMemory::destroy(pool);
    // The walk still doesn't reach the tree with the outside joint. It is the skin that recomputes
    // the joint from its parents, now that it runs on the main thread.
    walk();
    EXPECT_NEAR(outside->getWorldMatrix().getCol(3).x, 7.0f, 1e-6f);
}

} // namespace
} // namespace VRDX::Testing
