#pragma once

#include <cstddef>

#include <tinyxml.h>

/*
===============================================================================

    XML text for TinyXML

    The settings file and the sound project are read with the system's
    TinyXML. Its parser steps over a multi-byte UTF-8 sequence by the
    sequence's whole length even when the text ends inside it, and then
    reads the bytes behind the terminator as more of the document (past
    the end of the buffer when the text fills its allocation). Every
    text is therefore handed to it as a copy followed by enough zero
    bytes that such a step always lands on another terminator; the
    document sees exactly the given bytes.

        TiXmlDocument document;
        VRDX::PXmlText::parse(&document, text, size, TIXML_ENCODING_UTF8);
        if (document.Error()) { ... }

===============================================================================
*/
namespace VRDX::PXmlText {

// Parses size bytes of text (zero bytes inside end the document, as in any C string).
void parse(TiXmlDocument* document, const char* text, size_t size, TiXmlEncoding encoding);

} // namespace VRDX::PXmlText
