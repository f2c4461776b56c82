/*
 * Lays out and paints HTML-like markup by walking it twice with the same code. PrepareAndMeasure
 * runs the measuring pass, which fills the line records in m_lines; Draw runs the drawing pass,
 * which reads those records by line index to align, justify and place what it draws. Measuring
 * must therefore come first, and both passes have to break lines at the same places. A drawing
 * walk also records its painter calls, so that a later Draw with an equal key can replay them. The
 * link areas it collects then serve hit tests and clicks.
 */
#include "controls/html/PPHtmlDrawer.h"

#include "geo/base/StringTable.h"
#include "platform/qt/DesktopUrl.h"
#include "platform/qt/QtBridge.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QUrl>
#include <algorithm>

namespace {

// The Windows system colour indices 0..28 taken from the application's
// palette when the drawer is made.
CPPHtmlMarkup::SystemColours PaletteColours()
{
    const QPalette palette = QGuiApplication::palette();
    const auto c = [&](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return FromQColor(palette.color(group, role));
    };
    const QPalette::ColorGroup on = QPalette::Active;
    const QPalette::ColorGroup off = QPalette::Inactive;
    // Indices 25 to 28 are not assigned below and keep this mid grey.
    CPPHtmlMarkup::SystemColours colours(29, 0x808080);
    colours[0] = c(on, QPalette::Mid);              // scroll bar
    colours[1] = c(on, QPalette::Window);           // desktop background
    colours[2] = c(on, QPalette::Highlight);        // active caption
    colours[3] = c(off, QPalette::Mid);             // inactive caption
    colours[4] = c(on, QPalette::Window);           // menu
    colours[5] = c(on, QPalette::Base);             // window
    colours[6] = c(on, QPalette::Shadow);           // window frame
    colours[7] = c(on, QPalette::WindowText);       // menu text
    colours[8] = c(on, QPalette::Text);             // window text
    colours[9] = c(on, QPalette::HighlightedText);  // caption text
    colours[10] = c(on, QPalette::Mid);             // active border
    colours[11] = c(off, QPalette::Mid);            // inactive border
    colours[12] = c(on, QPalette::Dark);            // application workspace
    colours[13] = c(on, QPalette::Highlight);
    colours[14] = c(on, QPalette::HighlightedText);
    colours[15] = c(on, QPalette::Button);          // button face
    colours[16] = c(on, QPalette::Dark);            // button shadow
    colours[17] = c(QPalette::Disabled, QPalette::Text); // grey text
    colours[18] = c(on, QPalette::ButtonText);
    colours[19] = c(off, QPalette::WindowText);     // inactive caption text
    colours[20] = c(on, QPalette::Light);           // button highlight
    colours[21] = c(on, QPalette::Shadow);          // 3-D dark shadow
    colours[22] = c(on, QPalette::Midlight);        // 3-D light
    colours[23] = c(on, QPalette::ToolTipText);
    colours[24] = c(on, QPalette::ToolTipBase);
    return colours;
}

// Bounds the width cache and the prepared-text cache of a font. A full cache is emptied as a
// whole, which costs measuring or preparing the texts again but changes no result.
constexpr std::size_t kMaxCachedWidths = 65536;

int CountBlanks(const std::wstring& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), L' '));
}

// A line may end after one of these characters: FitText leaves the character on the upper line,
// unless it is white space and gets trimmed.
bool IsBreakChar(wchar_t c)
{
    return c == L' ' || c == L'-' || c == L'.' || c == L',' || c == L'!' || c == L':' || c == L';' || c == L')' ||
           c == L'}' || c == L']' || c == L'?';
}

// White space around a line break belongs to neither line: it is cut from the end of the upper one
// and from the start of the rest.
bool IsWhite(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

} // namespace

CPPHtmlDrawer::CPPHtmlDrawer()
    : CPPHtmlMarkup(PaletteColours())
{
    SetImageShadow(4, 4, 50, 1, 7, 7);
}

CPPHtmlDrawer::~CPPHtmlDrawer() = default;

// ---------------------------------------------------------------------------
// Entry points

QSize CPPHtmlDrawer::PrepareAndMeasure(QPainter& painter, const std::wstring* text)
{
    // The painter is borrowed for this call and reset to null on both ways out. Outside a pass
    // there is no device, and LogPixelsY falls back to 96.
    m_dc = &painter;
    // Operations recorded for the previous markup must go: the markup is not part of the paint
    // key, so a stale recording could otherwise match and be replayed.
    m_paint = {};
    SetTextJustification(0, 0);
    m_markup = text == nullptr ? std::wstring() : PrepareText(*text);
    m_lines.clear();
    m_linkAreas.clear();
    m_animations.clear();
    m_tables.clear();
    if (m_markup.empty()) {
        m_dc = nullptr;
        return {0, 0};
    }
    m_pass = 1;
    // The width is the wrapping limit, with 0 meaning that text is not wrapped. The height is
    // unknown before the walk and is not used as a limit.
    const QSize size = DrawDocument(QRect(0, 0, m_maxWidth, 0));
    m_dc = nullptr;
    // Markup that takes up no room is dropped, which makes Draw return at once.
    if (size.width() == 0 && size.height() == 0)
        m_markup.clear();
    // Content that cannot be wrapped may come out wider than the limit, so the result is cut to
    // it: with a limit of 200 and content 260 wide, the caller gets 200 + 1.
    const int width = m_maxWidth != 0 ? std::min(size.width(), m_maxWidth) : size.width();
    return {width + 1, size.height() + 1};
}

// Replays the last recording when nothing in its key has changed, and otherwise walks the markup
// and records anew. The rectangle places the content; wrapping still follows the measured maximum
// width.
void CPPHtmlDrawer::Draw(QPainter& painter, const QRect& rect)
{
    if (m_markup.empty())
        return;
    if (CanRepaint(painter, rect)) {
        Repaint(painter);
        return;
    }
    m_paint = {};
    m_dc = &painter;
    m_pass = 0;
    m_recording = true;
    DrawDocument(rect);
    // The walk clears m_recording when it meets a table or an image. The operations gathered so
    // far are then only part of the picture and are thrown away, so such a document is walked at
    // every Draw.
    if (m_recording) {
        m_paint.valid = true;
        m_paint.key = KeyOf(painter, rect);
        m_paint.linkAreas = m_linkAreas;
        m_paint.style = m_style;
    } else {
        m_paint = {};
    }
    m_recording = false;
    // Back to the measuring state, which is what holds between calls to Draw.
    m_pass = 1;
    m_dc = nullptr;
}

