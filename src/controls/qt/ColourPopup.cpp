/*
 * Shows a grid of named colours with an optional default box above and custom box below, and
 * reports one choice to its owner. LayOut fixes the geometry once; CellRect and CellAt translate
 * between cells and points using the same offsets. Mouse and arrow keys lead to MoveHighlight,
 * which sets m_current and m_selected, and a choice or cancel goes through Close, which may run
 * the colour dialog, to Finish, which emits the final signal and closes the widget. m_ended and
 * m_dialogOpen keep a close or a loss of activation from ending the choice twice or during the
 * dialog.
 */
#include "controls/qt/ColourPopup.h"

#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>
#include <array>

namespace {

// Row by row as the grid shows them. "Pale green " keeps the blank its name
// has always had.
const std::array<CColourPopup::NamedColour, CColourPopup::ColourCount> kColours = {{
    {"Black", 0x000000},        {"Brown", 0x002AA5},          {"Dark Olive Green", 0x404000},
    {"Dark Green", 0x005500},   {"Dark Teal", 0x5E0000},      {"Dark blue", 0x8B0000},
    {"Indigo", 0x82004B},       {"Dark gray", 0x282828},      {"Dark red", 0x00008B},
    {"Orange", 0x2068FF},       {"Dark yellow", 0x008B8B},    {"Green", 0x009300},
    {"Teal", 0x8E8E38},         {"Blue", 0xFF0000},           {"Blue gray", 0xC07B7B},
    {"Gray - 40", 0x666666},    {"Red", 0x0000FF},            {"Light orange", 0x5BADFF},
    {"Lime", 0x32CD32},         {"Sea green", 0x71B33C},      {"Aqua", 0xD4FF7F},
    {"Light blue", 0xC09E7D},   {"Violet", 0x800080},         {"Gray - 50", 0x7F7F7F},
    {"Pink", 0xCBC0FF},         {"Gold", 0x00D7FF},           {"Yellow", 0x00FFFF},
    {"Bright green", 0x00FF00}, {"Turquoise", 0xD0E040},      {"Sky blue", 0xFFFFC0},
    {"Plum", 0x480048},         {"Light gray", 0xC0C0C0},     {"Rose", 0xE1E4FF},
    {"Tan", 0x8CB4D2},          {"Light yellow", 0xE0FFFF},   {"Pale green ", 0x98FB98},
    {"Pale turquoise", 0xEEEEAF}, {"Pale blue", 0x8B8368},    {"Lavender", 0xFAE6E6},
    {"White", 0xFFFFFF},
}};

constexpr int kLast = CColourPopup::ColourCount - 1;

bool IsColourCell(int index) { return index >= 0 && index < CColourPopup::ColourCount; }

} // namespace

const CColourPopup::NamedColour& CColourPopup::TableEntry(int index)
{
    // A negative index becomes a huge size_t in the cast, so at() throws std::out_of_range for it
    // just as for an index past the end.
    return kColours.at(static_cast<std::size_t>(index));
}

CColourPopup::CColourPopup(QPoint at, COLORREF colour, QWidget* owner, const QString& defaultText,
                           const QString& customText, int pickerHeight)
    : QWidget(owner, Qt::Popup), m_defaultText(defaultText), m_customText(customText), m_initial(colour),
      m_selected(colour)
{
    // The popup deletes itself on closing, so whoever creates it must hold it by a guarded pointer
    // or drop the pointer when the choice ends.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events would arrive only with a button held and the highlight could
    // not follow the bare mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // PaintCell insets the swatch by m_margin + 1 on each side. This minimum therefore leaves 2 *
    // m_margin + 7 - 2 * (m_margin + 1) = 5 pixels for the swatch, outline included.
    m_cellSize = std::max(m_cellSize, 2 * m_margin + 7);
    LayOut(at, pickerHeight);
    m_chosen = IndexOfColour(colour);
    // Leaving the application ends the choice as a cancel, except while the
    // colour dialog of the custom box is up.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && !m_dialogOpen)
            Close(false);
    });
}

CColourPopup::~CColourPopup() = default;

