#include "engine/render/image/PInflateState.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

static const int32_t END_OF_BLOCK = 256;
static const int32_t LAST_LENGTH_SYMBOL = 285;
static const uint32_t DISTANCE_SYMBOLS = 30;
static const uint32_t MAX_LITERAL_LENGTHS = 286;
static const uint32_t CODE_LENGTH_CODES = 19;

static const uint8_t GZIP_FIRST_BYTE = 0x1F;
static const uint8_t DEFLATE_HEADER_BYTE = 0x78;
static const uint32_t ZLIB_PRESET_DICTIONARY = 0x20;
static const uint32_t GZIP_EXTRA = 0x04;
static const uint32_t GZIP_NAME = 0x08;
static const uint32_t GZIP_COMMENT = 0x10;
static const uint32_t GZIP_HEADER_CRC = 0x02;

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

uint32_t PInflateState::getBits(uint32_t count) {
    while (bitCount < count) {
        if (error != PE_NO_ERROR) {
            return 0;
        }
        if (cursor == end && !refillInput()) {
            fail(PE_INSUFFICIENT_DATA);
            return 0;
        }
        bitBuffer |= (uint32_t)*cursor++ << bitCount;
        bitCount += 8;
    }
    uint32_t bits = bitBuffer & ((1u << count) - 1);
    bitBuffer >>= count;
    bitCount -= count;
    return bits;
}

void PInflateState::skipBytes(uint32_t count) {
    for (uint32_t i = 0; i < count && error == PE_NO_ERROR; i++) {
        getBits(8);
    }
}

void PInflateState::skipText() {
    while (getBits(8) != 0 && error == PE_NO_ERROR) {
    }
}

int32_t PInflateState::decodeSymbol(const PHuffmanTable& table) {
    // Codes arrive most significant bit first.
    uint32_t code = 0;
    for (uint32_t length = 1; length <= PHuffmanTable::MAX_CODE_BITS; length++) {
        code = (code << 1) | getBit();
        int32_t symbol = table.lookup(code, length);
        if (symbol != PHuffmanTable::NO_MATCH) {
            return symbol;
        }
    }
    return END_OF_BLOCK;
}

bool PInflateState::readHeader() {
    alignToByte();
    headerByte = (uint8_t)getBits(8);
    if (isDeflate()) {
        if (getBits(8) & ZLIB_PRESET_DICTIONARY) {
            skipBytes(4);
        }
    } else if (headerByte == GZIP_FIRST_BYTE) {
        getBits(8);                             // second magic byte
        getBits(8);                             // method
        uint32_t flags = getBits(8);
        skipBytes(6);                           // time, extra flags, operating system
        if (flags & GZIP_EXTRA) {
            skipBytes(getBits(16));
        }
        if (flags & GZIP_NAME) {
            skipText();
        }
        if (flags & GZIP_COMMENT) {
            skipText();
        }
        if (flags & GZIP_HEADER_CRC) {
            skipBytes(2);
        }
        if (error == PE_NO_ERROR) {
            headerByte = DEFLATE_HEADER_BYTE;
        }
    }
    return error == PE_NO_ERROR;
}

void PInflateState::slideWindow() {
    // The decoder runs only once every decoded byte has been handed out, so only history moves.
    uint32_t shift = writePosition - HISTORY_SIZE;
    memmove(window, window + shift, HISTORY_SIZE);
    writePosition -= shift;
    readPosition -= shift;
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
            finished = 1;
            return true;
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
        getBits(16);                            // its complement, not checked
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
        } else if (symbol == 18) {
            repeat = 11 + getBits(7);
        } else {
            return fail(PE_CORRUPT_DATA);       // a code that matched nothing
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
    // Whole bytes only: the header was read from a byte boundary, so no bits are pending.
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
        int32_t symbol = decodeSymbol(literalTable);
        if (error != PE_NO_ERROR) {
            return false;
        }
        if (symbol < END_OF_BLOCK) {
            window[writePosition++] = (uint8_t)symbol;
        } else if (symbol == END_OF_BLOCK) {
            phase = BLOCK_NONE;
            return true;
        } else {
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
            if (distance > writePosition) {
                return fail(PE_CORRUPT_DATA);   // before the first byte kept
            }
            // One byte at a time: a copy that overlaps its own output repeats it.
            const uint8_t* from = window + writePosition - distance;
            uint8_t* to = window + writePosition;
            for (uint32_t i = 0; i < length; i++) {
                to[i] = from[i];
            }
            writePosition += length;
        }
        if (writePosition > STOP_POSITION) {
            return true;
        }
    }
}

} // namespace VRDX
