#pragma once

#include "dialogs/raster/MapImportImage.h"
#include "platform/decoderclient/PictureChild.h"

#include <array>
#include <vector>

struct FIBITMAP;

// A picture file read through the image library in the picture decoder's
// process (PictureChild): more than 24 bits per pixel are taken as 24, 9 to
// 23 bits as 256 colours. Its rows are held once, where the decoder put
// them: the preview samples them at the zoom it shows, the map writer reads
// them row by row. Only a turn makes a picture of its own.
class RasterMapImportImage : public MapImportImage {
public:
    // A picture file as the decoder read it, or why it could not.
    struct Read {
        DecodeResult result = DecodeResult::Failed;
        DecodeDetail detail;
        PictureHeader header; // the format the decoder found, by content and taken
        DecodedPicture pixels;
    };
    // Reads the picture file in the decoder's process; from any thread.
    // cancel, when given, may end the read at once from another thread.
    static Read ReadFile(const std::wstring& path, const DecodeCancel* cancel = nullptr);

    // Reads the file. notThisKind is set when it is no picture the library
    // reads, so that the caller may try another kind.
    RasterMapImportImage(const std::wstring& path, bool& notThisKind, std::wstring& error);
    // Takes the picture that ReadFile read from the path; notThisKind and
    // error as above.
    RasterMapImportImage(const std::wstring& path, Read read, bool& notThisKind, std::wstring& error);
    ~RasterMapImportImage() override;
    RasterMapImportImage(const RasterMapImportImage&) = delete;
    RasterMapImportImage& operator=(const RasterMapImportImage&) = delete;

    // Why the picture could not be opened, in the words the user is told
    // (DecodeFailureText): the decoder missing or stopped, a size beyond the
    // file's bytes or the machine's memory, ... Empty when it was opened, and
    // when its content is of no format the library knows (whatever its name
    // says): no kind recognises such a file.
    const std::wstring& FailureCause() const { return cause_; }

    int GetHeight() const override { return static_cast<int>(height_); }
    int GetWidth() const override { return static_cast<int>(width_); }
    double GetMaxZoom() const override { return 20.0; }
    double GetMinZoom() const override { return 0.05; }
    bool Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom) override;

    std::size_t GetTitle(char* buffer, std::size_t size) const override;
    int GetBitsPerPixel() const override { return static_cast<int>(bpp_); }
    unsigned GetPaletteSize() const override { return static_cast<unsigned>(palette_.size()); }
    unsigned GetPalette(std::uint8_t (*palette)[4], unsigned max) const override;
    const std::uint8_t* GetScanLine(int row) const override;
    int GetScale() const override { return IsValid() ? scale_ : 0; }
    bool PrefersSubImages() const override { return false; }
    std::unique_ptr<MapCreator::Image> GetSubImage(int, int, int, int) const override { return nullptr; }

    bool IsValid() const override { return width_ != 0; }
    std::wstring GetSourceFile() const override { return name_; }
    std::wstring GetTitle() const override { return title_; }
    void SetTitle(const std::wstring& title) override { title_ = title; }
    void SetScale(int scale) override { scale_ = scale; }
    bool CanRotate() const override { return IsValid(); }
    // Fails for a picture of fewer than 8 bits turned by other than a
    // right angle, and when the turned picture, with what the turn needs
    // on its way, does not fit the memory the machine has available.
    bool Rotate(double angle) override;
    bool CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly, std::wstring& error,
                   MapProgressCallback callback, void* context) override;
    int GetRefPointCount() const override { return 0; }
    bool GetRefPoint(int, double*, double*, int*, int*) const override { return false; }
    int GetApproximation() const override { return 0; }
    bool Close() override { return false; }
    bool Reload() override { return false; }

    // The memory a turn by the angle takes on its way, the turned picture
    // included, for a picture of the sides and bits a pixel.
    static std::uint64_t TurnBytes(unsigned width, unsigned height, unsigned bpp, double angle);

private:
    void Unload();

    DecodedPicture pixels_;      // the decoder's rows, until the picture is turned
    FIBITMAP* turned_ = nullptr; // the turned picture
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned bpp_ = 0;
    std::vector<std::array<std::uint8_t, 4>> palette_; // blue, green, red, reserved
    std::wstring cause_;
    std::wstring path_;
    std::wstring name_;
    std::wstring title_;
    int scale_ = 0;
};
