#pragma once

#include "raster/creator/MapCreator.h"
#include "raster/format/Top50HeaderRecord.h"
#include "raster/format/Top50Lzw.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class IGeoRef;

// Writes a picture and its geo-reference as a sheet pair: tiles of at most
// 256 x 256 pixels, each compressed when that is shorter. Both files are
// written under temporary names in the target folder and replace an older
// map only when all is written, so a failed or stopped map leaves the old
// one as it was.
class Top50MapCreator : public MapCreator {
public:
    Top50MapCreator();
    ~Top50MapCreator() override;

    // The path names the map with or without ".mph" or ".mpr". With
    // headerOnly only the header file is written. On false GetError says why.
    bool Create(const std::wstring& path, const Image* image, const IGeoRef* geoRef, bool headerOnly,
                MapProgressCallback callback, void* context);
    int GetError() const { return error_; }
    const Top50HeaderRecord& GetHeader() const { return header_; }

private:
    bool Fail(int code);
    bool WriteTiles(int fd);
    // Writes one tile at the end of the file; size gets the bytes written.
    bool WriteTile(int fd, unsigned column, unsigned row, std::uint32_t& size);
    // Copies the rectangle at (left, top) of the source, width x height
    // pixels, into the raw tile; rows without a scan line stay filled.
    void ExtractTile(const Image& source, int left, int top, int width, int height);

    int error_ = MapCreatorOk;
    const Image* image_ = nullptr;
    MapProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    Top50HeaderRecord header_{};
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> packed_;
    std::unique_ptr<Top50LzwEncoderState> encoder_;
    std::uint8_t fill_ = 0;
    std::wstring headerPath_;
    std::wstring tilePath_;
};
