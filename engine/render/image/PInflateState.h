#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/render/image/PHuffmanTable.h"

namespace VRDX {

class PInflateState;

// Called whenever the input is used up: points the input at the next bytes with setInput. Input left empty
// means the compressed data has ended.
typedef void (*PInflateRefill)(PInflateState* state);

/*
===============================================================================

    PInflateState

    The engine's deflate decoder: the state of one compressed stream with its
    bit reader, its three Huffman tables and a window of decoded bytes. The
    data may start with a zlib header or a gzip header; any other first byte
    gives a stream that decodes to nothing.

    Gzip data is checked whole. The header must name deflate (method 8)
    with no reserved flag set; its optional fields are passed over, and its
    own CRC (FHCRC) is checked when present. After the final block of a
    member come the CRC-32 of its decoded bytes and their count modulo 2^32
    (checkMemberTrailer): either one wrong is damage (PE_CORRUPT_DATA),
    since the bytes handed out were not those that were packed. Another
    member may follow, as concatenated gzip files make: it is decoded on,
    its back-references reaching no further than its own first byte. Zero
    bytes after the last member are padding; anything else is damage. Only
    then is the stream finished, with every byte of the input read. Zlib
    data (the PNG loader's) keeps its Adler-32 unread: it ends with its
    final block.

    The owner feeds compressed bytes through the refill callback and takes
    decoded bytes with read:

        state.setInput(data, data + size);      // or let the callback do it
        if (!state.begin(owner, refillFunction)) { ...bad data... }
        while (state.read(row, rowBytes, &got) && got == rowBytes) { ... }

    Decoding happens in the window, with no allocation: the last
    HISTORY_SIZE bytes are kept for back-references, and a decoding step
    stops once more than STOP_POSITION bytes are in the window so that the
    step in progress (at most two literal entries of up to two bytes each
    and a 258-byte copy, which may write up to COPY_SLACK bytes past its
    end) still fits; a stored block of
    any length is copied in pieces across steps. A read of DIRECT_MIN bytes
    or more, once the window's decoded bytes are handed out, decodes
    straight into the caller's buffer instead, stored blocks copied from
    the input once, back-references reaching into the window for the bytes
    before the buffer, each DIRECT_STRETCH bytes checked into the member's
    CRC while they are in the cache; afterwards the window keeps the last
    HISTORY_SIZE bytes as history, less the bytes of a stored block still
    to come, none once the data has ended. Such a read may write anywhere in its count bytes of
    destination, also past those it delivers when the data ends.

    A code that matches no symbol within 20 bits is damage, and so is a
    stored block whose length and its complement disagree. The first error
    is kept: bytes decoded before it are still handed out, later reads
    fail. getError tells a damaged stream (PE_CORRUPT_DATA) from one that
    ended early (PE_INSUFFICIENT_DATA).

    Input bytes of the current piece are taken into the bit buffer ahead of
    need, but the refill callback is only called when a bit is wanted past
    the end of the piece, so a stream that ends early fails exactly where
    its bits run out. While at least FAST_INPUT bytes of the piece remain,
    codes decode through the tables' packed entries with one bit buffer
    fill for up to three literal entries (each one literal, or a pair whose
    codes fit the main table together), or up to two and a match (with a
    second fill before the match, unless the match is a whole short one
    in one entry); the last bytes of each piece go the
    careful way. Where the processor has the BMI2
    shift instructions the fast loop is built with them too (chosen at run
    time, as the CRC-32's folding is); setBaselineShifts pins the plain
    x86-64 form, which gives the same bytes, for tests and measurements.

===============================================================================
*/
class PInflateState {
public:
    // Deflate data decodes to at most this many bytes per compressed byte (a 258-byte match in one bit, and
    // a little more for the block's codes).
    static const uint32_t MAX_EXPANSION = 1032;
    static const uint32_t WINDOW_SIZE = 40960;
    static const uint32_t HISTORY_SIZE = 32768;
    static const uint32_t STOP_POSITION = HISTORY_SIZE + 7500;
    static const uint32_t FAST_INPUT = 16;      // input bytes the fast loop may load in one round
    static const uint32_t COPY_SLACK = 32;      // bytes a match copy may write past its end
    static const uint32_t STEP_ROOM = 2 * 2 + 258 + COPY_SLACK; // what one decoding step may write
    static const uint32_t DIRECT_MIN = 32768;   // reads this large decode into the caller's buffer
    static const uint32_t DIRECT_STRETCH = 32768; // and are checked into a member's CRC this often

    // Resets the decoder, calls the refill callback once and reads the header and the first blocks, up to
    // the header of the first stored block, whose bytes are left for the reads. Answers true at once, doing
    // nothing, without a callback; false when the data is bad or ends too early.
    bool begin(void* owner, PInflateRefill refill);
    // Copies up to count decoded bytes to destination, delivered gets how many (it may be null). Answers
    // false when a decoding error stopped it short; fewer bytes with true mean the data has ended.
    bool read(void* destination, size_t count, size_t* delivered);

