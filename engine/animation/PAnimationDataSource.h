#pragma once

#include <cstdint>

#include "engine/animation/PAnimationHierarchyNode.h"
#include "engine/animation/PAnimationSlot.h"
#include "engine/core/database/PLinkHandler.h"

namespace VRDX {

class PAnimationNetworkInstance;
class PAnimationSet;
class PTimeController;

/*
    The kernel of a data source: a plain function over prepared data and slot buffers that runs on a
    worker or on the updating thread and touches no engine object.
        output      the entry of the instance's buffer pointers that points at this node's output buffer
                    (cleared to zero)
        inputs      inputCount addresses of buffer pointer entries, one per data-source input, in order
        prepared    what prepare answered this frame
        state       this node's state block in the instance
        slotInfo    the set's slot table
    The answer is ignored.
*/
typedef uint32_t (*PAnimationKernel)(PAnimationSlotValue** output, PAnimationSlotValue** const* inputs,
                                     uint32_t inputCount, const void* prepared, void* state,
                                     const PAnimationSlotInfo* slotInfo);

/*
===============================================================================

    PAnimationDataSource

    The base of the nodes that produce slot buffers: every data source
    links the animation set (PAnimationSet) whose slot table its output
    follows, and every data source of one network links the same set.
    Output: one, the node itself, of type slot array, named "Slot Array".

    The evaluation asks a data source, per network instance: the bytes of
    state it keeps from frame to frame, an upper bound of the data its
    prepare step hands to the kernel, the source bytes one evaluation
    reads, the prepare step itself (on the driving thread, data from the
    per-frame scratch memory) and its kernel. The base needs nothing and
    computes nothing.

    Data-source inputs are checked when linked (checkSourceInput):
    PE_INSUFFICIENT_DATA without a set of this node, PE_NOT_FOUND when the
    source's set is another object; null always unlinks.

    Scene files: "ANIMATIONDATASOURCE" (abstract, under
    "ANIMATIONHIERARCHYNODE") with the required link attribute
    animationSet, then the object part. A clone relinks the set.

===============================================================================
*/
class PAnimationDataSource : public PAnimationHierarchyNode {
public:
    PAnimationDataSource(PDatabase* database, const char* id) : PAnimationHierarchyNode(database, id) {}
    ~PAnimationDataSource() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PObject* getOutput(uint32_t index) const override; // this node for 0, else null
    uint32_t getOutputType(uint32_t index) const override;
    PResult getOutputName(uint32_t index, char* buffer, uint32_t size) const override; // "Slot Array"

    // Evaluation.
    virtual uint32_t getStateSize() const { return 0; }
    virtual uint32_t getPreparedDataSize() const { return 0; }
    virtual uint32_t getJobInputSize() const { return 0; }
    virtual void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state);
    virtual PAnimationKernel getKernel() const { return nullptr; }

    PResult setAnimationSet(PAnimationSet* set, PLinkHandler* handler); // no checks
    PAnimationSet* getAnimationSet() const { return animationSet; }
    // PE_NO_ERROR when the source may feed this node (null always may), PE_INSUFFICIENT_DATA without a set
    // here, PE_NOT_FOUND for another set.
    PResult checkSourceInput(const PAnimationDataSource* source) const;

    static PElementType staticType; // "ANIMATIONDATASOURCE"
    static int32_t attributeAnimationSet;

protected:
    // Links a data-source input member to the object (a data source; null unlinks): PE_WRONG_TYPE for an
    // object of another kind, else checkSourceInput's answer; nothing changes on a failure.
    PResult linkSourceInput(PAnimationDataSource** member, PObject* object, PLinkHandler* handler);
    // Links a time-controller member to the object (a time controller; null unlinks); PE_WRONG_TYPE for
    // another kind.
    PResult linkTimeController(PTimeController** member, PObject* object, PLinkHandler* handler);

    // The clone links the source's data-source input when their sets agree (the clone's set is the
    // input's set); otherwise the clone's input stays empty. For copyInto of the derived classes.
    template <typename T>
    PResult relinkSourceInput(PAnimationDataSource* clone, T* input, T** cloneMember,
                              PLinkHandler* handler) const;

private:
    PAnimationSet* animationSet = nullptr;
};

template <typename T>
PResult PAnimationDataSource::relinkSourceInput(PAnimationDataSource* clone, T* input, T** cloneMember,
                                                PLinkHandler* handler) const {
    if (input == nullptr || input->getAnimationSet() != clone->getAnimationSet()) {
        return PE_NO_ERROR;
    }
    return PLinkHandler::setLink<T>(handler, clone, input, cloneMember);
}

} // namespace VRDX
