#include "platform/xml/PXmlText.h"

#include <cstring>
#include <string>
#include <vector>

namespace VRDX::PXmlText {

namespace {

// Longer than the longest UTF-8 sequence the parser may step over.
const size_t PADDING = 8;

// The bytes the parser takes as one character from a lead byte: with UTF-8 it steps over a whole sequence
// (even over a quote or a '<' inside a broken one), otherwise over one byte.
int characterLength(unsigned char lead, bool utf8) {
    if (!utf8 || lead < 0xC2) {
        return 1;
    }
    return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
}

// A scan over [at, end) that counts the lines it passes.
struct Scan {
    const char* at;
    const char* end;
    int line;
    bool utf8;

    bool startsWith(const char* text, bool ignoreCase = false) const {
        const size_t length = strlen(text);
        if ((size_t)(end - at) < length) {
            return false;
        }
        for (size_t i = 0; i < length; i++) {
            const char c = ignoreCase && at[i] >= 'A' && at[i] <= 'Z' ? (char)(at[i] - 'A' + 'a') : at[i];
            if (c != text[i]) {
                return false;
            }
        }
        return true;
    }
    void step(size_t count = 1) {
        for (; count > 0 && at < end; count--) {
            line += *at == '\n' ? 1 : 0;
            at++;
        }
    }
    // One character as the parser reads text and quoted values.
    void stepCharacter() { step((size_t)characterLength((unsigned char)*at, utf8)); }
    // Moves past the next occurrence of terminator, byte by byte, or to the end.
    void skipPast(const char* terminator) {
        while (at < end && !startsWith(terminator)) {
            step();
        }
        step(strlen(terminator));
    }
};

// What the parser takes for the first character of an element's name: a letter, '_' or any byte above 126.
bool startsName(char c) {
    const unsigned char byte = (unsigned char)c;
    return byte >= 127 || byte == '_' || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Moves past a start tag's '>' (attribute values in either quote may hold one); true when the tag was an
// empty element ("/>").
bool skipStartTag(Scan* scan) {
    char last = 0;
    while (scan->at < scan->end) {
        const char c = *scan->at;
        scan->step();
        if (c == '"' || c == '\'') {
            while (scan->at < scan->end && *scan->at != c) {
                scan->stepCharacter();
            }
            scan->step();
        } else if (c == '>') {
            return last == '/';
        }
        last = c;
    }
    return false;
}

// The encoding a declaration at the top of the document sets, as the parser decides it: UTF-8 unless its
// encoding attribute names another.
bool declaresUtf8(const char* at, const char* end) {
    const char* close = (const char*)memchr(at, '>', (size_t)(end - at));
    const std::string text(at, close != nullptr ? close : end);
    std::string lower = text;
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
    }
    const size_t name = lower.find("encoding");
    if (name == std::string::npos) {
        return true;
    }
    size_t start = lower.find_first_not_of(" \t\r\n", name + 8);
    if (start == std::string::npos || lower[start] != '=') {
        return true;
    }
    start = lower.find_first_not_of(" \t\r\n", start + 1);
    if (start == std::string::npos) {
        return true;
    }
    std::string value;
    if (lower[start] == '"' || lower[start] == '\'') {
        const size_t quoteEnd = lower.find(lower[start], start + 1);
        value = lower.substr(start + 1, quoteEnd == std::string::npos ? std::string::npos : quoteEnd - start - 1);
    } else {
        const size_t valueEnd = lower.find_first_of(" \t\r\n/>", start);
        value = lower.substr(start, valueEnd == std::string::npos ? std::string::npos : valueEnd - start);
    }
    return value.empty() || value == "utf-8" || value == "utf8";
}

} // namespace

Depth measureDepth(const char* text, size_t size, TiXmlEncoding encoding) {
    Depth depth;
    if (text == nullptr) {
        return depth;
    }
    const void* zero = memchr(text, 0, size);
    const char* end = zero != nullptr ? (const char*)zero : text + size;
    Scan scan = {text, end, 1, encoding == TIXML_ENCODING_UTF8};
    // Without a given encoding the parser reads UTF-8 after a byte order mark, else bytes until a declaration
    // at the top level decides.
    bool undecided = encoding == TIXML_ENCODING_UNKNOWN;
    if (undecided && scan.startsWith("\xef\xbb\xbf")) {
        scan.utf8 = true;
        undecided = false;
    }
    uint32_t open = 0;
    while (scan.at < scan.end) {
        if (*scan.at != '<') {
            scan.stepCharacter();
        } else if (scan.startsWith("<?xml", true)) {
            const bool topLevel = open == 0;
            const char* declaration = scan.at;
            scan.skipPast(">");
            if (undecided && topLevel) {
                scan.utf8 = declaresUtf8(declaration, scan.end);
                undecided = false;
            }
        } else if (scan.startsWith("<!--")) {
            scan.skipPast("-->");
        } else if (scan.startsWith("<![CDATA[")) {
            scan.skipPast("]]>");
        } else if (scan.startsWith("</")) {
            open -= open > 0 ? 1 : 0;
            scan.skipPast(">");
        } else if (scan.at + 1 < scan.end && startsName(scan.at[1])) {
            // An empty element is a level of its own, though nothing nests in it.
            const int line = scan.line;
            const uint32_t level = open + 1;
            open += skipStartTag(&scan) ? 0 : 1;
            depth.deepest = level > depth.deepest ? level : depth.deepest;
            if (level > MAX_DEPTH && depth.line == 0) {
                depth.line = line;
            }
        } else {
            scan.skipPast(">");                 // <! and <? markup, and anything else the parser keeps as unknown
        }
    }
    return depth;
}

bool parse(TiXmlDocument* document, const char* text, size_t size, TiXmlEncoding encoding, Depth* depth) {
    const Depth measured = measureDepth(text, size, encoding);
    if (depth != nullptr) {
        *depth = measured;
    }
    if (measured.deepest > MAX_DEPTH) {
        document->Clear();
        return false;
    }
    std::vector<char> padded(size + PADDING, 0);
    if (size > 0) {
        memcpy(padded.data(), text, size);
    }
    document->Parse(padded.data(), nullptr, encoding);
    return true;
}

} // namespace VRDX::PXmlText
