// Opens a content file by name through the engine's file streams (the road of scenes, images and shaders)
// when what stands at the name may be anything a hostile user can put there. The input is
//
//     byte 0      what stands at the name: 0 a regular file of the rest, 1 a folder, 2 a FIFO nobody writes,
//                 3 a link to /dev/null, 4 a link to /dev/zero, 5 a link to that FIFO, 6 a link to nothing,
//                 7 a link to a regular file of the rest
//     byte 1      the name's ending (.vrdx, .dds, .txt or none): its kind of file
//     the rest    the regular file's bytes
//
// A regular file opens and reads back exactly its bytes. Anything else is refused at the open, at once: no
// open waits on a FIFO or a device, and no stream reads a device's endless bytes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"

using namespace VRDX;
using Fuzz::check;

namespace {

Fuzz::WorkFolder* folder = nullptr;
std::string fifo;                               // the folder's FIFO, made once

enum Kind : uint8_t { REGULAR, FOLDER, FIFO, LINK_NULL, LINK_ZERO, LINK_FIFO, LINK_NOTHING, LINK_REGULAR };

// Puts the kind of thing at the path (nothing is there before).
void Place(Kind kind, const std::string& path, const uint8_t* data, size_t size) {
    const std::string target = folder->path + "/regular";
    switch (kind) {
    case REGULAR:
        folder->write(path.substr(folder->path.size() + 1), data, size);
        break;
    case FOLDER:
        check(mkdir(path.c_str(), 0700) == 0);
        break;
    case FIFO:
        check(mkfifo(path.c_str(), 0600) == 0);
        break;
    case LINK_NULL:
        check(symlink("/dev/null", path.c_str()) == 0);
        break;
    case LINK_ZERO:
        check(symlink("/dev/zero", path.c_str()) == 0);
        break;
    case LINK_FIFO:
        check(symlink(fifo.c_str(), path.c_str()) == 0);
        break;
    case LINK_NOTHING:
        check(symlink((folder->path + "/missing").c_str(), path.c_str()) == 0);
        break;
    case LINK_REGULAR:
        folder->write("regular", data, size);
        check(symlink(target.c_str(), path.c_str()) == 0);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = new Fuzz::WorkFolder;
    std::atexit([] { delete folder; });
    fifo = folder->path + "/fifo";
    check(mkfifo(fifo.c_str(), 0600) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const ENDINGS[4] = {".vrdx", ".dds", ".txt", ""};
    if (size < 2) {
        return 0;
    }
    const Kind kind = (Kind)(data[0] % 8);
    const std::string name = std::string("content") + ENDINGS[data[1] % 4];
    const std::string path = folder->path + "/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    Place(kind, path, data + 2, size - 2);

    Fuzz::LineCount lines;
    PStreamHandle stream(PFileStream::create(name.c_str(), ("file:" + folder->path).c_str(), true));
    check(stream.get() != nullptr);
    const bool regular = kind == REGULAR || kind == LINK_REGULAR;
    if (!regular) {
        check(!stream->isOpen() && stream->getStatus() != PE_NO_ERROR);
        return 0;
    }
    check(stream->isOpen());
    // One byte more than the file holds: a read past its end must come back short.
    std::string bytes(size - 2 + 1, '\0');
    const size_t got = stream->read(bytes.data(), bytes.size());
    check(got == size - 2 && bytes.compare(0, got, std::string((const char*)data + 2, got)) == 0);
    check(lines.lines == 0);
    return 0;
}
