#pragma once

#include "raster/creator/MapCreator.h"
#include "raster/creator/NeuralNetQuantizer.h"
#include "raster/format/Top50HeaderRecord.h"
#include "raster/format/Top50Lzw.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Top50Sheet;

// Why a map could not be reduced.
enum MapQuantizerError : int {
    MapQuantizerOk = 0,
    MapQuantizerBadParameter = 1,
    MapQuantizerBadMap = 2,
    MapQuantizerBadMapSize = 3,
    MapQuantizerBadColourDepth = 4,
    MapQuantizerBadMapType = 5,
    MapQuantizerHeaderWriteFailed = 6,
    MapQuantizerTileWriteFailed = 7,
    MapQuantizerNoDiskSpace = 8,
    MapQuantizerMapTempFailed = 9,
    MapQuantizerCreateTempFailed = 10,
    MapQuantizerWriteTempFailed = 11,
    MapQuantizerReadTempFailed = 12,
    MapQuantizerStopped = 13,
};

// The text of a code; null for any other value.
const wchar_t* GetMapQuantizerErrorText(int code);

// Reduces a sheet of 24 bits or of a palette to 16 or 256 colours learnt from
// all its pixels. The pixels are first gathered tile by tile into a
// temporary file that is mapped into memory, so sheets far larger than
// memory can be reduced. The new sheet is written under temporary names in
// its folder and replaces an older one (the source itself, when the paths
// are the same) only when every tile is written: a failed or stopped
// reduction leaves every map as it was.
class Top50MapQuantizer : public NeuralNetQuantizer::IImage {
public:
    Top50MapQuantizer();
    Top50MapQuantizer(const Top50MapQuantizer&) = delete;
    Top50MapQuantizer& operator=(const Top50MapQuantizer&) = delete;
    ~Top50MapQuantizer() override;

    // Paths name maps with or without ".mph"/".mpr"; bits is 4 or 8; the
    // temporary folder may be null or empty (the system's). The callback
    // gets (progress, tile count, context) and stops the work with false.
    bool Quantize(const wchar_t* source, const wchar_t* output, int bits, const wchar_t* tempFolder,
                  MapProgressCallback callback, void* context);
    int GetError() const { return error_; }
    const Top50HeaderRecord& GetOutputHeader() const { return output_; }

    // The pixel source of the network.
    int GetWidth() override;
    int GetHeight() override;
    bool GetPixel(std::int64_t n, int& blue, int& green, int& red) override;

private:
    void Reset();
    bool Fail(int code);
    bool Progress();
    bool BuildTempFile();
    bool WriteTiles(const NeuralNetQuantizer& net, int fd);
    // The colour of byte offset at in the mapped file.
    void ColourAt(std::uint64_t at, int& blue, int& green, int& red) const;
    // Lets go of the mapped pages the process has touched; they stay cached.
    void ReleaseMappedPages();

    int error_ = MapQuantizerOk;
    std::unique_ptr<Top50Sheet> sheet_;
    Top50HeaderRecord source_{};
    Top50HeaderRecord output_{};
    std::wstring sourceHeader_, sourceTiles_, outputHeader_, outputTiles_, tempFolder_;
    MapProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::vector<std::uint8_t> sourceTile_;
    std::vector<std::uint8_t> rawTile_;
    std::vector<std::uint8_t> packedTile_;
    std::uint8_t fillIndex_ = 0;
    std::unique_ptr<Top50LzwEncoderState> encoder_;
    int tempFd_ = -1;
    const std::uint8_t* view_ = nullptr;
    std::size_t viewSize_ = 0;
    std::uint64_t tileCount_ = 0;
    std::uint64_t tilePixels_ = 0;
    std::uint64_t gridPixels_ = 0;
    int factor_ = 1;
    std::uint64_t delivered_ = 0;
    std::uint64_t releaseInterval_ = 0;  // samples between releases of the mapped pages; 0 never
    std::uint64_t progress_ = 0;
};
