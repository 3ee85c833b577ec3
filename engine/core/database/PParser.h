#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkProxy.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PBase.h"

namespace VRDX {

class PDatabase;
struct PDataTypeInfo;
class PStream;

/*
===============================================================================

    PParser

    The scene codec every object load and save talks to. A database load or
    save makes one codec of a concrete format on its stream; objects ask it
    for the attributes of the current element, walk their child elements
    with nextElement(true) (each child list ends with the pseudo element
    "/"), read and write data blocks, and write their elements in the order
    beginElement, attributes, then endEmptyElement or content + endElement.

    The value table: one slot per registered attribute (global index), laid
    out once by the constructor from the attribute registry, plus one
    presence mark per index telling whether the current element carried it
    (the index's mark equals the element's).
    A text's slot (4 KiB) is made on the text's first use: a file names a
    handful of the hundred-odd text attributes, and a table of them all
    would be half a megabyte mapped and unmapped on every load. A format
    fills a slot through takeSlot, marks it with setPresent, and calls
    clearPresence at every element start, which moves the element's mark
    on (the marks themselves are cleared only when that count wraps).
    getAttribute copies a value out; for a text attribute it
    hands out the address of the text inside the codec's slot, valid until
    an element carrying the same attribute is read or the codec goes.

    The type record is a plain class under PBase.

===============================================================================
*/
class PParser : public PBase {
public:
    static constexpr uint32_t TEXT_SLOT_SIZE = 4096;

    PParser(PStream* stream, PDatabase* database);
    ~PParser() override; // frees the value table and the text slots
    PParser(const PParser&) = delete;
    PParser& operator=(const PParser&) = delete;

    PElementType* getType() const override { return &staticType; }

    // Reading. getAttribute: false when the current element did not carry the attribute, when nothing is
    // registered under the index or its code has no value (PE_INSUFFICIENT_INFORMATION); else copies the
    // value out (a text: its address, as a const char*).
    // Inline: objects ask for each attribute they know as they load. 4-byte values, the most asked for, here;
    // texts and wider values through copyWideValue, kept out of line: inlined into a caller whose out is one
    // 4-byte value, its copies of 8 to 16 bytes (never reached there, as the registered code is the one the
    // caller registered the index with) drew GCC's overflow warnings at every such caller.
    bool getAttribute(int32_t index, void* out) const {
        if (index <= 0 || (uint32_t)index >= indexCount || block == nullptr || marks[index] != mark) {
            return false;
        }
        const uint8_t* slot = slots[index];
        const int32_t code = codeInTable(index);
        if (code == ATTRIBUTE_INT || code == ATTRIBUTE_FLOAT) {
            std::memcpy(out, slot, 4);
            return true;
        }
        return copyWideValue(code, slot, out);
    }
    // Texts only (attribute codes 2 and 7): the result of getAttribute; false for any other code. A link
    // code has no value in the table, so only a text present answers true: its slot.
    bool readStringAttribute(int32_t index, const char** text) const {
        if (index <= 0 || (uint32_t)index >= indexCount || block == nullptr || marks[index] != mark ||
            codeInTable(index) != ATTRIBUTE_TEXT) {
            return false;
        }
        *text = (const char*)slots[index];
        return true;
    }

    // The format's operations.
    virtual PResult writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) = 0;
    virtual PResult writeAttribute(int32_t index, int32_t typeCode, const void* value) = 0;
    virtual PResult readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) = 0;
    virtual PResult readHeader() = 0;
    virtual bool nextElement(bool stopAtEnd) = 0; // false at the end of the input or on a read error
    void skipChildElement(); // from a child element: past the end of its child list, onto the next element
    // A look ahead for callers that fetch early what they will need later: the text of the attribute on the
    // element ahead elements after the current one and its content (1: the next; the elements in between
    // are passed over with their content), where the codec holds those bytes already (length bytes, not
    // zero-terminated, valid until the reading moves on). False when it has none at hand; it never moves
    // the reading on nor reports damage, which the reading meets in its turn.
    virtual bool peekNextText(int32_t index, uint32_t ahead, const char** text, uint32_t* length) const;
    virtual PResult writeHeader(bool sizePass) = 0;
    virtual PResult writeFooter() = 0;
    virtual PResult beginElement(PElementType* type) = 0;
    virtual PResult endEmptyElement() = 0;
    virtual PResult endElement(PElementType* type) = 0;
    virtual PResult writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) = 0;

    // Writes a link member: the read-only proxy of the member.
    template <typename T> PResult writeLink(int32_t index, int32_t typeCode, const T* const* member) {
        return writeLink(index, typeCode, PConstLinkProxy<T>(member));
    }

    bool isValid() const { return block != nullptr; } // false when the value table could not be made
    PStream* getStream() const { return stream; }
    PDatabase* getDatabase() const { return database; }
    PElementType* getCurrentElement() const { return currentElement; }
    uint32_t getIndexCount() const { return indexCount; }

    static uint32_t getSlotSize(int32_t typeCode); // 0 for a code without slot
    static PElementType staticType;

