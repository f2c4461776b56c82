/*
 * Provides the lexical and style groundwork for the HTML drawer: lookup tables for tags, entities
 * and colours, a small style sheet parser, a text scanner and a stack of saved styles. PrepareText
 * makes a source text ready for scanning, ReadTextRun cuts it into runs of text and tag bodies,
 * SplitTagBody parts a body into name and attributes, and LookUpTag turns the name into a code.
 * These steps do not call one another, so the caller carries the position, the body and the
 * TagScan between them. Throughout, a doubled "<" stands for one literal sign.
 */
#include "controls/core/PPHtmlMarkup.h"

#include <algorithm>
#include <cwctype>

namespace {

struct NamedColour {
    const wchar_t* name;
    // Red sits in the low byte, so the CSS value FFA500 for orange is written 0x00A5FF here.
    COLORREF colour; // 0x00BBGGRR
};

// The named colours with their CSS values, in the order they are registered.
const NamedColour kNamedColours[] = {
    {L"aqua", 0xFFFF00},
    {L"black", 0x000000},
    {L"blue", 0xFF0000},
    {L"brown", 0x2A2AA5},
    {L"cyan", 0xFFFF00},
    {L"gold", 0x00D7FF},
    {L"gray", 0x808080},
    {L"green", 0x008000},
    {L"magenta", 0xFF00FF},
    {L"maroon", 0x000080},
    {L"navy", 0x800000},
    {L"olive", 0x008080},
    {L"orange", 0x00A5FF},
    {L"pink", 0xCBC0FF},
    {L"purple", 0x800080},
    {L"red", 0x0000FF},
    {L"silver", 0xC0C0C0},
    {L"snow", 0xFAFAFF},
    {L"violet", 0xEE82EE},
    {L"white", 0xFFFFFF},
    {L"yellow", 0x00FFFF},
    {L"aliceblue", 0xFFF8F0},
    {L"antiquewhite", 0xD7EBFA},
    {L"aquamarine", 0xD4FF7F},
    {L"azure", 0xFFFFF0},
    {L"beige", 0xDCF5F5},
    {L"bisque", 0xC4E4FF},
    {L"blanchedalmond", 0xCDEBFF},
    {L"blueviolet", 0xE22B8A},
    {L"burlywood", 0x87B8DE},
    {L"cadetblue", 0xA09E5F},
    {L"chartreuse", 0x00FF7F},
    {L"chocolate", 0x1E69D2},
    {L"coral", 0x507FFF},
    {L"cornflowerblue", 0xED9564},
    {L"cornsilk", 0xDCF8FF},
    {L"crimson", 0x3C14DC},
    {L"darkblue", 0x8B0000},
    {L"darkcyan", 0x8B8B00},
    {L"darkgoldenrod", 0x0B86B8},
    {L"darkgray", 0xA9A9A9},
    {L"darkgreen", 0x006400},
    {L"darkkhaki", 0x6BB7BD},
    {L"darkmagenta", 0x8B008B},
    {L"darkolivegreen", 0x2F6B55},
    {L"darkorange", 0x008CFF},
    {L"darkorchid", 0xCC3299},
    {L"darkred", 0x00008B},
    {L"darksalmon", 0x7A96E9},
    {L"darkseagreen", 0x8FBC8F},
    {L"darkslateblue", 0x8B3D48},
    {L"darkslategray", 0x4F4F2F},
    {L"darkturquoise", 0xD1CE00},
    {L"darkviolet", 0xD30094},
    {L"deeppink", 0x9314FF},
    {L"deepskyblue", 0xFFBF00},
    {L"dimgray", 0x696969},
    {L"dodgerblue", 0xFF901E},
    {L"firebrick", 0x2222B2},
    {L"floralwhite", 0xF0FAFF},
    {L"forestgreen", 0x228B22},
    {L"fuchsia", 0xFF00FF},
    {L"gainsboro", 0xDCDCDC},
    {L"ghostwhite", 0xFFF8F8},
    {L"goldenrod", 0x20A5DA},
    {L"greenyellow", 0x2FFFAD},
    {L"honeydew", 0xF0FFF0},
    {L"hotpink", 0xB469FF},
    {L"indianred", 0x5C5CCD},
    {L"indigo", 0x82004B},
    {L"ivory", 0xF0FFFF},
    {L"khaki", 0x8CE6F0},
    {L"lavender", 0xFAE6E6},
    {L"lavenderblush", 0xF5F0FF},
    {L"lawngreen", 0x00FC7C},
    {L"lemonchiffon", 0xCDFAFF},
    {L"lightblue", 0xE6D8AD},
    {L"lightcoral", 0x8080F0},
    {L"lightcyan", 0xFFFFE0},
    {L"lightgoldenrodyellow", 0xD2FAFA},
    {L"lightgreen", 0x90EE90},
    {L"lightgrey", 0xD3D3D3},
    {L"lightpink", 0xC1B6FF},
    {L"lightsalmon", 0x7AA0FF},
    {L"lightseagreen", 0xAAB220},
    {L"lightskyblue", 0xFACE87},
    {L"lightslategray", 0x998877},
    {L"lightsteelblue", 0xDEC4B0},
    {L"lightyellow", 0xE0FFFF},
    {L"lime", 0x00FF00},
    {L"limegreen", 0x32CD32},
    {L"linen", 0xE6F0FA},
    {L"mediumaquamarine", 0xAACD66},
    {L"mediumblue", 0xCD0000},
    {L"mediumorchid", 0xD355BA},
    {L"mediumpurple", 0xDB7093},
    {L"mediumseagreen", 0x71B33C},
    {L"mediumslateblue", 0xEE687B},
    {L"mediumspringgreen", 0x9AFA00},
    {L"mediumturquoise", 0xCCD148},
    {L"mediumvioletred", 0x8515C7},
    {L"midnightblue", 0x701919},
    {L"mintcream", 0xFAFFF5},
    {L"mistyrose", 0xE1E4FF},
    {L"moccasin", 0xB5E4FF},
    {L"navajowhite", 0xADDEFF},
    {L"oldlace", 0xE6F5FD},
    {L"olivedrab", 0x238E6B},
    {L"orangered", 0x0045FF},
    {L"orchid", 0xD670DA},
    {L"palegoldenrod", 0xAAE8EE},
    {L"palegreen", 0x98FB98},
    {L"paleturquoise", 0xEEEEAF},
    {L"palevioletred", 0x9370DB},
    {L"papayawhip", 0xD5EFFF},
    {L"peachpuff", 0xB9DAFF},
    {L"peru", 0x3F85CD},
    {L"plum", 0xDDA0DD},
    {L"powderblue", 0xE6E0B0},
    {L"rosybrown", 0x8F8FBC},
    {L"royalblue", 0xE16941},
    {L"saddlebrown", 0x13458B},
    {L"salmon", 0x7280FA},
    {L"sandybrown", 0x60A4F4},
    {L"seagreen", 0x578B2E},
    {L"seashell", 0xEEF5FF},
    {L"sienna", 0x2D52A0},
    {L"skyblue", 0xEBCE87},
    {L"slateblue", 0xCD5A6A},
    {L"slategray", 0x908070},
    {L"springgreen", 0x7FFF00},
    {L"steelblue", 0xB48246},
    {L"tan", 0x8CB4D2},
    {L"teal", 0x808000},
    {L"thistle", 0xD8BFD8},
    {L"tomato", 0x4763FF},
    {L"turquoise", 0xD0E040},
    {L"wheat", 0xB3DEF5},
    {L"whitesmoke", 0xF5F5F5},
    {L"yellowgreen", 0x32CD9A},
};

// Ties a CSS system colour name to a position in the palette given to the constructor. Names may
// share a position: buttonface and threedface both use 15.
struct SystemColourName {
    const wchar_t* name;
    int index; // Windows system colour index
};

const SystemColourName kSystemColours[] = {
    {L"activeborder", 10},      {L"activecaption", 2},         {L"appworkspace", 12},
    {L"background", 1},         {L"buttonface", 15},           {L"buttonhighlight", 20},
    {L"buttonshadow", 16},      {L"buttontext", 18},           {L"captiontext", 9},
    {L"graytext", 17},          {L"highlight", 13},            {L"highlighttext", 14},
    {L"inactiveborder", 11},    {L"inactivecaption", 3},       {L"inactivecaptiontext", 19},
    {L"infobackground", 24},    {L"infotext", 23},             {L"menu", 4},
    {L"menutext", 7},           {L"scrollbar", 0},             {L"threeddarkshadow", 21},
    {L"threedface", 15},        {L"threedhighlight", 20},      {L"threedlightshadow", 22},
    {L"threedshadow", 16},      {L"window", 5},                {L"windowframe", 6},
    {L"windowtext", 8},
};

constexpr int kButtonShadowIndex = 16;

// Folds only A to Z, so the result does not depend on the locale. The rule methods pass selectors
// through it both when storing and when looking up, which makes them match in any ASCII case.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    // An empty pattern would be found again at the same place for ever, because from would not
    // move on. The second test spares the copy when there is nothing to replace.
    if (what.empty() || text.find(what) == std::wstring::npos)
        return;
    std::wstring out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(what, from);
        if (at == std::wstring::npos)
            break;
        // Matches are sought in the old text and the result is built apart, so inserted text is
        // not searched again, even if it contains the pattern.
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    out.append(text, from, std::wstring::npos);
    text.swap(out);
}

} // namespace

