#include "garmintools/search/GarminIndex.h"

#include "garmin/img/HouseNumbers.h"
#include "garmin/img/ImgBytes.h"
#include "garmin/img/NetRoad.h"
#include "garmin/set/GarminFindHelper.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/search/GarminIndexListener.h"
#include "garmintools/search/GarminSearchQuery.h"
#include "garmintools/search/HouseLocator.h"
#include "garmintools/search/PostcodeAccumulator.h"
#include "geo/base/Geodesy.h"
#include "geo/base/WorldPosition.h"
#include "platform/files/PathBytes.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/garmintools/search/DamagedTown.h"
#include "support/garmintools/search/MdrBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// Records the hits; refuses the hit numbered stopAt, cancels after
// cancelAfter questions.
class Recorder : public GarminFindHelper {
public:
    struct Hit {
        std::wstring text;
        GarminPosition position;
    };
    std::vector<Hit> hits;
    unsigned stopAt = ~0u;
    unsigned cancelAfter = ~0u;
    unsigned questions = 0;

    bool IsFarther(const GarminPosition&, const GarminPosition&) override { return false; }
    bool IsCancelled() override { return ++questions > cancelAfter; }
    bool IsAreaRelevant(double, double, double, double) override { return true; }
    bool MatchObject(Kind, std::uint64_t, const GarminTypStyle*, const std::wstring&) override { return true; }
    bool IsKindEnabled(Kind) override { return true; }
    bool AddHit(unsigned number, Kind kind, std::uint64_t type, const GarminPosition& position,
                const std::wstring& label, const void*) override
    {
        EXPECT_EQ(number, hits.size());
        EXPECT_EQ(kind, Point);
        EXPECT_EQ(type, 0u);
        hits.push_back({label, position});
        return number != stopAt;
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const Hit& h : hits)
            texts.push_back(h.text);
        return texts;
    }
};

struct LoadedMap {
    GarminIndex index;
    GarminIndexListener listener{index};
    GarminMapSet set;
    explicit LoadedMap(const char* name) : LoadedMap(Data(name)) {}
    explicit LoadedMap(const std::wstring& path)
    {
        set.AddListener(&listener);
        EXPECT_TRUE(set.Open(path, L"", false));
    }
};

std::vector<std::wstring> Addresses(const GarminIndex& index, const wchar_t* text, Recorder* recorder = nullptr)
{
    GarminSearchQuery::AddressQuery q;
    EXPECT_TRUE(GarminSearchQuery::ParseAddress(text, q));
    Recorder own;
    Recorder& r = recorder ? *recorder : own;
    const std::size_t n = index.FindAddresses(r, q.country, q.city, q.street, q.houseNumber);
    EXPECT_EQ(n, r.hits.size());
    return r.Texts();
}

std::vector<std::wstring> Postcodes(const GarminIndex& index, const wchar_t* text, Recorder* recorder = nullptr)
{
    GarminSearchQuery::AddressQuery q;
    EXPECT_TRUE(GarminSearchQuery::ParsePostcode(text, q));
    Recorder own;
    Recorder& r = recorder ? *recorder : own;
    const std::size_t n = index.FindPostcodes(r, q.country, q.postcode, nullptr);
    EXPECT_EQ(n, r.hits.size());
    return r.Texts();
}

// The OSM position of a house of address_town.txt.
GarminPosition House(const std::string& city, const std::string& street, int number)
{
    std::ifstream in(kvtest::TestDataPath("data/garmin/address_town.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string c, s, n, lat, lon;
        std::getline(fields, c, '|');
        std::getline(fields, s, '|');
        std::getline(fields, n, '|');
        std::getline(fields, lat, '|');
        std::getline(fields, lon, '|');
        if (c == city && s == street && std::stoi(n) == number) {
            // The text has decimal points whatever the locale.
            std::istringstream values(lat + " " + lon);
            values.imbue(std::locale::classic());
            GarminPosition p;
            values >> p.lat >> p.lon;
            return p;
        }
    }
    ADD_FAILURE() << "no house " << street << " " << number;
    return {};
}

using Texts = std::vector<std::wstring>;

using kvtest::search::Bytes;
using kvtest::search::Damage;
using kvtest::search::DamagedTown;
using kvtest::search::MdrBuilder;

// 1,700 cities of one country (section 25) point into 3,400 city records
// without the group flag; the city records lie on the bytes of section 25
// (one byte each). About 4 KB.
Bytes CitiesWithoutGroups()
{
    MdrBuilder mdr;
    mdr.Section(29, 3, 4, Bytes{1, 1, 0});  // country 1, its cities from 1
    Bytes cities;
    for (std::uint32_t k = 1; k <= 1700; ++k)
        cities.insert(cities.end(), {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8)});
    const std::size_t at = mdr.bytes.size();
    mdr.Section(25, 2, 0, cities);
    mdr.Describe(5, at, cities.size(), 1, 0);
    return mdr.bytes;
}

