#include "engine/render/image/PInflateState.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/platform/PMemory.h"
#include "engine/render/image/PCrc32.h"

namespace VRDX {

static const int32_t END_OF_BLOCK = 256;
static const int32_t LAST_LENGTH_SYMBOL = 285;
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

static const uint16_t lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
static const uint8_t lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
static const uint16_t distanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                        33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
static const uint8_t distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
static const uint8_t codeLengthOrder[CODE_LENGTH_CODES] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

static const uint32_t LONGEST_MATCH = 258;
static const uint32_t COPY_PIECE = 8;

// A match copy may write up to COPY_PIECE - 1 bytes past its end, into window room nothing reads yet.
static_assert(PInflateState::STOP_POSITION + LONGEST_MATCH + COPY_PIECE <= PInflateState::WINDOW_SIZE);
// The fast loop loads its input bytes in one little-endian word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// Copies length bytes from distance bytes back (at most writePosition back, so inside the window).
static inline void copyBack(uint8_t* to, uint32_t length, uint32_t distance) {
    const uint8_t* from = to - distance;
    if (distance >= COPY_PIECE) {
        // Each piece reads only bytes written before it.
        uint8_t* const stop = to + length;
        do {
            memcpy(to, from, COPY_PIECE);
            to += COPY_PIECE;
            from += COPY_PIECE;
        } while (to < stop);
    } else if (distance == 1) {
        memset(to, from[0], length);
    } else {
        // One byte at a time: a copy that overlaps its own output repeats it.
        for (uint32_t i = 0; i < length; i++) {
            to[i] = from[i];
        }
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
    refill(this);
    return inflate(false);
}

void PInflateState::setInput(const uint8_t* newCursor, const uint8_t* newEnd) {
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

int32_t PInflateState::decodeSymbol(const PHuffmanTable& table) {
    for (;;) {
        takeInput();
        uint32_t length = 0;
        int32_t symbol = table.decode(bitBuffer, bitCount, &length);
        if (symbol >= 0) {
            dropBits(length);
            return symbol;
        }
        if (symbol == PHuffmanTable::NO_MATCH) {
            fail(PE_CORRUPT_DATA);
            return symbol;
        }
        // Every byte of the piece is in the bit buffer and the code needs more.
        if (!needBits(bitCount + 1)) {
            return PHuffmanTable::NO_MATCH;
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
        memberCrc = crc32Update(memberCrc, window + checkedPosition, writePosition - checkedPosition);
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
    if (writePosition > HISTORY_SIZE) {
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
        if (writePosition > STOP_POSITION) {
            return true;
        }
    }
}

bool PInflateState::startBlock() {
    blockHeader = (uint8_t)getBits(3);
    switch (blockHeader >> 1) {
    case 0:
        alignToByte();
        storedLeft = getBits(16);
        if (getBits(16) != (~storedLeft & 0xFFFF) && error == PE_NO_ERROR) {
            return fail(PE_CORRUPT_DATA);       // the length and its complement disagree
        }
        phase = BLOCK_STORED;
        break;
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
    uint8_t lengths[288];
    memset(lengths, 8, 144);
    memset(lengths + 144, 9, 256 - 144);
    memset(lengths + 256, 7, 280 - 256);
    memset(lengths + 280, 8, 288 - 280);
    literalTable.build(lengths, 288);
    memset(lengths, 5, 32);
    distanceTable.build(lengths, 32);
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
        int32_t symbol = decodeSymbol(codeLengthTable);
        if (error != PE_NO_ERROR) {
            return false;
        }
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
    literalTable.build(lengths, literalCount);
    distanceTable.build(lengths + literalCount, distanceCount);
    return true;
}

bool PInflateState::copyStored() {
    // The block starts on a byte boundary, so the bit buffer holds whole bytes of it, taken ahead: those go
    // first.
    while (storedLeft > 0 && bitCount >= 8) {
        if (writePosition > STOP_POSITION) {
            return true;
        }
        window[writePosition++] = (uint8_t)bitBuffer;
        dropBits(8);
        storedLeft--;
    }
    while (storedLeft > 0) {
        if (writePosition > STOP_POSITION) {
            return true;
        }
        if (cursor == end && !refillInput()) {
            return fail(PE_INSUFFICIENT_DATA);
        }
        uint32_t piece = umin<uint32_t>(umin<uint32_t>(storedLeft, (uint32_t)(end - cursor)),
                                        WINDOW_SIZE - writePosition);
        memcpy(window + writePosition, cursor, piece);
        cursor += piece;
        writePosition += piece;
        storedLeft -= piece;
    }
    phase = BLOCK_NONE;
    return true;
}

bool PInflateState::decodeCoded() {
    for (;;) {
        if (!decodeFast()) {
            return false;
        }
        if (phase == BLOCK_NONE || writePosition > STOP_POSITION) {
            return true;
        }
        // Fewer than FAST_INPUT bytes are left in this piece: one symbol the careful way, refilling as
        // needed.
        if (!decodeStep()) {
            return false;
        }
        if (phase == BLOCK_NONE || writePosition > STOP_POSITION) {
            return true;
        }
    }
}

bool PInflateState::decodeFast() {
    // The same steps as decodeStep over local copies of the hot fields. One fill leaves at least 56 bits,
    // enough for a literal/length code, its extra bits, a distance code and its extra bits (15 + 5 + 15 +
    // 13), and for 20 bits of a code that matches nothing; so no step here needs the refill callback.
    const uint8_t* in = cursor;
    const uint8_t* const stop = end;
    uint64_t bits = bitBuffer;
    uint32_t count = bitCount;
    uint32_t out = writePosition;
    const uint32_t start = memberStart;
    bool ok = true;
    while ((size_t)(stop - in) >= FAST_INPUT) {
        uint64_t word;
        memcpy(&word, in, sizeof(word));
        // Whole bytes move in; the bits of the next byte that also land above count are its own bits, so
        // the next fill ORs the same values over them.
        bits |= word << count;
        in += (63 - count) >> 3;
        count |= 56;

        uint32_t length = 0;
        int32_t symbol = literalTable.decode(bits, count, &length);
        if (symbol < 0) {
            ok = fail(PE_CORRUPT_DATA);
            break;
        }
        bits >>= length;
        count -= length;
        if (symbol < END_OF_BLOCK) {
            window[out++] = (uint8_t)symbol;
        } else if (symbol == END_OF_BLOCK) {
            phase = BLOCK_NONE;
            break;
        } else {
            if (symbol > LAST_LENGTH_SYMBOL) {
                ok = fail(PE_CORRUPT_DATA);
                break;
            }
            uint32_t extra = lengthExtra[symbol - 257];
            const uint32_t matchLength = lengthBase[symbol - 257] + (uint32_t)(bits & ((1u << extra) - 1));
            bits >>= extra;
            count -= extra;
            const int32_t distanceSymbol = distanceTable.decode(bits, count, &length);
            if ((uint32_t)distanceSymbol >= DISTANCE_SYMBOLS) {
                ok = fail(PE_CORRUPT_DATA);
                break;
            }
            bits >>= length;
            count -= length;
            extra = distanceExtra[distanceSymbol];
            const uint32_t distance = distanceBase[distanceSymbol] + (uint32_t)(bits & ((1u << extra) - 1));
            bits >>= extra;
            count -= extra;
            if (distance > out - start) {
                ok = fail(PE_CORRUPT_DATA);     // before the first byte kept (or the member's first)
                break;
            }
            copyBack(window + out, matchLength, distance);
            out += matchLength;
        }
        if (out > STOP_POSITION) {
            break;
        }
    }
    cursor = in;
    bitBuffer = bits & ((1ull << count) - 1);
    bitCount = count;
    writePosition = out;
    return ok;
}

bool PInflateState::decodeStep() {
    int32_t symbol = decodeSymbol(literalTable);
    if (error != PE_NO_ERROR) {
        return false;
    }
    if (symbol < END_OF_BLOCK) {
        window[writePosition++] = (uint8_t)symbol;
        return true;
    }
    if (symbol == END_OF_BLOCK) {
        phase = BLOCK_NONE;
        return true;
    }
    if (symbol > LAST_LENGTH_SYMBOL) {
        return fail(PE_CORRUPT_DATA);
    }
    uint32_t length = lengthBase[symbol - 257] + getBits(lengthExtra[symbol - 257]);
    int32_t distanceSymbol = decodeSymbol(distanceTable);
    if (error != PE_NO_ERROR) {
        return false;
    }
    if ((uint32_t)distanceSymbol >= DISTANCE_SYMBOLS) {
        return fail(PE_CORRUPT_DATA);
    }
    uint32_t distance = distanceBase[distanceSymbol] + getBits(distanceExtra[distanceSymbol]);
    if (error != PE_NO_ERROR) {
        return false;
    }
    if (distance > reachable(writePosition)) {
        return fail(PE_CORRUPT_DATA);           // before the first byte kept (or the member's first)
    }
    copyBack(window + writePosition, length, distance);
    writePosition += length;
    return true;
}

} // namespace VRDX
