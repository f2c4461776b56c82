/*
 * Keeps the drawing styles of Garmin point, line and polygon types and finds them by type code.
 * Each kind has a table for codes up to 0xFFFF, a map for longer codes and a fallback style.
 * BuildDefaults fills these from the built-in rows; Load then lays the elements of a TYP file over
 * them, and ApplyFilter sets the level masks last, because new styles do not carry them yet. The
 * lookups return pointers owned by the tables, which end when a style is replaced or cleared. Font
 * sizes are measured ahead, for label extents and sort keys.
 */
#include "garmin/typ/GarminTyp.h"

#include "garmin/typ/TypElements.h"
#include "garmin/typ/TypFile.h"
#include "garmin/typ/TypIndexCursor.h"

#include <cmath>

namespace {

// Fonts are numbered in three blocks of 11, one per kind, each going from 18 pixels down to 8. A
// 16 pixel font is therefore 2 for points, 13 for lines and 24 for polygons.
constexpr int PointFonts = 0;
constexpr int LineFonts = 11;
constexpr int PolygonFonts = 22;
constexpr int NoFont = -1;

// The font of a kind whose character height is px at scale 1 (18 to 8).
constexpr int Font(int base, int px) { return px == 0 ? NoFont : base + 18 - px; }

// dot becomes the style's symbolWidth, and px picks the font by height.
struct PointRow {
    std::uint64_t code;
    const wchar_t* name;
    int dot;
    int px;
};
const PointRow kPoints[] = {
    {0x0100, L"City (pop. over 8M)", 3, 18},   {0x0200, L"City (pop. 4-8M)", 3, 17},
    {0x0300, L"City (pop. 2-4M)", 3, 16},      {0x0400, L"City (pop. 1-2M)", 3, 15},
    {0x0500, L"City (pop. 0.5-1M)", 3, 14},    {0x0600, L"City (pop. 200-500K)", 3, 13},
    {0x0700, L"City (pop. 100-200K)", 3, 12},  {0x0800, L"City (pop. 50-100K)", 3, 11},
    {0x0900, L"City (pop. 20-50K)", 3, 10},    {0x0A00, L"Town (pop. 10-20K)", 3, 10},
    {0x0B00, L"Town (pop. 4-10K)", 3, 9},      {0x0C00, L"Town (pop. 2-4K)", 3, 9},
    {0x0D00, L"Town (pop. 1-2K)", 3, 9},       {0x0E00, L"Town (pop. 0.5-1K)", 3, 9},
    {0x0F00, L"Town (pop. 200-500)", 3, 9},    {0x1000, L"Town (pop. 100-200)", 3, 9},
    {0x1100, L"Town (pop. under 100)", 3, 9},  {0x1300, L"Town", 3, 9},
    {0x1400, L"Major Country", 0, 18},         {0x1500, L"Minor Country", 0, 16},
};

// None stands for a pen that is absent; MakePen turns it into an empty optional.
enum PenKind { None, Solid, Dashed, Dotted };
struct PenSpec {
    PenKind kind;
    int width;
    TypColor colour;
    bool flat;
};
// Where a row has both pens, the border is two wider than the inner pen, which leaves one pixel on
// either side when they are centred on each other. A px of 0 means lines of this type have no
// label font.
struct LineRow {
    std::uint64_t code;
    const wchar_t* name;
    PenSpec border;
    PenSpec inner;
    int px;
};
constexpr PenSpec NoPen{None, 0, 0, false};
// Codes must stay unique in their low six bits, as these select the table slot: a row for 0x41
// would overwrite the one for 0x01.
const LineRow kLines[] = {
    {0x01, L"Major highway", {Solid, 5, 0x000000, true}, {Solid, 3, 0x0080FF, true}, 16},
    {0x02, L"Principal highway", {Solid, 5, 0x000000, true}, {Solid, 3, 0xFF6200, true}, 14},
    {0x03, L"Other highway", {Solid, 4, 0x000000, true}, {Solid, 2, 0xFF6200, true}, 14},
    {0x04, L"Arterial road", {Solid, 4, 0x000000, true}, {Solid, 2, 0xFFFF00, true}, 14},
    {0x05, L"Collector road", {Solid, 3, 0x000000, true}, {Solid, 1, 0xFFFF00, true}, 12},
    {0x06, L"Residential street", {Solid, 3, 0x000000, true}, {Solid, 1, 0xFFFFFF, true}, 12},
    {0x07, L"Alley/Private road", {Solid, 1, 0x808080, false}, NoPen, 12},
    {0x08, L"Highway ramp, low speed", {Solid, 5, 0x000000, true}, {Solid, 3, 0x0080FF, true}, 0},
    {0x09, L"Highway ramp, high speed", {Solid, 5, 0x000000, true}, {Solid, 3, 0x0080FF, true}, 0},
    {0x0A, L"Unpaved road", {Dashed, 1, 0x808080, false}, NoPen, 10},
    {0x0B, L"Major highway connector", {Solid, 5, 0x000000, true}, {Solid, 3, 0x0080FF, true}, 0},
    {0x0C, L"Roundabout", {Solid, 4, 0x808080, true}, {Solid, 2, 0xE8E800, true}, 0},
    {0x14, L"Railroad", {Solid, 5, 0x000000, true}, {Dashed, 3, 0xFFFFFF, true}, 12},
    {0x15, L"Shoreline", {Solid, 2, 0xFFFF00, false}, NoPen, 0},
    {0x16, L"Path", {Dashed, 1, 0x808080, false}, NoPen, 10},
    {0x1F, L"River", {Solid, 2, 0xA9EFFF, false}, NoPen, 10},
    {0x18, L"Stream", {Solid, 2, 0xA9EFFF, false}, NoPen, 10},
    {0x19, L"Time zone", {Solid, 2, 0xFF0000, false}, NoPen, 0},
    {0x1A, L"Ferry", {Dashed, 1, 0x000000, false}, NoPen, 10},
    {0x1B, L"Ferry", {Dashed, 1, 0x000000, false}, NoPen, 10},
    {0x1C, L"State/province border", {Solid, 1, 0xF795F7, false}, NoPen, 0},
    {0x1D, L"County/parish border", {Solid, 3, 0xF795F7, false}, NoPen, 0},
    {0x1E, L"International border", {Solid, 5, 0xF795F7, false}, NoPen, 0},
    {0x20, L"Minor land contour", {Solid, 1, 0x846030, false}, NoPen, 0},
    {0x21, L"Intermediate land contour", {Solid, 2, 0x846030, false}, NoPen, 0},
    {0x22, L"Major land contour", {Solid, 3, 0x846030, false}, NoPen, 0},
    {0x23, L"Minor depth contour", {Solid, 1, 0x846030, false}, NoPen, 0},
    {0x24, L"Intermediate depth contour", {Solid, 2, 0x846030, false}, NoPen, 0},
    {0x25, L"Major depth contour", {Solid, 3, 0x846030, false}, NoPen, 0},
    {0x26, L"Intermittent stream", {Solid, 2, 0xA9EFFF, false}, NoPen, 10},
    {0x27, L"Airport runway", {Solid, 3, 0x808080, false}, NoPen, 0},
    {0x28, L"Pipeline", {Dotted, 3, 0xFF00FF, false}, {Solid, 1, 0xFF00FF, false}, 0},
    {0x29, L"Powerline", {Dotted, 3, 0x000000, false}, {Solid, 1, 0x000000, false}, 0},
    {0x3F, L"", {Solid, 1, 0x808080, false}, NoPen, 10},
};

enum BrushKind { Hollow, Fill, HatchCross, HatchDiagCross, HatchBack };
// The colour has no effect for a Hollow brush.
struct PolygonRow {
    std::uint64_t code;
    const wchar_t* name;
    BrushKind brush;
    TypColor colour;
    int px;
};
// Here the low seven bits select the slot, so codes must stay unique up to 0x7F.
const PolygonRow kPolygons[] = {
    {0x01, L"Large urban area (>200K)", Fill, 0xA0A0A0, 0}, {0x02, L"Small urban area (<200K)", Fill, 0xA0A0A0, 0},
    {0x03, L"Rural housing area", Fill, 0xA0A0A0, 0},      {0x04, L"Military base", Fill, 0x666600, 0},
    {0x05, L"Parking lot", Fill, 0x808080, 0},             {0x06, L"Parking garage", Fill, 0x808080, 0},
    {0x07, L"Airport", Fill, 0xC0C0C0, 10},                {0x08, L"Shopping center", Fill, 0xFFFF00, 9},
    {0x09, L"Marina", Fill, 0x800000, 0},                  {0x0A, L"University/College", Fill, 0x800000, 9},
    {0x0B, L"Hospital", Fill, 0xE60005, 9},                {0x0C, L"Industrial complex", Fill, 0x800000, 10},
    {0x0D, L"Reservation", Fill, 0x800000, 9},             {0x0E, L"Airport runway", Fill, 0x808080, 0},
    {0x13, L"Man-made area", Fill, 0x808080, 9},           {0x19, L"Sports complex", Fill, 0x800000, 0},
    {0x18, L"Golf course", Fill, 0x00FF00, 0},             {0x1A, L"Cemetery", HatchDiagCross, 0x008000, 0},
    {0x14, L"National park", Fill, 0x67EB5D, 0},           {0x15, L"National park", Fill, 0x67EB5D, 0},
    {0x16, L"National park", Fill, 0x67EB5D, 0},           {0x17, L"City park", Fill, 0x67EB5D, 0},
    {0x1E, L"State park", Fill, 0x67EB5D, 0},              {0x1F, L"State park", Fill, 0x67EB5D, 0},
    {0x20, L"State park", Fill, 0x67EB5D, 0},              {0x50, L"Forest", Fill, 0x67EB5D, 0},
    {0x28, L"Ocean", Fill, 0xA9EFFF, 16},                  {0x29, L"Blue (unknown)", Fill, 0xA9EFFF, 0},
    {0x32, L"Sea", Fill, 0xA9EFFF, 16},                    {0x3B, L"Blue (unknown)", Fill, 0xA9EFFF, 0},
    {0x3C, L"Large lake", Fill, 0xA9EFFF, 10},             {0x3D, L"Large lake", Fill, 0xA9EFFF, 10},
    {0x3E, L"Medium lake", Fill, 0xA9EFFF, 10},            {0x3F, L"Medium lake", Fill, 0xA9EFFF, 10},
    {0x40, L"Small lake", Fill, 0xA9EFFF, 10},             {0x41, L"Small lake", Fill, 0xA9EFFF, 10},
    {0x42, L"Major lake", Fill, 0xA9EFFF, 10},             {0x43, L"Major lake", Fill, 0xA9EFFF, 10},
    {0x44, L"Large lake", Fill, 0xA9EFFF, 10},             {0x45, L"Lake", Fill, 0xA9EFFF, 10},
    {0x46, L"Major river", Fill, 0xA9EFFF, 9},             {0x47, L"Large river", Fill, 0xA9EFFF, 9},
    {0x48, L"Medium river", Fill, 0xA9EFFF, 9},            {0x49, L"Small river", Fill, 0xA9EFFF, 9},
    {0x4A, L"Map coverage", Hollow, 0, 0},                 {0x4B, L"Map background", Hollow, 0, 0},
    {0x4C, L"Intermittent water", HatchBack, 0x00FFFF, 0}, {0x51, L"Wetland/Swamp", HatchBack, 0x00FFFF, 9},
    {0x4D, L"Glacier", Fill, 0x00FFFF, 9},                 {0x4E, L"Orchard/Plantation", HatchDiagCross, 0x00FF00, 0},
    {0x4F, L"Scrub", HatchDiagCross, 0x00FF00, 0},         {0x52, L"Tundra", HatchDiagCross, 0xC0C0C0, 0},
    {0x53, L"Flat", HatchDiagCross, 0xC0C0C0, 9},          {0x54, L"Area", Hollow, 0, 0},
    {0x7F, L"", Fill, 0xFEF8E0, 0},
};

std::optional<TypPen> MakePen(const PenSpec& spec)
{
    switch (spec.kind) {
    case Solid: return TypPen::Solid(spec.width, spec.colour, spec.flat);
    case Dashed: return TypPen::Dashed(spec.width, spec.colour, spec.flat);
    case Dotted: return TypPen::Dotted(spec.width, spec.colour, spec.flat);
    case None: break;
    }
    return std::nullopt;
}

// Hollow leaves the switch and yields a default brush.
TypBrush MakeBrush(BrushKind kind, TypColor colour)
{
    switch (kind) {
    case Fill: return TypBrush::Solid(colour);
    case HatchCross: return TypBrush::Hatched(TypHatch::Cross, colour);
    case HatchDiagCross: return TypBrush::Hatched(TypHatch::DiagonalCross, colour);
    case HatchBack: return TypBrush::Hatched(TypHatch::BackwardDiagonal, colour);
    case Hollow: break;
    }
    return TypBrush{};
}

// The common start for built-in lines and polygons. A symbolWidth of 2 is also what HitPolyline
// uses as its tolerance.
std::unique_ptr<GarminTypStyle> ShapeStyle(const wchar_t* name, int font)
{
    auto style = std::make_unique<GarminTypStyle>();
    style->name = name;
    style->font = font;
    style->symbolWidth = 2;
    style->symbolHeight = 0;
    return style;
}

// Carries over the font, symbol size, label offset and label format of an existing style, but not
// its name, pens, brush, icon or draw order, which the loaded element has to supply. A new object
// is needed because storing it destroys the base. Without a base, lines and polygons get the usual
// symbolWidth of 2.
std::unique_ptr<GarminTypStyle> CopyOrNew(const GarminTypStyle* base, bool shape)
{
    auto style = std::make_unique<GarminTypStyle>();
    if (base) {
        style->font = base->font;
        style->symbolWidth = base->symbolWidth;
        style->symbolHeight = base->symbolHeight;
        style->labelOffsetX = base->labelOffsetX;
        style->labelOffsetY = base->labelOffsetY;
        style->labelFormat = base->labelFormat;
    } else if (shape) {
        style->symbolWidth = 2;
    }
    return style;
}

// The element's font choice: keep, none, or the small, normal or large font of the kind.
void ApplyLabel(GarminTypStyle& style, const TypLabelBlock& label, const int sizes[3])
{
    // Font value 1 removes the label font and 2 to 4 pick sizes[0] to sizes[2]; with any other
    // value, or no label block, the inherited font stays. The colour is taken over in either case.
    if (label.present) {
        if (label.font == 1)
            style.font = NoFont;
        else if (label.font >= 2 && label.font <= 4)
            style.font = sizes[label.font - 2];
    }
    style.labelColour = label.dayColor;
}

// Lengths of the runs of equal bits along a 32-pixel row.
std::vector<double> RunLengths(std::uint32_t row)
{
    std::vector<double> runs;
    int x = 0;
    // Bit 0 is the first pixel. Row 0x0000FFFF gives 16 and 16, and row 0xFF0000FF gives 8, 16 and
    // 8; the lengths add up to 32.
    while (x < 32) {
        const unsigned bit = row >> x & 1u;
        int end = x + 1;
        // The limit is checked before the shift, because shifting a 32-bit value by 32 is
        // undefined.
        while (end < 32 && (row >> end & 1u) == bit)
            ++end;
        runs.push_back(end - x);
        x = end;
    }
    return runs;
}

} // namespace