CPPHtmlMarkup::CPPHtmlMarkup(const SystemColours& systemColours)
{
    FillTagTable();
    FillEntityTable();
    FillColourTable(systemColours);
    // With a palette of fewer than 17 entries m_disabledColour keeps its initial value.
    if (static_cast<std::size_t>(kButtonShadowIndex) < systemColours.size())
        m_disabledColour = systemColours[kButtonShadowIndex];
    LoadDefaultStyleSheet();
}

CPPHtmlMarkup::~CPPHtmlMarkup() = default;

// Gives each tag name a numeric code and the name of its style rule. Synonyms share a code, as "i"
// and "em" share 2. Code 0 must stay unused, because LookUpTag returns it for an unknown name.
void CPPHtmlMarkup::FillTagTable()
{
    const struct {
        const wchar_t* name;
        int code;
        const wchar_t* style;
    } tags[] = {
        {L"b", 1, L"bold"},           {L"i", 2, L"italic"},         {L"em", 2, L"italic"},
        {L"u", 3, L"underline"},      {L"s", 4, L"strikeout"},      {L"strike", 4, L"strikeout"},
        {L"font", 5, L"font"},        {L"hr", 6, L""},              {L"br", 7, L""},
        {L"\n", 7, L""},              {L"t", 8, L""},               {L"\t", 8, L""},
        {L"left", 9, L"left"},        {L"center", 10, L"center"},   {L"right", 11, L"right"},
        {L"justify", 12, L"justify"}, {L"baseline", 13, L"baseline"}, {L"top", 14, L"top"},
        {L"vcenter", 15, L"vcenter"}, {L"middle", 15, L"vcenter"},  {L"bottom", 16, L"vcenter"},
        {L"bmp", 17, L""},            {L"icon", 18, L""},           {L"ilst", 19, L""},
        {L"string", 20, L""},
    };
    for (const auto& tag : tags)
        m_tags[tag.name] = {tag.code, tag.style};
    // These tags share code 21 and are told apart by their style name, which is the tag name
    // itself.
    for (const wchar_t* name : {L"body", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"code", L"pre", L"big",
                                L"small", L"sub", L"sup"})
        m_tags[name] = {21, name};
    m_tags[L"span"] = {22, L"span"};
    m_tags[L"a"] = {23, L"link"};
}