void CColourPopup::LayOut(QPoint at, int pickerHeight)
{
    int textWidth = 0;
    int textHeight = 0;
    if (HasDefaultBox() || HasCustomBox()) {
        const QFontMetrics metrics(font());
        // Measures the wider of both captions, so the default box already reserves the width the
        // custom box needs and the two come out equally wide.
        textWidth = std::max(metrics.horizontalAdvance(m_defaultText), metrics.horizontalAdvance(m_customText)) +
                    2 * m_margin;
        textHeight = metrics.height() + 4 * m_margin + 2;
    }
    int width = 2 * m_margin + m_cellSize * Columns;
    int height = 2 * m_margin + m_cellSize * Rows();
    if (HasDefaultBox()) {
        width = std::max(width, textWidth);
        // The grid's offset in CellRect and CellAt depends on this height, so the three have to
        // change together.
        m_defaultBox = QRect(m_margin, m_margin, width - 2 * m_margin, textHeight + m_margin);
        height += m_defaultBox.height() + 2 * m_margin;
    }
    if (HasCustomBox()) {
        width = std::max(width, textWidth);
        // The top is the height reached so far, so this must come after the default box has been
        // added.
        m_customBox = QRect(m_margin, height, width - 2 * m_margin, m_margin + textHeight);
        height += m_customBox.height() + 2 * m_margin;
    }
    // Kept on the screen; with no room below it opens above the picker.
    QRect frame(at, QSize(width, height));
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    // screenAt gives null for a point on no screen, as when the centre hangs over an edge; the
    // picker's corner and then the primary screen stand in.
    if (screen == nullptr)
        screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // The left edge is corrected after the right one, so a popup wider than the screen keeps
        // its left side visible.
        if (frame.right() > area.right())
            frame.moveRight(area.right());
        if (frame.left() < area.left())
            frame.moveLeft(area.left());
        // The point passed in is the picker's lower left corner, so both heights are subtracted.
        // With a top of 1000, a popup 150 high and a picker 21 high the new top is 829; the last
        // row is 978, right above the picker's top at 979.
        if (frame.bottom() > area.bottom())
            frame.moveTop(frame.top() - height - pickerHeight);
    }
    setGeometry(frame);
}

// --- cells -------------------------------------------------------------------------------

QRect CColourPopup::CellRect(int index) const
{
    if (index == CustomBox)
        return HasCustomBox() ? m_customBox : QRect();
    if (index == DefaultBox)
        return HasDefaultBox() ? m_defaultBox : QRect();
    if (!IsColourCell(index))
        return QRect();
    int top = (index / Columns) * m_cellSize + m_margin;
    // With a margin of 3 and a default box 33 high, the first row starts at 3 + 33 + 3 = 39.
    if (HasDefaultBox())
        top += m_defaultBox.height() + m_margin;
    return QRect((index % Columns) * m_cellSize + m_margin, top, m_cellSize, m_cellSize);
}

int CColourPopup::RowOf(int index) const
{
    if (IsColourCell(index))
        return index / Columns;
    // A box has no place in the grid, so its own code serves as its row, and likewise as its
    // column. IndexAt recognises the code in either argument and gives the box back.
    if ((index == CustomBox && HasCustomBox()) || (index == DefaultBox && HasDefaultBox()))
        return index;
    return NoCell;
}

int CColourPopup::ColumnOf(int index) const
{
    if (IsColourCell(index))
        return index % Columns;
    if ((index == CustomBox && HasCustomBox()) || (index == DefaultBox && HasDefaultBox()))
        return index;
    return NoCell;
}

int CColourPopup::IndexAt(int row, int column) const
{
    // The box codes are matched before the range check, which is meant for grid positions alone.
    if ((row == CustomBox || column == CustomBox) && HasCustomBox())
        return CustomBox;
    if ((row == DefaultBox || column == DefaultBox) && HasDefaultBox())
        return DefaultBox;
    if (row < 0 || column < 0 || row >= Rows() || column >= Columns)
        return NoCell;
    const int index = row * Columns + column;
    // The last row may be partly filled, so a position inside the grid's bounds can still lie
    // behind the last colour.
    return index < ColourCount ? index : NoCell;
}

int CColourPopup::IndexOfColour(COLORREF colour) const
{
    // NoColour stands for the default box; without that box it is looked up like an ordinary
    // colour.
    if (colour == NoColour && HasDefaultBox())
        return DefaultBox;
    for (int i = 0; i < ColourCount; ++i) {
        if (kColours[static_cast<std::size_t>(i)].colour == colour)
            return i;
    }
    // A colour missing from the table counts as a custom one, so the custom box is marked as the
    // current choice when it is shown.
    return HasCustomBox() ? CustomBox : NoCell;
}

int CColourPopup::CellAt(QPoint at) const
{
    if (HasCustomBox() && m_customBox.contains(at))
        return CustomBox;
    if (HasDefaultBox() && m_defaultBox.contains(at))
        return DefaultBox;
    const int x = at.x() - m_margin;
    int y = at.y() - m_margin;
    if (HasDefaultBox())
        y -= m_defaultBox.height() + m_margin;
    // Integer division rounds towards zero: with cells of 18 pixels, -3 / 18 is 0 and a point in
    // the margin would hit the first row or column. Points beyond the far edges are rejected by
    // IndexAt.
    if (x < 0 || y < 0)
        return NoCell;
    return IndexAt(y / m_cellSize, x / m_cellSize);
}

