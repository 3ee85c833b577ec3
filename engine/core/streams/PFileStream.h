#pragma once

#include "engine/core/streams/PReadableFile.h"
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

    A read open fails with status PE_FILE_NOT_FOUND when the file is missing,
    and when the file road (PReadableFile, with the kind the name's ending
    gives) refuses it: no regular file, or longer than its kind may be.
    A write open keeps an existing file and writes it from its start; closing
    the stream cuts the file at the last written position. A file that can be
    read but not written gives status PE_WRITE_PROTECTED.

    A replacement (createReplacement) is the engine's atomic write, for
    saves: the bytes go to a new file beside the named one (its name and a
    suffix of PTemporaryName), and only commit puts it in the named file's place,
    once every byte and the flush to the disk have succeeded, by renaming it
    over the old file (which keeps its permission bits; a symbolic link is
    followed). A write that failed, a stream closed without commit and a
    failed commit all leave the old file as it was and remove the new one.
    A name that stands for something other than a regular file (a device)
    is written in place instead; a file that may not be written is refused
    as a write open refuses it (PE_WRITE_PROTECTED), though its folder would
    let a rename replace it. The game side has its own atomic write over
    whole buffers (platform/files, PWholeFile::write); this is the one of
    the engine's file layer.

        PStreamHandle stream(PFileStream::createReplacement("level.vrdx", "file:Assets"));
        if (!stream.isOpen()) { ... }
        ...write...
        result = ((PFileStream*)stream.get())->commit();

===============================================================================
*/
class PFileStream : public PStream {
public:
    // The "file" scheme's open function: the stream even when it did not open; null when out of memory.
    static PStream* create(const char* name, const char* baseURL, bool readMode);
    // A read stream over a file of the given kind, held to that kind's size limit whatever the ending of its
    // name says (a command script named "*.txt" is a command script, not a text file): the stream even when
    // it did not open, null when out of memory.
    static PStream* createReading(const char* name, const char* baseURL, PFileKind kind);
    // A write stream that replaces the named file whole on commit: the stream even when it did not open
    // (the status of a write open), null when out of memory.
    static PFileStream* createReplacement(const char* name, const char* baseURL);

    PFileStream(const char* name, const char* baseURL, bool readMode);   // opens when a name is given
    ~PFileStream() override;                    // closes the stream when it is still open

    PElementType* getType() const override { return &staticType; }

    size_t rawRead(void* destination, size_t n) override;   // 0 without a file
    bool rawSeek(int64_t n) override;           // false when a read stream would pass its end
    int64_t rawBytesLeft() const override;      // a read stream over a regular file: its size past here
    bool rawWrite(const void* source, size_t n) override;
    bool rawClose() override;                   // a write stream's file ends at the current position;
                                                // a replacement not committed is removed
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

    // A replacement: flushes the pending bytes and the file to the disk, closes it and renames it over the
    // named file. PE_NOT_INITIALIZED when the stream is no open write stream; PE_RESOURCE_UNAVAILABLE the
    // disk or quota is full, PE_WRITE_PROTECTED a read-only file system, PE_UNKNOWN_ERROR any other failure,
    // also of a write before: the new file is then gone and the old one as it was. A stream written in place
    // answers whether its bytes reached the file.
    PResult commit();
    // The file layer's reason for the first failed write (PE_RESOURCE_UNAVAILABLE for a full disk, a quota or
    // the file size limit, PE_WRITE_PROTECTED for a read-only file system, PE_UNKNOWN_ERROR for any other);
    // PE_NO_ERROR while every write succeeded.
    PResult getWriteResult() const;

    static PElementType staticType;

private:
    static const int INVALID_FILE = -1;

    enum OpenMode { READ, WRITE, REPLACE };
    PFileStream(const char* name, const char* baseURL, OpenMode mode, PFileKind kind = PFileKind::COUNT);
    PFileStream(const char* name, const char* baseURL, OpenMode mode, PFileKind kind, uint32_t blockSize);
    bool openReplacement(const char* name, const char* baseURL);
    void discardReplacement();                  // the new file goes, the paths are freed

    int file = INVALID_FILE;
    PFileKind readKind = PFileKind::COUNT;      // a read's kind; COUNT: the kind the name's ending gives
    bool writing = false;
    int writeError = 0;                         // the error number of the first failed write, 0 while none
    char* replacedPath = nullptr;               // a replacement's target and new file (engine heap)
    char* temporaryPath = nullptr;
};

} // namespace VRDX