// The entity for "<" yields two signs because a single one would open a tag when the prepared text
// is scanned; ReadTextRun turns the pair back into one. A ">" outside a tag is ordinary text and
// needs no such care.
void CPPHtmlMarkup::FillEntityTable()
{
    m_entities = {
        {L"&amp;", L"&"},       {L"&bull;", L"\u2022"}, {L"&copy;", L"\u00A9"},  {L"&euro;", L"\u20AC"},
        {L"&gt;", L">"},        {L"&iquest;", L"\u00BF"}, {L"&lt;", L"<<"},      {L"&nbsp;", L" "},
        {L"&para;", L"\u00B6"}, {L"&pound;", L"\u00A3"}, {L"&quot;", L"\""},     {L"&reg;", L"\u00AE"},
        {L"&trade;", L"\u2122"},
    };
}

void CPPHtmlMarkup::FillColourTable(const SystemColours& systemColours)
{
    for (const NamedColour& named : kNamedColours)
        DefineColourName(named.name, named.colour);
    for (const SystemColourName& system : kSystemColours) {
        const auto index = static_cast<std::size_t>(system.index);
        // A palette may be short: positions beyond its end get mid grey, so each system name is
        // still defined.
        DefineColourName(system.name, index < systemColours.size() ? systemColours[index] : 0x808080);
    }
}