GarminTyp::GarminTyp()
{
    // The tables need their size before BuildDefaults, since Set writes to slots without growing
    // them. 64 and 128 match the six and seven bit masks used for lines and polygons.
    points_.table.resize(8192);
    lines_.table.resize(64);
    polygons_.table.resize(128);
    MeasureFonts();
    BuildDefaults();
    fallback_ = true;
}

GarminTyp::~GarminTyp() = default;

// Drops all styles, fallbacks included, but keeps the table sizes so that slots remain valid.
// Pointers from earlier lookups dangle afterwards; the raised generation_ marks the change.
void GarminTyp::Clear()
{
    ++generation_;
    for (Kind* kind : {&points_, &lines_, &polygons_}) {
        for (auto& slot : kind->table)
            slot.reset();
        kind->extended.clear();
        kind->fallback.reset();
    }
}

// Returns to the built-in styles with the fallback switched on. The filter stays as it was set and
// has to be applied again to the newly made styles.
void GarminTyp::Reset()
{
    BuildDefaults();
    fallback_ = true;
    ApplyFilter();
}

// Discards loaded styles as well. The new styles have no filter masks yet, so Load and Reset call
// ApplyFilter afterwards.
void GarminTyp::BuildDefaults()
{
    Clear();
    for (const PointRow& row : kPoints) {
        auto style = std::make_unique<GarminTypStyle>();
        style->name = row.name;
        style->symbolWidth = row.dot;
        style->font = Font(PointFonts, row.px);
        Set(points_, row.code, PointSlot(row.code), std::move(style));
    }
    // Find answers with this style for an unknown type, provided fallback_ is on.
    points_.fallback = std::make_unique<GarminTypStyle>();
    points_.fallback->symbolWidth = 2;
    points_.fallback->font = Font(PointFonts, 8);

    for (const LineRow& row : kLines) {
        auto style = ShapeStyle(row.name, Font(LineFonts, row.px));
        style->border = MakePen(row.border);
        style->inner = MakePen(row.inner);
        // The contour lines, whose labels are elevations or depths in feet, are shown in metres.
        if (row.code >= 0x20 && row.code <= 0x25)
            style->labelFormat = TypLabelFormat::FeetToMetres;
        Set(lines_, row.code, static_cast<int>(row.code & 0x3F), std::move(style));
    }
    lines_.fallback = ShapeStyle(L"", Font(LineFonts, 10));
    lines_.fallback->border = TypPen::Dashed(1, 0x808080);

    for (const PolygonRow& row : kPolygons) {
        auto style = ShapeStyle(row.name, Font(PolygonFonts, row.px));
        style->brush = MakeBrush(row.brush, row.colour);
        Set(polygons_, row.code, static_cast<int>(row.code & 0x7F), std::move(style));
    }
    polygons_.fallback = ShapeStyle(L"", NoFont);
    polygons_.fallback->brush = TypBrush::Hatched(TypHatch::Cross, 0xC0C0C0);
}

