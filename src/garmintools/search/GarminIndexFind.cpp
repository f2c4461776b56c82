// The address and postcode searches over the search index: countries,
// their cities and the cities' streets from the MDR sections, the houses on
// the streets' roads from the house numbers of the tiles' NET subfiles.

#include "garmintools/search/GarminIndex.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/NetRoad.h"
#include "garmin/set/GarminFindHelper.h"
#include "garmintools/search/HouseLocator.h"
#include "garmintools/search/MdrCityGroups.h"
#include "garmintools/search/MdrCursor.h"
#include "garmintools/search/MdrStreetLists.h"
#include "garmintools/search/PostcodeAccumulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Product = GarminIndex::Product;
using Expression = GarminIndex::Expression;

// A 1-based record number as a cursor position: 0 gives an exhausted cursor.
std::uint64_t At(std::uint32_t record)
{
    return record == 0 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t{record} - 1;
}

bool LabelOf(const Product& product, std::uint32_t mapIndex, std::uint32_t offset, std::wstring& text)
{
    text.clear();
    const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, mapIndex);
    GarminLabel label;
    if (!tile || !tile->GetLblFile().GetLabel(label, offset, LblFile::LabelKind::Text))
        return false;
    text = std::move(label.text);
    return true;
}

// One road of a matched street.
struct RoadHit {
    const GarminSubImage* tile;
    const std::uint8_t* road;
    std::uint32_t labelOffset;
    std::uint32_t mapIndex;
};

// A matching country and where its cities begin in section 25: a start
// lower than one of an earlier country (only in a damaged index) is lifted
// to the highest earlier one, so that the countries' city lists never
// overlap.
struct CountryHit {
    MdrCountryIndexCursor record;
    std::uint64_t citiesFrom;
};

// The road records of a tile by a key, in the order of the tile's road index.
using RoadIndex = std::unordered_map<std::uint32_t, std::vector<const std::uint8_t*>>;

// A matching street of a street list and its roads (in its tile's index).
struct StreetHit {
    const GarminSubImage* tile;
    std::uint32_t labelOffset;
    std::uint32_t mapIndex;
    const std::vector<const std::uint8_t*>* roads;
};
// The matching streets of one street list, grouped by map index in list
// order.
using StreetHits = std::vector<StreetHit>;

// What a search has learnt of one product. Each record of the index is
// walked a bounded number of times whatever its cross references say: the
// city groups hand each city record out once, each street list is walked
// once and the roads of a tile are sorted by label and by postcode once.
struct ProductWalk {
    MdrCityGroups cityGroups;
    MdrStreetLists streetLists;
    std::map<std::uint64_t, StreetHits> streetHits;  // by the list's first position
    std::unordered_map<const GarminSubImage*, RoadIndex> roadsByLabel;
    std::unordered_map<const GarminSubImage*, RoadIndex> roadsByZip;
};

class Search {
public:
    Search(const GarminIndex& index, GarminFindHelper& helper) : index_(index), helper_(helper) {}

    // Asks the helper once it has cancelled no more.
    bool Cancelled()
    {
        if (!cancelled_ && helper_.IsCancelled())
            cancelled_ = true;
        return cancelled_;
    }
    bool Stopped() const { return cancelled_ || refused_; }
    std::size_t Count() const { return number_; }

    // Hands a result over; false (and the search stops) when refused.
    bool Report(const std::wstring& text, const AddressResult& result)
    {
        if (refused_)
            return false;
        if (!helper_.AddHit(static_cast<unsigned>(number_++), GarminFindHelper::Point, 0, {result.lat, result.lon},
                            text, nullptr))
            refused_ = true;
        return !refused_;
    }

