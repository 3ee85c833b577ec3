#pragma once

#include <cstdint>

#include "engine/animation/PAnimationHierarchyNode.h"

namespace VRDX {

/*
===============================================================================

    PTimeController

    The clocks of animation networks. The base class is the engine-wide
    animation time itself: one float, 0 at program start, which the
    application advances once per frame (advanceGlobalTime) before the
    databases update their animation. Derived controllers transform the
    time of a parent controller, or the global time without one:

        PTimeIntervalController     a repeating interval, forwards or
                                    backwards
        PTimeScaleOffsetController  time x scale + offset

    A network asks getTime while an instance prepares a frame, on the
    driving thread; nothing is locked.

    Inputs and outputs: no inputs; one output of type time named "Time".
    A derived controller with a parent answers getParentController, which
    setParent and the fix-up use to refuse a parent chain that comes back
    to the controller (getTime would never end); a subclass of this system
    (the game's one-shot clock) overrides getTime and, for its own links,
    the input operations.

    Scene files: "TIMECONTROLLER" (under "ANIMATIONHIERARCHYNODE"), the
    object part only.

===============================================================================
*/
class PTimeController : public PAnimationHierarchyNode {
public:
    PTimeController(PDatabase* database, const char* id) : PAnimationHierarchyNode(database, id) {}

    PElementType* getType() const override { return &staticType; }

    virtual float getTime(); // the global time
    virtual PTimeController* getParentController() const { return nullptr; }

    uint32_t getInputCount() const override { return 0; }
    PObject* getInput(uint32_t) const override { return nullptr; }
    PResult setInput(uint32_t, PObject*, PLinkHandler*) override { return PE_OUT_OF_RANGE; }
    uint32_t getInputType(uint32_t) const override { return ANIMATION_CONNECTION_NONE; }
    PResult getInputName(uint32_t, char*, uint32_t) const override { return PE_OUT_OF_RANGE; }
    uint32_t getOutputType(uint32_t index) const override;
    PResult getOutputName(uint32_t index, char* buffer, uint32_t size) const override; // "Time"

    // 3 when the step is not a finite number >= 0 (the time stays); else the time grows by it.
    static PResult advanceGlobalTime(float step);
    static float getGlobalTime();
    static void setGlobalTime(float time); // for tests and tools; the game only advances it

    static PElementType staticType; // "TIMECONTROLLER"

protected:
    // For setParent of the derived classes: PE_INVALID_VALUE when the parent's chain reaches this
    // controller.
    PResult checkParent(const PTimeController* parent) const;
    // For their fix-up: PE_INVALID_VALUE when this controller's own parent chain comes back to it.
    PResult checkParentChain() const;
};

/*
===============================================================================

    PParentTimeController

    What the derived controllers share: one parent clock, input 0
    "Parent Time Controller" (a time controller), whose time they
    transform, the global time standing in while there is none. The
    parent is linked through the link handler and released with the
    controller; setParent and the fix-up refuse a chain that comes back.
    The subclasses load, save and copy their own values around it.

===============================================================================
*/
class PParentTimeController : public PTimeController {
public:
    ~PParentTimeController() override;

    PResult fixup() override; // PE_INVALID_VALUE for a parent chain that comes back here

    PTimeController* getParentController() const override { return parent; }

    uint32_t getInputCount() const override { return 1; }
    PObject* getInput(uint32_t index) const override;
    // PE_WRONG_TYPE for an object that is no time controller.
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    // PE_INVALID_VALUE when it would make a cycle.
    PResult setParent(PTimeController* controller, PLinkHandler* handler);

protected:
    PParentTimeController(PDatabase* database, const char* id) : PTimeController(database, id) {}

    // The parent's time, or the global time without parent.
    float getParentTime();
    // The parent link of the attribute, then the object part.
    PResult loadParentAndObject(PParser* parser, int32_t attributeParent);
    PResult saveParent(PParser* writer, int32_t attributeParent) const;
    // The copy's parent is this controller's.
    PResult copyParentInto(PParentTimeController* copy, PLinkHandler* handler) const;

private:
    PTimeController* parent = nullptr;
};

/*
===============================================================================

    PTimeIntervalController

    Maps the parent's time into [local base, local base + r) with r the
    magnitude of the local range, repeating: w is the remainder of
    (t - start) / r with the sign of the dividend, in double precision
    rounded to float, plus r when negative; the result is local base + w
    for a positive range and local base - w for a negative one (so it
    runs downwards). A range of 0 has no interval: the answer is the local
    base. start is a run-time offset, neither loaded nor saved.

    Input 0: "Parent Time Controller", a time controller (the parent).
    Scene files: "TIMEINTERVALCONTROLLER" (under "TIMECONTROLLER") with
    the required attributes parent (a link; an empty text is none),
    localBase and localRange, then the object part.

===============================================================================
*/
class PTimeIntervalController : public PParentTimeController {
public:
    PTimeIntervalController(PDatabase* database, const char* id) : PParentTimeController(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    float getTime() override;

    void setStartTime(float time) { start = time; }
    void setLocalBase(float base) { localBase = base; }
    void setLocalRange(float range) { localRange = range; }
    float getStartTime() const { return start; }
    float getLocalBase() const { return localBase; }
    float getLocalRange() const { return localRange; }

    // The mapping alone: parent time to local time.
    static float mapTime(float parentTime, float start, float localBase, float localRange);

    static PElementType staticType; // "TIMEINTERVALCONTROLLER"
    static int32_t attributeParent;
    static int32_t attributeLocalBase;
    static int32_t attributeLocalRange;

private:
    float start = 0.0f;
    float localBase = 0.0f;
    float localRange = 0.0f;
};

/*
===============================================================================

    PTimeScaleOffsetController

    The parent's time (or the global time) x scale + offset.

    Input 0: "Parent Time Controller". Scene files:
    "TIMESCALEOFFSETCONTROLLER" (under "TIMECONTROLLER") with the required
    attributes parent, scale and offset, then the object part.

===============================================================================
*/
class PTimeScaleOffsetController : public PParentTimeController {
public:
    PTimeScaleOffsetController(PDatabase* database, const char* id) : PParentTimeController(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    float getTime() override;

    void setScale(float value) { scale = value; }
    void setOffset(float value) { offset = value; }
    float getScale() const { return scale; }
    float getOffset() const { return offset; }

    static PElementType staticType; // "TIMESCALEOFFSETCONTROLLER"
    static int32_t attributeParent;
    static int32_t attributeScale;
    static int32_t attributeOffset;

private:
    float scale = 1.0f;
    float offset = 0.0f;
};

} // namespace VRDX
