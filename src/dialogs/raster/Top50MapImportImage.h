/*
 * Shows an existing raster sheet as an import image that can be drawn and given a new calibration,
 * but not rotated, cut into parts or read row by row. open_ gates the getters defined here for
 * size, bit depth, scale, source path and reference point count: while it is false they return
 * zero or an empty string. The title and the approximation are not gated and return what is
 * stored.
 */
#pragma once

#include "dialogs/raster/MapImportImage.h"
#include "raster/format/Top50HeaderRecord.h"

#include <memory>
#include <vector>

class Top50MapServer;

// An existing polynomial or Web Mercator sheet opened again to change its
// calibration. Its tiles are kept as they are: saving writes a new header
// over the old grid, bit depth, byte order, compression and palette.
class Top50MapImportImage : public MapImportImage {
public:
    // capacity: tiles the drawing server caches. notThisKind is set when the
    // file is no sheet at all.
    Top50MapImportImage(const std::wstring& path, std::size_t capacity, bool& notThisKind, std::wstring& error);
    // Has to be defined where Top50MapServer is a complete type. The class is only declared above,
    // and server_ deletes it through a unique_ptr, so a destructor defaulted in this header would
    // not compile for code that includes nothing more.
    ~Top50MapImportImage() override;

    int GetHeight() const override { return open_ ? header_.height : 0; }
    int GetWidth() const override { return open_ ? header_.width : 0; }
    double GetMaxZoom() const override;
    double GetMinZoom() const override;
    bool Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom) override;

    std::size_t GetTitle(char* buffer, std::size_t size) const override;
    int GetBitsPerPixel() const override { return open_ ? static_cast<int>(header_.bitsPerPixel) : 0; }
    unsigned GetPaletteSize() const override;
    unsigned GetPalette(std::uint8_t (*palette)[4], unsigned max) const override;
    // There is no row access to the pixels, so a caller must cope with null for each row, just as
    // GetSubImage yields no image.
    const std::uint8_t* GetScanLine(int) const override { return nullptr; }
    int GetScale() const override { return open_ ? scale_ : 0; }
    bool PrefersSubImages() const override { return false; }
    std::unique_ptr<MapCreator::Image> GetSubImage(int, int, int, int) const override { return nullptr; }

    bool IsValid() const override { return open_; }
    std::wstring GetSourceFile() const override { return open_ ? path_ : std::wstring(); }
    std::wstring GetTitle() const override { return title_; }
    void SetTitle(const std::wstring& title) override { title_ = title; }
    // Stores the scale even while no sheet is open, but GetScale keeps returning 0 until open_ is
    // true.
    void SetScale(int scale) override { scale_ = scale; }
    bool CanRotate() const override { return false; }
    bool Rotate(double) override { return false; }
    bool CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly, std::wstring& error,
                   MapProgressCallback callback, void* context) override;
    int GetRefPointCount() const override { return open_ ? static_cast<int>(points_.size()) : 0; }
    bool GetRefPoint(int index, double* latitude, double* longitude, int* x, int* y) const override;
    int GetApproximation() const override { return approximation_; }
    bool Close() override;
    bool Reload() override;

private:
    bool Open(const std::wstring& path, bool* notThisKind, std::wstring* error);

    bool open_ = false;
    std::wstring path_;
    std::wstring title_;
    Top50HeaderRecord header_{};
    int scale_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<Top50MapServer> server_;
    bool serverHasSheet_ = false;
    double lastX_ = -2147483648.0;
    double lastY_ = -2147483648.0;
    std::vector<CalibrationPoint> points_;
    int approximation_ = 0;
};
