// The distance and destination pages against GeographicLib's GeodSolve on
// seeded random positions and the hard cases: zero distance, the poles, the
// date line and nearly antipodal points.
#include "GeoCalcTestKit.h"

#include "dialogs/geocalc/DlgDistance.h"
#include "dialogs/geocalc/DlgProjection.h"
#include "geo/base/Geodesy.h"
#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "geo/calc/CoordinateParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

using namespace geocalctest;

namespace {

struct Pair {
    double lat1, lon1, lat2, lon2;
};

// GeodSolve's answer lines for the input lines (one answer per line).
std::vector<std::string> GeodSolve(const std::string& options, const std::vector<std::string>& lines)
{
    TempProfile folder; // a fresh folder for the files
    const std::string in = folder.dir.path().toStdString() + "/in.txt";
    const std::string out = folder.dir.path().toStdString() + "/out.txt";
    {
        std::ofstream file(in);
        for (const std::string& line : lines)
            file << line << '\n';
    }
    const std::string command = "GeodSolve " + options + " -p 9 < '" + in + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> answers;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);)
        answers.push_back(line);
    return answers;
}

std::string C(double value) { return WideToUtf8(FormatFixed(value, 10)); }

QString Typed(double lat, double lon)
{
    return QString::fromStdWString(FormatFixed(lat, 8) + L", " + FormatFixed(lon, 8));
}

std::vector<Pair> Pairs()
{
    std::vector<Pair> pairs = {
        {10, 20, 10, 20},                   // zero distance
        {90, 0, -90, 0},                    // pole to pole
        {89.999, 10, 89.999, -170},         // over the north pole
        {-89.5, 45, -89.5, -135},           // over the south pole
        {10, 179.9, -10, -179.9},           // over the date line
        {0, 0, 0.5, 179.5},                 // nearly antipodal
        {30, 0, -29.9, 179.8},              // nearly antipodal, off the equator
        {0, 0, 1e-7, 1e-7},                 // a centimetre
    };
    std::mt19937 random(4207);
    std::uniform_real_distribution<double> lat(-89.0, 89.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    for (int i = 0; i < 24; ++i)
        pairs.push_back({lat(random), lon(random), lat(random), lon(random)});
    return pairs;
}

bool HaveGeodSolve() { return std::system("GeodSolve --version >/dev/null 2>&1") == 0; }

} // namespace

TEST(GeoCalcOracleTest, DistanceAndAzimuthAgreeWithGeodSolve)
{
    if (!HaveGeodSolve())
        GTEST_SKIP() << "GeodSolve (geographiclib-tools) is not installed";
    const std::vector<Pair> pairs = Pairs();
    std::vector<std::string> lines;
    for (const Pair& p : pairs)
        lines.push_back(C(p.lat1) + " " + C(p.lon1) + " " + C(p.lat2) + " " + C(p.lon2));
    const std::vector<std::string> answers = GeodSolve("-i", lines);
    ASSERT_EQ(answers.size(), pairs.size());

    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    CDlgDistance page(temp.profile); // Vincenty, metres
    page.show();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        SCOPED_TRACE(lines[i]);
        double azimuth = 0, backAzimuth = 0, metres = 0;
        std::istringstream(answers[i]) >> azimuth >> backAzimuth >> metres;
        Edit(page, 1000)->setText(Typed(p.lat1, p.lon1));
        Edit(page, 1001)->setText(Typed(p.lat2, p.lon2));
        Click(page, 1012);
        const std::wstring distance = Text(page, 1005);
        ASSERT_EQ(distance.substr(distance.size() - 2), L" m");
        // Vincenty's series is good to a millimetre with the rounding to
        // what is shown. Next to the antipode its iteration does not
        // settle and the geodesy falls back to the sphere by design: there
        // only the distance is held, to the sphere's 0.1 %.
        const bool nearAntipode = std::fabs(std::remainder(p.lon1 - p.lon2, 360.0)) > 179.0 &&
                                  std::fabs(p.lat1 + p.lat2) < 1.0 && std::fabs(p.lat1) < 89.0;
        EXPECT_NEAR(std::wcstod(distance.c_str(), nullptr), metres, nearAntipode ? metres * 1e-3 : 2e-3);
        if (metres > 1.0 && std::fabs(p.lat1) < 90 && !nearAntipode) {
            const std::wstring shown = Text(page, 1006);
            const double pageAzimuth = std::wcstod(shown.c_str() + shown.find(L'(') + 1, nullptr);
            const double expected = std::fmod(azimuth + 360.0, 360.0);
            const double difference = std::remainder(pageAzimuth - expected, 360.0);
            EXPECT_LT(std::fabs(difference), 1e-5) << testing::PrintToString(shown) << " vs " << expected;
        }
    }
}

TEST(GeoCalcOracleTest, DestinationAgreesWithGeodSolve)
{
    if (!HaveGeodSolve())
        GTEST_SKIP() << "GeodSolve (geographiclib-tools) is not installed";
    struct Start {
        double lat, lon, azimuth, metres;
    };
    std::vector<Start> starts = {
        {10, 20, 45, 0},              // zero distance
        {89.9, 0, 0, 50000},          // over the north pole
        {-89.9, 30, 180, 50000},      // over the south pole
        {0, 179.99, 90, 10000},       // over the date line eastwards
        {0, -179.99, 270, 10000},     // and westwards
        {0, 0, 90, 20003931.458625},  // half the equator: the antipode
    };
    std::mt19937 random(9113);
    std::uniform_real_distribution<double> lat(-85.0, 85.0);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::uniform_real_distribution<double> azimuth(0.0, 360.0);
    std::uniform_real_distribution<double> metres(1.0, 1.5e7);
    for (int i = 0; i < 24; ++i)
        starts.push_back({lat(random), lon(random), azimuth(random), metres(random)});
    std::vector<std::string> lines;
    for (const Start& s : starts)
        lines.push_back(C(s.lat) + " " + C(s.lon) + " " + C(s.azimuth) + " " + C(s.metres));
    const std::vector<std::string> answers = GeodSolve("", lines);
    ASSERT_EQ(answers.size(), starts.size());

    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    CDlgProjection page(temp.profile); // Vincenty, metres
    page.show();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const Start& s = starts[i];
        SCOPED_TRACE(lines[i]);
        double lat2 = 0, lon2 = 0;
        std::istringstream(answers[i]) >> lat2 >> lon2;
        Edit(page, 1000)->setText(Typed(s.lat, s.lon));
        Edit(page, 1006)->setText(QString::fromStdWString(FormatFixed(s.azimuth, 9)));
        Edit(page, 1005)->setText(QString::fromStdWString(FormatFixed(s.metres, 6)));
        Click(page, 1012);
        ParsedPosition reached;
        ASSERT_TRUE(ParsePosition(Text(page, 1001), reached)) << testing::PrintToString(Text(page, 1001));
        // The result is shown with eight decimals of a degree.
        const double tolerance = 2e-8;
        EXPECT_NEAR(reached.latitude, lat2, tolerance);
        if (std::fabs(lat2) < 89.99) {
            EXPECT_NEAR(std::remainder(reached.longitude - lon2, 360.0), 0.0,
                        tolerance / std::cos(lat2 * GeoDegToRad));
        }
    }
}
