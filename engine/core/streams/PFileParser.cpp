/*
 * Keeps the list of file loaders sorted as they register and answers lookups by extension, folding
 * ASCII case.
 */
#include "engine/core/streams/PFileParser.h"

namespace VRDX {

// Set up at compile time, so static records of other files may register before main without
// finding an unbuilt list.
constinit PRegistry<PFileParser, &PFileParser::next> PFileParser::registry;

PFileParser::~PFileParser() {
    unregisterParser(this);
}

void PFileParser::registerParser(PFileParser* parser) {
    if (parser == nullptr) {
        return;
    }
    // Inserting a listed record again would close the list into a ring.
    (void)registry.remove(parser);
    const uint32_t priority = parser->priority;
    // Listed 10, 20, 30: a new 20 stops at the listed 20 and goes before it.
    registry.insertBefore(parser,
                          [priority](const PFileParser* listed) { return listed->priority >= priority; });
}

void PFileParser::unregisterParser(PFileParser* parser) {
    (void)registry.remove(parser);
}

static bool equalFolded(const char* a, const char* b) {
    for (;; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? (char)(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
        // x equals y here, so both strings end together; "ob" against "obj" already failed above.
        if (x == 0) {
            return true;
        }
    }
}

bool PFileParser::hasParser(const char* extension) {
    if (extension == nullptr) {
        return false;
    }
    return registry.findIf([extension](const PFileParser* parser) {
        return parser->extension != nullptr && equalFolded(parser->extension, extension);
    }) != nullptr;
}

PFileParser* PFileParser::getFirst() {
    return registry.getFirst();
}

} // namespace VRDX
