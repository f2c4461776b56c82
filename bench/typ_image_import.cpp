// typ_image_import PICTURE
// Loads a picture as the TYP image importer's "From File..." does (through
// the picture decoder) and prints the report it shows: the size line and the
// XPM and MapTk blocks, or the error. The time goes to standard error.
#include "garmintools/maptools/TypPictureFile.h"

#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: typ_image_import PICTURE\n");
        return 2;
    }
#ifdef KV_PICTURE_DECODER
    // The picture decoder of this build, unless the environment names another.
    ::setenv("KV_PICTURE_DECODER", KV_PICTURE_DECODER, 0);
#endif
    const auto start = std::chrono::steady_clock::now();
    const TypPictureFile file = TypPictureFile::Read(argv[1]);
    const std::wstring report = file.Report(PathToWide(argv[1]));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string text = WideToUtf8(report) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(stderr, "time: %.3f s\n", seconds);
    return file.result == DecodeResult::Ok ? 0 : 1;
}
