#pragma once

#include <cstdint>

#include "engine/core/platform/PArray.h"
#include "engine/core/database/PObject.h"
#include "engine/scene/math/PMatrix4.h"

namespace VRDX {

/*
===============================================================================

    PSkeleton

    The bind pose of a skinned mesh: one inverse bind matrix per joint, in
    the order of the skin node's joint list (PSkinNode). It is a plain
    database object, not a node; the skin node links to it, and its
    matrix count must equal the skin's joint count.

    setMatrixCount keeps the matrices below the new count and sets those
    above the old one to identity; lowering the count keeps the array's
    capacity.

        PSkeleton* skeleton = database->createObject<PSkeleton>("rig", &result);
        result = skeleton->setMatrixCount(3);
        result = skeleton->setInverseBindMatrix(1, inverseOfBindWorld);

    Scene files: SKELETON (an object element) with matrixCount, the object
    part, then matrixCount INVERSEBINDMATRIX elements of 16 floats each,
    column-major. The matrices are stored as they arrive, so a count that
    claims more than the file holds never makes the load allocate more
    than twice what it read.

===============================================================================
*/
class PSkeleton : public PObject {
public:
    PSkeleton(PDatabase* database, const char* id) : PObject(database, id) {}

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PResult setMatrixCount(uint32_t count);                          // PE_OUT_OF_MEMORY, nothing changed
    PResult setInverseBindMatrix(uint32_t index, const PMatrix4& matrix); // PE_OUT_OF_RANGE at or beyond the count
    uint32_t getMatrixCount() const { return (uint32_t)matrices.size(); }
    const PMatrix4* getInverseBindMatrix(uint32_t index) const; // null at or beyond the count
    const PMatrix4* getInverseBindMatrices() const { return matrices.data(); }

    static PElementType staticType;        // "SKELETON"
    static PElementType inverseBindType;   // "INVERSEBINDMATRIX": 16 floats
    static int32_t attributeMatrixCount;

private:
    PArray<PMatrix4> matrices;
};

} // namespace VRDX
