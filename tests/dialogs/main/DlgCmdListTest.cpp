// The undo and redo drop-down list driven by keyboard and mouse: what it
// shows, what the arrow keys and Enter do, a click outside, its place on the
// screen; and the About box.
#include "dialogs/main/AboutDlg.h"
#include "dialogs/main/DlgCmdList.h"

#include "app/core/CmdProcessor.h"
#include "app/profile/Profile.h"
#include "platform/qt/QtBridge.h"
#include "support/app/core/ScriptedCmd.h"
#include "support/qt/WhenModalShown.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

using namespace kvtest;

namespace {

// Starts a test with commands A, B and C already run and an owner window on the screen. The
// commands share one log that lists their do and undo calls in order, so a test can compare the
// whole history with a single string.
class DlgCmdListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tag : {"A", "B", "C"})
            ASSERT_TRUE(processor.Execute(std::make_unique<ScriptedCmd>(log, tag)));
        owner.resize(400, 300);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    QStringList Texts(const CDlgCmdList& list) const
    {
        QStringList texts;
        for (int i = 0; i < list.GetList()->count(); ++i)
            texts << list.GetList()->item(i)->text();
        return texts;
    }

    // Declared before the processor and so destroyed after it, because the commands handed to the
    // processor were built on this log.
    CmdLog log;
    CmdProcessor processor;
    QWidget owner;
};

TEST_F(DlgCmdListTest, ArrowKeysOnlyCountAndEnterUndoesDownToTheChoiceInOneGo)
{
    // The test never deletes the list, which goes by a deferred delete once it closes. The
    // QPointer turns null at that moment, so the end of the test can see it.
    QPointer<CDlgCmdList> list = new CDlgCmdList(&owner, processor, true);
    ASSERT_TRUE(list->ShowAt(owner.mapToGlobal(QPoint(10, 10)).x(), owner.mapToGlobal(QPoint(10, 10)).y()));
    EXPECT_EQ(Texts(*list), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(list->GetStatusText(), QStringLiteral("Undo 1 command(s)."));
    QTest::keyClick(list->GetList(), Qt::Key_Down);
    EXPECT_EQ(list->GetStatusText(), QStringLiteral("Undo 2 command(s)."));
    EXPECT_EQ(log.Calls(), "A.do B.do C.do") << "nothing undone by moving";
    QTest::keyClick(list->GetList(), Qt::Key_Return);
    // Row 1 is B, so Enter undoes C first and then B, newest first. A stays done, which leaves one
    // command to undo.
    EXPECT_EQ(log.Calls(), "A.do B.do C.do C.undo B.undo");
    std::vector<Cmd*> undo;
    EXPECT_EQ(processor.GetUndoCmds(undo), 1u);
    // A deferred delete waits for an event loop and the test runs none here, so pending deletions
    // are delivered by hand before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull()) << "the list is gone";
}

TEST_F(DlgCmdListTest, TheRedoListRedoesAClickedCommand)
{
    // Undoing C and then B makes B the next command to redo, so the redo list reads B, C, in the
    // order the commands would run.
    processor.Undo();
    processor.Undo();
    QPointer<CDlgCmdList> list = new CDlgCmdList(&owner, processor, false);
    ASSERT_TRUE(list->ShowAt(100, 100));
    EXPECT_EQ(Texts(*list), (QStringList{"B", "C"}));
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget. Row 1 is C, and choosing it redoes B on the way.
    const QRect second = list->GetList()->visualItemRect(list->GetList()->item(1));
    QTest::mouseClick(list->GetList()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(log.Calls(), "A.do B.do C.do C.undo B.undo B.do C.do");
}

TEST_F(DlgCmdListTest, EscapeAndAClickOutsideCloseWithoutAChange)
{
    for (bool escape : {true, false}) {
        QPointer<CDlgCmdList> list = new CDlgCmdList(&owner, processor, true);
        ASSERT_TRUE(list->ShowAt(100, 100));
        // Moves the choice to two commands first, so that a close which applied it would show up
        // in the log.
        QTest::keyClick(list->GetList(), Qt::Key_Down);
        // The point (-30, -30) counts from the list's own top-left corner, so the click lands
        // above and to the left of it.
        if (escape)
            QTest::keyClick(list->GetList(), Qt::Key_Escape);
        else
            QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(list.isNull());
        EXPECT_EQ(log.Calls(), "A.do B.do C.do");
    }
}

TEST_F(DlgCmdListTest, OpenedAtTheEdgeOfTheScreenItLiesInsideTheWorkArea)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    // One point near the right edge, one near the bottom, and one on the last pixel of both:
    // QRect's right() and bottom() still lie inside the rectangle.
    const QPoint corners[] = {{work.right() - 5, work.top() + 10}, {work.left() + 10, work.bottom() - 5},
                              {work.right(), work.bottom()}};
    for (const QPoint& at : corners) {
        QPointer<CDlgCmdList> list = new CDlgCmdList(&owner, processor, true);
        ASSERT_TRUE(list->ShowAt(at.x(), at.y()));
        EXPECT_TRUE(work.contains(list->frameGeometry())) << at.x() << "," << at.y();
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(AboutDlgTest, HistoryIsReadOnlyInAFixedPitchFontAndTheSizeSurvivesARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string ini = (dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString();
    QWidget owner;
    owner.setGeometry(60, 40, 560, 480);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    std::vector<unsigned> sent;
    QSize enlarged;
    {
        // The first box and its profile live in this block, so both are gone when the second
        // profile reads the file, as after a restart.
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(ini));
        CAboutDlg dialog(&owner, &profile, [&sent](unsigned id) { sent.push_back(id); });
        // Has to be set up before exec(), which does not return until the box closes; the checks
        // run while it is open.
        qttest::WhenModalShown when(
            [&](QDialog* shown) {
                auto* about = static_cast<CAboutDlg*>(shown);
                QTextEdit* history = about->GetHistory();
                EXPECT_TRUE(history->isReadOnly());
                EXPECT_TRUE(QFontInfo(history->font()).fixedPitch());
                EXPECT_FALSE(history->toPlainText().isEmpty());
                EXPECT_LE((about->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4);
                QTest::mouseClick(about->GetEulaButton(), Qt::LeftButton);
                QTest::mouseClick(about->GetLicensingButton(), Qt::LeftButton);
                EXPECT_TRUE(about->isVisible()) << "the box stays open";
                about->resize(about->size() + QSize(40, 30));
                enlarged = about->size();
                QTest::keyClick(about->focusWidget(), Qt::Key_Return);
            },
            qttest::WhenModalShown::Then::Reject);
        dialog.exec();
        EXPECT_TRUE(when.Done());
        profile.Flush();
    }
    EXPECT_EQ(sent, (std::vector<unsigned>{33602, 33603}));
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(ini));
    // The owner goes about 40 pixels right and 30 down, which is 70 by the measure used below. A
    // box that came back to its old place would miss the limit of 4.
    owner.move(100, 70);
    CAboutDlg dialog(&owner, &profile, {});
    QSize reopened;
    QPoint centre;
    qttest::WhenModalShown when(
        [&](QDialog* shown) {
            reopened = shown->size();
            centre = shown->frameGeometry().center();
            shown->reject();
        },
        qttest::WhenModalShown::Then::Reject);
    dialog.exec();
    EXPECT_EQ(reopened, enlarged);
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 4) << "centred again, not where it was";
}

} // namespace