// Gathers the values outside the markup that change what a walk paints. The hovered link is among
// them because its text takes the a:hover rule instead of a:link. Anything new that affects
// painting has to be added here, or Repaint shows an outdated picture.
CPPHtmlDrawer::PaintKey CPPHtmlDrawer::KeyOf(const QPainter& painter, const QRect& rect) const
{
    const QPaintDevice* device = painter.device();
    return {rect,
            m_maxWidth,
            m_tabStep,
            m_hoveredLink,
            Revision(),
            device != nullptr ? device->logicalDpiX() : 0,
            device != nullptr ? device->logicalDpiY() : 0};
}

bool CPPHtmlDrawer::CanRepaint(const QPainter& painter, const QRect& rect) const
{
    // The layout observer wants the walk's pieces: it always gets a walk.
    return m_paint.valid && !m_observer.lineStart && !m_observer.piece && m_paint.key == KeyOf(painter, rect);
}

void CPPHtmlDrawer::Repaint(QPainter& painter)
{
    // The same calls in the same order as the walk made them.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const PaintOp& op : m_paint.ops) {
        switch (op.kind) {
        // Font, pen and background stay in force for the operations after this one, up to the next
        // Select, so the operations cannot be reordered or skipped one by one.
        case PaintOp::Select:
            painter.setFont(op.font);
            painter.setPen(op.colour);
            painter.setBackgroundMode(op.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
            painter.setBackground(op.background);
            break;
        case PaintOp::Fill:
            painter.fillRect(op.rect, op.colour);
            break;
        case PaintOp::Glyphs:
            painter.drawGlyphRun(op.rect.topLeft(), op.glyphs);
            break;
        case PaintOp::Text:
            painter.drawStaticText(op.rect.topLeft(), op.text);
            break;
        case PaintOp::Line:
            m_drawManager.DrawStyledLine(painter, op.rect.left(), op.rect.top(), op.rect.right(), op.rect.bottom(),
                                         op.lineColour, 1, op.lineWidth);
            break;
        }
    }
    painter.restore();
    // A replay leaves the same link areas and final style behind as the walk did, so LinkAreaAt
    // answers alike after either.
    m_linkAreas = m_paint.linkAreas;
    m_style = m_paint.style;
}

void CPPHtmlDrawer::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int width)
{
    if (m_recording) {
        PaintOp op;
        op.kind = PaintOp::Line;
        // The rectangle serves as a pair of end points. setCoords keeps them as given and right()
        // and bottom() return them unchanged, so a line from 10 to 50 replays to 50; building the
        // rectangle from a width of 40 would give 49.
        op.rect.setCoords(x1, y1, x2, y2);
        op.lineColour = colour;
        op.lineWidth = width;
        m_paint.ops.push_back(std::move(op));
    }
    m_drawManager.DrawStyledLine(*m_dc, x1, y1, x2, y2, colour, 1, width);
}

// One walk, for either pass. The markup is cut at its outer tables: the text between them goes to
// DrawTextBlock and each table to DrawTable. The blocks are stacked, so the result is the widest
// block and the sum of the heights. Only the drawing pass moves the rectangle's top down, since
// measuring needs heights but no positions.
QSize CPPHtmlDrawer::DrawDocument(const QRect& rect)
{
    // Link areas are recorded anew by every pass: a tip that repaints
    // while it stays up keeps one list of the size of its links.
    m_linkAreas.clear();
    // The drawing pass must keep these lists: it reads the line records by index, and clearing
    // them would lose the measured layout.
    if (Measuring()) {
        m_lines.clear();
        m_animations.clear();
    }
    // Counting restarts with every pass, so that a line or link has the same number in both.
    // Counters that start at -1 are raised before use: the first link becomes number 0.
    m_lineIndex = 0;
    m_tableCounter = -1;
    m_tableDepth = 0;
    m_tableSteps = 0;
    m_linkCounter = -1;
    m_animationCounter = -1;
    ClearStyleStack();
    ResetStyle();
    // The body rule has to be applied before the first font is selected, since it can change the
    // defaults that ResetStyle has just set.
    ApplyStyleRule(L"body", m_style);

    m_dc->save();
    m_dc->setRenderHint(QPainter::TextAntialiasing, true);
    m_dc->setRenderHint(QPainter::Antialiasing, false);
    SelectStyleFont();

    QRect r = rect;
    int width = 0;
    int height = 0;
    const HtmlTableTags tags(m_markup);
    std::size_t p = 0;
    while (p < m_markup.size()) {
        const std::size_t table = tags.Next(HtmlTableTags::Table, p);
        const bool found = table < m_markup.size();
        if (table > p) {
            const QSize block = DrawTextBlock(std::wstring_view(m_markup).substr(p, table - p), r);
            width = std::max(width, block.width());
            height += block.height();
            if (!Measuring())
                r.setTop(r.top() + block.height());
        }
        if (!found) {
            p = m_markup.size();
            break;
        }
        const std::size_t end = tags.FindTableEnd(table);
        if (!Measuring())
            m_recording = false; // tables are painted by the walk
        const QSize size = DrawTable(m_markup.substr(table, end - table), r);
        width = std::max(width, size.width());
        height += size.height();
        if (!Measuring())
            r.setTop(r.top() + size.height());
        // At least one character is consumed even if no end beyond the table's start is found, so
        // the loop cannot stand still.
        p = std::max(end, table + 1);
    }

    m_tableSteps += tags.Steps();
    m_dc->restore();
    ClearStyleStack();
    // No font is selected outside a walk: TextWidth then returns 0 and SelectedFontHeight answers
    // from the style.
    m_font = nullptr;
    return {width, height};
}


// ---------------------------------------------------------------------------
// Fonts and text

