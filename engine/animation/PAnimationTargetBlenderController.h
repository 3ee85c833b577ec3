#pragma once

#include <cstdint>

#include "engine/animation/PAnimationDataSource.h"

namespace VRDX {

/*
===============================================================================

    PAnimationOrvTargetBlenderController

    A pass-through node: its output is its input's.

    Input: 0 "Anim Data Source" (slot array), of this node's set. Scene
    files: "ANIMATIONORVTARGETBLENDERCONTROLLER" (under
    "ANIMATIONDATASOURCE") with the optional link attribute dataSource,
    then the data source part.

===============================================================================
*/
class PAnimationOrvTargetBlenderController : public PAnimationDataSource {
public:
    PAnimationOrvTargetBlenderController(PDatabase* database, const char* id)
        : PAnimationDataSource(database, id) {}
    ~PAnimationOrvTargetBlenderController() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    uint32_t getInputCount() const override { return 1; }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    // PE_INSUFFICIENT_DATA, PE_NOT_FOUND (checkSourceInput).
    PResult setDataSource(PAnimationDataSource* source, PLinkHandler* handler);
    PAnimationDataSource* getDataSource() const { return dataSource; }

    // Evaluation: copies its input; the prepared data lists the bound nodes' local matrices per slot.
    uint32_t getPreparedDataSize() const override;
    void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state) override;
    PAnimationKernel getKernel() const override;

    static PElementType staticType; // "ANIMATIONORVTARGETBLENDERCONTROLLER"
    static int32_t attributeDataSource;

private:
    PAnimationDataSource* dataSource = nullptr;
};

/*
===============================================================================

    PAnimationTargetBlenderController

    The root of a network: it computes nothing and applies the final slot
    buffer to the bound targets of the network instance: node local
    matrices, cameras, light colours, shader instance parameters, one
    weight of a morph weights object ("MorphTargetWeight1" on a "#id#n"
    name: weight n) and the "weights" parameter of a modifier network
    instance ("MorphTargetWeight2" to "MorphTargetWeight4"). It has no
    outputs (count 0, output null, type none, PE_OUT_OF_RANGE for a name).

    Input: 0 "Anim Data Source" (slot array), of this node's set. Scene
    files: "ANIMATIONTARGETBLENDERCONTROLLER" (under
    "ANIMATIONDATASOURCE") with the required link attribute dataSource,
    then the data source part.

===============================================================================
*/
class PAnimationTargetBlenderController : public PAnimationDataSource {
public:
    PAnimationTargetBlenderController(PDatabase* database, const char* id)
        : PAnimationDataSource(database, id) {}
    ~PAnimationTargetBlenderController() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    uint32_t getOutputCount() const override { return 0; }
    PObject* getOutput(uint32_t) const override { return nullptr; }
    uint32_t getOutputType(uint32_t) const override { return ANIMATION_CONNECTION_NONE; }
    PResult getOutputName(uint32_t, char*, uint32_t) const override { return PE_OUT_OF_RANGE; }
    uint32_t getInputCount() const override { return 1; }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    // PE_INSUFFICIENT_DATA, PE_NOT_FOUND (checkSourceInput).
    PResult setDataSource(PAnimationDataSource* source, PLinkHandler* handler);
    PAnimationDataSource* getDataSource() const { return dataSource; }

    // Writes buffer 0 of the instance into the bound targets (see PAnimationTargetApply.cpp); runs on the
    // worker that evaluates the instance. PE_NULL_POINTER without an instance.
    virtual PResult applyToTargets(PAnimationNetworkInstance* instance, PAnimationSlotValue* const* buffers);

    static PElementType staticType; // "ANIMATIONTARGETBLENDERCONTROLLER"
    static int32_t attributeDataSource;

private:
    PAnimationDataSource* dataSource = nullptr;
};

/*
===============================================================================

    PAnimationTargetBlenderMorphTarget

    The root of a morph-weight network: writes the morph weight slots into
    the "weights" parameter of modifier network instances. No fields of
    its own; scene files: "ANIMATIONTARGETBLENDERMORPHTARGET" (under
    "ANIMATIONTARGETBLENDERCONTROLLER").

===============================================================================
*/
class PAnimationTargetBlenderMorphTarget : public PAnimationTargetBlenderController {
public:
    PAnimationTargetBlenderMorphTarget(PDatabase* database, const char* id)
        : PAnimationTargetBlenderController(database, id) {}

    PElementType* getType() const override { return &staticType; }

    // PE_INSUFFICIENT_INFORMATION unless the instance is a morph-target instance.
    PResult applyToTargets(PAnimationNetworkInstance* instance, PAnimationSlotValue* const* buffers) override;

    static PElementType staticType; // "ANIMATIONTARGETBLENDERMORPHTARGET"
};

} // namespace VRDX
