#pragma once

#include <cstdint>

#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

/*
===============================================================================

    PVisiblePortalNode

    Connects zones of a scene: the target is the subtree seen through the
    portal (typically another zone) and other is the matching portal on
    the target's side. When a visible traversal reaches an enabled portal
    it walks the target, at most once per traversal (the last handled
    stamp): a pair of portals naming each other walks the target only from
    the first of the two reached, the second finds the first stamped. Then,
    on every visit, the other side's first child is walked as well.

    A traversal that honours stopTraversal narrows its view for the
    target to the screen rectangle the portal's box covers (projectBounds,
    through the camera's own projection, so rectangles are always in the
    camera's full-view coordinates), intersected with its current
    rectangle: nested portals only ever shrink the view. A box that
    reaches the far plane or lies partly behind the eye (projected maximum
    depth 1) does not narrow. A traversal that does not honour the flag
    walks the target with its current view.

    Below a compile node, visitDeferred (on a worker) works out the
    rectangle and keeps the portal; renderVisible (the replay, main
    thread) walks the target through it, or with the current view when
    the rectangle is the traversal's own.

    PPortalNode first tests its own box against the view (its in-view
    flag caches a positive answer per traversal): a portal outside the
    view walks neither its target nor its other side.

    Scene files: VISIBLEPORTALNODE (under NODE) with the links target and
    other (each written when set), and PORTALNODE under it with nothing of
    its own.

===============================================================================
*/
class PVisiblePortalNode : public PNode {
public:
    PVisiblePortalNode(PDatabase* database, const char* id) : PNode(database, id) {}
    ~PVisiblePortalNode() override; // both links released

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeStart(PParser* parser) override;
    PResult saveNodeStart(PParser* writer) const override;
    PResult copyNodeStart(PNode* clone, PLinkHandler* handler) const override;
    void removeAllUserData() override;

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override; // true
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool isRenderable() const override;                        // true

    // The box's extent in normalised device coordinates through projection x viewWorld (viewWorld: the
    // camera's view x this node's world), each component clamped to [-1, 1]. Answers the largest 1 / w of
    // the corners (0 when every corner has w <= 0).
    float projectBounds(const PMatrix4& projection, const PMatrix4& viewWorld, float minimum[4],
                        float maximum[4]) const;

    // Links through the handler (the default one when null); null clears.
    PResult setTarget(PNode* node, PLinkHandler* handler = nullptr);
    PResult setOther(PVisiblePortalNode* portal, PLinkHandler* handler = nullptr);
    PNode* getTarget() const { return target; }
    PVisiblePortalNode* getOther() const { return other; }
    uint32_t getLastHandledStamp() const { return lastHandledStamp; }
    const float* getScreenRectangle() const { return screenRectangle; }

    static PElementType staticType; // "VISIBLEPORTALNODE"
    static int32_t attributeTarget;
    static int32_t attributeOther;

private:
    void visitTarget(PVisibleTraversal* traversal, uintptr_t argument);
    // The rectangle the target is seen through: the current one, narrowed to the box's extent unless the
    // traversal does not honour stopTraversal or the box reaches depth 1. False when nothing narrows.
    bool narrowedRectangle(PVisibleTraversal* traversal, float rectangle[4]) const;
    bool otherHandled() const; // the other side carries this node's frame stamp as handled
    void walkOtherSide(PVisibleTraversal* traversal, uintptr_t argument);
    void releaseLinks();

    PNode* target = nullptr;                // a link
    PVisiblePortalNode* other = nullptr;    // a link
    uint32_t lastHandledStamp = 0xFFFFFFFFu;
    float screenRectangle[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
};

class PPortalNode : public PVisiblePortalNode {
public:
    PPortalNode(PDatabase* database, const char* id) : PVisiblePortalNode(database, id) {}

    PElementType* getType() const override { return &staticType; }

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override;
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;

    static PElementType staticType; // "PORTALNODE"

private:
    bool testInView(PVisibleTraversal* traversal); // the in-view flag, computed while it is clear
};

} // namespace VRDX