    std::size_t MatchCountries(const Product& product, const Expression& pattern, std::vector<CountryHit>& list)
    {
        std::size_t count = 0;
        std::uint32_t highestStart = 0;
        for (MdrCountryIndexCursor c(product.sections); !c.IsExhausted(); c.Next()) {
            if (Cancelled())
                break;
            highestStart = std::max(highestStart, c.citiesStart);
            if (!pattern.IsEmpty()) {
                const MdrCountryCursor country(product.sections, At(c.countryNumber));
                std::wstring text;
                if (country.IsExhausted() || !LabelOf(product, country.mapIndex, country.GetLabelOffset(), text))
                    continue;
                GarminLabel label;
                label.text = text;
                std::wstring after, before;
                const bool match = label.Split(after, before) ? pattern.Match(after) || pattern.Match(before)
                                                              : pattern.Match(text);
                if (!match)
                    continue;
            }
            list.push_back({c, At(highestStart)});
            ++count;
        }
        return count;
    }

    std::size_t MatchCities(const Product& product, ProductWalk& walk, const CountryHit& hit,
                            const Expression& pattern, std::vector<MdrCityCursor>& list)
    {
        MdrCountryIndexCursor country = hit.record;
        if (country.citiesStart == 0)
            return 0;
        const MdrSectionTable& table = product.sections;
        MdrCountryCityCursor c(table, hit.citiesFrom);
        // The country's cities end where the next country's begin.
        std::uint64_t end = MdrCountryCityCursor(table, 0, true).GetPosition();
        while (country.Next()) {
            if (country.citiesStart != 0) {
                end = At(country.citiesStart);
                break;
            }
        }
        std::size_t result = 0;
        for (; !c.IsExhausted() && c.GetPosition() < end; c.Next()) {
            if (Cancelled())
                break;
            const MdrCityCursor city(table, At(c.cityNumber));
            std::wstring name;
            if (city.IsExhausted())
                continue;
            LabelOf(product, city.mapIndex, city.GetLabelOffset(), name);
            if (pattern.Match(name))
                result += CollectCityRecords(product, walk, c, list) + 1;
        }
        return result;
    }

    // Appends the records of the group the city record begins (each record
    // once per search, see MdrCityGroups).
    std::size_t CollectCityRecords(const Product& product, ProductWalk& walk, const MdrCountryCityCursor& from,
                                   std::vector<MdrCityCursor>& list)
    {
        if (!walk.cityGroups.IsRead() && !walk.cityGroups.Read(product.sections, [this] { return Cancelled(); }))
            return 0;
        std::vector<std::uint64_t> positions;
        walk.cityGroups.Collect(At(from.cityNumber), positions);
        std::size_t count = 0;
        for (std::uint64_t position : positions) {
            if (Cancelled())
                break;
            list.emplace_back(product.sections, position);
            ++count;
        }
        return count;
    }

    // The roads of a tile under a key (keyOf of a road index entry: whether
    // the entry counts, and its key), in the order of the tile's road index.
    // The tile's index is read once per search.
    template <class KeyOf>
    const std::vector<const std::uint8_t*>* IndexedRoads(std::unordered_map<const GarminSubImage*, RoadIndex>& indexes,
                                                         const GarminSubImage& tile, std::uint32_t key, KeyOf keyOf)
    {
        auto found = indexes.find(&tile);
        if (found == indexes.end()) {
            found = indexes.emplace(&tile, RoadIndex{}).first;
            for (NetRoadIndexCursor entry(tile, 0); entry.IsValid(); entry.Next()) {
                if (Cancelled())
                    return nullptr;
                std::uint32_t entryKey = 0;
                if (entry.GetRoad() && keyOf(entry, entryKey))
                    found->second[entryKey].push_back(entry.GetRoad());
            }
        }
        const auto roads = found->second.find(key);
        return roads != found->second.end() ? &roads->second : nullptr;
    }

    // The roads of a tile whose index entries carry the label offset.
    const std::vector<const std::uint8_t*>* RoadsOfLabel(ProductWalk& walk, const GarminSubImage& tile,
                                                          std::uint32_t labelOffset)
    {
        return IndexedRoads(walk.roadsByLabel, tile, labelOffset,
                            [](const NetRoadIndexCursor& entry, std::uint32_t& key) {
                                key = entry.GetLabelOffset();
                                return true;
                            });
    }

