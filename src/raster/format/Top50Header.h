#pragma once

#include "raster/format/ProjContext.h"
#include "raster/format/Top50HeaderRecord.h"

#include <memory>
#include <string>

class DatumTransformation;

// A loaded sheet header: the parsed record and its geographic set-up (the
// PROJ projection, the datum shift to WGS 84 and the projected coordinates of
// pixel (0, 0)). Only the record is the sheet's identity.
class Top50Header {
public:
    Top50Header();
    Top50Header(const Top50Header&) = delete;
    Top50Header& operator=(const Top50Header&) = delete;
    ~Top50Header();

    // Reads and parses the header file and sets up projection and origin;
    // on any failure everything is released and false returned.
    bool Load(const std::wstring& path);
    // Frees the projection and datum shift and zeroes the record.
    void Release();

    // The projection by projection id and datum; no projection for legends
    // and polynomial sheets. BMN sheets need meridian code 28, 31 or 34.
    bool SetupProjection();
    // Metres per pixel and the projected coordinates of pixel (0, 0) from the
    // reference point nearest the centre; false when that point lies outside
    // the projection's range.
    bool SetupPixelOrigin();

    // WGS 84 position of a pixel; unless unbounded the pixel must lie on the
    // sheet. False where the pixel's projected coordinates leave the
    // projection's range.
    bool PixelToGeo(double x, double y, double& longitude, double& latitude, bool unbounded) const;
    // Sheet pixel of a WGS 84 position; unless unbounded it must lie on the
    // sheet.
    bool GeoToPixel(double longitude, double latitude, double& x, double& y, bool unbounded) const;
    // Tile column and row of a pixel and its index inside the tile.
    bool PixelToTile(int x, int y, int& column, int& row, int& index) const;

    Top50HeaderRecord record{};

    double GetMetresPerPixelEast() const { return mx_; }
    double GetMetresPerPixelNorth() const { return my_; }
    double GetOriginX() const { return x0_; }
    double GetOriginY() const { return y0_; }
    bool HasDatumShift() const { return datumShift_ != nullptr; }

private:
    std::string EllipsoidParameter() const;
    // Whether projected coordinates lie where the sheet's projection places
    // positions on the earth.
    bool InProjectedRange(double X, double Y) const;

    double mx_ = 0;
    double my_ = 0;
    double invMx_ = 0;
    double invMy_ = 0;
    double x0_ = 0;
    double y0_ = 0;
    ProjPtr projection_;
    std::unique_ptr<DatumTransformation> datumShift_;
};
