#pragma once

#include "engine/core/streams/PStream.h"

namespace VRDX {

/*
===============================================================================

    PFileStream

    The stream of the "file" scheme: one file of the local file system,
    opened for reading or for writing.

    The path is the name itself without a base URL; with one, the folder
    after "file:" (from one character before a ':' that follows its first
    character, so "file:///C:/x" gives "C:/x"; else without a leading "//"),
    a backslash and the name. PPathResolver turns it into a path of this
    system, matching folder and file names without regard to letter case.

    A read open fails with status PE_FILE_NOT_FOUND when the file is missing.
    A write open keeps an existing file and writes it from its start; closing
    the stream cuts the file at the last written position. A file that can be
    read but not written gives status PE_WRITE_PROTECTED.

===============================================================================
*/
class PFileStream : public PStream {
public:
    // The "file" scheme's open function: the stream even when it did not open; null when out of memory.
    static PStream* create(const char* name, const char* baseURL, bool readMode);

    PFileStream(const char* name, const char* baseURL, bool readMode);   // opens when a name is given
    ~PFileStream() override;                    // closes the stream when it is still open

    PElementType* getType() const override { return &staticType; }

    size_t rawRead(void* destination, size_t n) override;   // 0 without a file
    bool rawSeek(int64_t n) override;           // false when a read stream would pass its end
    bool rawWrite(const void* source, size_t n) override;
    bool rawClose() override;                   // a write stream's file ends at the current position
    bool isOpen() const override { return file != INVALID_FILE; }
    bool rawOpen(const char* name, const char* baseURL, bool readMode) override;

    // Sets the status: PE_NO_ERROR when open, PE_NULL_POINTER for a null name, PE_FILE_NOT_FOUND when the
    // file cannot be opened, PE_WRITE_PROTECTED when it can be read but not written.
    bool openFile(const char* name, const char* baseURL, bool readMode);
    // The preferred transfer size of the file system holding the file (or its folder), at least 2048.
    static uint32_t getBlockSize(const char* baseURL, const char* name);
    // The status of a write open that failed with the error number, given whether the file opens for
    // reading: PE_WRITE_PROTECTED when it is readable and its writes are refused, else PE_FILE_NOT_FOUND.
    static PResult getWriteFailureStatus(int error, bool readable);

    static PElementType staticType;

private:
    static const int INVALID_FILE = -1;

    int file = INVALID_FILE;
    bool writing = false;
};

} // namespace VRDX
