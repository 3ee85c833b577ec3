// Reads the input as a character's clip list, the way the model pools hand it over: exactly the bytes read,
// no terminator after them (ASan sees a read past the end). Whatever they hold, the list has one clip per
// line up to the capacity, every name is terminated within its record, and a record whose line does not
// parse is all zeros.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "game/player/character/cClipList.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never a null buffer, even for an empty input: the pools always hand over their own buffer.
    std::vector<char> text;
    text.reserve(size + 1);
    text.assign(data, data + size);
    static cClipRecord clips[cClipList::CAPACITY + 1];
    std::memset(clips, 0x5a, sizeof(clips));
    bool cut = false;
    const int32_t count = cClipList::Parse(text.data(), text.size(), clips, &cut);

    const char* end = (const char*)std::memchr(text.data(), 0, text.size());
    const size_t length = end != nullptr ? (size_t)(end - text.data()) : text.size();
    size_t lines = 1;
    for (size_t i = 0; i < length; ++i) {
        lines += text[i] == '\n' ? 1 : 0;
    }
    Fuzz::check(count == (int32_t)(lines < (size_t)cClipList::CAPACITY ? lines : (size_t)cClipList::CAPACITY));
    Fuzz::check(!(lines > (size_t)cClipList::CAPACITY) || cut);
    Fuzz::check(clips[cClipList::CAPACITY].startFrame == 0x5a5a5a5a);
    for (int32_t i = 0; i < count; ++i) {
        Fuzz::check(std::memchr(clips[i].name, 0, sizeof(clips[i].name)) != nullptr);
        if (clips[i].name[0] == 0) {
            Fuzz::check(clips[i].startFrame == 0 && clips[i].endFrame == 0 && clips[i].value == 0.0f);
        }
    }
    return 0;
}
