/*
 * Shows a colour on a button and lets the user change it through a popup. A click runs OpenPopup,
 * which creates the popup and connects its three signals; the handlers write the colour back
 * through SetColour, which picks fill or label by mode, and send the picker's own signals on.
 * m_popupOpen and m_popup describe the open popup and are reset before the closing signals go out.
 * AdjustSize keeps the arrow rectangle that paintEvent draws from in step with the widget's size.
 */
#include "controls/qt/ColourPicker.h"

#include "controls/qt/ColourPopup.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// The width of the sunken frame around the colour.
constexpr int kEdge = 2;

} // namespace

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent), m_defaultText(QStringLiteral("Automatic")), m_customText(QStringLiteral("More Colours..."))
{
    // Read from the palette once, replacing the NoColour defaults; a later palette change does not
    // reach these two values.
    m_fill = FromQColor(palette().color(QPalette::Button));
    m_label = FromQColor(palette().color(QPalette::ButtonText));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &CColourPicker::OpenPopup);
    AdjustSize();
}

CColourPicker::~CColourPicker()
{
    // The popup is a child; it must not report to a half-destroyed picker.
    if (m_popup)
        m_popup->disconnect(this);
}

COLORREF CColourPicker::GetColour() const { return m_mode == Mode::Label ? m_label : m_fill; }

void CColourPicker::SetColour(COLORREF colour)
{
    if (m_mode == Mode::Label)
        SetLabelColour(colour);
    else
        SetFillColour(colour);
}

void CColourPicker::SetFillColour(COLORREF colour)
{
    m_fill = colour;
    update();
}

void CColourPicker::SetLabelColour(COLORREF colour)
{
    m_label = colour;
    update();
}

// --- the popup -----------------------------------------------------------------------------

CColourPopup* CColourPicker::CreatePopup(QPoint at, COLORREF colour)
{
    return new CColourPopup(at, colour, this, m_defaultText, m_customText, height());
}

void CColourPicker::OpenPopup()
{
    // A second popup would overwrite m_popup and leave the first one without a reference here.
    if (m_popupOpen)
        return;
    const COLORREF colour = GetColour();
    m_popupOpen = true;
    update();
    m_popup = CreatePopup(mapToGlobal(QPoint(0, height())), colour);
    if (m_popup.isNull()) {
        // Nothing to choose from: the picker must not stay marked as open.
        m_popupOpen = false;
        update();
        // Receivers that pair droppedDown with closedUp still get a complete sequence, ending as a
        // cancel with the unchanged colour.
        emit droppedDown(colour, this);
        emit closedUp(colour, this);
        emit selectionCancelled(colour, this);
        return;
    }
    connect(m_popup, &CColourPopup::colourHighlighted, this, &CColourPicker::OnHighlighted);
    connect(m_popup, &CColourPopup::selectionEnded, this, &CColourPicker::OnEnded);
    connect(m_popup, &CColourPopup::selectionCancelled, this, &CColourPicker::OnCancelled);
    m_popup->show();
    m_popup->setFocus();
    emit droppedDown(colour, this);
}

void CColourPicker::OnHighlighted(COLORREF colour)
{
    if (m_trackSelection)
        SetColour(colour);
    emit colourChanged(colour, this);
}

void CColourPicker::OnEnded(COLORREF colour)
{
    m_popupOpen = false;
    // Just the reference is dropped. The popup is still emitting this signal and deletes itself
    // when it closes, so it must not be deleted here. Clearing the state first lets receivers see
    // a closed picker.
    m_popup = nullptr;
    SetColour(colour);
    emit closedUp(colour, this);
    emit selectionEnded(colour, this);
    if (GetColour() != colour)
        emit colourChanged(colour, this);
}

void CColourPicker::OnCancelled(COLORREF colour)
{
    m_popupOpen = false;
    m_popup = nullptr;
    // The popup cancels with the colour it was opened with, so this undoes what OnHighlighted
    // applied while tracking.
    SetColour(colour);
    emit closedUp(colour, this);
    emit selectionCancelled(colour, this);
}

// --- size and drawing ----------------------------------------------------------------------

int CColourPicker::ArrowExtent() const
{
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The arrow follows the style's scroll bar width but never gets narrower than 5 * 2 = 10
    // pixels.
    return std::max(5 * kEdge, thumb);
}

QSize CColourPicker::sizeHint() const
{
    const int m = ArrowExtent();
    return {std::max(QPushButton::sizeHint().width(), 2 * (kEdge + m)), m + 2 * kEdge};
}

void CColourPicker::AdjustSize()
{
    const int m = ArrowExtent();
    setMinimumSize(2 * (kEdge + m), m + 2 * kEdge);
    // With a width of 100, a height of 21 and m = 17 the arrow starts at 100 - 17 - 2 = 81 and is
    // 17 high, which leaves the 2 pixel frame free on the right, top and bottom.
    m_arrow = QRect(width() - m - kEdge, kEdge, m, std::max(0, height() - 2 * kEdge));
}

void CColourPicker::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    AdjustSize();
}

void CColourPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();

    // The arrow, pushed while the popup is open or the button is down.
    QStyleOptionButton arrow;
    arrow.initFrom(this);
    arrow.rect = m_arrow;
    arrow.state |= (m_popupOpen || isDown()) ? QStyle::State_Sunken : QStyle::State_Raised;
    // The focus frame belongs around the colour and is drawn at the end, so the arrow must not
    // show one as well.
    arrow.state &= ~QStyle::State_HasFocus;
    qDrawWinButton(&painter, m_arrow, pal, m_popupOpen || isDown(), nullptr);
    QStyleOption indicator(arrow);
    indicator.rect = m_arrow.adjusted(3, 3, -3, -3);
    if (m_popupOpen || isDown())
        indicator.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &indicator, &painter, this);

    // The colour in a sunken frame.
    qDrawWinPanel(&painter, rect(), pal, true, nullptr);
    QRect colourRect = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    // QRect's right edge is inclusive: with the arrow at 81 the colour ends at 80.
    colourRect.setRight(m_arrow.left() - 1);
    const QColor fill =
        (!enabled || m_fill == NoColour) ? pal.color(QPalette::Button) : ToQColor(m_fill);
    painter.fillRect(colourRect, fill);

    const QString caption = text();
    if (!caption.isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        if (enabled) {
            painter.setPen(m_label == NoColour ? QColor(Qt::black) : ToQColor(m_label));
            painter.drawText(colourRect, flags, caption);
        } else {
            // The disabled caption looks engraved: a light copy one pixel down and right, then the
            // dark text over it. The other order would cover the dark text.
            painter.setPen(pal.color(QPalette::Light));
            painter.drawText(colourRect.translated(1, 1), flags, caption);
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawText(colourRect, flags, caption);
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = colourRect.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
