// Measures and draws a text of the HTML drawer's dialect into an image,
// offscreen.
//
//   html_layout FILE [--width N] [--runs N] [--png OUT] [--dump] [--peer]
//
// Prints "measure: X ms, draw: Y ms" (each the median of the runs after a
// warm-up, 9 unless --runs says otherwise; a tip takes a few hundred for a
// steady figure, in processor time of the thread; every run has a new drawer, so
// measuring meets nothing measured before and drawing is the first pass
// after it, the one a new tip waits for; a repaint of a shown tip, which
// paints the kept calls again, is html_tip's figure). The timed drawing
// goes to a canvas of at most a screen's size, what a window shows: the
// figure is the drawer's work, not the filling of a picture as tall as the
// whole text. --width wraps at N pixels (0, the default: no wrapping).
// --png writes the whole text drawn, by a drawer of its own after the timed
// runs. --dump prints per laid-out line "y height width" followed by the
// line's words separated by blanks (a tab counts as a blank), to compare
// the layout with other renderers. --peer lays out and draws the same text
// with a QTextDocument at the same width, each run right after the drawer's
// (alternating, so that a change of the machine's load meets both), onto
// the same canvas, and prints "peer: Z ms" (its layout), "peer draw: W ms"
// (drawContents of the whole text, as the drawer is given the whole text)
// and the ratios of the peer's time over the drawer's, pair by pair:
// "ratio peer/ours: layout median [min - max], draw median [min - max]"
// (above 1: the drawer is faster).
#include "controls/html/PPHtmlDrawer.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// Processor time of the thread, so that other work on the machine does
// not count.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

double Ms(double from, double to)
{
    return to - from;
}

// The most a window shows of the text.
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QImage Canvas(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
}

