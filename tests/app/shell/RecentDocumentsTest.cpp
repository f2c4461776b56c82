// File/Recent Documents: opened and saved files fill it newest first, its
// entries open their files, it survives a restart and Clear empties it.
#include "app/shell/App.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "geo/base/TextConvert.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/qt/MessageBoxCapture.h"
#include "ui/frame/MainFrame.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {


// One waypoint, so a test can tell from a waypoint count of 1 that the file was really read, not
// just that its path was taken over.
const char* const kGpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                        "<wpt lat=\"47.1\" lon=\"8.5\"><name>Hut</name></wpt>\n</gpx>\n";

// Runs the whole program against a profile of the test's own and looks at the recent files the way
// a user meets them, through the menu. A test calls StartApp, opens or saves files, then reads the
// menu with RecentMenu or picks from it with Choose. To check what outlasts a run, it calls
// ExitInstance(0) and then StartApp again, which uses the same ini file.
class RecentDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        profiletest::WriteBytes(m_folder.File("profile/Korvalinde.ini"), "[Settings]\nEulaConfirmed=1\n");
        // Set up before any program starts, so a message box is recorded and answered with OK.
        boxes.emplace(std::vector<MessageResult>{MessageResult::Ok});
    }
    void TearDown() override
    {
        // The program goes first, while the capture is still in place. Left to the destructor,
        // members would go in reverse order of declaration: the folder and the capture before the
        // program.
        app.reset();
        boxes.reset();
    }

    // A run of the program on the test's profile.
    void StartApp()
    {
        // The old run is destroyed before the next is built. This does not call ExitInstance; a
        // test that wants an orderly end does so itself.
        app.reset();
        app.emplace(std::vector<std::wstring>{L"-IniFile", Utf8ToWide(m_folder.File("profile/Korvalinde.ini"))});
        ASSERT_TRUE(app->InitInstance());
    }

    // Only builds the path; the file need not exist, as for the target of a save.
    std::wstring PathOf(const char* name) const { return Utf8ToWide(m_folder.File(name)); }
    std::wstring MakeFile(const char* name)
    {
        profiletest::WriteBytes(m_folder.File(name), kGpx);
        return PathOf(name);
    }

    // What File/Recent Documents shows above its separator, and whether the
    // popup and its entries can be chosen.
    struct Shown {
        bool popupEnabled = false;
        std::vector<std::wstring> texts;
        std::vector<bool> enabled;
    };
    Shown RecentMenu()
    {
        CMainFrame* frame = app->GetMainFrame();
        frame->UpdateCommandUi();
        Shown shown;
        // The popup that holds the first entry.
        QMenu* menu = nullptr;
        // An action can sit in several widgets, so the first holder that is a QMenu is taken.
        if (QAction* first = frame->GetAction(CmdId::FileMruFile1)) {
            for (QObject* holder : first->associatedObjects())
                menu = menu != nullptr ? menu : qobject_cast<QMenu*>(holder);
        }
        // ASSERT_NE cannot be used in a function that returns a value, so a missing menu is
        // recorded as a failure and an empty result returned.
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr)
            return shown;
        shown.popupEnabled = menu->menuAction()->isEnabled();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                break;
            shown.texts.push_back(action->text().toStdWString());
            shown.enabled.push_back(action->isEnabled());
        }
        return shown;
    }
    // Numbers the paths from 1 in the order given: {b, a} becomes "&1 " + b and "&2 " + a. It does
    // not double a "&" inside a path, so it suits only paths without one.
    std::vector<std::wstring> Entries(std::initializer_list<std::wstring> paths)
    {
        std::vector<std::wstring> texts;
        int n = 0;
        for (const std::wstring& path : paths)
            texts.push_back(L"&" + std::to_wstring(++n) + L" " + path);
        return texts;
    }
    // Chooses an entry of the menu the way a click does.
    void Choose(int index)
    {
        CMainFrame* frame = app->GetMainFrame();
        frame->UpdateCommandUi();
        // The index counts from zero and is added to the first entry's command id: Choose(2) picks
        // the entry labelled 3.
        QAction* action = frame->GetAction(CmdId::FileMruFile1 + static_cast<unsigned>(index));
        ASSERT_NE(action, nullptr);
        // Triggering a disabled QAction does nothing, so without this check a greyed entry would
        // fail only later and less clearly.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    std::optional<CApp> app;
    std::optional<qttest::MessageBoxCapture> boxes;

private:
    profiletest::ProgramHome m_folder;
};