void CPPHtmlMarkup::DefineColourName(const std::wstring& name, COLORREF colour)
{
    m_colours[name] = colour;
    // Changes to the colours or the style rules raise the revision, here as in LoadStyleSheet and
    // DefineStyleRule. New code that alters either table must do the same, or the number no longer
    // tells that the contents changed.
    ++m_revision;
}

// While colours are disabled the name is not looked up at all, so even an unknown one gives
// m_disabledColour and not the fallback. The name is used as given, without the lowering that
// selectors get.
COLORREF CPPHtmlMarkup::ColourFromName(const std::wstring& name, COLORREF fallback) const
{
    if (!m_coloursEnabled)
        return m_disabledColour;
    const auto it = m_colours.find(name);
    return it == m_colours.end() ? fallback : it->second;
}

std::wstring CPPHtmlMarkup::DefaultStyleSheet()
{
    static const wchar_t* const lines[] = {
        L"body {font-size: 10pt; color:black; font-family:Verdana}",
        L"p {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}",
        L"h1 {font-size: 14pt; color:black; font-family:Verdana; font-weight:bold}",
        L"h2 {font-size: 13pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
        L"h3 {font-size: 12pt; color:#ff9900; font-family:Arial; font-weight:bold}",
        L"h4 {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}",
        L"h5 {font-size: 9pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
        L"h6 {font-size: 65%; color:#626262; font-family:Verdana; font-weight:normal}",
        L"pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}",
        L"code {color:#990000; font-family:Arial}",
        L"a:link {text-decoration:none; color:blue}",
        L"a:hover {text-decoration:underline; color:blue}",
        L"sub {font-size:65%; vertical-align:bottom}",
        L"sup {font-size:65%; vertical-align:top}",
        L"big {font-size:125%}",
        L"small {font-size:75%}",
        L".cpp-comment {color:green; font-style:italic}",
    };
    std::wstring text;
    for (const wchar_t* line : lines) {
        text += line;
        text += L"\r\n";
    }
    return text;
}

void CPPHtmlMarkup::LoadDefaultStyleSheet()
{
    const std::wstring text = DefaultStyleSheet();
    // The pointer passed is not null, so LoadStyleSheet parses the text and does not call back
    // here.
    LoadStyleSheet(&text);
}

// Replaces the whole rule set, with the default sheet when the pointer is null. The text is read
// as a selector followed by a body in braces, again and again; at the first missing brace reading
// stops and the rules found so far stay.
void CPPHtmlMarkup::LoadStyleSheet(const std::wstring* sheet)
{
    ++m_revision;
    m_rules.clear();
    if (sheet == nullptr) {
        LoadDefaultStyleSheet();
        return;
    }
    m_styleSheetText = *sheet;
    const std::wstring& text = m_styleSheetText;
    std::size_t p = 0;
    while (p < text.size()) {
        if (!SkipToWord(text, p, false))
            break;
        const std::size_t s = p;
        const wchar_t end = SkipToAny(text, p, L" {");
        if (end == 0)
            break;
        if (p == s)
            continue;
        const std::wstring selector = text.substr(s, p - s);
        // The brace is searched from where the selector ended, so anything between the two is
        // passed over and does not become part of the selector.
        const std::size_t open = text.find(L'{', p);
        if (open == std::wstring::npos)
            break;
        const std::size_t close = text.find(L'}', open + 1);
        if (close == std::wstring::npos)
            break;
        // Moved on before the test for an empty body; otherwise the next round would start inside
        // the rule just read.
        p = close;
        if (close == open + 1)
            continue;
        // The body is stored without its braces: in "b {x}" they stand at 2 and 4, which leaves
        // one character from 3.
        DefineStyleRule(selector, text.substr(open + 1, close - open - 1));
    }
}

void CPPHtmlMarkup::DefineStyleRule(const std::wstring& selector, const std::wstring& body)
{
    ++m_revision;
    // A second rule for the same selector replaces the first one's body as a whole; declarations
    // are not merged.
    m_rules[Lower(selector)] = body;
}

// An unknown selector and a rule with an empty body both come back as an empty text, so the result
// cannot tell them apart.
std::wstring CPPHtmlMarkup::FindStyleRule(const std::wstring& selector) const
{
    const auto it = m_rules.find(Lower(selector));
    return it == m_rules.end() ? std::wstring() : it->second;
}

// Leaves the style as it is when the selector has no rule, and does not report that to the caller.
void CPPHtmlMarkup::ApplyStyleRule(const std::wstring& selector, HtmlStyle& style)
{
    const auto it = m_rules.find(Lower(selector));
    if (it != m_rules.end())
        ApplyStyleText(it->second, style);
}

