/*
 * Keeps a colour in each item's data and paints items as a swatch with a name, in the open list as
 * well as in the closed box. The constructor installs a delegate that hands the list's rows to
 * DrawItem, while paintEvent has the style draw frame and arrow and then calls DrawItem for the
 * current index. AddColor writes the colours and ColorAt reads them back, so selection queries and
 * drawing share one range check.
 */
#include "controls/qt/ColorPickerCB.h"

#include "platform/qt/QtBridge.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// Draws the drop-down list's items the way the box draws its current one.
class SwatchDelegate : public QStyledItemDelegate {
public:
    SwatchDelegate(CColorPickerCB* box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyle::State state = option.state;
        // DrawItem decides on the greyed look from State_Enabled alone, so a disabled item has to
        // lose that bit even when the view itself is enabled.
        if (!(index.flags() & Qt::ItemIsEnabled))
            state &= ~QStyle::State_Enabled;
        m_box->DrawItem(*painter, option.rect, index.row(), state);
    }

private:
    CColorPickerCB* m_box;
};

} // namespace

CColorPickerCB::CColorPickerCB(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new SwatchDelegate(this));
}

int CColorPickerCB::AddColor(const QString& name, COLORREF colour)
{
    const int index = count();
    insertItem(index, name, QVariant::fromValue<quint32>(colour));
    // QComboBox drops an insertion once maxCount() is reached. With 3 items index is 3: a count of
    // 4 afterwards confirms the new item, a count still at 3 gives -1.
    return index < count() ? index : -1;
}

COLORREF CColorPickerCB::ColorAt(int index) const
{
    if (index < 0 || index >= count())
        return NoColour;
    return itemData(index).value<quint32>();
}

COLORREF CColorPickerCB::GetSelectedColor() const { return ColorAt(currentIndex()); }

void CColorPickerCB::SelectColor(COLORREF colour)
{
    int match = -1;
    for (int i = 0; i < count(); ++i) {
        if (ColorAt(i) == colour)
            match = i;
    }
    // Passing -1 to setCurrentIndex would clear the selection, so a failed search must not reach
    // it.
    if (match >= 0)
        setCurrentIndex(match);
}

void CColorPickerCB::DrawItem(QPainter& painter, const QRect& rect, int index, QStyle::State state) const
{
    painter.save();
    const QPalette& pal = palette();
    const bool selected = state & QStyle::State_Selected;
    const bool enabled = state & QStyle::State_Enabled;
    painter.fillRect(rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
    if (state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = pal.color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    if (index >= 0 && index < count()) {
        QRect swatch = rect.adjusted(2, 2, -2, -2);
        // For a rect at 0 with width 120 the right edge is 120 * 5 / 12 = 50. Multiplying first
        // matters, as 5 / 12 in integers is 0. The name then starts at 50 + 4 = 54.
        swatch.setRight(rect.left() + rect.width() * 5 / 12);
        QColor text = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
        QColor fill = ToQColor(ColorAt(index));
        if (!enabled) {
            text = pal.color(QPalette::Disabled, QPalette::Text);
            fill = text;
        }
        painter.setPen(text);
        const QRect textRect(swatch.right() + 4, rect.top(), rect.right() - swatch.right() - 4, rect.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(index));
        painter.fillRect(swatch, fill);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // drawRect with a one pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void CColorPickerCB::paintEvent(QPaintEvent*)
{
    // The frame and the arrow as the style draws them, the current item by
    // DrawItem in the edit field.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QStyle::State state = QStyle::State_None;
    if (isEnabled())
        state |= QStyle::State_Enabled;
    // Focus also sets State_Selected, so the closed box is highlighted like a selected row. With
    // no current item DrawItem paints just the background and the focus frame.
    if (hasFocus()) {
        state |= QStyle::State_HasFocus | QStyle::State_Selected;
    }
    DrawItem(painter, field, currentIndex(), state);
}
