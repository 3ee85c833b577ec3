#pragma once

#include <cstdint>

#include "engine/core/database/PParser.h"
#include "engine/core/database/PXMLText.h"

namespace VRDX {

/*
===============================================================================

    PXMLParser

    The text scene codec. A file is the declaration line, then the root
    element VRDXFILE, whose version attribute is the engine version, with
    the database's elements inside as the object saves write them:

        <?xml version="1.0" encoding="ISO-8859-1" standalone="yes" ?>
        <VRDXFILE version="2.2.0.0" >
        <VRDXDATABASE creator="me" ... up="0.000000000e+00 1.000000000e+00 0.000000000e+00" >
        <TYPEINFO typeName="TESTOBJECT" typeCount="1"  />
        <LIBRARY type="TESTOBJECT" >
        <TESTOBJECT value="7" id="a" >
        </TESTOBJECT>
        </LIBRARY>
        </VRDXDATABASE>
        </VRDXFILE>

    A start tag is "<", the name and a blank, then name="value" and a blank
    per attribute. An element without content ends with " />"; one with
    content closes its start tag with ">" and a line feed, and its end tag
    follows its children, or directly its data. Data values are each
    followed by a blank, 8 floats, 16 integers or 32 hexadecimal bytes to a
    line; char data is one quoted run of exactly the bytes asked for.
    Numbers are written and read as the C locale has them, whatever the
    process locale is. Texts (attribute values, links and char data) are
    written with '&' '<' '>' '"' tab, line feed and carriage return as
    character references, and read back with every reference decoded
    (PXMLText.h), so any text round-trips and the file is well-formed XML;
    char data counts its decoded bytes.

    The reader is a tokenizer for exactly that form: no comments or
    entities beyond character references. Elements whose names are not
    registered are skipped with
    everything inside them, attributes the element's type does not have are
    ignored. It counts the elements still open, so a file that ends inside one
    is short (PE_INSUFFICIENT_DATA); a token longer than MAX_TOKEN_BYTES, an
    end tag with nothing open, an attribute registered with a type that has
    no text form, or an integer (attribute or data value) with anything but
    white space around its sign and digits is corrupt (PE_CORRUPT_DATA). After the first failure
    nextElement answers false for good, and getReadResult tells why (0 at a
    clean end).

    The writer makes one pass (the size-pass flag of writeHeader is not
    used); a start tag is open, waiting for its attributes, while the
    current element is set.

===============================================================================
*/
class PXMLParser : public PParser {
public:
    static constexpr uint32_t TOKEN_BUFFER_START = 2048;
    static constexpr uint32_t MAX_TOKEN_BYTES = 1u << 20;

    PXMLParser(PStream* stream, PDatabase* database);
    ~PXMLParser() override;

    PElementType* getType() const override { return &staticType; }
    bool hasTokenBuffer() const { return token != nullptr; } // false when memory ran out at construction

    // Reading. readHeader: PE_CORRUPT_DATA unless the file starts (after an optional byte order mark) with
    // the declaration and VRDXFILE. readValues: PE_NULL_POINTER null type or destination, PE_INVALID_VALUE a
    // type whose sizes do not match its base type, PE_CORRUPT_DATA a tag where a value belongs, an integer
    // value with other bytes in it or char data shorter than asked, PE_INSUFFICIENT_DATA the file ends.
    PResult readHeader() override;
    bool nextElement(bool stopAtEnd) override;
    PResult readValues(const PDataTypeInfo* dataType, void* destination, uint32_t count) override;
    PResult getReadResult() const { return readResult; }

