#pragma once

#include <cstdint>

#include "engine/core/containers/PRegistry.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX {

class PLightInfluenceNode;
class PLightNode;
class PTraversalContext;

/*
===============================================================================

    PLightInfluenceBehavior

    A named rule that turns the light set reaching a light-influence node
    into the set its children receive: function (result, incoming, node)
    writes the result context's light count and array (the result starts
    as a copy of the incoming context). The engine registers three at
    start-up, in this order:

        "Replace"   the node's enabled lights, in its list order; the
                    incoming lights are dropped
        "Add"       the incoming lights, then each enabled light of the
                    node not among them
        "Subtract"  the incoming lights that are not in the node's list,
                    enabled or not

    Records sit in one engine-wide list (the newest first), looked up by
    exact name; a record leaves the list when it is destroyed. Arrays come
    from the frame page allocator; when one cannot be had the result holds
    no light.

===============================================================================
*/
class PLightInfluenceBehavior {
public:
    typedef void (*Function)(PTraversalContext* result, const PTraversalContext* incoming,
                             PLightInfluenceNode* node);

    PLightInfluenceBehavior(const char* name, Function function) : name(name), function(function) {}
    ~PLightInfluenceBehavior(); // unregisters
    PLightInfluenceBehavior(const PLightInfluenceBehavior&) = delete;
    PLightInfluenceBehavior& operator=(const PLightInfluenceBehavior&) = delete;

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when the name is registered; else at the front.
    PResult registerBehavior();
    void unregister();

    static PLightInfluenceBehavior* find(const char* name); // exact name; null when none
    static void registerBuiltInBehaviors();                 // Replace, Add, Subtract (again: nothing new)
    static PLightInfluenceBehavior* getReplace();           // the built-in "Replace" record

    const char* name;
    PLightInfluenceBehavior* next = nullptr;
    Function function;

private:
    bool registered = false;

    static PRegistry<PLightInfluenceBehavior, &PLightInfluenceBehavior::next, &PLightInfluenceBehavior::name>
        registry;
};

/*
===============================================================================

    PLightInfluenceNode

    Limits which lights reach its subtree: a list of links to light nodes
    and a behaviour (by default "Replace"). visitVisible, renderVisible and
    childArgument all hand the children a new context made by the
    behaviour from the incoming one; a null argument, no behaviour or a
    disabled node hand the incoming argument on unchanged. Siblings of the
    node keep the incoming set. A compiled subtree keeps the node for its
    replay (isRenderable, visitDeferred answer true).

    Lights named by the node are brought up to date for the node's frame
    stamp before they are handed on.

    Scene files (LIGHTINFLUENCENODE, under NODE): lightCount (required),
    behavior (a registered name; anything else, lower-case spellings
    included, selects "Replace"), the node part with its child nodes, then
    lightCount LIGHTINFLUENCE elements, each with the link `influence`.

===============================================================================
*/
class PLightInfluenceNode : public PNode {
public:
    struct Influence {
        Influence* next;
        PLightNode* light; // a link
    };

    PLightInfluenceNode(PDatabase* database, const char* id);
    ~PLightInfluenceNode() override;

    PElementType* getType() const override { return &staticType; }
    PResult loadNodeStart(PParser* parser) override;
    PResult loadNodeEnd(PParser* parser) override;
    PResult saveNodeStart(PParser* writer) const override;
    PResult saveNodeEnd(PParser* writer) const override;
    PResult copyNodeStart(PNode* clone, PLinkHandler* handler) const override;
    void removeAllUserData() override;

    uintptr_t visitVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool visitDeferred(PVisibleTraversal* traversal) override; // true
    uintptr_t renderVisible(uintptr_t argument, PVisibleTraversal* traversal) override;
    bool isRenderable() const override; // true
    uintptr_t childArgument(uintptr_t argument, uint32_t flag) override;

    // PE_ALREADY_SET when listed, PE_OUT_OF_MEMORY; else appended and linked through the handler (the
    // default one when null), whose failure undoes the append and is answered.
    PResult addInfluence(PLightNode* light, PLinkHandler* handler = nullptr);
    bool hasInfluence(const PLightNode* light) const;
    uint32_t getInfluenceCount() const;
    const Influence* getFirstInfluence() const { return first; }

    void setBehavior(PLightInfluenceBehavior* newBehavior) { behavior = newBehavior; }
    PLightInfluenceBehavior* getBehavior() const { return behavior; }

    // Brings the light's world matrix up to date for this node's frame stamp, as a walk would.
    void updateLight(PLightNode* light) const;

    static PElementType staticType;    // "LIGHTINFLUENCENODE"
    static PElementType influenceType; // "LIGHTINFLUENCE": a data element
    static int32_t attributeLightCount;
    static int32_t attributeBehavior;
    static int32_t attributeInfluence;

private:
    uintptr_t applyBehavior(uintptr_t argument);
    Influence* appendRecord();          // null without memory
    void dropRecord(Influence* record); // the last one, unlinked and freed
    void releaseLinks();

    Influence* first = nullptr;
    Influence* last = nullptr;
    PLightInfluenceBehavior* behavior;
    uint32_t loadCount = 0; // lightCount of the element being loaded
};

} // namespace VRDX