    // The roads of a tile with a single city and the postcode (a road is
    // there once per index entry).
    const std::vector<const std::uint8_t*>* RoadsOfZip(ProductWalk& walk, const GarminSubImage& tile,
                                                        std::uint32_t zipIndex)
    {
        return IndexedRoads(walk.roadsByZip, tile, zipIndex,
                            [&tile](const NetRoadIndexCursor& entry, std::uint32_t& key) {
                                const NetRoad road(tile, entry.GetRoad());
                                key = road.GetSingleZip();
                                return key != 0 && road.GetSingleCity() != 0;
                            });
    }

    // The streets of the city's street list that match and have roads,
    // grouped by map index (null when none). A list is walked once per
    // search; a street named twice in one list counts once.
    const StreetHits* MatchStreets(const Product& product, ProductWalk& walk, const MdrCityCursor& city,
                                 const Expression& pattern)
    {
        const MdrSectionTable& table = product.sections;
        if (!walk.streetLists.IsRead() && !walk.streetLists.Read(table, [this] { return Cancelled(); }))
            return nullptr;
        const auto [first, end] = walk.streetLists.Of(city.GetPosition());
        if (first >= end)
            return nullptr;
        const auto known = walk.streetHits.find(first);
        if (known != walk.streetHits.end())
            return known->second.empty() ? nullptr : &known->second;
        StreetHits& list = walk.streetHits[first];
        std::set<std::pair<std::uint32_t, std::uint32_t>> streets;
        for (MdrCityStreetCursor s(table, first); !s.IsExhausted() && s.GetPosition() < end; s.Next()) {
            if (Cancelled())
                break;
            std::uint32_t mapIndex = s.mapIndex;
            std::uint32_t labelOffset = s.GetLabelOffset();
            if (!s.IsFull()) {
                const MdrStreetCursor street(table, At(s.streetNumber));
                if (street.IsExhausted())
                    continue;
                mapIndex = street.mapIndex;
                labelOffset = street.GetLabelOffset();
            }
            if (!streets.emplace(mapIndex, labelOffset).second)
                continue;
            std::wstring name;
            const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, mapIndex);
            if (!tile || !LabelOf(product, mapIndex, labelOffset, name) || !pattern.Match(name))
                continue;
            if (const std::vector<const std::uint8_t*>* roads = RoadsOfLabel(walk, *tile, labelOffset))
                list.push_back({tile, labelOffset, mapIndex, roads});
        }
        if (cancelled_)
            return nullptr;
        std::stable_sort(list.begin(), list.end(),
                         [](const StreetHit& a, const StreetHit& b) { return a.mapIndex < b.mapIndex; });
        return list.empty() ? nullptr : &list;
    }

    bool CityNames(const Product& product, const MdrCityCursor& city, AddressResult& result, bool withPosition)
    {
        const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, city.mapIndex);
        if (city.IsExhausted() || !tile)
            return false;
        GarminPosition position{std::nan(""), std::nan("")};
        bool ok = false;
        if (city.localCityIndex != 0) {
            ok = tile->GetLblFile().GetCity(result.city, result.region, result.country, city.localCityIndex,
                                            withPosition ? &position : nullptr);
        } else {
            result.region.clear();
            result.country.clear();
            ok = LabelOf(product, city.mapIndex, city.GetLabelOffset(), result.city);
        }
        if (withPosition) {
            result.lat = position.lat;
            result.lon = position.lon;
        }
        return ok;
    }

    void MakeStreetResult(const Product& product, AddressResult& result, const MdrCountryIndexCursor& country,
                          const MdrCityCursor& city, const RoadHit& hit, std::uint64_t zip)
    {
        CityNames(product, city, result, false);
        if (result.city.empty())
            LabelOf(product, city.mapIndex, city.GetLabelOffset(), result.city);
        if (result.country.empty()) {
            const MdrCountryCursor record(product.sections, At(country.countryNumber));
            if (!record.IsExhausted())
                LabelOf(product, record.mapIndex, record.GetLabelOffset(), result.country);
        }
        LabelOf(product, hit.mapIndex, hit.labelOffset, result.street);
        result.zip.clear();
        if (zip != 0)
            hit.tile->GetLblFile().GetZipCode(result.zip, zip);
        result.CleanLabels();
    }

    void FindAddresses(const Expression& countryPattern, const Expression& cityPattern,
                       const Expression& streetPattern, std::int32_t houseNumber)
    {
        std::set<AddressResult, AddressResultSeenOrder> seen;
        for (const auto& productPointer : index_.GetProducts()) {
            const Product& product = *productPointer;
            if (Cancelled())
                return;
            if (product.sections.IsEmpty())
                continue;
            ProductWalk walk;
            std::vector<CountryHit> countries;
            MatchCountries(product, countryPattern, countries);
            for (const CountryHit& countryHit : countries) {
                if (Cancelled())
                    return;
                const MdrCountryIndexCursor& country = countryHit.record;
                std::vector<MdrCityCursor> cities;
                if (MatchCities(product, walk, countryHit, cityPattern, cities) == 0)
                    continue;
                for (const MdrCityCursor& city : cities) {
                    if (Cancelled())
                        return;
                    if (streetPattern.IsEmpty()) {
                        AddressResult result;
                        if (!CityNames(product, city, result, true) || std::isnan(result.lat) ||
                            std::isnan(result.lon))
                            continue;
                        result.houseNumber = AddressResult::NoHouseNumber;
                        result.CleanLabels();
                        if (seen.insert(result).second && !Report(GarminIndex::ReportAddress(result), result))
                            return;
                        continue;
                    }
                    const StreetHits* streets = MatchStreets(product, walk, city, streetPattern);
                    if (!streets)
                        continue;
                    std::multiset<AddressResult, AddressResultByDistance> cityHits(
                        AddressResultByDistance{houseNumber});
                    // Local city indexes count in their own tile only.
                    const auto [tileFirst, tileEnd] = std::equal_range(
                        streets->begin(), streets->end(), StreetHit{nullptr, 0, city.mapIndex, nullptr},
                        [](const StreetHit& a, const StreetHit& b) { return a.mapIndex < b.mapIndex; });
                    for (auto street = tileFirst; street != tileEnd; ++street) {
                        for (const std::uint8_t* record : *street->roads) {
                            const RoadHit hit{street->tile, record, street->labelOffset, street->mapIndex};
                            if (Cancelled())
                                return;
                            const NetRoad road(*hit.tile, hit.road);
                            HouseLocator::Location location;
                            bool found = houseNumber != AddressResult::NoHouseNumber &&
                                         HouseLocator::LocateHouse(road, city.localCityIndex, houseNumber, location);
                            if (!found)
                                found = HouseLocator::LocateHouse(road, city.localCityIndex, HouseLocator::NoNumber,
                                                                  location);
                            if (!found)
                                continue;
                            AddressResult result;
                            result.lat = location.position.lat;
                            result.lon = location.position.lon;
                            MakeStreetResult(product, result, country, city, hit, location.zip);
                            result.houseNumber = location.houseNumber;
                            if (seen.insert(result).second)
                                cityHits.insert(result);
                        }
                    }
                    const AddressResult* previous = nullptr;
                    for (const AddressResult& result : cityHits) {
                        if (previous && previous->SameAddress(result))
                            continue;
                        previous = &result;
                        if (!Report(GarminIndex::ReportAddress(result), result))
                            return;
                    }
                }
            }
        }
    }

    void FindPostcodes(const Expression& countryPattern, const Expression& zipPattern)
    {
        std::set<AddressResult, PostcodeResultOrder> seen;
        for (const auto& productPointer : index_.GetProducts()) {
            const Product& product = *productPointer;
            if (Cancelled())
                return;
            if (product.sections.IsEmpty())
                continue;
            ProductWalk walk;
            std::set<std::pair<std::uint32_t, std::uint32_t>> zipsSeen;
            PostcodeAccumulator accumulator;
            std::wstring previous;
            auto flush = [&]() {
                if (!accumulator.HasPoints())
                    return true;
                AddressResult result;
                MakePostcodeResult(product, result, accumulator, previous);
                if (seen.insert(result).second)
                    return Report(GarminIndex::ReportPostcode(result), result);
                return true;
            };
            for (MdrZipCursor zip(product.sections); !zip.IsExhausted(); zip.Next()) {
                if (Cancelled())
                    break;
                const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, zip.mapIndex);
                std::wstring text;
                if (!tile || zip.zipIndex == 0 || !tile->GetLblFile().GetZipCode(text, zip.zipIndex))
                    continue;
                if (!zipPattern.Match(text))
                    continue;
                if (text != previous) {
                    if (!flush())
                        return;
                    accumulator.Reset();
                    previous = text;
                }
                // A postcode of a tile named twice adds its roads once.
                if (!zipsSeen.emplace(zip.mapIndex, zip.zipIndex).second)
                    continue;
                const std::vector<const std::uint8_t*>* roads = RoadsOfZip(walk, *tile, zip.zipIndex);
                if (!roads)
                    continue;
                for (const std::uint8_t* record : *roads) {
                    if (Cancelled())
                        break;
                    const NetRoad road(*tile, record);
                    const std::uint32_t city = road.GetSingleCity();
                    if (!accumulator.Contains(zip.mapIndex, city)) {
                        std::wstring name, region, country;
                        if (!tile->GetLblFile().GetCity(name, region, country, city) || !countryPattern.Match(country))
                            continue;
                    }
                    std::vector<GarminPosition> points;
                    if (road.GetPolylines(points, 0, false) > 0)
                        accumulator.Add(points.front(), zip.mapIndex, city);
                }
            }
            if (!flush())
                return;
        }
    }

    void MakePostcodeResult(const Product& product, AddressResult& result, const PostcodeAccumulator& accumulator,
                            const std::wstring& zip)
    {
        GarminPosition position;
        std::uint32_t mapIndex = 0;
        std::uint64_t city = 0;
        accumulator.GetResult(position, mapIndex, city);
        result.lat = position.lat;
        result.lon = position.lon;
        if (const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, mapIndex))
            tile->GetLblFile().GetCity(result.city, result.region, result.country, city);
        GarminLabel label;
        label.text = result.country;
        std::wstring after, before;
        if (label.Split(after, before))
            result.country = before;
        result.zip = zip;
    }

