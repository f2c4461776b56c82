/*
 * Draws a chart with up to three axes, a legend, markers and a cursor line, and turns clicks into
 * axis values. Setters write into m_data or the widget's own settings and then set one of two
 * flags: m_stale asks for a new layout, m_dirty for new pictures. The next paint, or a call that
 * needs the layout, works the flags off: UpdateScrollBars lays out, paintEvent redraws its two
 * cached pictures and puts the cursor between them. Printing goes through the same layout and
 * drawing functions with a layout of its own, so the one on the screen stays as it was.
 */
#include "ui/charts/ElevationCtrl.h"

#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace {

// The low byte of a COLORREF is red, so 0x0000FF gives pure red. The default value has to be
// caught first, as it stands for black and is not split into channels.
QColor ChartColour(COLORREF colour)
{
    if (colour == ChartDefaultColour)
        return Qt::black;
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// Style numbers without a case of their own, 0 among them, give a solid line.
Qt::PenStyle ToPenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case ChartPenDot: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QRect ChartQRect(const ChartRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The huge rectangle keeps the text from being limited by its bounds, so the result is the natural
// size; line breaks in the text count as further lines. The alignment flags match those most
// drawText calls here use, so measured boxes fit what is drawn.
ChartTextSize MeasureWith(const QFontMetrics& metrics, const std::wstring& text)
{
    const QRect box = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop,
                                           ToQString(text));
    return {box.width(), box.height()};
}

QSize Measure(const QFontMetrics& metrics, const std::wstring& text)
{
    const ChartTextSize size = MeasureWith(metrics, text);
    return {size.width, size.height};
}

} // namespace

// The colours of the chart, from the widget's palette.
struct CElevationCtrl::Colours {
    // Read from the palette anew for each drawing call, so no colour outlives a palette change
    // except in the cached pictures, which changeEvent has redrawn.
    QColor background, plot, grid, xAxis, leftAxis, rightAxis, legendFrame, cursor, text;
    explicit Colours(const QPalette& palette)
    {
        background = palette.color(QPalette::Base);
        plot = palette.color(QPalette::Window);
        grid = palette.color(QPalette::Disabled, QPalette::WindowText);
        xAxis = leftAxis = rightAxis = legendFrame = cursor = palette.color(QPalette::WindowText);
        text = palette.color(QPalette::WindowText);
    }
};

CElevationCtrl::CElevationCtrl(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the widget before a paint with this attribute, so paintEvent has to cover
    // the client area itself; the filled lower picture does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_data.x.titleAlignment = ChartFlags::AlignRight;
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_hBar->hide();
    m_vBar->hide();
    // Scrolling moves the drawing rectangle within an unchanged layout, so new pictures are enough
    // and the layout is kept.
    connect(m_hBar, &QScrollBar::valueChanged, this, [this]() { Invalidate(); });
    connect(m_vBar, &QScrollBar::valueChanged, this, [this]() { Invalidate(); });
}

CElevationCtrl::~CElevationCtrl() = default;

// Computes nothing yet: several setters called in a row cost one layout, made at the next paint or
// the next GetLayout.
void CElevationCtrl::SetStale()
{
    m_stale = true;
    Invalidate();
}

// For changes that leave the layout's sizes and ticks valid. Changes to the cursor or the focus
// call update() alone, since neither is part of the cached pictures.
void CElevationCtrl::Invalidate()
{
    m_dirty = true;
    update();
}

int CElevationCtrl::AddSeries(const std::wstring& name, std::size_t count, COLORREF colour, int penStyle, bool gaps,
                              int axisSide)
{
    // The index -1 stands for no particular place in the order; InsertSeries hands it to the data
    // unchanged.
    return InsertSeries(-1, name, count, colour, penStyle, gaps, axisSide);
}

int CElevationCtrl::InsertSeries(int index, const std::wstring& name, std::size_t count, COLORREF colour,
                                 int penStyle, bool gaps, int axisSide)
{
    const int at = m_data.InsertSeries(index, name, count, colour, penStyle, gaps, axisSide);
    Invalidate();
    return at;
}

void CElevationCtrl::ClearSeries()
{
    m_data.ClearSeries();
    // The ranges were fitted to the series now gone, so they are worked out again with the stored
    // flags. AutoScale asks for a repaint just when a range changed, hence the Invalidate that
    // follows.
    AutoScale(m_autoScaleFlags);
    Invalidate();
}

// The return value and the change of a range are two separate answers: the first goes to the
// caller, the second decides whether tick labels, and with them the column widths, need a new
// layout.
bool CElevationCtrl::AutoScale(int flags)
{
    bool changed = false;
    const bool result = m_data.AutoScale(flags, changed);
    if (changed)
        SetStale();
    return result;
}

// When the data refuses the range, false is passed on and neither layout nor pictures are touched.
// The two functions for the vertical axes work the same way.
bool CElevationCtrl::SetXRange(double a, double b)
{
    if (!m_data.SetRange(m_data.x, a, b))
        return false;
    SetStale();
    return true;
}

bool CElevationCtrl::SetLeftRange(double a, double b)
{
    if (!m_data.SetRange(m_data.left, a, b))
        return false;
    SetStale();
    return true;
}

