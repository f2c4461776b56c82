// Cost of making 100,000 names of 20 characters plain ASCII: Latin with
// accents, Cyrillic and CJK mixed.
#include "geo/calc/AsciiTransliteration.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> MakeNames(std::size_t count)
{
    const std::wstring latin = L"abcdefghijklmnopqrstuvwxyz\u00e4\u00f6\u00fc\u00df\u00e9\u00e8\u00e7\u00f1 ";
    // The fixed seed gives the same names on every run, so timings stay comparable.
    std::mt19937 random(42);
    std::vector<std::wstring> names(count);
    for (std::wstring& name : names) {
        // Drawn once per name, so scripts mix across the list but not within a name.
        const int script = static_cast<int>(random() % 3);
        for (int i = 0; i < 20; ++i) {
            // The offsets stay inside their blocks: Cyrillic ends at 0x0410 + 63 = 0x044F, CJK at
            // 0x4E00 + 0x4FFF = 0x9DFF.
            if (script == 0)
                name += latin[random() % latin.size()];
            else if (script == 1)
                name += static_cast<wchar_t>(0x0410 + random() % 64);
            else
                name += static_cast<wchar_t>(0x4E00 + random() % 0x5000);
        }
    }
    return names;
}

void BM_Transliterate100k(benchmark::State& state)
{
    // Built before the timed loop, so generating the names is not measured.
    const std::vector<std::wstring> names = MakeNames(100000);
    std::wstring out;
    for (auto _ : state) {
        // One iteration covers the whole list: 1 ms reported means 10 ns a name.
        for (const std::wstring& name : names) {
            TransliterateToAscii(out, name, false);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_Transliterate100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
