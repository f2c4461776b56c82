#pragma once

// Tile pictures of each format a tile server sends, written here by the
// encoders of the libraries the tiles are decoded with, and the hostile
// kinds made of them: cut, padded with metadata, carrying text chunks that
// inflate to megabytes, claiming more than their bytes hold, repeating a
// scan. The tile tests decode them; the tile cost measurement (bench/
// tile_cost.cpp) measures them.

#include "services/tiles/TileImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tilepictures {

// What the pixels are: random (coded data about as large as the picture
// holds) or one colour (the least coded data a picture of its size has).
enum class Content { Noise, Flat };

struct JpegSpec {
    int width = 256;
    int height = 256;
    int components = 3; // 1 grey, 3 colour (YCbCr), 4 CMYK
    Content content = Content::Noise;
    bool progressive = false;
    bool arithmetic = false;
};
std::string Jpeg(const JpegSpec& spec);
// A JPEG whose every block holds a DC value and one AC coefficient, the last
// of the zigzag order, so that a decoder walks every coefficient of every
// block; each component of full resolution.
std::string JpegOfOneCoefficient(const JpegSpec& spec);
// The JPEG with its last scan given so many times more.
std::string RepeatLastScan(const std::string& jpeg, int times);
// The JPEG with segments of metadata (APP15) after its start, of at least
// so many bytes together.
std::string PadJpeg(const std::string& jpeg, std::size_t bytes);
// The JPEG with the sides its frame claims changed.
std::string ClaimJpeg(const std::string& jpeg, int width, int height);

struct PngSpec {
    int width = 256;
    int height = 256;
    int colourType = 2; // as PNG numbers them: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    Content content = Content::Noise;
};
std::string Png(const PngSpec& spec);
// The PNG with these chunks after its header chunk.
std::string WithPngChunks(const std::string& png, const std::string& chunks);
// A chunk of the kind (zTXt, iTXt or iCCP) whose compressed text or profile
// inflates to so many bytes.
std::string CompressedPngChunk(const std::string& kind, std::size_t inflated);
// A tEXt chunk of so many bytes of text.
std::string TextPngChunk(std::size_t bytes);

std::string Gif(int width, int height, Content content, bool interlaced = false);

std::string Webp(int width, int height, bool lossless, Content content, bool alpha = false);
// The WebP's picture as the first of two frames of an animation on a
// canvas, at (left, top); left and top even.
std::string AnimatedWebp(const std::string& still, int canvasWidth, int canvasHeight, int left, int top);
// The WebP with its image chunk grown by zeros to at least so many bytes:
// the decoder reads its bitstream and no further.
std::string PadWebp(const std::string& webp, std::size_t bytes);

// A BMP of 8 bits, run-length coded: runs of 255 pixels and each row
// ended, then the end of the picture; with endAfterRows >= 0, the end of the
// picture comes after so many rows, padded to paddedTo bytes.
std::string BmpRle8(int width, int height, int endAfterRows = -1, std::size_t paddedTo = 0);
std::string Bmp24(int width, int height, Content content);

// The first bytes of a picture, cut at the fraction of its length.
std::string Cut(const std::string& picture, double fraction);

// A tile of a hostile kind, made at the bounds a tile is held to, and what
// becomes of it: its picture, or its refusal.
struct HostileKind {
    std::string name;
    std::string bytes;
    int width = 0; // 0 for a refusal
    int height = 0;
    TileProblem problem = TileProblem::None;
};
// Data cut before the last row (a tile refused is not kept, and fetched
// again), metadata padding, text chunks that inflate to 8 MB each, the
// largest lossless and animated WebPs, runs that end at once, the most a
// GIF's codes and a PNG's deflate expand to, arithmetic-coded CMYK JPEGs
// whose every block makes a decoder walk all its coefficients, a scan given
// again and again, coefficients that need more memory than a tile of so few
// bytes may take.
std::vector<HostileKind> HostileKinds();

// What decoding a tile body (DecodeTileImage) cost, measured in a child
// process of its own so that nothing else the caller did counts.
struct DecodeCost {
    bool measured = false; // false when the child could not be run
    bool decoded = false;
    int width = 0;
    int height = 0;
    TileRefusal refusal;
    // The growth of the child's largest resident size, and the processor
    // time of the decode: in the program's code and the libraries', and in
    // the system's (for the most part faulting in the pages of new memory).
    std::uint64_t grownBytes = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
};
DecodeCost MeasureDecode(const std::string& body);

} // namespace tilepictures
