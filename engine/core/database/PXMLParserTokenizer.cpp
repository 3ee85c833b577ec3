#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/database/PXMLParser.h"
#include "engine/core/database/PXMLParserNumbers.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

static bool isBlank(int c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

bool PXMLParser::fail(PResult code) {
    if (readResult == PE_NO_ERROR) {
        readResult = code;
    }
    setCurrentElement(nullptr);
    pendingEnd = false;
    return false;
}

bool PXMLParser::growToken() {
    if (tokenCapacity >= MAX_TOKEN_BYTES) {
        return fail(PE_CORRUPT_DATA);
    }
    const uint32_t capacity = tokenCapacity * 2;
    char* grown = (char*)PMemory::allocate(capacity);
    if (grown == nullptr) {
        return fail(PE_OUT_OF_MEMORY);
    }
    std::memcpy(grown, token, tokenLength);
    PMemory::free(token);
    token = grown;
    tokenCapacity = capacity;
    return true;
}

int PXMLParser::nextByte() {
    if (lookaheadStart < lookaheadEnd) {
        return (uint8_t)lookahead[lookaheadStart++];
    }
    return stream->getc();
}

// What was read to look for a reference and is no part of it: at most XML_REFERENCE_MAX - 1 bytes, which
// came from the lookahead or after it, so the two together still fit.
void PXMLParser::putBack(const char* bytes, size_t n) {
    const uint32_t kept = lookaheadEnd - lookaheadStart;
    std::memmove(lookahead + n, lookahead + lookaheadStart, kept);
    std::memcpy(lookahead, bytes, n);
    lookaheadStart = 0;
    lookaheadEnd = (uint32_t)(n + kept);
}

// Past the closing quote of the char data read last.
bool PXMLParser::skipPastQuote() {
    charTextOpen = false;
    for (;;) {
        const int c = nextByte();
        if (c < 0) {
            return fail(PE_INSUFFICIENT_DATA);
        }
        if (c == '"') {
            return true;
        }
    }
}

// One token into the buffer, zero-terminated: outside quotes white space ends it unstored, "=" and ">"
// end it stored; quotes are not stored, and a closing quote ends the token even when it is empty, with its
// character references decoded. Leading white space is passed over. False at the end of the stream (17 when
// it ends inside a token).
namespace {

// Bytes that end a run of token bytes: outside quotes white space, the quote, "=" and ">"; inside quotes
// only the quote. A quoted run left where it lies also ends at "&", which may start a reference.
enum : uint8_t { ENDS_UNQUOTED = 1, ENDS_QUOTED = 2, ENDS_QUOTED_IN_PLACE = 4 };

struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses() {
        of[(uint8_t)' '] = of[(uint8_t)'\n'] = of[(uint8_t)'\t'] = of[(uint8_t)'\r'] = ENDS_UNQUOTED;
        of[(uint8_t)'='] = of[(uint8_t)'>'] = ENDS_UNQUOTED;
        of[(uint8_t)'"'] = ENDS_UNQUOTED | ENDS_QUOTED | ENDS_QUOTED_IN_PLACE;
        of[(uint8_t)'&'] = ENDS_QUOTED_IN_PLACE;
    }
};

// The longest token left in the stream's buffer: its name always fits the token buffer as it starts.
constexpr size_t IN_PLACE_MAX = PXMLParser::TOKEN_BUFFER_START - 2;

constexpr ByteClasses BYTE_CLASSES;

// The offset of the first byte of bytes[0, size) in one of the classes ends (ENDS_UNQUOTED or
// ENDS_QUOTED_IN_PLACE), size when there is none. Sixteen bytes a step where that many are left.
size_t findTokenEnd(const uint8_t* bytes, size_t size, uint8_t ends) {
    size_t at = 0;
#if defined(__SSE2__)
    const bool quoted = ends == ENDS_QUOTED_IN_PLACE;
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i second = _mm_set1_epi8(quoted ? '&' : '=');
    for (; size - at >= 16; at += 16) {
        const __m128i chunk = _mm_loadu_si128((const __m128i*)(bytes + at));
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, second));
        if (!quoted) {
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('>')));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')));
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')));
        }
        const unsigned mask = (unsigned)_mm_movemask_epi8(hits);
        if (mask != 0) {
            return at + (size_t)__builtin_ctz(mask);
        }
    }
#endif
    while (at < size && (BYTE_CLASSES.of[bytes[at]] & ends) == 0) {
        at++;
    }
    return at;
}

} // namespace