// The words of a line joined by single blanks.
std::wstring Words(const std::wstring& text)
{
    std::wstring out;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t start = text.find_first_not_of(L" \t", p);
        if (start == std::wstring::npos)
            break;
        std::size_t end = text.find_first_of(L" \t", start);
        if (end == std::wstring::npos)
            end = text.size();
        if (!out.empty())
            out += L' ';
        out.append(text, start, end - start);
        p = end;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char* file = nullptr;
    const char* png = nullptr;
    int width = 0;
    int runs = 9;
    bool dump = false;
    bool peer = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::clamp(std::atoi(argv[++i]), 1, 100000);
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else if (std::strcmp(argv[i], "--dump") == 0)
            dump = true;
        else if (std::strcmp(argv[i], "--peer") == 0)
            peer = true;
        else if (file == nullptr)
            file = argv[i];
        else
            file = nullptr, i = argc;
    }
    if (file == nullptr) {
        std::fprintf(stderr, "usage: html_layout FILE [--width N] [--runs N] [--png OUT] [--dump] [--peer]\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(file));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "html_layout: cannot read %s\n", file);
        return 1;
    }
    const QString source = QString::fromUtf8(in.readAll());
    const std::wstring text = source.toStdWString();

    // Each run has a new drawer, as a new text meets nothing measured
    // before; the last one's layout is kept for --dump and --png.
    CPPHtmlDrawer drawer;
    QImage probe = Canvas(1, 1);
    QSize size;
    QImage image;
    std::vector<double> measures;
    std::vector<double> draws;
    std::vector<double> peerLayouts;
    std::vector<double> peerDraws;
    QString peerHtml = source;
    peerHtml.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    for (int run = 0; run <= runs; ++run) {
        CPPHtmlDrawer fresh;
        CPPHtmlDrawer& laying = run == runs ? drawer : fresh;
        laying.SetMaxWidth(width);
        {
            QPainter painter(&probe);
            const auto start = Clock::now();
            size = laying.PrepareAndMeasure(painter, text);
            if (run > 0)
                measures.push_back(Ms(start, Clock::now()));
        }
        const QSize window(std::min(size.width(), kWindowWidth), std::min(size.height(), kWindowHeight));
        if (image.size() != QSize(std::max(window.width(), 1), std::max(window.height(), 1)))
            image = Canvas(window.width(), window.height());
        else
            image.fill(Qt::white);
        QPainter painter(&image);
        const auto start = Clock::now();
        laying.Draw(painter, QRect(QPoint(0, 0), size));
        painter.end();
        if (run > 0)
            draws.push_back(Ms(start, Clock::now()));
        if (!peer)
            continue;
        QTextDocument document;
        QFont font(QStringLiteral("verdana"));
        font.setPixelSize(13);
        document.setDefaultFont(font);
        const auto laid = Clock::now();
        document.setHtml(peerHtml);
        if (width > 0)
            document.setTextWidth(width);
        (void)document.size();
        const auto drawn = Clock::now();
        image.fill(Qt::white);
        QPainter peerPainter(&image);
        const auto drawStart = Clock::now();
        document.drawContents(&peerPainter);
        peerPainter.end();
        if (run > 0) {
            peerLayouts.push_back(Ms(laid, drawn));
            peerDraws.push_back(Ms(drawStart, Clock::now()));
        }
    }
    std::printf("measure: %.4f ms, draw: %.4f ms\n", Median(measures), Median(draws));

    if (dump) {
        std::map<int, int> tops;
        std::map<int, std::wstring> pieces;
        drawer.SetLayoutObserver({[&](int line, int y) { tops[line] = y; },
                                  [&](int line, const std::wstring& piece) {
                                      pieces[line] += piece == L"\t" ? std::wstring(L" ") : piece;
                                  }});
        QImage scratch = Canvas(std::min(size.width(), kWindowWidth), std::min(size.height(), kWindowHeight));
        QPainter painter(&scratch);
        drawer.Draw(painter, QRect(QPoint(0, 0), size));
        painter.end();
        drawer.SetLayoutObserver({});
        const auto& lines = drawer.Lines();
        for (const auto& [line, y] : tops) {
            const LineInfo info = static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)]
                                                                                : LineInfo{};
            std::printf("%d %d %d %s\n", y, info.height, info.width,
                        QString::fromStdWString(Words(pieces[line])).toUtf8().constData());
        }
    }
    if (peer) {
        std::printf("peer: %.4f ms\n", Median(peerLayouts));
        std::printf("peer draw: %.4f ms\n", Median(peerDraws));
        const auto ratios = [](const std::vector<double>& peers, const std::vector<double>& ours) {
            std::vector<double> out;
            for (std::size_t i = 0; i < peers.size() && i < ours.size(); ++i)
                out.push_back(peers[i] / std::max(ours[i], 1e-6));
            return out;
        };
        const std::vector<double> layoutRatios = ratios(peerLayouts, measures);
        const std::vector<double> drawRatios = ratios(peerDraws, draws);
        std::printf("ratio peer/ours: layout %.2f [%.2f - %.2f], draw %.2f [%.2f - %.2f]\n", Median(layoutRatios),
                    *std::min_element(layoutRatios.begin(), layoutRatios.end()),
                    *std::max_element(layoutRatios.begin(), layoutRatios.end()), Median(drawRatios),
                    *std::min_element(drawRatios.begin(), drawRatios.end()),
                    *std::max_element(drawRatios.begin(), drawRatios.end()));
    }
    if (png != nullptr) {
        // The first drawing after a measuring pass, as in the timed runs.
        CPPHtmlDrawer whole;
        whole.SetMaxWidth(width);
        {
            QPainter painter(&probe);
            size = whole.PrepareAndMeasure(painter, text);
        }
        QImage picture = Canvas(size.width(), size.height());
        QPainter painter(&picture);
        whole.Draw(painter, QRect(QPoint(0, 0), size));
        painter.end();
        if (!picture.save(QString::fromLocal8Bit(png))) {
            std::fprintf(stderr, "html_layout: cannot write %s\n", png);
            return 1;
        }
    }
    return 0;
}
