// Relief shading on the document's map view: its source is the first local
// elevation model, its parameters the settings', and the Map/Relief Shading
// commands change the settings.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "services/elevation/CreateGeoElevServer.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/mapview/draw/ElevationStandIn.h"
#include "support/mapview/draw/PictureOutput.h"
#include "support/services/HgtFixtures.h"

#include <QImage>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using kvtest::FormulaElevation;

class RouteMapShading : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -180.0, 180.0, -90.0, 90.0));
        ASSERT_TRUE(view->GetWorldServer().SetScale(5000000, 1.0));
        ASSERT_TRUE(view->GetWorldServer().SetCenter(8.0, 47.0));
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Every paint finishes the shading: the clock stands still.
        view->Relief().GetShading().SetClock([] { return std::int64_t{0}; });
    }
    void Stop() override
    {
        view.reset();
        ProgramRun::Stop();
    }

    // The elevation sources: a hill at 8 E 47 N from the local SRTM3 files
    // (source 5) when local is set, else only from a web service (source 6).
    void UseHill(bool local)
    {
        AppSettings settings = doc->GetSettings();
        for (std::size_t i = 0; i < settings.ElevSources.size(); ++i)
            settings.ElevSources[i] = static_cast<int>(20 + i) * 2;
        settings.ElevSources[local ? 5 : 6] = 1;
        doc->ApplySettings(settings);
        doc->SetElevationServerFactory([](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
            const bool offline = args.source == 5;
            return std::make_unique<FormulaElevation>(kvtest::GaussianHill(47.0, 8.0, 3000.0, 0.4), 1.0 / 1200.0,
                                                      offline);
        });
    }

    void Change(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }

    DocCommandState State(unsigned id)
    {
        DocCommandState state;
        EXPECT_TRUE(view->OnUpdateCmdUI(id, state)) << id;
        return state;
    }

    QImage Render()
    {
        QImage image(view->GetMap().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->GetMap().OnDraw(&painter);
        return image;
    }

    std::unique_ptr<CRouteMapView> view;
};

TEST_F(RouteMapShading, SourceIsTheFirstLocalModel)
{
    EXPECT_EQ(view->Relief().GetShading().GetElevationSource(), nullptr);
    EXPECT_FALSE(State(CmdId::MapShadingEnable).enabled);
    // A web service does not shade.
    UseHill(false);
    EXPECT_EQ(view->Relief().GetShading().GetElevationSource(), nullptr);
    EXPECT_FALSE(State(CmdId::MapShadingEnable).enabled);
    UseHill(true);
    EXPECT_EQ(view->Relief().GetShading().GetElevationSource(), doc->FindOfflineElevationModel());
    ASSERT_NE(view->Relief().GetShading().GetElevationSource(), nullptr);
    EXPECT_TRUE(State(CmdId::MapShadingEnable).enabled);
    EXPECT_FALSE(State(CmdId::MapShadingEnable).checked);

    // Enable Shading switches the setting, and the view follows it.
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapShadingEnable));
    EXPECT_TRUE(doc->GetSettings().ShadingEnable);
    EXPECT_TRUE(view->Relief().GetShading().IsEnabled());
    EXPECT_TRUE(State(CmdId::MapShadingEnable).checked);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapShadingEnable));
    EXPECT_FALSE(doc->GetSettings().ShadingEnable);
    EXPECT_FALSE(view->Relief().GetShading().IsEnabled());
}

TEST_F(RouteMapShading, QualityStepsStopAtTheEndsOfTheTable)
{
    UseHill(true);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        Change([on](AppSettings& s) {
            s.ShadingEnable = on;
            s.ShadingQuality = 8;
        });
        EXPECT_EQ(view->Relief().GetShading().GetQuality(), 8);
        EXPECT_FALSE(State(CmdId::MapShadingReduce).enabled);
        EXPECT_TRUE(State(CmdId::MapShadingImprove).enabled);
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapShadingImprove));
        EXPECT_EQ(doc->GetSettings().ShadingQuality, 7);
        EXPECT_EQ(view->Relief().GetShading().GetQuality(), 7);
        EXPECT_TRUE(State(CmdId::MapShadingReduce).enabled);

        Change([](AppSettings& s) { s.ShadingQuality = 0; });
        EXPECT_FALSE(State(CmdId::MapShadingImprove).enabled);
        EXPECT_TRUE(State(CmdId::MapShadingReduce).enabled);
        ASSERT_TRUE(view->OnCmdMsg(CmdId::MapShadingReduce));
        EXPECT_EQ(doc->GetSettings().ShadingQuality, 1);
    }
    // A quality from the profile outside the table is the middle one, and
    // the steps go on from there.
    Change([](AppSettings& s) { s.ShadingQuality = 12; });
    EXPECT_EQ(view->Relief().GetShading().GetQuality(), 4);
    EXPECT_TRUE(State(CmdId::MapShadingReduce).enabled);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapShadingReduce));
    EXPECT_EQ(doc->GetSettings().ShadingQuality, 5);
}

