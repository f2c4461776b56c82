#pragma once

#include "dialogs/raster/MapImportImage.h"
#include "platform/core/PictureChild.h"

#include <QImage>

struct FIBITMAP;

// A picture file read through the image library in the picture decoder's
// process (PictureChild): more than 24 bits per pixel are taken as 24, 9 to
// 23 bits as 256 colours.
class RasterMapImportImage : public MapImportImage {
public:
    // notThisKind is set when the file is no picture the library reads, so
    // that the caller may try another kind.
    RasterMapImportImage(const std::wstring& path, bool& notThisKind, std::wstring& error);
    ~RasterMapImportImage() override;
    RasterMapImportImage(const RasterMapImportImage&) = delete;
    RasterMapImportImage& operator=(const RasterMapImportImage&) = delete;

    int GetHeight() const override;
    int GetWidth() const override;
    double GetMaxZoom() const override { return 20.0; }
    double GetMinZoom() const override { return 0.05; }
    bool Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom) override;

    std::size_t GetTitle(char* buffer, std::size_t size) const override;
    int GetBitsPerPixel() const override;
    unsigned GetPaletteSize() const override;
    unsigned GetPalette(std::uint8_t (*palette)[4], unsigned max) const override;
    const std::uint8_t* GetScanLine(int row) const override;
    int GetScale() const override { return IsValid() ? scale_ : 0; }
    bool PrefersSubImages() const override { return false; }
    std::unique_ptr<MapCreator::Image> GetSubImage(int, int, int, int) const override { return nullptr; }

    bool IsValid() const override { return bitmap_ != nullptr; }
    std::wstring GetSourceFile() const override { return name_; }
    std::wstring GetTitle() const override { return title_; }
    void SetTitle(const std::wstring& title) override { title_ = title; }
    void SetScale(int scale) override { scale_ = scale; }
    bool CanRotate() const override { return IsValid(); }
    bool Rotate(double angle) override;
    bool CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly, std::wstring& error,
                   MapProgressCallback callback, void* context) override;
    int GetRefPointCount() const override { return 0; }
    bool GetRefPoint(int, double*, double*, int*, int*) const override { return false; }
    int GetApproximation() const override { return 0; }
    bool Close() override { return false; }
    bool Reload() override { return false; }

private:
    void Unload();

    FIBITMAP* bitmap_ = nullptr;
    DecodedPicture pixels_; // the decoder's pixels, under bitmap_ until it is turned
    QImage shown_;  // the picture as drawn, made on the first draw
    std::wstring path_;
    std::wstring name_;
    std::wstring title_;
    int scale_ = 0;
};
