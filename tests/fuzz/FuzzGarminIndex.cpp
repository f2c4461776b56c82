// The address and postcode searches over any map index: the input is the
// MDR subfile of a tile, which reads the same bytes as its label and NET
// subfiles (the road records lie in the label area, their index where the
// MDR header has fields the searches do not read). Whatever the index's
// cross references say, every search ends in work linear in the index and
// the roads: the search asks whether it is cancelled before each record and
// road it looks at, and it asks a few times per record of the sections it
// walks and per byte of road data at most.
#include "FuzzTarget.h"

#include "garmin/set/GarminFindHelper.h"
#include "garmintools/search/GarminSearchQuery.h"
#include "support/garmintools/search/MdrBuilder.h"

#include <string>

namespace {

// Counts the cancel questions and cancels past a limit.
class CountingHelper : public GarminFindHelper {
public:
    explicit CountingHelper(std::uint64_t limit) : limit_(limit) {}
    std::uint64_t questions = 0;

    bool IsFarther(const GarminPosition&, const GarminPosition&) override { return false; }
    bool IsCancelled() override { return ++questions > limit_; }
    bool IsAreaRelevant(double, double, double, double) override { return true; }
    bool MatchObject(Kind, std::uint64_t, const GarminTypStyle*, const std::wstring&) override { return true; }
    bool IsKindEnabled(Kind) override { return true; }
    bool AddHit(unsigned, Kind, std::uint64_t, const GarminPosition&, const std::wstring&, const void*) override
    {
        return true;
    }

private:
    std::uint64_t limit_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvtest::search::OneTileIndex one(data, size, true, true);
    if (!one.index.HasProducts())
        return 0;
    const std::uint64_t limit = 6 * kvtest::search::SearchedRecords(one.index.GetProducts().front()->sections) +
                                2 * kvtest::search::SearchedRoadData(data, size) + 16;
    for (const wchar_t* text : {L", ,", L", , a 1", L"a, , a", L", a, ,"}) {
        GarminSearchQuery::AddressQuery query;
        KV_FUZZ_CHECK(GarminSearchQuery::ParseAddress(text, query));
        CountingHelper helper(limit);
        one.index.FindAddresses(helper, query.country, query.city, query.street, query.houseNumber);
        KV_FUZZ_CHECK(helper.questions <= limit);
    }
    for (const wchar_t* text : {L"zip: 1", L"zip: a, 1"}) {
        GarminSearchQuery::AddressQuery query;
        KV_FUZZ_CHECK(GarminSearchQuery::ParsePostcode(text, query));
        CountingHelper helper(limit);
        one.index.FindPostcodes(helper, query.country, query.postcode, nullptr);
        KV_FUZZ_CHECK(helper.questions <= limit);
    }
    return 0;
}
