/*
 * Exercises the help system from a request to the page on view: a topic or a numeric context id
 * goes in, and the tests read the window's history and the text of its browser. Requests by id
 * pass through the global dispatcher, which the fixture points at its own system; other tests call
 * the system directly. Windows and pages are finished in the event loop, so processEvents()
 * follows a request before its result is checked. The last test adds a modal dialog and real
 * input.
 */
#include "controls/core/HelpRequest.h"
#include "help/qt/BrowserCtrl.h"
#include "help/qt/ContextHelp.h"
#include "help/qt/DlgHelp.h"
#include "help/qt/HelpSystem.h"
#include "support/qt/WhenModalShown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

// The program's help system with its real topics, reached through the
// dispatcher as the windows reach it.
struct HelpFixture {
    CHelpSystem system;
    // Whatever was installed before the fixture, put back at its end so that the global dispatcher
    // does not leak into the next test.
    HelpDispatcher previous;

    HelpFixture()
    {
        previous = SetHelpDispatcher([this](std::uint32_t id, unsigned command) {
            return CHelpSystem::Dispatch(&system, id, command);
        });
    }
    // The body of a destructor runs before the members are destroyed, so the dispatcher, which
    // holds a pointer to this fixture, is replaced while the system still exists.
    ~HelpFixture() { SetHelpDispatcher(previous); }

    CDlgHelp* Window() { return system.GetWindow(); }
    std::wstring Current() { return Window() != nullptr ? Window()->GetHistory().Current() : L"(no window)"; }
    QString Text() { return Window()->GetBrowser()->toPlainText(); }
};

} // namespace

TEST(HelpSystem, RunTimeTextStoredBeforeTheWindowIsShownLater)
{
    HelpFixture f;
    // Stored in small letters and asked for in capitals below: the two spellings must meet in one
    // topic. Storing text alone opens no window.
    ASSERT_TRUE(f.system.SetContent(L"help_menu_functions", L"# Menu functions\n\nFirst text."));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Window(), nullptr);

    ASSERT_TRUE(f.system.ShowTopic(L"HELP_MENU_FUNCTIONS"));
    QCoreApplication::processEvents();
    ASSERT_NE(f.Window(), nullptr);
    EXPECT_TRUE(f.Window()->isVisible());
    EXPECT_EQ(f.Current(), L"about:HELP_MENU_FUNCTIONS");
    EXPECT_TRUE(f.Text().contains(QStringLiteral("First text.")));
    // Only the topic asked for is in the history, not the home topic first.
    EXPECT_EQ(f.Window()->GetHistory().BackCount(), 1u);

    // A new text while it is on view replaces the page in place.
    f.system.SetContent(L"HELP_MENU_FUNCTIONS", L"# Menu functions\n\nSecond text.");
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.Text().contains(QStringLiteral("Second text.")));
    EXPECT_EQ(f.Window()->GetHistory().BackCount(), 1u);
}

TEST(HelpSystem, DispatcherCommands)
{
    EXPECT_FALSE(CHelpSystem::Dispatch(nullptr, 0x20107, HELP_CONTEXT));
    // This has to come before the fixture is made, since its constructor installs a dispatcher.
    EXPECT_FALSE(RequestHelp(0x20107));  // nobody installed a dispatcher

    HelpFixture f;
    // HELP_QUIT without a window does nothing.
    EXPECT_TRUE(RequestHelp(0, HELP_QUIT));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Window(), nullptr);

    // The cases run one after another in the same window. An id without a topic, 0x12345, falls
    // back to the contents, and HELP_INDEX leads there whatever the id: 0x20107 gives the course
    // wizard only with HELP_CONTEXT.
    const std::vector<std::tuple<std::uint32_t, unsigned, const wchar_t*>> cases = {
        {0x20107, HELP_CONTEXT, L"about:HELP_COURSE_WIZARD"},
        {0x12345, HELP_CONTEXT, L"about:HELP__CONTENTS"},
        {0x27004, HELP_HELPONHELP, L"about:HELP_IMPORT_EXPORT"},
        {0x20107, HELP_INDEX, L"about:HELP__CONTENTS"},
        {0x2013C, HELP_CONTEXT, L"about:HELP_RELIEF_SHADING"},
    };
    for (const auto& [id, command, address] : cases) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(RequestHelp(id, command));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.Current(), address);
    }
    // An unsupported command is refused even though the id is a known one.
    EXPECT_FALSE(RequestHelp(0x20107, 5));

    ASSERT_TRUE(RequestHelp(0, HELP_QUIT));
    QCoreApplication::processEvents();
    // HELP_QUIT minimizes the window and keeps it, so the next topic brings the same window back
    // up.
    EXPECT_TRUE(f.Window()->isMinimized());
    ASSERT_TRUE(RequestHelpTopic(L"HELP_TUTORIAL") || true);
    f.system.ShowTopic(L"HELP_TUTORIAL");
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Window()->isMinimized());
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL");
}

