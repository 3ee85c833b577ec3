#pragma once

#include "engine/core/streams/PStream.h"

namespace VRDX {

/*
===============================================================================

    PStreamHandle

    The one owner of an open stream: when the handle goes, the stream is
    closed (its pending bytes flushed) and deleted. A writer that must know
    whether the final flush reached the file calls close itself and looks
    at its answer; release hands the stream on to another owner.

        PStreamHandle stream(PStream::open("level.vrdx", "file:Assets", true));
        if (!stream.isOpen()) {
            return PE_FILE_NOT_FOUND;           // a stream that did not open goes too
        }
        ...read from stream.get()...

        PStreamHandle out(PStream::open(name, folder, false));
        ...write...
        if (!out.close()) {                     // the last bytes did not reach the file
            return PE_UNKNOWN_ERROR;
        }

===============================================================================
*/
class PStreamHandle {
public:
    PStreamHandle() = default;
    explicit PStreamHandle(PStream* stream) : stream(stream) {}
    ~PStreamHandle() { reset(nullptr); }
    PStreamHandle(PStreamHandle&& other) noexcept : stream(other.release()) {}
    PStreamHandle& operator=(PStreamHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    PStreamHandle(const PStreamHandle&) = delete;
    PStreamHandle& operator=(const PStreamHandle&) = delete;

    PStream* get() const { return stream; }
    PStream* operator->() const { return stream; }
    explicit operator bool() const { return stream != nullptr; }
    bool isOpen() const { return stream != nullptr && stream->isOpen(); }

    // Closes and deletes the stream now: false when its final flush failed, or when there was none.
    bool close() {
        if (stream == nullptr) {
            return false;
        }
        const bool closed = stream->close();
        delete stream;
        stream = nullptr;
        return closed;
    }

    // Closes and deletes the held stream, then holds the new one.
    void reset(PStream* newStream) {
        if (stream != nullptr && stream != newStream) {
            stream->close();
            delete stream;
        }
        stream = newStream;
    }

    // Gives the stream up without closing it.
    PStream* release() {
        PStream* held = stream;
        stream = nullptr;
        return held;
    }

private:
    PStream* stream = nullptr;
};

} // namespace VRDX
