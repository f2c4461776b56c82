/*
 * Exercises a read-only text viewer: its text and caption, the choice of font, the layout while
 * resizing and the size kept in the profile. The dialogs are really shown, since focus and
 * geometry settle only then. The size test runs two dialogs one after the other on the same
 * TempProfile and section, so that the second opens with what the first one stored. The last test
 * covers a text resource that does not exist.
 */
#include "DialogTestKit.h"

#include "controls/qt/DlgInfo.h"

#include <QFontInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

constexpr wchar_t kSection[] = L"Appearance\\DlgDiagInfo";

int CentreOffset(const CDlgInfo& dlg)
{
    // Signed distance between the middle of the button and the middle of the dialog. A button 80
    // wide at x 310 in a dialog 700 wide gives 350 - 350 = 0. Halving whole pixels rounds, so
    // callers allow a difference of 2.
    const QPushButton* ok = dlg.GetOkButton();
    return (ok->x() + ok->width() / 2) - dlg.width() / 2;
}

} // namespace

TEST(DlgInfo, ShowsTheTextReadOnlyUnderItsCaption)
{
    // Holds aligned columns, a non-ASCII letter and tags. Reading back the identical text shows
    // that the tags were not taken as markup.
    const std::wstring text = L"Name:   Top50\nPath:   /maps/a.tif\nSize:   4000x3000 px\n\u00fcber <b>not markup</b>";
    CDlgInfo dlg(nullptr, L"Map Info", text, nullptr, L"");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Map Info"));
    EXPECT_EQ(dlg.GetOkButton()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dlg.GetTextControl()->toPlainText().toStdWString(), text);
    EXPECT_TRUE(dlg.GetTextControl()->isReadOnly());
    EXPECT_TRUE(dlg.GetTextControl()->hasFocus());
    EXPECT_EQ(dlg.GetTextControl()->textCursor().position(), 0);
    EXPECT_EQ(dlg.GetTextControl()->lineWrapMode(), QTextEdit::NoWrap);

    // An empty caption is replaced by a general one.
    CDlgInfo untitled(nullptr, L"", L"x", nullptr, L"");
    untitled.show();
    EXPECT_EQ(untitled.windowTitle(), QStringLiteral("Info"));
}

TEST(DlgInfo, FontFallsBackToCourierWithoutASize)
{
    struct Case {
        const wchar_t* face;
        int points;
        QString family;
        bool sized;
    };
    // Face and size have to be given together: if either is missing, both are ignored and Courier
    // is used in the default size.
    const Case cases[] = {
        {L"Courier New", 10, QStringLiteral("Courier New"), true},
        {L"Courier New", 0, QStringLiteral("Courier"), false},
        {L"", 10, QStringLiteral("Courier"), false},
        // At most 31 characters of the face are used.
        {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", 9, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"), true},
    };
    for (const Case& c : cases) {
        CDlgInfo dlg(nullptr, L"Routing", L"text", nullptr, L"");
        // Read before the font is set, because the fallback cases must keep exactly this size.
        const int defaultSize = dlg.GetTextControl()->font().pointSize();
        dlg.SetTextFont(c.face, c.points);
        dlg.show();
        const QFont font = dlg.GetTextControl()->font();
        EXPECT_EQ(font.family(), c.family) << c.face;
        EXPECT_EQ(font.pointSize(), c.sized ? c.points : defaultSize) << c.face;
        // The texts are tables: whichever face this machine answers the
        // name with, the text is fixed-pitch.
        EXPECT_TRUE(QFontInfo(font).fixedPitch()) << c.face << " shows as " << QFontInfo(font).family().toStdString();
    }
}

TEST(DlgInfo, OkStaysCentredAndTheSizeIsRemembered)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    QMainWindow main;
    main.setGeometry(0, 0, 700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QSize designed;
    {
        CDlgInfo dlg(&main, L"Licensing Information", L"text", &temp.profile, kSection);
        dlg.SetWordWrap(true);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        designed = dlg.size();
        EXPECT_EQ(dlg.GetTextControl()->lineWrapMode(), QTextEdit::WidgetWidth);
        EXPECT_LE(std::abs(CentreOffset(dlg)), 2);
        for (const int extra : {1, 77, 200, 301}) {
            dlg.resize(designed.width() + extra, designed.height() + extra / 2);
            // The window system may apply a new size later, so the events are run until the width
            // has arrived.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.width() == designed.width() + extra; }));
            EXPECT_LE(std::abs(CentreOffset(dlg)), 2) << extra;
            const QPushButton* ok = dlg.GetOkButton();
            EXPECT_EQ(dlg.height() - ok->y(), designed.height() - (ok->y() - extra / 2)) << extra;
        }
        dlg.accept();
    }
    ASSERT_NE(temp.Get(kSection, L"WindowPlacement"), L"<none>");
    CDlgInfo again(&main, L"Licensing Information", L"text", &temp.profile, kSection);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    // The last round of the loop added 301 to the width and 301 / 2 = 150 to the height, and that
    // is the size to be restored.
    EXPECT_EQ(again.size(), QSize(designed.width() + 301, designed.height() + 150));
    // Centred on its owner; of the placement only the size is used.
    EXPECT_LE(std::abs(again.frameGeometry().center().x() - main.frameGeometry().center().x()), 10);
}

TEST(DlgInfo, MissingTextResourceGivesAnEmptyViewer)
{
    std::wstring text = L"unchanged";
    // On failure the caller's text is left as it was, so the return value is the one sign that
    // nothing was loaded.
    EXPECT_FALSE(LoadTextResource(text, 65000));
    EXPECT_EQ(text, L"unchanged");
    // The unsigned number selects the constructor that takes a resource id instead of a text. A
    // missing resource still gives a usable dialog, with no text in it.
    CDlgInfo dlg(nullptr, L"End User License Agreement", 65000u, nullptr, L"");
    dlg.show();
    EXPECT_TRUE(dlg.GetTextControl()->toPlainText().isEmpty());
}