void CPPHtmlDrawer::SelectStyleFont()
{
    // Finds or creates the cached font for m_style and copies its metrics into the members the
    // layout reads. Every change to the font, colour or background fields of m_style needs this
    // call afterwards, or text is still measured and drawn in the previous style.
    const HtmlStyle& s = m_style;
    const int height = ClampFontHeight(s.fontHeight);
    // A weight of 0 or less means unspecified and becomes 400, the normal weight. Other values are
    // brought into 1..1000, the range QFont accepts.
    const int weight = s.weight <= 0 ? 400 : std::clamp(s.weight, 1, 1000);
    // The key is built in a kept string: a walk selects a font at every
    // style tag.
    std::wstring& key = m_fontKey;
    // The key joins face, height, weight and flags: Arial at 13 pixels, weight 700, italic and
    // underlined gives "Arial|13|700|3", where 3 is 1 for italic plus 2 for underline. Colours are
    // left out because they do not affect the metrics.
    key.clear();
    const std::wstring& face = s.faceName;
    key.append(face, 0, std::min(face.size(), kMaxFaceName)); // ClampFaceName without a copy
    const auto appendNumber = [&key](int value) {
        // The digits come out lowest first and are appended backwards. Twelve places are enough
        // for the ten digits of a 32-bit value.
        wchar_t digits[12];
        int n = 0;
        unsigned v = static_cast<unsigned>(value);
        do {
            digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0)
            key += digits[--n];
    };
    key += L'|';
    appendNumber(height);
    key += L'|';
    appendNumber(weight);
    key += L'|';
    key += static_cast<wchar_t>(L'0' + (s.italic ? 1 : 0) + (s.underline ? 2 : 0) + (s.strikeOut ? 4 : 0));
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        QFont font(ToQString(ClampFaceName(face)));
        font.setPixelSize(height);
        font.setWeight(static_cast<QFont::Weight>(weight));
        font.setItalic(s.italic != 0);
        font.setUnderline(s.underline != 0);
        font.setStrikeOut(s.strikeOut != 0);
        // Metrics are taken for the painter's device, so that widths match what this device will
        // draw.
        QFontMetrics metrics(font, m_dc->device());
        const int ascent = metrics.ascent();
        const int fontHeight = metrics.height();
        const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
        it = m_fonts.emplace(key, FontEntry{font, metrics, ascent, fontHeight, blank, {}, WordShaper(font), {}}).first;
    }
    m_font = &it->second;
    m_ascent = m_font->ascent;
    m_fontHeight = m_font->height;
    m_blankWidth = m_font->blankWidth;
    // The measuring pass paints nothing: the painter's state is the
    // drawing pass's business.
    if (Measuring())
        return;
    m_dc->setFont(m_font->font);
    m_dc->setPen(ToQColor(s.textColour));
    m_dc->setBackgroundMode(s.backgroundMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
    m_dc->setBackground(ToQColor(s.backgroundColour));
    // Recorded even when only a colour changed, because a replay knows nothing of m_style and
    // depends on this entry for the whole text state.
    if (m_recording) {
        PaintOp op;
        op.kind = PaintOp::Select;
        op.font = m_font->font;
        op.colour = ToQColor(s.textColour);
        op.opaque = s.backgroundMode == 2;
        op.background = ToQColor(s.backgroundColour);
        m_paint.ops.push_back(std::move(op));
    }
}

int CPPHtmlDrawer::LogPixelsY() const
{
    return m_dc != nullptr && m_dc->device() != nullptr ? m_dc->device()->logicalDpiY() : 96;
}

int CPPHtmlDrawer::SelectedFontHeight() const
{
    return m_font != nullptr ? m_fontHeight : m_style.fontHeight;
}

int CPPHtmlDrawer::SelectedXHeight() const
{
    // The height of the extent of "x": the font's cell height.
    return SelectedFontHeight();
}

int CPPHtmlDrawer::TextWidth(const std::wstring& text, Words words) const
{
    if (m_font == nullptr || text.empty())
        return 0;
    auto& widths = m_font->widths;
    const auto it = widths.find(text);
    if (it != widths.end())
        return it->second;
    if (widths.size() >= kMaxCachedWidths)
        widths.clear();
    // From the words' glyphs, which the drawing pass then draws without
    // shaping them again; a part of a word is measured whole, so that it
    // is not kept as a word.
    int width = 0;
    if (words == Words::Whole || !m_font->words.Width(text, width))
        width = m_font->metrics.horizontalAdvance(ToQString(text));
    widths.emplace(text, width);
    return width;
}

// Hands the shaper the words from the given position up to the next change of style and returns
// where it stopped, so that the caller does not announce them twice. For "one<br>two<b>" from 0 it
// passes "one" and "two" and returns 10, the position of "<b>". Stopping too early does no harm:
// the caller asks again at the next run.
std::size_t CPPHtmlDrawer::ExpectWords(const std::wstring& text, std::size_t from) const
{
    // The text up to the first tag other than a line break or a tab is in
    // the font of its start.
    std::size_t p = from;
    while (p < text.size()) {
        const std::size_t open = std::min(text.find(L'<', p), text.size());
        if (open > p)
            m_font->words.Expect(std::wstring_view(text).substr(p, open - p));
        if (open == text.size())
            return open;
        const std::wstring_view tag = std::wstring_view(text).substr(open);
        if (tag.starts_with(L"<br>"))
            p = open + 4;
        else if (tag.starts_with(L"<t>"))
            p = open + 3;
        else
            return open;
    }
    return p;
}

std::size_t CPPHtmlDrawer::ShapingLayouts() const
{
    std::size_t layouts = 0;
    for (const auto& [key, entry] : m_fonts)
        layouts += entry.words.Layouts();
    return layouts;
}

// Spreads extra pixels over a number of blanks, the remainder going one pixel each to the first
// ones: 7 pixels over 3 blanks widen them by 3, 2 and 2. Without blanks justification is off,
// which also keeps the divisions by m_justifyBreaks from dividing by zero.
void CPPHtmlDrawer::SetTextJustification(int extra, int breaks)
{
    m_justifyExtra = breaks > 0 ? extra : 0;
    m_justifyBreaks = breaks > 0 ? breaks : 0;
    m_justifyDone = 0;
}

int CPPHtmlDrawer::JustifiedWidth(const std::wstring& text) const
{
    int width = TextWidth(text);
    if (m_justifyBreaks == 0)
        return width;
    // Counts on a copy: this is a preview of the width, and DrawTextPiece advances the real
    // counter. It has to be called before the piece is drawn, or the remainder pixels would be
    // counted from the wrong blank.
    int done = m_justifyDone;
    for (const wchar_t c : text) {
        if (c != L' ')
            continue;
        width += m_justifyExtra / m_justifyBreaks + (done < m_justifyExtra % m_justifyBreaks ? 1 : 0);
        ++done;
    }
    return width;
}

