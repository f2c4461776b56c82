/*
 * Shows resizable dialogs and sheets as real windows, resizes them and compares the controls'
 * geometry with values worked out from the designed size. The helper dialog and page place their
 * controls at fixed coordinates and anchor them in OnInitDialog, which has run by the time the
 * window is exposed. Window systems may apply a size or state late, so the tests wait for it
 * before they look at the controls. The placement tests share one temporary profile between
 * successive dialogs, where closing one writes the entry that the next one reads.
 */
#include "DialogTestKit.h"

#include "controls/qt/ResizableDialog.h"
#include "controls/qt/ResizablePage.h"
#include "controls/qt/ResizableSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

constexpr wchar_t kSection[] = L"Appearance\\DlgTest";

// Designed at 300 x 200: a label fixed at the top left, a text stretched
// with the window, a button kept centred at the bottom and one kept in the
// bottom-right corner.
class AnchoredDialog : public CResizableDialog {
public:
    // The controls get their designed places here, before any anchor exists. A null profile means
    // that no placement is saved or restored; a given one is kept as a bare pointer, so it must
    // outlive the dialog's initialisation.
    explicit AnchoredDialog(Profile* profile = nullptr, bool rectOnly = true)
        : m_profile(profile), m_rectOnly(rectOnly)
    {
        fixed = new QLabel(QStringLiteral("Name:"), this);
        fixed->setGeometry(10, 10, 40, 20);
        stretched = new QTextEdit(this);
        stretched->setGeometry(10, 40, 280, 100);
        centred = new QPushButton(QStringLiteral("OK"), this);
        centred->setGeometry(100, 160, 40, 20);
        corner = new QPushButton(QStringLiteral("Cancel"), this);
        corner->setGeometry(230, 160, 60, 20);
        resize(300, 200);
    }

    QLabel* fixed;
    QTextEdit* stretched;
    QPushButton* centred;
    QPushButton* corner;

protected:
    bool OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        AnchorControl(fixed, AnchorTopLeft);
        // Two anchors tie the control's top-left and bottom-right corners separately, so it grows
        // with the window. The controls with a single anchor move as a whole and keep their size.
        AnchorControl(stretched, AnchorTopLeft, AnchorBottomRight);
        AnchorControl(centred, AnchorBottomCenter);
        AnchorControl(corner, AnchorBottomRight);
        // Saving is switched on last, once all four controls are anchored at the designed size; a
        // restored window is expected to lay them out from that size.
        if (m_profile != nullptr)
            EnableStateSaving(*m_profile, kSection, m_rectOnly);
        return true;
    }

private:
    Profile* m_profile;
    bool m_rectOnly;
};

void ResizeAndSettle(QWidget& window, int width, int height)
{
    window.resize(width, height);
    // A timeout is recorded as a failure but doesn't stop the test, so the geometry checks after
    // it still run and report.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(width, height); }));
}

} // namespace

TEST(ResizableDialog, ControlsFollowTheirAnchors)
{
    AnchoredDialog dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ResizeAndSettle(dlg, 371, 243);
    EXPECT_EQ(dlg.fixed->geometry(), QRect(10, 10, 40, 20));
    EXPECT_EQ(dlg.stretched->geometry(), QRect(10, 40, 280 + 71, 100 + 43));
    // x = 50: 371 * 50 / 100 - 300 * 50 / 100 = 185 - 150.
    EXPECT_EQ(dlg.centred->geometry(), QRect(100 + 35, 160 + 43, 40, 20));
    EXPECT_EQ(dlg.corner->geometry(), QRect(230 + 71, 160 + 43, 60, 20));

    // Step by step in odd widths: each step alone would gain half a pixel,
    // yet the button ends where one resize to the last width puts it.
    for (int width = 301; width <= 399; width += 2)
        ResizeAndSettle(dlg, width, 200);
    // The whole-number division gives 199 for width 399, so the button ends at 100 + 199 - 150 =
    // 149.
    EXPECT_EQ(dlg.centred->x(), 100 + 399 * 50 / 100 - 150);

    // Back to the designed size, everything is where it was designed.
    ResizeAndSettle(dlg, 300, 200);
    EXPECT_EQ(dlg.stretched->geometry(), QRect(10, 40, 280, 100));
    EXPECT_EQ(dlg.centred->geometry(), QRect(100, 160, 40, 20));
    EXPECT_EQ(dlg.corner->geometry(), QRect(230, 160, 60, 20));
}