QString CColourPopup::TipAt(QPoint at) const
{
    const int cell = CellAt(at);
    return IsColourCell(cell) ? QString::fromLatin1(kColours[static_cast<std::size_t>(cell)].name) : QString();
}

// --- highlight and end --------------------------------------------------------------------

void CColourPopup::MoveHighlight(int index)
{
    if (index > ColourCount)
        index = CustomBox;
    m_current = index;
    update();
    // The custom box has no colour of its own yet, so the initial one is announced and m_selected
    // stays as it is until the dialog in Close supplies a colour.
    if (index == CustomBox) {
        emit colourHighlighted(m_initial);
    } else if (index == DefaultBox) {
        m_selected = NoColour;
        emit colourHighlighted(m_selected);
    } else if (IsColourCell(index)) {
        m_selected = kColours[static_cast<std::size_t>(index)].colour;
        emit colourHighlighted(m_selected);
    }
}

void CColourPopup::Close(bool ok)
{
    // Lets the choice end once, and ignores requests that arrive while the dialog's own event loop
    // is running.
    if (m_ended || m_dialogOpen)
        return;
    if (ok && m_current == CustomBox) {
        // The popup steps aside while the colour dialog runs over its owner.
        m_dialogOpen = true;
        hide();
        // exec() runs a nested event loop in which the popup can be destroyed, for example
        // together with its owner. The guard detects that, and no member may be touched after it
        // turns null.
        QPointer<CColourPopup> self(this);
        QColorDialog dialog(ToQColor(m_initial), parentWidget() != nullptr ? parentWidget()->window() : nullptr);
        dialog.setObjectName(QStringLiteral("ColourDialog"));
        const bool accepted = dialog.exec() == QDialog::Accepted;
        if (self.isNull())
            return;
        m_dialogOpen = false;
        // Cancelling the dialog cancels the whole choice; the popup does not come back.
        if (accepted)
            m_selected = FromQColor(dialog.selectedColor());
        else
            ok = false;
    }
    Finish(ok);
}

void CColourPopup::Finish(bool ok)
{
    // Set before the signals and before close(), because closeEvent would otherwise call Finish
    // again and report a second end.
    m_ended = true;
    // Highlighting has changed m_selected along the way, so a cancel has to restore the opening
    // colour before it is sent.
    if (!ok)
        m_selected = m_initial;
    if (ok)
        emit selectionEnded(m_selected);
    else
        emit selectionCancelled(m_selected);
    // Comes last, since closing also triggers the deletion requested by WA_DeleteOnClose.
    close();
}

void CColourPopup::closeEvent(QCloseEvent* event)
{
    // Closed from outside (a click elsewhere, the window system): a cancel.
    if (!m_ended && !m_dialogOpen)
        Finish(false);
    event->accept();
}

// --- input ---------------------------------------------------------------------------------

void CColourPopup::mouseMoveEvent(QMouseEvent* event)
{
    const int target = CellAt(event->position().toPoint());
    // Over a margin the previous highlight stays, and moves within one cell send no repeated
    // signal.
    if (target == NoCell)
        return;
    if (target != m_current)
        MoveHighlight(target);
}

void CColourPopup::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A popup receives mouse events from outside its own area too, so the position has to be
    // checked before it is read as a cell.
    if (!rect().contains(at)) {
        Close(false);
        return;
    }
    // A click without a move before it still picks the cell under it.
    const int target = CellAt(at);
    if (target != NoCell && target != m_current)
        MoveHighlight(target);
    // A release on a margin confirms the last highlight. If nothing was highlighted before,
    // m_selected still holds the initial colour and that is what selectionEnded carries.
    Close(true);
}