void CPPHtmlDrawer::DrawPlainText(int x, int y, const std::wstring& text)
{
    // Glyphs already shaped while measuring are drawn directly. When the shaper does not take the
    // text, a prepared static text from the font's own cache is used, which keeps its layout for
    // later draws.
    QGlyphRun glyphs;
    if (m_font->words.Shape(text, glyphs)) {
        m_dc->drawGlyphRun(QPointF(x, y), glyphs);
        if (m_recording) {
            PaintOp op;
            op.kind = PaintOp::Glyphs;
            // Only the top left corner matters to the replay; the size stays 0. The glyphs can be
            // moved into the operation because they have been drawn by now.
            op.rect = QRect(x, y, 0, 0);
            op.glyphs = std::move(glyphs);
            m_paint.ops.push_back(std::move(op));
        }
        return;
    }
    auto& texts = m_font->texts;
    auto it = texts.find(text);
    if (it == texts.end()) {
        if (texts.size() >= kMaxCachedWidths)
            texts.clear();
        QStaticText prepared(ToQString(text));
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(QTransform(), m_font->font);
        it = texts.emplace(text, std::move(prepared)).first;
    }
    m_dc->drawStaticText(QPoint(x, y), it->second);
    if (m_recording) {
        PaintOp op;
        op.kind = PaintOp::Text;
        op.rect = QRect(x, y, 0, 0);
        // The operation holds its own QStaticText, so clearing the cache later does not affect the
        // recording.
        op.text = it->second;
        m_paint.ops.push_back(std::move(op));
    }
}

void CPPHtmlDrawer::DrawTextPiece(int x, int y, const std::wstring& text)
{
    // The background is filled before the text, and over the justified width, so that widened
    // blanks are covered too.
    if (m_style.backgroundMode == 2) {
        const QRect box(x, y, JustifiedWidth(text), m_fontHeight);
        m_dc->fillRect(box, ToQColor(m_style.backgroundColour));
        if (m_recording) {
            PaintOp op;
            op.kind = PaintOp::Fill;
            op.rect = box;
            op.colour = ToQColor(m_style.backgroundColour);
            m_paint.ops.push_back(std::move(op));
        }
    }
    if (m_justifyBreaks == 0) {
        DrawPlainText(x, y, text);
        return;
    }
    // Each blank is widened by its share of the extra space.
    std::size_t from = 0;
    // The comparison includes the end of the text: after a trailing blank, from equals the size,
    // the search finds nothing and the loop leaves. Words are drawn one by one and blanks are just
    // skipped over, each by its own widened width.
    while (from <= text.size()) {
        std::size_t blank = text.find(L' ', from);
        const std::size_t end = blank == std::wstring::npos ? text.size() : blank;
        if (end > from) {
            const std::wstring word = text.substr(from, end - from);
            DrawPlainText(x, y, word);
            x += TextWidth(word);
        }
        if (blank == std::wstring::npos)
            break;
        x += m_blankWidth + m_justifyExtra / m_justifyBreaks +
             (m_justifyDone < m_justifyExtra % m_justifyBreaks ? 1 : 0);
        ++m_justifyDone;
        from = blank + 1;
    }
}

