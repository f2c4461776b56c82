// What a picture from outside costs the program's own process, beside the
// picture decoder's: the file drawn from a page of the HTML drawer (the
// first time, when the decoder reads it, and then draws more, which the
// drawer's cache answers), and its bytes pasted from the clipboard into the
// TYP image importer.
//     outside_picture_cost FILE [--draws N]
// For each: the processor time of this process (user and system, without
// the decoder's, which is given beside it), the time on the clock, and the
// growth of this process's resident peak (VmHWM, started afresh) over what
// it held before; then what became of the picture.
#include "controls/html/HtmlPictureCache.h"
#include "controls/html/PPHtmlDrawer.h"
#include "dialogs/garmintools/TypPictureFromImage.h"
#include "platform/memory/ProcessStatus.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double Processor(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void Measure(const char* what, const std::function<void()>& work)
{
    const std::uint64_t held = ProcessStatusBytes(0, "VmRSS");
    const bool reset = ResetResidentPeak(0);
    const double self = Processor(RUSAGE_SELF);
    const double children = Processor(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double clock = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t peak = ProcessStatusBytes(0, "VmHWM");
    std::printf("%-34s program %6.3f s processor, %6.3f s clock, resident peak +%6.1f MiB%s; decoders %6.3f s processor\n",
                what, Processor(RUSAGE_SELF) - self, clock,
                static_cast<double>(peak > held ? peak - held : 0) / (1 << 20), reset ? "" : " (peak not reset)",
                Processor(RUSAGE_CHILDREN) - children);
}

QSize Draw(CPPHtmlDrawer& drawer, const std::wstring& page)
{
    QImage probe(1, 1, QImage::Format_ARGB32);
    QSize size;
    {
        QPainter painter(&probe);
        size = drawer.PrepareAndMeasure(painter, page);
    }
    QImage canvas(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_ARGB32);
    QPainter painter(&canvas);
    drawer.Draw(painter, QRect(QPoint(0, 0), size));
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: outside_picture_cost FILE [--draws N]\n");
        return 2;
    }
    int draws = 100;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--draws") == 0)
            draws = std::atoi(argv[i + 1]);
#ifdef KV_PICTURE_DECODER
    // The decoder of this build, which does not lie beside this program.
    ::setenv("KV_PICTURE_DECODER", KV_PICTURE_DECODER, 0);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    CPPHtmlDrawer drawer;
    const std::wstring page = L"<bmp file=\"" + std::wstring(path.begin(), path.end()) + L"\">";
    QSize size;
    const std::uint64_t decodes = HtmlPictureCache::Instance().Decodes();
    Measure("HTML page, first draw", [&] { size = Draw(drawer, page); });
    Measure(("HTML page, " + std::to_string(draws) + " draws more").c_str(), [&] {
        for (int draw = 0; draw < draws; ++draw)
            Draw(drawer, page);
    });
    std::printf("  drawn %d x %d (1 x 1: nothing), decoded %llu times\n", size.width(), size.height(),
                static_cast<unsigned long long>(HtmlPictureCache::Instance().Decodes() - decodes));

    TypPicture picture;
    std::wstring cause;
    ClipboardPicture read = ClipboardPicture::None;
    Measure("clipboard, TYP importer", [&] {
        QMimeData data;
        data.setData(QStringLiteral("image/webp"), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        read = TypPictureFromClipboard(data, picture, cause);
    });
    std::printf("  %s, %d x %d%s%ls\n", read == ClipboardPicture::Read ? "read" : "unreadable", picture.width,
                picture.height, cause.empty() ? "" : ": ", cause.c_str());
    return 0;
}
