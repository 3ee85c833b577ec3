#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

class PLightSelection;
class PModifierNetworkInstance;
class PNode;

// What the palette prepares read of a skin node.
struct PModifierSkin {
    uint32_t jointCount;           // the joints paired with an inverse bind
    const PMatrix4* jointMatrices; // joint k's matrix relative to the skin node, kept up to date by the skin
    const PMatrix4* inverseBinds;  // one per joint from the skeleton; null without skeleton
};

/*
===============================================================================

    PModifierSceneAccess

    The scene data the prepare callbacks of the transform, skinning and
    lighting modifiers read: the node a network instance is drawn for and
    its shader parameters, the camera's view-projection matrix, a skin's
    joints and skeleton, and a render node's inverse world matrix and the
    lights that reached it in the traversal of a stamp. Each read answers
    "nothing" for an object that does not have what is asked, and the
    prepares then build no block (a null instance node, camera matrix or
    parameter) or a neutral one (no skin: identity palettes; no light
    list: four empty lights).

    Cameras, render nodes, light nodes, skin nodes (their palette and
    skeleton) and network instances (their render node and parameter
    values) are read here. A skin's world palette is its world matrix
    times its own palette: a joint that is null keeps the entry the skin
    last wrote, as in the skin's own palette.

===============================================================================
*/
class PModifierSceneAccess {
public:
    static const PNode* getInstanceNode(const PModifierNetworkInstance* instance);
    // The first four floats of the instance's shader parameter of that name; null when it has none.
    static const float* getInstanceParameter(const PModifierNetworkInstance* instance, const char* name);
    static const PMatrix4* getViewProjection(const PNode* camera); // null for a node that is no camera
    static bool getSkin(const PNode* node, PModifierSkin* skin);   // false for a node that is no skin
    // The inverse world matrix a render node keeps (computed by its last visit); null for other nodes (the
    // prepares then invert the world matrix themselves).
    static const PMatrix4* getInverseWorldMatrix(const PNode* node);
    // Feeds the lights that reached a render node in the traversal of the stamp to the selection, in list
    // order (world position with w, colour); nothing for other nodes or traversals.
    static void addLights(const PNode* node, uint32_t stamp, PLightSelection* selection);
};

} // namespace VRDX
