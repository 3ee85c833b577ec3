#pragma once

#include <cstdint>

#include "engine/scene/math/PVector3.h"

namespace VRDX {
class PLightNode;
}

/*
===============================================================================

    cLightHandle

    A handle through which other parts write a scene light they do not
    own: the owner keeps a cLightTarget (its light node, null while it
    has none, and a changed byte its own update reads and clears), and
    hands out handles bound to it. SetColour and SetPosition write the
    node and set the changed byte; while the handle is unbound, or the
    target has no node, they do nothing.

        cLightTarget light;                     // the owner's
        light.node = cNode::CreateChildLightNode(root, "Light", &result);
        cLightHandle flash;
        flash.Bind(&light);
        flash.SetColour(1.0f, 0.8f, 0.4f);      // the weapon's muzzle flash
        if (light.changed) { ... light.changed = 0; }

    Main thread only.

===============================================================================
*/
struct cLightTarget {
    VRDX::PLightNode* node = nullptr;           // null: no light
    uint8_t changed = 0;                        // set by a handle's write
};

class cLightHandle {
public:
    void Bind(cLightTarget* target) { mpTarget = target; }    // null: unbound
    bool IsBound() const { return mpTarget != nullptr && mpTarget->node != nullptr; }

    // The light's colour (alpha kept).
    void SetColour(float red, float green, float blue);
    // The light's position: the translation of its local matrix.
    void SetPosition(const VRDX::PVector3& position);

private:
    cLightTarget* mpTarget = nullptr;
};