// The stream's buffered bytes and where the white space at their start ends; false when the next bytes
// are not to be read there (char data open or bytes put back) or the buffer holds nothing past the blanks.
bool PXMLParser::inPlaceStart(const uint8_t** bytes, size_t* available, size_t* start) {
    if (charTextOpen || lookaheadStart < lookaheadEnd) {
        return false;
    }
    size_t count = 0;
    const uint8_t* buffered = stream->getBuffered(&count);
    size_t at = 0;
    while (at < count && isBlank(buffered[at])) {
        at++;
    }
    *bytes = buffered;
    *available = count;
    *start = at;
    return at < count;
}

// The token as readToken makes it, when the buffer holds it whole with the byte that ends it, and it has
// no reference to decode: a quoted run, or a plain run ended by white space (not stored), "=" or ">"
// (stored). Leading white space is passed over. A plain run that a quote continues is left to readToken.
bool PXMLParser::readTokenInPlace() {
    const uint8_t* bytes = nullptr;
    size_t available = 0;
    size_t start = 0;
    return inPlaceStart(&bytes, &available, &start) && takeTokenInPlace(bytes, available, start);
}

bool PXMLParser::takeTokenInPlace(const uint8_t* bytes, size_t available, size_t start) {
    const bool quoted = bytes[start] == '"';
    const size_t first = start + (quoted ? 1 : 0);
    const size_t limit = first + IN_PLACE_MAX < available ? first + IN_PLACE_MAX : available;
    const size_t end =
        first + findTokenEnd(bytes + first, limit - first, quoted ? ENDS_QUOTED_IN_PLACE : ENDS_UNQUOTED);
    if (end == limit || (quoted ? bytes[end] != '"' : bytes[end] == '"')) {
        return false;
    }
    tokenText = (const char*)bytes + first;
    tokenLength = (uint32_t)(end - first) + (!quoted && !isBlank(bytes[end]) ? 1 : 0);
    tokenQuoted = quoted;
    stream->skipBuffered(end + 1);
    return true;
}

// A name token ended by "=" and the quoted value right after it, as readToken would read them in place
// one after the other: the name where it lies (without the "="), the value as the token.
bool PXMLParser::takeAttributeInPlace(const uint8_t* bytes, size_t available, size_t start, const char** name,
                                      uint32_t* nameLength) {
    const size_t nameLimit = start + IN_PLACE_MAX < available ? start + IN_PLACE_MAX : available;
    const size_t equals = start + findTokenEnd(bytes + start, nameLimit - start, ENDS_UNQUOTED);
    if (equals == start || equals + 1 >= nameLimit || bytes[equals] != '=' || bytes[equals + 1] != '"') {
        return false;
    }
    if (!takeQuotedInPlace(bytes, available, equals + 2)) {
        return false;
    }
    *name = (const char*)bytes + start;
    *nameLength = (uint32_t)(equals - start);
    return true;
}

bool PXMLParser::takeQuotedInPlace(const uint8_t* bytes, size_t available, size_t first) {
    const size_t valueLimit = first + IN_PLACE_MAX < available ? first + IN_PLACE_MAX : available;
    const size_t end = first + findTokenEnd(bytes + first, valueLimit - first, ENDS_QUOTED_IN_PLACE);
    if (end == valueLimit || bytes[end] != '"') {
        return false;
    }
    tokenText = (const char*)bytes + first;
    tokenLength = (uint32_t)(end - first);
    tokenQuoted = true;
    stream->skipBuffered(end + 1);
    return true;
}

