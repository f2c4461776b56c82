/*
 * A push button or check box that paints itself: background, frame, one of two pictures, caption
 * and focus rectangle. The setters store state and ask for a repaint; the mouse, focus and change
 * events keep the hover flag, which they turn on only for a flat button. paintEvent then derives
 * everything from that state: IsPressed and the hover flag choose colours, frame and picture, and
 * Layout places picture and caption. A click on a button that is not checkable can also open a
 * stored link.
 */
#include "controls/qt/ButtonST.h"

#include "platform/qt/PlainText.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

#include <utility>

namespace {

// The longest link kept, in UTF-16 units; SetLink cuts off the rest.
constexpr int kMaxLink = 260;

QIcon IconOf(const QImage& image)
{
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Replaces every colour that is not black by recolour(colour); alpha stays.
template <typename F> QImage Derive(const QImage& source, F recolour)
{
    // The conversion gives 32-bit pixels with straight alpha, which the QRgb access below relies
    // on; the source picture stays unchanged.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The test leaves alpha out, so black outlines and fully transparent black pixels both
            // stay as they are.
            if ((pixel & 0xFFFFFFu) == 0)
                continue;
            line[x] = (recolour(pixel) & 0xFFFFFFu) | (pixel & 0xFF000000u);
        }
    }
    return image;
}

} // namespace

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent could
    // not start the hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    ResetColours(false);
    connect(this, &QAbstractButton::clicked, this, &CButtonST::OnClicked);
}

// The second argument is either a marker for a picture derived from the first, 0 for no second
// picture, or a resource number: 257 loads ":/png/257.png". A first picture that cannot be loaded
// is null and makes AssignIcons return 1.
int CButtonST::SetIconResources(int icon0, int icon1)
{
    const auto load = [](int id) { return QImage(QStringLiteral(":/png/%1.png").arg(id)); };
    const QImage image0 = load(icon0);
    if (icon1 == kDarkIcon || icon1 == kGreyIcon)
        return AssignIcons(image0, icon1);
    return AssignIcons(image0, icon1 == 0 ? QImage() : load(icon1));
}

int CButtonST::AssignIcons(const QImage& icon0, const QImage& icon1)
{
    // The old pictures go even when the new first one is null, so after a return of 1 the button
    // has no picture at all.
    ReleaseImages();
    if (icon0.isNull()) {
        update();
        return 1;
    }
    m_images[0] = icon0;
    m_images[1] = icon1;
    for (int i = 0; i < 2; ++i)
        m_icons[i] = IconOf(m_images[i]);
    updateGeometry();
    update();
    return 0;
}

// A null first picture passes through the derivation as null and is turned down by the other
// overload. A value that is neither marker gives a button with one picture.
int CButtonST::AssignIcons(const QImage& icon0, int derived)
{
    if (derived == kDarkIcon)
        return AssignIcons(icon0, MakeDarkIcon(icon0));
    if (derived == kGreyIcon)
        return AssignIcons(icon0, MakeGreyIcon(icon0));
    return AssignIcons(icon0, QImage());
}

void CButtonST::ReleaseImages()
{
    for (int i = 0; i < 2; ++i) {
        m_images[i] = QImage();
        m_icons[i] = QIcon();
    }
}

void CButtonST::SetCheckBox(bool checkBox)
{
    setCheckable(checkBox);
    update();
}

void CButtonST::SetCheck(bool check, bool repaint)
{
    if (!isCheckable())
        return;
    setChecked(check);
    if (repaint)
        update();
}

void CButtonST::SetFlat(bool flat, bool repaint)
{
    m_flat = flat;
    // Background and Foreground read the hover flag without asking for the flat look, and EndHover
    // clears it only on a flat button, so a flag left set here would keep the hover colours on.
    if (!flat)
        m_hover = false;
    if (repaint)
        update();
}

void CButtonST::SetAlign(int align, bool repaint)
{
    if (align < AlignHoriz || align > AlignHorizRight)
        return;
    m_align = align;
    if (repaint)
        update();
}

