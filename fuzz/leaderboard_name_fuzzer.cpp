// Feeds outside bytes to the leaderboard screen's row name decoding (a persona name as the online services
// hand it, up to 64 bytes or its terminator) into buffers of every room: the output stays inside its buffer,
// is terminated, holds no zero before its end and no surrogate half without its other half.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "game/ui/frontend/cLeaderboardPages.h"

using VRDX::Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int32_t room = input.ConsumeIntegralInRange<int32_t>(0, 80);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    std::vector<char16_t> out((size_t)room + 1, u'#');
    const int32_t written =
        LeaderboardText::DecodePersonaName(bytes.data(), bytes.size(), room > 0 ? out.data() : nullptr, room);
    check(out[(size_t)room] == u'#');
    if (room == 0) {
        check(written == 0);
        return 0;
    }
    check(written >= 0 && written < room);
    check(out[(size_t)written] == 0);
    for (int32_t i = 0; i < written; ++i) {
        const char16_t unit = out[(size_t)i];
        check(unit != 0);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            check(i + 1 < written && out[(size_t)i + 1] >= 0xDC00 && out[(size_t)i + 1] <= 0xDFFF);
            ++i;
        } else {
            check(unit < 0xDC00 || unit > 0xDFFF);
        }
    }
    return 0;
}
