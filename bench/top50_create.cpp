// top50_create IN.png OUT [SCALE]
// Writes a picture as a raster sheet OUT.mph / OUT.mpr: 4- and 8-bit palette
// pictures give 4- and 8-bit sheets, others 24-bit. The title is OUT's base
// name. The picture carries no geo-reference, so the sheet is placed on a
// nominal Web Mercator square (50 N 10 E to 49 N 11 E) that lets every
// reader open it. SCALE (say 50000) is the sheet's map scale, none by
// default. Exits with the map creator's error code.
#include "platform/files/PathBytes.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/georef/GeoRefWebMercator.h"

#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class FreeImagePicture : public MapCreator::Image {
public:
    FreeImagePicture(FIBITMAP* bitmap, std::string title, int scale)
        : bitmap_(bitmap), title_(std::move(title)), scale_(scale)
    {
    }
    int GetHeight() const override { return static_cast<int>(FreeImage_GetHeight(bitmap_)); }
    int GetWidth() const override { return static_cast<int>(FreeImage_GetWidth(bitmap_)); }
    std::size_t GetTitle(char* buffer, std::size_t size) const override
    {
        if (!buffer)
            return title_.size() + 1;
        const std::size_t n = std::min(size, title_.size() + 1);
        std::memcpy(buffer, title_.c_str(), n);
        return n;
    }
    int GetBitsPerPixel() const override { return static_cast<int>(FreeImage_GetBPP(bitmap_)); }
    unsigned GetPaletteSize() const override { return FreeImage_GetColorsUsed(bitmap_); }
    unsigned GetPalette(std::uint8_t (*palette)[4], unsigned max) const override
    {
        const RGBQUAD* colours = FreeImage_GetPalette(bitmap_);
        const unsigned n = std::min(max, GetPaletteSize());
        for (unsigned i = 0; colours && i < n; ++i) {
            palette[i][0] = colours[i].rgbBlue;
            palette[i][1] = colours[i].rgbGreen;
            palette[i][2] = colours[i].rgbRed;
            palette[i][3] = 0;
        }
        return n;
    }
    // FreeImage keeps rows bottom first, as the creator asks for them.
    const std::uint8_t* GetScanLine(int row) const override
    {
        return FreeImage_GetScanLine(bitmap_, row);
    }
    int GetScale() const override { return scale_; }
    bool PrefersSubImages() const override { return false; }
    std::unique_ptr<Image> GetSubImage(int, int, int, int) const override { return nullptr; }

private:
    FIBITMAP* bitmap_;
    std::string title_;
    int scale_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: top50_create IN.png OUT [SCALE]\n");
        return 1;
    }
    FreeImage_Initialise();
    FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(argv[1]), argv[1]);
    if (!bitmap) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (!(FreeImage_GetColorType(bitmap) == FIC_PALETTE && (bpp == 4 || bpp == 8)) && bpp != 24) {
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = rgb;
    }
    std::string title = argv[2];
    if (const auto slash = title.rfind('/'); slash != std::string::npos)
        title.erase(0, slash + 1);
    FreeImagePicture picture(bitmap, title, argc == 4 ? std::atoi(argv[3]) : 0);
    const GeoRefPoint corners[] = {{50, 10, 0, 0}, {49, 11, picture.GetWidth(), picture.GetHeight()}};
    const GeoRefWebMercator geoRef(corners, 2, 10, nullptr);
    Top50MapCreator creator;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = creator.Create(PathToWide(argv[2]), &picture, &geoRef, false, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s: %.3f s\n", ok ? "written" : "failed", seconds);
    FreeImage_Unload(bitmap);
    FreeImage_DeInitialise();
    return creator.GetError();
}