bool CElevationCtrl::SetRightRange(double a, double b)
{
    if (!m_data.SetRange(m_data.right, a, b))
        return false;
    SetStale();
    return true;
}

namespace {
void SetAxis(ChartAxis& axis, double scale, const std::wstring& title, unsigned alignment)
{
    // A factor of 0 is replaced by 1, so this function never stores a zero scale.
    axis.scale = scale == 0.0 ? 1.0 : scale;
    axis.title = title;
    axis.titleAlignment = alignment;
}
} // namespace

void CElevationCtrl::SetXAxis(double scale, const std::wstring& title, unsigned alignment)
{
    SetAxis(m_data.x, scale, title, alignment);
    SetStale();
}

void CElevationCtrl::SetLeftAxis(double scale, const std::wstring& title, unsigned alignment)
{
    SetAxis(m_data.left, scale, title, alignment);
    SetStale();
}

void CElevationCtrl::SetRightAxis(double scale, const std::wstring& title, unsigned alignment)
{
    SetAxis(m_data.right, scale, title, alignment);
    SetStale();
}

// Side 0 is the left axis, any other value the right one. The flag is set without asking for a
// paint: the new labels appear with the next paint, whatever causes it, or are measured earlier by
// GetLayout.
void CElevationCtrl::SetLabelCallback(int side, ChartLabelCallback callback)
{
    ChartAxis& axis = side == 0 ? m_data.left : m_data.right;
    axis.labelCallback = std::move(callback);
    m_stale = true;
}

void CElevationCtrl::SetTitle(const std::wstring& title)
{
    // Setting the same value again returns early, here and in the similar setters below, so
    // callers may repeat their settings without paying for a layout.
    if (title == m_title)
        return;
    m_title = title;
    SetStale();
}

void CElevationCtrl::SetPlotShown(bool shown)
{
    if (shown == m_plotShown)
        return;
    m_plotShown = shown;
    SetStale();
}

void CElevationCtrl::SetLabelFlags(int flags)
{
    if (flags == m_labelFlags)
        return;
    m_labelFlags = flags;
    SetStale();
}

void CElevationCtrl::SetLegendPosition(int position)
{
    if (position == m_legendPosition)
        return;
    m_legendPosition = position;
    SetStale();
}

void CElevationCtrl::SetGridFlags(int flags)
{
    if (flags == m_gridFlags)
        return;
    m_gridFlags = flags;
    Invalidate();
}

// Lets a caller force a new layout after changes that mark just the pictures, such as a series
// added with InsertSeries.
void CElevationCtrl::InvalidateLayout()
{
    SetStale();
}

void CElevationCtrl::SetMinLeftColumnWidth(int width)
{
    if (width == m_minLeftColumnWidth)
        return;
    // The width is part of the layout input, so charts placed one above the other can be given
    // left columns of equal width and have their plots begin at the same x.
    m_minLeftColumnWidth = width;
    SetStale();
}

ChartMarker* CElevationCtrl::AddMarker(const std::wstring& text, double value, COLORREF colour, int penStyle,
                                       int kind, int textAlignment)
{
    // Marks the pictures but requests no paint, so adding many markers in a loop stays cheap; they
    // appear with the next paint.
    m_dirty = true;
    return m_data.AddMarker(text, value, colour, penStyle, kind, textAlignment);
}

void CElevationCtrl::ClearMarkers()
{
    if (m_data.ClearMarkers())
        Invalidate();
}

// The second value is ignored because the cursor is a vertical line across the whole plot. The
// result tells whether it was shown before this call. m_dirty stays unset, as the cursor is drawn
// between the cached pictures and moving it just copies them.
bool CElevationCtrl::SetCursor(double x, double, const std::wstring& text, bool shown)
{
    const bool was = m_data.cursorShown;
    m_data.cursorShown = shown;
    m_data.cursorX = x;
    m_data.cursorText = text;
    if (shown)
        update();
    return was;
}

// Either pointer may be null when the caller does not want that value. Position and text are
// handed out even for a hidden cursor, so the return value has to be checked.
bool CElevationCtrl::GetCursor(double* x, std::wstring* text) const
{
    if (x)
        *x = m_data.cursorX;
    if (text)
        *text = m_data.cursorText;
    return m_data.cursorShown;
}

// --- layout ----------------------------------------------------------------

ChartLayout CElevationCtrl::CalcLayout(int width, int height, bool withoutScrollBars, bool hScroll, bool vScroll,
                                       const QFont& font) const
{
    // Shared by the screen and the printer: whatever differs between them (size, font, scroll
    // bars) comes in as a parameter, the rest from the members. The function changes no member,
    // which lets Print call it without disturbing m_layout.
    const QFontMetrics metrics(font);
    ChartLayoutInput input;
    input.width = width;
    input.height = height;
    input.withoutScrollBars = withoutScrollBars;
    input.hScroll = hScroll;
    input.vScroll = vScroll;
    input.hScrollHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    input.vScrollWidth = input.hScrollHeight;
    input.title = m_title;
    for (const auto& series : m_data.Series())
        input.seriesNames.push_back(series->name);
    input.labelFlags = m_labelFlags;
    input.gridFlags = m_gridFlags;
    input.legendPosition = m_legendPosition;
    input.minLeftColumnWidth = m_minLeftColumnWidth;
    // The input borrows the axes by pointer; they are members and outlive the call.
    input.x = &m_data.x;
    input.left = &m_data.left;
    input.right = &m_data.right;
    input.metrics = m_metrics;
    // The lambda holds a reference to the local metrics, so it may be called during
    // CalcChartLayout but must not be kept beyond this function.
    input.measure = [&metrics](const std::wstring& text) { return MeasureWith(metrics, text); };
    return CalcChartLayout(input);
}