TEST_F(RouteMapShading, ShadingLiesOverTheMapOrAloneOnWhite)
{
    const QImage plain = Render();
    UseHill(true);
    Change([](AppSettings& s) {
        s.ShadingEnable = true;
        s.ShadingQuality = 4;
        s.ShadingMapEnable = true;
    });
    const QImage shaded = Render();
    EXPECT_NE(shaded, plain);
    ASSERT_FALSE(view->Relief().GetShading().GetResult().isNull());
    // Level ground far from the hill darkens the map by the level alpha.
    const QRgb before = plain.pixel(5, 5);
    const QRgb after = shaded.pixel(5, 5);
    EXPECT_NEAR(qRed(after), qRed(before) * 148 / 255, 2);

    // Without the map: the shading alone, grey on white.
    Change([](AppSettings& s) { s.ShadingMapEnable = false; });
    EXPECT_FALSE(view->Relief().IsMapUnderShading());
    const QImage alone = Render();
    kvtest::SavePicture(alone, "route-map-shading-alone");
    for (int y = 0; y < alone.height(); y += 7) {
        for (int x = 0; x < alone.width(); x += 7) {
            const QRgb p = alone.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
        }
    }
    EXPECT_EQ(alone.pixel(5, 5), qRgb(148, 148, 148));
    // The hill in the middle: its north-west flank faces the sun.
    Point hill{};
    ASSERT_TRUE(view->GetWorldServer().GeoToPixelPt(8.0, 47.0, &hill, false));
    const int nw = qRed(alone.pixel(hill.x - 25, hill.y - 25));
    const int se = qRed(alone.pixel(hill.x + 25, hill.y + 25));
    EXPECT_GT(nw, 148);
    EXPECT_LT(se, 148);

    // Refresh forgets the shading; the next paint computes it again.
    ASSERT_TRUE(view->OnCmdMsg(CmdId::MapRefresh));
    EXPECT_TRUE(view->Relief().GetShading().GetResult().isNull());
    EXPECT_EQ(Render(), alone);
}

