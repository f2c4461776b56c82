#include "garmintools/search/MdrCursor.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/GarminIndexListener.h"

#include "support/TestSupport.h"
#include "support/garmintools/search/MdrBuilder.h"
#include "support/garmintools/search/MdrTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kvtest::search::Bytes;
using kvtest::search::MdrBuilder;
using kvtest::search::PutLE;
using kvtest::search::SlotOf;
using kvtest::search::Table;

std::vector<std::uint32_t> Cities(const MdrSectionTable& table, std::uint64_t from = 0)
{
    std::vector<std::uint32_t> numbers;
    for (MdrCountryCityCursor c(table, from); !c.IsExhausted(); c.Next())
        numbers.push_back(c.cityNumber);
    return numbers;
}

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

} // namespace

TEST(MdrCursorTest, FieldsFollowTheFlagsAndWidths)
{
    MdrBuilder mdr;
    // Section 1 with 300 records of 1 byte: map indexes are 2 bytes wide.
    mdr.Section(1, 1, 0, Bytes(300, 0));
    // Section 20 with 2 records: width 1. Section 15 small: width 3.
    mdr.Section(20, 1, 0, Bytes{0x02, 0x05});
    mdr.Section(15, 0, 0, Bytes(4, 0));
    // A city: map index 0x0102, local index 2 bytes (flags & 3 = 1),
    // label 0x812345 (group flag), region 0x0304 (flags & 4), string offset
    // 0x060708 (flags & 8), street list start 9.
    mdr.Section(5, 2 + 2 + 3 + 2 + 3 + 1, 0x0D,
                Bytes{0x02, 0x01, 0x22, 0x11, 0x45, 0x23, 0x81, 0x04, 0x03, 0x08, 0x07, 0x06, 0x09});
    // A street with a string offset and the extra byte, then a byte whose
    // bit 0 is peeked.
    mdr.Section(7, 2 + 3 + 3 + 1 + 1, 0x21, Bytes{0x01, 0x00, 0x10, 0x00, 0x00, 0x01, 0x02, 0x03, 0xAB, 0x01});
    // Country index: every optional field, and two trailing bytes.
    mdr.Section(24, 6, 0, Bytes(6 * 3, 0));  // width 1
    mdr.Section(29, 1 + 3 + 1 + 1 + 1 + 2, 0x2F, Bytes{0x03, 1, 2, 3, 4, 5, 6, 7, 8});
    Table t(mdr.bytes);
    EXPECT_EQ(t.table.GetSection(1).indexWidth, 2);
    EXPECT_EQ(t.table.GetSection(15).indexWidth, 3);

    MdrCityCursor city(t.table);
    ASSERT_FALSE(city.IsExhausted());
    EXPECT_EQ(city.mapIndex, 0x0102u);
    EXPECT_EQ(city.localCityIndex, 0x1122u);
    EXPECT_EQ(city.GetLabelOffset(), 0x012345u);
    EXPECT_TRUE(city.BeginsGroup());
    EXPECT_EQ(city.regionIndex, 0x0304u);
    EXPECT_EQ(city.stringOffset, 0x060708u);
    EXPECT_EQ(city.streetListStart, 9u);
    EXPECT_FALSE(city.Next());

    MdrStreetCursor street(t.table);
    EXPECT_EQ(street.mapIndex, 1u);
    EXPECT_EQ(street.GetLabelOffset(), 0x10u);
    EXPECT_EQ(street.stringOffset, 0x030201u);
    EXPECT_EQ(street.extra, 0xAB);
    EXPECT_TRUE(street.flag);

    MdrCityStreetCursor byCity(t.table, 1);
    EXPECT_FALSE(byCity.IsFull());
    EXPECT_EQ(byCity.streetNumber, 2u);
    EXPECT_TRUE(byCity.flag);

    MdrCountryIndexCursor country(t.table);
    EXPECT_EQ(country.countryNumber, 3u);
    EXPECT_EQ(country.stringOffset, 0x030201u);
    EXPECT_EQ(country.number22, 4u);  // section 22 empty: width 1
    EXPECT_EQ(country.citiesStart, 5u);
    EXPECT_EQ(country.number26, 6u);
    EXPECT_EQ(country.trailing, 0x0807u);
}

