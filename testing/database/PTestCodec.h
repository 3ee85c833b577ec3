#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/database/PParser.h"

namespace VRDX::Testing {

/*
===============================================================================

    PTestCodec

    An in-memory scene codec for tests. Reading: the test scripts the
    elements the reader meets, each element followed by its children and
    then end() for the end of its child list:

        codec.element("TESTOBJECT").text(PObject::attributeId, "a").number(PTestObject::attributeValue, 3);
        codec.element("USERDATA").text(PObject::attributeObject, "#b");
        codec.end();                            // end of USERDATA's (empty) child list
        codec.end();                            // end of TESTOBJECT's child list

    A data element carries its content as bytes in memory order, which
    readValues hands out: codec.element("TRANSFORM").data(matrix, 64).

    Writing: every writer call is appended to log as one line ("begin
    TESTOBJECT", "attr 2 id=a", "link link=#b", "endEmpty", "end
    TESTOBJECT", "values float 2: 1 0.5", ...). A link is written as "#id" into the codec's
    database, "name#id" into another database, and as the requested text
    (getLinkString) while the member is empty.

===============================================================================
*/
class PTestCodec : public PParser {
public:
    explicit PTestCodec(PDatabase* database) : PParser(nullptr, database) {}

    // Script.
    PTestCodec& element(const char* typeName);
    PTestCodec& text(int32_t index, const char* value);
    PTestCodec& number(int32_t index, int32_t value);
    PTestCodec& real(int32_t index, float value);
    PTestCodec& floats(int32_t index, const float* values, uint32_t count);
    PTestCodec& data(const void* bytes, size_t size);
    PTestCodec& end();

    bool nextElement(bool stopAtEnd) override;
    PResult readHeader() override { return PE_NO_ERROR; }
    PResult readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) override; // 17 short

    PResult writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) override;
    PResult writeAttribute(int32_t index, int32_t typeCode, const void* value) override;
    PResult writeHeader(bool sizePass) override;
    PResult writeFooter() override;
    PResult beginElement(PElementType* type) override;
    PResult endEmptyElement() override;
    PResult endElement(PElementType* type) override;
    PResult writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) override;

    std::string log;

private:
    struct Value {
        int32_t index;
        int32_t typeCode;
        std::string text;
        float numbers[4];
        uint32_t count;
    };
    struct Event {
        std::string typeName; // empty: the end of a child list
        std::vector<Value> values;
        std::vector<uint8_t> bytes;
    };

    std::vector<Event> script;
    size_t position = 0;
    const Event* current = nullptr; // the element the reader stands on
    int32_t openElements = 0;
};

} // namespace VRDX::Testing
