// typ_image_import PICTURE
// Loads a picture as the TYP image importer's "From File..." does and prints
// the report it shows: the size line and the XPM and MapTk blocks, or the
// error. The time goes to standard error.
#include "dialogs/garmintools/TypPictureFromImage.h"
#include "garmintools/maptools/TypImageConverter.h"

#include "geo/base/TextConvert.h"

#include <QImage>
#include <QImageReader>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: typ_image_import PICTURE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    std::wstring report;
    if (image.isNull()) {
        report = L"Error: Unable to load image from \"" + Utf8ToWide(argv[1]) + L"\".";
    } else {
        report = L"Import image from \"" + Utf8ToWide(argv[1]) + L"\".\n";
        TypImageConverter::Convert(TypPictureFromImage(image), report);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = WideToUtf8(report) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(stderr, "time: %.3f s\n", seconds);
    return image.isNull() ? 1 : 0;
}