void CPPHtmlDrawer::Transform(std::wstring& text) const
{
    // Applied to a run before it is measured, in both passes, because changed case changes widths
    // and can change the length. Mode 3 lowers everything and then raises the letters a to z at
    // the start of the run or after a blank: "HELLO wORLD" becomes "Hello World".
    switch (m_style.textTransform) {
    case 1:
        text = FromQString(ToQString(text).toUpper());
        break;
    case 2:
        text = FromQString(ToQString(text).toLower());
        break;
    case 3: {
        text = FromQString(ToQString(text).toLower());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] >= L'a' && text[i] <= L'z' && (i == 0 || text[i - 1] == L' '))
                text[i] = static_cast<wchar_t>(text[i] - L'a' + L'A');
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Text blocks

QSize CPPHtmlDrawer::DrawTextBlock(std::wstring_view block, const QRect& rect)
{
    // A "<" left open at the block's end is shown as text: without a second
    // one it would swallow the "<" of the closing body tag.
    std::size_t open = 0;
    // Counts the "<" characters at the end. Two in a row stand for one shown character, so only an
    // odd count leaves one open: "a<" is closed with "<</body>", while "a<<" takes the plain
    // closing tag.
    while (open < block.size() && block[block.size() - 1 - open] == L'<')
        ++open;
    // Built at its final size: the block can be the whole of a long text.
    const std::wstring_view head = L"<body>";
    const std::wstring_view tail = open % 2 != 0 ? L"<</body>" : L"</body>";
    std::wstring text;
    text.reserve(head.size() + block.size() + tail.size());
    text.append(head).append(block).append(tail);
    m_area = rect;
    m_areaLeft = rect.left();
    // One past the last pixel column, which makes right minus left the full width; QRect::right()
    // would be one less.
    m_areaRight = rect.left() + rect.width();
    const int k = rect.width();
    // The drawing pass wraps at the measured width: drawn in a wider
    // rectangle it still breaks the lines where the measuring pass did.
    const int wrapWidth = (!Measuring() && m_maxWidth > 0) ? std::min(k, m_maxWidth) : k;
    // Lines are numbered through the whole document, so the correction for percentages at the end
    // needs to know where this block began.
    const int firstLine = m_lineIndex;
    int widest = 0;
    int x = StartLine(m_areaLeft);
    int y = rect.top();
    int lineStart = x;
    // What the current line still has to draw: its blanks and its unjustified width. Both go down
    // with each piece, so that a line made of several runs shares out its extra space correctly.
    int spacesLeft = m_line.spaces;
    int widthLeft = m_line.width;
    std::size_t q = 0;
    // The measuring pass hands the shaper the words up to the next change
    // of style in one go: shaped together they cost a layout, not one for
    // every line.
    std::size_t expected = 0;
    TagScan scan;
    while (q < text.size()) {
        const std::size_t runStart = q;
        std::wstring name;
        std::wstring run = ReadTextRun(text, q, name, scan);
        const std::wstring attributes = SplitTagBody(name);
        if (!run.empty()) {
            // Under a text transform the words in the markup are not the ones that will be
            // measured, so announcing them would shape words nobody asks for.
            if (Measuring() && runStart >= expected && m_style.textTransform == 0 && m_font != nullptr)
                expected = ExpectWords(text, runStart);
            Transform(run);
            // Each round puts one line's worth of the run in place. The loop ends because FitText
            // either takes something or, on a line already begun, takes nothing and causes a new
            // line, where it takes at least one character.
            while (!run.empty()) {
                SetTextJustification(0, 0);
                const int yt = TextTop(y, m_fontHeight);
                const int space = m_areaLeft + k - x;
                // Wrapping counts from the line's start, which the drawing
                // pass moves by the alignment: both passes see the same
                // room and break at the same places.
                const int wrapSpace = wrapWidth - (x - lineStart);
                bool wraps = false;
                int cx = 0;
                if (m_maxWidth != 0 && wrapWidth != 0) {
                    // Only the part that can fit is measured: a long run
                    // costs one line's worth per line.
                    const std::size_t cap = static_cast<std::size_t>(std::max(wrapSpace, 0)) + 64;
                    // The start is measured whole because it may end inside a word. If it is
                    // already too wide, cx stays 0, which is harmless: cx is read only when the
                    // run does not wrap.
                    if (run.size() > cap && TextWidth(run.substr(0, cap), Words::Whole) > wrapSpace)
                        wraps = true;
                    else
                        wraps = wrapSpace < (cx = TextWidth(run));
                } else {
                    cx = TextWidth(run);
                }
                std::wstring piece;
                int pw = 0;
                if (wraps) {
                    // pw goes in as the room left on the line and comes back as the width of the
                    // piece that was taken.
                    pw = wrapSpace;
                    piece = FitText(run, wrapWidth, pw);
                } else {
                    piece.swap(run);
                    run.clear();
                    pw = cx;
                }
                if (Measuring()) {
                    // The last piece measured decides the alignment of the whole line, and the
                    // blanks are counted for the drawing pass to widen.
                    m_line.alignment = m_style.horizontalAlign;
                    m_line.spaces += CountBlanks(piece);
                } else if (pw != 0) {
                    int n = spacesLeft;
                    int total = widthLeft;
                    // This piece is the rest of the line and ends in white space, which would push
                    // a justified line away from the right edge. It is cut off and the figures
                    // corrected: a 60 pixel piece "ab cd " with 5 pixel blanks leaves a width of
                    // 55 and one blank instead of two.
                    if (pw == total && !piece.empty() && piece.back() == L' ') {
                        std::size_t end = piece.size();
                        while (end > 0 && IsWhite(piece[end - 1]))
                            --end;
                        piece.resize(end);
                        n = CountBlanks(piece);
                        total = total - pw + TextWidth(piece);
                    }
                    // The extra space is worked out anew from what is left. With 200 pixels of
                    // room, 180 of text and 4 blanks the extra is 20. A first piece of 90 pixels
                    // with 2 blanks grows to 100; the next then finds 100 of room, 90 of text and
                    // 2 blanks, so again 5 pixels each.
                    if (m_line.alignment == 3 && m_line.justify)
                        SetTextJustification(space - total, n);
                    widthLeft = total - pw;
                    const int px = JustifiedWidth(piece);
                    AddLinkArea(x, yt, x + px, yt + m_fontHeight);
                    if (m_observer.piece)
                        m_observer.piece(m_lineIndex, piece);
                    DrawTextPiece(x, yt, piece);
                    spacesLeft = n - CountBlanks(piece);
                    // The font is not given an overline, so it is drawn by hand across the
                    // justified width, thicker for bold text.
                    if (m_style.overline)
                        DrawLine(x, yt, x + px, yt, m_style.textColour, m_style.weight >= 700 ? 2 : 1);
                    pw = px;
                }
                x += pw;
                if (!run.empty()) {
                    // Only a line broken by wrapping is justified; one ended by a break tag or by
                    // the end of the block keeps its natural spacing. The flag must be set before
                    // NewLine, which stores the record while measuring.
                    m_line.justify = 1;
                    NewLine(x, y, 1, widest);
                    lineStart = x;
                    spacesLeft = m_line.spaces;
                    widthLeft = m_line.width;
                }
            }
        }
        if (!name.empty()) {
            m_style.tagName.clear();
            bool closing = false;
            const int code = LookUpTag(name, m_style.tagName, closing);
            if (code != 0)
                ApplyTag(code, closing, attributes, x, y, lineStart, spacesLeft, widthLeft, widest);
        }
    }
    // Closes a line that has content. After a final line break x is still at the line's start, and
    // no empty line is added.
    if (x != lineStart) {
        m_line.justify = 0;
        NewLine(x, y, 1, widest);
    }
    SetTextJustification(0, 0);
    const int h = y - rect.top();
    if (Measuring()) {
        // A rule with a percentage width was measured as 1 pixel, so the block is now widened to
        // hold it next to the line's other content. With a widest line of 200, a line of 121
        // pixels with a 50 percent rule needs 121 + 100 = 221.
        for (int i = firstLine; i <= m_lineIndex && i < static_cast<int>(m_lines.size()); ++i) {
            const LineInfo& line = m_lines[static_cast<std::size_t>(i)];
            if (line.percentage != 0)
                widest = std::max(widest, line.width + MulDiv(line.percentage, widest, 100));
        }
    }
    return {widest, h};
}

// Carries out one tag. A tag with a tagName changes the style and is stacked; the others act at
// the current position, in which case x, y and the line figures are updated for the caller to go
// on with.
void CPPHtmlDrawer::ApplyTag(int code, bool closing, const std::wstring& attributes, int& x, int& y, int& lineStart,
                             int& spacesLeft, int& widthLeft, int& widest)
{
    if (!m_style.tagName.empty()) {
        // For a closing tag the style has been dealt with here, so what remains is to select its
        // font. When this fails the tag has no effect.
        if (!PushOrPopStyle(closing))
            return;
        if (!closing) {
            HtmlStyle& s = m_style;
            switch (code) {
            // Doubling makes 400 into 800, and a nested tag stops at 900. The next three cases
            // toggle, so italic inside italic is upright again.
            case 1: s.weight = std::min(s.weight * 2, 900); break;
            case 2: s.italic = !s.italic; break;
            case 3: s.underline = !s.underline; break;
            case 4: s.strikeOut = !s.strikeOut; break;
            case 5: ApplyFontAttributes(attributes); break;
            // Codes 9 to 12 become 0 to 3: left, centred, right and justified, as StartLine reads
            // them.
            case 9: case 10: case 11: case 12: s.horizontalAlign = code - 9; break;
            case 13: s.verticalAlign = 3; break;
            case 14: s.verticalAlign = 0; break;
            case 15: s.verticalAlign = 1; break;
            case 16: s.verticalAlign = 2; break;
            case 21: ApplyStyleRule(s.tagName, s); break;
            case 22: {
                ForEachAttribute(attributes, [&](const std::wstring& attribute, const std::wstring& value) {
                    if (attribute == L"class")
                        ApplyStyleRule(L"." + value, s);
                });
                break;
            }
            case 23: {
                // A link with neither attribute keeps an empty target, which ActivateLink ignores.
                // If both are given, the later one wins.
                s.linkKind = 2;
                s.linkTarget.clear();
                ForEachAttribute(attributes, [&](const std::wstring& attribute, const std::wstring& value) {
                    if (attribute == L"href") {
                        s.linkKind = 1;
                        s.linkTarget = value;
                    } else if (attribute == L"msg") {
                        s.linkKind = 2;
                        s.linkTarget = value;
                    }
                });
                ++m_linkCounter;
                ApplyStyleRule(m_linkCounter == m_hoveredLink ? L"a:hover" : L"a:link", s);
                break;
            }
            default:
                break;
            }
        }
        SelectStyleFont();
        return;
    }
    const auto count = [&](int low) {
        // The first character of the attributes is skipped and the rest read as a number. No
        // attributes means 1; the lower limit is 1 for line breaks and 0 for tabs.
        if (attributes.empty())
            return 1;
        return std::clamp(LengthToPixels(attributes.substr(1), 1, 0), low, kMaxCount);
    };
    switch (code) {
    case 6:
        DrawRule(attributes, x, y);
        break;
    case 7:
        m_line.justify = 0;
        NewLine(x, y, count(1), widest);
        // NewLine has loaded the next line, so the caller's figures for the old one have to be
        // replaced, or the next piece would be justified with them.
        lineStart = x;
        spacesLeft = m_line.spaces;
        widthLeft = m_line.width;
        break;
    case 8:
        if (!Measuring() && m_observer.piece)
            m_observer.piece(m_lineIndex, L"\t");
        AdvanceTab(x, count(0));
        break;
    case 20:
        DrawStringResource(attributes, x, y);
        break;
    case 17:
    case 18:
    case 19:
        if (!Measuring())
            m_recording = false; // images are painted by the walk
        DrawImage(code, attributes, x, y, lineStart, spacesLeft, widthLeft, widest);
        break;
    default:
        break;
    }
}

void CPPHtmlDrawer::ApplyFontAttributes(const std::wstring& attributes)
{
    HtmlStyle& s = m_style;
    ForEachAttribute(attributes, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"face") {
            s.faceName = ClampFaceName(ValueOrDefault(value, s.faceName));
        } else if (name == L"size") {
            s.fontHeight = ClampFontHeight(LengthToPixels(value, s.fontHeight, 1));
        } else if (name == L"color") {
            // When colours are disabled, the attribute's value is ignored and the text gets the
            // disabled colour.
            s.textColour = ColoursEnabled() ? ParseColour(value, s.textColour) : DisabledColour();
        } else if (name == L"style") {
            ApplyFontFlags(value);
        } else if (name == L"weight") {
            s.weight = ParseFontWeight(value);
        } else if (name == L"bkgnd") {
            if (value == L"transparent" || !ColoursEnabled()) {
                s.backgroundMode = 1;
            } else {
                s.backgroundMode = 2;
                s.backgroundColour = ParseColour(value, s.backgroundColour);
            }
        }
    });
}