// The area inside the frame less the scroll bars on the screen. QWidget::isVisible is also false
// for a bar whose window is hidden, and then nothing is taken off.
QRect CElevationCtrl::ClientRect() const
{
    QRect client = contentsRect();
    if (m_hBar->isVisible())
        client.setBottom(client.bottom() - m_hBar->height());
    if (m_vBar->isVisible())
        client.setRight(client.right() - m_vBar->width());
    return client;
}

void CElevationCtrl::UpdateScrollBars()
{
    const QRect client = ClientRect();
    // The present state of the bars goes in and the state the chart needs comes out in m_layout,
    // which is why the bars are shown or hidden further down and not before.
    m_layout = CalcLayout(client.width(), client.height(), false, !m_hBar->isHidden(), !m_vBar->isHidden(), font());
    // resizeEvent compares with this size to tell a real change from a repeated one.
    m_laidOutSize = size();
    ++m_layoutCount;
    // Cleared before the bars are touched and laidOut is emitted: a slot that calls GetLayout
    // would otherwise start this function again. A slot that changes a setting sets the flag anew
    // and gets another layout later.
    m_stale = false;
    m_dirty = true;

    const QRect contents = contentsRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Worked out from the new layout, not with ClientRect, because the bars still have their old
    // visibility here.
    const int clientWidth = contents.width() - (m_layout.vScroll ? extent : 0);
    const int clientHeight = contents.height() - (m_layout.hScroll ? extent : 0);
    // QRect::bottom() is the last row inside, hence the + 1. With rows 0 to 199 and an extent of
    // 16 the bar begins at 184 and fills 184 to 199.
    m_hBar->setGeometry(contents.left(), contents.bottom() - extent + 1, clientWidth, extent);
    m_vBar->setGeometry(contents.right() - extent + 1, contents.top(), extent, clientHeight);
    // The range is the part that does not fit: a chart 900 wide in a client of 600 scrolls from 0
    // to 300. A chart that fits gives 0 to 0, which also puts the bar back to the start.
    m_hBar->setRange(0, std::max(0, m_layout.totalWidth - clientWidth));
    m_hBar->setPageStep(std::max(1, clientWidth));
    m_vBar->setRange(0, std::max(0, m_layout.totalHeight - clientHeight));
    m_vBar->setPageStep(std::max(1, clientHeight));
    m_hBar->setVisible(m_layout.hScroll);
    m_vBar->setVisible(m_layout.vScroll);
    // Comes last, when layout, ranges and visibility of the bars agree, so that listeners can read
    // any of them.
    emit laidOut();
}

// Lays out on demand, so the answer is right even before the first paint. The reference is to the
// member and shows new values after the next layout.
const ChartLayout& CElevationCtrl::GetLayout()
{
    if (m_stale)
        UpdateScrollBars();
    return m_layout;
}

// The rectangle of the whole chart in widget coordinates, less the margins; it may reach beyond
// the client area. A scroll value of 40 moves its left edge 40 pixels to the left. It reads
// m_layout as it stands, so a caller must have brought the layout up to date.
ChartRect CElevationCtrl::DrawingRect() const
{
    const QRect contents = contentsRect();
    ChartRect r{contents.left(), contents.top(), contents.left() + m_layout.totalWidth,
                contents.top() + m_layout.totalHeight};
    const int dx = m_layout.hScroll ? m_hBar->value() : 0;
    const int dy = m_layout.vScroll ? m_vBar->value() : 0;
    r = {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    return r.Shrunk(m_metrics.marginX, m_metrics.marginY);
}

ChartAreas CElevationCtrl::GetAreas()
{
    // Has to come first: DrawingRect and the call below use m_layout without checking whether it
    // is stale.
    GetLayout();
    return CalcChartAreas(m_layout, DrawingRect(), m_metrics);
}

bool CElevationCtrl::HitTest(double& x, double& y, QPoint point)
{
    // The hit area is the plot without its insets, the same rectangle the series are scaled to, so
    // pixel and value correspond. A click need not be near a curve. For a point outside, x and y
    // keep their values.
    const ChartRect inner = GetAreas().plot.Shrunk(m_layout.plotInsetX, m_layout.plotInsetY);
    if (inner.IsEmpty() || !inner.Contains(point.x(), point.y()))
        return false;
    // Value per pixel; the test above rules out a width of 0. With a range of 0 to 1000 over 500
    // pixels from 50 on, the factor is 2 and a click at 150 gives x = 200. y is not worked out and
    // is returned as 0.
    const double factor = (m_data.x.maximum - m_data.x.minimum) / inner.Width();
    x = factor == 0.0 ? m_data.x.minimum : m_data.x.minimum + (point.x() - inner.left) * factor;
    y = 0.0;
    return true;
}

// --- events ----------------------------------------------------------------

void CElevationCtrl::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Hidden windows get their size again at every grab: only a new size lays out.
    if (event->size() != m_laidOutSize)
        SetStale();
}

