// The flat icon button: check toggling, the image shown in each state, the
// pressed offset, focus handed on when disabled, links, derived icons.
#include "controls/qt/ButtonST.h"

#include "support/WebAddressCases.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace {

// One solid colour over 16 by 16 pixels, so a sample taken anywhere inside the painted image tells
// which image the button chose.
QImage Filled(QColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The colour at the centre of the image as the button paints it now.
QColor ImageCentre(CButtonST& button)
{
    // Takes the unpressed layout, which fits because no test calls this while holding the button
    // down. grab() renders the widget even when it was never shown, so callers need no window on
    // the screen.
    QRect image, caption;
    button.Layout(false, image, caption);
    return button.grab().toImage().pixelColor(image.center());
}

// Delivers the enter event straight to the button. It is handled before sendEvent() returns, and
// the real mouse pointer plays no part.
void Hover(CButtonST& button)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
}

} // namespace

TEST(ButtonST, DoubleClickTogglesACheckButtonTwice)
{
    CButtonST button;
    button.resize(30, 30);
    button.SetCheckBox(true);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Attached after SetCheckBox, so the spy counts the clicks alone.
    QSignalSpy toggled(&button, &QAbstractButton::toggled);
    // What the window system sends for a double click: press, release,
    // double click, release.
    QTest::mouseClick(&button, Qt::LeftButton);
    // On a widget this sends the double-click event by itself, hence the separate release after
    // it. The state goes false, true, false; the count of 2 is needed because a button that
    // ignored both clicks would also end unchecked.
    QTest::mouseDClick(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_FALSE(button.GetCheck());

    // SetCheck changes only check buttons.
    CButtonST push;
    push.SetCheck(true);
    EXPECT_FALSE(push.GetCheck());
}

TEST(ButtonST, ImageShownFollowsCheckAndHover)
{
    CButtonST button;
    button.resize(30, 30);
    // The first argument is image 0, the second the one a push button shows at rest. A return
    // value of 0 means the icons were taken.
    ASSERT_EQ(button.AssignIcons(Filled(Qt::red), Filled(Qt::blue)), 0);
    EXPECT_EQ(ImageCentre(button), QColor(Qt::blue));
    // A push button lights image 0 up under the mouse.
    Hover(button);
    ASSERT_TRUE(button.IsHovering());
    EXPECT_EQ(ImageCentre(button), QColor(Qt::red));

    // A check button shows image 0 while checked, whatever the hover.
    CButtonST check;
    check.resize(30, 30);
    check.SetCheckBox(true);
    check.AssignIcons(Filled(Qt::red), Filled(Qt::blue));
    Hover(check);
    EXPECT_EQ(ImageCentre(check), QColor(Qt::blue));
    check.SetCheck(true);
    EXPECT_EQ(ImageCentre(check), QColor(Qt::red));
    // Leaving clears the hover flag but not the check state, so image 0 stays.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&check, &leave);
    EXPECT_FALSE(check.IsHovering());
    EXPECT_EQ(ImageCentre(check), QColor(Qt::red));

    // With image 0 alone it shows in every state; disabled in the disabled look.
    CButtonST single;
    single.resize(30, 30);
    single.AssignIcons(Filled(Qt::red));
    EXPECT_EQ(ImageCentre(single), QColor(Qt::red));
    single.setEnabled(false);
    // Checks for a difference from plain red and leaves the exact disabled colour open.
    EXPECT_NE(ImageCentre(single), QColor(Qt::red));
    // A non-flat button never hovers.
    single.setEnabled(true);
    // The button was enabled again first, so the flat setting is what keeps the hover from
    // starting.
    single.SetFlat(false);
    Hover(single);
    EXPECT_FALSE(single.IsHovering());
}

TEST(ButtonST, PressedOffsetMovesOnlyPushButtons)
{
    for (const bool checkBox : {false, true}) {
        CButtonST button;
        button.resize(80, 30);
        button.setText(QStringLiteral("Caption"));
        button.AssignIcons(Filled(Qt::red));
        button.SetCheckBox(checkBox);
        QRect image, caption, pressedImage, pressedCaption;
        button.Layout(false, image, caption);
        button.Layout(true, pressedImage, pressedCaption);
        // A push button shifts image and caption by one pixel right and down by default; a check
        // button stays in place.
        const QPoint expected = checkBox ? QPoint(0, 0) : QPoint(1, 1);
        EXPECT_EQ(pressedCaption.topLeft() - caption.topLeft(), expected) << checkBox;
        EXPECT_EQ(pressedImage.topLeft() - image.topLeft(), expected) << checkBox;
        // The caption lies right of the image.
        EXPECT_GT(caption.left(), image.right());
    }
    CButtonST button;
    EXPECT_EQ(button.SetPressOffsetStyle(1), 0);
    EXPECT_EQ(button.GetPressOffset(), QPoint(0, 2));
    // Style 2 is refused with 6 instead of 0, and the offset (0, 2) set by style 1 survives.
    EXPECT_EQ(button.SetPressOffsetStyle(2), 6);
    EXPECT_EQ(button.GetPressOffset(), QPoint(0, 2));
}

TEST(ButtonST, DisabledButtonHandsTheFocusOn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new CButtonST(&window);
    // Created after the button, which makes it the next widget in the tab order and so the one to
    // receive the focus.
    auto* next = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(next);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    button->setEnabled(false);
    EXPECT_TRUE(next->hasFocus());
}

TEST(ButtonST, LinksOpenOnlyWebAndMailAddresses)
{
    std::vector<QUrl> opened;
    // The opener is shared by the whole class. Replacing it records the addresses and keeps the
    // test from starting a browser or mail program.
    const CButtonST::UrlOpener previous = CButtonST::SetUrlOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& [address, opens] : kWebAddressCases) {
        opened.clear();
        CButtonST button;
        button.SetLink(QString::fromStdWString(address));
        button.click();
        EXPECT_EQ(opened.size(), opens ? 1u : 0u) << QString::fromStdWString(address).toStdString();
    }
    // Must be restored before the test ends, because the lambda refers to the local vector.
    CButtonST::SetUrlOpener(previous);
}

