/*
 * Checks how TdbFile accepts and rejects files, first on a fixture and then on small files
 * assembled byte by byte. Record builds the pieces, the cases join them into whole files, and each
 * file is written to a temporary folder, opened and asked for its overview map number.
 */
#include "garmin/img/TdbFile.h"

#include "support/TestSupport.h"
#include "support/garmin/img/ImgFixtures.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace kvtest::garmin;

namespace {

// Builds one record: a type byte, the body length in two bytes, low byte first, then a zeroed body
// that starts with the number in four bytes. A length of 300 is stored as 0x2C 0x01; a body
// shorter than four bytes takes only what fits.
std::string Record(char type, std::size_t length, std::uint32_t first = 0)
{
    std::string r(3 + length, '\0');
    r[0] = type;
    r[1] = static_cast<char>(length & 0xFF);
    r[2] = static_cast<char>(length >> 8);
    for (unsigned i = 0; i < 4 && i < length; ++i)
        r[3 + i] = static_cast<char>((first >> (8 * i)) & 0xFF);
    return r;
}

} // namespace

TEST(TdbFileTest, OverviewOfTheTestMapFolder)
{
    TdbFile tdb;
    ASSERT_TRUE(tdb.Open(PathToWide(FixturePath("folder/63240000.tdb"))));
    EXPECT_EQ(tdb.GetOverviewMapNumber(), 63240000u);
    EXPECT_NE(tdb.GetProductRecord(), nullptr);
    tdb.Close();
    EXPECT_EQ(tdb.GetOverviewMapNumber(), UINT64_MAX);
    EXPECT_FALSE(tdb.IsOpen());
}

TEST(TdbFileTest, RecordStructure)
{
    const std::string p = Record('P', 10);
    const std::string b = Record('B', 27, 12345);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        // Compared only when ok is true; a refused file must report UINT64_MAX instead.
        std::uint64_t overview;
    };
    // The size limits are tested one byte apart: a B body of 27 bytes passes and 26 fails, a P
    // body of 10 passes and 9 fails. An empty record is accepted between others but refused at the
    // very end of the file.
    const Case cases[] = {
        {"product and overview", p + b, true, 12345},
        {"other records between", p + Record('D', 0) + Record('L', 300) + b + Record('T', 5), true, 12345},
        {"first overview counts", p + b + Record('B', 30, 777), true, 12345},
        {"overview first", b + p, false, 0},
        {"short overview", p + Record('B', 26, 12345), false, 0},
        {"short product", Record('P', 9) + b, false, 0},
        {"later product only", Record('D', 1) + p + b, false, 0},
        {"no overview", p + Record('L', 40), false, 0},
        {"data past the end", p + b.substr(0, b.size() - 1), false, 0},
        {"head at the end", p + b + "L\x01", false, 0},
        {"head ending at the end", p + b + std::string("L\0\0", 3), false, 0},
        {"three bytes", std::string("P\0\0", 3), false, 0},
        {"two bytes", "P\0", false, 0},
    };
    kvtest::TempFolder folder("kv-tdb");
    for (const Case& c : cases) {
        TdbFile tdb;
        EXPECT_EQ(tdb.Open(PathToWide(folder.Write("map.tdb", c.bytes))), c.ok) << c.what;
        EXPECT_EQ(tdb.IsOpen(), c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(tdb.GetOverviewMapNumber(), c.overview) << c.what;
        else
            EXPECT_EQ(tdb.GetOverviewMapNumber(), UINT64_MAX) << c.what;
    }
    TdbFile tdb;
    EXPECT_FALSE(tdb.Open(PathToWide(folder.Path("missing.tdb"))));
}
