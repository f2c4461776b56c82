// The gesture-set reader on any bytes: a blob it accepts holds samples of
// sixteen angles only, writes back to a blob that loads the same set, and
// can be recognised with and trained on; a blob it refuses leaves the set
// empty.
#include "FuzzTarget.h"

#include "app/gestures/GestureSet.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> blob(data, data + size);
    GestureSet set(16);
    set.AddSample(1, AngleVector(16, 90)); // a set that had gestures before
    if (!set.Load(blob)) {
        KV_FUZZ_CHECK(set.GetCount() == 0);
        KV_FUZZ_CHECK(set.GetNetwork().GetOutputCount() == 0);
        return 0;
    }
    for (std::size_t g = 0; g < set.GetCount(); ++g)
        for (const auto& [key, sample] : set.GetAt(g).samples)
            KV_FUZZ_CHECK(sample.size() == 16);
    (void)set.Recognise(AngleVector(16, 180));

    std::vector<std::uint8_t> written;
    KV_FUZZ_CHECK(set.Save(written));
    GestureSet again(16);
    KV_FUZZ_CHECK(again.Load(written));
    std::vector<std::uint8_t> rewritten;
    KV_FUZZ_CHECK(again.Save(rewritten));
    KV_FUZZ_CHECK(rewritten == written);

    // Training is bounded by the samples; keep it short on large sets.
    if (set.GetCount() <= 8) {
        set.Seed(1);
        set.Train(1);
        (void)set.Recognise(AngleVector(16, 0));
    }
    return 0;
}
