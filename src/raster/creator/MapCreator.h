#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// Why a map could not be written.
enum MapCreatorError : int {
    MapCreatorOk = 0,
    MapCreatorBadParameter = 1,
    MapCreatorBadImageSize = 2,
    MapCreatorBadGeoReference = 3,
    MapCreatorBadColourDepth = 4,
    MapCreatorBadPaletteSize = 5,
    MapCreatorHeaderWriteFailed = 6,
    MapCreatorTileWriteFailed = 7,
    MapCreatorStopped = 8,
};

// The text of a code; null for any other value.
const wchar_t* GetMapCreatorErrorText(int code);

// Called after each tile written (index from 0, number of tiles); false
// stops the map.
using MapProgressCallback = bool (*)(unsigned index, unsigned count, void* context);

// Writers of raster maps from pictures.
class MapCreator {
public:
    virtual ~MapCreator() = default;

    // A source picture, delivered row by row or in rectangles.
    class Image {
    public:
        virtual ~Image() = default;
        virtual int GetHeight() const = 0;
        virtual int GetWidth() const = 0;
        // Copies the title (ANSI code page) with its terminator, cut to the
        // buffer; returns the bytes copied, or the size needed when the
        // buffer is null.
        virtual std::size_t GetTitle(char* buffer, std::size_t size) const = 0;
        virtual int GetBitsPerPixel() const = 0;
        virtual unsigned GetPaletteSize() const = 0;
        // Copies up to max entries (blue, green, red, 0); returns the count.
        virtual unsigned GetPalette(std::uint8_t (*palette)[4], unsigned max) const = 0;
        // One pixel row, counted from the bottom (row 0 is the lowest): 24 bits
        // blue, green, red per pixel; 8 bits one index; 4 bits two pixels a
        // byte, the left one in the high nibble. Null when unavailable.
        virtual const std::uint8_t* GetScanLine(int row) const = 0;
        virtual int GetScale() const = 0;
        virtual bool PrefersSubImages() const = 0;
        // The rectangle [x0, x1) x [y0, y1), y from the top, as an image of
        // its own; null when it cannot be given.
        virtual std::unique_ptr<Image> GetSubImage(int x0, int y0, int x1, int y1) const = 0;

    protected:
        // GetTitle's copy of an ANSI title into the caller's buffer.
        static std::size_t CopyTitle(std::string_view title, char* buffer, std::size_t size)
        {
            if (!buffer)
                return title.size() + 1;
            if (size == 0)
                return 0;
            const std::size_t n = std::min(size - 1, title.size());
            std::memcpy(buffer, title.data(), n);
            buffer[n] = '\0';
            return n + 1;
        }
    };
};