// Runs of plain bytes are taken straight from the stream's buffer, whole; the bytes that end a run, the
// bytes put back and the bytes across a refill go one at a time.
bool PXMLParser::readToken(bool inPlace) {
    if (token == nullptr) {
        return fail(PE_OUT_OF_MEMORY);
    }
    if (inPlace && readTokenInPlace()) {
        return true;
    }
    if (charTextOpen && !skipPastQuote()) {
        return false;
    }
    tokenText = token;
    tokenLength = 0;
    tokenQuoted = false;
    bool quoted = false;
    for (;;) {
        size_t available = 0;
        const uint8_t* bytes = lookaheadStart < lookaheadEnd ? nullptr : stream->getBuffered(&available);
        if (available > 0) {
            const uint8_t ends = quoted ? ENDS_QUOTED : ENDS_UNQUOTED;
            size_t run = 0;
            while (run < available && (BYTE_CLASSES.of[bytes[run]] & ends) == 0) {
                run++;
            }
            if (run > 0) {
                while (tokenLength + run + 2 > tokenCapacity) {
                    if (!growToken()) {
                        return false;
                    }
                }
                std::memcpy(token + tokenLength, bytes, run);
                tokenLength += (uint32_t)run;
                stream->skipBuffered(run);
                continue;
            }
        }
        const int c = nextByte();
        if (c < 0) {
            token[tokenLength] = '\0';
            if (tokenLength != 0 || quoted) {
                fail(PE_INSUFFICIENT_DATA);
            }
            return false;
        }
        if (c == '"') {
            if (quoted) {
                tokenQuoted = true;
                break;
            }
            quoted = true;
            continue;
        }
        if (!quoted && isBlank(c)) {
            if (tokenLength == 0) {
                continue;
            }
            break;
        }
        if (tokenLength + 2 >= tokenCapacity && !growToken()) {
            return false;
        }
        token[tokenLength++] = (char)c;
        if (!quoted && (c == '=' || c == '>')) {
            break;
        }
    }
    // A quoted token is a text value: its references stand for the bytes the writer escaped.
    if (tokenQuoted) {
        tokenLength = (uint32_t)decodeXMLText(token, tokenLength);
    }
    token[tokenLength] = '\0';
    tokenText = token; // set last: growing moves token
    return true;
}

uint64_t PXMLParser::takePlainValues(uint8_t* out, uint64_t count, bool floats) {
    if (charTextOpen || lookaheadStart < lookaheadEnd) {
        return 0;
    }
    size_t available = 0;
    const char* first = (const char*)stream->getBuffered(&available);
    const char* end = first;
    const uint64_t taken = floats ? parsePlainFloats(first, first + available, out, count, &end)
                                  : parsePlainIntegers(first, first + available, out, count, &end);
    stream->skipBuffered((size_t)(end - first));
    return taken;
}

size_t PXMLParser::takePlainToken(char* text) {
    const uint8_t* bytes = nullptr;
    size_t available = 0;
    size_t start = 0;
    if (!inPlaceStart(&bytes, &available, &start)) {
        return 0;
    }
    size_t end = start;
    while (end < available && end - start <= PLAIN_TOKEN_MAX && (BYTE_CLASSES.of[bytes[end]] & ENDS_UNQUOTED) == 0) {
        end++;
    }
    if (end == start || end >= available || end - start > PLAIN_TOKEN_MAX || !isBlank(bytes[end]) ||
        bytes[start] == '<') {
        return 0;
    }
    std::memcpy(text, bytes + start, end - start);
    text[end - start] = '\0';
    stream->skipBuffered(end + 1);
    return end - start;
}

uint32_t PXMLParser::nameSlot(const void* scope, const char* name, uint32_t length) {
    uint32_t mix = length * 0x9E3779B1u ^ (uint8_t)name[0] * 0x85EBCA6Bu ^ (uint8_t)name[length - 1] * 0xC2B2AE35u ^
                   (uint32_t)((uintptr_t)scope >> 4) * 0x27D4EB2Fu;
    mix ^= mix >> 15;
    return mix & (NAME_CACHE_SIZE - 1);
}

// The name may lie in token itself (a copied token, which holds it and a terminator already): moved to its
// start. A name in the stream's buffer is at most IN_PLACE_MAX bytes, which token always has room for.
bool PXMLParser::terminateName(const char* name, uint32_t length) {
    while (length + 1 > tokenCapacity) {
        if (!growToken()) {
            return false;
        }
    }
    std::memmove(token, name, length);
    token[length] = '\0';
    return true;
}

// A remembered name against one read (at most NAME_CACHE_BYTES): eight bytes a step, inline, where most
// names are a dozen bytes and a library call costs more than the comparison.
static bool sameName(const char* kept, const char* name, uint32_t length) {
    for (; length >= 8; kept += 8, name += 8, length -= 8) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, kept, sizeof(a));
        std::memcpy(&b, name, sizeof(b));
        if (a != b) {
            return false;
        }
    }
    for (; length != 0; kept++, name++, length--) {
        if (*kept != *name) {
            return false;
        }
    }
    return true;
}

