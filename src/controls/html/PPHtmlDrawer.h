#pragma once

#include "controls/core/HtmlTableTags.h"
#include "controls/core/PPHtmlMarkup.h"
#include "controls/html/PPDrawManager.h"
#include "controls/html/WordShaper.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QImage;
class QPainter;

// Lays out and draws the small HTML dialect of the map tips into a
// QPainter. Every text is handled in two passes over the same markup: the
// measuring pass (PrepareAndMeasure) computes the size and records every
// line; the drawing pass (Draw) replays the records at a rectangle and keeps
// what it painted, so a repaint at the same rectangle, with the same hovered
// link, style sheet and colours, paints that again without a layout walk.
// Drawing needs a
// measuring pass of the same text first, in a rectangle at least as wide as
// the measured size.
class CPPHtmlDrawer : public CPPHtmlMarkup {
public:
    // A rectangle of link text or a link image, recorded by the drawing pass.
    struct LinkArea {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int kind = 0;    // 1 a target opened on the desktop, 2 a message to the owner
        int number = 0;  // the link's number in the text, from 0
        std::wstring target;
    };
    // One animated image list (stepped by StepAnimations).
    struct ImageAnimation {
        int frame = 0;
        int frameCount = 0;
        int tick = 0;
        int ticksPerFrame = 0;
    };
    // What the drawing pass lays out, for comparing the layout with other
    // renderers: each line's start and each text piece as drawn (a tab as
    // "\t").
    struct LayoutObserver {
        std::function<void(int line, int y)> lineStart;
        std::function<void(int line, const std::wstring& piece)> piece;
    };

    CPPHtmlDrawer();
    ~CPPHtmlDrawer() override;

    // Measures a text (null or empty: size 0 × 0); the size is the natural
    // one plus 1 in both directions, at most the maximum width plus 1 wide.
    QSize PrepareAndMeasure(QPainter& painter, const std::wstring* text);
    QSize PrepareAndMeasure(QPainter& painter, const std::wstring& text) { return PrepareAndMeasure(painter, &text); }
    // Draws the measured text into the rectangle.
    void Draw(QPainter& painter, const QRect& rect);

    void SetMaxWidth(int width) { m_maxWidth = std::max(0, width); }
    int MaxWidth() const { return m_maxWidth; }
    void SetTabSize(int step) { m_tabStep = std::max(1, step); }
    int TabSize() const { return m_tabStep; }

    // Links.
    int LinkAreaAt(QPoint point) const;
    void ClickAt(QPoint point);
    void ActivateLink(int index);
    // Follows the mouse: notifies a change of the hovered link and answers
    // whether the pointing hand (LinkCursor) belongs over the point.
    bool SetLinkCursor(QPoint point);
    const QCursor& LinkCursor() const { return m_linkCursor; }
    void SetHoverNotify(std::function<void(int link)> notify) { m_hoverNotify = std::move(notify); }
    void SetLinkMessage(std::function<void(const std::wstring& target)> message) { m_linkMessage = std::move(message); }
    int HoveredLink() const { return m_hoveredLink; }
    const std::vector<LinkArea>& LinkAreas() const { return m_linkAreas; }
    // Opens a target on the desktop when it is an http, https or mailto
    // address; anything else is refused. True when it was handed on.
    static bool OpenLinkTarget(const std::wstring& target);

    // Resources and animations.
    static std::wstring LoadResourceString(unsigned id);
    static std::wstring LoadResourceStringLine(unsigned id, int line);
    bool StepAnimations();
    std::vector<ImageAnimation>& Animations() { return m_animations; }
    void SetImageShadow(int dx, int dy, int darkness, int gradient, int blurX, int blurY);
    COLORREF ImageShadowColour() const { return m_shadowColour; }
    int ImageShadowDarkness() const { return m_shadowDarkness; }
    CPPDrawManager& GetDrawManager() { return m_drawManager; }

    // The line records of the last measuring pass.
    const std::vector<LineInfo>& Lines() const { return m_lines; }
    void SetLayoutObserver(LayoutObserver observer) { m_observer = std::move(observer); }