// Null has two meanings: no style for the code, or a style hidden at this level. The fallback is
// chosen before visibility is tested, so a hidden type is not drawn in the fallback style instead.
const GarminTypStyle* GarminTyp::Find(const Kind& kind, std::uint64_t code, unsigned level, int slot) const
{
    const GarminTypStyle* style = nullptr;
    // slot is valid for short codes only. Longer codes are looked up in full, and the slot their
    // callers computed is ignored.
    if (code <= 0xFFFF) {
        style = kind.table[static_cast<std::size_t>(slot)].get();
    } else {
        const auto it = kind.extended.find(code);
        if (it != kind.extended.end())
            style = it->second.get();
    }
    if (!style && fallback_)
        style = kind.fallback.get();
    if (style && !style->IsVisibleAt(level))
        return nullptr;
    return style;
}

const GarminTypStyle* GarminTyp::FindPointStyle(std::uint64_t code, unsigned level) const
{
    return Find(points_, code, level, PointSlot(code));
}
const GarminTypStyle* GarminTyp::FindLineStyle(std::uint64_t code, unsigned level) const
{
    // Short codes share a slot when their low six bits agree: 0x46 finds the style of 0x06.
    return Find(lines_, code, level, static_cast<int>(code & 0x3F));
}
const GarminTypStyle* GarminTyp::FindPolygonStyle(std::uint64_t code, unsigned level) const
{
    return Find(polygons_, code, level, static_cast<int>(code & 0x7F));
}