void CElevationCtrl::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Fonts and styles change the measured sizes. A new palette changes just colours, but these
    // are baked into the cached pictures, and SetStale has those redrawn too.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        SetStale();
}

void CElevationCtrl::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The focus rectangle is painted over the pictures, so they can be reused.
    update();
}

void CElevationCtrl::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void CElevationCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Other buttons take the focus as well but are then left to the base class; no chartNotify is
    // sent for them.
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    double x = 0.0, y = 0.0;
    // A click beside the plot is reported too, with zeros that carry no position, so the receiver
    // must look at the code first.
    if (HitTest(x, y, event->position().toPoint()))
        emit chartNotify(ClickPlot, x, y);
    else
        emit chartNotify(ClickOutside, 0.0, 0.0);
    event->accept();
}

void CElevationCtrl::paintEvent(QPaintEvent* event)
{
    // Must precede ClientRect and the scroll values: the layout may show or hide the bars and
    // change their range.
    if (m_stale)
        UpdateScrollBars();
    const QRect client = ClientRect();
    const QPoint scroll(m_layout.hScroll ? m_hBar->value() : 0, m_layout.vScroll ? m_vBar->value() : 0);
    const qreal ratio = devicePixelRatioF();
    // The pictures are sized in device pixels, so moving the window to a screen of another scale
    // gives a different size and redraws them.
    const QSize pixels = client.size() * ratio;
    // Everything but the cursor is kept in two pictures: what lies under the
    // cursor and the series above it, so that moving the cursor only copies them.
    if (m_dirty || m_under.size() != pixels || m_cacheScroll != scroll) {
        const Colours colours(palette());
        m_under = QImage(pixels, QImage::Format_RGB32);
        // Set before a painter is opened on the picture, so that drawing goes on in the widget's
        // logical coordinates.
        m_under.setDevicePixelRatio(ratio);
        m_under.fill(colours.background);
        // Transparent apart from the series, so the lower picture and the cursor show through it.
        m_over = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_over.setDevicePixelRatio(ratio);
        m_over.fill(Qt::transparent);
        // An empty client gives a null image no painter can be opened on, and a layout without
        // size has nothing to draw; the plain background remains.
        if (m_layout.totalWidth != 0 && m_layout.totalHeight != 0 && !client.isEmpty()) {
            QPainter under(&m_under);
            // DrawingRect is in widget coordinates while the picture begins at the client's
            // corner: this shift brings the two together.
            under.translate(-client.topLeft());
            DrawChart(under, m_layout, DrawingRect(), PartUnder, font());
            QPainter over(&m_over);
            over.translate(-client.topLeft());
            DrawChart(over, m_layout, DrawingRect(), PartSeries, font());
        }
        m_cacheScroll = scroll;
        m_dirty = false;
    }
    QPainter painter(this);
    painter.setClipRect(client.intersected(event->rect()));
    painter.drawImage(client.topLeft(), m_under);
    // Drawn after the lower picture and before the upper one, so the curves stay visible across
    // the cursor line and its text box.
    if (m_layout.totalWidth != 0 && m_layout.totalHeight != 0)
        DrawChart(painter, m_layout, DrawingRect(), PartCursor, font());
    painter.drawImage(client.topLeft(), m_over);
    painter.setClipping(false);
    if (isEnabled() && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = client;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    // Qt allows one active painter on a widget, and the base class opens its own for the frame, so
    // this one has to end first.
    painter.end();
    QFrame::paintEvent(event); // the frame around the client area
}

// --- drawing -----------------------------------------------------------------

void CElevationCtrl::DrawChart(QPainter& painter, const ChartLayout& layout, const ChartRect& r, int parts,
                               const QFont& font)
{
    // The rectangle r is given in the painter's coordinates and must belong to the layout passed
    // in. The bits in parts choose what is drawn, so the same code fills either picture, adds the
    // cursor or prints.
    const Colours colours(palette());
    painter.save();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Lines fall on whole pixels without smoothing; the merging of points in DrawSeries relies on
    // that.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics metrics(font);
    const ChartAreas areas = CalcChartAreas(layout, r, m_metrics);

    const bool under = (parts & PartUnder) != 0;
    if (under && !m_title.empty()) {
        const QSize size = Measure(metrics, m_title);
        // The title is centred over the plot, not over the whole chart: with a left column of 60,
        // a plot of 400 and a title 100 wide it starts 210 pixels from the left edge.
        const QRect box(r.left + layout.leftColumnWidth + (layout.plotWidth - size.width()) / 2, r.top,
                        size.width(), layout.titleHeight - m_metrics.titleGap);
        painter.setPen(colours.text);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, ToQString(m_title));
    }

    if (layout.plotWidth != 0 && layout.plotHeight != 0 && m_plotShown) {
        // Values are scaled to this smaller rectangle, while background, grid lines and marker
        // lines reach across the whole plot.
        const ChartRect inner = areas.plot.Shrunk(layout.plotInsetX, layout.plotInsetY);
        if (under) {
            painter.fillRect(ChartQRect(areas.plot), colours.plot);
            if (layout.xGrid)
                DrawXGrid(painter, areas.plot, layout.plotInsetX, layout.xTicks);
            if (layout.leftGrid)
                DrawYGrid(painter, areas.plot, layout.plotInsetY, layout.leftTicks);
            if (layout.rightGrid)
                DrawYGrid(painter, areas.plot, layout.plotInsetY, layout.rightTicks);
            for (const auto& marker : m_data.Markers())
                DrawMarker(painter, areas.plot, inner, *marker, font);
        }
        // The cursor is never printed.
        if ((parts & PartCursor) != 0 && m_data.cursorShown)
            DrawCursor(painter, areas.plot, inner);
        if ((parts & PartSeries) != 0)
            for (const auto& series : m_data.Series())
                DrawSeries(painter, inner, *series);
    }

    if (under) {
        painter.setPen(colours.text);
        if (layout.xLabels)
            DrawXAxisLabels(painter, areas.xBand, layout.plotInsetX, layout.xTicks);
        if (layout.leftLabels)
            DrawYAxisLabels(painter, areas.leftColumn, layout.plotInsetY, layout.leftTicks, m_data.left, 0);
        if (layout.rightLabels)
            DrawYAxisLabels(painter, areas.rightColumn, layout.plotInsetY, layout.rightTicks, m_data.right, 1);
        if (layout.legendRight || layout.legendBelow)
            DrawLegend(painter, areas.legend);
    }
    painter.restore();
}

