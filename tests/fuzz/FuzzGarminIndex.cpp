// The address and postcode searches over any map index, in two forms of
// input. An IMG container is opened as the program opens a map, its index
// built as the map loads. Any other input is the MDR subfile of a tile,
// which reads the same bytes as its label and NET subfiles (the road
// records lie in the label area, their index where the MDR header has
// fields the searches do not read). Every hit lies on the globe, however
// the map places it. Whatever the index's cross references say, every
// search ends in work linear in the index and the roads: the search asks
// whether it is cancelled before each record and road it looks at, and it
// asks a few times per record of the sections it walks and per byte of
// road data at most.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "garmin/set/GarminFindHelper.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/search/GarminIndexListener.h"
#include "garmintools/search/GarminSearchQuery.h"
#include "geo/base/WorldPosition.h"
#include "platform/files/PathBytes.h"
#include "support/garmintools/search/MdrBuilder.h"

#include <string>

namespace {

// Counts the cancel questions and cancels past a limit; every hit must lie
// on the globe.
class CountingHelper : public GarminFindHelper {
public:
    explicit CountingHelper(std::uint64_t limit) : limit_(limit) {}
    std::uint64_t questions = 0;

    bool IsFarther(const GarminPosition&, const GarminPosition&) override { return false; }
    bool IsCancelled() override { return ++questions > limit_; }
    bool IsAreaRelevant(double, double, double, double) override { return true; }
    bool MatchObject(Kind, std::uint64_t, const GarminTypStyle*, const std::wstring&) override { return true; }
    bool IsKindEnabled(Kind) override { return true; }
    bool AddHit(unsigned, Kind, std::uint64_t, const GarminPosition& position, const std::wstring&,
                const void*) override
    {
        KV_FUZZ_CHECK(IsWorldPosition(position.lat, position.lon));
        return true;
    }

private:
    std::uint64_t limit_;
};

// Runs the searches over the index; each asks at most limit questions.
void SearchAll(const GarminIndex& index, std::uint64_t limit)
{
    for (const wchar_t* text : {L", ,", L", , a 1", L"a, , a", L", a, ,"}) {
        GarminSearchQuery::AddressQuery query;
        KV_FUZZ_CHECK(GarminSearchQuery::ParseAddress(text, query));
        CountingHelper helper(limit);
        index.FindAddresses(helper, query.country, query.city, query.street, query.houseNumber);
        KV_FUZZ_CHECK(helper.questions <= limit);
    }
    for (const wchar_t* text : {L"zip: 1", L"zip: a, 1"}) {
        GarminSearchQuery::AddressQuery query;
        KV_FUZZ_CHECK(GarminSearchQuery::ParsePostcode(text, query));
        CountingHelper helper(limit);
        index.FindPostcodes(helper, query.country, query.postcode, nullptr);
        KV_FUZZ_CHECK(helper.questions <= limit);
    }
}

// The searches over the map of an IMG container; false when the input is
// none.
bool SearchMap(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile scratch(".img");
    scratch.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    GarminIndex index;
    GarminIndexListener listener(index);
    GarminMapSet set;
    set.AddListener(&listener);
    if (!set.Open(L"\"" + PathToWide(scratch.Path()) + L"\"", L"", false))
        return false;
    std::uint64_t limit = 16;
    for (const auto& product : index.GetProducts())
        limit += 6 * kvtest::search::SearchedRecords(product->sections);
    for (const auto& tile : set.GetTiles()) {
        if (const GarminSubfileView* net = tile->GetNet())
            limit += 2 * kvtest::search::SearchedRoadData(net->data, net->size);
    }
    SearchAll(index, limit);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (SearchMap(data, size))
        return 0;
    const kvtest::search::OneTileIndex one(data, size, true, true);
    if (!one.index.HasProducts())
        return 0;
    SearchAll(one.index, 6 * kvtest::search::SearchedRecords(one.index.GetProducts().front()->sections) +
                             2 * kvtest::search::SearchedRoadData(data, size) + 16);
    return 0;
}
