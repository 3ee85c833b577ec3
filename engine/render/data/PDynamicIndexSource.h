#pragma once

#include "engine/render/data/PRenderIndexSource.h"

namespace VRDX {

/*
===============================================================================

    PDynamicIndexSource

    An index source whose indices its producer (a modifier network output)
    supplies and changes at run time. It never has per-interface buffers:
    render interfaces draw its indices from the producer's memory as they
    stand at draw time, so it makes no binding and keeps no local copy of
    its own. initialise only records format, count and primitive. In scene
    files ("DYNAMICINDEXSOURCE") it reads and writes like an index source.

===============================================================================
*/
class PDynamicIndexSource : public PRenderIndexSource {
public:
    PDynamicIndexSource(PDatabase* database, const char* id) : PRenderIndexSource(database, id) {}

    PElementType* getType() const override { return &staticType; }

    PRenderBinding* createBoundData(PRenderInterface* renderInterface) override; // none
    PRenderBinding* updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                    uint32_t dirty) override;                                   // none
    void releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) override; // nothing
    PResult createLocalData() override;                                                         // 0
    void discardLocalData() override;                                                           // nothing

    // Stores the three without a check or an allocation and marks the bindings dirty.
    PResult initialise(const PDataTypeInfo* format, uint32_t count, uint32_t primitive) override;

    static PElementType staticType; // "DYNAMICINDEXSOURCE"
};

} // namespace VRDX