void CElevationCtrl::DrawSeries(QPainter& painter, const ChartRect& inner, const ChartSeries& series) const
{
    if (inner.IsEmpty() || series.points.empty())
        return;
    const ChartAxis& yAxis = series.axisSide == 0 ? m_data.left : m_data.right;
    const ChartScale xs(m_data.x.minimum, m_data.x.maximum, inner.left, inner.right, false);
    // The last argument turns the scale round, because pixel rows count downwards and greater
    // values have to lie higher.
    const ChartScale ys(yAxis.minimum, yAxis.maximum, inner.top, inner.bottom, true);
    painter.save();
    // The additional row takes in inner.bottom itself: with top 10 and bottom 110 the clip covers
    // rows 10 to 110, without it a line along the bottom would be cut off.
    painter.setClipRect(QRect(inner.left, inner.top, inner.Width(), inner.Height() + 1));
    painter.setPen(QPen(ChartColour(series.colour), 1, ToPenStyle(series.penStyle)));
    // A long series has many points on one pixel: a solid line drawn on the
    // screen (clipped, unscaled) covers the same pixels when a point on the
    // pixel of the one before is left out. Dashes would move, and a scaled
    // painter (a printer) may draw between pixels: those get every point.
    const bool merge = m_mergePixels && ToPenStyle(series.penStyle) == Qt::SolidLine &&
                       painter.deviceTransform().type() <= QTransform::TxTranslate;
    // Collects one unbroken piece of the curve; a gap ends the piece and the next valid point
    // starts another.
    QPolygon run;
    run.reserve(static_cast<qsizetype>(series.points.size()));
    bool merged = false; // the last point was left out
    const auto flush = [&]() {
        // The stroker leaves out the first pixel of a line that begins with
        // a repeated point and draws the last one of a line that ends with
        // one: the merged line keeps a repeat at either end.
        if (merged)
            run.append(run.back());
        merged = false;
        // A polyline needs two points, so a single value between two gaps is drawn as a point and
        // does not vanish.
        if (run.size() == 1)
            painter.drawPoint(run.front());
        else if (run.size() > 1)
            painter.drawPolyline(run);
        run.clear();
    };
    for (const ChartPoint& point : series.points) {
        // Points that cannot be mapped break the line like gaps do. So do those further than 1e7
        // pixels away, as can happen when a small part of the range is shown: this keeps the
        // conversion to int below within its range.
        double px = 0.0, py = 0.0;
        if (series.IsGap(point) || !xs.Map(point.x, px) || !ys.Map(point.y, py) || std::fabs(px) > 1e7 ||
            std::fabs(py) > 1e7) {
            flush();
            continue;
        }
        const QPoint pixel(static_cast<int>(px), static_cast<int>(py));
        // The run must already hold two points, so a repeat at its start is kept: A A A B becomes
        // A A B. At the end A B B B is collected as A B, and flush adds the one repeat to give A B
        // B.
        merged = merge && run.size() > 1 && run.back() == pixel;
        if (!merged)
            run.append(pixel);
    }
    flush();
    painter.restore();
}

