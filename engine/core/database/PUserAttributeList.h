#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/core/database/PUserAttribute.h"

namespace VRDX {

/*
===============================================================================

    PUserAttributeList

    A database object ("USERATTRIBUTELIST") that carries free-form typed
    values for tools and applications; other objects hold it as user data.
    It owns an array of PUserAttribute records. In scene files the list
    stores its record count, then its object part, then one empty
    "USERATTRIBUTE" child per record:

        <USERATTRIBUTELIST count="2" id="extra">
            <USERATTRIBUTE type="int" semantic="Weight" ivalue="3"/>
            <USERATTRIBUTE type="static" svalue="left hand"/>
        </USERATTRIBUTELIST>

    A bool is written as ivalue 0 or 1, a float as fvalue, a text as svalue, a
    vector as row0 and a matrix as row0 to row3 (floats 0-3, ..., 12-15).
    Loading stops at the first malformed record with PE_CORRUPT_DATA; the
    records not read stay "unknown". The array grows as records arrive (256 at
    first, then doubling up to count), so a count the file does not hold never
    allocates more than twice the records it does. A text lands inline or on
    the heap by its length, whatever name the file gave.

===============================================================================
*/
class PUserAttributeList : public PObject {
public:
    PUserAttributeList(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PUserAttributeList() override; // frees the records and their heap texts

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override; // PE_CORRUPT_DATA without count or on a malformed record
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // n fresh records keeping the first min(n, old count) old ones; PE_OUT_OF_MEMORY without memory (then
    // unchanged).
    PResult setAttributeCount(uint32_t n);
    uint32_t getAttributeCount() const { return count; }
    PUserAttribute* getAttribute(uint32_t index) const; // null past the end

    // One record from the current "USERATTRIBUTE" element; leaves the parser on the next element.
    PResult loadAttributes(PParser* parser, PUserAttribute* record);
    PResult saveAttributes(PParser* writer, const PUserAttribute& record) const;
    // The target gets this list's count and a copy of every record; PE_OUT_OF_MEMORY without memory.
    PResult copyAttributes(PUserAttributeList* target) const;

    // Registers "USERATTRIBUTELIST" and then "USERATTRIBUTE".
    static void registerTypes();

    static PElementType staticType; // "USERATTRIBUTELIST"
    static PElementType recordType; // "USERATTRIBUTE", the child element of each record
    static int32_t attributeCount;
    static int32_t attributeType;
    static int32_t attributeSemantic;
    static int32_t attributeIValue;
    static int32_t attributeFValue;
    static int32_t attributeSValue;
    static int32_t attributeRow0;
    static int32_t attributeRow1;
    static int32_t attributeRow2;
    static int32_t attributeRow3;

private:
    PUserAttribute* records = nullptr;
    uint32_t count = 0;
};

} // namespace VRDX