PElementType* PXMLParser::lookUpElement(const char* name, uint32_t length) {
    NameCacheEntry* entry = nullptr;
    if (length != 0 && length <= NAME_CACHE_BYTES) {
        entry = &nameCache[nameSlot(nullptr, name, length)];
        if (entry->length == length && entry->scope == nullptr && sameName(entry->name, name, length)) {
            return entry->type;
        }
    }
    if (!terminateName(name, length)) {
        return nullptr;
    }
    PElementType* type = PElementType::findByName(token);
    if (entry != nullptr) {
        *entry = {nullptr, type, 0, length, {}};
        std::memcpy(entry->name, token, length);
    }
    return type;
}

int32_t PXMLParser::lookUpAttribute(PElementType* type, const char* name, uint32_t length) {
    NameCacheEntry* entry = nullptr;
    if (length != 0 && length <= NAME_CACHE_BYTES) {
        entry = &nameCache[nameSlot(type, name, length)];
        if (entry->length == length && entry->scope == type && sameName(entry->name, name, length)) {
            return entry->index;
        }
    }
    if (!terminateName(name, length)) {
        return 0;
    }
    const PAttributeDescriptor* descriptor = type->findAttribute(token);
    const int32_t index = descriptor != nullptr ? *descriptor->index : 0;
    if (entry != nullptr) {
        *entry = {type, nullptr, index, length, {}};
        std::memcpy(entry->name, token, length);
    }
    return index;
}

// A kept name holds no byte that ends a name, so the same bytes followed by "=" are that name's token. A
// short name and its '="' are compared as one eight-byte word where the buffer holds eight bytes.
bool PXMLParser::takeGuessedAttribute(const AttributeGuess& guess, const uint8_t* bytes, size_t available,
                                      size_t start) {
    const size_t equals = start + guess.length;
    if (equals + 2 >= available) {
        return false;
    }
    if (guess.mask != 0 && available - start >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + start, sizeof(word));
        if (((word ^ guess.pattern) & guess.mask) != 0) {
            return false;
        }
    } else if (bytes[equals] != '=' || bytes[equals + 1] != '"' ||
               !sameName(guess.name, (const char*)bytes + start, guess.length)) {
        return false;
    }
    return takeQuotedInPlace(bytes, available, equals + 2);
}

bool PXMLParser::KeptTag::isAt(const uint8_t* bytes, size_t available, size_t start) const {
    if (length == 0 || available - start < sizeof(words)) {
        return false;
    }
    uint64_t read[2];
    std::memcpy(read, bytes + start, sizeof(read));
    return (((read[0] ^ words[0]) & masks[0]) | ((read[1] ^ words[1]) & masks[1])) == 0;
}

void PXMLParser::KeptTag::keep(const uint8_t* bytes, size_t tagLength, PElementType* tagType) {
    if (tagLength > sizeof(words)) {
        return;
    }
    uint8_t kept[sizeof(words)] = {};
    uint8_t keptMasks[sizeof(masks)] = {};
    std::memcpy(kept, bytes, tagLength);
    std::memset(keptMasks, 0xFF, tagLength);
    std::memcpy(words, kept, sizeof(kept));
    std::memcpy(masks, keptMasks, sizeof(keptMasks));
    length = (uint32_t)tagLength;
    type = tagType;
}

PXMLParser::AttributeGuess* PXMLParser::guessesFor(const PElementType* type) {
    for (uint32_t i = 0; i < GUESS_TYPES; i++) {
        if (guessTypes[i] == type) {
            return guesses[i];
        }
    }
    const uint32_t table = nextGuessTable;
    nextGuessTable = (table + 1) % GUESS_TYPES;
    guessTypes[table] = type;
    for (AttributeGuess& guess : guesses[table]) {
        guess = {};
    }
    return guesses[table];
}

// A tag closed by ">": answers true when the element it closes is to be reported. Inside an unknown
// element only the skip depth moves. An end tag needs an open element (else 6).
bool PXMLParser::closeTag(PElementType* type, bool endTag, bool empty, uint32_t* skipDepth, bool stopAtEnd) {
    if (*skipDepth != 0) {
        if (endTag || empty) {
            (*skipDepth)--;
        }
        return false;
    }
    if (endTag) {
        if (openElements == 0) {
            return fail(PE_CORRUPT_DATA);
        }
        openElements--;
        if (!stopAtEnd) {
            return false;
        }
    } else if (empty) {
        pendingEnd = true;
    } else if (type != &declarationType) {
        openElements++;
    }
    setCurrentElement(type);
    return true;
}