TEST(ResizableDialog, DesignedSizeIsTheMinimumAndTheGripSitsInTheCorner)
{
    AnchoredDialog dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.minimumSize(), QSize(300, 200));
    // A request below the minimum is raised to it, so the window ends at 300 x 200 and not at 100
    // x 50.
    dlg.resize(100, 50);
    EXPECT_TRUE(QTest::qWaitFor([&dlg] { return dlg.size() == QSize(300, 200); }));
    EXPECT_EQ(dlg.size(), QSize(300, 200));

    ResizeAndSettle(dlg, 420, 260);
    QSizeGrip* grip = dlg.GetSizeGrip();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    EXPECT_TRUE(grip->isEnabled());
    // QRect::right() and bottom() name the last pixel inside, hence 419 and 259 for a window of
    // 420 x 260.
    EXPECT_EQ(grip->geometry().right(), 419);
    EXPECT_EQ(grip->geometry().bottom(), 259);

    dlg.showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isMaximized(); }));
    // A maximised window can't be dragged larger, so the grip is disabled, and it is enabled again
    // once the window is back to normal.
    EXPECT_FALSE(grip->isEnabled());
    dlg.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isMaximized(); }));
    EXPECT_TRUE(grip->isEnabled());
}

TEST(ResizableDialog, PlacementIsSavedOnCloseAndRestoredOnOpen)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    {
        // The inner scope destroys this dialog before the second one opens, so only the profile
        // carries the placement over.
        AnchoredDialog dlg(&temp.profile);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Showing the dialog writes nothing yet; the entry appears when accept() closes it.
        EXPECT_EQ(temp.Get(kSection, L"WindowPlacement"), L"<none>");
        dlg.setGeometry(50, 60, 400, 250);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.geometry() == QRect(50, 60, 400, 250); }));
        dlg.accept();
        // The entry holds edges, not a size: right is 50 + 400 = 450 and bottom is 60 + 250 = 310.
        // The fifth number is 1 for a normal window and 3 for a maximised one.
        EXPECT_EQ(temp.Get(kSection, L"WindowPlacement"), L"50,60,450,310,1,0");
    }
    AnchoredDialog again(&temp.profile);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.geometry() == QRect(50, 60, 400, 250); }));
    // The controls are laid out for the restored size, the minimum stays the designed one.
    EXPECT_EQ(again.stretched->geometry(), QRect(10, 40, 380, 150));
    EXPECT_EQ(again.corner->geometry(), QRect(330, 210, 60, 20));
    EXPECT_EQ(again.minimumSize(), QSize(300, 200));
}

TEST(ResizableDialog, RectOnlyNeverReopensMaximised)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    // Both passes use the same entry, so the dialog of the second pass starts from what the first
    // one left there.
    for (const bool rectOnly : {true, false}) {
        {
            AnchoredDialog dlg(&temp.profile, rectOnly);
            dlg.showMaximized();
            EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isMaximized(); }));
            dlg.reject();
        }
        const std::wstring saved = temp.Get(kSection, L"WindowPlacement");
        EXPECT_EQ(saved.substr(saved.size() - 4), rectOnly ? L",1,0" : L",3,0") << saved;
        AnchoredDialog again(&temp.profile, rectOnly);
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        EXPECT_EQ(again.isMaximized(), !rectOnly);
    }
}