void CPPHtmlDrawer::DrawRule(const std::wstring& attributes, int& x, int y)
{
    // Works on a copy, so that the hr rule does not carry over to the text after the line.
    // Attributes on the tag override the rule.
    HtmlStyle rule = m_style;
    rule.borderWidth = 1;
    ApplyStyleRule(L"hr", rule);
    int size = rule.borderWidth;
    COLORREF colour = rule.textColour;
    int width = 100;
    bool percent = true;
    ForEachAttribute(attributes, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"width") {
            width = LengthToPixels(value, 100, 0);
            percent = EndsWithPercent(value);
        } else if (name == L"size") {
            size = LengthToPixels(value, size, 0);
        } else if (name == L"color") {
            colour = ColoursEnabled() ? ParseColour(value, colour) : DisabledColour();
        }
    });
    size = std::clamp(size, 0, kMaxFontHeight);
    width = std::clamp(width, 0, percent ? 100 * kMaxCount : 1000000);
    int pixels = width;
    // The final width is unknown while measuring, so a percentage counts as 1 pixel and is noted
    // in the line record instead. That pixel also moves x off the line's start, without which a
    // block holding just a rule would not close its line. When drawing, 50 percent of a 300 pixel
    // area gives 150.
    if (percent)
        pixels = Measuring() ? 1 : MulDiv(m_areaRight - m_areaLeft, width, 100);
    if (Measuring()) {
        if (percent)
            m_line.percentage = std::min(m_line.percentage + width, 100 * kMaxCount);
        m_line.height = std::max(m_line.height, size + 8);
        m_line.alignment = m_style.horizontalAlign;
    } else {
        DrawLine(x, y + m_line.height / 2, x + pixels, y + m_line.height / 2, colour, size);
    }
    x += pixels;
}

void CPPHtmlDrawer::DrawStringResource(const std::wstring& attributes, int& x, int y)
{
    int id = 0;
    ForEachAttribute(attributes, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"idres")
            id = LengthToPixels(value, id, 0);
        // "iddll" and "srcdll" name strings of other modules: none exist here.
    });
    // A missing id or an empty string takes up no room. Otherwise the text is placed in one piece
    // and is not wrapped.
    if (id <= 0)
        return;
    const std::wstring text = LoadResourceString(static_cast<unsigned>(id));
    if (text.empty())
        return;
    const int width = TextWidth(text);
    if (Measuring())
        m_line.alignment = m_style.horizontalAlign;
    const int yt = TextTop(y, m_fontHeight);
    if (!Measuring()) {
        AddLinkArea(x, yt, x + width, yt + m_fontHeight);
        if (m_observer.piece)
            m_observer.piece(m_lineIndex, text);
        DrawTextPiece(x, yt, text);
    }
    x += width;
}

// ---------------------------------------------------------------------------
// Lines

int CPPHtmlDrawer::StartLine(int x)
{
    if (Measuring()) {
        m_line.alignment = m_style.horizontalAlign;
        m_line.width = m_line.height = m_line.descent = m_line.percentage = m_line.spaces = 0;
        // Makes sure that a record exists at m_lineIndex; NewLine overwrites it with the finished
        // values.
        m_lines.push_back(m_line);
        return x;
    }
    // Loads what was measured for this line. If there is no such record, an empty one is used
    // rather than reading past the end.
    m_line = static_cast<std::size_t>(m_lineIndex) < m_lines.size() ? m_lines[static_cast<std::size_t>(m_lineIndex)]
                                                                     : LineInfo{};
    const int avail = m_areaRight - m_areaLeft;
    // Percentages are resolved against the real width first, because the alignment below needs the
    // full line width. In an area of 200, a line of 120 then starts at 40 when centred and at 80
    // when right-aligned.
    if (m_line.percentage != 0)
        m_line.width += MulDiv(avail, m_line.percentage, 100);
    if (m_line.alignment == 3 && m_line.justify)
        SetTextJustification(avail - m_line.width, m_line.spaces);
    else
        SetTextJustification(0, 0);
    if (m_line.alignment == 1)
        return m_areaLeft + (avail - m_line.width) / 2;
    if (m_line.alignment == 2)
        return m_areaLeft + avail - m_line.width;
    return x;
}

