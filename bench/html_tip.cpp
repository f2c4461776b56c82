// Lays out and renders one HTML tip as the tip window shows it at a screen
// point, offscreen.
//
//   html_tip TEXT-FILE X Y [--screen WxH] [--png OUT] [--live]
//
// Prints "direction: D, window: x y w h, layout: X ms, render: Y ms", then
// "repaint: Z ms" (a second paint of the shown tip, as for a hover change or
// an animation step: no layout, the shadow kept) and, as the floor,
// "floor: F ms": QTextDocument::drawContents of the same text plus one box
// blur of the shadow's size over an image of the window's size. Every figure
// is the median of 9 runs after a warm-up, in processor time of the thread
// (so other work on the machine does not count). --screen sets the desktop
// (default 1024x768); --png writes the tip at window size, ARGB,
// transparent outside its shape; --live shows a 400 x 300 window titled
// "html tip" at (X, Y) whose whole area shows the tip after the delay.
#include "controls/qt/PPToolTip.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A separable box blur of the alpha channel by running sums: along the
// rows, then down the columns with one running sum per column.
void BoxBlur(QImage& image, int size, std::vector<std::uint32_t>& rows)
{
    const int w = image.width();
    const int h = image.height();
    const int half = size / 2;
    rows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint32_t* out = rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        std::uint32_t sum = 0;
        for (int x = 0; x <= half && x < w; ++x)
            sum += qAlpha(in[x]);
        for (int x = 0; x < w; ++x) {
            out[x] = sum;
            if (x + half + 1 < w)
                sum += qAlpha(in[x + half + 1]);
            if (x - half >= 0)
                sum -= qAlpha(in[x - half]);
        }
    }
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(w), 0);
    for (int y = 0; y <= half && y < h; ++y)
        for (int x = 0; x < w; ++x)
            columns[static_cast<std::size_t>(x)] += rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    const std::uint32_t area = static_cast<std::uint32_t>(size) * static_cast<std::uint32_t>(size);
    for (int y = 0; y < h; ++y) {
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            to[x] = (columns[static_cast<std::size_t>(x)] / area) << 24;
        for (int x = 0; x < w; ++x) {
            if (y + half + 1 < h)
                columns[static_cast<std::size_t>(x)] += rows[static_cast<std::size_t>(y + half + 1) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            if (y - half >= 0)
                columns[static_cast<std::size_t>(x)] -= rows[static_cast<std::size_t>(y - half) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool live = false;
    for (int i = 1; i < argc; ++i)
        live = live || std::strcmp(argv[i], "--live") == 0;
    if (!live && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<const char*> positional;
    const char* png = nullptr;
    int screenWidth = 1024;
    int screenHeight = 768;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &screenWidth, &screenHeight) != 2) {
                std::fprintf(stderr, "html_tip: --screen takes WxH\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else if (std::strcmp(argv[i], "--live") != 0) {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 3) {
        std::fprintf(stderr, "usage: html_tip TEXT-FILE X Y [--screen WxH] [--png OUT] [--live]\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(positional[0]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "html_tip: cannot read %s\n", positional[0]);
        return 1;
    }
    const QString source = QString::fromUtf8(in.readAll());
    const QPoint cursor(std::atoi(positional[1]), std::atoi(positional[2]));
    const QRect desktop(0, 0, screenWidth, screenHeight);

    CPPToolTip::ToolInfo tool;
    tool.text = source.toStdWString();
    tool.direction = 0x10;

    if (live) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("html tip"));
        window.setGeometry(cursor.x(), cursor.y(), 400, 300);
        window.setMouseTracking(true);
        window.show();
        CPPToolTip tip;
        tip.CreateTipWindow(&window);
        tip.AddTool(&window, tool);
        return app.exec();
    }

    // Each layout meets the text anew, as a tip shown at a new place does.
    std::vector<double> layouts;
    for (int run = 0; run < 10; ++run) {
        CPPToolTip tip;
        tip.SetDesktopRect(desktop);
        const double start = CpuMs();
        if (!tip.LayOut(tool, cursor)) {
            std::fprintf(stderr, "html_tip: the text is empty\n");
            return 1;
        }
        if (run > 0)
            layouts.push_back(CpuMs() - start);
    }
    // The tip lives on as its window does: each show lays out anew and
    // renders once (with the shadow), a repaint renders again.
    std::vector<double> renders;
    std::vector<double> repaints;
    CPPToolTip kept;
    kept.SetDesktopRect(desktop);
    QImage image;
    for (int run = 0; run < 10; ++run) {
        kept.LayOut(tool, cursor);
        if (image.size() != kept.WindowRect().size())
            image = QImage(kept.WindowRect().size(), QImage::Format_ARGB32_Premultiplied);
        const double start = CpuMs();
        kept.RenderTo(image, 0);
        const double rendered = CpuMs();
        kept.RenderTo(image, 0);
        if (run > 0) {
            renders.push_back(rendered - start);
            repaints.push_back(CpuMs() - rendered);
        }
    }
    const QRect window = kept.WindowRect();
    std::printf("direction: %u, window: %d %d %d %d, layout: %.3f ms, render: %.3f ms\n", kept.Placement(),
                window.x(), window.y(), window.width(), window.height(), Median(layouts), Median(renders));
    std::printf("repaint: %.3f ms\n", Median(repaints));

    // The floor: Qt's own rich text drawn once and one blur of the shadow.
    QString html = source;
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    std::vector<double> floors;
    std::vector<std::uint32_t> scratch;
    for (int run = 0; run < 10; ++run) {
        QTextDocument document;
        QFont font(QStringLiteral("verdana"));
        font.setPixelSize(13);
        document.setDefaultFont(font);
        document.setHtml(html);
        (void)document.size();
        QImage canvas(window.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QImage shadow(window.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(0x80000000u);
        const double start = CpuMs();
        {
            QPainter painter(&canvas);
            document.drawContents(&painter);
        }
        BoxBlur(shadow, 7, scratch);
        if (run > 0)
            floors.push_back(CpuMs() - start);
    }
    std::printf("floor: %.3f ms\n", Median(floors));

    if (png != nullptr) {
        const QImage out = image.convertToFormat(QImage::Format_ARGB32);
        if (!out.save(QString::fromLocal8Bit(png))) {
            std::fprintf(stderr, "html_tip: cannot write %s\n", png);
            return 1;
        }
    }
    return 0;
}