// Takes ownership and replaces what was there, ending pointers to the old style. A null style is
// ignored, so it cannot be used to remove one.
void GarminTyp::Set(Kind& kind, std::uint64_t code, int slot, std::unique_ptr<GarminTypStyle> style)
{
    if (!style)
        return;
    ++generation_;
    // Must split codes exactly as Find does, otherwise a stored style would not be found again.
    if (code <= 0xFFFF)
        kind.table[static_cast<std::size_t>(slot)] = std::move(style);
    else
        kind.extended[code] = std::move(style);
}

void GarminTyp::SetPointStyle(std::uint64_t code, std::unique_ptr<GarminTypStyle> style)
{
    Set(points_, code, PointSlot(code), std::move(style));
}
void GarminTyp::SetLineStyle(std::uint64_t code, std::unique_ptr<GarminTypStyle> style)
{
    Set(lines_, code, static_cast<int>(code & 0x3F), std::move(style));
}
void GarminTyp::SetPolygonStyle(std::uint64_t code, std::unique_ptr<GarminTypStyle> style)
{
    Set(polygons_, code, static_cast<int>(code & 0x7F), std::move(style));
}

// A file without data returns false before anything changes. Otherwise types the file does not
// define keep their built-in style. The draw order has to follow the polygons, because it is
// written into the styles they create.
bool GarminTyp::Load(const TypFile& file)
{
    if (!file.HasData())
        return false;
    // Has to be off before the lookups below: with it on, a type unknown to the built-in rows
    // would inherit from the fallback style.
    fallback_ = false;
    BuildDefaults();
    const unsigned codePage = file.GetCodePage();

    // Small, normal and large are 8, 12 and 16 pixels at scale 1; the line and polygon lists below
    // name the same heights in their own font blocks.
    static const int pointSizes[3] = {10, 6, 2};
    for (TypIndexCursor cursor(file, TypSectionKind::Points); cursor.Load(); cursor.Next()) {
        TypPointElement element;
        // An element that cannot be decoded is skipped, and its type keeps the style it had.
        if (!DecodeTypPoint(cursor.GetElement(), cursor.GetSectionEnd(), codePage, element))
            continue;
        const std::uint64_t code = cursor.GetCode();
        auto style = CopyOrNew(FindPointStyle(code), false);
        style->name = element.name;
        ApplyLabel(*style, element.label, pointSizes);
        if (element.hasDayIcon) {
            if (element.dayIcon.AllTransparent() || element.width == 0 || element.height == 0) {
                // An icon with nothing to see gets no image. A square one still keeps its side as
                // symbol size: 8 by 8 gives 8, while 8 by 6 or 1 by 1 gives 0.
                style->symbolWidth = element.width == element.height && element.width > 1 ? element.width : 0;
                style->symbolHeight = 0;
            } else {
                style->icon = std::make_shared<TypIcon>(std::move(element.dayIcon));
                // The symbol size is half the icon rounded up, the label offset half rounded down:
                // an icon 15 wide gives 8 and 7. HitPoint uses the former as a radius.
                style->symbolWidth = (element.width + 1) / 2;
                style->symbolHeight = (element.height + 1) / 2;
                style->labelOffsetX = element.width / 2;
                style->labelOffsetY = element.height / 2;
            }
        }
        SetPointStyle(code, std::move(style));
    }

    static const int lineSizes[3] = {21, 17, 13};
    for (TypIndexCursor cursor(file, TypSectionKind::Lines); cursor.Load(); cursor.Next()) {
        TypLineElement element;
        if (!DecodeTypLine(cursor.GetElement(), cursor.GetSectionEnd(), codePage, element))
            continue;
        const std::uint64_t code = cursor.GetCode();
        auto style = CopyOrNew(FindLineStyle(code), true);
        style->name = element.name;
        ApplyLabel(*style, element.label, lineSizes);
        if (element.patternRows == 0) {
            style->inner = TypPen::Solid(element.lineWidth, element.colour, element.flatEnds);
            // A border no wider than the line would not show beyond it, so it is left out, as is
            // one without a colour.
            if (element.borderWidth > element.lineWidth && element.border != TypNoColor)
                style->border = TypPen::Solid(element.borderWidth, element.border, element.flatEnds);
        } else {
            // Equal rows mean the pattern changes only along the line and not across it, which a
            // dashed pen can express.
            bool equalRows = true;
            for (std::uint32_t row : element.pattern)
                equalRows = equalRows && row == element.pattern.front();
            const std::uint32_t row = element.pattern.front();
            if (element.transparent && equalRows && row != 0) {
                // A dashed pen; a row that starts with a gap starts the dashes
                // by that much later.
                TypPen pen = TypPen::Solid(element.patternRows, element.colour, true);
                std::vector<double> runs = RunLengths(row);
                // Row 0xFFFFFF00 begins with 8 clear pixels, so its runs are 8 and 24. The offset
                // becomes 8 and the gap moves to the end, giving a dash of 24 and a gap of 8.
                if (!(row & 1u)) {
                    pen.dashOffset = runs.front();
                    runs.push_back(runs.front());
                    runs.erase(runs.begin());
                }
                // Dashes and gaps come in pairs, so an odd count gets a gap of zero: 8, 16, 8
                // becomes 8, 16, 8, 0. A fully set row gives 32 and 0, which the next test
                // recognises.
                if (runs.size() % 2 == 1)
                    runs.push_back(0.0);
                if (runs.size() == 2 && runs[1] == 0.0)
                    runs.clear();  // all set: solid
                pen.dashes = std::move(runs);
                style->inner = std::move(pen);
            } else if (element.transparent && equalRows) {
                // Nothing but background, and the background is clear: an invisible line.
                style->inner.reset();
            } else {
                // What a pen cannot express, an opaque background or rows that differ, is kept as
                // a bitmap. The rows can be moved out because the element is not read for them
                // again.
                TypLinePattern pattern;
                pattern.rows = std::move(element.pattern);
                pattern.foreground = element.colour;
                pattern.background = element.transparent ? TypNoColor : element.border;
                pattern.transparent = element.transparent;
                style->linePattern = std::move(pattern);
            }
        }
        SetLineStyle(code, std::move(style));
    }

    static const int polygonSizes[3] = {32, 28, 24};
    for (TypIndexCursor cursor(file, TypSectionKind::Polygons); cursor.Load(); cursor.Next()) {
        TypPolygonElement element;
        if (!DecodeTypPolygon(cursor.GetElement(), cursor.GetSectionEnd(), codePage, element))
            continue;
        const std::uint64_t code = cursor.GetCode();
        auto style = CopyOrNew(FindPolygonStyle(code), true);
        style->name = element.name;
        ApplyLabel(*style, element.label, polygonSizes);
        if (!element.hasPattern) {
            style->brush = TypBrush::Solid(element.colour);
        } else {
            // A pattern of one value throughout needs no bitmap: all set is the plain colour, all
            // clear is the plain background, or an empty brush when the background is transparent.
            bool allSet = true, allClear = true;
            for (std::uint32_t row : element.pattern) {
                allSet = allSet && row == 0xFFFFFFFFu;
                allClear = allClear && row == 0;
            }
            if (allSet)
                style->brush = TypBrush::Solid(element.colour);
            else if (allClear)
                style->brush = element.transparent ? TypBrush{} : TypBrush::Solid(element.background);
            else {
                TypBrush brush;
                brush.kind = TypBrushKind::Pattern;
                brush.colour = element.colour;
                brush.background = element.transparent ? TypNoColor : element.background;
                brush.transparent = element.transparent;
                brush.pattern = element.pattern;
                style->brush = brush;
            }
        }
        SetPolygonStyle(code, std::move(style));
    }

    // Types listed between two separators share one order number. The entries 0x01, 0x02,
    // separator, 0x03 give 1, 1 and 2.
    std::uint32_t order = 1;
    TypDrawOrderRecord record;
    for (std::size_t i = 0; file.GetDrawOrderEntry(i, record); ++i) {
        if (record.subtypes == 0) {
            // A record with neither type nor subtypes is the separator that starts the next order
            // number.
            if (record.type == 0) {
                ++order;
            } else if (GarminTypStyle* style = polygons_.table[record.type & 0x7F].get()) {
                style->drawOrder = order;
            }
            continue;
        }
        for (unsigned bit = 0; bit < 32; ++bit) {
            if (!(record.subtypes >> bit & 1u))
                continue;
            // Each set bit names one extended type: type 0x0A with bit 3 gives 0x10A03. Types
            // without a style are passed over, so the draw order creates no new entries.
            const std::uint64_t code = 0x10000u | static_cast<std::uint64_t>(record.type) << 8 | bit;
            const auto it = polygons_.extended.find(code);
            if (it != polygons_.extended.end())
                it->second->drawOrder = order;
        }
    }

    // Gives the contour lines their metre labels whether or not the loaded style had a base to
    // copy the format from.
    for (std::uint64_t code = 0x20; code <= 0x25; ++code)
        if (GarminTypStyle* style = lines_.table[code].get())
            style->labelFormat = TypLabelFormat::FeetToMetres;
    ApplyFilter();
    return true;
}