protected:
    // For the formats. The slot of the attribute: null for an index without slot (registered after this
    // codec was made: the value is passed over); PE_OUT_OF_MEMORY when a text's slot cannot be made.
    PResult takeSlot(int32_t index, uint8_t** slot) {
        *slot = nullptr;
        if (index <= 0 || (uint32_t)index >= indexCount || block == nullptr) {
            return PE_NO_ERROR;
        }
        if (slots[index] == nullptr) {
            return makeTextSlot(index, slot);
        }
        *slot = slots[index];
        return PE_NO_ERROR;
    }
    void setPresent(int32_t index) {
        if (index > 0 && (uint32_t)index < indexCount && block != nullptr) {
            marks[index] = mark;
        }
    }
    // The slot and code of an index the table was made with, where the slot is there already (a text's is
    // made on its first value): one check for what codeOf, takeSlot and setPresent each check again. Null
    // otherwise, and the caller takes their road.
    uint8_t* madeSlot(int32_t index, int32_t* code) const {
        if (index <= 0 || (uint32_t)index >= indexCount || block == nullptr || codes[index] == 0) {
            return nullptr;
        }
        *code = codes[index];
        return slots[index];
    }
    // The slot and code for a value of the attribute, as both formats store one: madeSlot where the slot is
    // there, else codeOf and takeSlot. PE_CORRUPT_DATA for a code that holds no value; a null slot without
    // error for an index registered after this codec was made (the value is passed over).
    [[gnu::always_inline]] PResult valueSlot(int32_t index, uint8_t** slot, int32_t* code) {
        *slot = madeSlot(index, code);
        if (*slot == nullptr) {
            *code = codeOf(index);
            if (*code < ATTRIBUTE_INT || *code > ATTRIBUTE_FLOAT4) {
                return PE_CORRUPT_DATA;
            }
            return takeSlot(index, slot);
        }
        return *code < ATTRIBUTE_INT || *code > ATTRIBUTE_FLOAT4 ? PE_CORRUPT_DATA : PE_NO_ERROR;
    }
    // setPresent for an index whose slot madeSlot or takeSlot handed out (not null).
    void markPresent(int32_t index) {
        marks[index] = mark;
    }
    void clearPresence() {
        if (++mark == 0) {
            clearMarks();
        }
    }
    void setCurrentElement(PElementType* type) { currentElement = type; }
    // The attribute's registered code (a PAttributeType), 0 for none: from the codec's table where it has it.
    int32_t codeOf(int32_t index) const {
        if (index > 0 && (uint32_t)index < indexCount && block != nullptr) {
            return codeInTable(index);
        }
        return lookUpCode(index);
    }

    PStream* stream;
    PDatabase* database;
    PElementType* currentElement = nullptr;

private:
    // getAttribute's copy for a text (its address) and the values of two to four floats; false for other codes.
    [[gnu::noinline]] static bool copyWideValue(int32_t code, const uint8_t* slot, void* out);
    // codeOf for an index within the table, which the caller has checked.
    int32_t codeInTable(int32_t index) const { return codes[index] != 0 ? codes[index] : lookUpCode(index); }
    PResult makeTextSlot(int32_t index, uint8_t** slot); // a text's slot, made on its first value
    void clearMarks();                                   // every index unmarked, the mark back at 1
    static int32_t lookUpCode(int32_t index);            // the registry's code for the index, 0 for none

    uint8_t* block = nullptr; // the slots of the values that are not texts, presence marks, slot pointers,
                              // attribute codes
    uint8_t** slots = nullptr;
    uint32_t* marks = nullptr; // by index: the mark of the element that carried it last, 0 for none
    uint8_t* codes = nullptr; // each index's code as the codec was made, 0 where it had none then
    uint32_t mark = 1; // the current element's; 0 is no element's
    uint32_t indexCount = 0; // the attribute counter when the table was built
};

} // namespace VRDX
