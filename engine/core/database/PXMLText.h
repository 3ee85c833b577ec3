#pragma once

#include <cstddef>
#include <cstdint>

namespace VRDX {

/*
===============================================================================

    XML text values

    Text in a scene file (attribute values and char data alike) is written
    with seven bytes as character references, so that any XML parser reads
    the file as well-formed and gets the bytes back: '&' '<' '>' and the
    double quote would be markup, and tab, line feed and carriage return
    would be folded into blanks or line ends. Every other byte stands for
    itself (the file is ISO-8859-1).

        '&' "&#38;"   '<' "&#60;"   '>' "&#62;"   '"' "&#34;"
        tab "&#9;"    line feed "&#10;"    carriage return "&#13;"

    The reader decodes every decimal or hexadecimal character reference of
    a value 1 to 255 ("&#38;", "&#x26;") and the five named ones ("&amp;",
    "&lt;", "&gt;", "&quot;", "&apos;"), which strict XML writers use. Any
    other '&' is read as itself, so files written before references were
    written read as they did.

        char text[XML_ESCAPE_MAX];
        size_t n = escapeXMLByte(byte, text);

        uint8_t byte;
        size_t used = decodeXMLReference(at, end, &byte);   // at points at '&'
        if (used == 0) { ...the '&' is itself... }

===============================================================================
*/
constexpr size_t XML_ESCAPE_MAX = 5;            // the longest reference the writer makes ("&#38;")
constexpr size_t XML_REFERENCE_MAX = 12;        // the longest reference the reader decodes ("&#x000000FF;")

// Whether the writer writes the byte as a reference.
bool isEscapedInXML(uint8_t byte);
// The text of the byte in a value: its reference or the byte itself; answers the length (1..XML_ESCAPE_MAX).
size_t escapeXMLByte(uint8_t byte, char* out);
// The reference that starts at text ('&') and ends before end: the length it takes, with the byte it
// stands for in *byte; 0 when the text there is no reference the reader decodes.
size_t decodeXMLReference(const char* text, const char* end, uint8_t* byte);
// Whether c can stand inside a reference before its ';' (a candidate is read no further than this).
bool isXMLReferenceByte(int c);
// Decodes every reference of a text in place; answers its new length (never longer).
size_t decodeXMLText(char* text, size_t length);

} // namespace VRDX
