#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/scene/math/PMatrix4.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX {

class PTraversal;
class PVisibleTraversal;

/*
===============================================================================

    PNode

    The base of every scene-graph node: a database object with a local and a
    world matrix, an axis-aligned bounding box in local space, a node mask
    kept for the application, a nickname, three flags (stopTraversal,
    isEnabled, in view) and a place in a tree of parent (the object's parent
    link), first child and next sibling. A node owns its children: destroying
    a node destroys its subtree. Parent and child always share one database;
    linking across databases answers PE_INVALID_VALUE and changes nothing.

    Tree changes notify: removeChild calls childRemoved (parent, child) on
    the parent and on every ancestor, nearest first; addChild and
    insertChildAfter first take the child from its old parent (with those
    notifications), link it, call its setParent, then childAdded up the
    new chain. addLoadedChild, used while a file is read, does not notify.
    Children are pushed at the head of the list, so a loaded child list
    holds the children in the reverse of their file order, and a save
    writes list order: each load and save round trip flips the order.

    World matrices: world = parent world x local as an affine product
    (bottom rows ignored, bottom row of the result 0, 0, 0, 1), world =
    local without a parent. updateWorldMatrixCached stops climbing at the
    first ancestor whose frame stamp equals the traversal id and hands
    childArgument down the chain; the walks set the stamps themselves.

    Scene files: element NODE (attributes stopTraversal, nodeMask, nickname,
    isEnabled), then the object part, a TRANSFORM data element of 16
    floats, a BOUNDINGBOX of 6, then the child nodes. A node element is read
    and written in two halves around its child nodes, so that the deepest
    file is handled with a heap-backed stack instead of recursion:

        loadNodeStart / saveNodeStart   the node's own attributes, the object
                                        part, TRANSFORM and BOUNDINGBOX
        loadNodeEnd / saveNodeEnd       after the child nodes are read (and
                                        linked) or written

    A derived kind overrides those four, never load or save: its start
    reads or writes its own attributes and then calls its base's start, so
    every attribute is read before the codec moves on (a text read points
    into the codec's slot). What it reads after the child nodes (render
    instances) goes into its end.

    Cloning is split the same way: copyInto copies a node in two halves
    around the clones of its children and walks the subtree on a heap
    stack. Each child is still asked of the link handler's cloneObject
    (PLinkHandler::cloneUnfinished); a new clone comes back copied up to
    its children, and the walk finishes it once they are cloned:

        copyNodeStart   the object part and the node's fields
        copyNodeEnd     after the children are cloned and linked

    A derived kind overrides those two, never copyInto: its start calls
    its base's start and then copies its own fields; what its copy does
    after the node part (the children) goes into its end.

    The traversal hooks (visitVisible ... childRemoved) are called by the
    walkers of PTraversal and by the visible traversals; see each one.

===============================================================================
*/
class PNode : public PObject {
public:
    PNode(PDatabase* database, const char* id);
    ~PNode() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) final;
    PResult save(PParser* writer) const final;
    PResult copyInto(PObject* target, PLinkHandler* handler) const final;
    PObject* clone(PDatabase* target, PResult* result) override; // with a scene cloner: node links follow

    // The halves of load, save and copyInto (see above).
    virtual PResult loadNodeStart(PParser* parser);
    virtual PResult loadNodeEnd(PParser* parser);           // base: 0
    virtual PResult saveNodeStart(PParser* writer) const;
    virtual PResult saveNodeEnd(PParser* writer) const;     // base: 0
    virtual PResult copyNodeStart(PNode* clone, PLinkHandler* handler) const;
    virtual PResult copyNodeEnd(PNode* clone, PLinkHandler* handler) const; // base: 0

    // Hooks. Overrides of setParent store the link (through the base) and may reorder the node among its
    // siblings; every tree operation calls it after the links change, with null on removal.
    virtual PResult setParent(PNode* parent);
    // Called for every node the visible traversal reaches, in view or not; the result is the argument
    // of the node's children. A drawing node skips drawing itself when disabled or out of view.
    virtual uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal);
    virtual bool visitDeferred(PVisibleTraversal* traversal);  // compile-node worker: true keeps the node
    virtual uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal);
    virtual bool isRenderable() const;                      // listed for the deferred path
    // The only way a node changes what its children receive in a walk or a world update.
    virtual uintptr_t childArgument(uintptr_t argument, uint32_t flag);
    virtual uintptr_t afterVisit(PTraversal* traversal, uintptr_t argument);    // walkers ignore the result
    // At most once per traversal id, when a traversal first finds the bounds in view (flag already set).
    virtual uintptr_t enterView(PVisibleTraversal* traversal, uintptr_t argument);
    virtual void childAdded(PNode* parent, PNode* child);   // on the parent and every ancestor
    virtual void childRemoved(PNode* parent, PNode* child);

    // Tree. PE_INVALID_VALUE for a child of another database, nothing changes then.
    PResult addChild(PNode* child);                         // at the head of the list
    // PE_INVALID_VALUE also unless after is a child of this node
    PResult insertChildAfter(PNode* after, PNode* child);
    PResult appendChild(PNode* child);                      // at the tail
    PResult addLoadedChild(PNode* child);                   // addChild without childAdded
    bool removeChild(PNode* child);                         // false when it is not a child of this node
    bool removeFromParent();                                // false without a parent
    // within the parent's list, no notifications; PE_INSUFFICIENT_DATA when not found there
    PResult moveToFirstChild();
    PResult moveToLastChild();
    PNode* getParent() const { return static_cast<PNode*>(getParentObject()); }
    PNode* getFirstChild() const { return firstChild; }
    PNode* getNextSibling() const { return nextSibling; }
    PNode* getLastChild() const;
    // in root's subtree, by the links; null at its end
    PNode* getNextInPreOrder(const PNode* root) const;
    void removeAllUserDataBelow();                          // this node and every descendant, pre-order

    // Fields.
    // a pooled copy; null clears; PE_OUT_OF_MEMORY keeps the old
    PResult setNickname(const char* text);
    const char* getNickname() const { return nickname; }
    PResult setEnabled(bool flag);
    bool isEnabled() const { return enabled != 0; }
    uint32_t setNodeMask(uint32_t mask);
    uint32_t getNodeMask() const { return nodeMask; }
    uint8_t setStopTraversal(uint8_t flag);
    uint8_t getStopTraversal() const { return stopTraversal; }
    void setBounds(const PVector3& min, const PVector3& max);
    const PVector3& getBoundsMin() const { return boundsMin; }
    const PVector3& getBoundsMax() const { return boundsMax; }
    void getBoundsCorners(PVector3 corners[8]) const;       // z fastest, then y, then x
    const PMatrix4& getLocalMatrix() const { return local; }
    void setLocalMatrix(const PMatrix4& matrix) { local = matrix; }
    const PMatrix4& getWorldMatrix() const { return world; }
    void setWorldMatrix(const PMatrix4& matrix) { world = matrix; } // as it stands: the local is not touched

    // World matrices.
    void updateWorldMatrix();                               // the whole parent chain, then this node
    void refreshWorldMatrix() { computeWorld(); }           // from the parent's world as it stands
    uintptr_t updateWorldMatrixCached(uint32_t stamp, uintptr_t argument, uint32_t flag);
    void setLocalFromWorld(const PMatrix4& newWorld, const PMatrix4& parentWorld);

    // Per-traversal state: the world matrix and the in-view flag belong to the traversal whose id is the
    // frame stamp; a new stamp clears the flag.
    uint32_t getFrameStamp() const { return frameStamp; }
    void setFrameStamp(uint32_t stamp);
    // Asks the processor to start loading what a walk's visit reads first (the object's header, the links
    // and stamp, the matrices), for a node the walk reaches after the one it visits now.
    void prefetchForVisit() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&firstChild);
        __builtin_prefetch(&local);
        __builtin_prefetch(&world, 1);
    }
    bool isInView() const { return inView != 0; }
    void setInView(bool flag) { inView = flag ? 1 : 0; }

    // Culling and picking.
    bool isBoundsOutside(const PMatrix4& matrix) const;     // every corner beyond one clip plane
    bool isBoundsOutsideTransformed(const PMatrix4& matrix, const PMatrix4& transform) const;
    bool containsWorldPoint(const PVector3& point) const;   // inclusive; a NaN is outside

    static PElementType staticType;                         // "NODE"
    static PElementType transformType;                      // "TRANSFORM": 16 floats, column-major
    static PElementType boundingBoxType;                    // "BOUNDINGBOX": minimum, then maximum
    static int32_t attributeStopTraversal;
    static int32_t attributeNodeMask;
    static int32_t attributeNickname;
    static int32_t attributeIsEnabled;

private:
    friend class PTraversalDelete;

    PNode* detachFirstChild();                              // unlinks it without hooks; null when none
    PNode** findChildLink(const PNode* child);              // the link holding child; null when not listed
    void computeWorld();                                    // from the parent's world as it stands
    void deleteChildrenLeafByLeaf();

    const char* nickname = nullptr;                         // from the string pool
    PNode* firstChild = nullptr;
    PNode* nextSibling = nullptr;
    uint32_t nodeMask = 0;
    uint32_t frameStamp = 0xFFFFFFFFu;                      // no traversal yet: the first one recomputes
    uint8_t inView = 0;
    uint8_t stopTraversal = 0;
    uint8_t enabled = 1;
    PMatrix4 local = PMatrix4::identity();
    PMatrix4 world = PMatrix4::identity();
    PVector3 boundsMin = PVector3(0.0f);
    PVector3 boundsMax = PVector3(0.0f);
};

} // namespace VRDX