    // One table of the measuring pass: its grid, with the sizes of the
    // columns and rows and which columns have an explicit width.
    struct TableCell {
        int columnSpan = 0; // -1 for a slot covered by a spanning cell
        int rowSpan = 0;
        int contentWidth = 0;
        int contentHeight = 0;
        int outerWidth = 0;
        int outerHeight = 0;
        int fixed = 0;
    };
    struct TableLayout {
        std::vector<std::vector<TableCell>> cells;
        std::vector<int> columnWidths;
        std::vector<int> rowHeights;
        std::vector<int> fixedColumns;
    };
    const std::vector<TableLayout>& TableLayouts() const { return m_tables; }
    // The attributes of one image tag ("bmp", "icon", "ilst").
    struct HtmlImage {
        int frameIndex = 0;
        int appResourceId = 0;
        int moduleResourceId = 0;
        int handle = 0;
        int frameWidth = 0;
        int frameHeight = 0;
        int width = 100;
        int height = 100;
        int ticksPerFrame = 0;
        std::uint32_t effects = 0;
        std::uint32_t hotEffects = 0;
        int useMask = 0;
        int widthPercent = 1;
        int heightPercent = 1;
        COLORREF maskColour = 0xFF00FF;
        std::wstring filePath;
        std::wstring modulePath;
    };
    void ParseImageAttributes(const std::wstring& attributes, HtmlImage& image) const;
    static bool HasShadowEffect(const HtmlImage& image);
    // Reads the attributes of "table" (table true), "tr" or "td" into the
    // style; answers (column span, row span).
    std::pair<int, int> ParseTableAttributes(const std::wstring& attributes, HtmlStyle& style, bool table);
    // Hands the extra room of spanning cells to the columns and rows they span.
    static void DistributeSpans(TableLayout& layout);

    // Layout steps shared by text, images and tables.
    int StartLine(int x);
    void NewLine(int& x, int& y, int count, int& widest);
    int TextTop(int y, int textHeight);
    int ObjectTop(int y, int objectHeight);
    void AdvanceTab(int& x, int count);
    std::wstring FitText(std::wstring& text, int lineWidth, int& space);
    static int CountChar(const std::wstring& text, wchar_t c);
    void AddLinkArea(int left, int top, int right, int bottom);
    // Whether the next Draw at the rectangle paints what the last one kept.
    bool CanRepaint(const QPainter& painter, const QRect& rect) const;

    // Table scanning (positions at a "<").
    static std::size_t FindTableEnd(const std::wstring& markup, std::size_t pos);
    static std::size_t SkipTableCell(const std::wstring& markup, std::size_t pos);
    static std::size_t SkipTableRow(const std::wstring& markup, std::size_t pos);
    static constexpr int kMaxTableSide = 1000;
    // Tables nested deeper than this inside cells show their text without
    // a grid: each level reads its table's text again.
    static constexpr int kMaxTableDepth = 8;
    QSize MeasureTableGrid(const std::wstring& table);
    // The work of the table scanners in the last pass: the characters they
    // indexed and the tags they looked up.
    std::size_t TableScanSteps() const { return m_tableSteps; }
    // The layouts the word shapers of the drawer's fonts made so far.
    std::size_t ShapingLayouts() const;

protected:
    int LogPixelsY() const override;
    int SelectedFontHeight() const override;
    int SelectedXHeight() const override;

