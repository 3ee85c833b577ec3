#pragma once

#include <cstdint>

#include "engine/animation/PAnimationNodeSet.h"
#include "engine/core/database/PObject.h"

namespace VRDX {

class PAnimationHierarchyVisitContext;

// What an input or output of a network node carries.
enum PAnimationConnectionType : uint32_t {
    ANIMATION_CONNECTION_NONE = 0,      // also the answer for an index out of range
    ANIMATION_CONNECTION_TIME = 1,      // a time controller
    ANIMATION_CONNECTION_ANIMATION = 2, // an animation
    ANIMATION_CONNECTION_SLOT_ARRAY = 3 // a data source's slot buffer
};

/*
===============================================================================

    PAnimationHierarchyNode

    The base of every node of an animation network: time controllers, the
    animation set and the data sources. A node describes its inputs and
    outputs uniformly (count, the linked object, a connection type and a
    fixed English name), links an input through setInput with a link
    handler (the engine's default handler unless cloning), and can be
    walked with a visitor:

        visit (visitor, argument)
            visitor.enter (node, argument); false ends the walk with false
            each linked input that is a hierarchy node, in input order,
                is visited with this node as its argument; a false from
                one ends the whole walk with false at once (no leave)
            visitor.leave (node, argument); true

    The walk keeps its path on a heap-backed stack, so a chain of any
    length from a file walks on a small stack, and it stops with false at
    a node that is already on its path (a cycle), which is never entered
    again. The visit mark belongs to PAnimationHierarchyDetectLoops.

    Name answers (getInputName, getOutputName): PE_OUT_OF_RANGE for an
    index out of range, PE_NULL_POINTER for a null buffer,
    PE_INSUFFICIENT_DATA when the buffer cannot hold the name and its
    terminator. The default output is the node itself, named
    "Output".

    The type record "ANIMATIONHIERARCHYNODE" is abstract (no create
    function), under "XXX".

===============================================================================
*/
class PAnimationHierarchyNode : public PObject {
public:
    PAnimationHierarchyNode(PDatabase* database, const char* id) : PObject(database, id) {}

    PElementType* getType() const override { return &staticType; }

    virtual uint32_t getOutputCount() const { return 1; }
    virtual PObject* getOutput(uint32_t index) const; // this node
    virtual uint32_t getInputCount() const = 0;
    virtual PObject* getInput(uint32_t index) const = 0; // null also out of range
    // Links (or with null unlinks) an input; PE_OUT_OF_RANGE for an input the node does not have.
    virtual PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) = 0;
    virtual uint32_t getInputType(uint32_t index) const = 0;
    virtual PResult getInputName(uint32_t index, char* buffer, uint32_t size) const = 0;
    virtual uint32_t getOutputType(uint32_t index) const = 0;
    virtual PResult getOutputName(uint32_t index, char* buffer, uint32_t size) const; // "Output"
    virtual bool visit(PAnimationHierarchyVisitContext* visitor, void* argument);

    uint32_t getVisitMark() const { return visitMark; }
    void setVisitMark(uint32_t mark) { visitMark = mark; }

    // The name into the buffer: PE_NULL_POINTER for a null buffer, PE_INSUFFICIENT_DATA when it does not
    // fit with its terminator.
    static PResult copyName(const char* name, char* buffer, uint32_t size);

    static PElementType staticType; // "ANIMATIONHIERARCHYNODE"

private:
    uint32_t visitMark = 0;
};

/*
===============================================================================

    PAnimationHierarchyVisitContext

    A visitor of PAnimationHierarchyNode::visit. enter answers whether the
    walk goes on into the node's inputs; leave follows once they are done.
    The base enters everything and leaves nothing.

===============================================================================
*/
class PAnimationHierarchyVisitContext {
public:
    virtual ~PAnimationHierarchyVisitContext() = default;
    virtual bool enter(PAnimationHierarchyNode* node, void* argument);
    virtual void leave(PAnimationHierarchyNode* node, void* argument);
};

/*
===============================================================================

    PAnimationHierarchyCountNodes

    Counts the visited nodes that are time controllers ("TIMECONTROLLER")
    and those that are data sources ("ANIMATIONDATASOURCE"), each visit
    once (a node two users share counts twice); always goes on.

===============================================================================
*/
class PAnimationHierarchyCountNodes : public PAnimationHierarchyVisitContext {
public:
    bool enter(PAnimationHierarchyNode* node, void* argument) override;

    uint32_t timeControllerCount = 0;
    uint32_t dataSourceCount = 0;
};

/*
===============================================================================

    PAnimationHierarchyPopulateArrays

    Lists the visited time controllers and data sources in two arrays that
    the caller sized (by a count walk first): each visited node is
    appended, and a node already listed moves to the end (the entries
    after it slide down). So every node ends up after all the nodes that
    reach it, and evaluating the data sources from last to first evaluates
    inputs before their users. A node that finds its array full is left
    out; the counts say how many were listed.

        PAnimationHierarchyCountNodes count;
        root->visit(&count, nullptr);
        ... arrays of count.timeControllerCount and count.dataSourceCount ...
        PAnimationHierarchyPopulateArrays populate(controllers, count.timeControllerCount,
                                                   sources, count.dataSourceCount);
        root->visit(&populate, nullptr);

===============================================================================
*/
class PAnimationHierarchyPopulateArrays : public PAnimationHierarchyVisitContext {
public:
    PAnimationHierarchyPopulateArrays(PAnimationHierarchyNode** timeControllers, uint32_t timeCapacity,
                                      PAnimationHierarchyNode** dataSources, uint32_t sourceCapacity);

    bool enter(PAnimationHierarchyNode* node, void* argument) override;

    uint32_t timeControllerCount = 0;
    uint32_t dataSourceCount = 0;
    bool outOfMemory = false; // the index of listed nodes could not grow: the lists may repeat a node

private:
    struct List {
        PAnimationHierarchyNode** entries;
        uint32_t capacity;
        uint32_t* count;
    };
    void append(List& list, PAnimationHierarchyNode* node);

    List timeList;
    List sourceList;
    PAnimationNodeSet listed; // the nodes already in either list
};

/*
===============================================================================

    PAnimationHierarchyDetectLoops

    Finds a cycle: each visitor takes a new pass number from a global
    counter; enter stores it into the node's visit mark and goes on only
    when the mark was different before; leave sets the mark to the pass
    number - 1. A node reached again while still on the path therefore
    ends the walk with false.

        PAnimationHierarchyDetectLoops loops;
        const bool acyclic = root->visit(&loops, nullptr);

===============================================================================
*/
class PAnimationHierarchyDetectLoops : public PAnimationHierarchyVisitContext {
public:
    PAnimationHierarchyDetectLoops();

    bool enter(PAnimationHierarchyNode* node, void* argument) override;
    void leave(PAnimationHierarchyNode* node, void* argument) override;

    uint32_t getPass() const { return pass; }

private:
    uint32_t pass;
};

} // namespace VRDX
