// The scale bar in the lower-left corner of the map.
#include "support/mapview/draw/PictureOutput.h"

#include "geo/base/Geodesy.h"
#include "geo/calc/Units.h"
#include "mapview/draw/ProjMapServer.h"
#include "mapview/draw/ScaleBar.h"
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>

namespace {

constexpr QRgb Background = 0xFFC8D2DC;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

// A map on which x runs along a meridian: latitude = (x - middle) * step, so
// the scale bar's two points lie 100 * step degrees apart. Optionally refuses
// every pixel.
class MeridianServer : public MapServerWithoutRaster {
public:
    MeridianServer(double step, bool refuse = false) : m_step(step), m_refuse(refuse) {}

    const std::wstring& GetTypeId() const override { return m_id; }
    void Close() override {}
    bool GetName(std::wstring&) const override { return false; }
    bool GetInfo(MapInfo&) const override { return false; }
    bool GetToolTip(const Point&, std::wstring&) override { return false; }
    bool SetCenter(double, double) override { return false; }
    bool GetCenter(double*, double*) const override { return false; }
    bool MoveTo(double, double) override { return false; }
    void SetClientRect(const Rect& rect) override { m_client = rect; }
    const Rect& GetClientRect() const override { return m_client; }
    bool ZoomToRect(const Rect&) override { return false; }
    bool SetZoomFactor(double) override { return false; }
    double GetZoomFactor() const override { return 1.0; }
    double GetMaxZoomFactor() const override { return 1.0; }
    double GetMinZoomFactor() const override { return 1.0; }
    bool SetScale(int, double) override { return false; }
    int GetScale() const override { return 1; }
    bool GetNextScale(int, bool, int*) const override { return false; }
    bool GetNextScaleAt(double, double, int, bool, int*) const override { return false; }
    bool SetViewState(const MapViewState&) override { return false; }
    bool GetViewState(MapViewState&) const override { return false; }
    bool PixelToGeo(double x, double, double* longitude, double* latitude, bool) const override
    {
        if (m_refuse)
            return false;
        *longitude = 10.0;
        *latitude = (x - (m_client.left + m_client.right) / 2) * m_step;
        return true;
    }
    bool GeoToPixel(double, double, double*, double*, bool) const override { return false; }
    void Refresh() override {}
    bool Draw(QPainter*, bool*) override { return false; }
    bool ScrollBy(int, int) override { return false; }

private:
    std::wstring m_id = L"meridian";
    Rect m_client{0, 0, 600, 300};
    double m_step;
    bool m_refuse;
};

QImage Canvas(const Rect& client)
{
    QImage image(client.right, client.bottom, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

// Draws the bar on a canvas of the client's size with a white brush.
bool DrawBar(CSimpleScaleBar& bar, IMapServer& server, QImage* image)
{
    *image = Canvas(server.GetClientRect());
    QPainter painter(image);
    painter.setBrush(Qt::white);
    return bar.Draw(&painter, &server);
}

bool Untouched(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Background)
                return false;
    return true;
}

// What the bar should show for the view: the label and the bar length in pixels.
struct Expected {
    std::wstring label;
    int length = 0;
};

Expected ExpectedBar(IMapServer& server, int system)
{
    const Point m = server.GetClientRect().Centre();
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    EXPECT_TRUE(server.PixelToGeoPt({m.x - 50, m.y}, &lon1, &lat1, true));
    EXPECT_TRUE(server.PixelToGeoPt({m.x + 50, m.y}, &lon2, &lat2, true));
    const double distance = GeoDistance(lon1, lat1, lon2, lat2, GeodesyMethod::Ellipsoid);
    Expected expected;
    const double ratio = UnitSystem(system).NiceScaleLength(distance, &expected.label);
    expected.length = static_cast<int>(std::floor(ratio * 100.0));
    return expected;
}

// Checks the box, the ruler and the label of a bar drawn on a client
// rectangle with its origin at 0, 0.
void CheckBar(const QImage& image, const Rect& client, const Expected& expected, const QFont& font)
{
    const int labelHeight = QFontMetrics(font).height();
    const int left = 10;
    const int bottom = client.bottom - 10;
    const int top = bottom - std::max(labelHeight, 10) - 12;
    const int right = left + expected.length + 10;

    // The outline covers left..right-1 and top..bottom-1.
    for (int y = top; y < bottom; ++y) {
        ASSERT_EQ(image.pixel(left, y), Black) << y;
        ASSERT_EQ(image.pixel(right - 1, y), Black) << y;
        ASSERT_EQ(image.pixel(left - 1, y), Background) << y;
        ASSERT_EQ(image.pixel(right, y), Background) << y;
    }
    for (int x = left; x < right; ++x) {
        ASSERT_EQ(image.pixel(x, top), Black) << x;
        ASSERT_EQ(image.pixel(x, bottom - 1), Black) << x;
        ASSERT_EQ(image.pixel(x, top - 1), Background) << x;
        ASSERT_EQ(image.pixel(x, bottom), Background) << x;
    }
    // Filled with the brush.
    EXPECT_EQ(image.pixel(left + 2, bottom - 3), White);

    // The ruler: L pixels long, with ticks at both ends.
    const int x0 = (left + right) / 2 - expected.length / 2;
    const int x1 = x0 + expected.length;
    for (int x = x0; x <= x1; ++x)
        ASSERT_EQ(image.pixel(x, bottom - 11), Black) << x;
    EXPECT_EQ(image.pixel(x0 - 3, bottom - 11), White);
    EXPECT_EQ(image.pixel(x1 + 3, bottom - 11), White);
    for (int y = bottom - 16; y <= bottom - 7; ++y) {
        ASSERT_EQ(image.pixel(x0, y), Black) << y;
        ASSERT_EQ(image.pixel(x1, y), Black) << y;
    }
    EXPECT_EQ(image.pixel(x0 + 3, bottom - 7), White);
    EXPECT_EQ(image.pixel(x0, bottom - 4), White);

    // The label, centred at the top of the box: the same pixels as the
    // expected text drawn alone, above the ticks.
    QImage reference(image.size(), QImage::Format_RGB32);
    reference.fill(White);
    {
        QPainter painter(&reference);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignHCenter | Qt::AlignTop,
                         ToQString(expected.label));
    }
    int ink = 0;
    for (int y = top + 1; y < bottom - 17; ++y) {
        for (int x = left + 1; x < right - 1; ++x) {
            ASSERT_EQ(image.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
            ink += reference.pixel(x, y) != White ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20);
}

} // namespace

TEST(SimpleScaleBar, AtScale50000TheLabelIsTheNiceLength)
{
    ProjMapServer server;
    const Rect client{0, 0, 800, 400};
    server.SetClientRect(client);
    ASSERT_TRUE(server.SetScale(50000, 1.0));
    ASSERT_TRUE(server.SetCenter(8, 47));

    for (const int system : {UnitSystem::Metric, UnitSystem::Imperial}) {
        CSimpleScaleBar bar;
        bar.SetUnitSystem(system);
        QImage image;
        ASSERT_TRUE(DrawBar(bar, server, &image));
        const Expected expected = ExpectedBar(server, system);
        ASSERT_FALSE(expected.label.empty());
        ASSERT_GE(expected.length, 50);
        ASSERT_LE(expected.length, 134);
        CheckBar(image, client, expected, QGuiApplication::font());
        EXPECT_TRUE(kvtest::SavePicture(image, system == UnitSystem::Metric ? "scale-bar-metric" : "scale-bar-imperial"));
    }
}

TEST(SimpleScaleBar, TheWorldMapAtItsDefaultView)
{
    // 50,000 m per pixel: the 100 pixels at the middle span 45 degrees of the
    // equator, some 5,009 km, well below half the earth.
    ProjMapServer server;
    const Rect client{0, 0, 1000, 500};
    server.SetClientRect(client);
    const Expected expected = ExpectedBar(server, UnitSystem::Metric);
    EXPECT_EQ(expected.label, L"5000 km");

    CSimpleScaleBar bar;
    QImage image;
    ASSERT_TRUE(DrawBar(bar, server, &image));
    CheckBar(image, client, expected, QGuiApplication::font());
}

TEST(SimpleScaleBar, HalfTheEarthPerHundredPixelsDrawsNothing)
{
    // Pole to pole along a meridian is 20,003,931 m; 170 degrees of it are less
    // than 20,000 km.
    CSimpleScaleBar bar;
    QImage image;
    MeridianServer poleToPole(1.8);
    EXPECT_FALSE(DrawBar(bar, poleToPole, &image));
    EXPECT_TRUE(Untouched(image));

    MeridianServer nearly(1.7);
    EXPECT_TRUE(DrawBar(bar, nearly, &image));
    EXPECT_FALSE(Untouched(image));
}

// Far out the 100 pixels reach more than half way round: their ends lie less
// far apart than the ground the line covers. The length is measured along
// the line, and the bar is left out when it reaches 20,000 km.
TEST(SimpleScaleBar, FarOutTheLengthIsMeasuredAlongTheLine)
{
    struct Case {
        const wchar_t* projection;
        double zoom;
        const wchar_t* label; // null: no bar
    } cases[] = {
        // 21,667 km of projected metres, 24,066 km of equator; the ends lie
        // 144 degrees apart the short way round.
        {L"+proj=moll +ellps=WGS84 +over +lon_0=0", 13.0, nullptr},
        // 195 degrees of equator, 21,707 km.
        {L"+proj=eqc +ellps=WGS84 +lon_0=0", 13.0, nullptr},
        // 150 degrees of equator, 16,698 km.
        {L"+proj=eqc +ellps=WGS84 +lon_0=0", 10.0, L"15000 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ProjMapServer server;
        const Rect client{0, 0, 1000, 500};
        server.SetClientRect(client);
        ASSERT_TRUE(server.SetProjection(c.projection, -180, 180, -90, 90));
        ASSERT_TRUE(server.SetCenter(0, 0));
        ASSERT_TRUE(server.SetScale(50000000, c.zoom));
        CSimpleScaleBar bar;
        QImage image;
        if (c.label == nullptr) {
            EXPECT_FALSE(DrawBar(bar, server, &image));
            EXPECT_TRUE(Untouched(image));
            continue;
        }
        ASSERT_TRUE(DrawBar(bar, server, &image));
        const Expected expected = ExpectedBar(server, UnitSystem::Metric);
        EXPECT_EQ(expected.label, c.label);
        CheckBar(image, client, expected, QGuiApplication::font());
    }
}

TEST(SimpleScaleBar, DegenerateViewsDrawNothing)
{
    CSimpleScaleBar bar;
    QImage image;
    MeridianServer onePosition(0.0); // every pixel on the same position
    EXPECT_FALSE(DrawBar(bar, onePosition, &image));
    EXPECT_TRUE(Untouched(image));

    MeridianServer refusing(0.01, true);
    EXPECT_FALSE(DrawBar(bar, refusing, &image));
    EXPECT_TRUE(Untouched(image));

    MeridianServer notANumber(std::nan(""));
    EXPECT_FALSE(DrawBar(bar, notANumber, &image));
    EXPECT_TRUE(Untouched(image));
}

TEST(SimpleScaleBar, TheBoxIsAtLeast22PixelsHigh)
{
    const QFont before = QGuiApplication::font();
    QFont tiny = before;
    tiny.setPixelSize(3);
    QGuiApplication::setFont(tiny);
    CSimpleScaleBar bar;
    QGuiApplication::setFont(before);
    ASSERT_LT(QFontMetrics(tiny).height(), 10);

    MeridianServer server(0.001);
    QImage image;
    ASSERT_TRUE(DrawBar(bar, server, &image));
    const int bottom = server.GetClientRect().bottom - 10;
    EXPECT_EQ(image.pixel(10, bottom - 22), Black);
    EXPECT_EQ(image.pixel(10, bottom - 23), Background);
    EXPECT_EQ(image.pixel(10, bottom - 1), Black);
}

TEST(SimpleScaleBar, LeavesThePainterAsItWas)
{
    MeridianServer server(0.001);
    QImage image = Canvas(server.GetClientRect());
    QPainter painter(&image);
    const QPen pen(QColor(1, 2, 3), 5);
    const QBrush brush(QColor(4, 5, 6));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(31);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);

    CSimpleScaleBar bar;
    ASSERT_TRUE(bar.Draw(&painter, &server));
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), brush);
    EXPECT_EQ(painter.font(), font);
    EXPECT_EQ(painter.backgroundMode(), Qt::OpaqueMode);
    painter.end();
    // The box was filled with the painter's brush.
    EXPECT_EQ(image.pixel(12, server.GetClientRect().bottom - 14), brush.color().rgb());
}
