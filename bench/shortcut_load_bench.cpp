// Cost of loading a shortcut blob ("ShortcutsV2" or a *.kvk file) of many
// entries: each entry gets its display text and the table its sorted order.
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A blob of n entries with keys and modifiers as a keyboard gives them:
// letters, digits, function and editing keys with Shift, Ctrl and Alt, the
// same keys again and again, in random order.
std::vector<uint8_t> MakeBlob(std::size_t n)
{
    std::vector<uint16_t> keys;
    for (uint16_t key = 'A'; key <= 'Z'; ++key)
        keys.push_back(key);
    for (uint16_t key = '0'; key <= '9'; ++key)
        keys.push_back(key);
    for (uint16_t key = 0x21; key <= 0x2E; ++key) // page up ... delete
        keys.push_back(key);
    for (uint16_t key = 0x60; key <= 0x87; ++key) // keypad, F1 ... F24
        keys.push_back(key);
    std::mt19937 random(116);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    std::uniform_int_distribution<int> modifiers(0, 7);
    std::uniform_int_distribution<int> commands(32768, 34000);
    std::vector<uint8_t> blob;
    auto put = [&blob](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            blob.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(1, 4);
    put(static_cast<uint32_t>(n), 4);
    for (std::size_t i = 0; i < n; ++i) {
        const int m = modifiers(random);
        const uint8_t flags = static_cast<uint8_t>(AccelFlag::VirtKey | ((m & 1) ? AccelFlag::Shift : 0) |
                                                   ((m & 2) ? AccelFlag::Control : 0) |
                                                   ((m & 4) ? AccelFlag::Alt : 0));
        put(flags, 1);
        put(keys[pick(random)], 2);
        put(static_cast<uint32_t>(commands(random)), 2);
    }
    return blob;
}

void BM_LoadShortcutBlob(benchmark::State& state)
{
    const std::vector<uint8_t> blob = MakeBlob(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ShortcutTable table;
        benchmark::DoNotOptimize(table.Load(blob));
        benchmark::DoNotOptimize(table.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadShortcutBlob)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