void CColourPopup::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        Close(true);
        return;
    }
    if (key == Qt::Key_Escape) {
        Close(false);
        return;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool custom = HasCustomBox();
    const bool deflt = HasDefaultBox();
    const int cur = m_current;
    int next = 0;
    if (cur == NoCell) {
        // The first arrow key shows where the choice stands.
        next = IsColourCell(m_chosen) || m_chosen == CustomBox || m_chosen == DefaultBox ? m_chosen : 0;
    } else if (key == Qt::Key_Down) {
        // Down and Right walk a ring: colours, custom box, default box, colours again, skipping a
        // box that is not shown. With 40 colours in 8 columns, Down from cell 35 gives 43, which
        // is past the end, so it goes to the custom box. The column is not remembered: the way
        // back into the grid is cell 0.
        if (cur == DefaultBox)
            next = 0;
        else if (cur == CustomBox)
            next = deflt ? DefaultBox : 0;
        else if (cur + Columns < ColourCount)
            next = cur + Columns;
        else
            next = custom ? CustomBox : deflt ? DefaultBox : 0;
    } else if (key == Qt::Key_Up) {
        // Up and Left walk the same ring backwards, so they enter the grid from a box at the last
        // colour. With 8 columns, Up from cell 10 goes to 2, while from cell 5 it leaves the grid
        // for the default box.
        if (cur == DefaultBox)
            next = custom ? CustomBox : kLast;
        else if (cur == CustomBox)
            next = kLast;
        else if (cur >= Columns)
            next = cur - Columns;
        else
            next = deflt ? DefaultBox : custom ? CustomBox : kLast;
    } else if (key == Qt::Key_Right) {
        if (cur == DefaultBox)
            next = 0;
        else if (cur == CustomBox)
            next = deflt ? DefaultBox : 0;
        else if (cur + 1 < ColourCount)
            next = cur + 1;
        else
            next = custom ? CustomBox : deflt ? DefaultBox : 0;
    } else {
        if (cur == DefaultBox)
            next = custom ? CustomBox : kLast;
        else if (cur == CustomBox)
            next = kLast;
        else if (cur > 0)
            next = cur - 1;
        else
            next = deflt ? DefaultBox : custom ? CustomBox : kLast;
    }
    // Going through MoveHighlight makes the keys select and announce a colour exactly as the mouse
    // does.
    MoveHighlight(next);
}

bool CColourPopup::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip depends on the cell under the mouse, so it is looked up per request instead of
        // being set on the widget. The cell rectangle passed to showText makes Qt hide the tip
        // once the mouse leaves that cell.
        const QString tip = TipAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, CellRect(CellAt(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

// --- painting ------------------------------------------------------------------------------

void CColourPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (HasDefaultBox())
        PaintCell(painter, DefaultBox);
    for (int i = 0; i < ColourCount; ++i)
        PaintCell(painter, i);
    if (HasCustomBox())
        PaintCell(painter, CustomBox);
    // Drawn after the cells so that they cannot paint over the raised frame; with no fill brush it
    // leaves the inside alone.
    qDrawWinPanel(&painter, rect(), palette(), false);
}

void CColourPopup::PaintCell(QPainter& painter, int index)
{
    QRect cell = CellRect(index);
    if (cell.isEmpty())
        return;
    const QPalette& pal = palette();
    const bool hot = index == m_current;
    // The highlight wins over the mark of the initial colour, so a cell is drawn raised or sunken,
    // not both.
    const bool chosen = index == m_chosen && !hot;
    painter.save();
    auto edges = [&](const QRect& r) {
        if (hot)
            qDrawShadeRect(&painter, r, pal, false, 1);
        else if (chosen)
            qDrawShadeRect(&painter, r, pal, true, 1);
    };
    auto caption = [&](const QRect& r, const QString& text) {
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    if (index == CustomBox) {
        // A separator line above the box.
        const int left = cell.left() + 2 * m_margin;
        const int length = cell.width() - 4 * m_margin;
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(left, cell.top(), left + length - 1, cell.top());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(left, cell.top() + 1, left + length - 1, cell.top() + 1);
        // The strip above holds the separator; cutting it off the local copy keeps fill, edges and
        // caption below the line, while mouse hits still count for the full box.
        cell.setTop(cell.top() + 2 * m_margin);
        painter.fillRect(cell, pal.color(QPalette::Button));
        const QRect inner = cell.adjusted(1, 1, -1, -1);
        painter.fillRect(inner, pal.color(chosen ? QPalette::Midlight : QPalette::Button));
        edges(inner);
        caption(inner, m_customText);
    } else if (index == DefaultBox) {
        painter.fillRect(cell, pal.color(QPalette::Button));
        const QRect inner = cell.adjusted(1, 1, -1, -1);
        painter.fillRect(inner, pal.color(chosen ? QPalette::Midlight : QPalette::Button));
        painter.setPen(pal.color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(2 * m_margin, 2 * m_margin, -2 * m_margin - 1, -2 * m_margin - 1));
        edges(inner);
        caption(inner, m_defaultText);
    } else {
        painter.fillRect(cell, pal.color(chosen ? QPalette::Light : QPalette::Button));
        edges(cell);
        // One pixel more than the margin keeps the swatch clear of the shade line drawn by edges.
        const int inset = m_margin + 1;
        painter.setPen(pal.color(QPalette::Dark));
        painter.setBrush(ToQColor(kColours[static_cast<std::size_t>(index)].colour));
        painter.drawRect(cell.adjusted(inset, inset, -inset - 1, -inset - 1));
    }
    painter.restore();
}