TEST_F(RecentDocumentsTest, OpenedAndSavedFilesFillTheListNewestFirstAcrossARestart)
{
    const std::wstring a = MakeFile("a.gpx");
    const std::wstring b = MakeFile("b & c.gpx");
    const std::wstring saved = PathOf("s.gpx");

    ASSERT_NO_FATAL_FAILURE(StartApp());
    // Nothing yet: the placeholder, greyed with its popup.
    Shown empty = RecentMenu();
    EXPECT_FALSE(empty.popupEnabled);
    EXPECT_EQ(empty.texts, std::vector<std::wstring>{L"Recent File"});
    EXPECT_EQ(empty.enabled, std::vector<bool>{false});

    ASSERT_TRUE(app->OpenDocumentFile(a));
    ASSERT_TRUE(app->OpenDocumentFile(b));
    ASSERT_TRUE(app->GetDocument()->DoSave(&saved, true));
    Shown shown = RecentMenu();
    EXPECT_TRUE(shown.popupEnabled);
    // A "&" of a name is shown as itself, not as an access key.
    std::wstring shownB = b;
    // Doubles the first "&" of the whole path, so the folder part must hold none.
    shownB.replace(shownB.find(L'&'), 1, L"&&");
    EXPECT_EQ(shown.texts, (std::vector<std::wstring>{L"&1 " + saved, L"&2 " + shownB, L"&3 " + a}));
    EXPECT_EQ(shown.enabled, (std::vector<bool>{true, true, true}));

    // An entry opens its file, which moves to the top.
    ASSERT_NO_FATAL_FAILURE(Choose(2));
    EXPECT_EQ(app->GetDocument()->GetPathName(), a);
    EXPECT_EQ(app->GetDocument()->GetProject().waypoints.size(), 1u);
    // From saved, b, a the third entry was chosen: a moves to the front and the other two keep
    // their order.
    const std::vector<std::wstring> order = {a, saved, b};
    // The list itself holds plain paths, without the number or the doubled "&" of the menu texts.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(app->GetRecentFiles()[static_cast<int>(i)], order[i]) << i;

    // The next run shows the same list.
    app->ExitInstance(0);
    ASSERT_NO_FATAL_FAILURE(StartApp());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(app->GetRecentFiles()[static_cast<int>(i)], order[i]) << i;
    shown = RecentMenu();
    ASSERT_EQ(shown.texts.size(), 3u);
    EXPECT_EQ(shown.texts[0], L"&1 " + a);
    EXPECT_EQ(shown.texts[1], L"&2 " + saved);

    // Clear empties the menu again.
    app->GetMainFrame()->OnCmdMsg(CmdId::FileClearRecent);
    shown = RecentMenu();
    EXPECT_FALSE(shown.popupEnabled);
    EXPECT_EQ(shown.texts, std::vector<std::wstring>{L"Recent File"});
    app->ExitInstance(0);
    // Another restart shows that the cleared list was stored too, not just emptied in the menu.
    ASSERT_NO_FATAL_FAILURE(StartApp());
    EXPECT_EQ(RecentMenu().texts, std::vector<std::wstring>{L"Recent File"});
}

TEST_F(RecentDocumentsTest, AnEntryWhoseFileIsGoneLeavesTheList)
{
    const std::wstring a = MakeFile("a.gpx");
    const std::wstring b = MakeFile("b.gpx");
    ASSERT_NO_FATAL_FAILURE(StartApp());
    ASSERT_TRUE(app->OpenDocumentFile(a));
    ASSERT_TRUE(app->OpenDocumentFile(b));
    // Removed while b is the open document, so a is still listed second when it is chosen.
    std::filesystem::remove(WideToUtf8(a));

    ASSERT_NO_FATAL_FAILURE(Choose(1));
    // The document said why, and kept what it had.
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(app->GetDocument()->GetPathName(), b);
    // The failed opening drops a and leaves b as the only entry.
    EXPECT_EQ(RecentMenu().texts, Entries({b}));
}

TEST_F(RecentDocumentsTest, AnEntryKeptWhenTheUserCancelsSavingTheChanges)
{
    const std::wstring a = MakeFile("a.gpx");
    const std::wstring b = MakeFile("b.gpx");
    ASSERT_NO_FATAL_FAILURE(StartApp());
    ASSERT_TRUE(app->OpenDocumentFile(a));
    ASSERT_TRUE(app->OpenDocumentFile(b));
    app->GetDocument()->SetModifiedFlag(true);
    // A new capture answers Cancel and starts with nothing shown, so the count of 1 below is the
    // question raised by this choice alone.
    boxes.emplace(std::vector<MessageResult>{MessageResult::Cancel});

    ASSERT_NO_FATAL_FAILURE(Choose(1));
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(app->GetDocument()->GetPathName(), b);
    // Nothing was opened, so neither the entries nor their order change, unlike when the file is
    // gone.
    EXPECT_EQ(RecentMenu().texts, Entries({b, a}));
}

} // namespace
