#pragma once

// Tile pictures of each format a tile server sends, written here by the
// encoders of the libraries the tiles are decoded with, and the hostile
// kinds made of them: cut, padded with metadata, carrying text chunks that
// inflate to megabytes, claiming more than their bytes hold, repeating a
// scan, making a library build tables without end. The tile tests decode
// them; the tile cost measurement (bench/tile_cost.cpp) measures them.

#include "platform/decoderprotocol/TileRefusal.h"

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

// A lossless WebP of one colour whose entropy image names so many groups of
// prefix codes (at most 65,536, one a block of 4² pixels), five codes of
// one symbol each: the decoder builds every group's tables before the first
// row, some 6 KB a group, for a picture that costs no bit a pixel.
std::string WebpOfPrefixGroups(int width, int height, int groups);
// A lossy WebP (its picture of the lossy one) whose alpha plane is the
// lossless one's bitstream.
std::string WebpWithLosslessAlpha(const std::string& lossless, const std::string& lossy);

// A PNG of one colour (zero samples) whose data begins with empty dynamic
// deflate blocks, at least so many bytes of them: each a complete code of
// 286 literals and lengths and 30 distances and only its end, for which an
// inflater builds two tables.
std::string PngAfterEmptyBlocks(const PngSpec& spec, std::size_t blockBytes);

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
    // Whether the cost hides inside a library's call, where the bounds of
    // the tile worker's processor time and address space end it: the tile
    // may also be refused for too much work or memory, as the machine's
    // speed decides (in this process it takes what it takes).
    bool bounded = false;
};
// Data cut before the last row (a tile refused is not kept, and fetched
// again), metadata padding, text chunks that inflate to 8 MB each, the
// largest lossless and animated WebPs, runs that end at once, the most a
// GIF's codes and a PNG's deflate expand to, arithmetic-coded CMYK JPEGs
// whose every block makes a decoder walk all its coefficients, a scan given
// again and again, WebPs (still, alpha plane, first frame) whose decoder
// builds tables for 65,536 groups of prefix codes, PNGs that make zlib
// build tables for 180,000 empty blocks.
std::vector<HostileKind> HostileKinds();

} // namespace tilepictures
