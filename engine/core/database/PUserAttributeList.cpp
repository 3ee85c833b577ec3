/*
 * Reads, writes and copies a list of typed records. load takes the count, leaves the object part
 * to PObject::load, then passes one child element per record to loadAttributes while
 * setAttributeCount grows the array; save writes the same order back through saveAttributes. Both
 * directions name attributes by the handles that the two descriptor tables tie to their texts.
 * copyInto runs the base copy first and then duplicates the records.
 */
#include "engine/core/database/PUserAttributeList.h"

#include <new>

#include "engine/core/database/PParser.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

// A count of 1000 gives arrays of 256, 512 and then 1000 records during a load.
static const uint32_t LOAD_BATCH = 256;

int32_t PUserAttributeList::attributeCount = 0;
int32_t PUserAttributeList::attributeType = 0;
int32_t PUserAttributeList::attributeSemantic = 0;
int32_t PUserAttributeList::attributeIValue = 0;
int32_t PUserAttributeList::attributeFValue = 0;
int32_t PUserAttributeList::attributeSValue = 0;
int32_t PUserAttributeList::attributeRow0 = 0;
int32_t PUserAttributeList::attributeRow1 = 0;
int32_t PUserAttributeList::attributeRow2 = 0;
int32_t PUserAttributeList::attributeRow3 = 0;

static const PAttributeDescriptor listAttributes[] = {
    {"count", &PUserAttributeList::attributeCount, ATTRIBUTE_INT},
};
// Several types share an attribute: ivalue serves bool and int, svalue both text types, and row0
// the vector and the first matrix row.
static const PAttributeDescriptor recordAttributes[] = {
    {"type", &PUserAttributeList::attributeType, ATTRIBUTE_TEXT},
    {"semantic", &PUserAttributeList::attributeSemantic, ATTRIBUTE_TEXT},
    {"ivalue", &PUserAttributeList::attributeIValue, ATTRIBUTE_INT},
    {"fvalue", &PUserAttributeList::attributeFValue, ATTRIBUTE_FLOAT},
    {"svalue", &PUserAttributeList::attributeSValue, ATTRIBUTE_TEXT},
    {"row0", &PUserAttributeList::attributeRow0, ATTRIBUTE_FLOAT4},
    {"row1", &PUserAttributeList::attributeRow1, ATTRIBUTE_FLOAT4},
    {"row2", &PUserAttributeList::attributeRow2, ATTRIBUTE_FLOAT4},
    {"row3", &PUserAttributeList::attributeRow3, ATTRIBUTE_FLOAT4},
};

PElementType PUserAttributeList::staticType("USERATTRIBUTELIST", &PObject::createFunction<PUserAttributeList>,
                                            &PObject::staticType, listAttributes);
// Has no create function, since a record is not an object of its own: loadAttributes reads the
// element into a slot of the list's array.
PElementType PUserAttributeList::recordType("USERATTRIBUTE", nullptr, nullptr, recordAttributes);

// Pointers, not copies, so that the matrix loops use the handles' values at the time of the call
// and not the zeros they start with.
static const int32_t* const rowAttributes[4] = {
    &PUserAttributeList::attributeRow0,
    &PUserAttributeList::attributeRow1,
    &PUserAttributeList::attributeRow2,
    &PUserAttributeList::attributeRow3,
};

void PUserAttributeList::registerTypes() {
    staticType.registerType();
    recordType.registerType();
}

// The records were built by placement new in raw memory, so their destructors are called by hand
// before the block is freed.
static void destroyRecords(PUserAttribute* records, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        records[i].~PUserAttribute();
    }
    PMemory::free(records);
}

PUserAttributeList::~PUserAttributeList() {
    destroyRecords(records, count);
}

// The pointer holds until the next setAttributeCount, which moves the records to another array.
PUserAttribute* PUserAttributeList::getAttribute(uint32_t index) const {
    return index < count ? &records[index] : nullptr;
}