TEST(MdrCursorTest, DamagedSectionsEndWithoutReadingPastThem)
{
    struct Case {
        const char* name;
        std::uint16_t recordSize;
        std::int64_t sizeDelta;     // claimed size minus the bytes there
        std::size_t headerLength;   // of the MDR header
        std::size_t cutSubfile;     // bytes cut off the subfile's end
        std::vector<std::uint32_t> cities;
    };
    const Case cases[] = {
        {"whole records", 1, 0, 0x1B8, 0, {1, 2, 3, 4}},
        {"record size 0 has no records", 0, 0, 0x1B8, 0, {}},
        {"a partial last record is not read", 1, -1, 0x1B8, 0, {1, 2, 3}},
        {"a size beyond the subfile is cut", 1, 100, 0x1B8, 0, {1, 2, 3, 4}},
        {"the subfile ends inside the section", 1, 0, 0x1B8, 2, {1, 2}},
        {"a header ending before the slot", 1, 0, 0x140, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdrBuilder mdr(c.headerLength);
        if (c.headerLength >= SlotOf(25) + 14) {
            mdr.Section(25, c.recordSize, 0, Bytes{1, 2, 3, 4}, c.sizeDelta);
        } else {
            // The descriptor would lie beyond the header: write it there
            // all the same, where a reader must not take it.
            Bytes records{1, 2, 3, 4};
            PutLE(mdr.bytes, SlotOf(25), mdr.bytes.size() + 20, 4);
            PutLE(mdr.bytes, SlotOf(25) + 4, 4, 4);
            PutLE(mdr.bytes, SlotOf(25) + 8, 1, 2);
            PutLE(mdr.bytes, 0, c.headerLength, 2);
            mdr.bytes.insert(mdr.bytes.end(), records.begin(), records.end());
        }
        Bytes bytes = mdr.bytes;
        bytes.resize(bytes.size() - c.cutSubfile);
        Table t(bytes);
        EXPECT_EQ(Cities(t.table), c.cities);
        // Starting at the end, beyond it, or at record number 0 - 1.
        EXPECT_TRUE(MdrCountryCityCursor(t.table, 0, true).IsExhausted());
        EXPECT_TRUE(MdrCountryCityCursor(t.table, 99).IsExhausted());
        EXPECT_TRUE(MdrCountryCityCursor(t.table, std::numeric_limits<std::uint64_t>::max()).IsExhausted());
    }

    // Records too short for their fields read the rest as 0.
    MdrBuilder mdr;
    mdr.Section(5, 2, 0, Bytes{7, 0x45, 8, 0x46});
    Table t(mdr.bytes);
    MdrCityCursor city(t.table, 1);
    EXPECT_EQ(city.mapIndex, 8u);
    EXPECT_EQ(city.localCityIndex, 0x46u);
    EXPECT_EQ(city.label, 0u);

    // An empty table gives exhausted cursors.
    const MdrSectionTable empty;
    EXPECT_TRUE(MdrCityCursor(empty).IsExhausted());
    EXPECT_FALSE(MdrCityCursor(empty).Next());
}

TEST(MdrCursorTest, IndexOfAMkgmapMap)
{
    // gmapsupp and folder builds of the same tiles index the same records.
    for (const char* map : {"address_town.img", "address_folder"}) {
        SCOPED_TRACE(map);
        GarminIndex index;
        GarminIndexListener listener(index);
        GarminMapSet set;
        set.AddListener(&listener);
        ASSERT_TRUE(set.Open(Data(map), L"", false));
        ASSERT_EQ(index.GetProducts().size(), 1u);
        const GarminIndex::Product& product = *index.GetProducts().front();
        ASSERT_EQ(product.tiles.size(), 2u);
        const MdrSectionTable& table = product.sections;

        auto label = [&](std::uint32_t mapIndex, std::uint32_t offset) {
            const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, mapIndex);
            GarminLabel text;
            if (tile)
                tile->GetLblFile().GetLabel(text, offset, LblFile::LabelKind::Text);
            return text.text;
        };
        std::vector<std::wstring> countries;
        for (MdrCountryIndexCursor c(table); !c.IsExhausted(); c.Next()) {
            MdrCountryCursor country(table, c.countryNumber - 1);
            countries.push_back(label(country.mapIndex, country.GetLabelOffset()));
            EXPECT_NE(c.citiesStart, 0u);
        }
        EXPECT_EQ(countries, (std::vector<std::wstring>{L"Otherland", L"Testland"}));

        // Cities sorted by name; the records of one name in two tiles form
        // one group.
        std::vector<std::wstring> cities;
        unsigned groups = 0;
        for (MdrCityCursor c(table); !c.IsExhausted(); c.Next()) {
            cities.push_back(label(c.mapIndex, c.GetLabelOffset()));
            groups += c.BeginsGroup();
            EXPECT_NE(c.localCityIndex, 0u);
        }
        ASSERT_FALSE(cities.empty());
        EXPECT_EQ(cities.front(), L"Fremdstadt");
        EXPECT_EQ(cities.back(), L"Testdorf");
        EXPECT_LT(groups, cities.size());

        std::vector<std::wstring> streets;
        for (MdrStreetCursor c(table); !c.IsExhausted(); c.Next())
            streets.push_back(label(c.mapIndex, c.GetLabelOffset()));
        EXPECT_EQ(streets, (std::vector<std::wstring>{L"Allee", L"Bergstrasse", L"Gartenstrasse", L"Hauptstrasse",
                                                      L"Kirchplatz", L"Lindenweg", L"Markt", L"Muehlgasse", L"Ring",
                                                      L"Weg"}));
        std::vector<std::wstring> zips;
        for (MdrZipCursor c(table); !c.IsExhausted(); c.Next()) {
            std::wstring text;
            const GarminSubImage* tile = GarminIndex::TileOfMapIndex(product, c.mapIndex);
            ASSERT_NE(tile, nullptr);
            EXPECT_TRUE(tile->GetLblFile().GetZipCode(text, c.zipIndex));
            zips.push_back(text);
        }
        EXPECT_EQ(zips, (std::vector<std::wstring>{L"5611 CA", L"80331"}));
        // Every street of a city leads to a named street.
        std::size_t byCity = 0;
        for (MdrCityStreetCursor c(table); !c.IsExhausted(); c.Next(), ++byCity)
            EXPECT_FALSE((c.IsFull() ? label(c.mapIndex, c.GetLabelOffset()) : std::wstring(L"x")).empty());
        EXPECT_GE(byCity, streets.size());
    }
}