// Works in two stages, entities first and line characters second. Carriage returns are always
// dropped. Line feeds and tabs become break and tab tags if m_lineBreakMarkup is set; otherwise
// they vanish without leaving a blank, so words on two lines run together.
std::wstring CPPHtmlMarkup::PrepareText(const std::wstring& source) const
{
    // Entities are replaced one after another, each over the result of the
    // ones before ("&amp;lt;" ends as "<<"); a text without "&" has none.
    std::wstring replaced;
    // Points at the source until an entity has to be replaced, so a text without "&" is not copied
    // for this stage.
    const std::wstring* from = &source;
    if (source.find(L'&') != std::wstring::npos) {
        replaced = source;
        for (const auto& [entity, replacement] : m_entities) // ascending key order
            ReplaceAll(replaced, entity, replacement);
        from = &replaced;
    }
    const std::wstring& in = *from;
    // Returns, line feeds and tabs in one pass into a text of its final
    // size: a long text is copied once, not once per kind of character.
    std::size_t size = 0;
    // Counts the final length for the reservation. The 4 and 3 are the lengths of the tags
    // appended in the second loop and must change with them, or the reservation no longer fits the
    // result.
    for (const wchar_t c : in) {
        if (c == L'\r')
            continue;
        if (c == L'\n' || c == L'\t')
            size += m_lineBreakMarkup ? (c == L'\n' ? 4 : 3) : 0;
        else
            ++size;
    }
    std::wstring text;
    text.reserve(size);
    std::size_t span = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const wchar_t c = in[i];
        if (c != L'\r' && c != L'\n' && c != L'\t')
            continue;
        // span is the first character not yet copied, so the whole stretch before a special
        // character goes over in one append.
        text.append(in, span, i - span);
        span = i + 1;
        if (c != L'\r' && m_lineBreakMarkup)
            text += c == L'\n' ? L"<br>" : L"<t>";
    }
    // When the text ends in a special character span equals its size, and this appends nothing.
    text.append(in, span, std::wstring::npos);
    return text;
}

// Looks for "<" followed by the name, from pos on, and moves pos to the sign, or to the text's end
// when it returns false. What follows the name is not checked, so searching for "t" also stops at
// a table tag.
bool CPPHtmlMarkup::FindTagStart(const std::wstring& text, std::size_t& pos, const std::wstring& name)
{
    const std::wstring pattern = L"<" + name;
    std::size_t from = pos;
    while (from < text.size()) {
        const std::size_t n = text.find(pattern, from);
        if (n == std::wstring::npos)
            break;
        // A sign right behind another is the second half of an escaped pair. In "a<<b" a search
        // for "b" matches at 2, sees the sign at 1 and goes on from 4.
        if (n > 0 && text[n - 1] == L'<') {
            from = n + 2;
            continue;
        }
        pos = n;
        return true;
    }
    pos = text.size();
    return false;
}

// Remembers the last search so that many "<" without a ">" do not each read the text to its end.
// The text is recognised by its size alone, so a TagScan must stay with one text: another of equal
// length would get the old answer.
std::size_t CPPHtmlMarkup::TagScan::NextClose(const std::wstring& text, std::size_t from)
{
    // The ">" found last is the next one for every position from where the
    // search began up to it; with none found, for every later position.
    if (m_looked && m_size == text.size() && from >= m_from && (m_close == std::wstring::npos || from <= m_close))
        return m_close;
    // Without the limit, a start beyond the end would make the subtraction in the step count wrap
    // around.
    from = std::min(from, text.size());
    m_looked = true;
    m_size = text.size();
    m_from = from;
    m_close = text.find(L'>', from);
    // Counts the characters read, the ">" included: from 3 to a sign at 7 makes 5.
    m_steps += (m_close == std::wstring::npos ? text.size() : m_close + 1) - from;
    return m_close;
}

// Expects pos at a "<" and returns what lies between it and the next ">", leaving pos behind that.
// With no ">" or nothing in between, the result is empty and pos moves one character on, so the
// "<" disappears and what follows is read as text.
std::wstring CPPHtmlMarkup::ReadTagBody(const std::wstring& text, std::size_t& pos, TagScan& scan)
{
    const std::size_t close = scan.NextClose(text, pos + 1);
    if (close != std::wstring::npos && close > pos + 1) {
        std::wstring body = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return body;
    }
    pos += 1;
    return {};
}