// Ends the current line and begins the next. The order matters: the record is stored under the old
// index and y advances by the old height before StartLine replaces m_line.
void CPPHtmlDrawer::NewLine(int& x, int& y, int count, int& widest)
{
    if (Measuring()) {
        // A line without content is as high as the current font, so that an empty line still takes
        // up room.
        if (m_line.height == 0)
            m_line.height = m_fontHeight;
        widest = std::max(widest, x - m_areaLeft);
        m_line.width = x - m_areaLeft;
        m_line.height += m_line.descent;
        if (static_cast<std::size_t>(m_lineIndex) < m_lines.size())
            m_lines[static_cast<std::size_t>(m_lineIndex)] = m_line;
    } else if (m_observer.lineStart) {
        m_observer.lineStart(m_lineIndex, y);
    }
    ++m_lineIndex;
    y += std::clamp(count, 1, kMaxCount) * m_line.height;
    x = StartLine(m_areaLeft);
}

int CPPHtmlDrawer::TextTop(int y, int textHeight)
{
    // While measuring, the line collects the largest ascent and descent of its texts, and y is
    // returned unchanged since nothing is drawn.
    if (Measuring()) {
        m_line.descent = std::max(m_line.descent, textHeight - m_ascent);
        m_line.height = std::max(m_line.height, m_ascent);
        return y;
    }
    switch (m_style.verticalAlign) {
    case 1: return y + (m_line.height - m_fontHeight) / 2;
    case 2: return y + m_line.height - m_ascent;
    case 3: return y + m_line.height - m_ascent - m_line.descent;
    default: return y;
    }
}

int CPPHtmlDrawer::ObjectTop(int y, int objectHeight)
{
    if (Measuring()) {
        m_line.height = std::max(m_line.height, objectHeight);
        return y;
    }
    // As in TextTop, but an object has no descent: case 3 stands it on the baseline and case 2 on
    // the lower edge of the line.
    switch (m_style.verticalAlign) {
    case 1: return y + (m_line.height - objectHeight) / 2;
    case 2: return y + m_line.height - objectHeight;
    case 3: return y + m_line.height - m_line.descent - objectHeight;
    default: return y;
    }
}

void CPPHtmlDrawer::AdvanceTab(int& x, int count)
{
    const int step = m_tabStep;
    // The second remainder keeps r at 0 or more even when x lies left of the area. With a step of
    // 40 and x at 50, one tab leads to 80 and two to 120; from 80, already on a stop, one tab
    // leads to 120. The step is a divisor and must not be 0.
    const int r = ((x - m_areaLeft) % step + step) % step;
    if (r != 0)
        x += step - r + step * std::max(count - 1, 0);
    else
        x += step * (count == 0 ? 1 : count);
}

std::wstring CPPHtmlDrawer::FitText(std::wstring& text, int lineWidth, int& space)
{
    // The width of a prefix is the sum of its pieces between breaks: each
    // piece is measured once, whatever the number of breaks on the line.
    std::size_t d = 0;
    // d is the break character up to which the text is known to fit, and prefix is the width
    // before it. With 10 pixels per character and 55 of room, "aa bb cc" reaches 20, then 50, and
    // fails at 80: "aa bb" is returned, "cc" stays in text and space becomes 50.
    int prefix = 0;
    for (;;) {
        std::size_t c = d + 1;
        while (c < text.size() && !IsBreakChar(text[c]))
            ++c;
        c = std::min(c, text.size());
        // A prefix longer than the space has pixels plus a margin cannot fit.
        if (c > static_cast<std::size_t>(std::max(space, 0)) + 64)
            break;
        const int width = prefix + TextWidth(text.substr(d, c - d));
        if (width > space)
            break;
        d = c;
        prefix = width;
        if (c >= text.size())
            break;
    }
    std::wstring piece;
    if (d != 0 && d < text.size()) {
        std::size_t end = d + 1;
        std::size_t rest = end;
        while (end > 0 && IsWhite(text[end - 1]))
            --end;
        while (rest < text.size() && IsWhite(text[rest]))
            ++rest;
        piece = text.substr(0, end);
        text.erase(0, rest);
        space = TextWidth(piece);
        return piece;
    }
    if (d != 0) { // everything fitted after all
        piece.swap(text);
        text.clear();
        space = TextWidth(piece);
        return piece;
    }
    // The room equals the full line width only at the start of a line. Elsewhere the word is left
    // for the next line instead of being cut.
    if (lineWidth == space) {
        // Not even the first word fits an empty line: cut it by characters.
        std::size_t low = 1;
        std::size_t high = std::min(text.size(), static_cast<std::size_t>(std::max(space, 0)) + 64);
        // Binary search for the longest start that fits. low begins at 1, so one character is
        // taken even if it is wider than the line, without which the caller would loop for ever.
        // mid is rounded up so that low = mid makes progress.
        while (low < high) {
            const std::size_t mid = (low + high + 1) / 2;
            if (TextWidth(text.substr(0, mid), Words::Whole) <= space)
                low = mid;
            else
                high = mid - 1;
        }
        piece = text.substr(0, low);
        text.erase(0, low);
        space = TextWidth(piece);
        return piece;
    }
    // Nothing fits on the rest of this line: the empty piece with width 0 makes the caller begin a
    // new line and try again there.
    space = 0;
    return piece;
}

