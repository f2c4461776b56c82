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
#include "geo/base/WorldPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <tuple>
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

// A road of a matched street: its house numbers read once, their sides
// grouped by city and its points decoded once.
using StreetRoad = HouseLocator::RoadHouses;

// A house (or, without a number, the street) that a street holds for one
// city: the texts and position of a result, the city's names aside.
struct Located {
    std::wstring street;  // cleaned (AddressResult::CleanLabels)
    std::wstring zip;
    std::int32_t houseNumber = AddressResult::NoHouseNumber;
    GarminPosition position;
};

// The roads of one street (the roads under a label in a tile) by the local
// cities whose houses they may hold: a road with a single city holds only
// that city's, one without holds its default city's and those of the sides
// of its ranges. For each city asked for, what the roads hold, first road
// first, one result for each house number and ZIP code (the first road's;
// the others would give the same result).
struct StreetRoads {
    std::vector<StreetRoad> roads;
    // (city, road) for each city a road names, by city, then in road order.
    std::vector<std::pair<std::uint64_t, std::size_t>> links;
    std::size_t cities = 0;
    std::map<std::uint64_t, std::vector<Located>> located;

    // The links of a city.
    auto LinksOf(std::uint64_t city) const
    {
        return std::equal_range(links.begin(), links.end(), std::pair<std::uint64_t, std::size_t>{city, 0},
                                [](const auto& a, const auto& b) { return a.first < b.first; });
    }
};

// The streets of a street list in one tile [first, end), and those of them
// whose roads may hold the houses of a local city, by that city, in list
// order. A city's streets are found by looking at each street, or, once the
// looks would outnumber the links (each street with each city its roads
// name), by sorting the streets by their cities: the list costs at most
// about twice the smaller of its links and its streets times the cities
// asked for.
struct ListStreets {
    const StreetHit* first = nullptr;
    const StreetHit* end = nullptr;
    std::uint64_t links = 0;
    std::uint64_t looked = 0;
    bool sorted = false;
    std::map<std::uint64_t, std::vector<const StreetHit*>> byCity;
};

// A city record as the street results see it: its street list in its tile
// (the first street of that part of the list), its local city and the names
// of its results (numbered in order of appearance).
using CityKey = std::tuple<const StreetHit*, std::uint64_t, std::size_t>;
// A street as one city's results see it: its roads, the local city and the
// names of the results.
using StreetKey = std::tuple<const StreetRoads*, std::uint64_t, std::size_t>;

// What a search has learnt of one product. Each record of the index is
// walked a bounded number of times whatever its cross references say: the
// city groups hand each city record out once, each street list is walked
// once and the roads of a tile are sorted by label and by postcode once.
// Each road of a matched street is read once (its ranges grouped by city,
// its points decoded once) and searched once for each city it names, in
// that city's ranges only, and a list finds a city's streets as ListStreets
// says;
// city records whose street results would repeat those of an earlier one
// (the same streets, city and names) look at no road again.
struct ProductWalk {
    MdrCityGroups cityGroups;
    MdrStreetLists streetLists;
    std::map<std::uint64_t, StreetHits> streetHits;  // by the list's first position
    std::unordered_map<const GarminSubImage*, RoadIndex> roadsByLabel;
    std::unordered_map<const GarminSubImage*, RoadIndex> roadsByZip;
    std::unordered_map<const std::vector<const std::uint8_t*>*, StreetRoads> streetRoads;  // by the street's roads
    std::unordered_map<const StreetHit*, ListStreets> listStreets;  // by the first street
    std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::size_t, std::less<>>
        names;  // city, region, country
    std::set<CityKey> citiesDone;
    std::set<StreetKey> streetsDone;
};

class Search {
public:
    Search(const GarminIndex& index, GarminFindHelper& helper, HouseLocator::Work* work = nullptr)
        : index_(index), helper_(helper), work_(work)
    {
    }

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

    // The names of the city record's street results: city, region and
    // country (cleaned) as every one of them gets them.
    void StreetResultNames(const Product& product, AddressResult& result, const MdrCountryIndexCursor& country,
                           const MdrCityCursor& city)
    {
        CityNames(product, city, result, false);
        if (result.city.empty())
            LabelOf(product, city.mapIndex, city.GetLabelOffset(), result.city);
        if (result.country.empty()) {
            const MdrCountryCursor record(product.sections, At(country.countryNumber));
            if (!record.IsExhausted())
                LabelOf(product, record.mapIndex, record.GetLabelOffset(), result.country);
        }
        result.CleanLabels();
    }

