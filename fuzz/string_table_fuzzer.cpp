// Parses the input as a string table file. A table that parses hands out only strings that lie inside the
// input and end there with a 0 unit; one that does not is empty; lookups never leave the arrays.

#include <cstdint>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "fuzz/FuzzCheck.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

using namespace VRDX;

namespace {

class Silence : public PPrintfCallback {
public:
    void print(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Silence silence;
    PPrintfCallback::setCallback(&silence);
    cTkStringTable table;
    const bool parsed = table.Parse(data, size);
    const uint32_t count = table.GetCount();
    Fuzz::check(parsed || count == 0);
    const uintptr_t begin = (uintptr_t)data;
    const uintptr_t end = begin + size;
    for (uint32_t i = 0; i < count; i++) {
        const char16_t* text = table.GetString(i);
        uintptr_t at = (uintptr_t)text;
        Fuzz::check(at >= begin + 8 + 8 * (uint64_t)count && at % 2 == 0);
        while (at + 2 <= end && *(const char16_t*)at != 0) {
            at += 2;
        }
        Fuzz::check(at + 2 <= end);             // the terminator lies inside the input
        Fuzz::check(table.FindKey(table.GetKey(i)) < count);
    }
    Fuzz::check(table.GetString(count)[0] == 0);
    Fuzz::check(count == 0 ? table.FindKey(0x12345678u) == 0 : table.FindKey(0x12345678u) < count);
    char identifier[16] = {};
    memcpy(identifier, data, size < sizeof(identifier) - 1 ? size : sizeof(identifier) - 1);
    const char16_t* byId = table.GetStringById(identifier);
    Fuzz::check(count == 0 ? byId[0] == 0 : byId != nullptr);
    PPrintfCallback::resetCallback();
    return 0;
}