int CPPHtmlDrawer::CountChar(const std::wstring& text, wchar_t c)
{
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// ---------------------------------------------------------------------------
// Tables: the scanners the table layout and the document loop share

std::size_t CPPHtmlDrawer::FindTableEnd(const std::wstring& markup, std::size_t pos)
{
    // Builds a tag index for this one call. Code that scans repeatedly keeps a single
    // HtmlTableTags instead, as DrawDocument does.
    return HtmlTableTags(markup).FindTableEnd(pos);
}

std::size_t CPPHtmlDrawer::SkipTableCell(const std::wstring& markup, std::size_t pos)
{
    return HtmlTableTags(markup).SkipTableCell(pos);
}

std::size_t CPPHtmlDrawer::SkipTableRow(const std::wstring& markup, std::size_t pos)
{
    return HtmlTableTags(markup).SkipTableRow(pos);
}

QSize CPPHtmlDrawer::MeasureTableGrid(const std::wstring& table)
{
    return MeasureTableGrid(table, HtmlTableTags(table));
}

// Returns the columns as the width and the rows as the height. A row's columns are the sum of its
// colspans and the widest row counts: cells spanning 2 and 1 make 3 columns, even if another row
// has just two cells. Both figures stop at kMaxTableSide, whatever the markup asks for.
QSize CPPHtmlDrawer::MeasureTableGrid(const std::wstring& table, const HtmlTableTags& tags)
{
    int rows = 0;
    int columns = 0;
    std::size_t p = 0;
    TagScan scan; // the cells' tags, read in order through the table
    while (rows < kMaxTableSide && (p = tags.Next(HtmlTableTags::Row, p)) < table.size()) {
        ++rows;
        const std::size_t rowEnd = tags.SkipTableRow(p);
        std::size_t cell = p + 3;
        int span = 0;
        while ((cell = tags.Next(HtmlTableTags::Cell, cell)) < rowEnd) {
            // Reads with a copy of the position, because SkipTableCell below needs the start of
            // the cell.
            std::size_t q = cell;
            std::wstring body;
            ReadTextRun(table, q, body, scan);
            const std::wstring attributes = SplitTagBody(body);
            int colspan = 1;
            ForEachAttribute(attributes, [&](const std::wstring& name, const std::wstring& value) {
                if (name == L"colspan")
                    colspan = std::clamp(LengthToPixels(value, 1, 0), 1, kMaxTableSide);
            });
            span = std::min(span + colspan, kMaxTableSide);
            cell = std::max(tags.SkipTableCell(cell), cell + 1);
        }
        columns = std::max(columns, span);
        p = std::max(rowEnd, p + 1);
    }
    return {columns, rows};
}

// ---------------------------------------------------------------------------
// Links

void CPPHtmlDrawer::AddLinkArea(int left, int top, int right, int bottom)
{
    if (m_style.linkKind == 0)
        return;
    // A link that wraps or changes style adds several areas with the same number, so hovering over
    // one part restyles the whole link.
    m_linkAreas.push_back({left, top, right, bottom, m_style.linkKind, m_linkCounter, m_style.linkTarget});
}

// Returns an index into m_linkAreas, not a link number, or -1. The edges belong to the area, and
// where two areas touch the earlier one wins.
int CPPHtmlDrawer::LinkAreaAt(QPoint point) const
{
    for (std::size_t i = 0; i < m_linkAreas.size(); ++i) {
        const LinkArea& a = m_linkAreas[i];
        if (a.left <= point.x() && point.x() <= a.right && a.top <= point.y() && point.y() <= a.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Updates the hovered link and tells whether the point is on a link with a target. The handler is
// called only when the link changes, not on each mouse move. A changed link also changes the paint
// key, so the next Draw walks again and shows the hover style.
bool CPPHtmlDrawer::SetLinkCursor(QPoint point)
{
    const int index = LinkAreaAt(point);
    if (index >= 0) {
        const LinkArea& area = m_linkAreas[static_cast<std::size_t>(index)];
        if (area.number != m_hoveredLink) {
            m_hoveredLink = area.number;
            if (m_hoverNotify)
                m_hoverNotify(m_hoveredLink);
        }
        return !area.target.empty();
    }
    // -2 stands for no hovered link. It differs from the link numbers, which count from 0, and
    // from the counter's start value of -1.
    if (m_hoveredLink != -2) {
        m_hoveredLink = -2;
        if (m_hoverNotify)
            m_hoverNotify(-2);
    }
    return false;
}

void CPPHtmlDrawer::ClickAt(QPoint point)
{
    const int index = LinkAreaAt(point);
    if (index >= 0)
        ActivateLink(index);
}

void CPPHtmlDrawer::ActivateLink(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_linkAreas.size())
        return;
    // Copied, because a message handler may cause a new Draw, which replaces m_linkAreas and would
    // leave a reference dangling.
    const LinkArea area = m_linkAreas[static_cast<std::size_t>(index)];
    if (area.target.empty())
        return;
    if (area.kind == 1)
        OpenLinkTarget(area.target);
    else if (area.kind == 2 && m_linkMessage)
        m_linkMessage(area.target);
}

bool CPPHtmlDrawer::OpenLinkTarget(const std::wstring& target)
{
    // Tip texts are made from map data: only web and mail addresses are
    // handed to the desktop, and no command line is ever built.
    if (!IsWebAddress(target))
        return false;
    // In strict mode QUrl does not repair a malformed address but makes it invalid.
    return OpenDesktopUrl(QUrl(ToQString(target), QUrl::StrictMode));
}

// ---------------------------------------------------------------------------
// Resources, animations, shadows

std::wstring CPPHtmlDrawer::LoadResourceString(unsigned id)
{
    return id == 0 ? std::wstring() : LoadStringResource(id);
}

std::wstring CPPHtmlDrawer::LoadResourceStringLine(unsigned id, int line)
{
    const std::wstring text = LoadResourceString(id);
    std::size_t from = 0;
    for (int i = 0; i < line; ++i) {
        const std::size_t lf = text.find(L'\n', from);
        if (lf == std::wstring::npos)
            return {};
        from = lf + 1;
    }
    const std::size_t lf = text.find(L'\n', from);
    return text.substr(from, lf == std::wstring::npos ? std::wstring::npos : lf - from);
}

bool CPPHtmlDrawer::StepAnimations()
{
    bool changed = false;
    for (ImageAnimation& a : m_animations) {
        if (a.frameCount <= 0)
            continue;
        // Each call is one tick: with 3 ticks per frame the picture changes at every third call
        // and returns to frame 0 after the last. The result tells the caller whether anything
        // needs repainting.
        if (++a.tick >= a.ticksPerFrame) {
            a.tick = 0;
            a.frame = a.frame + 1 >= a.frameCount ? 0 : a.frame + 1;
            changed = true;
        }
    }
    return changed;
}

void CPPHtmlDrawer::SetImageShadow(int dx, int dy, int darkness, int gradient, int blurX, int blurY)
{
    m_shadowDx = dx;
    m_shadowDy = dy;
    m_shadowGradient = gradient;
    m_shadowBlurX = blurX;
    m_shadowBlurY = blurY;
    m_shadowDarkness = std::clamp(darkness, 0, 100);
    // Darkness 0 gives white and 100 gives black; 20 gives 255 * 80 / 100 = 204. The clamp above
    // keeps the grey within a byte, so the casts below lose nothing.
    const int grey = MulDiv(255, 100 - m_shadowDarkness, 100);
    m_shadowColour = MakeColour(static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                                static_cast<std::uint8_t>(grey));
}
