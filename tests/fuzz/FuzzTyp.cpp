// TYP style data on any bytes: the header, the three indexes and every
// element are read, decoded into a style set, and each style's icon and
// pattern are walked. The decoders must stay inside the data (the
// sanitizers watch) and every decoded icon holds one index per pixel.
#include "FuzzTarget.h"

#include "garmin/typ/GarminTyp.h"
#include "garmin/typ/TypElements.h"
#include "garmin/typ/TypFile.h"
#include "garmin/typ/TypIndexCursor.h"

#include <vector>

namespace {

void CheckIcon(const TypIcon& icon)
{
    KV_FUZZ_CHECK(icon.indices.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height));
    KV_FUZZ_CHECK(icon.palette.size() == icon.transparentEntry.size());
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            (void)icon.ColorAt(x, y);
    const std::vector<std::uint8_t> dib = icon.ToPackedDib();
    KV_FUZZ_CHECK(dib.size() >= 40);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The data in a buffer of exactly its size, so a read past it is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    TypFile file;
    if (!file.Attach(bytes.data(), bytes.size()))
        return 0;
    for (TypSectionKind kind : {TypSectionKind::Points, TypSectionKind::Lines, TypSectionKind::Polygons}) {
        for (TypIndexCursor cursor(file, kind); cursor.Load(); cursor.Next()) {
            KV_FUZZ_CHECK(cursor.GetElement() < cursor.GetSectionEnd());
            KV_FUZZ_CHECK(cursor.GetSectionEnd() <= bytes.data() + bytes.size());
            if (kind == TypSectionKind::Points) {
                TypPointElement point;
                if (DecodeTypPoint(cursor.GetElement(), cursor.GetSectionEnd(), file.GetCodePage(), point)) {
                    if (point.hasDayIcon)
                        CheckIcon(point.dayIcon);
                    if (point.hasNightIcon)
                        CheckIcon(point.nightIcon);
                }
            } else if (kind == TypSectionKind::Lines) {
                TypLineElement line;
                if (DecodeTypLine(cursor.GetElement(), cursor.GetSectionEnd(), file.GetCodePage(), line))
                    KV_FUZZ_CHECK(line.pattern.size() == static_cast<std::size_t>(line.patternRows));
            } else {
                TypPolygonElement polygon;
                DecodeTypPolygon(cursor.GetElement(), cursor.GetSectionEnd(), file.GetCodePage(), polygon);
            }
        }
    }
    GarminTyp typ;
    KV_FUZZ_CHECK(typ.Load(file));
    for (const auto& [code, style] : typ.ListPointStyles())
        if (style->HasIcon())
            CheckIcon(*style->icon);
    for (const auto& [code, style] : typ.ListLineStyles())
        if (style->linePattern)
            KV_FUZZ_CHECK(!style->linePattern->rows.empty());
    TypDrawOrderRecord record;
    for (std::size_t i = 0; file.GetDrawOrderEntry(i, record); ++i) {
    }
    return 0;
}
