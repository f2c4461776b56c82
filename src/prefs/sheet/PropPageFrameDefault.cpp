/*
 * Puts the frame's data into a real widget that draws a gradient caption and keeps a page widget
 * fitted below it. A paint event runs the base class's PaintFrame, which comes back to PaintTitle
 * here. Whatever moves the notice area, a resize or a change to the title, goes through
 * PlacePageArea, so the page widget and NoticeRect stay in step.
 */
#include "prefs/sheet/PropPageFrameDefault.h"

#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace TreePropSheet {

CPropPageFrameDefault::CPropPageFrameDefault(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Page Frame"));
    setAutoFillBackground(true);
}

CPropPageFrameDefault::~CPropPageFrameDefault() = default;

bool CPropPageFrameDefault::CreateFrameWindow(const QRect& rect, QWidget* parent)
{
    setParent(parent);
    setGeometry(rect);
    // Changing the parent hides a widget, so it is shown after setParent.
    show();
    return true;
}

void CPropPageFrameDefault::EnableTitle(bool show)
{
    CPropPageFrame::EnableTitle(show);
    // NoticeRect depends on the title being shown, so the page area has to be placed again after
    // the base class has stored the flag.
    PlacePageArea();
}

void CPropPageFrameDefault::SetTitleHeight(int height)
{
    CPropPageFrame::SetTitleHeight(height);
    PlacePageArea();
}

QRect CPropPageFrameDefault::NoticeRect() const
{
    QRect area = rect();
    // A title of 30 pixels covers rows 0 to 29; the area starts at row 31 and row 30 stays
    // background.
    if (IsTitleShown())
        area.setTop(area.top() + GetTitleHeight() + 1);
    return area;
}

QColor CPropPageFrameDefault::GradientStart() const { return palette().color(QPalette::Inactive, QPalette::Highlight); }

QColor CPropPageFrameDefault::GradientEnd() const { return palette().color(QPalette::Window); }

void CPropPageFrameDefault::PaintTitle(QPainter& painter, const QRect& rect, const std::wstring& text,
                                       const QIcon& icon)
{
    if (rect.right() < rect.left() || rect.height() <= 0)
        return;
    painter.save();
    const QColor first = GradientStart();
    const QColor last = GradientEnd();
    // The span counts steps between columns: 101 columns give 100 steps, so red going from 0 to
    // 200 rises by 2 a column. A single column uses 1, which avoids a division by zero.
    const double span = rect.right() > rect.left() ? rect.right() - rect.left() : 1.0;
    const double stepR = (last.red() - first.red()) / span;
    const double stepG = (last.green() - first.green()) / span;
    const double stepB = (last.blue() - first.blue()) / span;
    // The running values keep their fractions and are cut to whole numbers only for drawing, so
    // small steps still add up.
    double r = first.red();
    double g = first.green();
    double b = first.blue();
    for (int x = rect.left(); x <= rect.right(); ++x) {
        painter.setPen(QPen(QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)), 1));
        painter.drawLine(x, rect.top(), x, rect.bottom());
        r += stepR;
        g += stepG;
        b += stepB;
    }

    int textLeft = rect.left();
    if (!icon.isNull()) {
        // In a caption 24 pixels high the icon is 16 pixels wide and 4 below the top; the text
        // then starts 21 pixels from the left (3 + 16 + 2).
        const int side = qMin(16, rect.height());
        icon.paint(&painter, QRect(rect.left() + 3, rect.top() + (rect.height() - side) / 2, side, side));
        textLeft += side + 3;
    }
    textLeft += 2;
    // QRect's right edge is inclusive, hence the + 1.
    const QRect textRect(textLeft, rect.top(), rect.right() - textLeft + 1, rect.height());
    if (const QFont* font = TitleFont())
        painter.setFont(*font);
    painter.setPen(palette().color(QPalette::Inactive, QPalette::HighlightedText));
    const QFontMetrics metrics(painter.font());
    const QString shown = metrics.elidedText(ToQString(text), Qt::ElideRight, qMax(0, textRect.width()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

void CPropPageFrameDefault::SetPageArea(QWidget* area)
{
    // The QPointer becomes null when the widget is destroyed, which PlacePageArea checks for.
    m_pageArea = area;
    if (area != nullptr && area->parentWidget() != this)
        area->setParent(this);
    PlacePageArea();
}

void CPropPageFrameDefault::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFrame(painter);
}

void CPropPageFrameDefault::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePageArea();
}

void CPropPageFrameDefault::PlacePageArea()
{
    if (m_pageArea != nullptr)
        m_pageArea->setGeometry(NoticeRect());
}

} // namespace TreePropSheet