void CButtonST::SetDrawBorder(bool drawBorder, bool repaint)
{
    m_drawBorder = drawBorder;
    if (repaint)
        update();
}

int CButtonST::SetDrawFocusWhenFlat(bool drawFocus, bool repaint)
{
    m_flatFocus = drawFocus;
    if (repaint)
        update();
    return 0;
}

// Style 0 moves the pressed content one pixel right and down, style 1 two pixels down. Another
// style returns 6 and keeps the offset as it was.
int CButtonST::SetPressOffsetStyle(int style, bool repaint)
{
    if (style == 0)
        m_pressOffset = QPoint(1, 1);
    else if (style == 1)
        m_pressOffset = QPoint(0, 2);
    else
        return 6;
    if (repaint)
        update();
    return 0;
}

void CButtonST::ResetColours(bool repaint)
{
    // The colours are pairs of background and text: 0 and 1 for hovered or pressed, 2 and 3 at
    // rest, 4 and 5 with the focus. All pairs start out alike.
    for (int i = 0; i < 6; i += 2) {
        m_colours[i] = palette().color(QPalette::Button);
        m_colours[i + 1] = palette().color(QPalette::ButtonText);
    }
    if (repaint)
        update();
}

void CButtonST::SetTooltip(const QString& text, bool activate)
{
    // Only a null text is ignored; an empty one replaces the tip.
    if (text.isNull())
        return;
    m_tooltip = text;
    m_tooltipActive = activate;
    setToolTip(activate ? PlainTip(text) : QString());
}

void CButtonST::SetLink(const QString& link)
{
    m_link = link.left(kMaxLink);
}

CButtonST::UrlOpener CButtonST::SetUrlOpener(UrlOpener opener)
{
    return SetDesktopUrlOpener(std::move(opener));
}

// A checked button counts as pressed for as long as it stays checked, not just while the mouse
// holds it down.
bool CButtonST::IsPressed() const
{
    return isCheckable() ? (isDown() || isChecked()) : isDown();
}

// The first picture belongs to the pressed, checked or hovered button, the second to the button at
// rest. Hovering does not change the picture of a checkable button, since that would look like a
// check. The result indexes both m_images and m_icons.
int CButtonST::ShownImage() const
{
    if (IsPressed() || (!isCheckable() && m_hover))
        return 0;
    return m_images[1].isNull() ? 0 : 1;
}

// Returns the picture's rectangle and takes the picture's room away from the caption. The
// rectangle starts as the whole button and is only moved until its size is set at the end, so up
// to then just its top left corner counts.
QRect CButtonST::PlaceImage(bool captionShown, const QRect& item, QRect& caption, bool pressed, int w, int h) const
{
    QRect image = item;
    const int width = item.width();
    const int height = item.height();
    switch (m_align) {
    case AlignVert:
        image.moveLeft(image.left() + (width - w) / 2);
        if (captionShown) {
            image.moveTop(m_yMargin);
            caption.setTop(caption.top() + h);
        } else {
            image.moveTop(image.top() + (height - h) / 2);
        }
        break;
    case AlignHorizRight:
        if (captionShown) {
            // The right edge must be set first, because it is computed from the caption's full
            // width, which setLeft changes. With a width of 100, a picture of 32 and a margin of
            // 4, the caption covers 4 to 63 and the picture 64 to 95.
            caption.setRight(caption.width() - w - m_xMargin - 1);
            caption.setLeft(m_xMargin);
            image.moveLeft(rect().right() + 1 - m_xMargin - w);
            image.moveTop(image.top() + (height - h) / 2);
        } else {
            image.moveLeft(image.left() + (width - w) / 2);
        }
        break;
    default:
        if (captionShown) {
            image.moveLeft(image.left() + m_xMargin);
            caption.setLeft(caption.left() + w + m_xMargin);
        } else {
            image.moveLeft(image.left() + (width - w) / 2);
        }
        image.moveTop(image.top() + (height - h) / 2);
        break;
    }
    image.setSize(QSize(w, h));
    // A checkable button stays in place: it counts as pressed while checked and would otherwise
    // remain shifted.
    if (pressed && !isCheckable())
        image.translate(m_pressOffset);
    return image;
}

