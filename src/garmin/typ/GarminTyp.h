#pragma once

#include "garmin/typ/GarminTypStyle.h"
#include "garmin/typ/TypFilter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TypFile;

// The drawing styles of a Garmin map: one style per point, line and polygon
// type code. It starts with built-in styles for the standard types (and a
// fallback style per kind for every other type); Load replaces them by the
// elements of TYP data, after which types the data does not name keep their
// built-in style and all others have none. A type filter limits types to
// levels; the set also numbers the label fonts and orders polygons.
//
// The set has no lock: the renderer reads it while it draws, so Load,
// SetTypFilter and SetFontScale must not run during a render (the map server
// holds its render job lock around them).
class GarminTyp {
public:
    static constexpr int FontCount = 33;       // points 0-10, lines 11-21, polygons 22-32
    static constexpr int FontsPerKind = 11;    // 18 down to 8 pixels
    static constexpr unsigned AnyLevel = 255;
    static constexpr std::size_t SampleTextLength = 70;

    // Measures the sample text in a font: width and height in pixels.
    struct Extent {
        int width = 0;
        int height = 0;
    };
    using Measurer = std::function<Extent(int font, int pixelHeight)>;

    GarminTyp();
    virtual ~GarminTyp();
    GarminTyp(const GarminTyp&) = delete;
    GarminTyp& operator=(const GarminTyp&) = delete;

    const GarminTypStyle* FindPointStyle(std::uint64_t code, unsigned level = AnyLevel) const;
    const GarminTypStyle* FindLineStyle(std::uint64_t code, unsigned level = AnyLevel) const;
    const GarminTypStyle* FindPolygonStyle(std::uint64_t code, unsigned level = AnyLevel) const;

    // Puts a style in place of the code's; a null style changes nothing.
    void SetPointStyle(std::uint64_t code, std::unique_ptr<GarminTypStyle> style);
    void SetLineStyle(std::uint64_t code, std::unique_ptr<GarminTypStyle> style);
    void SetPolygonStyle(std::uint64_t code, std::unique_ptr<GarminTypStyle> style);

    // Replaces the styles by those of the TYP data; false (nothing changed)
    // when the file holds no data.
    bool Load(const TypFile& file);
    // Back to the built-in styles with fallbacks, as after construction
    // (the filter and the font scale stay).
    void Reset();
    void Clear();

    bool SetTypFilter(const std::wstring& text, std::size_t* errorPosition = nullptr);
    void ApplyFilter();
    const TypFilter& GetTypFilter() const { return filter_; }

    bool SetFontScale(double scale);
    double GetFontScale() const { return fontScale_; }
    // The font's character height in pixels at the current scale.
    int GetFontPixelHeight(int font) const;
    // The drawing layer measures the sample text with its real fonts.
    void SetMeasurer(Measurer measurer);
    Extent GetSampleExtent(int font) const;
    // The label's estimated size: the sample width scaled to the label's
    // length, the sample height; 0 x 0 without font.
    Extent GetLabelExtent(const GarminTypStyle& style, const std::wstring& label) const;
    // A 16-bit sort key from the label colour's luminance and the sample height.
    std::uint16_t GetLabelKey(const GarminTypStyle& style, bool line) const;

    // Counts the changes of styles (Load, Reset, Clear, Set...Style), so that
    // objects made from styles know when to make them again.
    std::uint64_t GetGeneration() const { return generation_; }

    // -1 when a's polygons are drawn before b's, 1 after, 0 for a = b.
    int ComparePolygonOrder(std::uint64_t a, std::uint64_t b) const;

    // Every style in slot order, then the extended ones by code (fallbacks
    // not included), for the map key and the tools.
    std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> ListPointStyles() const;
    std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> ListLineStyles() const;
    std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> ListPolygonStyles() const;

    static int PointSlot(std::uint64_t code) { return static_cast<int>((code >> 8 & 0xFF) * 32 + (code & 0x1F)); }
    static std::uint64_t PointSlotCode(int slot) { return static_cast<std::uint64_t>(slot / 32) << 8 | static_cast<std::uint64_t>(slot & 0x1F); }

private:
    struct Kind {
        std::vector<std::unique_ptr<GarminTypStyle>> table;
        std::map<std::uint64_t, std::unique_ptr<GarminTypStyle>> extended;
        std::unique_ptr<GarminTypStyle> fallback;
    };

    const GarminTypStyle* Find(const Kind& kind, std::uint64_t code, unsigned level, int slot) const;
    void Set(Kind& kind, std::uint64_t code, int slot, std::unique_ptr<GarminTypStyle> style);
    void BuildDefaults();
    void MeasureFonts();
    static std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> List(const Kind& kind, bool points);

    TypFilter filter_{0xFFFF};
    Kind points_;
    Kind lines_;
    Kind polygons_;
    bool fallback_ = true;
    std::uint64_t generation_ = 0;
    double fontScale_ = 1.0;
    Measurer measurer_;
    Extent extents_[FontCount];
};
