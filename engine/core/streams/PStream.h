#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"
#include "engine/core/streams/PStreamHandler.h"
#include "engine/core/types/PBase.h"

namespace VRDX {

class PDatabase;
class PStreamHandler;

/*
===============================================================================

    PStream

    A buffered byte stream over a few raw operations that each concrete
    stream implements (rawRead, rawSeek, rawWrite, rawClose, isOpen,
    rawOpen). A stream is opened either for reading or for writing, read or
    written through the buffered operations, closed with close and deleted.

    Streams are opened by URL with open: the first registered handler whose
    scheme starts the base URL makes the stream, and a stream opened for
    reading then passes through every registered filter, again and again
    until a pass changes nothing. The answer has one owner, normally a
    PStreamHandle, which closes and deletes it:

        PStreamHandle stream(PStream::open("zombies.vrdx", "file:Assets/GameData", true));
        if (stream.isOpen()) { ...read from stream.get()... }

    The buffer is at least MIN_BUFFER_SIZE bytes and aligned to the block
    size. Transfers of whole buffers to or from memory aligned to the block
    size bypass it; readDirect bypasses it for whole buffers into memory at
    any alignment. readBuffered only peeks into the current buffer: it may
    answer fewer bytes than the stream still holds, so a caller looks at the
    bytes it actually got.

    status is PE_ACCESS_DENIED from construction until an open succeeds,
    PE_NO_ERROR while the stream is open and sound, and the first damage a
    read met once there was some: a decoding stream's PE_CORRUPT_DATA or
    PE_INSUFFICIENT_DATA, PE_UNKNOWN_ERROR when the device failed. A read
    that delivers fewer bytes than asked is the end of the stream only
    while the status stays PE_NO_ERROR. A decoding stream knows that its
    data was sound only at its end (the gzip trailer), so every reader that
    answers success for what it read asks finishReading first, which reads
    on to the end where needed and answers the status:

        PObject* texture = ...read the image...;
        if (stream->finishReading() != PE_NO_ERROR) {
            ...the bytes were damaged: drop what was made of them...
        }

    Name and path are string-pool copies (the pool must be enabled); a
    derived stream that stands for another may share its source's texts
    through them.

===============================================================================
*/
class PStream : public PBase {
public:
    static const uint32_t MIN_BUFFER_SIZE = 2048;

    // bufferSize is raised to MIN_BUFFER_SIZE; a blockSize of 0 takes the bufferSize asked for.
    PStream(const char* name, const char* path, uint32_t bufferSize, uint32_t blockSize);
    ~PStream() override;
    PStream(const PStream&) = delete;
    PStream& operator=(const PStream&) = delete;

    PElementType* getType() const override { return &staticType; }

    // Raw operations. A raw read answers fewer bytes than asked only at the end of the stream.
    virtual size_t rawRead(void* destination, size_t n) = 0;
    virtual bool rawSeek(int64_t n) = 0;        // moves n bytes on from the current position
    virtual bool rawWrite(const void* source, size_t n) = 0;
    virtual bool rawClose() = 0;
    virtual bool isOpen() const = 0;
    virtual bool rawOpen(const char* name, const char* baseURL, bool readMode) = 0;
    // The bytes a raw read would still deliver, when the stream knows them (a regular file), else -1. Only
    // a hint for sizing a block: the source may end earlier or later than it said.
    virtual int64_t rawBytesLeft() const { return -1; }
    // The most bytes a raw read could still deliver, as far as the stream can tell (a decoding stream
    // answers what its source's bytes can expand to), else UINT64_MAX.
    virtual uint64_t rawMostBytesLeft() const {
        const int64_t left = rawBytesLeft();
        return left >= 0 ? (uint64_t)left : UINT64_MAX;
    }

