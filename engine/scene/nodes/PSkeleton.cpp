/*
 * Stores a skeleton's inverse bind matrices in one growable array and moves them to and from scene
 * files and copies. The file form is the matrix count, the object part, then one INVERSEBINDMATRIX
 * element of 16 floats per matrix; load and save must agree on that order.
 */
#include "engine/scene/nodes/PSkeleton.h"

#include "engine/core/database/PParser.h"
#include "engine/core/types/PDataTypeInfo.h"

namespace VRDX {

int32_t PSkeleton::attributeMatrixCount = 0;

static const PAttributeDescriptor skeletonAttributes[] = {
    {"matrixCount", &PSkeleton::attributeMatrixCount, ATTRIBUTE_INT},
};

PElementType PSkeleton::staticType("SKELETON", &PObject::createFunction<PSkeleton>, &PObject::staticType,
                                   skeletonAttributes);
PElementType PSkeleton::inverseBindType("INVERSEBINDMATRIX", nullptr, nullptr, nullptr, 0);

// Shrinking keeps the leading matrices, and growing keeps all of them and fills the new places
// with identity: going from 3 to 5 sets indices 3 and 4.
PResult PSkeleton::setMatrixCount(uint32_t count) {
    const size_t old = matrices.size();
    if (count <= old) {
        matrices.truncate(count);
        return PE_NO_ERROR;
    }
    if (!matrices.reserve(count)) {
        return PE_OUT_OF_MEMORY;
    }
    // The room was reserved above, so this extend needs no check for null.
    PMatrix4* added = matrices.extend(count - old);
    for (size_t i = 0; i < count - old; i++) {
        added[i] = PMatrix4::identity();
    }
    return PE_NO_ERROR;
}

PResult PSkeleton::setInverseBindMatrix(uint32_t index, const PMatrix4& matrix) {
    if (index >= matrices.size()) {
        return PE_OUT_OF_RANGE;
    }
    matrices[index] = matrix;
    return PE_NO_ERROR;
}

const PMatrix4* PSkeleton::getInverseBindMatrix(uint32_t index) const {
    // The pointer leads into the array's own storage, so it must not be kept across a call that
    // grows or shortens the array.
    return index < matrices.size() ? &matrices[index] : nullptr;
}

// The matrices follow the object part; each one is stored as it arrives (the array doubles), so the claimed
// count only decides how many elements must be there.
PResult PSkeleton::load(PParser* parser) {
    int32_t claimed = 0;
    if (!parser->getAttribute(attributeMatrixCount, &claimed)) {
        return PE_CORRUPT_DATA;
    }
    matrices.truncate(0);
    PResult result = PObject::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }
    const PDataTypeInfo* floatType = getDataTypeInfo(DATA_TYPE_FLOAT);
    // A negative count becomes a very large one, -1 turning into 4294967295, so the load ends with
    // PE_CORRUPT_DATA once the matrix elements run out. A load that fails midway keeps the
    // matrices stored so far.
    for (uint32_t i = 0; i < (uint32_t)claimed; i++) {
        if (parser->getCurrentElement() != &inverseBindType) {
            return PE_CORRUPT_DATA;
        }
        PMatrix4* matrix = matrices.extend(1);
        if (matrix == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        *matrix = PMatrix4::identity();
        result = parser->readValues(floatType, matrix->getData(), 16);
        if (result != PE_NO_ERROR) {
            return result;
        }
        // Moves past this element, so that the check at the top of the loop sees the next one.
        parser->skipChildElement();
    }
    return PE_NO_ERROR;
}

PResult PSkeleton::save(PParser* writer) const {
    const int32_t count = (int32_t)matrices.size();
    PResult result = writer->writeAttribute(attributeMatrixCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    const PDataTypeInfo* floatType = getDataTypeInfo(DATA_TYPE_FLOAT);
    // The first error ends the loop, and an element that could not be begun is not ended.
    for (size_t i = 0; i < matrices.size() && result == PE_NO_ERROR; i++) {
        result = writer->beginElement(&inverseBindType);
        if (result == PE_NO_ERROR) {
            result = writer->writeValues(floatType, matrices[i].getData(), 16);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endElement(&inverseBindType);
        }
    }
    return result;
}

PResult PSkeleton::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    PSkeleton* clone = static_cast<PSkeleton*>(target);
    result = clone->setMatrixCount(getMatrixCount());
    // If the clone could not be resized the loop does not run, so no index past its array is
    // written.
    for (uint32_t i = 0; i < getMatrixCount() && result == PE_NO_ERROR; i++) {
        clone->matrices[i] = matrices[i];
    }
    return result;
}

} // namespace VRDX