// Builds the new array completely before it touches the old one, so a failed allocation changes
// nothing. With n = 0 the list ends with a null array.
PResult PUserAttributeList::setAttributeCount(uint32_t n) {
    PUserAttribute* fresh = nullptr;
    if (n != 0) {
        fresh = (PUserAttribute*)PMemory::allocate((size_t)n * sizeof(PUserAttribute));
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        for (uint32_t i = 0; i < n; i++) {
            new (&fresh[i]) PUserAttribute();
        }
    }
    for (uint32_t i = 0; i < n && i < count; i++) {
        // Moving passes heap texts on without copying, and leaves the old records empty for
        // destroyRecords.
        fresh[i].moveFrom(records[i]);
    }
    destroyRecords(records, count);
    records = fresh;
    count = n;
    return PE_NO_ERROR;
}

// The count comes from the file, so the records are made as the file delivers them: the array starts at
// LOAD_BATCH records at most and doubles when full. A list that stops early keeps its full count when it
// claimed no more than LOAD_BATCH records; a count the file does not hold never costs more than twice the
// records it does.
PResult PUserAttributeList::load(PParser* parser) {
    int32_t n = 0;
    if (!parser->getAttribute(attributeCount, &n)) {
        return PE_CORRUPT_DATA;
    }
    // A negative count becomes a very large one here; the array still starts at 256 records, and
    // the loop ends at the first step that fails.
    const uint32_t wanted = (uint32_t)n;
    PResult result = PObject::load(parser);
    if (result == PE_NO_ERROR) {
        result = setAttributeCount(umin(wanted, LOAD_BATCH));
    }
    for (uint32_t i = 0; i < wanted && result == PE_NO_ERROR; i++) {
        if (i == count) {
            // The product is made in 64 bits because doubling 0x80000000 records in 32 bits would
            // give 0.
            result = setAttributeCount((uint32_t)umin((uint64_t)wanted, (uint64_t)count * 2));
        }
        if (result == PE_NO_ERROR) {
            // The address is taken after any growth, since growing replaces the array.
            result = loadAttributes(parser, &records[i]);
        }
    }
    return result;
}

// Reads the type name first, as it decides which value attributes must be present. The semantic is
// set before the value, so a record whose value is missing keeps its old value but may already
// carry the new tag.
PResult PUserAttributeList::loadAttributes(PParser* parser, PUserAttribute* record) {
    if (parser->getCurrentElement() != &recordType) {
        return PE_CORRUPT_DATA;
    }
    const char* text = nullptr;
    if (!parser->readStringAttribute(attributeType, &text)) {
        return PE_CORRUPT_DATA;
    }
    const uint32_t type = PUserAttribute::findType(text);
    // Only names outside the table are rejected; "unknown" is a valid type and reaches the default
    // case, where no value is read.
    if (type == USER_ATTRIBUTE_TYPE_COUNT) {
        return PE_CORRUPT_DATA;
    }
    // A missing or empty semantic is no error and leaves the record's tag alone.
    if (parser->readStringAttribute(attributeSemantic, &text) && text[0] != '\0') {
        PUserAttributeSemantic* semantic = PUserAttributeSemantic::findOrCreate(text);
        if (semantic == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        record->setSemantic(semantic);
    }

    PResult result = PE_NO_ERROR;
    int32_t number = 0;
    float numbers[16];
    switch (type) {
    case USER_ATTRIBUTE_BOOL:
        if (!parser->getAttribute(attributeIValue, &number)) {
            return PE_CORRUPT_DATA;
        }
        // Any number but 0 counts as true, so an ivalue of 5 is saved again as 1.
        result = record->setBool(number != 0);
        break;
    case USER_ATTRIBUTE_INT:
        if (!parser->getAttribute(attributeIValue, &number)) {
            return PE_CORRUPT_DATA;
        }
        result = record->setInt(number);
        break;
    case USER_ATTRIBUTE_FLOAT:
        if (!parser->getAttribute(attributeFValue, &numbers[0])) {
            return PE_CORRUPT_DATA;
        }
        result = record->setFloat(numbers[0]);
        break;
    case USER_ATTRIBUTE_STATIC:
    case USER_ATTRIBUTE_DYNAMIC:
        if (!parser->readStringAttribute(attributeSValue, &text)) {
            return PE_CORRUPT_DATA;
        }
        // setString picks the storage, so a short text marked "dynamic" becomes "static" and is
        // saved under that name.
        result = record->setString(text);
        break;
    case USER_ATTRIBUTE_VECTOR:
        if (!parser->getAttribute(attributeRow0, numbers)) {
            return PE_CORRUPT_DATA;
        }
        result = record->setVector(numbers[0], numbers[1], numbers[2], numbers[3]);
        break;
    case USER_ATTRIBUTE_MATRIX:
        for (uint32_t row = 0; row < 4; row++) {
            if (!parser->getAttribute(*rowAttributes[row], &numbers[row * 4])) {
                return PE_CORRUPT_DATA;
            }
        }
        // Reached only when all four rows were read, so a matrix is never stored in part.
        result = record->setMatrix(numbers);
        break;
    default:
        break;
    }
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Runs for "unknown" records too, so that the next loadAttributes call finds the following
    // element.
    parser->skipChildElement(); // the record's child list is empty
    return PE_NO_ERROR;
}

PResult PUserAttributeList::save(PParser* writer) const {
    const int32_t n = (int32_t)count;
    // The count goes out before the object part because load asks for it before it calls
    // PObject::load.
    PResult result = writer->writeAttribute(attributeCount, ATTRIBUTE_INT, &n);
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        result = saveAttributes(writer, records[i]);
    }
    return result;
}

