#include "engine/render/image/PInflateState.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/platform/PMemory.h"
#include "engine/render/image/PCrc32.h"

namespace VRDX {

static const uint32_t DISTANCE_SYMBOLS = 30;
static const uint32_t MAX_LITERAL_LENGTHS = 286;
static const uint32_t CODE_LENGTH_CODES = 19;

static const uint8_t GZIP_FIRST_BYTE = 0x1F;
static const uint32_t GZIP_SECOND_BYTE = 0x8B;
static const uint32_t GZIP_DEFLATE = 8;
static const uint8_t DEFLATE_HEADER_BYTE = 0x78;
static const uint32_t ZLIB_PRESET_DICTIONARY = 0x20;
static const uint32_t GZIP_EXTRA = 0x04;
static const uint32_t GZIP_NAME = 0x08;
static const uint32_t GZIP_COMMENT = 0x10;
static const uint32_t GZIP_HEADER_CRC = 0x02;
static const uint32_t GZIP_RESERVED_FLAGS = 0xE0;
static const uint32_t GZIP_TIME_FLAGS_SYSTEM = 6; // the header's bytes after its flags, before its fields

static const uint8_t codeLengthOrder[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// The fast loop and the copies it calls are built into it, once per instruction set it is compiled for.
#if defined(__x86_64__) && defined(__GNUC__)
#define VRDX_INLINE_LOOP __attribute__((always_inline))
#define VRDX_BMI2 __attribute__((target("bmi2")))
static bool hasBmi2() {
    static const bool supported = __builtin_cpu_supports("bmi2");
    return supported;
}
#else
#define VRDX_INLINE_LOOP
#define VRDX_BMI2
static bool hasBmi2() {
    return false;
}
#endif

static const uint32_t LONGEST_MATCH = 258;
static const uint32_t MATCH_BITS_AT_MOST = 15 + 5 + 15 + 13;   // a length and a distance with extra bits
static_assert(MATCH_BITS_AT_MOST <= 56);                        // what a fill of the bit buffer leaves
static const size_t DIRECT_LIMIT = 1u << 30;                    // positions stay far below 2^32
typedef PHuffmanTable PH;

static_assert(PInflateState::STEP_ROOM >= 2 * 2 + LONGEST_MATCH + PInflateState::COPY_SLACK);
static_assert(PInflateState::STOP_POSITION + PInflateState::STEP_ROOM <= PInflateState::WINDOW_SIZE);
static_assert(PInflateState::DIRECT_MIN > PInflateState::STEP_ROOM);
static_assert(PInflateState::DIRECT_STRETCH > PInflateState::STEP_ROOM);
// The fast loop loads its input bytes in one little-endian word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// The copy of a match 1 to 7 back: a pattern of distance bytes repeating. Its first 32 bytes come from
// registers, each 8-byte piece the pattern shifted to where that piece starts in it, so that no piece waits
// on a store just made; longer matches go on in 8-byte pieces from a whole number of patterns (at least 8
// bytes) back. The 8 bytes read at from may reach past to into bytes not yet written: only the first
// distance of them are used.
struct PPatternPieces {
    uint64_t repeat[8];                         // by distance: 1 in the low byte of every pattern in 8 bytes
    uint8_t shift[8][4];                        // by distance: where each 8-byte piece starts, in bits
    uint8_t step[8];                            // by distance: whole patterns of at least 8 bytes
    constexpr PPatternPieces() : repeat(), shift(), step() {
        for (uint32_t distance = 1; distance < 8; distance++) {
            for (uint32_t at = 0; at < 8; at += distance) {
                repeat[distance] |= 1ull << (8 * at);
            }
            for (uint32_t piece = 0; piece < 4; piece++) {
                shift[distance][piece] = (uint8_t)(8 * ((8 * piece) % distance));
            }
            step[distance] = (uint8_t)(distance * ((7 + distance) / distance));
        }
    }
};
static constexpr PPatternPieces patternPieces;

static inline VRDX_INLINE_LOOP void copyShortPattern32(uint8_t* to, uint32_t distance) {
    uint64_t first;
    memcpy(&first, to - distance, sizeof(first));
    // The pattern repeated over 8 bytes; the piece starting j bytes into it is the same 8 bytes moved down
    // by j, with the pattern's start again above them.
    const uint64_t pattern = (first & ((1ull << (8 * distance)) - 1)) * patternPieces.repeat[distance];
    const uint32_t patternBits = 8 * distance;
    for (uint32_t piece = 0; piece < 4; piece++) {
        const uint32_t shift = patternPieces.shift[distance][piece];
        const uint64_t word = (pattern >> shift) | (pattern << (patternBits - shift));
        memcpy(to + 8 * piece, &word, sizeof(word));
    }
}

static inline VRDX_INLINE_LOOP void copyShortPattern(uint8_t* to, uint32_t length, uint32_t distance) {
    copyShortPattern32(to, distance);
    if (length <= 32) {
        return;
    }
    const uint32_t step = patternPieces.step[distance];
    uint8_t* const stop = to + length;
    for (to += 32; to < stop; to += 8) {
        memcpy(to, to - step, 8);
    }
}

// Copies length bytes from distance bytes back, all of them in the same buffer; up to COPY_SLACK - 1 bytes
// past the end may be written too. Each piece reads only bytes written before it (but for the unused bytes of
// copyShortPattern's first read).
static inline VRDX_INLINE_LOOP void copyWithin(uint8_t* to, uint32_t length, uint32_t distance) {
    const uint8_t* from = to - distance;
    uint8_t* const stop = to + length;
    if (distance >= 16) {
        do {
            memcpy(to, from, 16);
            to += 16;
            from += 16;
        } while (to < stop);
    } else if (distance >= 8) {
        do {
            memcpy(to, from, 8);
            to += 8;
            from += 8;
        } while (to < stop);
    } else {
        copyShortPattern(to, length, distance);
    }
}

// copyWithin for the fast loop's longer matches, kept out of it: its loops would crowd the registers of the
// loop's common paths.
__attribute__((noinline)) static void copyLong(uint8_t* to, uint32_t length, uint32_t distance) {
    copyWithin(to, length, distance);
}

// A match whose first bytes lie in the window, before the caller's buffer (base): those are copied from the
// window's end, the rest from the buffer.
static inline VRDX_INLINE_LOOP void copyAcross(uint8_t* to, const uint8_t* base, const uint8_t* windowEnd,
                                                uint32_t length, uint32_t distance) {
    const uint32_t before = distance - (uint32_t)(to - base);
    const uint32_t first = umin<uint32_t>(before, length);
    memcpy(to, windowEnd - before, first);
    if (length > first) {
        copyWithin(to + first, length - first, distance);
    }
}

void PInflateState::copyMatch(uint8_t* to, uint32_t length, uint32_t distance) const {
    if (distance > (uint32_t)(to - outBuffer)) {
        copyAcross(to, outBuffer, window + outBase, length, distance);
    } else {
        copyWithin(to, length, distance);
    }
}

bool PInflateState::begin(void* newOwner, PInflateRefill newRefill) {
    if (newRefill == nullptr) {
        return true;
    }
    owner = newOwner;
    refill = newRefill;
    finished = 0;
    readPosition = 0;
    writePosition = 0;
    headerByte = 0;
    bitBuffer = 0;
    bitCount = 0;
    blockHeader = 0;
    phase = BLOCK_NONE;
    storedLeft = 0;
    error = PE_NO_ERROR;
    gzip = 0;
    memberStart = 0;
    checkedPosition = 0;
    memberCrc = 0;
    memberSize = 0;
    headerCrc = 0;
    fixedTables = 0;
    outBuffer = window;
    outBase = 0;
    outStop = STOP_POSITION;
    outEnd = WINDOW_SIZE;
    refill(this);
    return inflate(false);
}

void PInflateState::setInput(const uint8_t* newCursor, const uint8_t* newEnd) {
    pieceStart = newCursor;
    cursor = newCursor;
    end = newEnd;
}

bool PInflateState::read(void* destination, size_t count, size_t* delivered) {
    uint8_t* out = (uint8_t*)destination;
    size_t done = 0;
    while (isDeflate() && done < count) {
        uint32_t available = writePosition - readPosition;
        if (available == 0) {
            if (finished != 0 || error != PE_NO_ERROR) {
                break;
            }
            if (count - done >= DIRECT_MIN && cursor != nullptr) {
                const size_t produced = decodeDirect(out + done, umin<size_t>(count - done, DIRECT_LIMIT));
                done += produced;
                if (produced != 0 || error != PE_NO_ERROR) {
                    continue;
                }
            }
            // A failed step may still have decoded bytes before the damage: they are handed out first.
            inflate(true);
            if (writePosition == readPosition && error == PE_NO_ERROR) {
                break;
            }
            continue;
        }
        size_t piece = umin<size_t>(available, count - done);
        memcpy(out + done, window + readPosition, piece);
        readPosition += (uint32_t)piece;
        done += piece;
    }
    if (delivered != nullptr) {
        *delivered = done;
    }
    return done == count || error == PE_NO_ERROR;
}

bool PInflateState::fail(PResult code) {
    if (error == PE_NO_ERROR) {
        error = code;
    }
    return false;
}

bool PInflateState::refillInput() {
    if (refill != nullptr) {
        refill(this);
    }
    return cursor != end;
}

void PInflateState::takeInput() {
    if (bitCount <= 56 && end - cursor >= 8) {
        // Whole bytes in one load, as many as fit; the bits of the next byte above them are cleared.
        uint64_t word;
        memcpy(&word, cursor, sizeof(word));
        const uint32_t taken = (63 - bitCount) >> 3;
        cursor += taken;
        bitCount += 8 * taken;
        bitBuffer = (bitBuffer | word << (bitCount - 8 * taken)) & ((1ull << bitCount) - 1);
        return;
    }
    while (bitCount <= 56 && cursor != end) {
        bitBuffer |= (uint64_t)*cursor++ << bitCount;
        bitCount += 8;
    }
}

bool PInflateState::needBits(uint32_t count) {
    while (bitCount < count) {
        if (error != PE_NO_ERROR) {
            return false;
        }
        if (cursor == end && !refillInput()) {
            fail(PE_INSUFFICIENT_DATA);
            return false;
        }
        takeInput();
    }
    return true;
}

uint32_t PInflateState::getBits(uint32_t count) {
    if (!needBits(count)) {
        return 0;
    }
    uint32_t bits = (uint32_t)(bitBuffer & ((1ull << count) - 1));
    dropBits(count);
    return bits;
}

void PInflateState::skipBytes(uint32_t count) {
    for (uint32_t i = 0; i < count && error == PE_NO_ERROR; i++) {
        getBits(8);
    }
}

bool PInflateState::decodeEntry(const PHuffmanTable& table, uint32_t* entry) {
    for (;;) {
        takeInput();
        const int32_t found = table.find(bitBuffer, bitCount, entry);
        if (found == PH::FOUND) {
            dropBits(PH::codeLength(*entry));
            return true;
        }
        if (found == PH::NO_MATCH) {
            return fail(PE_CORRUPT_DATA);
        }
        // Every byte of the piece is in the bit buffer and the code needs more.
        if (!needBits(bitCount + 1)) {
            return false;
        }
    }
}

bool PInflateState::readHeader() {
    alignToByte();
    headerByte = (uint8_t)getBits(8);
    if (isDeflate()) {
        if (getBits(8) & ZLIB_PRESET_DICTIONARY) {
            skipBytes(4);
        }
    } else if (headerByte == GZIP_FIRST_BYTE && error == PE_NO_ERROR) {
        readGzipHeader();
    }
    return error == PE_NO_ERROR;
}

uint32_t PInflateState::getHeaderBits(uint32_t count) {
    const uint32_t bits = getBits(count);
    if (error == PE_NO_ERROR) {
        const uint8_t bytes[2] = {(uint8_t)bits, (uint8_t)(bits >> 8)};
        headerCrc = crc32Update(headerCrc, bytes, count / 8);
    }
    return bits;
}

// The header of a member whose first byte (1F) has been read; on success the member's blocks follow.
bool PInflateState::readGzipHeader() {
    headerCrc = crc32Update(0, &GZIP_FIRST_BYTE, 1);
    const uint32_t magic = getHeaderBits(8);
    const uint32_t method = getHeaderBits(8);
    const uint32_t flags = getHeaderBits(8);
    if (error != PE_NO_ERROR) {
        return false;
    }
    if (magic != GZIP_SECOND_BYTE || method != GZIP_DEFLATE || (flags & GZIP_RESERVED_FLAGS) != 0) {
        return fail(PE_CORRUPT_DATA);
    }
    for (uint32_t i = 0; i < GZIP_TIME_FLAGS_SYSTEM && error == PE_NO_ERROR; i++) {
        getHeaderBits(8);
    }
    if (flags & GZIP_EXTRA) {
        const uint32_t length = getHeaderBits(16);
        for (uint32_t i = 0; i < length && error == PE_NO_ERROR; i++) {
            getHeaderBits(8);
        }
    }
    for (uint32_t text : {GZIP_NAME, GZIP_COMMENT}) {
        if (flags & text) {
            while (getHeaderBits(8) != 0 && error == PE_NO_ERROR) {
            }
        }
    }
    if (flags & GZIP_HEADER_CRC) {
        const uint32_t expected = headerCrc & 0xFFFF;
        if (getBits(16) != expected && error == PE_NO_ERROR) {
            return fail(PE_CORRUPT_DATA);
        }
    }
    if (error != PE_NO_ERROR) {
        return false;
    }
    headerByte = DEFLATE_HEADER_BYTE;
    gzip = 1;
    memberStart = writePosition;
    checkedPosition = writePosition;
    memberCrc = 0;
    memberSize = 0;
    return true;
}

void PInflateState::checkOutput() {
    if (gzip != 0 && writePosition > checkedPosition) {
        memberCrc = crc32Update(memberCrc, outputAt(checkedPosition), writePosition - checkedPosition);
        memberSize += writePosition - checkedPosition;
    }
    checkedPosition = writePosition;
}

// The 8 bytes after the final block, on a byte boundary: the CRC-32 and the size, least significant first.
bool PInflateState::checkMemberTrailer() {
    checkOutput();
    alignToByte();
    uint32_t stored[2];
    for (uint32_t& value : stored) {
        value = getBits(16);
        value |= getBits(16) << 16;
    }
    if (error != PE_NO_ERROR) {
        return false;
    }
    if (stored[0] != memberCrc || stored[1] != memberSize) {
        return fail(PE_CORRUPT_DATA);
    }
    return true;
}

bool PInflateState::hasInput() {
    return bitCount >= 8 || cursor != end || refillInput();
}

// After a member's trailer: the end of the input finishes the data; 1F starts another member; zero bytes
// to the end are padding; anything else is damage.
bool PInflateState::readAfterMember() {
    if (!hasInput()) {
        finished = 1;
        return true;
    }
    const uint32_t first = getBits(8);
    if (first == GZIP_FIRST_BYTE) {
        blockHeader = 0;
        phase = BLOCK_NONE;
        return readGzipHeader();
    }
    if (first != 0) {
        return fail(PE_CORRUPT_DATA);
    }
    while (hasInput()) {
        if (getBits(8) != 0) {
            return fail(PE_CORRUPT_DATA);
        }
    }
    finished = 1;
    return true;
}

void PInflateState::slideWindow() {
    // The decoder runs only once every decoded byte has been handed out, so only history moves.
    checkOutput();
    uint32_t shift = writePosition - HISTORY_SIZE;
    memmove(window, window + shift, HISTORY_SIZE);
    writePosition -= shift;
    readPosition -= shift;
    checkedPosition -= shift;
    memberStart = memberStart > shift ? memberStart - shift : 0;
}

bool PInflateState::inflate(bool continueBlock) {
    if (cursor == nullptr) {
        return true;
    }
    if (error != PE_NO_ERROR) {
        return false;
    }
    if (!continueBlock) {
        if (!readHeader()) {
            return false;
        }
        if (!isDeflate()) {
            return true;
        }
    }
    if (outBuffer == window && writePosition > HISTORY_SIZE) {
        slideWindow();
    }
    for (;;) {
        if (phase == BLOCK_NONE) {
            if (finished != 0) {
                return true;
            }
            if (!startBlock()) {
                return false;
            }
            if (phase == BLOCK_STORED && !continueBlock) {
                return true;                    // the first read may take the stored bytes straight
            }
        }
        if (!(phase == BLOCK_STORED ? copyStored() : decodeCoded())) {
            return false;
        }
        if (phase != BLOCK_NONE) {
            return true;                        // the window is full enough; the block goes on next call
        }
        if (blockHeader & 1) {
            if (gzip == 0) {
                finished = 1;
                return true;
            }
            if (!checkMemberTrailer() || !readAfterMember()) {
                return false;
            }
            if (finished != 0) {
                return true;
            }
        }
        if (writePosition > outStop) {
            return true;
        }
    }
}

// Decodes into destination as far as count allows (stored bytes to its end, codes while a whole step
// fits), then leaves the window holding the last HISTORY_SIZE bytes. Every decoded byte of the window has
// been handed out. Gzip data goes in stretches of DIRECT_STRETCH, each one checked into the member's CRC while
// it is still in the cache; other data has nothing to check and goes in one.
size_t PInflateState::decodeDirect(uint8_t* destination, size_t count) {
    checkOutput();                              // the window's bytes not yet in the member's CRC
    outBuffer = destination;
    outBase = writePosition;
    const uint32_t last = outBase + (uint32_t)count;
    do {
        // A stretch ends DIRECT_STRETCH on, or at the buffer's end when less than two stretches are left.
        const bool stretch = gzip != 0 && last - writePosition >= 2 * DIRECT_STRETCH;
        outEnd = stretch ? writePosition + DIRECT_STRETCH : last;
        outStop = outEnd - STEP_ROOM;
        (void)inflate(true); // a failure is kept in error; the bytes before it stand
        checkOutput();
    } while (outEnd != last && error == PE_NO_ERROR && finished == 0);
    const size_t produced = writePosition - outBase;
    endDirect();
    return produced;
}

void PInflateState::endDirect() {
    checkOutput();
    const uint32_t produced = writePosition - outBase;
    // The history a later match can reach: none once the data has ended or is damaged, and less when a
    // stored block goes on, as its bytes come before any match.
    uint32_t needed = finished != 0 || error != PE_NO_ERROR ? 0 : HISTORY_SIZE;
    if (phase == BLOCK_STORED) {
        needed -= umin<uint32_t>(needed, storedLeft);
    }
    const uint32_t taken = umin<uint32_t>(produced, needed);
    const uint32_t kept = umin<uint32_t>(outBase, needed - taken);
    memmove(window, window + outBase - kept, kept);
    memcpy(window + kept, outBuffer + produced - taken, taken);
    // Positions before shift are gone; a member that began before them reaches the window's first byte.
    const uint32_t shift = writePosition - (kept + taken);
    memberStart = memberStart > shift ? memberStart - shift : 0;
    writePosition = kept + taken;
    readPosition = writePosition;
    checkedPosition = writePosition;
    outBuffer = window;
    outBase = 0;
    outStop = STOP_POSITION;
    outEnd = WINDOW_SIZE;
}

bool PInflateState::startBlock() {
    if (startsStoredBlock()) {
        return readStoredHeader();
    }
    blockHeader = (uint8_t)getBits(3);
    switch (blockHeader >> 1) {
    case 0: {
        alignToByte();
        // The whole bytes taken ahead are the last ones before the cursor: while they are all of this
        // piece, the cursor goes back over them, and the length and its complement are read straight from
        // the input, the block's bytes then copied from it in one piece.
        const uint32_t ahead = bitCount / 8;
        if ((size_t)(cursor - pieceStart) >= ahead && (size_t)(end - cursor) + ahead >= 4) {
            cursor -= ahead;
            bitBuffer = 0;
            bitCount = 0;
            if (!readStoredLength()) {
                return false;
            }
        } else {
            storedLeft = getBits(16);
            if (getBits(16) != (~storedLeft & 0xFFFF) && error == PE_NO_ERROR) {
                return fail(PE_CORRUPT_DATA);   // the length and its complement disagree
            }
        }
        phase = BLOCK_STORED;
        break;
    }
    case 1:
        useFixedTables();
        phase = BLOCK_CODED;
        break;
    case 2:
        if (!readDynamicTables()) {
            return false;
        }
        phase = BLOCK_CODED;
        break;
    default:
        return fail(PE_CORRUPT_DATA);
    }
    return error == PE_NO_ERROR;
}

void PInflateState::useFixedTables() {
    if (fixedTables != 0) {
        return;
    }
    fixedTables = 1;
    uint8_t lengths[288];
    memset(lengths, 8, 144);
    memset(lengths + 144, 9, 256 - 144);
    memset(lengths + 256, 7, 280 - 256);
    memset(lengths + 280, 8, 288 - 280);
    literalTable.build(lengths, 288, PH::LITERAL_LENGTHS);
    memset(lengths, 5, 32);
    distanceTable.build(lengths, 32, PH::DISTANCES);
}

bool PInflateState::readDynamicTables() {
    uint32_t literalCount = getBits(5) + 257;
    uint32_t distanceCount = getBits(5) + 1;
    uint32_t codeLengthCount = getBits(4) + 4;
    if (literalCount > MAX_LITERAL_LENGTHS || distanceCount > DISTANCE_SYMBOLS) {
        return fail(PE_CORRUPT_DATA);
    }
    uint8_t lengths[PHuffmanTable::MAX_SYMBOLS] = {};
    for (uint32_t i = 0; i < codeLengthCount; i++) {
        lengths[codeLengthOrder[i]] = (uint8_t)getBits(3);
    }
    if (error != PE_NO_ERROR) {
        return false;
    }
    codeLengthTable.build(lengths, CODE_LENGTH_CODES);

    const uint32_t total = literalCount + distanceCount;
    uint32_t filled = 0;
    while (filled < total) {
        // A code of at most 7 bits and at most 7 extra bits: with that many in the buffer the code is read
        // straight from it; anything else (the input's last bytes, a code that matches nothing) the careful
        // way, which tells damage from data that ends early.
        const uint32_t CODE_AND_EXTRA = 7 + 7;  // code lengths are 3-bit numbers; symbol 18 has 7 extra bits
        if (bitCount < CODE_AND_EXTRA) {
            takeInput();
        }
        uint32_t entry = bitCount >= CODE_AND_EXTRA ? codeLengthTable.entryOf(bitBuffer) : 0;
        if (entry != 0) {
            dropBits(PH::codeLength(entry));
        } else if (!decodeEntry(codeLengthTable, &entry)) {
            return false;
        }
        const uint32_t symbol = PH::value(entry);
        if (symbol < 16) {
            lengths[filled++] = (uint8_t)symbol;
            continue;
        }
        uint8_t value = 0;
        uint32_t repeat;
        if (symbol == 16) {
            if (filled == 0) {
                return fail(PE_CORRUPT_DATA);   // nothing to repeat
            }
            value = lengths[filled - 1];
            repeat = 3 + getBits(2);
        } else if (symbol == 17) {
            repeat = 3 + getBits(3);
        } else {
            repeat = 11 + getBits(7);           // 18, the last code-length symbol
        }
        if (error != PE_NO_ERROR) {
            return false;
        }
        if (repeat > total - filled) {
            return fail(PE_CORRUPT_DATA);
        }
        memset(lengths + filled, value, repeat);
        filled += repeat;
    }
    fixedTables = 0;
    literalTable.build(lengths, literalCount, PH::LITERAL_LENGTHS);
    distanceTable.build(lengths + literalCount, distanceCount, PH::DISTANCES);
    literalTable.pairMatches(distanceTable);
    return true;
}

// A stored block's header whole in the input, the bit buffer empty (so on a byte boundary), as after
// another stored block's last byte.
bool PInflateState::startsStoredBlock() const {
    return bitCount == 0 && end - cursor >= 5 && (cursor[0] & 6) == 0;
}

// The header startsStoredBlock found: its first byte, length and complement read at once, the first
// byte's bits above the block type being padding, which alignToByte would drop.
bool PInflateState::readStoredHeader() {
    blockHeader = cursor[0] & 7;
    cursor++;
    if (!readStoredLength()) {
        return false;
    }
    phase = BLOCK_STORED;
    return true;
}

// A stored block's length and its complement, the four bytes at the cursor, which the caller has in hand.
bool PInflateState::readStoredLength() {
    storedLeft = (uint32_t)cursor[0] | (uint32_t)cursor[1] << 8;
    const uint32_t complement = (uint32_t)cursor[2] | (uint32_t)cursor[3] << 8;
    cursor += 4;
    if (complement != (~storedLeft & 0xFFFF)) {
        return fail(PE_CORRUPT_DATA);
    }
    return true;
}

bool PInflateState::copyStored() {
    // The block starts on a byte boundary, so the bit buffer holds whole bytes of it, taken ahead: those go
    // first.
    while (storedLeft > 0 && bitCount >= 8) {
        if (writePosition >= outEnd) {
            return true;
        }
        *outputAt(writePosition++) = (uint8_t)bitBuffer;
        dropBits(8);
        storedLeft--;
    }
    for (;;) {
        while (storedLeft > 0) {
            if (writePosition >= outEnd) {
                return true;
            }
            if (cursor == end && !refillInput()) {
                return fail(PE_INSUFFICIENT_DATA);
            }
            const uint32_t piece =
                umin<uint32_t>(umin<uint32_t>(storedLeft, (uint32_t)(end - cursor)), outEnd - writePosition);
            if (gzip != 0) {
                // Copied and checked into the member's CRC in one pass over the bytes.
                checkOutput();
                memberCrc = crc32Copy(memberCrc, outputAt(writePosition), cursor, piece);
                memberSize += piece;
                checkedPosition = writePosition + piece;
            } else {
                memcpy(outputAt(writePosition), cursor, piece);
            }
            cursor += piece;
            writePosition += piece;
            storedLeft -= piece;
        }
        // Stored blocks one after another, as incompressible bytes are packed: the next one goes on here.
        if ((blockHeader & 1) != 0 || !startsStoredBlock()) {
            break;
        }
        if (!readStoredHeader()) {
            return false;
        }
    }
    phase = BLOCK_NONE;
    return true;
}

bool PInflateState::decodeCoded() {
    while (writePosition <= outStop) {
        if (!decodeFast()) {
            return false;
        }
        if (phase == BLOCK_NONE || writePosition > outStop) {
            return true;
        }
        // Fewer than FAST_INPUT bytes are left in this piece, or a match reaches from the caller's buffer
        // back into the window: one symbol the careful way, refilling as needed.
        if (!decodeStep()) {
            return false;
        }
        if (phase == BLOCK_NONE) {
            return true;
        }
    }
    return true;
}


bool PInflateState::decodeFast() {
    return baselineShifts == 0 && hasBmi2() ? decodeFastWithBmi2() : decodeFastBaseline();
}

bool PInflateState::decodeFastBaseline() {
    return decodeFastLoop();
}

// The same loop compiled for processors with BMI2: its variable shifts and masks take one instruction each.
VRDX_BMI2 bool PInflateState::decodeFastWithBmi2() {
    return decodeFastLoop();
}

VRDX_INLINE_LOOP inline bool PInflateState::decodeFastLoop() {
    // The same steps as decodeStep over local copies of the hot fields. A fill leaves at least 56 bits. The
    // literal/length entry of the next round is looked up before the fill that ends a round, from the bits
    // already there, so that the table's load does not wait for the input's: a round starts with its entry
    // and at least 56 bits, enough for three literal codes of the main table (10 bits each at most), or for
    // up to two of them and a 15-bit look at a longer code; before a match, a second fill when fewer than
    // 48 bits are left gives room for a literal/length code, its extra bits, a distance code and its extra
    // bits (15 + 5 + 15 + 13). So no step here needs the refill callback, and a round loads at most
    // FAST_INPUT bytes. A round may start only while a whole round's input and output fit.
    if ((size_t)(end - cursor) < FAST_INPUT) {
        return true;
    }
    const uint32_t LITERAL_BITS = PH::LITERAL_LENGTH_BITS;
    static_assert(56 - 2 * LITERAL_BITS >= PHuffmanTable::LONGEST_CODE + LITERAL_BITS);
    const uint8_t* in = cursor;
    const uint8_t* const inStop = end - FAST_INPUT;
    uint64_t bits = bitBuffer;
    // The bits in the buffer: the low byte of count alone (below 64); the bits above it are left as the
    // subtractions of whole entries make them, which spares a step per code.
    uint32_t count = bitCount;
    uint8_t* const base = outBuffer;
    uint8_t* out = outputAt(writePosition);
    uint8_t* const outLast = outputAt(outStop);
    // The member's bytes before out are reachBase + (out - base): those before base lie in the window when
    // decoding into the caller's buffer. A member that began inside the buffer makes this wrap below 0.
    const uint32_t reachBase = outBase - memberStart;
    // The first byte a match in the buffer may copy from: the buffer's, or the member's when it began there.
    const uint8_t* const floor = memberStart > outBase ? base + (memberStart - outBase) : base;
    const PHuffmanTable& literals = literalTable;
    const PHuffmanTable& distances = distanceTable;
    bool ok = true;
    auto fill = [&]() VRDX_INLINE_LOOP {
        uint64_t word;
        memcpy(&word, in, sizeof(word));
        // Whole bytes move in; the bits of the next byte that also land above count are its own bits, so
        // the next fill ORs the same values over them.
        bits |= word << (count & 63);
        in += 7 - ((count >> 3) & 7);
        count |= 56;
    };
    // An entry's drop count is below 64 (a code and its extra bits, or a sub-table's index bits), so the
    // shift takes the entry as it is: a shift's count is taken modulo 64, with no masking step in between
    // the entry's load and the next look-up.
    static_assert(PHuffmanTable::LONGEST_CODE + 13 < 64);
    auto drop = [&](uint32_t entry) VRDX_INLINE_LOOP {
        bits >>= (entry & 63);
        count -= entry;
    };
    // The code length of a length or distance entry (no sub-table pointer, no literal) as a shift count: the
    // flag bits above the length in the entry are clear, and a shift takes its count modulo 64, so the
    // length's field needs no mask.
    static_assert(PH::ENTRY_LENGTH_SHIFT + 6 <= 14 && PH::ENTRY_LITERAL == 1u << 12 && PH::ENTRY_SUBTABLE == 1u << 13);
    auto codeShift = [](uint32_t entry) VRDX_INLINE_LOOP { return (entry >> PH::ENTRY_LENGTH_SHIFT) & 63; };
    // A literal entry's one or two bytes: both bytes of its value are written, the second then overwritten
    // when the entry holds one literal.
    auto putLiterals = [&](uint32_t entry) VRDX_INLINE_LOOP {
        const uint16_t pair = (uint16_t)PH::value(entry);
        memcpy(out, &pair, sizeof(pair));
        out += 1 + ((entry & PH::ENTRY_PAIR) != 0);
    };
    if (out > outLast) {
        return true;
    }
    fill();
    uint32_t entry = literals.mainEntry<LITERAL_BITS>(bits);
    // After literals: the next round's entry, then its fill while a whole round still fits; false ends the
    // loop.
    auto nextRound = [&]() VRDX_INLINE_LOOP {
        entry = literals.mainEntry<LITERAL_BITS>(bits);
        if (in > inStop || out > outLast) {
            return false;
        }
        fill();
        return true;
    };
    for (;;) {
        // entry is the main table's entry for bits; at least 56 bits are known.
        if (entry & PH::ENTRY_LITERAL) {
            drop(entry);
            putLiterals(entry);
            entry = literals.mainEntry<LITERAL_BITS>(bits);
            if (entry & PH::ENTRY_LITERAL) {
                drop(entry);
                putLiterals(entry);
                entry = literals.mainEntry<LITERAL_BITS>(bits);
                if (entry & PH::ENTRY_LITERAL) {
                    drop(entry);
                    putLiterals(entry);
                    if (!nextRound()) {                 // at least 26 bits left for its entry
                        break;
                    }
                    continue;
                }
            }
        }
        // Anything but a length of the main table, in one test on the way to the match: every entry of a
        // code drops at least one bit, so taking 1 from it leaves its flags as they are, and only the entry
        // of no code (0) turns into one with every flag set.
        uint64_t lengthBits;
        uint32_t lengthCount;
        uint32_t length;
        uint32_t distance;
        if (((entry - 1) & (PH::ENTRY_SUBTABLE | PH::ENTRY_END | PH::ENTRY_BAD)) != 0) {
            if (PH::isMatch(entry)) {
                // A whole short match in the one entry: no distance look-up waits for it, and no fill
                // either, as it takes no more bits than a literal: at most two literal entries came before
                // it in this round, so it leaves the next round's entry the bits a third literal would.
                static_assert(56 - 3 * LITERAL_BITS >= LITERAL_BITS);
                lengthBits = bits;
                lengthCount = count;
                drop(entry);
                length = PH::matchLength(entry);
                distance = PH::matchDistance(entry);
                goto match;
            }
            if (entry & PH::ENTRY_SUBTABLE) {
                entry = literals.subEntry(entry, bits);
                if (entry & PH::ENTRY_LITERAL) {
                    drop(entry);
                    *out++ = (uint8_t)PH::value(entry);
                    if (!nextRound()) {                 // at least 21 bits left for its entry
                        break;
                    }
                    continue;
                }
            }
            if (entry & (PH::ENTRY_END | PH::ENTRY_BAD) || entry == 0) {
                if (entry & PH::ENTRY_END) {
                    drop(entry);
                    phase = BLOCK_NONE;
                } else {
                    ok = fail(PE_CORRUPT_DATA); // no code within 20 bits, or length symbol 286 or 287
                }
                break;
            }
        }
        // Room for the whole match (MATCH_BITS_AT_MOST); the entry's bits stay where they were. Not worth a
        // test: whether the literals before it left enough is hard to foresee, and a test that fails as
        // often as two literals come before a match costs more than the fill.
        fill();
        lengthBits = bits;
        lengthCount = count;
        drop(entry);
        {
            uint32_t distanceEntry = distances.mainEntry<PH::DISTANCE_BITS>(bits);
            length = PH::value(entry) + (uint32_t)((lengthBits & ((1ull << (uint8_t)entry) - 1)) >>
                                                   codeShift(entry));
            if (distanceEntry & PH::ENTRY_SUBTABLE) {
                distanceEntry = distances.subEntry(distanceEntry, bits);
            }
            // An entry of no code (0) or of distance symbol 30 or 31 (ENTRY_BAD, no base, no extra bits)
            // gives distance 0, which the reach test below takes as damage.
            const uint64_t distanceBits = bits;
            drop(distanceEntry);
            distance = PH::value(distanceEntry) +
                       (uint32_t)((distanceBits & ((1ull << (uint8_t)distanceEntry) - 1)) >>
                                  codeShift(distanceEntry));
        }
    match:
        // One test for every match that stays in the buffer: distance 1 up to the bytes since floor.
        if (distance - 1 >= (uint32_t)(out - floor)) {
            const uint32_t inBuffer = (uint32_t)(out - base);
            if (distance == 0 || distance > reachBase + inBuffer) {
                ok = fail(PE_CORRUPT_DATA);     // no code, symbol 30 or 31, or before the first byte kept
                break;
            }
            // A match reaching back past the caller's buffer into the window, as some do in the first 32 KiB
            // of a read: left for the careful way, its bits back in the buffer.
            bits = lengthBits;
            count = lengthCount;
            break;
        }
        if (in > inStop || out + length > outLast) {
            copyWithin(out, length, distance);
            out += length;
            break;
        }
        // The next round's entry and fill before the copy, which they do not wait for. After a fill all 64
        // bits of the buffer are input, so the match's bits leave at least 64 - MATCH_BITS_AT_MOST of them
        // for the entry (a whole match, taken without a fill, leaves at least as many as a literal would),
        // which then need not wait for the fill.
        static_assert(64 - MATCH_BITS_AT_MOST >= LITERAL_BITS);
        entry = literals.mainEntry<LITERAL_BITS>(bits);
        fill();
        if (length > 32) {
            copyLong(out, length, distance);
        } else if (distance >= 32) {
            // Most matches: 32 bytes whatever the length, all read from before out.
            memcpy(out, out - distance, 32);
        } else if (distance >= 16) {
            // Nearer ones: one piece, a second past 16 bytes, which reads at most what the first wrote
            // (leaving it out for shorter ones spares a load that would wait for that store).
            memcpy(out, out - distance, 16);
            if (length > 16) {
                memcpy(out + 16, out + 16 - distance, 16);
            }
        } else if (distance >= 8) {
            // Nearer matches of the same lengths: four pieces, each reading at most what the ones before wrote.
            memcpy(out, out - distance, 8);
            memcpy(out + 8, out + 8 - distance, 8);
            memcpy(out + 16, out + 16 - distance, 8);
            memcpy(out + 24, out + 24 - distance, 8);
        } else if (length <= 2 * distance) {
            // A pattern repeated at most twice, as a mesh's repeated index triples give: the 8 bytes from
            // distance back stored at out and again distance bytes on. Each store's first distance bytes are
            // right (the bytes read past them were not yet written); the second store and the later writes
            // cover the rest.
            uint64_t pattern;
            memcpy(&pattern, out - distance, sizeof(pattern));
            memcpy(out, &pattern, sizeof(pattern));
            memcpy(out + distance, &pattern, sizeof(pattern));
        } else {
            copyShortPattern32(out, distance);
        }
        out += length;
    }
    cursor = in;
    count &= 63;
    bitBuffer = bits & ((1ull << count) - 1);
    bitCount = count;
    writePosition = outBase + (uint32_t)(out - base);
    return ok;
}

bool PInflateState::decodeStep() {
    uint32_t entry = 0;
    if (!decodeEntry(literalTable, &entry)) {
        return false;
    }
    if (entry & PH::ENTRY_LITERAL) {
        *outputAt(writePosition++) = (uint8_t)PH::value(entry);
        return true;
    }
    uint32_t length = PH::matchLength(entry);
    uint32_t distance = PH::matchDistance(entry);
    if (!PH::isMatch(entry)) {
        if (entry & PH::ENTRY_END) {
            phase = BLOCK_NONE;
            return true;
        }
        if (entry & PH::ENTRY_BAD) {
            return fail(PE_CORRUPT_DATA);
        }
        length = PH::value(entry) + getBits(PH::extraBits(entry));
        uint32_t distanceEntry = 0;
        if (!decodeEntry(distanceTable, &distanceEntry)) {
            return false;
        }
        if (distanceEntry & PH::ENTRY_BAD) {
            return fail(PE_CORRUPT_DATA);
        }
        distance = PH::value(distanceEntry) + getBits(PH::extraBits(distanceEntry));
        if (error != PE_NO_ERROR) {
            return false;
        }
    }
    if (distance > reachable(writePosition)) {
        return fail(PE_CORRUPT_DATA);           // before the first byte kept (or the member's first)
    }
    copyMatch(outputAt(writePosition), length, distance);
    writePosition += length;
    return true;
}

} // namespace VRDX
