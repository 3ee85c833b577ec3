#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/PTestObject.h"

namespace VRDX::Testing {

/*
===============================================================================

    PRecordingNode

    A node ("RECORDNODE", under NODE, from the heap) that writes its hook
    calls to the log a test installs: "added:X(P,C)" for childAdded on X,
    "removed:X(P,C)", "setParent:C(P)" ("-" for null), "after:X" for
    afterVisit, "arg:X" for childArgument, "see:X(a)" for visitVisible
    with argument a, "enter:X" for enterView and "~X" for its destructor.
    childArgument and visitVisible add argumentStep to the argument they
    are given.

===============================================================================
*/
class PRecordingNode : public PNode {
public:
    using PNode::PNode;
    ~PRecordingNode() override;

    PElementType* getType() const override { return &staticType; }
    PResult setParent(PNode* parent) override;
    void childAdded(PNode* parent, PNode* child) override;
    void childRemoved(PNode* parent, PNode* child) override;
    uintptr_t afterVisit(PTraversal* traversal, uintptr_t argument) override;
    uintptr_t childArgument(uintptr_t argument, uint32_t flag) override;
    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    uintptr_t enterView(PVisibleTraversal* traversal, uintptr_t argument) override;

    uintptr_t argumentStep = 0;

    static std::vector<std::string>* log; // null: nothing is recorded
    static PElementType staticType;
};

// The runtime of the object model with the node types registered (those above included), and a database
// to put nodes in.
class NodeTest : public ::testing::Test {
protected:
    struct Registration {
        Registration();
    };

    void SetUp() override;
    void TearDown() override { PRecordingNode::log = nullptr; }

    PNode* makeNode(const char* id);
    PRecordingNode* makeRecorder(const char* id);

    Registration registration;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;
    std::vector<std::string> log;
};

// Runs the work on a new thread with the smallest stack the engine gives out, and waits for it: the walks,
// loads, saves and deletions of deep trees must not need more.
void onSmallStack(const std::function<void()>& work);

// A translation by (x, y, z), as a node's local matrix.
PMatrix4 translation(float x, float y, float z);

// "C,B,A": the ids of the node's children in list order.
std::string childIds(const PNode* node);

// P (every field set) with children A (with A1), B, C linked so that the list reads C, B, A; nickname "bee"
// on B.
void buildSampleTree(PDatabase* into);

// Scripts the data elements of a node after its attributes: TRANSFORM with a translation of (x, 0, 0) and
// BOUNDINGBOX (-1, -1, -1)..(1, 1, 1). Child nodes and the node's codec.end() follow.
void scriptNodeData(PTestCodec& codec, float x = 0.0f);

// A type under NODE whose objects are not nodes ("STRAYNODE", made as PTestObject).
extern PElementType strayNodeType;

} // namespace VRDX::Testing

namespace VRDX::Testing {

/*
===============================================================================

    TransformWalk

    The scene layer's visible traversal walking as the render traversals
    do (PVisibleTraversalTransformAndRender without its queues): world
    matrices brought up to date as the walk goes, the start node's own
    stopTraversal not consulted, the clip rectangle reset before each
    walk, then the deferred replay. Tests override renderInstanceList to
    see the lists handed; argumentOf<N> is an argument function for N.

        TransformWalk walk(camera);
        walk.traverse(root, argumentOf<5>);

===============================================================================
*/
class TransformWalk : public PVisibleTraversal {
public:
    explicit TransformWalk(PCameraNode* camera) : PVisibleTraversal(camera, 0) {}

    uintptr_t visitNode(PNode* node, uintptr_t argument) override { return visitNodeTransformed(node, argument); }
    uintptr_t visitSiblings(PNode* node, uintptr_t argument) override { return visitNode(node, argument); }
    void traverseWithSiblings(PNode* node, PTraversalArgumentFunction function) override { traverse(node, function); }
    void traverse(PNode* node, PTraversalArgumentFunction function) override {
        resetClipRectangle();
        PVisibleTraversal::traverse(node, function);
    }
};

template <uintptr_t N> uintptr_t argumentOf() {
    return N;
}

// A visible walk as the transform-and-render traversal makes it, over any visible traversal and from a
// start argument rather than a function: the start node's world matrix and argument through
// updateWorldMatrixCached (the traversal's id, startArgument), then every node below it in pre-order: a
// node whose frame stamp is not the traversal's gets the stamp and its world matrix from its parent, then
// its visitVisible, whose result its children receive; a stopTraversal node's children are not walked
// while the traversal honours the flag. Then the traversal's deferred replay. Recursive: for test trees
// only.
void walkVisible(PVisibleTraversal* traversal, PNode* start, uintptr_t startArgument);

} // namespace VRDX::Testing
