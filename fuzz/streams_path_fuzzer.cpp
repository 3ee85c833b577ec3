// Feeds outside text to the path helpers: the UTF-8 conversion into buffers of every room, and path
// normalisation into outputs of exactly the advertised size. Both must stay inside their buffers and
// give answers of the promised shape.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/streams/PPathResolver.h"
#include "engine/core/streams/PUtf8.h"
#include "fuzz/FuzzCheck.h"

using namespace VRDX;
using Fuzz::check;

namespace {

void convert(const std::string& text, size_t room) {
    std::vector<char16_t> buffer(room);
    int32_t result = utf8ToUtf16(text.c_str(), buffer.data(), buffer.data() + room);
    size_t written = (size_t)(result < 0 ? -(int64_t)result : result);
    check(written <= room);
    if (result > 0) {
        check(buffer[written - 1] == 0);
        for (size_t i = 0; i + 1 < written; i++) {
            check(buffer[i] != 0);
        }
    }
}

void normalize(const std::string& path) {
    std::vector<char> out(path.size() + 1);
    check(PPathResolver::normalize(path.c_str(), out.data(), out.size()) == PE_NO_ERROR);
    std::string result = out.data();
    check(result.find('\\') == std::string::npos);
    check(result.find("//") == std::string::npos);
    check(result.rfind("./", 0) != 0 && result.find("/./") == std::string::npos);
    check(result.size() < 2 || result.back() != '/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    size_t room = input.ConsumeIntegralInRange<size_t>(0, 300);
    std::string text = input.ConsumeRemainingBytesAsString();
    text = text.c_str();                        // up to the first zero, as the engine would see it
    convert(text, room);
    normalize(text);
    return 0;
}