    void setInput(const uint8_t* cursor, const uint8_t* end);   // the next compressed bytes
    void* getOwner() const { return owner; }
    // The data has ended as it should: the final block has been decoded (and, for gzip data, every
    // member's trailer checked and the input read to its end).
    bool isFinished() const { return finished != 0; }
    PResult getError() const { return error; }  // 0, 6 for damaged data, 17 for data that ended early
    void setBaselineShifts(bool baseline) { baselineShifts = baseline ? 1 : 0; }

private:
    enum BlockPhase : uint8_t { BLOCK_NONE, BLOCK_STORED, BLOCK_CODED };

    bool inflate(bool continueBlock);
    bool readHeader();
    bool readGzipHeader();                      // after its first byte
    uint32_t getHeaderBits(uint32_t count);     // getBits, the bytes counted into the header's CRC
    void checkOutput();                         // the bytes decoded since the last call into the member's CRC
    bool checkMemberTrailer();
    bool readAfterMember();                     // another member, padding or the end of the input
    bool hasInput();                            // a whole byte is left in the bit buffer or the input
    bool startBlock();
    bool readDynamicTables();
    void useFixedTables();
    bool startsStoredBlock() const;
    bool readStoredHeader();
    bool readStoredLength();
    bool copyStored();
    bool decodeCoded();
    bool decodeFast();                          // the fast loop in the form the processor runs best
    bool decodeFastBaseline();
    bool decodeFastWithBmi2();
    inline bool decodeFastLoop();
    bool decodeStep();
    void copyMatch(uint8_t* to, uint32_t length, uint32_t distance) const;
    void slideWindow();
    size_t decodeDirect(uint8_t* destination, size_t count);
    void endDirect();

    bool refillInput();
    void takeInput();                           // bytes of the current piece into the bit buffer
    bool needBits(uint32_t count);              // false once the input ends short or an error is set
    void dropBits(uint32_t count) {
        bitBuffer >>= count;
        bitCount -= count;
    }
    uint32_t getBits(uint32_t count);           // 0 once an error is set
    void alignToByte() { getBits(bitCount % 8); }
    void skipBytes(uint32_t count);
    bool decodeEntry(const PHuffmanTable& table, uint32_t* entry);   // the entry's code dropped
    bool fail(PResult code);

    bool isDeflate() const { return (headerByte & 0x0F) == 8; }
    uint32_t reachable(uint32_t position) const { return position - memberStart; }
    uint8_t* outputAt(uint32_t position) const { return outBuffer + (position - outBase); }

    uint8_t finished = 0;
    void* owner = nullptr;
    PInflateRefill refill = nullptr;
    const uint8_t* pieceStart = nullptr;        // the first byte of the current piece of input
    const uint8_t* cursor = nullptr;
    const uint8_t* end = nullptr;
    // Positions count decoded bytes from the window's start. While a read decodes into the caller's buffer
    // they go on past the window's bytes into that buffer (outBuffer, whose first byte is position outBase).
    uint32_t readPosition = 0;                  // decoded bytes from here up to writePosition are unread
    uint32_t writePosition = 0;
    uint8_t* outBuffer = window;                // the window, or the caller's buffer
    uint32_t outBase = 0;
    uint32_t outStop = STOP_POSITION;           // a decoding step starts only at or before this position
    uint32_t outEnd = WINDOW_SIZE;              // stored bytes go up to here
    uint8_t headerByte = 0;
    uint64_t bitBuffer = 0;                     // pending input bits, least significant first; none above
    uint32_t bitCount = 0;
    uint8_t blockHeader = 0;                    // bit 0 final, bits 1-2 type
    BlockPhase phase = BLOCK_NONE;              // the block the next call goes on with
    uint32_t storedLeft = 0;                    // bytes of a stored block still to copy
    PResult error = PE_NO_ERROR;
    uint8_t gzip = 0;                           // gzip members: their trailers are checked
    uint32_t memberStart = 0;                   // window position of the member's first byte, 0 once slid off
    uint32_t checkedPosition = 0;               // decoded bytes before it are in the member's CRC
    uint32_t memberCrc = 0;                     // CRC-32 of the member's bytes so far
    uint32_t memberSize = 0;                    // and their count modulo 2^32
    uint32_t headerCrc = 0;                     // CRC-32 of the gzip header's bytes read so far
    uint8_t baselineShifts = 0;
    uint8_t fixedTables = 0;                    // the literal and distance tables hold the fixed codes
    PHuffmanTable codeLengthTable;
    PHuffmanTable literalTable;
    PHuffmanTable distanceTable;
    uint8_t window[WINDOW_SIZE];
};

} // namespace VRDX