// Writes the filter's level mask into each stored style, which is what Find tests for visibility.
// Point slots must be turned back into codes first, while line and polygon slots are the codes
// themselves. The fallback styles are left out.
void GarminTyp::ApplyFilter()
{
    for (std::size_t slot = 0; slot < points_.table.size(); ++slot)
        if (points_.table[slot])
            points_.table[slot]->levelMask = filter_.GetLevelMask(PointSlotCode(static_cast<int>(slot)), TypKind::Point);
    for (std::size_t slot = 0; slot < lines_.table.size(); ++slot)
        if (lines_.table[slot])
            lines_.table[slot]->levelMask = filter_.GetLevelMask(slot, TypKind::Line);
    for (std::size_t slot = 0; slot < polygons_.table.size(); ++slot)
        if (polygons_.table[slot])
            polygons_.table[slot]->levelMask = filter_.GetLevelMask(slot, TypKind::Polygon);
    for (auto& [code, style] : points_.extended)
        style->levelMask = filter_.GetLevelMask(code, TypKind::Point);
    for (auto& [code, style] : lines_.extended)
        style->levelMask = filter_.GetLevelMask(code, TypKind::Line);
    for (auto& [code, style] : polygons_.extended)
        style->levelMask = filter_.GetLevelMask(code, TypKind::Polygon);
}