    QSize DrawDocument(const QRect& rect);
    QSize DrawTextBlock(std::wstring_view block, const QRect& rect);
    // Tables are laid out by the table code; without it a table takes no room.
    virtual QSize DrawTable(const std::wstring& table, const QRect& rect);
    void DrawTableRow(const std::wstring& row, const QRect& inner, TableLayout& layout, int rowIndex);
    QSize MeasureTableGrid(const std::wstring& table, const HtmlTableTags& tags);
    void DrawTableCell(const std::wstring& cell, const QRect& rect, TableCell& layoutCell);
    void DrawBackgroundImage(int x, int y, int width, int height, const std::wstring& image);
    // Image tags 17 ("bmp"), 18 ("icon") and 19 ("ilst") inside a text block.
    void DrawImage(int code, const std::wstring& attributes, int& x, int& y, int& lineStart, int& spacesLeft,
                   int& widthLeft, int& widest);
    // Loads the picture of an image tag from its first source; null when
    // there is none or it cannot be read.
    QImage LoadImage(const HtmlImage& image) const;
    // The picture of a file that an image tag or a table's background names,
    // decoded by the picture decoder once as the file stands
    // (HtmlPictureCache); null when it cannot be read or its size, told
    // before its pixels, is beyond what a tip has a use for.
    static QImage LoadPictureFile(const std::wstring& path);
    void SelectStyleFont();
    // Whether a text may be measured from its words' glyphs (Whole: a part
    // of a word, measured as a whole text).
    enum class Words { Glyphs, Whole };
    int TextWidth(const std::wstring& text, Words words = Words::Glyphs) const;
    // Hands the selected font's shaper the words from a position of the
    // text up to the next tag that may change the style; answers where
    // that tag starts.
    std::size_t ExpectWords(const std::wstring& text, std::size_t from) const;
    int JustifiedWidth(const std::wstring& text) const;
    void DrawTextPiece(int x, int y, const std::wstring& text);
    void DrawPlainText(int x, int y, const std::wstring& text);
    void SetTextJustification(int extra, int breaks);
    bool Measuring() const { return m_pass == 1; }

private:
    struct FontEntry {
        QFont font;
        QFontMetrics metrics;
        int ascent = 0;
        int height = 0;
        int blankWidth = 0;
        // Widths measured before: the drawing pass measures what the
        // measuring pass did, and a repaint what the last one did.
        mutable std::unordered_map<std::wstring, int> widths;
        // The glyphs of texts put together word by word.
        mutable WordShaper words;
        // Texts laid out for drawing as a whole before.
        mutable std::unordered_map<std::wstring, QStaticText> texts;
    };
    // One painter call of a drawing pass, kept for a repaint.
    struct PaintOp {
        enum Kind { Select, Fill, Glyphs, Text, Line } kind = Select;
        QRect rect;            // Fill; Line's ends as (x1, y1)-(x2, y2) in left/top/right/bottom
        QColor colour;         // the pen (Select) or the fill
        QFont font;            // Select
        bool opaque = false;   // Select: the background mode
        QColor background;     // Select
        QGlyphRun glyphs;      // Glyphs from rect's top left
        QStaticText text;      // Text at rect's top left
        COLORREF lineColour = 0;
        int lineWidth = 0;
    };
    // What a repaint must match to paint the kept calls again.
    struct PaintKey {
        QRect rect;
        int maxWidth = 0;
        int tabStep = 0;
        int hoveredLink = 0;
        unsigned revision = 0;
        int dpiX = 0;
        int dpiY = 0;
        bool operator==(const PaintKey&) const = default;
    };
    struct PaintList {
        bool valid = false;
        PaintKey key;
        std::vector<PaintOp> ops;
        std::vector<LinkArea> linkAreas;
        HtmlStyle style;
    };
    PaintKey KeyOf(const QPainter& painter, const QRect& rect) const;
    void Repaint(QPainter& painter);
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int width);
    void ApplyTag(int code, bool closing, const std::wstring& attributes, int& x, int& y, int& lineStart,
                  int& spacesLeft, int& widthLeft, int& widest);
    void ApplyFontAttributes(const std::wstring& attributes);
    void DrawRule(const std::wstring& attributes, int& x, int y);
    void DrawStringResource(const std::wstring& attributes, int& x, int y);
    void Transform(std::wstring& text) const;

    QPainter* m_dc = nullptr;
    std::wstring m_markup;
    int m_pass = 1;
    int m_tabStep = 32;
    int m_maxWidth = 0;
    int m_lineIndex = 0;
    int m_hoveredLink = -2;
    int m_linkCounter = -1;
    int m_animationCounter = -1;
    int m_tableCounter = -1;
    int m_tableDepth = 0;
    std::size_t m_tableSteps = 0;
    QRect m_area;
    int m_areaLeft = 0;
    int m_areaRight = 0;
    LineInfo m_line;
    std::vector<LineInfo> m_lines;
    std::vector<LinkArea> m_linkAreas;
    std::vector<ImageAnimation> m_animations;
    std::vector<TableLayout> m_tables;
    std::function<void(int)> m_hoverNotify;
    std::function<void(const std::wstring&)> m_linkMessage;
    QCursor m_linkCursor{Qt::PointingHandCursor};
    CPPDrawManager m_drawManager;
    int m_shadowDarkness = 50;
    int m_shadowBlurX = 7;
    int m_shadowBlurY = 7;
    COLORREF m_shadowColour = 0x808080;
    // The selected font and its measurements, per font once.
    std::unordered_map<std::wstring, FontEntry> m_fonts;
    std::wstring m_fontKey;
    const FontEntry* m_font = nullptr;
    int m_ascent = 0;
    int m_fontHeight = 0;
    int m_blankWidth = 0;
    // Extra pixels spread over the blanks of the text drawn next.
    int m_justifyExtra = 0;
    int m_justifyBreaks = 0;
    int m_justifyDone = 0;
    LayoutObserver m_observer;
    // The painter calls of the last drawing pass; a pass that draws images
    // or tables keeps none (they are painted by the walk every time).
    PaintList m_paint;
    bool m_recording = false;
};