void CButtonST::Layout(bool pressed, QRect& image, QRect& caption) const
{
    const QRect item = rect();
    caption = item;
    image = QRect();
    const bool captionShown = !text().isEmpty();
    const QImage& shown = m_images[ShownImage()];
    if (!shown.isNull()) {
        // Logical size, not pixels: a picture 64 pixels wide with a device pixel ratio of 2 takes
        // up 32.
        const QSize size = shown.deviceIndependentSize().toSize();
        image = PlaceImage(captionShown, item, caption, pressed, size.width(), size.height());
    }
    if (!captionShown)
        return;
    if (pressed && !isCheckable())
        caption.translate(m_pressOffset);
    // The measured text, centred in the rectangle it had before.
    const QRect measured = fontMetrics().boundingRect(caption, Qt::TextWordWrap | Qt::AlignHCenter, text());
    // The flags ask for no vertical alignment, so the measured text lies at the top of the
    // caption's rectangle. Moving its centre onto that of the rectangle centres it vertically as
    // well.
    QRect centred(QPoint(0, 0), measured.size());
    centred.moveCenter(caption.center());
    caption = centred;
}

QColor CButtonST::Background() const
{
    if (m_hover || IsPressed())
        return m_colours[0];
    return hasFocus() ? m_colours[4] : m_colours[2];
}

QColor CButtonST::Foreground() const
{
    if (m_hover || IsPressed())
        return m_colours[1];
    return hasFocus() ? m_colours[5] : m_colours[3];
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool pressed = IsPressed();
    QRect item = rect();
    // The focused button gets a black outline, and background and frame shrink by a pixel to fit
    // inside it. Layout works from the full rectangle, so picture and caption do not move with the
    // focus.
    if (!m_flat && hasFocus()) {
        painter.setPen(Qt::black);
        painter.drawRect(item.adjusted(0, 0, -1, -1));
        item.adjust(1, 1, -1, -1);
    }
    painter.fillRect(item, Background());

    const QPalette& pal = palette();
    // The second colour is drawn last and so owns the bottom left and top right corners, which
    // both pairs of lines share.
    const auto frame = [&](const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(item.topLeft(), item.topRight());
        painter.drawLine(item.topLeft(), item.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(item.bottomLeft(), item.bottomRight());
        painter.drawLine(item.topRight(), item.bottomRight());
    };
    if (pressed) {
        if (!m_flat)
            frame(pal.color(QPalette::Dark), pal.color(QPalette::Dark));
        else if (m_drawBorder)
            frame(pal.color(QPalette::Dark), pal.color(QPalette::Light));
    } else if (!m_flat) {
        frame(pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    } else if (m_hover && m_drawBorder) {
        frame(pal.color(QPalette::Light), pal.color(QPalette::Dark));
    }

    QRect image;
    QRect caption;
    Layout(pressed, image, caption);
    const int shown = ShownImage();
    if (!m_icons[shown].isNull() && image.isValid())
        m_icons[shown].paint(&painter, image, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (!text().isEmpty()) {
        const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
        // A light copy one pixel down and right under the dark text makes a disabled caption look
        // engraved.
        if (!isEnabled()) {
            painter.setPen(pal.color(QPalette::Light));
            painter.drawText(caption.translated(1, 1), flags, text());
            painter.setPen(pal.color(QPalette::Dark));
        } else {
            painter.setPen(Foreground());
        }
        painter.drawText(caption, flags, text());
    }

    if (hasFocus() && (!m_flat || m_flatFocus)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        option.backgroundColor = Background();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CButtonST::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // A drag that started elsewhere does not light the button up.
    if (!m_flat || m_hover || (event->buttons() & Qt::LeftButton))
        return;
    m_hover = true;
    update();
}

void CButtonST::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    if (!m_flat || m_hover || (event->buttons() & Qt::LeftButton))
        return;
    // While a mouse button pressed here is held, moves from outside the button arrive too. This
    // path starts the hover when enterEvent refused it during a drag, or when a loss of focus
    // ended it under a resting pointer.
    if (rect().contains(event->position().toPoint())) {
        m_hover = true;
        update();
    }
}

void CButtonST::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    EndHover();
}

void CButtonST::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    EndHover();
}

void CButtonST::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            EndHover();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            // The focus goes on to the next control of the parent.
            if (hasFocus() && !focusNextChild() && parentWidget() != nullptr)
                parentWidget()->setFocus();
            EndHover();
        }
        break;
    case QEvent::PaletteChange:
        // The colours are copies of palette entries, so they must be taken again; whatever
        // m_colours held before is overwritten.
        ResetColours(true);
        break;
    default:
        break;
    }
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press of its own.
    mousePressEvent(event);
}