bool GarminTyp::SetTypFilter(const std::wstring& text, std::size_t* errorPosition)
{
    // Parsed into a separate filter, so a faulty expression leaves the present filter and masks in
    // force. The default mask is carried over.
    TypFilter parsed(filter_.GetDefaultMask());
    if (!parsed.SetExpression(text, errorPosition))
        return false;
    filter_ = std::move(parsed);
    ApplyFilter();
    return true;
}

bool GarminTyp::SetFontScale(double scale)
{
    // Written as a negation so that NaN is refused too; the second test refuses infinity.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    // An unchanged scale is accepted without measuring all fonts again.
    if (scale != fontScale_) {
        fontScale_ = scale;
        MeasureFonts();
    }
    return true;
}

int GarminTyp::GetFontPixelHeight(int font) const
{
    if (font < 0 || font >= FontCount)
        return 0;
    // The position within the block gives the height: font 13 is the third line font, so 18 - 2 =
    // 16 pixels, and at scale 1.1 the 17.6 rounds to 18.
    const int px = 18 - font % FontsPerKind;
    return static_cast<int>(std::floor(px * fontScale_ + 0.5));
}

// An empty measurer is allowed and brings back the estimate made in MeasureFonts.
void GarminTyp::SetMeasurer(Measurer measurer)
{
    measurer_ = std::move(measurer);
    MeasureFonts();
}

