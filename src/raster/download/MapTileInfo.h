#pragma once

#include <memory>

class GeoRefWebMercator;

// The web-map tiles that make up a picture: its window in the global pixels
// of a zoom level, the columns and rows of 256-pixel tiles that touch it and
// where each lands in the picture, and the geo-reference of the picture.
class IMapTileInfo {
public:
    virtual ~IMapTileInfo() = default;
    virtual bool IsValid() const = 0;
    // For a column and row of the window: the column to ask the server for
    // (wrapped into the world) and the tile's offset in the picture (from the
    // unwrapped column). False outside the window and for rows outside the
    // world.
    virtual bool GetTileOffset(int column, int row, int* wrappedColumn, int* wrappedRow, int* offsetX,
                               int* offsetY) const = 0;
    virtual int GetFirstColumn() const = 0;
    // One past the last.
    virtual int GetEndColumn() const = 0;
    virtual int GetFirstRow() const = 0;
    virtual int GetEndRow() const = 0;
    virtual int GetZoom() const = 0;
    virtual const GeoRefWebMercator* GetGeoRef() const = 0;
    virtual void GetPixelSize(int* width, int* height) const = 0;
};

// The tile window of spherical Web Mercator tiles (zoom at most 21).
class MapTileInfoWebMercator : public IMapTileInfo {
public:
    static constexpr int MaxZoom = 21;
    static constexpr int TileSize = 256;

    // error (may be null) gets 0, 1 for an empty size or a centre that cannot
    // be projected, or the fit's code; the window is then not valid.
    MapTileInfoWebMercator(double latitude, double longitude, int width, int height, int zoom, int* error);
    ~MapTileInfoWebMercator() override;

    bool IsValid() const override;
    bool GetTileOffset(int column, int row, int* wrappedColumn, int* wrappedRow, int* offsetX,
                       int* offsetY) const override;
    int GetFirstColumn() const override { return firstColumn_; }
    int GetEndColumn() const override { return endColumn_; }
    int GetFirstRow() const override { return firstRow_; }
    int GetEndRow() const override { return endRow_; }
    int GetZoom() const override { return zoom_; }
    const GeoRefWebMercator* GetGeoRef() const override { return geoRef_.get(); }
    void GetPixelSize(int* width, int* height) const override;

    int GetLeft() const { return left_; }
    int GetRight() const { return right_; }
    int GetTop() const { return top_; }
    int GetBottom() const { return bottom_; }
    // The tiles of the window; INT_MAX for a window of more, which a
    // picture of up to INT_MAX pixels a side can span.
    int GetTileCount() const;

private:
    int zoom_ = 0;
    int left_ = 0;
    int right_ = 0;
    int top_ = 0;
    int bottom_ = 0;
    int firstColumn_ = 0;
    int endColumn_ = 0;
    int firstRow_ = 0;
    int endRow_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<GeoRefWebMercator> geoRef_;
};
