#pragma once

#include "controls/core/HtmlStyle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The text side of the HTML drawer: the vocabulary it knows (tags, entities,
// colour names), its style sheet, the preparation and scanning of the markup
// and the parsers of style values. Nothing here draws; the drawer derives
// from this class and answers the three measurements that lengths need
// (device resolution, the selected font's height and the height of its "x").
//
// Every value read from the text is clamped so that any text is laid out in
// time and memory linear in its length: font sizes to 1..1000 pixels, break
// and tab counts to 1..1000, the styles open at once to kMaxStyleDepth.
class CPPHtmlMarkup {
public:
    static constexpr int kMaxFontHeight = 1000;
    static constexpr int kMaxCount = 1000;
    static constexpr std::size_t kMaxFaceName = 31;
    static constexpr std::size_t kMaxStyleDepth = 1000;

    // The 28 system colours in the order of their Windows indices 0..28
    // (index 25 unused); the drawer fills them from the application palette.
    using SystemColours = std::vector<COLORREF>;

    explicit CPPHtmlMarkup(const SystemColours& systemColours = {});
    virtual ~CPPHtmlMarkup();

    CPPHtmlMarkup(const CPPHtmlMarkup&) = delete;
    CPPHtmlMarkup& operator=(const CPPHtmlMarkup&) = delete;

    // Vocabulary.
    void FillTagTable();
    void FillEntityTable();
    void FillColourTable(const SystemColours& systemColours);
    void DefineColourName(const std::wstring& name, COLORREF colour);
    COLORREF ColourFromName(const std::wstring& name, COLORREF fallback) const;
    void EnableColours(int enable)
    {
        m_coloursEnabled = enable;
        ++m_revision;
    }
    void SetDisabledColour(COLORREF colour)
    {
        m_disabledColour = colour;
        ++m_revision;
    }
    int ColoursEnabled() const { return m_coloursEnabled; }
    // Counts the changes of colours and style rules: a text drawn before
    // looks different after any of them.
    unsigned Revision() const { return m_revision; }
    COLORREF DisabledColour() const { return m_disabledColour; }

    // Style sheet. A null text loads the default sheet.
    void LoadStyleSheet(const std::wstring* text);
    void LoadStyleSheet(const std::wstring& text) { LoadStyleSheet(&text); }
    void LoadDefaultStyleSheet();
    static std::wstring DefaultStyleSheet();
    const std::wstring& StyleSheetText() const { return m_styleSheetText; }
    void DefineStyleRule(const std::wstring& selector, const std::wstring& body);
    std::wstring FindStyleRule(const std::wstring& selector) const;
    void ApplyStyleRule(const std::wstring& selector, HtmlStyle& style);

    // Markup preparation and scanning.
    void SetLineBreakMarkup(int on) { m_lineBreakMarkup = on; }
    int LineBreakMarkup() const { return m_lineBreakMarkup; }
    std::wstring PrepareText(const std::wstring& text) const;
    static bool FindTagStart(const std::wstring& text, std::size_t& pos, const std::wstring& name);

    // How far one walk over one text has looked for the next ">": a text
    // full of "<" without a ">" is then scanned once, not once per "<". A
    // walk starts with a fresh one and keeps it only while it reads the same
    // unchanged text; another text, or the same string rewritten, takes a
    // new one.
    class TagScan {
    public:
        // The first ">" at or after from; npos when there is none.
        std::size_t NextClose(const std::wstring& text, std::size_t from);
        // The characters looked at so far: the work of the walk.
        std::size_t Steps() const { return m_steps; }

    private:
        bool m_looked = false;
        std::size_t m_size = 0;  // the length of the text looked at
        std::size_t m_from = 0;  // looked from here ...
        std::size_t m_close = 0; // ... up to this ">" (npos: to the end, none found)
        std::size_t m_steps = 0;
    };
    // Reads the text up to the next tag and that tag's body (empty when the
    // run ends at the text's end); pos moves past both.
    static std::wstring ReadTextRun(const std::wstring& text, std::size_t& pos, std::wstring& tagBody,
                                    TagScan& scan);
    static std::wstring ReadTagBody(const std::wstring& text, std::size_t& pos, TagScan& scan);
    int LookUpTag(std::wstring name, std::wstring& styleName, bool& closing) const;
    static std::wstring SplitTagBody(std::wstring& body);

    // The current style and its stack. An opening tag saves the style and
    // answers true; with kMaxStyleDepth styles saved it is counted instead
    // and answers false (the tag then changes nothing), and so are as many
    // closing tags after it: a text of endless unclosed tags keeps a stack
    // of bounded size and shows its text in the style of the deepest one.
    void ResetStyle();
    bool PushOrPopStyle(bool closing);
    HtmlStyle& CurrentStyle() { return m_style; }
    const HtmlStyle& CurrentStyle() const { return m_style; }
    std::size_t StyleDepth() const { return m_styleStack.size(); }
    // The most styles saved at once so far.
    std::size_t DeepestStyleDepth() const { return m_deepestStyle; }

