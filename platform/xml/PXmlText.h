#pragma once

#include <cstddef>
#include <cstdint>

#include <tinyxml.h>

/*
===============================================================================

    XML text for TinyXML

    The settings file and the sound project are read with the system's
    TinyXML; every reader of XML through it hands its text over here.

    Padding: the parser steps over a multi-byte UTF-8 sequence by the
    sequence's whole length even when the text ends inside it, and then
    reads the bytes behind the terminator as more of the document (past
    the end of the buffer when the text fills its allocation). Every
    text is therefore handed to it as a copy followed by enough zero
    bytes that such a step always lands on another terminator; the
    document sees exactly the given bytes.

    Depth: the parser recurses once per element level (on a thread's
    stack, and in time that grows with the square of the depth), so a
    text whose elements nest deeper than MAX_DEPTH is refused before it
    is parsed. measureDepth finds the nesting with one linear scan that
    knows what the parser knows: comments, CDATA sections, processing
    instructions and declarations, other <! markup, quoted attribute
    values, end tags and empty elements, and the parser's encoding (its
    UTF-8 steps over a whole sequence, a broken one too); it never counts
    less than the parser would recurse. The bound is far above any file the game or a
    hand edit writes.

        TiXmlDocument document;
        PXmlText::Depth depth;
        if (!VRDX::PXmlText::parse(&document, text, size, TIXML_ENCODING_UTF8, &depth)) {
            ... refused: depth.deepest levels, the bound crossed on depth.line ...
        } else if (document.Error()) { ... }

===============================================================================
*/
namespace VRDX::PXmlText {

// The deepest element nesting a reader takes.
constexpr uint32_t MAX_DEPTH = 256;

struct Depth {
    uint32_t deepest = 0;                       // the deepest element nesting in the text
    int line = 0;                               // the line of the first element deeper than MAX_DEPTH; 0 when none
};

// Scans size bytes of text (a zero byte ends it, as it ends the parser's document) as the parser reads it
// with the encoding (UTF-8 steps over whole sequences in texts and quoted values).
Depth measureDepth(const char* text, size_t size, TiXmlEncoding encoding);

// Parses size bytes of text (zero bytes inside end the document, as in any C string). False, with the
// document left empty, when the elements nest deeper than MAX_DEPTH; depth (when given) gets what the scan
// found either way.
bool parse(TiXmlDocument* document, const char* text, size_t size, TiXmlEncoding encoding,
           Depth* depth = nullptr);

} // namespace VRDX::PXmlText