bool CButtonST::event(QEvent* event)
{
    // Returning true ends the event here. With no tip of its own, the button would otherwise let
    // it pass on to the parent, whose tip could appear instead.
    if (event->type() == QEvent::ToolTip && !m_tooltipActive)
        return true;
    return QAbstractButton::event(event);
}

void CButtonST::EndHover()
{
    if (m_flat && m_hover) {
        m_hover = false;
        update();
    }
}

void CButtonST::OnClicked()
{
    // A checkable button only changes its state and opens nothing, even with a link set. SetLink
    // stores its text unchecked, so the address is tested here, at the click.
    if (isCheckable() || m_link.isEmpty())
        return;
    if (!IsWebAddress(m_link.toStdWString()))
        return;
    OpenDesktopUrl(QUrl(m_link, QUrl::StrictMode));
}

QImage CButtonST::MakeDarkIcon(const QImage& image)
{
    // Takes a quarter off each channel: 200 becomes 150.
    return Derive(image, [](QRgb pixel) { return ScaleColour(pixel, 0.25); });
}

QImage CButtonST::MakeGreyIcon(const QImage& image)
{
    return Derive(image, [](QRgb pixel) {
        // The weights add up to 1, which keeps the grey within a byte: pure red gives 0.299 x 255
        // = 76.
        const int grey = static_cast<int>(0.587 * qGreen(pixel) + 0.299 * qRed(pixel) + 0.114 * qBlue(pixel)) & 0xFF;
        return qRgb(grey, grey, grey);
    });
}

QRgb CButtonST::ScaleColour(QRgb colour, double f)
{
    // The factor is the share taken away, so 1 gives black. Written as a negation, the test also
    // returns the colour unchanged for a factor that is not a number.
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    const auto scale = [f](int c) { return static_cast<int>(c - c * f); };
    return qRgba(scale(qRed(colour)), scale(qGreen(colour)), scale(qBlue(colour)), qAlpha(colour));
}

QSize CButtonST::sizeHint() const
{
    QSize image(0, 0);
    // Room for the larger of both pictures, so that changing between them needs no new size.
    for (const QImage& i : m_images)
        if (!i.isNull())
            image = image.expandedTo(i.deviceIndependentSize().toSize());
    int width = image.width() + 2 * m_xMargin + 2;
    int height = image.height() + 2 * m_yMargin + 2;
    if (!text().isEmpty()) {
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
        // With margins of 4, a picture of 32 x 32 and a caption of 60 x 16, the stacked form needs
        // 70 x 58 and the side by side form 106 x 42.
        if (m_align == AlignVert) {
            width = qMax(width, textSize.width() + 2 * m_xMargin + 2);
            height += textSize.height();
        } else {
            width += textSize.width() + m_xMargin;
            height = qMax(height, textSize.height() + 2 * m_yMargin + 2);
        }
    }
    return QSize(width, height);
}

QSize CButtonST::minimumSizeHint() const
{
    return sizeHint();
}
