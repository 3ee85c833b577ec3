#pragma once

// What the targets over a reader of the game's own files share: the input copied into a block of exactly
// its size (a read one byte past the end is a finding), aligned as the reader's own buffer is, and a count of
// the lines the reader prints (it refuses damaged bytes with exactly one).
//
//     Fuzz::LineCount lines;                                   // installed until it goes
//     Fuzz::ExactCopy bytes(data, size, 16);
//     const bool read = image.Read(bytes.get(), size, "fuzz");
//     Fuzz::check(lines.lines == (read ? 0 : 1));

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/base/PPrint.h"

namespace VRDX::Fuzz {

// Counts the printed lines while it lives, but for texts that start with ignoredPrefix when one is given;
// the engine's reports go nowhere else.
class LineCount : public PPrintfCallback {
public:
    explicit LineCount(const char* ignoredPrefix = nullptr) : mIgnoredPrefix(ignoredPrefix) {
        PPrintfCallback::setCallback(this);
    }
    ~LineCount() override { PPrintfCallback::resetCallback(); }
    LineCount(const LineCount&) = delete;
    LineCount& operator=(const LineCount&) = delete;

    void print(const char* text) override {
        if (mIgnoredPrefix != nullptr && std::strncmp(text, mIgnoredPrefix, std::strlen(mIgnoredPrefix)) == 0) {
            return;
        }
        for (; *text != 0; ++text) {
            lines += *text == '\n' ? 1 : 0;
        }
    }
    int lines = 0;

private:
    const char* mIgnoredPrefix;
};

// Swallows the engine's reports: they are expected output, not findings.
class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

// Installs the silence once for the process; targets that bring the engine up call it first.
inline void silenceReports() {
    static Silence silence;
    PPrintfCallback::setCallback(&silence);
}

// The input in a block of its own, exactly its size (one byte for an empty input), aligned to alignment.
class ExactCopy {
public:
    ExactCopy(const uint8_t* data, size_t size, size_t alignment)
        : mAlignment(alignment),
          mBytes((uint8_t*)::operator new(size > 0 ? size : 1, std::align_val_t(alignment))) {
        if (size > 0) {
            std::memcpy(mBytes, data, size);
        }
    }
    ~ExactCopy() { ::operator delete(mBytes, std::align_val_t(mAlignment)); }
    ExactCopy(const ExactCopy&) = delete;
    ExactCopy& operator=(const ExactCopy&) = delete;

    uint8_t* get() const { return mBytes; }

private:
    size_t mAlignment;
    uint8_t* mBytes;
};

} // namespace VRDX::Fuzz