TEST(ButtonST, DerivedIconsKeepBlackAndAlpha)
{
    // Three pixels cover the cases: opaque black, an opaque mixed colour and half-transparent red.
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(200, 100, 40, 255));
    source.setPixel(2, 0, qRgba(255, 0, 0, 128));
    const QImage dark = CButtonST::MakeDarkIcon(source);
    EXPECT_EQ(dark.pixel(0, 0), qRgba(0, 0, 0, 255));
    // The dark icon keeps three quarters of each channel: 200 becomes 150, 100 becomes 75 and 40
    // becomes 30.
    EXPECT_EQ(dark.pixel(1, 0), qRgba(150, 75, 30, 255));
    EXPECT_EQ(qAlpha(dark.pixel(2, 0)), 128);
    const QImage grey = CButtonST::MakeGreyIcon(source);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(123, 123, 123, 255)); // 0.587*100 + 0.299*200 + 0.114*40
    // Red alone gives 0.299 * 255 = 76.2, so 76 in each channel. The mask leaves the alpha to the
    // next check.
    EXPECT_EQ(grey.pixel(2, 0) & 0xFFFFFFu, qRgb(76, 76, 76) & 0xFFFFFFu);
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 128);

    const QRgb colour = qRgb(200, 100, 40);
    EXPECT_EQ(CButtonST::ScaleColour(colour, 0.0), colour);
    // A factor above 1 is not clamped to 1, which would give black; the colour comes back
    // unchanged.
    EXPECT_EQ(CButtonST::ScaleColour(colour, 1.5), colour);
    EXPECT_EQ(CButtonST::ScaleColour(colour, 1.0), qRgb(0, 0, 0));

    // A button gets its second image derived from the first.
    CButtonST button;
    button.resize(30, 30);
    button.AssignIcons(Filled(QColor(200, 100, 40)), CButtonST::kDarkIcon);
    // The button is not hovered, so it shows its second image, the darkened one.
    EXPECT_EQ(ImageCentre(button), QColor(150, 75, 30));
}