    // Writing. PE_CORRUPT_DATA no start tag open or no attribute under the index, PE_NULL_POINTER null value,
    // type or source, PE_INSUFFICIENT_INFORMATION wrong type code, PE_INVALID_VALUE a data type without text
    // form, PE_NOT_FOUND link target without id or in a database without file name, PE_UNKNOWN_ERROR a name
    // missing or a stream write failed.
    PResult writeHeader(bool sizePass) override;
    PResult writeFooter() override;
    PResult beginElement(PElementType* type) override;
    PResult writeAttribute(int32_t index, int32_t typeCode, const void* value) override;
    PResult writeLink(int32_t index, int32_t typeCode, const PLinkProxyBase& proxy) override;
    PResult writeValues(const PDataTypeInfo* dataType, const void* source, uint32_t count) override;
    PResult endEmptyElement() override;
    PResult endElement(PElementType* type) override;

    static PElementType staticType;
    static PElementType declarationType; // "?xml"
    static PElementType fileType;        // "VRDXFILE"
    static int32_t attributeVersion;

private:
    // Tokenizer.
    bool fail(PResult code); // records the first failure; answers false
    int nextByte();          // the next byte 0..255 (bytes put back first), -1 at the end
    void putBack(const char* bytes, size_t n); // read again before what is still put back
    // false at the end of the stream or on a failure. inPlace: a token the stream's buffer holds whole and
    // that needs no decoding may be left there, tokenText pointing at it (not zero-terminated); otherwise it
    // is copied into token, zero-terminated, and tokenText is token.
    bool readToken(bool inPlace = false);
    bool inPlaceStart(const uint8_t** bytes, size_t* available, size_t* start);
    bool readTokenInPlace(); // the in-place road of readToken: false, consuming nothing, when it does not apply
    // The same from bytes, available and start as inPlaceStart gives them.
    bool takeTokenInPlace(const uint8_t* bytes, size_t available, size_t start);
    // name="value" in place: the name, and the value as the token; false, consuming nothing, for any other
    // form.
    // bytes, available and start as inPlaceStart gives them.
    bool takeAttributeInPlace(const uint8_t* bytes, size_t available, size_t start, const char** name,
                              uint32_t* nameLength);
    // The same for an attribute whose name the guess holds: false, consuming nothing, when the bytes ahead
    // are not that name, "=" and a quoted value the buffer holds whole.
    struct AttributeGuess;
    bool takeGuessedAttribute(const AttributeGuess& guess, const uint8_t* bytes, size_t available,
                              size_t start);
    // The quoted value from first on, as the token, when the buffer holds it whole without a reference.
    bool takeQuotedInPlace(const uint8_t* bytes, size_t available, size_t first);
    // The element type and the attribute index of a name where it lies (length bytes), remembered by name;
    // the registry is asked, through a zero-terminated copy in token, only for names not met before.
    PElementType* lookUpElement(const char* name, uint32_t length);
    int32_t lookUpAttribute(PElementType* type, const char* name, uint32_t length);
    bool terminateName(const char* name, uint32_t length); // name zero-terminated in token; false without memory
    // A short plain token that the stream's buffer holds whole, ended by white space, copied zero-terminated
    // into text (PLAIN_TOKEN_MAX + 1 bytes) and consumed as readToken would: its length. 0, consuming
    // nothing, for any other token.
    size_t takePlainToken(char* text);
    // Plain decimal floats (floats) or integers, as many as the stream's buffer holds whole and white space
    // ends, up to count, parsed in place into out one after another (4 bytes each) and consumed as readToken
    // would: the number taken. It stops, consuming nothing more, at the first value of any other form.
    uint64_t takePlainValues(uint8_t* out, uint64_t count, bool floats);
    static constexpr size_t PLAIN_TOKEN_MAX = 63;
    bool growToken();
    bool skipPastQuote();
    bool isTag() const { return !tokenQuoted && tokenLength != 0 && tokenText[0] == '<'; }
    bool closeTag(PElementType* type, bool endTag, bool empty, uint32_t* skipDepth, bool stopAtEnd);
    bool storeValue(int32_t index);
    PResult readText(uint8_t* destination, uint64_t bytes);