PResult PUserAttributeList::saveAttributes(PParser* writer, const PUserAttribute& record) const {
    PResult result = writer->beginElement(&recordType);
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(attributeType, ATTRIBUTE_TEXT,
                                        PUserAttribute::getTypeName(record.getType()));
    }
    const PUserAttributeSemantic* semantic = record.getSemantic();
    // A tag without a name is left out, and the record then loads without a semantic.
    if (result == PE_NO_ERROR && semantic != nullptr && semantic->getName() != nullptr) {
        result = writer->writeAttribute(attributeSemantic, ATTRIBUTE_TEXT, semantic->getName());
    }
    if (result != PE_NO_ERROR) {
        return result;
    }

    int32_t number = 0;
    const char* text = nullptr;
    switch (record.getType()) {
    case USER_ATTRIBUTE_BOOL:
        number = record.getBool() ? 1 : 0;
        result = writer->writeAttribute(attributeIValue, ATTRIBUTE_INT, &number);
        break;
    case USER_ATTRIBUTE_INT:
        number = record.getInt();
        result = writer->writeAttribute(attributeIValue, ATTRIBUTE_INT, &number);
        break;
    case USER_ATTRIBUTE_FLOAT: {
        const float real = record.getFloat();
        result = writer->writeAttribute(attributeFValue, ATTRIBUTE_FLOAT, &real);
        break;
    }
    case USER_ATTRIBUTE_STATIC:
    case USER_ATTRIBUTE_DYNAMIC:
        (void)record.getString(&text);
        // The text is set here, since getString succeeds for both types that reach this case.
        result = writer->writeAttribute(attributeSValue, ATTRIBUTE_TEXT, text);
        break;
    case USER_ATTRIBUTE_VECTOR:
        result = writer->writeAttribute(attributeRow0, ATTRIBUTE_FLOAT4, record.getVector());
        break;
    case USER_ATTRIBUTE_MATRIX:
        for (uint32_t row = 0; row < 4 && result == PE_NO_ERROR; row++) {
            result =
                writer->writeAttribute(*rowAttributes[row], ATTRIBUTE_FLOAT4, record.getMatrix() + row * 4);
        }
        break;
    default:
        break;
    }
    // After a failed write the element is not ended; the error goes up and stops the loop in save.
    return result == PE_NO_ERROR ? writer->endEmptyElement() : result;
}

// The target must be a PUserAttributeList, as the cast does not check it.
PResult PUserAttributeList::copyInto(PObject* target, PLinkHandler* handler) const {
    const PResult result = PObject::copyInto(target, handler);
    return result == PE_NO_ERROR ? copyAttributes(static_cast<PUserAttributeList*>(target)) : result;
}

// If a heap text cannot be copied, the target keeps the new count: the records before it are
// copies, and the rest hold what setAttributeCount left in them.
PResult PUserAttributeList::copyAttributes(PUserAttributeList* target) const {
    PResult result = target->setAttributeCount(count);
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        result = target->records[i].copyFrom(records[i]);
    }
    return result;
}

} // namespace VRDX
