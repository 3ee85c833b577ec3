#pragma once

#include "engine/core/base/PResult.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX {
class PCompileNode;
class PDatabase;
class PLightNode;
class PNode;
class PRenderNode;
class PRootNode;
class PShaderGroup;
class PShaderInstance;
} // namespace VRDX

/*
===============================================================================

    Game operations on engine objects

    Small steps that make an engine object and hang it into the scene in
    one go, and the look-at placement of a node. Each creation answers
    the new object, or null with the engine's failure in result (which
    may be null); an object that was made but could not be hung in is
    deleted again, so a failure leaves the database as it was.

        cNode::CreateChildCompileNode / CreateChildRenderNode /
        CreateChildLightNode (node, name, result)
                            a COMPILENODE, RENDERNODE or LIGHTNODE made in
                            the node's own database and added as its child
        cDatabase::CreateRootNode (database, name, result)
                            a ROOTNODE appended to the database's scenes
        cShaderGroup::CreateInstance (group, database, name, result)
                            a SHADERINSTANCE of the group (linked through
                            the default link handler)
        cNode::SetLookAt (node, eye, target, up)
                            the node at eye, looking down its negative z
                            axis at target: forward = normalise(target -
                            eye), right = normalise(forward x
                            normalise(up)), up' = normalise(right x
                            forward); the matrix has the columns right,
                            up', -forward and the translation eye. Below a
                            parent it becomes the local matrix that gives
                            that world matrix under the parent's world
                            matrix as it stands.

        VRDX::PLightNode* light = cNode::CreateChildLightNode(root, "Light", &result);
        cNode::SetLookAt(camera, PVector3(0, 25, 25), PVector3(0, 0, 0), PVector3(0, 1, 0));

    SetLookAt leaves the node as it was, and answers false, when eye and
    target coincide or up is parallel to the view (or not a number): the
    axes would not be numbers.

===============================================================================
*/
class cNode {
public:
    static VRDX::PCompileNode* CreateChildCompileNode(VRDX::PNode* node, const char* name, VRDX::PResult* result);
    static VRDX::PRenderNode* CreateChildRenderNode(VRDX::PNode* node, const char* name, VRDX::PResult* result);
    static VRDX::PLightNode* CreateChildLightNode(VRDX::PNode* node, const char* name, VRDX::PResult* result);
    static bool SetLookAt(VRDX::PNode* node, const VRDX::PVector3& eye, const VRDX::PVector3& target,
                          const VRDX::PVector3& up);
};

class cDatabase {
public:
    static VRDX::PRootNode* CreateRootNode(VRDX::PDatabase* database, const char* name, VRDX::PResult* result);
};

class cShaderGroup {
public:
    static VRDX::PShaderInstance* CreateInstance(VRDX::PShaderGroup* group, VRDX::PDatabase* database,
                                                 const char* name, VRDX::PResult* result);
};