TEST(ResizableDialog, MalformedPlacementLeavesTheWindowAlone)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    for (const wchar_t* text : {L"50,60,450,310,1", L"junk", L""}) {
        // The text has to be in the profile before the dialog is shown. One of the cases has five
        // numbers where a saved entry has six, another has none; either way the designed size must
        // remain.
        ProfileWriteString(temp.profile, kSection, L"WindowPlacement", text);
        AnchoredDialog dlg(&temp.profile);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.size(), QSize(300, 200)) << text;
    }
}

namespace {

// A page designed at 200 x 120 with a field that grows with it and a button
// kept in its bottom-right corner.
class TestPage : public CResizablePage {
public:
    // The page hands its designed size to the base class instead of resizing itself, so the
    // anchors have a reference even if the sheet has already given the page another size.
    explicit TestPage(const std::wstring& caption) : CResizablePage(QSize(200, 120), caption)
    {
        field = new QLineEdit(this);
        field->setGeometry(10, 10, 180, 24);
        button = new QPushButton(QStringLiteral("Search"), this);
        button->setGeometry(130, 90, 60, 20);
    }

    QLineEdit* field;
    QPushButton* button;

protected:
    bool OnInitDialog() override
    {
        CResizablePage::OnInitDialog();
        // Both anchors lie on the top edge, so the field grows in width only and stays 24 high.
        AnchorControl(field, AnchorTopLeft, AnchorTopRight);
        AnchorControl(button, AnchorBottomRight);
        return true;
    }
};

// Distances of the button from the page's right and bottom edges, and of
// the field's right edge.
QRect Margins(const TestPage* page)
{
    // The rectangle is just a carrier for three distances. At the designed size they are 200 -
    // 190, 120 - 110 and 200 - 190, so anchors that work give 10, 10, 10 at any page size.
    return QRect(page->width() - (page->button->x() + page->button->width()),
                 page->height() - (page->button->y() + page->button->height()),
                 page->width() - (page->field->x() + page->field->width()), 0);
}

} // namespace

TEST(ResizableSheet, PagesAreAnchoredAtTheirDesignedSizeAndFollowTheSheet)
{
    CResizableSheet sheet;
    auto* first = new TestPage(L"Name");
    auto* second = new TestPage(L"Position");
    sheet.AddPage(first);
    sheet.AddPage(second);
    // Starting on the second page leaves the first one unshown until after the resize, which the
    // last part of the test needs.
    sheet.SetStartPage(1);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetTabControl()->tabText(0), QStringLiteral("Name"));
    EXPECT_EQ(sheet.minimumSize(), sheet.size());
    EXPECT_EQ(sheet.GetTabControl()->geometry(), sheet.rect());

    ResizeAndSettle(sheet, sheet.width() + 150, sheet.height() + 90);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Margins(second) == QRect(10, 10, 10, 0); }));
    // The page receives the sheet's whole growth: 200 designed plus 150.
    EXPECT_GE(second->width(), 350);
    EXPECT_EQ(sheet.GetTabControl()->geometry(), sheet.rect());

    // A page shown for the first time after the resize is anchored at its
    // designed size all the same.
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Margins(first) == QRect(10, 10, 10, 0); }));
}

TEST(ResizableSheet, ChildSheetHidesItsGripAndTakesItsHostsSize)
{
    QWidget host;
    host.resize(500, 400);
    auto* sheet = new CResizableSheet(&host);
    // With these flags the sheet is embedded in its host instead of being a window of its own. The
    // host, as its parent, also deletes it.
    sheet->setWindowFlags(Qt::Widget);
    sheet->AddPage(new TestPage(L"Name"));
    sheet->setGeometry(0, 0, 150, 100); // smaller than the page's design
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(sheet->IsInitialised());
    ASSERT_NE(sheet->GetSizeGrip(), nullptr);
    EXPECT_FALSE(sheet->GetSizeGrip()->isVisible());
    // An embedded sheet isn't held to a minimum: it stays at 150 x 100 although its page was
    // designed at 200 x 120.
    EXPECT_EQ(sheet->size(), QSize(150, 100));
    sheet->resize(480, 380);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->GetTabControl()->size() == QSize(480, 380); }));
}