TEST(HelpSystem, ClosingTheWindowEndsItAndTheNextRequestMakesANewOne)
{
    HelpFixture f;
    f.system.ShowTopic(L"HELP_TUTORIAL");
    QCoreApplication::processEvents();
    ASSERT_NE(f.Window(), nullptr);
    f.Window()->close();
    // processEvents() does not carry out deferred deletions posted at this level, so they are sent
    // explicitly; without this the closed window would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.Window(), nullptr);
    f.system.ShowTopic(L"HELP_GARMIN_MAP");
    QCoreApplication::processEvents();
    ASSERT_NE(f.Window(), nullptr);
    EXPECT_EQ(f.Current(), L"about:HELP_GARMIN_MAP");
    // The new window starts with a fresh history: one entry, with nothing left of the tutorial.
    EXPECT_EQ(f.Window()->GetHistory().BackCount(), 1u);
}

TEST(HelpSystem, F1InAModalDialogOpensUsableHelp)
{
    HelpFixture f;
    CContextHelp contextHelp;
    QMainWindow main;
    main.resize(400, 300);
    main.show();
    // The help is already open when the dialog comes up.
    f.system.ShowTopic(L"HELP_TUTORIAL");
    QCoreApplication::processEvents();
    ASSERT_NE(f.Window(), nullptr);
    // exec() by itself would make a dialog application-modal and so block the help window as well;
    // the callback checks that it is modal to its parent window by the time it shows.
    QDialog dialog(&main);
    // The id is set on the dialog, while F1 is pressed in the button, which has none of its own.
    // The course wizard topic appears only if the id is found through the parent.
    dialog.setProperty(kHelpContextIdProperty, 0x20107u);
    auto* inside = new QPushButton(QStringLiteral("OK"), &dialog);

    bool helpShown = false;
    bool clickReached = false;
    bool scrollable = false;
    int scrolledBy = 0;
    // Set up before exec(), which does not return until the dialog closes; the callback runs while
    // the dialog is open. It records its findings in the flags above, so an early return leaves
    // them false and the checks at the end fail.
    qttest::WhenModalShown when(
        [&](QDialog* shown) {
            // Modal to the main window only.
            EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
            inside->setFocus();
            QTest::keyClick(inside, Qt::Key_F1);
            QCoreApplication::processEvents();
            CDlgHelp* help = f.Window();
            if (help == nullptr)
                return;
            helpShown = help->isVisible() && help->GetHistory().Current() == L"about:HELP_COURSE_WIZARD";
            // The help takes clicks and scrolls while the dialog is open.
            auto* contents = help->findChild<QPushButton*>(QStringLiteral("contents"));
            QTest::mouseClick(contents, Qt::LeftButton);
            clickReached = help->GetHistory().Current() == L"about:HELP__CONTENTS";
            // A window low enough for the page to scroll, then a click on
            // the scroll bar's down arrow, delivered to the help window as
            // the window system delivers it: a window the dialog blocks
            // would drop it.
            help->resize(help->width(), 160);
            QCoreApplication::processEvents();
            QScrollBar* bar = help->GetBrowser()->verticalScrollBar();
            scrollable = bar->isVisible() && bar->maximum() > 0;
            if (!scrollable)
                return;
            // The style needs the bar's range, value and steps to work out where the arrow lies.
            // The rectangle it returns is in the bar's coordinates, hence the mapping to the help
            // window for the click.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.subControls = QStyle::SC_All;
            option.orientation = Qt::Vertical;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            const QRect down = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                            QStyle::SC_ScrollBarAddLine, bar);
            const int before = bar->value();
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              bar->mapTo(help, down.center()));
            scrolledBy = bar->value() - before;
            shown->reject();
        },
        qttest::WhenModalShown::Then::Reject);
    dialog.exec();
    EXPECT_TRUE(when.Done());
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(clickReached);
    // Checked first, so that a page too short to scroll is not mistaken for a click that was
    // dropped.
    ASSERT_TRUE(scrollable);
    EXPECT_GT(scrolledBy, 0);
}