    // Buffered operations.
    // The bytes delivered; fewer only at the end.
    size_t read(void* destination, size_t n) { return readInto(destination, n, blockSize); }
    // As read, but once the buffer is used up to its end whole buffers go straight into the destination
    // whatever its alignment: for a reader that wants a large run of bytes in its own memory (a data block)
    // instead of a copy out of the buffer.
    size_t readDirect(void* destination, size_t n) { return readInto(destination, n, 1); }
    bool write(const void* source, size_t n);   // false when a raw write failed
    bool skip(size_t n);                        // false when the stream ended first or a seek failed
    // The next byte 0..255, -1 at the end. Inline while the buffer holds bytes: tokenizers call it per byte.
    int getc() { return readPosition < fill ? buffer[readPosition++] : getcRefilling(); }
    // The bytes read into the buffer and not yet consumed, in place (no refill); skipBuffered consumes n of
    // them (at most the count answered). For scanners that take whole runs of bytes at once.
    const uint8_t* getBuffered(size_t* available) const {
        *available = fill - readPosition;
        return buffer + readPosition;
    }
    void skipBuffered(size_t n) { readPosition += n; }
    // Copies up to n bytes from the buffer without consuming them, refilling it first when it is used up.
    // PE_NULL_POINTER for a null destination with n > 0, PE_INSUFFICIENT_DATA when fewer than n bytes are in
    // the buffer.
    PResult readBuffered(void* destination, size_t n, size_t* bytesRead);
    // Flushes the pending bytes, closes the stream and empties the buffer; false when the flush failed.
    bool close();
    // The rest of the stream in one engine-heap block (PMemory::free), null when memory runs out or the
    // stream holds more than limit bytes, which are then not read whole (result, when given, says which:
    // PE_OUT_OF_MEMORY or PE_OUT_OF_RANGE). size gets the byte count, plus one for the terminating zero
    // when asked. Damage a read met shows in the status, not here.
    void* readEntireStream(size_t* size, bool zeroTerminate, size_t limit = SIZE_MAX,
                           PResult* result = nullptr);

    // The most bytes reads could still deliver (the buffered ones and rawMostBytesLeft), UINT64_MAX when
    // the stream cannot tell. Loaders refuse a header whose claim the bytes left cannot hold before they
    // allocate for it.
    uint64_t getMostBytesLeft() const {
        const uint64_t raw = rawMostBytesLeft();
        return raw == UINT64_MAX ? raw : raw + (fill - readPosition);
    }

    PResult getStatus() const { return status; }
    void setStatus(PResult code) { status = code; }
    // Reads to the end of the stream where its form needs it and answers getStatus: a decoding stream
    // checks its data whole only once it has ended, and stands at its end afterwards. A plain stream has
    // nothing more to check.
    virtual PResult finishReading() { return status; }
    uint8_t getBlank() const { return blank; }
    void setBlank(uint8_t value) { blank = value; }
    const char* getName() const { return name; }
    const char* getPath() const { return path; }
    uint32_t getBufferSize() const { return bufferSize; }
    uint32_t getBlockSize() const { return blockSize; }
    bool hasBuffer() const { return buffer != nullptr; }    // false when memory ran out at construction

    // The handler list, newest first. Registration happens on the main thread at start-up and plug-in
    // initialisation; registering a listed record moves it to the front.
    static void registerHandler(PStreamHandler* handler);
    static void unregisterHandler(PStreamHandler* handler);
    // An open stream, a stream that failed to open (see isOpen), or null: no handler, out of memory, or a
    // filter refused the stream (which is then closed and deleted).
    static PStream* open(const char* name, const char* baseURL, bool readMode);
    static PStreamHandler* getFileHandler();    // the "file" scheme; engine start-up registers it
    // Opens name for reading through the link resolver's file search (relative to the database's folder
    // when one is given), then as "file:" + name, or for a bare name in the working folder; null when
    // nothing opens or no search is installed (PFileSearch).
    static PStream* buildFileURL(const char* name, PDatabase* database);

    static PElementType staticType;

protected:
    bool refill();                              // false when the raw read delivered nothing

    PResult status = PE_ACCESS_DENIED;
    uint8_t blank = 0;                          // the XML reader's white-space state
    uint8_t* buffer;
    uint32_t bufferSize;
    uint32_t blockSize;
    size_t fill = 0;                            // bytes in the buffer
    size_t readPosition = 0;                    // next unread byte in the buffer
    size_t pending = 0;                         // bytes written into the buffer, not yet flushed
    char* name;
    char* path;

private:
    // The bytes delivered; whole buffers bypass the buffer into a destination aligned to alignment.
    size_t readInto(void* destination, size_t n, uint32_t alignment);
    int getcRefilling();

    static PStream* applyFilters(PStream* stream);

    static PRegistry<PStreamHandler, &PStreamHandler::next> handlers;
};

} // namespace VRDX
