// Loads the input as a scene file with the scene-node records registered (the node kinds, the render and
// skin nodes, joints and skeletons included), so that node elements (their attributes, TRANSFORM and
// BOUNDINGBOX data, child nodes nested to any depth, light-influence lists, skin joints, inverse bind
// matrices) are read from outside bytes. A load may fail but must not crash. Every node tree that loads is
// walked both ways (each walk meets every node once), its world matrices are brought up to date, every root
// lists exactly the lights below it, every compile node's table counts its subtree, every skin updates its
// palette and bounds from its joints, and the database is saved and must load again with as many nodes.
// Every tree is also walked as the renderer walks it, from a camera of its own, so portals (whose links the
// file sets) lead the walk wherever they point.

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/memory/PPageAllocator.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/nodes/PRenderNodeModule.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/traversal/PVisibleTraversalRender.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "engine/scene/nodes/PTraversal.h"
#include "engine/scene/nodes/PTraversalContext.h"
#include "fuzz/FuzzRuntime.h"
#include "fuzz/SceneFuzzTarget.h"
#include "testing/database/DatabaseRuntime.h"

using namespace VRDX;
using Fuzz::check;

namespace {

class Counter : public PTraversal {
public:
    PVisitResult visit(PNode* node, uintptr_t) override {
        node->updateWorldMatrixCached(getId(), 0, 0);
        node->setFrameStamp(getId());
        visits++;
        return VISIT_CONTINUE;
    }
    uint32_t visits = 0;
};

// A root lists each light below it once and nothing else; a compile node's table holds its subtree (none
// when the subtree is too large to index).
void checkKinds(PNode* node) {
    if (PRootNode* root = castTo<PRootNode>(node)) {
        uint32_t lights = 0;
        for (PNode* below = root; below != nullptr; below = below->getNextInPreOrder(root)) {
            if (PLightNode* light = castTo<PLightNode>(below)) {
                check(root->hasLight(light));
                lights++;
            }
        }
        check(root->getLightCount() == lights);
    }
    if (PCompileNode* compile = castTo<PCompileNode>(node)) {
        uint32_t count = 0;
        for (PNode* below = compile; below != nullptr; below = below->getNextInPreOrder(compile)) {
            count++;
        }
        check(compile->getNodeCount() == (count <= PCompileNode::MAX_NODES ? count : 0));
    }
    if (PSkinNode* skin = castTo<PSkinNode>(node)) {
        skin->updateBoundsAndPalette();
        check(skin->getJointCount() == 0 || skin->getMatrixPalette() != nullptr);
    }
}

// Walks every tree of the database; the number of nodes, each checked to be met once by both walks.
uint32_t walkTrees(PDatabase* database) {
    uint32_t walked = 0;
    for (PDatabase::TypeIterator it(database, &PNode::staticType); it.get() != nullptr; it.next()) {
        PNode* node = static_cast<PNode*>(it.get());
        if (node->getParent() == nullptr) {
            Counter depthFirst;
            check(depthFirst.traverse(node) == 1);
            Counter levels;
            check(levels.traverseLevels(node, 0) != 0);
            check(levels.visits == depthFirst.visits);
            walked += depthFirst.visits;
        }
        checkKinds(node);
    }
    const uint32_t nodes = Testing::countObjects(database, &PNode::staticType);
    check(walked == nodes);
    return nodes;
}

PCameraNode* camera = nullptr; // in a database of its own, made once

void walkVisible(PDatabase* database) {
    for (PDatabase::TypeIterator it(database, &PNode::staticType); it.get() != nullptr; it.next()) {
        PNode* node = static_cast<PNode*>(it.get());
        if (node->getParent() == nullptr) {
            getFramePageAllocator().reset();
            PVisibleTraversalTransformAndRender traversal(camera, 0xFFFFFFFFu);
            traversal.traverse(node, PTraversalContext::createArgument);
        }
    }
    getFramePageAllocator().reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::startRuntime([] {
        registerSceneNodeTypes();
        (void)runStartupHook(HOOK_SET_NODE_INSTANCE_SIZES);
        registerRenderNodeTypes();
        PVisibleRenderNode::staticType.setInstanceSize(sizeof(PVisibleRenderNode));
        PRenderNode::staticType.setInstanceSize(sizeof(PRenderNode));
        PSkinNode::staticType.setInstanceSize(sizeof(PSkinNode));
    });
    camera = Testing::createTestDatabase("camera.vrdx")->createObject<PCameraNode>("camera", nullptr);
    check(camera != nullptr);
    camera->updateViewMatrices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PDatabase* database = Fuzz::loadScene("fuzz.vrdx", std::string((const char*)data, size));
    if (database != nullptr) {
        const uint32_t nodes = walkTrees(database);
        walkVisible(database);
        std::string saved;
        check(Testing::saveToBytes(database, true, &saved) == PE_NO_ERROR);
        PDatabase* again = Fuzz::reloadScene("again.vrdx", saved);
        check(walkTrees(again) == nodes);
        Fuzz::deleteScene(again);
        Fuzz::deleteScene(database);
    }
    return 0;
}