    // The roads of a matched street with the cities they name (null when
    // cancelled). Read once per search.
    StreetRoads* RoadsOfStreet(ProductWalk& walk, const StreetHit& street)
    {
        const auto [found, fresh] = walk.streetRoads.try_emplace(street.roads);
        StreetRoads& roads = found->second;
        if (!fresh)
            return &roads;
        roads.roads.reserve(street.roads->size());
        roads.links.reserve(street.roads->size());
        std::vector<std::uint64_t> cities;
        for (const std::uint8_t* record : *street.roads) {
            if (Cancelled())
                return nullptr;
            StreetRoad road(NetRoad(*street.tile, record), work_);
            cities.clear();
            if (road.Road().GetSingleCity() != 0) {
                cities.push_back(road.Road().GetSingleCity());
            } else {
                const HouseNumberList& numbers = road.Numbers();
                // Without ranges a road holds no city's houses.
                if (!numbers.ranges.empty())
                    cities.push_back(numbers.defaultCity);
                for (const HouseNumberRange& range : numbers.ranges)
                    cities.insert(cities.end(), {range.left.city, range.right.city});
                std::sort(cities.begin(), cities.end());
                cities.erase(std::unique(cities.begin(), cities.end()), cities.end());
            }
            for (std::uint64_t city : cities) {
                if (city != 0)
                    roads.links.emplace_back(city, roads.roads.size());
            }
            roads.roads.push_back(std::move(road));
        }
        std::sort(roads.links.begin(), roads.links.end());
        for (std::size_t i = 0; i < roads.links.size(); ++i) {
            if (i == 0 || roads.links[i].first != roads.links[i - 1].first)
                ++roads.cities;
        }
        return &roads;
    }

    // The streets of a street list in one tile [first, end) with their
    // roads read (null when cancelled). Made once per search.
    ListStreets* StreetsOfList(ProductWalk& walk, const StreetHit* first, const StreetHit* end)
    {
        const auto [found, fresh] = walk.listStreets.try_emplace(first);
        ListStreets& list = found->second;
        if (!fresh)
            return &list;
        list.first = first;
        list.end = end;
        for (const StreetHit* street = first; street != end; ++street) {
            const StreetRoads* roads = RoadsOfStreet(walk, *street);
            if (!roads)
                return nullptr;
            list.links += roads->cities;
        }
        return &list;
    }

    // The streets of the list whose roads may hold the houses of local city
    // `local`, in list order, into `streets` (null when none); false when
    // cancelled.
    bool StreetsOfCity(ProductWalk& walk, ListStreets& list, std::uint64_t local,
                       const std::vector<const StreetHit*>*& streets)
    {
        streets = nullptr;
        const auto known = list.byCity.find(local);
        if (known != list.byCity.end() || list.sorted) {
            if (known != list.byCity.end() && !known->second.empty())
                streets = &known->second;
            return true;
        }
        const auto count = static_cast<std::uint64_t>(list.end - list.first);
        // Once looking costs more than the links, they are sorted.
        if (list.looked + count > list.links) {
            list.byCity.clear();
            for (const StreetHit* street = list.first; street != list.end; ++street) {
                const auto& links = walk.streetRoads.at(street->roads).links;
                for (std::size_t i = 0; i < links.size(); ++i) {
                    if (i > 0 && links[i].first == links[i - 1].first)
                        continue;
                    if (Cancelled())
                        return false;
                    list.byCity[links[i].first].push_back(street);
                }
            }
            list.sorted = true;
            return StreetsOfCity(walk, list, local, streets);
        }
        list.looked += count;
        std::vector<const StreetHit*>& found = list.byCity[local];
        for (const StreetHit* street = list.first; street != list.end; ++street) {
            if (Cancelled())
                return false;
            const auto [from, to] = walk.streetRoads.at(street->roads).LinksOf(local);
            if (from != to)
                found.push_back(street);
        }
        if (!found.empty())
            streets = &found;
        return true;
    }