// The program's own SRTM3 files source over a folder with one height file:
// the shading shows the hill in it lit from the north-west.
TEST_F(RouteMapShading, ShadesTheHillOfAnSrtm3Folder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // N47E008.hgt: 1201 x 1201 big-endian heights, rows north to south, a
    // hill of 1500 m at 47.5 N 8.5 E on ground at 400 m.
    constexpr int Size = 1201;
    QByteArray bytes(Size * Size * 2, '\0');
    for (int r = 0; r < Size; ++r) {
        for (int c = 0; c < Size; ++c) {
            const double dy = (r - 600) / 120.0;
            const double dx = (c - 600) / 120.0;
            const auto height = static_cast<int>(std::lround(400.0 + 1500.0 * std::exp(-(dx * dx + dy * dy) / 2.0)));
            bytes[(r * Size + c) * 2] = static_cast<char>((height >> 8) & 0xff);
            bytes[(r * Size + c) * 2 + 1] = static_cast<char>(height & 0xff);
        }
    }
    QFile file(folder.filePath(QStringLiteral("N47E008.hgt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    doc->SetElevationServerFactory(CreateGeoElevServer);
    Change([&folder](AppSettings& s) {
        for (std::size_t i = 0; i < s.ElevSources.size(); ++i)
            s.ElevSources[i] = static_cast<int>(20 + i) * 2;
        s.ElevSources[ElevSourceSrtm3Files] = 1;
        s.RegEntrySrtm3Path = folder.path().toStdWString();
        s.ShadingEnable = true;
        s.ShadingQuality = 2;
        s.ShadingMapEnable = false;
    });
    ASSERT_NE(view->Relief().GetShading().GetElevationSource(), nullptr);
    EXPECT_DOUBLE_EQ(view->Relief().GetShading().GetElevationSource()->GetGridSpacing(), 1.0 / 1200.0);
    ASSERT_TRUE(view->GetWorldServer().SetScale(500000, 1.0));
    ASSERT_TRUE(view->GetWorldServer().SetCenter(8.5, 47.5));

    const QImage shaded = Render();
    kvtest::SavePicture(shaded, "route-map-shading-srtm3");
    ASSERT_FALSE(view->Relief().GetShading().GetResult().isNull());
    Point hill{};
    ASSERT_TRUE(view->GetWorldServer().GeoToPixelPt(8.5, 47.5, &hill, false));
    ASSERT_TRUE(QRect(QPoint(0, 0), shaded.size()).adjusted(40, 40, -40, -40).contains(hill.x, hill.y));
    // Level ground at the edge, the flank facing the sun lighter, the one
    // turned away darker.
    EXPECT_EQ(shaded.pixel(3, 3), qRgb(148, 148, 148));
    const int nw = qRed(shaded.pixel(hill.x - 30, hill.y - 30));
    const int se = qRed(shaded.pixel(hill.x + 30, hill.y + 30));
    EXPECT_GT(nw, 160);
    EXPECT_LT(se, 130);
}

// The tilted plane of bench/make_srtm_tiles.py with its basin and its voids
// (a sample where 31 row + 17 column is a multiple of 9973): around every
// void the shading is the plane's, as over the same tile without voids, on
// the screen at two qualities and in print.
TEST_F(RouteMapShading, VoidsOfAHeightFileShadeAsTheGroundAroundThem)
{
    constexpr int Size = 1201;
    const auto sample = [](int row, int column, bool voids) {
        if (voids && (row * 31 + column * 17) % 9973 == 0)
            return -32768;
        const int dy = row - Size / 2;
        const int dx = column - Size / 2;
        if (dy * dy + dx * dx < (Size / 20) * (Size / 20))
            return -50;
        return kvtest::PlaneSample(Size, row, column);
    };
    QTemporaryDir withVoids;
    QTemporaryDir withoutVoids;
    ASSERT_TRUE(withVoids.isValid() && withoutVoids.isValid());
    ASSERT_TRUE(kvtest::WriteHgt(withVoids.filePath(QStringLiteral("N47E008.hgt")).toStdString(), Size,
                                 [&](int row, int column) { return sample(row, column, true); }));
    ASSERT_TRUE(kvtest::WriteHgt(withoutVoids.filePath(QStringLiteral("N47E008.hgt")).toStdString(), Size,
                                 [&](int row, int column) { return sample(row, column, false); }));
    doc->SetElevationServerFactory(CreateGeoElevServer);
    // A view of the plane south-west of the basin, about a pixel a sample.
    ASSERT_TRUE(view->GetWorldServer().SetScale(200000, 1.0));
    ASSERT_TRUE(view->GetWorldServer().SetCenter(8.25, 47.25));

    struct Case {
        const char* what;
        int quality;
        bool printing;
    };
    const Case cases[] = {{"finest quality", 0, false}, {"quality 2", 2, false}, {"printed", 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shade = [&](const QTemporaryDir& folder) {
            Change([&](AppSettings& s) {
                for (std::size_t i = 0; i < s.ElevSources.size(); ++i)
                    s.ElevSources[i] = static_cast<int>(20 + i) * 2;
                s.ElevSources[ElevSourceSrtm3Files] = 1;
                s.RegEntrySrtm3Path = folder.path().toStdWString();
                s.ShadingEnable = true;
                s.ShadingQuality = c.quality;
                s.ShadingMapEnable = false;
            });
            EXPECT_NE(view->Relief().GetShading().GetElevationSource(), nullptr);
            if (!c.printing)
                return Render();
            QImage image(view->GetMap().size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            EXPECT_TRUE(view->Relief().GetShading().Draw(&painter, &view->GetWorldServer(), nullptr, true));
            return image;
        };
        const QImage plane = shade(withoutVoids);
        const QImage shaded = shade(withVoids);
        ASSERT_EQ(shaded.size(), plane.size());
        // The plane itself is shaded alike everywhere.
        EXPECT_NEAR(qRed(plane.pixel(10, 10)), qRed(plane.pixel(plane.width() - 10, plane.height() - 10)), 1);
        int worst = 0;
        QPoint where;
        for (int y = 0; y < shaded.height(); ++y)
            for (int x = 0; x < shaded.width(); ++x) {
                const int difference = std::abs(qRed(shaded.pixel(x, y)) - qRed(plane.pixel(x, y)));
                if (difference > worst) {
                    worst = difference;
                    where = QPoint(x, y);
                }
            }
        EXPECT_LE(worst, 1) << "at " << where.x() << "," << where.y();
        if (worst > 1)
            kvtest::SavePicture(shaded, "route-map-shading-voids");
    }
}

} // namespace
