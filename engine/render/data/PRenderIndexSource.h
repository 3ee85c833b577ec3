#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterfaceBound.h"

namespace VRDX {

struct PDataTypeInfo;

/*
===============================================================================

    PRenderIndexSource

    The indices of a piece of geometry, with its primitive, the range of
    vertex numbers they use (minimumIndex..maximumIndex, which drawing
    hands to the back end) and an optional primitive restart value. The
    format is a data type whose base type is "uint", "ushort" or "uchar"
    (32-, 16- or 8-bit indices); the restart value is compared at that
    width. The array is owned (allocated with localData, 128-byte aligned
    with 16 spare bytes) or the caller's (setExternalIndices).

    Scene files ("RENDERINDEXSOURCE"): primitive by name, the range, the
    restart value, count and format, the bound-object part, then with
    localData an "INDEXSOURCEDATA" child holding the indices. A source
    whose file gives no range (or an equal minimum and maximum) gets it
    computed from its indices. A non-zero count needs an index format.

    Usage: source->initialise(getDataTypeInfo(DATA_TYPE_USHORT), n,
    PRIMITIVE_TRIANGLES), fill getIndices(), updateIndexRange();
    source->draw(renderInterface, vertexCount).

===============================================================================
*/
class PRenderIndexSource : public PRenderInterfaceBound {
public:
    PRenderIndexSource(PDatabase* database, const char* id);
    ~PRenderIndexSource() override; // frees owned indices, releases every binding through its interface

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PRenderBinding* createBoundData(PRenderInterface* renderInterface) override;
    PRenderBinding* updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                    uint32_t dirty) override;
    void releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) override;
    PResult createLocalData() override; // initialise with the current format, count and primitive
    void discardLocalData() override;   // gives owned indices back through the local-data manager

    // PE_INVALID_VALUE unless the format is an index format; stores the primitive, resets the range, then
    // allocates (localData) or points at no external array.
    virtual PResult initialise(const PDataTypeInfo* format, uint32_t count, uint32_t primitive);
    // The caller's array (not owned), count and format; resets the range.
    virtual void setExternalIndices(uint32_t count, const PDataTypeInfo* format, void* indices);
    // Range 0, local data discarded, the "NULL" format, count, capacity and owned 0.
    virtual void clear();

    // With localData a new owned array of count indices (PE_OUT_OF_MEMORY keeping the old one); in every case
    // marks the bindings dirty and stores count and format.
    PResult allocateIndices(const PDataTypeInfo* format, uint32_t count);
    // minimumIndex and maximumIndex from the indices: PE_INSUFFICIENT_INFORMATION without indices,
    // PE_INVALID_VALUE for a format that is no index format or when every index is the restart value (the
    // range then stays).
    PResult updateIndexRange();
    // Prints every way in which the range or an index falls outside lowest..highest or the source's own
    // range; true when it printed nothing.
    bool checkIndexRange(uint32_t lowest, uint32_t highest) const;
    // Whether drawing reads only vertices below vertexCount: the range's maximum and every index (restart
    // values excepted) lie below it, in an index format. Without a local copy the range alone decides.
    bool fitsVertexCount(uint32_t vertexCount) const;
    // Count 0: the render interface's drawArrays over vertexCount vertices; else drawIndexSource.
    bool draw(PRenderInterface* renderInterface, uint32_t vertexCount);

    void setPrimitive(uint32_t value) { primitive = value; }
    void setRange(uint32_t minimum, uint32_t maximum) {
        minimumIndex = minimum;
        maximumIndex = maximum;
    }
    void setPrimitiveRestart(bool on, uint32_t value) {
        primitiveRestart = on ? 1 : 0;
        restartValue = value;
    }

    const PDataTypeInfo* getFormat() const { return format; }
    void* getIndices() const { return indices; }
    uint32_t getCount() const { return count; }
    uint32_t getCapacity() const { return capacity; }
    bool ownsIndices() const { return owned; }
    uint32_t getMinimumIndex() const { return minimumIndex; }
    uint32_t getMaximumIndex() const { return maximumIndex; }
    uint32_t getPrimitive() const { return primitive; }
    bool isPrimitiveRestart() const { return primitiveRestart != 0; }
    uint32_t getRestartValue() const { return restartValue; }

    static bool isIndexFormat(const PDataTypeInfo* format); // base type "uint", "ushort" or "uchar"

    static PElementType staticType;      // "RENDERINDEXSOURCE"
    static PElementType dataElementType; // "INDEXSOURCEDATA"
    static int32_t attributePrimitive;
    static int32_t attributeMinimumIndex;
    static int32_t attributeMaximumIndex;
    static int32_t attributePrimitiveRestart;
    static int32_t attributeFormat;
    static int32_t attributeCount;

protected:
    static constexpr size_t INDEX_ALIGNMENT = 128; // owned arrays: 128-byte aligned, 16 spare bytes
    static constexpr size_t INDEX_SPARE = 16;

    void freeIndices();
    bool scanIndexRange(uint32_t* lowest, uint32_t* highest) const;

    const PDataTypeInfo* format;
    void* indices = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool owned = false;
    uint32_t minimumIndex = 0;
    uint32_t maximumIndex = 0;
    uint32_t primitive = PRIMITIVE_NONE;
    uint32_t restartValue = 0xFFFFFFFFu;
    uint8_t primitiveRestart = 0;
};

} // namespace VRDX