// Has to run after every change of scale or measurer, as GetSampleExtent only reads the stored
// results.
void GarminTyp::MeasureFonts()
{
    for (int font = 0; font < FontCount; ++font) {
        const int px = GetFontPixelHeight(font);
        // Without a drawing layer: about half the height per character.
        extents_[font] = measurer_ ? measurer_(font, px) : Extent{static_cast<int>(SampleTextLength) * px / 2, px};
    }
}

GarminTyp::Extent GarminTyp::GetSampleExtent(int font) const
{
    // NoFont is negative and so ends here with an empty extent, as does a number beyond the last
    // font.
    if (font < 0 || font >= FontCount)
        return {};
    return extents_[font];
}

// Estimates from the sample text's average character width rather than measuring the label. With
// the built-in estimate a 16 pixel font has 8 pixels per character, so five characters give 40 by
// 16.
GarminTyp::Extent GarminTyp::GetLabelExtent(const GarminTypStyle& style, const std::wstring& label) const
{
    const Extent sample = GetSampleExtent(style.font);
    if (style.font < 0)
        return {};
    const long long width = static_cast<long long>(sample.width) * static_cast<long long>(label.size());
    // Adding half the sample length before dividing rounds to the nearest pixel; the wide type
    // keeps the product of width and length from overflowing an int.
    return {static_cast<int>((width + static_cast<long long>(SampleTextLength) / 2) / static_cast<long long>(SampleTextLength)), sample.height};
}

