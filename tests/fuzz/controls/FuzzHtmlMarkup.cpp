// Tip texts from map files: whatever the markup holds, the scanner walks it
// to its end making progress at every step and in linear work, the saved
// styles stay within their bound, attribute and rule readers end, and style
// values stay inside their clamps.
#include "FuzzTarget.h"

#include "controls/core/PPHtmlMarkup.h"
#include "geo/base/TextConvert.h"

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

    // The same bytes as a style sheet.
    markup.LoadStyleSheet(text);
    HtmlStyle style;
    for (const wchar_t* selector : {L"body", L"a:link", L"h1", L".x"})
        markup.ApplyStyleRule(selector, style);
    KV_FUZZ_CHECK(style.fontHeight >= 1 && style.fontHeight <= CPPHtmlMarkup::kMaxFontHeight);
    return 0;
}