private:
    const GarminIndex& index_;
    GarminFindHelper& helper_;
    std::size_t number_ = 0;
    bool cancelled_ = false;
    bool refused_ = false;
};

} // namespace

std::size_t GarminIndex::FindAddresses(GarminFindHelper& helper, const Expression& country, const Expression& city,
                                       const Expression& street, std::int32_t houseNumber) const
{
    if (!HasProducts())
        return 0;
    Search search(*this, helper);
    search.FindAddresses(country, city, street, houseNumber);
    return search.Count();
}

std::size_t GarminIndex::FindPostcodes(GarminFindHelper& helper, const Expression& country, const Expression& zip,
                                       IGarminDebugZip* /*debug*/) const
{
    if (!HasProducts() || zip.IsEmpty())
        return 0;
    Search search(*this, helper);
    search.FindPostcodes(country, zip);
    return search.Count();
}

std::wstring GarminIndex::ReportAddress(const AddressResult& result)
{
    std::wstring text = result.country;
    text += result.zip.empty() ? L", " + result.city : L", " + result.zip + L" " + result.city;
    if (!result.region.empty())
        text += L" (" + result.region + L")";
    const bool number = result.houseNumber != AddressResult::NoHouseNumber;
    if (!result.street.empty()) {
        text += L", " + result.street;
        if (number)
            text += L" " + std::to_wstring(result.houseNumber);
    } else if (number) {
        text += L", " + std::to_wstring(result.houseNumber);
    }
    return text;
}

std::wstring GarminIndex::ReportPostcode(const AddressResult& result)
{
    std::wstring text;
    if (!result.country.empty())
        text += result.country + L" ,";
    text += result.zip;
    if (!result.city.empty())
        text += L" " + result.city;
    if (!result.region.empty())
        text += L" (" + result.region + L")";
    return text;
}
