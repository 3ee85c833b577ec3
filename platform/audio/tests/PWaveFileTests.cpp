/*
 * Builds WAVE files byte by byte in strings and checks that PWaveFile reads the good ones and
 * refuses the damaged ones. The helpers nest: the word functions make fields, fmt and extensible
 * make format bodies, chunk adds an id and a size, and riff wraps the result, so a case can spoil
 * one field and leave the rest right. A second test sends samples through encode and back through
 * parse. The last one writes files of the same make as fuzzing seeds, and only when an environment
 * variable names a folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/PWaveFile.h"
#include "testing/SeedCorpus.h"

namespace VRDX {
namespace {

// Low byte first: 0x0102 gives the bytes 2, 1. The braces make a string of exactly these two
// characters, zero bytes included.
std::string word16(uint16_t value) {
    return std::string{(char)(value & 0xFF), (char)(value >> 8)};
}

std::string word32(uint32_t value) {
    return word16((uint16_t)value) + word16((uint16_t)(value >> 16));
}

// The size field counts the body without its pad byte: "abc" gives a size of 3 but 12 bytes in
// all. The id must have four characters, hence the space in "fmt ".
std::string chunk(const char* id, const std::string& body, bool pad = true) {
    std::string out = std::string(id, 4) + word32((uint32_t)body.size()) + body;
    return pad && body.size() % 2 != 0 ? out + '\0' : out;
}

// A blockAlign of 0 means derive it: 2 channels of 16 bits give 4, and at 48000 Hz a byte rate of
// 192000. Any other value is written as given, so a case can contradict its own channels and bits.
std::string fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign = 0) {
    blockAlign = blockAlign != 0 ? blockAlign : (uint16_t)(channels * bits / 8);
    return word16(tag) + word16(channels) + word32(rate) + word32(rate * blockAlign) + word16(blockAlign) +
           word16(bits);
}

// The 22 counts the bytes that follow it, 2 + 4 + 2 + 14, which makes the whole body 40 bytes.
std::string extensible(uint16_t subFormat) {
    static const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    return fmt(0xFFFE, 2, 44100, 16) + word16(22) + word16(16) + word32(3) + word16(subFormat) +
           std::string((const char*)tail, 14);
}

// The size leaves out the 8 bytes of id and size but counts "WAVE", hence the 4. sizeAdjust
// changes the field alone, not the bytes.
std::string riff(const std::string& chunks, int sizeAdjust = 0) {
    return "RIFF" + word32((uint32_t)(4 + chunks.size() + sizeAdjust)) + "WAVE" + chunks;
}

// Samples rise by 1000 from -3000, so the first is known whatever the count: frames(5, 1) runs
// from -3000 to 1000 in 10 bytes.
std::string frames(int count, int channels) {
    std::string out;
    for (int i = 0; i < count * channels; i++) {
        out += word16((uint16_t)(i * 1000 - 3000));
    }
    return out;
}

// Files as other programs write them, and damaged ones: each reads with the given answer, and a good one
// with its rate, channels and frames, its samples found where the data chunk keeps them.
TEST(WaveFile, ReadsGoodFilesAndRefusesDamagedOnes) {
    const std::string mono = frames(5, 1);
    struct Case {
        const char* what;
        std::string file;
        PResult code;
        uint32_t rate = 0;
        uint16_t channels = 0;
        uint32_t frames = 0;
    };
    // Wrong data sizes are written by hand, because chunk() puts in the true one. With 0xFFFFFFF0,
    // an offset plus the size would wrap in 32 bits and seem to fit. The partial frame case has 14
    // data bytes at 4 a frame, which leaves 3 frames.
    const std::vector<Case> cases = {
        {"mono", riff(chunk("fmt ", fmt(1, 1, 22050, 16)) + chunk("data", mono)), PE_NO_ERROR, 22050, 1, 5},
        {"stereo", riff(chunk("fmt ", fmt(1, 2, 48000, 16)) + chunk("data", frames(3, 2))), PE_NO_ERROR,
         48000, 2, 3},
        {"extensible PCM", riff(chunk("fmt ", extensible(1)) + chunk("data", frames(2, 2))), PE_NO_ERROR,
         44100, 2, 2},
        {"other chunks, an odd one padded, data before fmt",
         riff(chunk("LIST", "abc") + chunk("data", mono) + chunk("fmt ", fmt(1, 1, 8000, 16)) +
              chunk("cue ", "x")),
         PE_NO_ERROR, 8000, 1, 5},
        {"an 18-byte fmt and bytes after the RIFF chunk",
         riff(chunk("fmt ", fmt(1, 1, 11025, 16) + word16(0)) + chunk("data", mono)) + "trailing",
         PE_NO_ERROR, 11025, 1, 5},
        {"a partial last frame is dropped",
         riff(chunk("fmt ", fmt(1, 2, 48000, 16)) + chunk("data", frames(3, 2) + "\1\2")), PE_NO_ERROR, 48000,
         2, 3},
        {"an odd last chunk without its pad byte",
         riff(chunk("fmt ", fmt(1, 1, 48000, 16)) + chunk("data", mono) + chunk("note", "odd", false)),
         PE_NO_ERROR, 48000, 1, 5},
        {"not RIFF", "RIFX" + riff(chunk("fmt ", fmt(1, 1, 48000, 16))).substr(4), PE_CORRUPT_DATA},
        {"too short for a header", "RIFF\4\0\0\0WAV", PE_CORRUPT_DATA},
        {"RIFF size past the file", riff(chunk("fmt ", fmt(1, 1, 48000, 16)) + chunk("data", mono), 2),
         PE_CORRUPT_DATA},
        {"data size past the RIFF chunk",
         riff(chunk("fmt ", fmt(1, 1, 48000, 16)) + "data" + word32(400) + mono), PE_CORRUPT_DATA},
        {"data size near 4 GB",
         riff(chunk("fmt ", fmt(1, 1, 48000, 16)) + "data" + word32(0xFFFFFFF0u) + mono), PE_CORRUPT_DATA},
        {"no data chunk", riff(chunk("fmt ", fmt(1, 1, 48000, 16))), PE_CORRUPT_DATA},
        {"no fmt chunk", riff(chunk("data", mono)), PE_CORRUPT_DATA},
        {"fmt too short", riff(chunk("fmt ", fmt(1, 1, 48000, 16).substr(0, 14)) + chunk("data", mono)),
         PE_CORRUPT_DATA},
        {"float samples", riff(chunk("fmt ", fmt(3, 1, 48000, 32)) + chunk("data", mono)), PE_UNSUPPORTED},
        {"8-bit samples", riff(chunk("fmt ", fmt(1, 1, 48000, 8)) + chunk("data", mono)), PE_UNSUPPORTED},
        {"extensible float", riff(chunk("fmt ", extensible(3)) + chunk("data", frames(2, 2))),
         PE_UNSUPPORTED},
        {"three channels", riff(chunk("fmt ", fmt(1, 3, 48000, 16)) + chunk("data", frames(2, 3))),
         PE_UNSUPPORTED},
        {"rate 0", riff(chunk("fmt ", fmt(1, 1, 0, 16)) + chunk("data", mono)), PE_UNSUPPORTED},
        {"rate above 384 kHz", riff(chunk("fmt ", fmt(1, 1, 384001, 16)) + chunk("data", mono)),
         PE_UNSUPPORTED},
        {"block size that does not match", riff(chunk("fmt ", fmt(1, 2, 48000, 16, 2)) + chunk("data", mono)),
         PE_CORRUPT_DATA},
        {"no whole frame", riff(chunk("fmt ", fmt(1, 2, 48000, 16)) + chunk("data", "\1\2")),
         PE_CORRUPT_DATA},
    };
    for (const Case& c : cases) {
        PWaveFormat format;
        // Starts null so that a refusal without a reason is caught.
        const char* reason = nullptr;
        EXPECT_EQ(PWaveFile::parse(c.file.data(), c.file.size(), &format, &reason), c.code) << c.what;
        if (c.code != PE_NO_ERROR) {
            EXPECT_NE(reason, nullptr) << c.what;
            EXPECT_EQ(format.samples, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(format.sampleRate, c.rate) << c.what;
        EXPECT_EQ(format.channels, c.channels) << c.what;
        EXPECT_EQ(format.frames, c.frames) << c.what;
        // The samples follow the 4-byte id and 4-byte size, in the mono case at 36 + 8 = 44. The
        // search takes the first "data" in the file, so a good case must not spell it earlier.
        const size_t data = c.file.find("data") + 8;
        // The answer points into the caller's bytes and is no copy, so the file must outlive the
        // format.
        EXPECT_EQ((const char*)format.samples, c.file.data() + data) << c.what;
        int16_t first;
        // memcpy asks for no alignment of the sample address.
        memcpy(&first, format.samples, 2);
        EXPECT_EQ(first, -3000) << c.what;
    }
    PWaveFormat format;
    // The size is large enough for a header, so the pointer itself has to be checked.
    EXPECT_EQ(PWaveFile::parse(nullptr, 100, &format), PE_CORRUPT_DATA);
}

TEST(WaveFile, EncodedFilesReadBack) {
    // Both ends of the 16-bit range are here, to show a lost sign or a clipped value.
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 12345};
    std::string file(PWaveFile::encodedSize(3, 2), '\0');
    // Fatal on a mismatch, because encode writes into this buffer: 12 bytes of RIFF header, 24 of
    // fmt chunk and 8 of data header make 44, and 3 frames of 4 bytes make 12.
    ASSERT_EQ(file.size(), 44u + 12u);
    PWaveFile::encode(samples.data(), 3, 2, 44100, file.data());
    PWaveFormat format;
    ASSERT_EQ(PWaveFile::parse(file.data(), file.size(), &format), PE_NO_ERROR);
    EXPECT_EQ(format.sampleRate, 44100u);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.frames, 3u);
    EXPECT_EQ(memcmp(format.samples, samples.data(), 12), 0);
    // 0x7FFFFFFF stereo frames need about 8.6 GB, more than a 32-bit size field can hold; the
    // answer for that is 0.
    EXPECT_EQ(PWaveFile::encodedSize(0x7FFFFFFF, 2), 0u);
}

// The seeds of the wave fuzz target: good files of each kind and a few damaged ones.
TEST(WaveFile, WriteSeedCorpus) {
    const char* folder = std::getenv("VRDX_SEED_CORPUS");
    if (folder == nullptr) {
        GTEST_SKIP() << "set VRDX_SEED_CORPUS to a folder to write the seeds";
    }
    const std::string target = std::string(folder) + "/wave_fuzzer";
    std::filesystem::create_directories(target);
    // This file has 44 + 12 = 56 bytes. cut.wav below keeps 51 of them, so its RIFF and data sizes
    // both reach past its end.
    const std::string mono = riff(chunk("fmt ", fmt(1, 1, 22050, 16)) + chunk("data", frames(6, 1)));
    Testing::writeSeeds(
        target, {
                    {"mono.wav", mono},
                    {"stereo.wav", riff(chunk("fmt ", fmt(1, 2, 48000, 16)) + chunk("data", frames(4, 2)))},
                    {"extensible.wav", riff(chunk("fmt ", extensible(1)) + chunk("data", frames(3, 2)))},
                    {"chunks.wav", riff(chunk("LIST", "abc") + chunk("data", frames(5, 1)) +
                                        chunk("fmt ", fmt(1, 1, 8000, 16)))},
                    {"cut.wav", mono.substr(0, mono.size() - 5)},
                    {"float.wav", riff(chunk("fmt ", fmt(3, 1, 48000, 32)) + chunk("data", frames(2, 2)))},
                    {"no-data.wav", riff(chunk("fmt ", fmt(1, 1, 48000, 16)))},
                });
}

} // namespace
} // namespace VRDX
