#include "engine/core/streams/PFileParser.h"

namespace VRDX {

PFileParser* PFileParser::first = nullptr;

PFileParser::~PFileParser() {
    unregisterParser(this);
}

void PFileParser::registerParser(PFileParser* parser) {
    if (parser == nullptr) {
        return;
    }
    // Inserting a listed record again would close the list into a ring.
    unregisterParser(parser);
    PFileParser** link = &first;
    while (*link != nullptr && (*link)->priority < parser->priority) {
        link = &(*link)->next;
    }
    parser->next = *link;
    *link = parser;
}

void PFileParser::unregisterParser(PFileParser* parser) {
    for (PFileParser** link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == parser) {
            *link = parser->next;
            parser->next = nullptr;
            return;
        }
    }
}

static bool equalFolded(const char* a, const char* b) {
    for (;; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? (char)(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

bool PFileParser::hasParser(const char* extension) {
    if (extension == nullptr) {
        return false;
    }
    for (PFileParser* parser = first; parser != nullptr; parser = parser->next) {
        if (parser->extension != nullptr && equalFolded(parser->extension, extension)) {
            return true;
        }
    }
    return false;
}

PFileParser* PFileParser::getFirst() {
    return first;
}

} // namespace VRDX