    // Writer.
    PResult put(const char* text, size_t n);
    PResult putText(const char* text);
    PResult putEscaped(const char* text, size_t n); // with the bytes of PXMLText as references
    PResult closeStartTag();
    PResult putTagName(const PElementType* type, const char* opening);
    PResult beginAttribute(const char* name);

    char* token = nullptr;
    const char* tokenText = nullptr; // the token read last: token, or in the stream's buffer
    uint32_t tokenCapacity = 0;
    uint32_t tokenLength = 0;
    bool tokenQuoted = false;  // the token ended at a closing quote: a value, never a tag
    bool pendingEnd = false;   // the element reported last was empty: its end is still due
    bool charTextOpen = false; // char data was read from a quoted run whose closing quote is still ahead
    uint64_t openElements = 0; // start tags read whose end tags are still due
    PResult readResult = PE_NO_ERROR;
    // Bytes of char data read to see whether they made a reference, and to be read again.
    char lookahead[XML_REFERENCE_MAX];
    uint32_t lookaheadStart = 0;
    uint32_t lookaheadEnd = 0;
    // Names met before, by a mix of their length, ends and scope (null for element names, the element type
    // for attribute names); a name over NAME_CACHE_BYTES is always looked up.
    static constexpr uint32_t NAME_CACHE_SIZE = 64;
    static constexpr uint32_t NAME_CACHE_BYTES = 24;
    struct NameCacheEntry {
        const PElementType* scope;
        PElementType* type; // element names
        int32_t index;      // attribute names
        uint32_t length;    // 0 for an empty entry
        char name[NAME_CACHE_BYTES];
    };
    static uint32_t nameSlot(const void* scope, const char* name, uint32_t length);
    NameCacheEntry nameCache[NAME_CACHE_SIZE] = {};
    // The attribute names met at each of the first places of a start tag, with the element type and the
    // index they had: elements of one type carry their attributes in one order, so the next tag's name at
    // that place is compared with the one kept, and neither searched for its end nor looked up. Each of the
    // last GUESS_TYPES element types met has a table of its own, chosen once per start tag, so that
    // elements of two types that take turns (an object and its user data) do not undo each other's.
    static constexpr uint32_t GUESS_PLACES = 8;
    static constexpr uint32_t GUESS_TYPES = 4;
    struct AttributeGuess {
        const PElementType* scope; // null for an empty guess
        int32_t index;
        uint32_t length;
        char name[NAME_CACHE_BYTES];
        // A name of up to six bytes with the '="' after it, as eight bytes read at once compare with it
        // (the bytes past it masked off); mask 0 for a longer name.
        uint64_t pattern;
        uint64_t mask;
    };
    // The start tag taken last ("<", the name and the blank after it, with the element type the name has)
    // and the end tag taken last ("</", the name and ">"), each when it is at most sixteen bytes: as two
    // eight-byte words and the masks of its bytes in them (length 0 while none is kept). A tag of the same
    // bytes is then known by one comparison, without a search for its end or a look-up of its name.
    struct KeptTag {
        // Whether the bytes from start on are the kept tag's; false while none is kept or fewer than
        // sixteen bytes are left.
        bool isAt(const uint8_t* bytes, size_t available, size_t start) const;
        void keep(const uint8_t* bytes, size_t length, PElementType* tagType); // nothing over sixteen bytes

        uint64_t words[2];
        uint64_t masks[2];
        uint32_t length;
        PElementType* type;
    };
    KeptTag keptStartTag = {};
    KeptTag keptEndTag = {};
    // The table of the type's guesses: the one kept for it, else the oldest table, emptied.
    AttributeGuess* guessesFor(const PElementType* type);
    AttributeGuess guesses[GUESS_TYPES][GUESS_PLACES] = {};
    const PElementType* guessTypes[GUESS_TYPES] = {};
    uint32_t nextGuessTable = 0; // the table to give to a type met next that has none
};

} // namespace VRDX
