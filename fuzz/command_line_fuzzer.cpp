// Splits the input as the text of an argument file. Whatever it holds, every word starts inside the text
// (at the latest on its terminating zero), there are no more words than space characters plus one, and
// no word holds a double quote.

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/src/FWCommandLine.h"
#include "fuzz/FuzzCheck.h"

using namespace VRDX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the text and its zero, as the argument file is read: ASan sees a read past the end.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const size_t length = strlen(text.data());
    size_t spaces = 0;
    for (size_t i = 0; i < length; i++) {
        spaces += text[i] == ' ' ? 1 : 0;
    }
    const std::vector<char*> words = FWSplitCommandLine(text.data());
    Fuzz::check(words.size() <= spaces + 1);
    for (const char* word : words) {
        Fuzz::check(word >= text.data() && word <= text.data() + length);
        Fuzz::check(strchr(word, '"') == nullptr);
    }
    return 0;
}