bool PXMLParser::nextElement(bool stopAtEnd) {
    if (readResult != PE_NO_ERROR) {
        return fail(readResult);
    }
    const bool endDue = pendingEnd;
    pendingEnd = false;
    if (endDue && stopAtEnd) {
        setCurrentElement(PElementType::getPseudoType());
        return true;
    }
    setCurrentElement(nullptr);

    const uint8_t* bytes = nullptr;
    size_t available = 0;
    size_t start = 0;
    // The end tag of an open element, "</" and a name that ">" ends, where the buffer holds it whole: taken
    // as the loop below takes it (the same token left behind, the presence flags cleared), without its
    // rounds. Any other form, or nothing open, goes the loop's way. The bytes of the end tag kept from
    // before are of that form, and so are the same bytes again.
    if (stopAtEnd && openElements != 0 && token != nullptr && inPlaceStart(&bytes, &available, &start) &&
        bytes[start] == '<' && start + 1 < available && bytes[start + 1] == '/') {
        size_t end = 0;
        if (keptEndTag.isAt(bytes, available, start)) {
            end = start + keptEndTag.length - 1;
        } else {
            const size_t limit = start + IN_PLACE_MAX < available ? start + IN_PLACE_MAX : available;
            end = start + findTokenEnd(bytes + start, limit - start, ENDS_UNQUOTED);
            if (end == limit || bytes[end] != '>') {
                end = 0;
            } else {
                keptEndTag.keep(bytes + start, end - start + 1, nullptr);
            }
        }
        if (end != 0) {
            tokenText = (const char*)bytes + start;
            tokenLength = (uint32_t)(end - start); // without the ">", as the loop leaves it
            tokenQuoted = false;
            stream->skipBuffered(end + 1);
            clearPresence();
            uint32_t noSkip = 0;
            return closeTag(PElementType::getPseudoType(), true, false, &noSkip, true);
        }
    }

    enum { PHASE_TAG, PHASE_NAME, PHASE_VALUE } phase = PHASE_TAG;
    PElementType* type = nullptr;
    bool endTag = false;
    uint32_t skipDepth = 0; // unknown elements entered and not yet left
    int32_t index = 0;
    uint32_t place = 0; // attributes taken in the start tag so far
    AttributeGuess* placeGuesses = nullptr; // the guesses of the start tag's type, when it is reported
    // Names and values are read where they lie when they can be: a byte that ends every number follows
    // them there (the closing quote, the white space, or the "=" or ">" they end with).
    for (;;) {
        // The common attribute, name="value", taken as its two tokens at once; its name, at a place where
        // the element's type had it before, only compared. The end of a start tag, ">" or "/>", is taken
        // as readToken would take it.
        bytes = nullptr;
        available = 0;
        start = 0;
        bool haveToken = false;
        const bool inPlace = phase == PHASE_NAME && inPlaceStart(&bytes, &available, &start);
        if (inPlace) {
            const size_t closer = bytes[start] == '>' ? 1
                                  : bytes[start] == '/' && start + 1 < available && bytes[start + 1] == '>'
                                      ? 2
                                      : 0;
            if (closer != 0) {
                tokenText = (const char*)bytes + start;
                tokenLength = (uint32_t)closer;
                tokenQuoted = false;
                stream->skipBuffered(start + closer);
                haveToken = true;
            }
        }
        if (inPlace && !haveToken) {
            const bool reported = skipDepth == 0 && !endTag && type != nullptr;
            AttributeGuess* guess = reported && place < GUESS_PLACES ? &placeGuesses[place] : nullptr;
            const char* attribute = nullptr;
            uint32_t attributeLength = 0;
            bool taken = false;
            if (guess != nullptr && guess->scope == type &&
                takeGuessedAttribute(*guess, bytes, available, start)) {
                index = guess->index;
                taken = true;
            } else if (takeAttributeInPlace(bytes, available, start, &attribute, &attributeLength)) {
                index = 0;
                if (reported) {
                    index = lookUpAttribute(type, attribute, attributeLength);
                    if (readResult != PE_NO_ERROR) {
                        return false;
                    }
                    if (guess != nullptr && attributeLength <= NAME_CACHE_BYTES) {
                        *guess = {type, index, attributeLength, {}, 0, 0};
                        std::memcpy(guess->name, attribute, attributeLength);
                        if (attributeLength + 2 <= sizeof(uint64_t)) {
                            uint8_t word[sizeof(uint64_t)] = {};
                            std::memcpy(word, attribute, attributeLength);
                            word[attributeLength] = '=';
                            word[attributeLength + 1] = '"';
                            std::memcpy(&guess->pattern, word, sizeof(word));
                            std::memset(word, 0xFF, attributeLength + 2);
                            std::memcpy(&guess->mask, word, sizeof(word));
                        }
                    }
                }
                taken = true;
            }
            if (taken) {
                place++;
                if (index > 0 && !storeValue(index)) {
                    return false;
                }
                continue;
            }
        }
        // A tag's name where it lies, as readToken takes it first (without its other checks). A start tag
        // whose "<", name and blank are those kept is taken with the kept type, as the lines below take it.
        const uint8_t* tagBytes = nullptr; // the tag in place, "<" and its name ended by a blank
        if (phase == PHASE_TAG && token != nullptr && inPlaceStart(&bytes, &available, &start) &&
            bytes[start] == '<') {
            if (skipDepth == 0 && keptStartTag.isAt(bytes, available, start)) {
                tokenText = (const char*)bytes + start;
                tokenLength = keptStartTag.length - 1; // the blank is not stored
                tokenQuoted = false;
                stream->skipBuffered(start + keptStartTag.length);
                type = keptStartTag.type;
                endTag = false;
                clearPresence();
                phase = PHASE_NAME;
                place = 0;
                placeGuesses = guessesFor(type);
                continue;
            }
            haveToken = takeTokenInPlace(bytes, available, start);
            const uint8_t last = haveToken ? bytes[start + tokenLength - 1] : 0;
            if (haveToken && last != '=' && last != '>' && start + tokenLength < available &&
                isBlank(bytes[start + tokenLength])) {
                tagBytes = bytes + start;
            }
        }
        if (!haveToken && !readToken(true)) {
            break;
        }
        const bool closes = !tokenQuoted && tokenLength != 0 && tokenText[tokenLength - 1] == '>';
        if (phase == PHASE_TAG) {
            if (!isTag()) {
                if (skipDepth == 0) {
                    return true; // text where an element belongs: no current element
                }
                continue;
            }
            if (closes) {
                tokenLength--;
            }
            const char* name = tokenText + 1;
            const uint32_t nameLength = tokenLength - 1;
            endTag = nameLength != 0 && name[0] == '/';
            if (endTag) {
                type = PElementType::getPseudoType();
            } else if (skipDepth != 0) {
                type = nullptr; // inside an unknown element nothing is reported
            } else {
                type = lookUpElement(name, nameLength);
                if (readResult != PE_NO_ERROR) {
                    return false;
                }
                if (type != nullptr && !closes && tagBytes != nullptr) {
                    keptStartTag.keep(tagBytes, tokenLength + 1, type);
                }
            }
            if (!endTag && (type == nullptr || skipDepth != 0)) {
                skipDepth++;
            }
            if (skipDepth == 0) {
                clearPresence();
            }
            if (!closes) {
                phase = PHASE_NAME;
                place = 0;
                placeGuesses = skipDepth == 0 && !endTag && type != nullptr ? guessesFor(type) : nullptr;
            } else if (closeTag(type, endTag, false, &skipDepth, stopAtEnd)) {
                return true;
            } else if (readResult != PE_NO_ERROR) {
                return false;
            }
        } else if (phase == PHASE_NAME) {
            if (closes) {
                const bool empty = tokenLength >= 2 && tokenText[tokenLength - 2] == '/';
                phase = PHASE_TAG;
                if (closeTag(type, endTag, empty, &skipDepth, stopAtEnd)) {
                    return true;
                }
                if (readResult != PE_NO_ERROR) {
                    return false;
                }
                continue;
            }
            if (!tokenQuoted && tokenLength != 0 && tokenText[tokenLength - 1] == '=') {
                tokenLength--;
            }
            index = 0;
            if (skipDepth == 0 && !endTag && type != nullptr) {
                index = lookUpAttribute(type, tokenText, tokenLength);
                if (readResult != PE_NO_ERROR) {
                    return false;
                }
            }
            phase = PHASE_VALUE;
        } else {
            if (index > 0 && !storeValue(index)) {
                return false;
            }
            phase = PHASE_NAME;
        }
    }
    if (readResult == PE_NO_ERROR && (openElements != 0 || skipDepth != 0 || phase != PHASE_TAG)) {
        return fail(PE_INSUFFICIENT_DATA);
    }
    setCurrentElement(nullptr);
    return false;
}

} // namespace VRDX