    // What the street holds for local city `local` (null when cancelled).
    // Each road is searched once per city and search, in the city's sides
    // of its ranges.
    const std::vector<Located>* LocatedOn(const Product& product, StreetRoads& roads, const StreetHit& street,
                                          std::uint64_t local, std::int32_t houseNumber)
    {
        const auto [found, fresh] = roads.located.try_emplace(local);
        std::vector<Located>& list = found->second;
        if (!fresh)
            return &list;
        AddressResult text;
        LabelOf(product, street.mapIndex, street.labelOffset, text.street);
        text.CleanLabels();
        std::set<std::pair<std::int32_t, std::wstring>> kept;
        const auto [from, to] = roads.LinksOf(local);
        for (auto link = from; link != to; ++link) {
            if (Cancelled())
                return nullptr;
            StreetRoad& road = roads.roads[link->second];
            HouseLocator::Location location;
            bool hit = houseNumber != AddressResult::NoHouseNumber && road.Locate(local, houseNumber, location);
            if (!hit)
                hit = road.Locate(local, HouseLocator::NoNumber, location);
            if (!hit)
                continue;
            std::wstring zip;
            if (location.zip != 0)
                street.tile->GetLblFile().GetZipCode(zip, location.zip);
            if (kept.emplace(location.houseNumber, zip).second)
                list.push_back({text.street, std::move(zip), location.houseNumber, location.position});
        }
        return &list;
    }

    // Reports the street results of a city record: its streets' houses (or,
    // without a number, the streets), each result not seen before, in
    // AddressResultByDistance order, the first of each address only. False
    // when the search ends.
    bool ReportStreets(const Product& product, ProductWalk& walk, const MdrCountryIndexCursor& country,
                       const MdrCityCursor& city, const StreetHits& streets, std::int32_t houseNumber,
                       std::set<AddressResult, AddressResultSeenOrder>& seen)
    {
        // Local city indexes count in their own tile only.
        const auto [tileFirst, tileEnd] = std::equal_range(
            streets.begin(), streets.end(), StreetHit{nullptr, 0, city.mapIndex, nullptr},
            [](const StreetHit& a, const StreetHit& b) { return a.mapIndex < b.mapIndex; });
        // A road holds no houses of local city 0.
        const std::uint64_t local = city.localCityIndex;
        if (tileFirst == tileEnd || local == 0)
            return true;
        const StreetHit* first = &*tileFirst;
        ListStreets* list = StreetsOfList(walk, first, first + (tileEnd - tileFirst));
        if (!list)
            return false;
        const std::vector<const StreetHit*>* cityStreets = nullptr;
        if (!StreetsOfCity(walk, *list, local, cityStreets))
            return false;
        if (!cityStreets)
            return true;
        AddressResult names;
        StreetResultNames(product, names, country, city);
        auto known = walk.names.find(std::tie(names.city, names.region, names.country));
        if (known == walk.names.end())
            known = walk.names.emplace(std::tuple(names.city, names.region, names.country), walk.names.size()).first;
        const std::size_t namesNumber = known->second;
        // The same streets, city and names give the same results, which are
        // all seen already.
        if (!walk.citiesDone.emplace(first, local, namesNumber).second)
            return true;
        std::multiset<AddressResult, AddressResultByDistance> cityHits(AddressResultByDistance{houseNumber});
        for (const StreetHit* street : *cityStreets) {
            StreetRoads& roads = walk.streetRoads.at(street->roads);
            if (!walk.streetsDone.emplace(&roads, local, namesNumber).second)
                continue;
            const std::vector<Located>* located = LocatedOn(product, roads, *street, local, houseNumber);
            if (!located)
                return false;
            for (const Located& at : *located) {
                if (Cancelled())
                    return false;
                AddressResult result = names;
                result.street = at.street;
                result.zip = at.zip;
                result.houseNumber = at.houseNumber;
                result.lat = at.position.lat;
                result.lon = at.position.lon;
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
                return false;
        }
        return true;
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
                        // A city without position, or one a damaged map puts
                        // off the globe, gives no result (and leaves its
                        // address to a record that has one).
                        if (!CityNames(product, city, result, true) || !IsWorldPosition(result.lat, result.lon))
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
                    if (!ReportStreets(product, walk, country, city, *streets, houseNumber, seen))
                        return;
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
    HouseLocator::Work* work_;
    std::size_t number_ = 0;
    bool cancelled_ = false;
    bool refused_ = false;
};

} // namespace

std::size_t GarminIndex::FindAddresses(GarminFindHelper& helper, const Expression& country, const Expression& city,
                                       const Expression& street, std::int32_t houseNumber,
                                       HouseLocator::Work* work) const
{
    if (!HasProducts())
        return 0;
    Search search(*this, helper, work);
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
