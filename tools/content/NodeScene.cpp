/*
 * Builds a node tree in code and hands the builder to SceneFile as a callback. addObjects makes
 * the root and works down from it: each node is created through addNode with its parent already in
 * hand, so parents come before children. The small helpers return the new node, or null when
 * addNode gave none, and the two builders turn a null into false, which stops the build at that
 * point. A light has to exist before an influence node can list it, so the lights precede the
 * nodes that refer to them.
 */
#include "tools/content/NodeScene.h"

#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/nodes/PSkyBoxNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/scene/math/PTransform3.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "engine/scene/nodes/PLightInfluenceNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/SceneFile.h"
#include "tools/content/SceneNodes.h"

namespace VRDX::Tools {

namespace {

// The last column of a rotation about Y is overwritten with the position, so the turn spins a node
// about its own origin and does not shift it: placed(4, 6, 0, -0.4) still sits at (4, 6, 0) in its
// parent.
PMatrix4 placed(float x, float y, float z, float turn = 0.0f) {
    PTransform3 transform = PTransform3::rotationY(turn);
    transform.col[3] = PVector3(x, y, z);
    return PMatrix4::fromTransform3(transform);
}

// size is half the edge: 0.5 gives bounds from -0.5 to 0.5 on each axis, a box one unit wide
// centred on the node.
template <typename T>
T* addBox(PDatabase* database, PNode* parent, const char* id, const PMatrix4& local, float size) {
    T* node = addNode<T>(database, parent, id, local);
    if (node != nullptr) {
        node->setBounds(PVector3(-size), PVector3(size));
    }
    return node;
}

PLightNode* addLight(PDatabase* database, PNode* parent, const char* id, uint32_t kind, const PMatrix4& local,
                     float red, float green, float blue) {
    PLightNode* light = addNode<PLightNode>(database, parent, id, local);
    if (light != nullptr) {
        (void)light->setKind(kind);
        const float color[4] = {red, green, blue, 1.0f};
        light->setColor(color);
    }
    return light;
}

bool addCompiledProps(PDatabase* database, PNode* root, PLightNode* sun) {
    PCompileNode* props = addNode<PCompileNode>(database, root, "props", placed(0.0f, 0.0f, -6.0f));
    if (props == nullptr) {
        return false;
    }
    // Rows sit at z 0 and 2 inside props, crates at x 0, 1.5 and 3 with turns of 0, 0.3 and 0.6.
    // The row and column digits keep the ids distinct, from crate00 to crate12.
    for (int row = 0; row < 2; row++) {
        const std::string rowId = std::string("row").append(std::to_string(row));
        PNode* line = addNode<PNode>(database, props, rowId.c_str(), placed(0.0f, 0.0f, 2.0f * (float)row));
        if (line == nullptr) {
            return false;
        }
        for (int i = 0; i < 3; i++) {
            const std::string id = std::string("crate").append(std::to_string(row)).append(std::to_string(i));
            if (addBox<PRenderNode>(database, line, id.c_str(),
                                    placed(1.5f * (float)i, 0.5f, 0.0f, 0.3f * (float)i), 0.5f) == nullptr) {
                return false;
            }
        }
    }
    PLightInfluenceNode* shade =
        addNode<PLightInfluenceNode>(database, props, "shade", placed(-3.0f, 0.0f, 0.0f));
    // The influence refers to a light outside the props subtree, which is why the caller passes
    // sun in.
    if (shade == nullptr || shade->addInfluence(sun) != PE_NO_ERROR) {
        return false;
    }
    shade->setBehavior(PLightInfluenceBehavior::find("Subtract"));
    PRootNode* walker = addNode<PRootNode>(database, props, "walker", placed(2.0f, 0.0f, 3.0f, 1.0f));
    // The walker's null check stands before the two calls that use it as a parent, and && stops
    // there, so the order of the operands matters. A centre at height 0.75 with half size 0.75
    // puts the barrel's underside at 0.
    return addBox<PRenderNode>(database, shade, "barrel", placed(0.0f, 0.75f, 0.0f), 0.75f) != nullptr &&
           walker != nullptr &&
           addLight(database, walker, "torch", LIGHT_POINT, placed(0.3f, 1.6f, 0.2f), 1.0f, 0.6f, 0.2f) !=
               nullptr &&
           addBox<PRenderNode>(database, walker, "body", placed(0.0f, 0.9f, 0.0f), 0.9f) != nullptr;
}

bool addObjects(PDatabase* database) {
    PRootNode* root = addNode<PRootNode>(database, nullptr, "yard", PMatrix4::identity());
    if (root == nullptr || database->addScene(root) != PE_NO_ERROR) {
        return false;
    }
    root->setBounds(PVector3(-50.0f, -1.0f, -50.0f), PVector3(50.0f, 20.0f, 50.0f));
    PCameraNode* camera = addNode<PCameraNode>(database, root, "camera", placed(0.0f, 5.0f, 20.0f));
    PCameraNode* map = addNode<PCameraNode>(database, root, "mapCamera", placed(0.0f, 30.0f, 0.0f));
    if (camera == nullptr || map == nullptr) {
        return false;
    }
    camera->setFOV(60.0f);
    camera->setAspect(16.0f / 9.0f);
    camera->setFarPlane(500.0f);
    map->setPerspective(false);
    map->setExtents(20.0f, -20.0f, -20.0f, 20.0f);
    PLightNode* sun = addLight(database, root, "sun", LIGHT_DIRECTIONAL, placed(0.0f, 40.0f, 0.0f, 0.6f),
                               1.0f, 0.95f, 0.8f);
    PLightNode* lamp =
        addLight(database, root, "lamp", LIGHT_POINT, placed(-4.0f, 3.0f, 1.0f), 1.0f, 0.8f, 0.5f);
    PLightNode* spot =
        addLight(database, root, "spot", LIGHT_SPOT, placed(4.0f, 6.0f, 0.0f, -0.4f), 0.6f, 0.7f, 1.0f);
    PLightNode* glow =
        addLight(database, root, "glow", LIGHT_AMBIENT, PMatrix4::identity(), 0.1f, 0.1f, 0.15f);
    // The settings below use these pointers unchecked, so this test has to come first.
    if (sun == nullptr || lamp == nullptr || spot == nullptr || glow == nullptr) {
        return false;
    }
    lamp->setAttenuation(1.0f, 0.1f, 0.02f);
    spot->setInnerConeAngle(15.0f);
    spot->setOuterConeAngle(30.0f);
    (void)glow->setEnabled(false);
    PLightInfluenceNode* porch =
        addNode<PLightInfluenceNode>(database, root, "porch", placed(-4.0f, 0.0f, 0.0f));
    if (porch == nullptr || porch->addInfluence(lamp) != PE_NO_ERROR) {
        return false;
    }
    porch->setBehavior(PLightInfluenceBehavior::find("Add"));
    return addBox<PRenderNode>(database, porch, "bench", placed(0.0f, 0.4f, 0.5f), 0.8f) != nullptr &&
           addCompiledProps(database, root, sun) &&
           addBox<Extra::PSkyBoxNode>(database, root, "sky", PMatrix4::identity(), 100.0f) != nullptr;
}

} // namespace

// Plain BINARY, not BINARY_GZIP, so there is no gzip header to carry a file name and storeNames is
// false.
bool NodeScene::write(const std::string& root, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "nodes.vrdx", SceneFile::BINARY, false, addObjects, fileCount);
}

} // namespace VRDX::Tools