// One city of 400 records without the group flag, all naming the street
// list at 1 of 250 street records.
Bytes CitiesSharingAStreetList()
{
    MdrBuilder mdr;
    mdr.Section(29, 3, 4, Bytes{1, 1, 0});
    mdr.Section(25, 2, 0, Bytes{1, 0});
    Bytes cities;
    for (int k = 0; k < 400; ++k)
        cities.insert(cities.end(), {0, 1, 0, 0, 0, 1});
    mdr.Section(5, 6, 0, cities);
    mdr.Section(20, 1, 0, Bytes(250, 0));
    return mdr.bytes;
}

// 240 countries whose city starts go back and forth (1, 250, 2, 250, ...)
// over 250 cities of one city record.
Bytes CountriesGoingBack()
{
    MdrBuilder mdr;
    Bytes countries;
    for (std::uint8_t i = 0; i < 120; ++i)
        countries.insert(countries.end(), {1, static_cast<std::uint8_t>(i + 1), 1, 250});
    mdr.Section(29, 2, 4, countries);
    mdr.Section(25, 1, 0, Bytes(250, 1));
    mdr.Section(5, 6, 0, Bytes{0, 1, 0, 0, 0x80, 0});
    return mdr.bytes;
}

// 1,000 records of the postcode of map 1 (zip index 1), about 3.4 KB.
Bytes OnePostcodeRepeated()
{
    MdrBuilder mdr;
    Bytes zips;
    for (int k = 0; k < 1000; ++k)
        zips.insert(zips.end(), {1, 1, 0});
    mdr.Section(6, 3, 0, zips);
    return mdr.bytes;
}

// The tiles (and map numbers) of a map under another MDR subfile, which the
// index reads first.
struct MapWithIndex {
    LoadedMap map;
    GarminSubImage mdrTile{0};
    GarminIndex index;
    MapWithIndex(const char* name, const Bytes& mdr) : map(name)
    {
        EXPECT_TRUE(mdrTile.Attach(GarminMdr, mdr.data(), mdr.size()));
        index.BeginProduct();
        index.AddTile(mdrTile);
        for (const auto& tile : map.set.GetTiles())
            index.AddTile(*tile);
        index.EndProduct();
    }
};

// The MDR subfile of a map with each city record repeated `copies` times in
// a row: the copies share the record's street list and tile, and only the
// first keeps the group flag. With otherCities, copy j > 0 names local city
// j instead. The cities of the countries are the first copies.
Bytes RepeatedCityRecords(const MdrSectionTable& table, unsigned copies, bool otherCities)
{
    Bytes mdr(table.GetData(), table.GetData() + table.GetSize());
    const MdrSection& cities = table.GetSection(5);
    const MdrSection& byCountry = table.GetSection(25);
    const unsigned mapWidth = table.GetSection(1).indexWidth;
    const unsigned localWidth = (cities.flags & 3) + 1;
    const std::size_t count = cities.size / cities.recordSize;
    // The numbers of the city records keep their width.
    EXPECT_EQ(MdrSectionTable::ByteWidth(count * copies), cities.indexWidth);
    Bytes records;
    for (std::size_t r = 0; r < count; ++r) {
        const std::uint8_t* record = mdr.data() + cities.offset + r * cities.recordSize;
        for (unsigned j = 0; j < copies; ++j) {
            const std::size_t at = records.size();
            records.insert(records.end(), record, record + cities.recordSize);
            if (j == 0)
                continue;
            records[at + mapWidth + localWidth + 2] &= 0x7F;
            if (otherCities)
                kvtest::search::PutLE(records, at + mapWidth, j, localWidth);
        }
    }
    for (std::size_t e = 0; e < byCountry.size / byCountry.recordSize; ++e) {
        const std::size_t at = byCountry.offset + e * byCountry.recordSize;
        const std::uint8_t* entry = mdr.data() + at;
        const std::uint64_t number = ReadUIntLE(entry, cities.indexWidth);
        if (number != 0)
            kvtest::search::PutLE(mdr, at, (number - 1) * copies + 1, cities.indexWidth);
    }
    const std::size_t at = mdr.size();
    mdr.insert(mdr.end(), records.begin(), records.end());
    kvtest::search::PutLE(mdr, kvtest::search::SlotOf(5), at, 4);
    kvtest::search::PutLE(mdr, kvtest::search::SlotOf(5) + 4, records.size(), 4);
    return mdr;
}

} // namespace

