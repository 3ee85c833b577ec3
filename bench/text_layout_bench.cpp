#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIText.h"
#include "game/ui/elements/tests/FontBytes.h"

// Rebuilding a 60-character text (its layout: records, kerning lookups, alignment, colours, the 360 vertices)
// against the floor of the work: writing 360 vertices of the same size into a plain array. The text has no
// database, so the rebuild is the layout alone. Both run in interleaved rounds; the last line is the rebuild's
// time as a ratio of the plain writes'.

namespace {

const char16_t TEXT[] = u"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AND THEN RUNS ON";
static_assert(sizeof(TEXT) / sizeof(TEXT[0]) == 61);

struct Setup {
    Setup() {
        cTestFontBytes bytes;
        bytes.sameHeight = true;
        const std::string file = bytes.Build(false);
        VRDX::Bench::mustSucceed(font.Parse((const uint8_t*)file.data(), file.size(), false));
        style.Init();
        style.SetFont(&font);
        style.SetSize(24.0f);
        style.SetColour(0, 0.1f, 0.2f, 0.3f, 1.0f);
        style.SetColour(1, 0.4f, 0.5f, 0.6f, 1.0f);
        text.Reset();
        text.Create(320.0f, 240.0f, TEXT, &style, cUIText::ALIGN_CENTRE, 0.0f, true, false);
        VRDX::Bench::mustSucceed(text.GetItemCount() == 60);
    }
    cFont font;
    cTextStyle style;
    cUIText text;
};

const int REPEATS = 1000;                       // rebuilds or array fills a round

} // namespace

int main() {
    Setup setup;
    std::vector<cTextVertex> vertices(360);
    float x = 0.0f;
    VRDX::Bench::Rounds rounds;
    rounds.add("text rebuild", [&] {
        for (int r = 0; r < REPEATS; ++r) {
            benchmark::DoNotOptimize(setup.text.BuildGlyphs());
            benchmark::DoNotOptimize(setup.text.GetVertices().data());
        }
    });
    rounds.add("plain vertex array", [&] {
        for (int r = 0; r < REPEATS; ++r) {
            for (uint32_t i = 0; i < 360; i++) {
                vertices[i] = {x + (float)i, 0.5f, 0.25f, 0.75f, 0.1f, 0.2f, 0.3f, 1.0f};
            }
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
            x += 1.0f;
        }
    });
    rounds.run(31);
    std::printf("a 60-character text, its 360 vertices (%d a round):\n", REPEATS);
    rounds.printRatio("text rebuild", "plain vertex array");
    return 0;
}
