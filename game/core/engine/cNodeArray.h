#pragma once

#include <cstdint>

namespace VRDX {
class PJointNode;
class PNode;
class PSkinNode;
} // namespace VRDX

/*
===============================================================================

    cNodeArray

    The game's read view of a node's small array of node pointers, as the
    engine keeps it: a single entry inside the node itself (a count of 0
    or 1), more in an array of their own. Get answers entry i, or null past
    the end, so a walk needs no count check of its own. The view holds no
    copy: it reads the node's storage as it is, and is made afresh after
    the node's count changes (a new count moves the entries).

        const cNodeArray joints = cNodeArray::OfSkinJoints(*skin);
        for (uint32_t i = 0; i < joints.GetCount(); i++) {
            if (VRDX::PNode* joint = joints.Get(i)) { ... }
        }

===============================================================================
*/
class cNodeArray {
public:
    cNodeArray() = default;
    cNodeArray(VRDX::PJointNode* const* entries, uint32_t count);

    // The joints a skin node's mesh follows.
    static cNodeArray OfSkinJoints(const VRDX::PSkinNode& skin);

    uint32_t GetCount() const { return mCount; }
    VRDX::PNode* Get(uint32_t index) const;

private:
    VRDX::PJointNode* const* mpEntries = nullptr;
    uint32_t mCount = 0;
};
