/*
 * Checks the gate that files pass before they are read: the ending of a name gives a kind, the
 * kind gives a size limit, and opening refuses whatever is not a regular file within that limit.
 * The first test calls the opening function directly and compares result, size, descriptor flags
 * and the printed line. The second shows that file streams pass the same gate, the third covers
 * the step from name to kind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "engine/core/streams/PFileStream.h"
#include "engine/core/streams/PReadableFile.h"
#include "engine/core/streams/PStreamHandle.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;
using VRDX::Testing::PrintCapture;
using VRDX::Testing::TempFolder;

namespace {

// What a reader meets in place of its file: each is answered at once, before a byte is read, and every
// refusal is one printed line naming the path and why. The over-long file is sparse: refusing it costs no
// reading.
TEST(PReadableFileTest, EveryKindOfPathIsAnsweredBeforeAByteIsRead) {
    TempFolder folder;
    const std::string regular = folder.write("level.vrdx", "twelve bytes");
    const std::string empty = folder.write("empty.vrdx", "");
    const std::string huge = folder.write("huge.vrdx", "");
    // truncate sets the length without storing data, so the file takes up hardly any disk space.
    ASSERT_EQ(truncate(huge.c_str(), (off_t)2 << 30), 0); // 2 GiB, no byte written
    const std::string atLimit = folder.write("limit.cgf", "");
    // The limit itself is still accepted and one byte more is refused; the pair of files pins down
    // that edge.
    ASSERT_EQ(truncate(atLimit.c_str(), (off_t)PReadableFile::getLimit(PFileKind::SHADER)), 0);
    const std::string overLimit = folder.write("over.cgf", "");
    ASSERT_EQ(truncate(overLimit.c_str(), (off_t)PReadableFile::getLimit(PFileKind::SHADER) + 1), 0);
    const std::string fifo = folder.path + "/fifo.vrdx";
    // Opening a FIFO for reading normally waits for a writer. There is none here, so an open that
    // waits would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string subfolder = folder.path + "/folder.vrdx";
    ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);

    const struct {
        const char* what;
        std::string path;
        PFileKind kind;
        PResult result;
        uint64_t size;
        const char* why; // in the printed line; null: nothing printed
    } cases[] = {
        {"a regular file", regular, PFileKind::SCENE, PE_NO_ERROR, 12, nullptr},
        {"an empty file", empty, PFileKind::SCENE, PE_NO_ERROR, 0, nullptr},
        {"a 2 GiB sparse scene", huge, PFileKind::SCENE, PE_OUT_OF_RANGE, 0,
         "2147483648 bytes, over the 67108864 of its kind (scene file)"},
        {"a shader at its limit", atLimit, PFileKind::SHADER, PE_NO_ERROR,
         PReadableFile::getLimit(PFileKind::SHADER), nullptr},
        {"a shader one byte over", overLimit, PFileKind::SHADER, PE_OUT_OF_RANGE, 0,
         "bytes, over the 1048576 of its kind (shader source)"},
        {"a FIFO", fifo, PFileKind::SCENE, PE_ACCESS_DENIED, 0, "a FIFO, not a regular file"},
        {"a folder", subfolder, PFileKind::SCENE, PE_ACCESS_DENIED, 0, "a folder, not a regular file"},
        {"a device", "/dev/zero", PFileKind::IMAGE, PE_ACCESS_DENIED, 0, "a device, not a regular file"},
        {"a missing file", folder.path + "/missing.vrdx", PFileKind::SCENE, PE_FILE_NOT_FOUND, 0, nullptr},
        {"below a file", regular + "/x", PFileKind::SCENE, PE_FILE_NOT_FOUND, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintCapture capture;
        // Neither start value is an expected answer, so each case shows that open stores both,
        // with size 0 when it refuses.
        uint64_t size = 99;
        PResult result = PE_UNKNOWN_ERROR;
        const auto started = std::chrono::steady_clock::now();
        const int file = PReadableFile::open(c.path.c_str(), c.kind, &size, &result);
        EXPECT_LT(std::chrono::steady_clock::now() - started,
                  std::chrono::seconds(5)); // a guard, not a figure
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(file >= 0, c.result == PE_NO_ERROR);
        if (file >= 0) {
            // A FIFO can be opened without waiting only with O_NONBLOCK; if that flag was used to
            // look at the file, it has to be gone before the caller reads. FD_CLOEXEC keeps the
            // descriptor out of programs started by this process.
            EXPECT_EQ(fcntl(file, F_GETFL) & O_NONBLOCK, 0) << "handed over blocking";
            EXPECT_NE(fcntl(file, F_GETFD) & FD_CLOEXEC, 0);
            close(file);
        }
        if (c.why == nullptr) {
            EXPECT_EQ(capture.output, "");
        } else {
            // Position 0 means the line begins with the path as the caller gave it.
            EXPECT_EQ(capture.output.find(c.path + ": not read: "), 0u) << capture.output;
            EXPECT_NE(capture.output.find(c.why), std::string::npos) << capture.output;
            // The first line break being the last character proves exactly one line.
            EXPECT_EQ(capture.output.find('\n'), capture.output.size() - 1) << "one line: " << capture.output;
        }
    }
}

// The engine's file streams take the road with the kind the name gives: a FIFO or an over-long scene in place
// of a scene file is a stream that did not open, as for a missing file.
TEST(PReadableFileTest, FileStreamsTakeTheRoad) {
    TempFolder folder;
    folder.write("good.vrdx", "abc");
    // The ".gz" must not hide the ending before it: the limit that applies is that of a scene, and
    // the file is one byte over it.
    const std::string huge = folder.write("huge.vrdx.gz", "");
    ASSERT_EQ(truncate(huge.c_str(), (off_t)PReadableFile::getLimit(PFileKind::SCENE) + 1), 0);
    ASSERT_EQ(mkfifo((folder.path + "/fifo.vrdx").c_str(), 0600), 0);
    const std::string base = "file:" + folder.path;
    const struct {
        const char* name;
        bool opens;
    } cases[] = {{"good.vrdx", true}, {"huge.vrdx.gz", false}, {"fifo.vrdx", false}, {"missing.vrdx", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintCapture capture;
        // Calls the creating function itself, so no handler has to be registered for this test.
        PStreamHandle stream(PFileStream::create(c.name, base.c_str(), true));
        EXPECT_EQ(stream.isOpen(), c.opens);
    }
}

TEST(PReadableFileTest, TheKindComesFromTheNamesEnding) {
    // Letter case does not count, a final ".gz" is passed over, and the ending has to match as a
    // whole: "name.vrdxx" is OTHER. A dot before the last slash or backslash belongs to a folder,
    // so "folder.vrdx/file" has no ending. Empty and null names are OTHER too.
    const struct {
        const char* name;
        PFileKind kind;
    } cases[] = {
        {"Assets/Levels/ARENA1.vrdx.gz", PFileKind::SCENE},
        {"scene.VRDX", PFileKind::SCENE},
        {"ui/FRONTEND.XML", PFileKind::SCENE},
        {"TEXTURES/A.DDS", PFileKind::IMAGE},
        {"light.tga", PFileKind::IMAGE},
        {"Shaders\\skin.cgv", PFileKind::SHADER},
        {"ASSETS/GAMEDATA/LEVELS/ARENA1/ARENA1.GRD", PFileKind::GAME_DATA},
        {"WeaponsData.bin", PFileKind::GAME_DATA},
        {"ARENA1_COLLISION.TXT", PFileKind::TEXT},
        {"English.lng", PFileKind::TEXT},
        {"GRX.SAV", PFileKind::SAVE},
        {"a.wav", PFileKind::WAVE},
        {"noending", PFileKind::OTHER},
        {"folder.vrdx/file", PFileKind::OTHER},
        {"folder.vrdx\\file", PFileKind::OTHER},
        {"name.vrdxx", PFileKind::OTHER},
        {"name.", PFileKind::OTHER},
        {"", PFileKind::OTHER},
        {nullptr, PFileKind::OTHER},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PReadableFile::kindOfName(c.name), c.kind) << (c.name != nullptr ? c.name : "null");
    }
}

} // namespace