TEST(GarminIndexFindTest, AddressesOnTheStreet)
{
    LoadedMap map("address_town.img");
    ASSERT_TRUE(map.index.HasProducts());

    // The house, once, on the street beside its node (the node lies 13 m
    // off the street).
    Recorder r;
    EXPECT_EQ(Addresses(map.index, L"Testland, Testdorf, Weg 4", &r), Texts{L"Testland, 5611 CA Testdorf, Weg 4"});
    const GarminPosition node = House("Testdorf", "Weg", 4);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_LT(GeoDistance(node.lon, node.lat, r.hits[0].position.lon, r.hits[0].position.lat, GeodesyMethod::Ellipsoid),
              30.0);
    EXPECT_NEAR(r.hits[0].position.lat, 47.802, 2e-5);  // on the street

    struct Case {
        const wchar_t* query;
        Texts results;
    };
    const Case cases[] = {
        // Only even numbers: 5 is taken as 4. The village's other city
        // record (with region) is the road's default city: the street
        // without number.
        {L"Testland, Testdorf, Ring 5",
         {L"Testland, 5611 CA Testdorf, Ring 4", L"Testland, 5611 CA Testdorf (Nordkreis), Ring"}},
        {L"Testland, Testdorf, 7 Weg", {L"Testland, 5611 CA Testdorf, Weg 7"}},
        // Beyond the numbers: the nearest end.
        {L"Testland, Testdorf, Weg 99", {L"Testland, 5611 CA Testdorf, Weg 15"}},
        // Hauptstrasse of Testdorf only, never Oberheim's road of that name.
        {L"Testland, Testdorf, Hauptstrasse 21", {L"Testland, Testdorf, Hauptstrasse 9"}},
        // Below the numbers: the first nearest, the left side's 21 before 22.
        {L"Testland, Oberheim, Hauptstrasse 2",
         {L"Testland, 5611 CA Oberheim, Hauptstrasse 21", L"Testland, 5611 CA Oberheim (Suedkreis), Hauptstrasse"}},
        // A street without numbers: its first point, no number.
        {L"Testland, Testdorf, Allee 3", {L"Testland, 5611 CA Testdorf (Nordkreis), Allee"}},
        // Without street: each city once, also when it is in two tiles.
        {L"Testland, Testdorf,", {L"Testland, Testdorf (Nordkreis)"}},
        {L"Otherland, ,", {L"Otherland, Fremdstadt"}},
        {L", \"Fremdstadt\",", {L"Otherland, Fremdstadt"}},
        {L"Nowhere, Testdorf,", {}},
        {L"Testland, Fremdstadt,", {}},
        // The part of a city in the other tile.
        {L"Testland, Testdorf, Kirchplatz 3",
         {L"Testland, Testdorf, Kirchplatz 3", L"Testland, Testdorf (Nordkreis), Kirchplatz"}},
        {L"Otherland, Fremdstadt, Markt 6", {L"Otherland, 80331 Fremdstadt, Markt 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query, c.query + std::wcslen(c.query)));
        EXPECT_EQ(Addresses(map.index, c.query), c.results);
    }

    // gmapsupp and folder builds answer alike.
    LoadedMap folder("address_folder");
    for (const Case& c : cases)
        EXPECT_EQ(Addresses(folder.index, c.query), Addresses(map.index, c.query));

    // A refused hit ends the search; a cancel too.
    Recorder stop;
    stop.stopAt = 0;
    EXPECT_EQ(Addresses(map.index, L"Testland, ,", &stop).size(), 1u);
    Recorder midCity;
    midCity.stopAt = 0;
    EXPECT_EQ(Addresses(map.index, L"Testland, Testdorf, Ring 5", &midCity).size(), 1u);
    Recorder cancel;
    cancel.cancelAfter = 0;
    EXPECT_TRUE(Addresses(map.index, L"Testland, Testdorf, Weg 4", &cancel).empty());

    // Without the index there is nothing to search.
    LoadedMap plain("address_plain.img");
    EXPECT_FALSE(plain.index.HasProducts());
    EXPECT_TRUE(Addresses(plain.index, L"Testland, Testdorf, Weg 4").empty());
}

TEST(GarminIndexFindTest, Postcodes)
{
    LoadedMap map("address_town.img");
    Recorder r;
    EXPECT_EQ(Postcodes(map.index, L"zip: 56 11 CA", &r), Texts{L"Testland ,5611 CA Testdorf (Nordkreis)"});
    // The mean of the first points of Allee, Gartenstrasse and Muehlgasse.
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_NEAR(r.hits[0].position.lat, 47.80 + (0.0005 + 0.0005 + 0.011) / 3, 2e-5);
    EXPECT_NEAR(r.hits[0].position.lon, 9.60 + (0.005 + 0.006 + 0.005) / 3, 2e-5);

    EXPECT_EQ(Postcodes(map.index, L"zip: Nowhere, 5611"), Texts{});
    EXPECT_EQ(Postcodes(map.index, L"zip: test, 5611"), Texts{L"Testland ,5611 CA Testdorf (Nordkreis)"});
    EXPECT_EQ(Postcodes(map.index, L"zip: 80331"), Texts{L"Otherland ,80331 Fremdstadt"});
    EXPECT_EQ(Postcodes(map.index, L"zip: Testland, 80331"), Texts{});

    LoadedMap folder("address_folder");
    EXPECT_EQ(Postcodes(folder.index, L"zip: 56 11 CA"), Postcodes(map.index, L"zip: 56 11 CA"));
}

TEST(GarminIndexFindTest, ADamagedTileCostsOnlyItsOwnHits)
{
    // Every hit of a damaged copy of the address town lies on the globe, and
    // its undamaged east tile (east of 9.64) answers as before: its hits keep
    // their texts, positions and order.
    const double eastOf = 9.64;
    using Search = std::vector<std::wstring> (*)(const GarminIndex&, const wchar_t*, Recorder*);
    struct Query {
        const wchar_t* text;
        Search search;
    };
    const Query queries[] = {
        {L"Testland, Testdorf, Weg 4", Addresses},
        {L"Testland, Testdorf, Ring 5", Addresses},
        {L"Testland, Testdorf, Allee 3", Addresses},
        {L"Testland, Oberheim, Hauptstrasse 2", Addresses},
        {L"Testland, Testdorf, Kirchplatz 3", Addresses},
        {L"Otherland, Fremdstadt, Markt 6", Addresses},
        {L", , a", Addresses},
        {L", , e 3", Addresses},
        {L", ,", Addresses},
        {L"zip: 5611", Postcodes},
        {L"zip: 80331", Postcodes},
        {L"zip: 1", Postcodes},
    };
    LoadedMap sound("address_town.img");
    kvtest::TempFolder folder("kv-damaged-town");
    for (const Damage damage : {Damage::UnitsTooLarge, Damage::CentrePastThePole}) {
        const std::string name =
            damage == Damage::UnitsTooLarge ? "address_town_units_too_large" : "address_town_centre_past_the_pole";
        SCOPED_TRACE(name);
        const std::string bytes = DamagedTown(damage);
        // The index fuzz target starts from these maps.
        const std::string seed =
            kvtest::ReadFileBytes(kvtest::TestDataPath("fuzz/corpus/garmin_index/" + name).string());
        EXPECT_TRUE(seed == bytes) << name << " is not the map built here";
        LoadedMap damaged(PathToWide(folder.Write("damaged.img", bytes)));
        ASSERT_TRUE(damaged.index.HasProducts());
        const auto key = [](const Recorder::Hit& hit) {
            return std::tuple(hit.text, hit.position.lat, hit.position.lon);
        };
        std::size_t eastHits = 0;
        for (const Query& q : queries) {
            SCOPED_TRACE(std::string(q.text, q.text + std::wcslen(q.text)));
            Recorder before, after;
            q.search(sound.index, q.text, &before);
            q.search(damaged.index, q.text, &after);
            std::set<std::tuple<std::wstring, double, double>> east;
            std::vector<std::tuple<std::wstring, double, double>> eastBefore, eastAfter;
            for (const Recorder::Hit& hit : before.hits) {
                if (hit.position.lon > eastOf) {
                    east.insert(key(hit));
                    eastBefore.push_back(key(hit));
                }
            }
            for (const Recorder::Hit& hit : after.hits) {
                EXPECT_TRUE(IsWorldPosition(hit.position.lat, hit.position.lon))
                    << std::string(hit.text.begin(), hit.text.end()) << " at " << hit.position.lat << ", "
                    << hit.position.lon;
                if (east.count(key(hit)))
                    eastAfter.push_back(key(hit));
            }
            EXPECT_EQ(eastAfter, eastBefore);
            eastHits += eastBefore.size();
        }
        EXPECT_EQ(eastHits, 10u);  // of Kirchplatz, Fremdstadt and 80331
        // The village's city record of the damaged tile has no position on
        // the globe: the one of the east tile gives the city, which the
        // sound map lists once, from the west tile.
        Recorder city;
        EXPECT_EQ(Addresses(damaged.index, L"Testland, Testdorf,", &city), Texts{L"Testland, Testdorf (Nordkreis)"});
        ASSERT_EQ(city.hits.size(), 1u);
        EXPECT_GT(city.hits[0].position.lon, eastOf);
    }
}

TEST(GarminIndexFindTest, OnePostcodeInTwoProducts)
{
    // The address town twice, as a gmapsupp and as a map folder: two
    // products, one postcode of one name.
    const std::wstring twice = Data("address_town.img") + L"|" + Data("address_folder");
    GarminIndex same;
    GarminIndexListener sameListener(same);
    GarminMapSet sameSet;
    sameSet.AddListener(&sameListener);
    ASSERT_TRUE(sameSet.Open(twice, L"", false));
    ASSERT_EQ(same.GetProducts().size(), 2u);
    EXPECT_EQ(Postcodes(same, L"zip: 56 11 CA"), Texts{L"Testland ,5611 CA Testdorf (Nordkreis)"});
    EXPECT_EQ(Postcodes(same, L"zip: 80331"), Texts{L"Otherland ,80331 Fremdstadt"});

    // The search town gives 80331 to a town of its own: both are listed.
    const std::wstring other = Data("address_town.img") + L"|" + Data("search_town.img");
    GarminIndex differ;
    GarminIndexListener differListener(differ);
    GarminMapSet differSet;
    differSet.AddListener(&differListener);
    ASSERT_TRUE(differSet.Open(other, L"", false));
    EXPECT_EQ(differ.GetProducts().size(), 2u);
    EXPECT_EQ(Postcodes(differ, L"zip: 80331"), (Texts{L"Otherland ,80331 Fremdstadt", L"Otherland ,80331 Neustadt"}));
}

TEST(GarminIndexFindTest, ReportTexts)
{
    AddressResult a;
    a.country = L"Deutschland";
    a.zip = L"80335";
    a.city = L"München";
    a.street = L"Bahnhofplatz";
    a.houseNumber = 5;
    EXPECT_EQ(GarminIndex::ReportAddress(a), L"Deutschland, 80335 München, Bahnhofplatz 5");
    AddressResult b;
    b.country = L"Deutschland";
    b.city = L"Lichtenau";
    b.region = L"Bayern";
    EXPECT_EQ(GarminIndex::ReportAddress(b), L"Deutschland, Lichtenau (Bayern)");
    b.houseNumber = 7;
    EXPECT_EQ(GarminIndex::ReportAddress(b), L"Deutschland, Lichtenau (Bayern), 7");
    b.zip = L"80331";
    b.city = L"München";
    EXPECT_EQ(GarminIndex::ReportPostcode(b), L"Deutschland ,80331 München (Bayern)");

    // Labels: the country before its separator, the street after its shield.
    AddressResult c;
    c.country = std::wstring(L"Deutschland") + wchar_t(0x1D) + L"DE";
    c.street = std::wstring(1, wchar_t(2)) + L"B31 Seestrasse";
    c.CleanLabels();
    EXPECT_EQ(c.country, L"Deutschland");
    EXPECT_EQ(c.street, L"Seestrasse");
    c.street = std::wstring(1, wchar_t(2)) + L"B31";
    c.CleanLabels();
    EXPECT_EQ(c.street, L"");
}

TEST(GarminIndexFindTest, HouseFractionsAndPostcodeMeans)
{
    using Side = HouseNumberRange::Side;
    double f = 0;
    EXPECT_TRUE(HouseLocator::HouseNumberFraction(Side{1, 2, 10, 0, 0}, 4, f));
    EXPECT_DOUBLE_EQ(f, 3.0 / 10.0);
    EXPECT_FALSE(HouseLocator::HouseNumberFraction(Side{1, 2, 10, 0, 0}, 5, f));
    EXPECT_FALSE(HouseLocator::HouseNumberFraction(Side{2, 1, 9, 0, 0}, 11, f));
    EXPECT_TRUE(HouseLocator::HouseNumberFraction(Side{3, 5, 5, 0, 0}, 5, f));
    EXPECT_DOUBLE_EQ(f, 0.5);
    std::int32_t v = 0;
    EXPECT_TRUE(HouseLocator::NearestHouseNumber(Side{1, 2, 10, 0, 0}, 5, v));
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(HouseLocator::NearestHouseNumber(Side{2, 9, 1, 0, 0}, 12, v));
    EXPECT_EQ(v, 9);
    EXPECT_TRUE(HouseLocator::NearestHouseNumber(Side{2, 9, 1, 0, 0}, 0, v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(HouseLocator::NearestHouseNumber(Side{}, 5, v));

    // The node marker changes neither lengths nor directions.
    const GarminPosition line[] = {{47.0, 9.0}, {47.0, 9.01 + NodeMarkerShift}, {47.0, 9.02}};
    GarminPosition mid;
    ASSERT_TRUE(HouseLocator::PointAlongPolyline(line, 3, 0.75, mid));
    EXPECT_NEAR(mid.lat, 47.0, 1e-6);
    EXPECT_NEAR(mid.lon, 9.015, 1e-6);
    GarminPosition end;
    ASSERT_TRUE(HouseLocator::PointAlongPolyline(line, 3, 2, end));
    EXPECT_NEAR(end.lon, 9.02, 1e-12);
    // A line with a point off the globe has no position along it, wherever
    // that point lies and whichever fraction is asked.
    const double nan = std::nan("");
    for (const GarminPosition off : {GarminPosition{162.77, 9.01}, GarminPosition{47.0, -153590.39},
                                     GarminPosition{47.0, 200.0 + NodeMarkerShift}, GarminPosition{nan, 9.01}}) {
        for (std::size_t at = 0; at < 3; ++at) {
            GarminPosition damaged[] = {line[0], line[1], line[2]};
            damaged[at] = off;
            for (const double x : {-1.0, 0.0, 0.5, 2.0}) {
                GarminPosition p{1.0, 2.0};
                EXPECT_FALSE(HouseLocator::PointAlongPolyline(damaged, 3, x, p)) << at << " " << x;
            }
        }
    }

    // Around the 180th meridian the mean lies near the points.
    PostcodeAccumulator acc;
    acc.Add({10.0, 179.9}, 1, 1);
    acc.Add({10.0, -179.9}, 2, 5);
    acc.Add({10.0, -179.9}, 2, 5);
    GarminPosition p;
    std::uint32_t tile = 0;
    std::uint64_t city = 0;
    ASSERT_TRUE(acc.GetResult(p, tile, city));
    EXPECT_NEAR(p.lon, -179.9667, 1e-3);
    EXPECT_EQ(tile, 2u);
    EXPECT_EQ(city, 5u);
    acc.Reset();
    EXPECT_FALSE(acc.GetResult(p, tile, city));

    // Points off the globe (of a damaged tile, here those of tile 1 city 1)
    // count neither for the mean nor for the city that names the result,
    // which would win a tie.
    struct Mean {
        const char* name;
        std::vector<GarminPosition> damaged;  // of tile 1 city 1
        std::vector<GarminPosition> sound;    // of tile 2 city 5
        GarminPosition mean;
    };
    const Mean means[] = {
        {"past the pole", {{162.77, 9.6}, {93.0, 9.6}}, {{47.8, 9.6}, {47.9, 9.8}}, {47.85, 9.7}},
        {"hundreds of degrees off", {{-91872.19, -153590.39}}, {{47.8, 9.6}}, {47.8, 9.6}},
        {"beyond the 180th meridian", {{47.8, 189.6}, {47.8, -180.5}}, {{47.8, 9.6}, {47.8, 9.6}}, {47.8, 9.6}},
        {"not a number", {{nan, 9.6}, {47.8, nan}}, {{47.8, 9.6}, {47.8, 9.6}}, {47.8, 9.6}},
        {"none on the globe", {{90.5, 0.0}, {0.0, -180.5}}, {}, {}},
    };
    for (const Mean& m : means) {
        SCOPED_TRACE(m.name);
        acc.Reset();
        // Damaged points first, last and between the sound ones.
        acc.Add(m.damaged.front(), 1, 1);
        for (const GarminPosition& point : m.sound) {
            acc.Add(point, 2, 5);
            acc.Add(m.damaged.back(), 1, 1);
        }
        const bool found = !m.sound.empty();
        EXPECT_EQ(acc.HasPoints(), found);
        EXPECT_FALSE(acc.Contains(1, 1));
        ASSERT_EQ(acc.GetResult(p, tile, city), found);
        if (!found)
            continue;
        EXPECT_NEAR(p.lat, m.mean.lat, 1e-9);
        EXPECT_NEAR(p.lon, m.mean.lon, 1e-9);
        EXPECT_EQ(tile, 2u);
        EXPECT_EQ(city, 5u);
    }
}

TEST(GarminIndexFindTest, DamagedIndexesAreWalkedInLinearWork)
{
    // Every record the search looks at follows a cancel question, so the
    // questions count its work: a few per record of the index, however its
    // cross references point. The helper cancels past that bound.
    struct Case {
        const char* name;
        Bytes mdr;
        const wchar_t* query;
    };
    const Case cases[] = {
        {"cities without group flags", CitiesWithoutGroups(), L", ,"},
        {"cities without group flags, with a street", CitiesWithoutGroups(), L", , Weg 5"},
        {"cities sharing a street list", CitiesSharingAStreetList(), L", , Weg"},
        {"countries whose cities go back", CountriesGoingBack(), L", ,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(c.mdr.size(), 4096u);
        kvtest::search::OneTileIndex one(c.mdr.data(), c.mdr.size());
        ASSERT_TRUE(one.index.HasProducts());
        const std::uint64_t records = kvtest::search::SearchedRecords(one.index.GetProducts().front()->sections);
        Recorder r;
        r.cancelAfter = static_cast<unsigned>(6 * records + 16);
        EXPECT_TRUE(Addresses(one.index, c.query, &r).empty());
        EXPECT_LE(r.questions, r.cancelAfter);
        Recorder postcodes;
        postcodes.cancelAfter = r.cancelAfter;
        EXPECT_TRUE(Postcodes(one.index, L"zip: 1", &postcodes).empty());
        EXPECT_LE(postcodes.questions, postcodes.cancelAfter);
    }

    // A postcode named a thousand times looks at the roads of its tile once,
    // and finds what the map's own index finds.
    const Bytes zips = OnePostcodeRepeated();
    MapWithIndex repeated("address_town.img", zips);
    ASSERT_TRUE(repeated.index.HasProducts());
    const std::uint64_t records = kvtest::search::SearchedRecords(repeated.index.GetProducts().front()->sections);
    Recorder r;
    r.cancelAfter = static_cast<unsigned>(6 * records + 16);
    EXPECT_EQ(Postcodes(repeated.index, L"zip: 56 11 CA", &r), Texts{L"Testland ,5611 CA Testdorf (Nordkreis)"});
    EXPECT_LE(r.questions, r.cancelAfter);
}

TEST(GarminIndexFindTest, CitiesSharingAStreetLookAtItsRoadsOnce)
{
    // Hundreds of city records share one street list in one tile, or a
    // street of their lists, and the street has 80 roads. The cancel
    // questions count the work as above: the street adds a few per road and
    // one per city record, not one per road and city record.
    struct Case {
        const char* name;
        unsigned cities;
        bool ownCities;  // the records and roads name cities 1, 2, ... in turn
        bool ownLists;
        const wchar_t* query;
    };
    const Case cases[] = {
        {"one city", 400, false, false, L", , Allee"},
        {"one city, a number", 400, false, false, L", , Allee 3"},
        {"a city each", 400, true, false, L", , Allee"},
        {"a city each, a number", 400, true, false, L", Stadt, Allee 3"},
        {"a city and a list each", 250, true, true, L", , Allee 3"},
    };
    const unsigned roads = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = kvtest::search::CitiesSharingAStreetWithRoads(c.cities, roads, c.ownCities, c.ownLists);
        EXPECT_LE(bytes.size(), 4096u);
        kvtest::search::OneTileIndex one(bytes.data(), bytes.size(), true, true);
        ASSERT_TRUE(one.index.HasProducts());
        const std::uint64_t records = kvtest::search::SearchedRecords(one.index.GetProducts().front()->sections);
        const std::uint64_t roadData = kvtest::search::SearchedRoadData(bytes.data(), bytes.size());
        Recorder none;
        EXPECT_TRUE(Addresses(one.index, L", , Nowhere", &none).empty());
        Recorder r;
        r.cancelAfter = static_cast<unsigned>(6 * records + 2 * roadData + 16);
        EXPECT_TRUE(Addresses(one.index, c.query, &r).empty());
        EXPECT_LE(r.questions, r.cancelAfter);
        EXPECT_LE(r.questions, none.questions + c.cities + 4 * roads);
    }

    // The index fuzz target starts from these indexes.
    for (const Case& c : {cases[0], cases[2], cases[4]}) {
        const Bytes bytes = kvtest::search::CitiesSharingAStreetWithRoads(c.cities, roads, c.ownCities, c.ownLists);
        const std::string seed = c.ownLists    ? "cities_and_lists_of_their_own_sharing_a_street_with_roads"
                                 : c.ownCities ? "cities_of_their_own_sharing_a_street_with_roads"
                                               : "cities_sharing_a_street_with_roads";
        const std::string file =
            kvtest::ReadFileBytes(kvtest::TestDataPath("fuzz/corpus/garmin_index/" + seed).string());
        EXPECT_TRUE(file == std::string(bytes.begin(), bytes.end())) << seed << " is not the index built here";
    }
}

TEST(GarminIndexFindTest, RepeatedCityRecordsFindWhatTheMapFinds)
{
    // Each city record of a mkgmap index 30 times: the copies share their
    // street lists and tiles and find what the map's own index finds.
    LoadedMap map("address_town.img");
    ASSERT_TRUE(map.index.HasProducts());
    const MdrSectionTable& table = map.index.GetProducts().front()->sections;
    const Bytes mdr = RepeatedCityRecords(table, 30, false);
    MapWithIndex repeated("address_town.img", mdr);
    ASSERT_TRUE(repeated.index.HasProducts());
    for (const wchar_t* query :
         {L"Testland, Testdorf, Weg 4", L"Testland, Testdorf, Ring 5", L"Testland, Oberheim, Hauptstrasse 2",
          L"Testland, Testdorf, Kirchplatz 3", L"Otherland, Fremdstadt, Markt 6", L", , e", L", , e 3", L", , a 100"}) {
        SCOPED_TRACE(std::string(query, query + std::wcslen(query)));
        const Texts texts = Addresses(repeated.index, query);
        EXPECT_FALSE(texts.empty());
        EXPECT_EQ(texts, Addresses(map.index, query));
    }

    // Copies that name the tile's other cities (1, 2, ...) with the record's
    // street list find those cities' roads of the list's streets, in the
    // order of the records.
    const Bytes others = RepeatedCityRecords(table, 30, true);
    MapWithIndex otherCities("address_town.img", others);
    EXPECT_EQ(Addresses(otherCities.index, L"Testland, Oberheim, Hauptstrasse 2"),
              (Texts{L"Testland, 5611 CA Oberheim, Hauptstrasse 21",
                     L"Testland, 5611 CA Oberheim (Suedkreis), Hauptstrasse", L"Testland, Testdorf, Hauptstrasse 2"}));
    EXPECT_EQ(Addresses(otherCities.index, L", , a 100"),
              (Texts{L"Otherland, 80331 Fremdstadt, Markt 8", L"Testland, Oberheim, Bergstrasse 3",
                     L"Testland, 5611 CA Oberheim, Hauptstrasse 25", L"Testland, Oberheim (Suedkreis), Bergstrasse",
                     L"Testland, 5611 CA Oberheim (Suedkreis), Hauptstrasse", L"Testland, Testdorf, Hauptstrasse 9",
                     L"Testland, 5611 CA Oberheim (Suedkreis), Muehlgasse", L"Testland, Testdorf, Kirchplatz 5",
                     L"Testland, Testdorf (Nordkreis), Kirchplatz", L"Testland, 5611 CA Testdorf (Nordkreis), Allee",
                     L"Testland, 5611 CA Testdorf (Nordkreis), Gartenstrasse"}));
}

TEST(GarminIndexFindTest, EachRoadIsReadOnceForAllItsCities)
{
    // One street of 267 points whose 66 number ranges name eight villages,
    // each many times: the street is a street of each village. Locating a
    // house costs each road's points once and a few looks at each side of
    // its ranges, however many cities the ranges name (not once per city).
    LoadedMap map("border_street.img");
    ASSERT_TRUE(map.index.HasProducts());
    std::uint64_t points = 0;
    std::uint64_t sides = 0;
    std::uint64_t roads = 0;
    std::set<std::uint64_t> cities;
    for (const auto& tile : map.set.GetTiles()) {
        for (NetRoadIndexCursor entry(*tile, 0); entry.IsValid(); entry.Next()) {
            const NetRoad road(*tile, entry.GetRoad());
            HouseNumberList numbers;
            road.GetHouseNumbers(numbers);
            std::vector<GarminPosition> positions;
            points += road.GetPolylines(positions, 0, true);
            sides += 2 * numbers.ranges.size();
            for (const HouseNumberRange& range : numbers.ranges)
                cities.insert({range.left.city, range.right.city});
            cities.erase(0); // a side without numbers
            ++roads;
        }
    }
    ASSERT_EQ(roads, 1u);
    ASSERT_GE(points, 200u);
    ASSERT_GE(sides, 100u);
    ASSERT_EQ(cities.size(), 8u);

    struct Case {
        const wchar_t* query;
        Texts results;
    };
    const auto each = [](std::initializer_list<const wchar_t*> tails) {
        const wchar_t* const villages[] = {L"Ahof", L"Bhof", L"Chof", L"Dhof", L"Ehof", L"Fhof", L"Ghof", L"Hhof"};
        Texts texts;
        std::size_t v = 0;
        for (const wchar_t* tail : tails)
            texts.push_back(std::wstring(L"Grenzland, ") + villages[v++] + L", Grenzweg" + tail);
        return texts;
    };
    const Case cases[] = {
        // The house where the village has it, else the village's number
        // nearest to it.
        {L", , Grenzweg 50", each({L" 65", L" 73", L" 24", L" 32", L" 40", L" 48", L" 50", L" 57"})},
        {L", , Grenzweg 300", each({L" 200", L" 208", L" 216", L" 224", L" 232", L" 240", L" 184", L" 192"})},
        {L", , Grenzweg", each({L"", L"", L"", L"", L"", L"", L"", L""})},
        {L", Chof, Grenzweg 3", {L"Grenzland, Chof, Grenzweg 17"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query, c.query + std::wcslen(c.query)));
        GarminSearchQuery::AddressQuery q;
        ASSERT_TRUE(GarminSearchQuery::ParseAddress(c.query, q));
        Recorder r;
        HouseLocator::Work work;
        map.index.FindAddresses(r, q.country, q.city, q.street, q.houseNumber, &work);
        EXPECT_EQ(r.Texts(), c.results);
        EXPECT_LE(work.points, points);
        EXPECT_LE(work.sides, 4 * sides + cities.size());
    }
}