    // Style values.
    void ApplyStyleText(std::wstring text, HtmlStyle& style);
    int LengthToPixels(const std::wstring& value, int base, int fontSize) const;
    COLORREF ParseColour(const std::wstring& value, COLORREF fallback) const;
    static int ParseBackgroundEffect(const std::wstring& value, int fallback, const CPPHtmlMarkup& owner);
    static int ParseFontStyle(const std::wstring& value, int fallback);
    static int ParseFontWeight(const std::wstring& value);
    static int ParseTextAlign(const std::wstring& value, int fallback);
    static int ParseTextTransform(const std::wstring& value, int fallback);
    static int ParseVerticalAlign(const std::wstring& value, int fallback);
    static int ParseBorderStyle(const std::wstring& value, int fallback);
    int ParseBorderWidth(const std::wstring& value, int fallback) const;
    static void ParseTextDecoration(const std::wstring& value, HtmlStyle& style);
    void ApplyFontFlags(const std::wstring& value);
    std::uint32_t ParseImageEffects(const std::wstring& value) const;
    static std::wstring ValueOrDefault(const std::wstring& value, const std::wstring& fallback);
    static bool EndsWithPercent(const std::wstring& value);
    // Clamps a font height read from the text to 1..kMaxFontHeight, a face
    // name to kMaxFaceName characters.
    static int ClampFontHeight(int height);
    static std::wstring ClampFaceName(const std::wstring& face);

    // Text readers; all stop at the end of the text.
    static bool ConsumeChar(const std::wstring& text, std::size_t& pos, wchar_t c);
    static bool SkipToWord(const std::wstring& text, std::size_t& pos, bool sign);
    static wchar_t SkipToAny(const std::wstring& text, std::size_t& pos, const wchar_t* set);
    static wchar_t SkipAny(const std::wstring& text, std::size_t& pos, const wchar_t* set);
    static std::wstring ReadAttribute(const std::wstring& text, std::size_t& pos, std::wstring& name);
    // Calls visit(name, value) for each attribute of a tag's attribute
    // text, in order.
    template <class Visit>
    static void ForEachAttribute(const std::wstring& text, Visit&& visit)
    {
        std::size_t pos = 0;
        for (;;) {
            std::wstring name;
            const std::wstring value = ReadAttribute(text, pos, name);
            if (name.empty())
                return;
            visit(name, value);
        }
    }
    static std::wstring ReadPropertyValue(const std::wstring& text, std::size_t& pos, wchar_t key,
                                          const wchar_t* separators);

    // Integer helpers shared by the layout: rounding like the Windows
    // MulDiv, clamped to int; and a number with base detection ("0x" hex,
    // a leading "0" octal), clamped to int.
    static int MulDiv(long long a, long long b, long long c);
    static long long ReadInteger(const std::wstring& text);
    static int LeadingDecimal(const std::wstring& text);

    // Image shadow parameters that ParseImageEffects consults.
    int ImageShadowDx() const { return m_shadowDx; }
    int ImageShadowDy() const { return m_shadowDy; }
    int ImageShadowGradient() const { return m_shadowGradient; }

protected:
    // What lengths need from the device: its vertical resolution, the text
    // metric height of the selected font and the height of its "x".
    virtual int LogPixelsY() const { return 96; }
    virtual int SelectedFontHeight() const { return m_style.fontHeight; }
    virtual int SelectedXHeight() const { return m_style.fontHeight / 2; }

    void ClearStyleStack()
    {
        m_styleStack.clear();
        m_stylesOverLimit = 0;
    }

    HtmlStyle m_style;
    int m_shadowDx = 4;
    int m_shadowDy = 4;
    int m_shadowGradient = 1;

private:
    struct TagEntry {
        int code = 0;
        std::wstring styleName;
    };

    std::map<std::wstring, TagEntry> m_tags;
    std::map<std::wstring, std::wstring> m_entities;
    std::map<std::wstring, COLORREF> m_colours;
    std::map<std::wstring, std::wstring> m_rules;
    std::wstring m_styleSheetText;
    std::vector<HtmlStyle> m_styleStack;
    std::size_t m_stylesOverLimit = 0; // opening tags past kMaxStyleDepth not yet closed
    std::size_t m_deepestStyle = 0;
    int m_coloursEnabled = 1;
    COLORREF m_disabledColour = 0x808080;
    int m_lineBreakMarkup = 1;
    unsigned m_revision = 0;
};