// Packs font height and colour darkness into 16 bits. Lines have the height in the high byte and
// so compare by size first; other labels have the darkness there. For white at 12 pixels a line
// gets 0x0C00; for black it gets 0x0CFF, and other labels 0xFF0C. A missing colour counts as
// black.
std::uint16_t GarminTyp::GetLabelKey(const GarminTypStyle& style, bool line) const
{
    unsigned y = 0;
    if (style.labelColour != TypNoColor) {
        // The integer part of 0.2126 R + 0.7152 G + 0.0722 B, computed exactly
        // (in doubles white would come out as 254).
        const unsigned r = style.labelColour >> 16 & 0xFF, g = style.labelColour >> 8 & 0xFF, b = style.labelColour & 0xFF;
        y = (2126 * r + 7152 * g + 722 * b) / 10000;
    }
    // One byte is kept for the height, so it cannot spill into the darkness.
    const unsigned height = static_cast<unsigned>(GetSampleExtent(style.font).height) & 0xFF;
    const unsigned dark = 255 - y;
    return static_cast<std::uint16_t>(line ? (height << 8 | dark) : (dark << 8 | height));
}

// Negative when a comes first. Types without a visible style sort last, and equal draw orders are
// settled by code, so two different codes do not compare as equal and the order stays well defined
// for sorting.
int GarminTyp::ComparePolygonOrder(std::uint64_t a, std::uint64_t b) const
{
    if (a == b)
        return 0;
    const GarminTypStyle* sa = FindPolygonStyle(a);
    const GarminTypStyle* sb = FindPolygonStyle(b);
    const std::uint32_t oa = sa ? sa->drawOrder : 0xFFFFFFFFu;
    const std::uint32_t ob = sb ? sb->drawOrder : 0xFFFFFFFFu;
    if (oa != ob)
        return oa < ob ? -1 : 1;
    return a < b ? -1 : 1;
}

// Table entries come first, in slot order, followed by the extended ones; the fallback is not
// listed. The pointers are borrowed and last until their style is replaced or the tables are
// cleared.
std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> GarminTyp::List(const Kind& kind, bool points)
{
    std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> list;
    for (std::size_t slot = 0; slot < kind.table.size(); ++slot)
        if (kind.table[slot])
            list.emplace_back(points ? PointSlotCode(static_cast<int>(slot)) : slot, kind.table[slot].get());
    for (const auto& [code, style] : kind.extended)
        list.emplace_back(code, style.get());
    return list;
}

std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> GarminTyp::ListPointStyles() const { return List(points_, true); }
std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> GarminTyp::ListLineStyles() const { return List(lines_, false); }
std::vector<std::pair<std::uint64_t, const GarminTypStyle*>> GarminTyp::ListPolygonStyles() const { return List(polygons_, false); }