void CElevationCtrl::DrawMarker(QPainter& painter, const ChartRect& plot, const ChartRect& inner,
                                const ChartMarker& marker, const QFont& font) const
{
    if (inner.IsEmpty())
        return;
    // The bits are tested in this order, so Vertical wins over the two horizontal kinds. A marker
    // with none of them has no axis and is not drawn.
    const bool vertical = (marker.kind & ChartMarkerKind::Vertical) != 0;
    const ChartAxis* axis = vertical ? &m_data.x
                            : (marker.kind & ChartMarkerKind::LeftValue) ? &m_data.left
                            : (marker.kind & ChartMarkerKind::RightValue) ? &m_data.right
                                                                          : nullptr;
    if (!axis || axis->minimum == axis->maximum)
        return;
    // Markers outside the range shown are left out here, not removed, so they come back when the
    // range takes them in again.
    if (marker.value < axis->minimum || marker.value > axis->maximum)
        return;
    const QColor colour = ChartColour(marker.colour);
    const QString text = ToQString(marker.text);
    painter.save();
    painter.setClipRect(ChartQRect(plot));
    painter.setPen(QPen(colour, 1, ToPenStyle(marker.penStyle)));
    const int insetX = 3, insetY = 3;
    const QFontMetrics metrics(font);
    if (vertical) {
        double px = 0.0;
        ChartScale(axis->minimum, axis->maximum, inner.left, inner.right, false).Map(marker.value, px);
        const int x = static_cast<int>(px);
        if (text.isEmpty()) {
            painter.drawLine(x, plot.top, x, plot.bottom);
        } else {
            // The text reads upwards: its box is the extent turned upright.
            const QSize extent = Measure(metrics, marker.text);
            // The width of the text becomes the height of the box, plus the inset at both ends:
            // text 80 wide gives 86. Alignment 0 puts the box at the top, 8 at the bottom and
            // other values in the middle; the line is left open where the text stands.
            const int boxHeight = extent.width() + 2 * insetY;
            int top = plot.top;
            if (marker.textAlignment == 8)
                top = plot.bottom - boxHeight;
            else if (marker.textAlignment != 0)
                top = plot.top + (plot.Height() - boxHeight) / 2;
            const int bottom = top + boxHeight;
            if (marker.textAlignment == 0) {
                painter.drawLine(x, bottom, x, plot.bottom);
            } else if (marker.textAlignment == 8) {
                painter.drawLine(x, plot.top, x, top);
            } else {
                painter.drawLine(x, plot.top, x, top);
                painter.drawLine(x, bottom, x, plot.bottom);
            }
            painter.save();
            // The origin moves to the lower left corner of the upright text; after the turn by -90
            // degrees, text x runs upwards and text y to the right. For a text of 80 by 14 at x =
            // 200 with bottom = 96, the origin is (193, 93), and the text reaches up to 13 and
            // across to 207.
            painter.translate(x - extent.height() / 2, bottom - insetY);
            painter.rotate(-90);
            painter.setPen(colour);
            painter.drawText(QRect(0, 0, extent.width(), extent.height()), Qt::AlignLeft | Qt::AlignTop, text);
            painter.restore();
        }
    } else {
        double py = 0.0;
        ChartScale(axis->minimum, axis->maximum, inner.top, inner.bottom, true).Map(marker.value, py);
        const int y = static_cast<int>(py) + 1;
        if (text.isEmpty()) {
            painter.drawLine(plot.left, y, plot.right, y);
        } else {
            const QSize extent = Measure(metrics, marker.text);
            // The horizontal counterpart, with its own alignment numbers: 0 is left, 2 is right,
            // others are centred.
            const int boxWidth = extent.width() + 2 * insetX;
            int left = plot.left;
            if (marker.textAlignment == 2)
                left = plot.right - boxWidth;
            else if (marker.textAlignment != 0)
                left = plot.left + (plot.Width() - boxWidth) / 2;
            const int right = left + boxWidth;
            if (marker.textAlignment == 0) {
                painter.drawLine(right, y, plot.right, y);
            } else if (marker.textAlignment == 2) {
                painter.drawLine(plot.left, y, left, y);
            } else {
                painter.drawLine(plot.left, y, left, y);
                painter.drawLine(right, y, plot.right, y);
            }
            painter.setPen(colour);
            painter.drawText(QRect(left + insetX, y - extent.height() / 2, extent.width(), extent.height()),
                             Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    painter.restore();
}

void CElevationCtrl::DrawCursor(QPainter& painter, const ChartRect& plot, const ChartRect& inner) const
{
    // A cursor outside the zoomed range is skipped but stays in the data, so it reappears when the
    // range includes it again.
    if (m_data.cursorX < m_data.x.minimum || m_data.cursorX > m_data.x.maximum || inner.IsEmpty())
        return;
    double px = 0.0;
    if (!ChartScale(m_data.x.minimum, m_data.x.maximum, inner.left, inner.right, false).Map(m_data.cursorX, px))
        return;
    const Colours colours(palette());
    painter.save();
    painter.setClipRect(ChartQRect(plot));
    painter.setPen(QPen(colours.cursor, 1));
    const int x = static_cast<int>(px);
    painter.drawLine(x, plot.top, x, plot.bottom);
    if (!m_data.cursorText.empty()) {
        const QSize size = Measure(QFontMetrics(painter.font()), m_data.cursorText);
        // The text box sits in the plot's upper right corner, with 3 pixels of padding on each
        // side, which makes the 6.
        const QRect box(plot.right - size.width() - 6, plot.top, size.width() + 6, size.height() + 6);
        painter.fillRect(box, colours.plot);
        // A pen one pixel wide draws a rectangle one pixel larger than its size, so the box is
        // reduced by one to keep the frame inside the filled area.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(colours.text);
        painter.drawText(box.adjusted(3, 3, -3, -3), Qt::AlignLeft | Qt::AlignTop, ToQString(m_data.cursorText));
    }
    painter.restore();
}

void CElevationCtrl::DrawLegend(QPainter& painter, const ChartRect& box) const
{
    const ChartRect inner = box.Shrunk(m_metrics.legendInsetX, m_metrics.legendInsetY);
    if (inner.IsEmpty())
        return;
    const Colours colours(palette());
    painter.save();
    painter.setPen(QPen(colours.legendFrame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ChartQRect(box).adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(painter.font());
    // Half a text line, which puts the sample stroke level with the middle of the name's first
    // line.
    const int h = metrics.height() / 2;
    int top = inner.top;
    for (const auto& series : m_data.Series()) {
        // A series without a name takes up no row, so the ones after it move up.
        if (series->name.empty())
            continue;
        painter.setPen(QPen(ChartColour(series->colour), 1, ToPenStyle(series->penStyle)));
        painter.drawLine(inner.left, top + h, inner.left + m_metrics.legendLine, top + h);
        const QSize size = Measure(metrics, series->name);
        painter.setPen(colours.text);
        painter.drawText(QRect(inner.left + m_metrics.legendLine + m_metrics.legendInsetX, top, size.width(),
                               size.height()),
                         Qt::AlignLeft | Qt::AlignTop, ToQString(series->name));
        top += size.height();
    }
    painter.restore();
}

void CElevationCtrl::DrawXAxisLabels(QPainter& painter, const ChartRect& band, int inset,
                                     const ChartTickList& ticks) const
{
    const ChartRect r{band.left + inset, band.top, band.right - inset, band.bottom};
    if (r.IsEmpty())
        return;
    const Colours colours(palette());
    painter.save();
    // The inset is half a digit wide: the first label, centred on its tick, fits into it.
    painter.setClipRect(ChartQRect(band));
    painter.setPen(QPen(colours.xAxis, 1));
    painter.drawLine(r.left, r.top, r.right, r.top);
    const QFontMetrics metrics(painter.font());
    // The average width of a digit; a label starts half of it left of its tick, so that its first
    // digit, not the whole text, is centred there.
    const int digit = metrics.horizontalAdvance(QStringLiteral("0123456789")) / 10;
    const int major = m_data.x.majorTick, minor = m_data.x.minorTick;
    for (std::size_t i = 0; i < ticks.ticks.size(); ++i) {
        const ChartTick& tick = ticks.ticks[i];
        const int x = r.left + tick.offset;
        // Each labelStep-th tick, counted from the first, gets a long stroke and a label: with a
        // step of 3 these are ticks 0, 3 and 6. The step must be at least 1, for the division here
        // and for the grid loops to end.
        if (i % static_cast<std::size_t>(ticks.labelStep) != 0) {
            painter.drawLine(x, r.top, x, r.top + minor);
            continue;
        }
        painter.drawLine(x, r.top, x, r.top + major);
        // tick.width and tick.height include the insets on both sides, which are taken off to get
        // the text alone.
        const int textWidth = tick.width - 2 * m_metrics.xLabelInsetX;
        const int left = x - digit / 2;
        QRect box(left, r.top + major, textWidth, tick.height - 2 * m_metrics.xLabelInsetY);
        // A label near the end is cut at the band's edge and its text shortened with an ellipsis,
        // so it does not run into the neighbouring column.
        box.setRight(std::min(box.right(), band.right - 1));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(ToQString(tick.text), Qt::ElideRight, box.width() + 1));
    }
    if (!m_data.x.title.empty()) {
        const QSize size = Measure(metrics, m_data.x.title);
        int left = r.left;
        // Centre is tested before right, and without either flag the title starts at the left.
        if (m_data.x.titleAlignment & ChartFlags::AlignCentre)
            left = r.left + (r.Width() - size.width()) / 2;
        else if (m_data.x.titleAlignment & ChartFlags::AlignRight)
            left = r.right - size.width();
        painter.drawText(QRect(left, r.bottom - size.height(), size.width(), size.height()),
                         Qt::AlignLeft | Qt::AlignTop, ToQString(m_data.x.title));
    }
    painter.restore();
}

void CElevationCtrl::DrawYAxisLabels(QPainter& painter, const ChartRect& column, int inset,
                                     const ChartTickList& ticks, const ChartAxis& axis, int side) const
{
    const ChartRect r{column.left, column.top + inset, column.right, column.bottom - inset};
    if (r.IsEmpty())
        return;
    const Colours colours(palette());
    painter.save();
    painter.setClipRect(ChartQRect(column));
    painter.setPen(QPen(side == 0 ? colours.leftAxis : colours.rightAxis, 1));
    const QFontMetrics metrics(painter.font());
    int titleWidth = 0;
    if (!axis.title.empty()) {
        const QSize size = Measure(metrics, axis.title);
        // Stays 0 without a title, so labels and ticks then need no room for one.
        titleWidth = size.width();
        const int left = side == 0 ? r.left : r.right - size.width();
        int top = r.top;
        if (axis.titleAlignment & ChartFlags::AlignMiddle)
            top = r.top + (r.Height() - size.height()) / 2;
        else if (axis.titleAlignment & ChartFlags::AlignBottom)
            top = r.bottom - size.height();
        painter.drawText(QRect(left, top, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop,
                         ToQString(axis.title));
    }
    int widest = 0;
    // The labels share the width of the widest one and are aligned right within it, so their last
    // digits stand in one column.
    for (const ChartTick& tick : ticks.ticks)
        widest = std::max(widest, tick.width);
    int axisX = 0, labelLeft = 0, majorFrom = 0, majorTo = 0, minorFrom = 0, minorTo = 0;
    if (side == 0) {
        // The ticks end at the column's right edge, also in a column widened to align with other charts.
        const int end = std::max(r.left + titleWidth + widest + axis.majorTick, r.right);
        // Measured back from the end: with end 70, strokes of 5 and 3 and a widest label of 30,
        // the labels begin at 35, long strokes at 65 and short ones at 67, and the axis line
        // stands at 69.
        axisX = end - 1;
        majorFrom = end - axis.majorTick;
        minorFrom = end - axis.minorTick;
        majorTo = minorTo = end;
        labelLeft = end - axis.majorTick - widest;
    } else {
        // Mirrored on the right: axis line first, then strokes and labels, while the title keeps
        // to the outer edge.
        axisX = r.left;
        majorFrom = minorFrom = r.left;
        majorTo = r.left + axis.majorTick;
        minorTo = r.left + axis.minorTick;
        labelLeft = r.left + axis.majorTick;
    }
    for (std::size_t i = 0; i < ticks.ticks.size(); ++i) {
        const ChartTick& tick = ticks.ticks[i];
        // Offsets count upwards from the axis minimum, so they are subtracted from the bottom
        // edge.
        const int y = r.bottom - tick.offset;
        if (i % static_cast<std::size_t>(ticks.labelStep) != 0) {
            painter.drawLine(minorFrom, y, minorTo, y);
            continue;
        }
        const QRect box(labelLeft + m_metrics.yLabelInsetX, y - tick.height / 2,
                        widest - 2 * m_metrics.yLabelInsetX, tick.height);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, ToQString(tick.text));
        painter.drawLine(majorFrom, y, majorTo, y);
    }
    painter.drawLine(axisX, r.top, axisX, r.bottom);
    painter.restore();
}

void CElevationCtrl::DrawXGrid(QPainter& painter, const ChartRect& plot, int inset, const ChartTickList& ticks) const
{
    const Colours colours(palette());
    painter.save();
    painter.setPen(QPen(colours.grid, 1, Qt::DotLine));
    // Advancing by labelStep draws grid lines at the labelled ticks and leaves out those with a
    // short stroke.
    for (std::size_t i = 0; i < ticks.ticks.size(); i += static_cast<std::size_t>(ticks.labelStep)) {
        const int x = plot.left + inset + ticks.ticks[i].offset;
        painter.drawLine(x, plot.top, x, plot.bottom);
    }
    painter.restore();
}

void CElevationCtrl::DrawYGrid(QPainter& painter, const ChartRect& plot, int inset, const ChartTickList& ticks) const
{
    const Colours colours(palette());
    painter.save();
    painter.setPen(QPen(colours.grid, 1, Qt::DotLine));
    for (std::size_t i = 0; i < ticks.ticks.size(); i += static_cast<std::size_t>(ticks.labelStep)) {
        // The same inset and upward offset as in DrawYAxisLabels, so that lines and strokes meet.
        const int y = plot.bottom - inset - ticks.ticks[i].offset;
        painter.drawLine(plot.left, y, plot.right, y);
    }
    painter.restore();
}

// --- printing ----------------------------------------------------------------

void CElevationCtrl::Print(QPainter& painter, const QRect& target)
{
    // The lower bound of 1 keeps the divisions below from dividing by zero.
    const double screenX = std::max(1, logicalDpiX());
    const double screenY = std::max(1, logicalDpiY());
    const double deviceX = painter.device() ? painter.device()->logicalDpiX() : screenX;
    const double deviceY = painter.device() ? painter.device()->logicalDpiY() : screenY;
    // The chart is laid out in screen pixels and enlarged by the painter. From 96 dpi to 600 dpi
    // the factor is 6.25, so a target 5000 wide is laid out as 800.
    const double fx = deviceX / screenX;
    const double fy = deviceY / screenY;
    const int width = static_cast<int>(target.width() / fx);
    const int height = static_cast<int>(target.height() / fy);

    // Fonts in pixels, so that the painter's scale alone decides their size.
    QFont printFont = font();
    printFont.setPixelSize(std::max(1, QFontInfo(font()).pixelSize()));
    // Laid out without scroll bars and kept in a local variable, so printing leaves the scroll
    // position, the cached pictures and m_layout alone.
    const ChartLayout layout = CalcLayout(width, height, true, false, false, printFont);
    ++m_layoutCount;

    painter.save();
    painter.translate(target.topLeft());
    painter.scale(fx, fy);
    const Colours colours(palette());
    painter.fillRect(QRect(0, 0, width, height), colours.background);
    if (layout.totalWidth != 0 && layout.totalHeight != 0) {
        const ChartRect drawing =
            ChartRect{0, 0, layout.totalWidth, layout.totalHeight}.Shrunk(m_metrics.marginX, m_metrics.marginY);
        // PartCursor is left out, which keeps the cursor off the paper.
        DrawChart(painter, layout, drawing, PartUnder | PartSeries, printFont);
    }
    // The scaling ends here, so that the frame below is placed in the target's own coordinates and
    // its pen is not enlarged.
    painter.restore();
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    painter.restore();
}
