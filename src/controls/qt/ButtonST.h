#pragma once

#include "platform/qt/DesktopUrl.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QUrl;

// A flat push button that shows an icon (and an optional caption). Flat, it
// draws a raised border only while the mouse is over it and a sunken one while
// pressed. As a check button it toggles its check state on each click (a
// double click counts as two) and shows image 0 while checked or pressed;
// a push button shows image 0 while pressed or hovered and image 1 (when set)
// otherwise. While pressed, a push button moves its image and caption by the
// pressed offset. A disabled button draws its icon in the QIcon::Disabled look.
// A link set with SetLink is opened on click, but only when it is an http,
// https or mailto address.
class CButtonST : public QAbstractButton {
    Q_OBJECT

public:
    // Image placement relative to the caption.
    enum Align { AlignHoriz = 0, AlignVert = 1, AlignHorizRight = 2 };
    // Second-image ids for LoadIcons / SetIconResources: derived from image 0.
    static constexpr int kDarkIcon = -3;
    static constexpr int kGreyIcon = -2;

    explicit CButtonST(QWidget* parent = nullptr);

    // Loads ":/png/<id>.png" as image 0 and image 1 (0 = none, kDarkIcon,
    // kGreyIcon = a copy of image 0). Returns 0, or 1 when image 0 cannot be loaded.
    int SetIconResources(int icon0, int icon1 = 0);
    // Image 0 and image 1 (a null image 1 = none). Returns 1 for a null image 0.
    int AssignIcons(const QImage& icon0, const QImage& icon1 = QImage());
    int AssignIcons(const QImage& icon0, int derived);
    void ReleaseImages();

    // A check button toggles on click; SetCheck changes only check buttons.
    void SetCheckBox(bool checkBox);
    bool IsCheckBox() const { return isCheckable(); }
    void SetCheck(bool check, bool repaint = true);
    bool GetCheck() const { return isChecked(); }

    void SetFlat(bool flat, bool repaint = true);
    bool IsFlat() const { return m_flat; }
    void SetAlign(int align, bool repaint = true);
    void SetDrawBorder(bool drawBorder, bool repaint = true);
    // Draws the focus rectangle also while flat.
    int SetDrawFocusWhenFlat(bool drawFocus, bool repaint = true);
    // Style 0: pressed offset (1, 1); style 1: (0, 2). Other styles return 6
    // and change nothing.
    int SetPressOffsetStyle(int style, bool repaint = true);
    QPoint GetPressOffset() const { return m_pressOffset; }
    void ResetColours(bool repaint = true);

    // The tooltip text; activate false keeps the text but shows nothing.
    void SetTooltip(const QString& text, bool activate = true);
    // At most 260 characters are kept.
    void SetLink(const QString& link);
    QString GetLink() const { return m_link; }

    bool IsHovering() const { return m_hover; }
    // Which image a paint in this state shows: 0 or 1.
    int ShownImage() const;
    // Image and caption rectangles of a paint with the given pressed state.
    void Layout(bool pressed, QRect& image, QRect& caption) const;

    // Derived images: black pixels stay black, the alpha is kept.
    static QImage MakeDarkIcon(const QImage& image);
    static QImage MakeGreyIcon(const QImage& image);
    // Each channel c becomes (int)(c - c * f); f outside (0, 1] changes nothing.
    static QRgb ScaleColour(QRgb colour, double f);

    // Opens the links of every button through the desktop's one URL opener
    // (platform/qt/DesktopUrl.h), which tests replace. Returns the previous
    // opener.
    using UrlOpener = ::UrlOpener;
    static UrlOpener SetUrlOpener(UrlOpener opener);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnClicked();
    void EndHover();
    bool IsPressed() const;
    QRect PlaceImage(bool captionShown, const QRect& item, QRect& caption, bool pressed, int w, int h) const;
    QColor Background() const;
    QColor Foreground() const;

    QImage m_images[2];
    QIcon m_icons[2];
    int m_xMargin = 3;
    int m_yMargin = 3;
    QPoint m_pressOffset{1, 1};
    bool m_flat = true;
    bool m_hover = false;
    int m_align = AlignHoriz;
    bool m_drawBorder = true;
    bool m_flatFocus = false;
    bool m_tooltipActive = false;
    QString m_tooltip;
    QString m_link;
    // Background and text of the active (hovered or pressed), normal and focused looks.
    QColor m_colours[6];
};
