// Tip texts from map files: whatever the markup holds, the scanner walks it
// to its end making progress at every step and in linear work, the saved
// styles stay within their bound, the table scanners find every table's,
// row's and cell's end in linear work, attribute and rule readers end, and
// style values stay inside their clamps.
#include "FuzzTarget.h"

#include "controls/core/HtmlTableTags.h"
#include "controls/core/PPHtmlMarkup.h"
#include "geo/base/TextConvert.h"

#include <algorithm>
#include <string>

namespace {

void ReadAttributes(CPPHtmlMarkup& markup, const std::wstring& attributes)
{
    std::size_t p = 0;
    for (;;) {
        const std::size_t before = p;
        std::wstring name;
        const std::wstring value = CPPHtmlMarkup::ReadAttribute(attributes, p, name);
        if (name.empty())
            break;
        KV_FUZZ_CHECK(p > before && p <= attributes.size());
        markup.ParseColour(value, 0);
        markup.LengthToPixels(value, 16, 1);
        markup.ParseBorderWidth(value, 1);
        markup.ParseImageEffects(value);
    }
}

// Walks the tables as the layout of one nesting level does: each table,
// its rows and their cells, stepping over the tables inside.
void WalkTables(const std::wstring& text)
{
    const HtmlTableTags tags(text);
    const std::size_t size = text.size();
    for (std::size_t p = 0; (p = tags.Next(HtmlTableTags::Table, p)) < size;) {
        const std::size_t end = tags.FindTableEnd(p);
        KV_FUZZ_CHECK(end > p && end <= size);
        for (std::size_t row = tags.Next(HtmlTableTags::Row, p); row < end;) {
            const std::size_t rowEnd = tags.SkipTableRow(row);
            KV_FUZZ_CHECK(rowEnd > row && rowEnd <= size);
            for (std::size_t cell = tags.Next(HtmlTableTags::Cell, row); cell < rowEnd;) {
                const std::size_t cellEnd = tags.SkipTableCell(cell);
                KV_FUZZ_CHECK(cellEnd > cell && cellEnd <= size);
                cell = tags.Next(HtmlTableTags::Cell, cellEnd);
            }
            row = tags.Next(HtmlTableTags::Row, std::max(rowEnd + 5, row + 1));
        }
        p = std::max(end, p + 1);
    }
    // One pass to index the text, then a bounded number of look-ups per
    // tag: a row or cell without its end is not read again for each one.
    KV_FUZZ_CHECK(tags.Steps() <= 8 * size + 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring text = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    CPPHtmlMarkup markup;
    markup.SetLineBreakMarkup(size % 2 == 0);
    const std::wstring prepared = markup.PrepareText(text);

    markup.ResetStyle();
    std::size_t p = 0;
    std::size_t shown = 0;
    CPPHtmlMarkup::TagScan scan;
    while (p < prepared.size()) {
        const std::size_t before = p;
        std::wstring name;
        shown += CPPHtmlMarkup::ReadTextRun(prepared, p, name, scan).size();
        KV_FUZZ_CHECK(p > before && p <= prepared.size());
        const std::wstring attributes = CPPHtmlMarkup::SplitTagBody(name);
        std::wstring styleName;
        bool closing = false;
        const int code = markup.LookUpTag(name, styleName, closing);
        KV_FUZZ_CHECK(code >= 0 && code <= 23);
        if (!styleName.empty()) {
            markup.CurrentStyle().tagName = styleName;
            markup.PushOrPopStyle(closing);
        }
        ReadAttributes(markup, attributes);
        KV_FUZZ_CHECK(markup.StyleDepth() <= CPPHtmlMarkup::kMaxStyleDepth);
        markup.ApplyStyleText(attributes, markup.CurrentStyle());
        const HtmlStyle& style = markup.CurrentStyle();
        KV_FUZZ_CHECK(style.fontHeight >= 1 && style.fontHeight <= CPPHtmlMarkup::kMaxFontHeight);
        KV_FUZZ_CHECK(style.faceName.size() <= CPPHtmlMarkup::kMaxFaceName);
    }
    KV_FUZZ_CHECK(shown <= prepared.size());
    // Each character is looked at once in the search for the tags' ends.
    KV_FUZZ_CHECK(scan.Steps() <= prepared.size());
    WalkTables(prepared);

    // The same bytes as a style sheet.
    markup.LoadStyleSheet(text);
    HtmlStyle style;
    for (const wchar_t* selector : {L"body", L"a:link", L"h1", L".x"})
        markup.ApplyStyleRule(selector, style);
    KV_FUZZ_CHECK(style.fontHeight >= 1 && style.fontHeight <= CPPHtmlMarkup::kMaxFontHeight);
    return 0;
}