// Returns the text up to the next tag, and that tag's body in tagBody: "ab<b>c" gives "ab" with
// body "b" and pos 5, then "c" with no body. Run and body can both be empty before the end, as at
// an unclosed tag, so a loop must test pos against the text's size and not the results. Each call
// before the end moves pos forward.
std::wstring CPPHtmlMarkup::ReadTextRun(const std::wstring& text, std::size_t& pos, std::wstring& tagBody,
                                        TagScan& scan)
{
    tagBody.clear();
    if (pos >= text.size()) {
        pos = text.size();
        return {};
    }
    std::size_t lt = text.find(L'<', pos);
    if (lt == std::wstring::npos)
        lt = text.size();
    std::wstring run = text.substr(pos, lt - pos);
    pos = lt;
    if (pos >= text.size())
        return run;
    if (pos + 1 < text.size() && text[pos + 1] != L'<') {
        tagBody = ReadTagBody(text, pos, scan);
        return run;
    }
    // Reached by a doubled sign or by a single one as the last character; either gives one literal
    // "<", and the limit on pos serves the second case. The run ends here even though no tag
    // follows: "a<<b" comes back as "a<" and then "b".
    run += L'<';
    pos = std::min(pos + 2, text.size());
    return run;
}

// Takes the name by value because the leading slash is cut off before the lookup. closing is set
// even if the name turns out to be unknown and the result is 0.
int CPPHtmlMarkup::LookUpTag(std::wstring name, std::wstring& styleName, bool& closing) const
{
    styleName.clear();
    closing = !name.empty() && name[0] == L'/';
    if (closing)
        name.erase(0, 1);
    const auto it = m_tags.find(name);
    if (it == m_tags.end())
        return 0;
    styleName = it->second.styleName;
    return it->second.code;
}

// Cuts the body at its first blank or "=", leaves the name in it and returns the rest. Only blanks
// are skipped, so "font color=red" returns "color=red" while "b=1" returns "=1" with its sign.
std::wstring CPPHtmlMarkup::SplitTagBody(std::wstring& body)
{
    const std::size_t at = body.find_first_of(L" =");
    if (at == std::wstring::npos)
        return {};
    std::size_t rest = at;
    while (rest < body.size() && body[rest] == L' ')
        ++rest;
    // Copied out first, since the resize below cuts this part off.
    std::wstring attributes = body.substr(rest);
    body.resize(at);
    return attributes;
}

// Puts the current style back to the HtmlStyle defaults, except for the size and the two table
// values, which are carried across the assignment. The stack is not touched, so a later closing
// tag can still bring back a style saved earlier.
void CPPHtmlMarkup::ResetStyle()
{
    const HtmlStyle defaults;
    HtmlStyle& s = m_style;
    const int width = s.width, height = s.height, v1 = s.tableValue1, v2 = s.tableValue2;
    s = defaults;
    s.width = width;
    s.height = height;
    s.tableValue1 = v1;
    s.tableValue2 = v2;
}

// The caller must set m_style.tagName before the call: an opening tag saves it with the style, and
// a closing tag is compared with it. An opening tag has to be pushed before its own changes are
// made to m_style, because the saved copy is what the closing tag restores. Returns whether the
// stack changed.
bool CPPHtmlMarkup::PushOrPopStyle(bool closing)
{
    if (!closing) {
        // Openings beyond the limit are counted but not saved. Without the count, their closing
        // tags would pop styles that belong to outer tags.
        if (m_styleStack.size() >= kMaxStyleDepth) {
            ++m_stylesOverLimit;
            return false;
        }
        m_styleStack.push_back(m_style);
        m_deepestStyle = std::max(m_deepestStyle, m_styleStack.size());
        return true;
    }
    // The latest openings are the unsaved ones, so closings use them up first, whatever their
    // names: after two openings over the limit, two closings are absorbed and the third can pop.
    if (m_stylesOverLimit > 0) {
        --m_stylesOverLimit;
        m_style.tagName.clear();
        return false;
    }
    bool popped = false;
    // Only the top entry is compared. With "b" and then "i" open, closing "b" restores nothing;
    // closing "i" does.
    if (!m_styleStack.empty() && m_styleStack.back().tagName == m_style.tagName) {
        m_style = m_styleStack.back();
        m_styleStack.pop_back();
        popped = true;
    }
    // A restored record still carries the name it was pushed under; clearing it keeps that name
    // from passing as the current tag's.
    m_style.tagName.clear();
    return popped;
}
