// The program's start-up and shut-down, run in this process: the command
// line, the profile, the agreement, the splash, the project opened from the
// command line, the main window.
#include "app/shell/App.h"

#include "app/doc/AppDoc.h"
#include "app/settings/AppSettings.h"
#include "app/shell/AppCmdLineInfo.h"
#include "dialogs/items/DlgWptEdit.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/TestSupport.h"
#include "geo/base/TextConvert.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/platform/WithoutPermissionOverride.h"
#include "controls/qt/SizingControlBar.h"
#include "ui/charts/DlgElevation.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "app/commands/CommandIds.h"
#include "controls/core/HelpRequest.h"
#include "help/qt/BrowserCtrl.h"
#include "help/qt/DlgHelp.h"
#include "help/qt/HelpSystem.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {


// Answers the first modal dialog that comes up, and records it.
class ModalDialogAnswer {
public:
    // Must exist before the program starts, because the dialog's own event loop runs inside
    // InitInstance() and the answer has to come from within it. The callback writes into this
    // object, so the object must stay where it is until the dialog has been answered.
    explicit ModalDialogAnswer(bool accept)
        : m_watch([this, accept](QDialog* dialog) {
              title = dialog->windowTitle().toStdWString();
              // The first text field found is taken; for a dialog without one, text stays empty.
              if (const auto* edit = dialog->findChild<QTextEdit*>())
                  text = edit->toPlainText().toStdWString();
              if (accept)
                  dialog->accept();
              else
                  dialog->reject();
          })
    {
    }

    // False as long as no dialog has come up, which is how the tests prove that nothing was asked.
    bool Seen() const { return m_watch.Done(); }

    std::wstring title;
    std::wstring text;

private:
    // Declared last, so the strings its callback fills are built before it and destroyed after it.
    qttest::WhenModalShown m_watch;
};

// Gives each test a program folder with a profile in it, and answers message boxes in the user's
// place. A test usually writes the profile, builds a CApp from Arguments(), calls InitInstance(),
// looks at document and window, and calls ExitInstance() before it reads what was stored.
class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If this fails, the test body does not run; TearDown() still does, and resetting the
        // empty optional is harmless.
        ASSERT_FALSE(m_folder.Path().empty());
        m_boxes.emplace([this](const MessageBoxRequest&) {
            // Whatever raised the box, no splash may cover it.
            splashShownAtBox = splashShownAtBox || AnySplashVisible();
            // Read when the box comes up and not when the capture is made, so a test can change
            // its answer between two boxes.
            return answer;
        });
    }
    void TearDown() override { m_boxes.reset(); }

    // The list grows through the whole test and is not emptied between the cases of a loop, so a
    // loop has to compare with the count from before.
    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes->shown; }

    static bool AnySplashVisible()
    {
        // The splash is a window of its own and no child of the main window, so it is looked for
        // among the top-level widgets. A hidden one does not count.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CSplashScreen*>(widget) != nullptr && widget->isVisible())
                return true;
        }
        return false;
    }

    std::string IniPath() const { return m_folder.File("profile/Korvalinde.ini"); }
    std::string FolderFile(const std::string& name) const { return m_folder.File(name); }

    // The profile as a user's editor would leave it: plain text.
    void WriteProfile(const std::string& text) const { profiletest::WriteBytes(IniPath(), text); }

    std::wstring ReadProfileValue(const wchar_t* section, const wchar_t* key) const
    {
        Profile profile;
        EXPECT_TRUE(profile.UseIniFile(IniPath()));
        return ProfileGetString(profile, section, key, L"<none>");
    }

    std::vector<std::wstring> Arguments(const std::vector<std::wstring>& more) const
    {
        // The profile switch goes first in every start, which keeps the program on the test's own
        // profile. What follows in more is parsed as usual, so a plain path there becomes the file
        // to open.
        std::vector<std::wstring> arguments = {L"-IniFile", Utf8ToWide(IniPath())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // A GPX file made by gpsbabel from three named points; the filter turns
    // them into a route or a track when asked.
    std::wstring MakeGpx(const std::string& name, const QStringList& filter) const
    {
        // The first line names the columns for gpsbabel's unicsv format; the three lines after it
        // are the points that the test counts later.
        const std::string csv = m_folder.File("points.csv");
        profiletest::WriteBytes(csv, "Latitude,Longitude,Name\n47.50,11.00,Hut\n47.51,11.02,Summit\n"
                                     "47.52,11.05,Lake\n");
        const std::string gpx = m_folder.File(name);
        QStringList arguments = {QStringLiteral("-i"), QStringLiteral("unicsv"), QStringLiteral("-f"),
                                 QString::fromStdString(csv)};
        // gpsbabel works through its arguments in order, so the filter has to stand after the
        // input file and before the output format.
        arguments += filter;
        arguments += {QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), QString::fromStdString(gpx)};
        // Waits until gpsbabel has ended. A program that cannot be started gives a negative code,
        // so a missing gpsbabel fails the check below as well.
        const int exitCode = QProcess::execute(QStringLiteral("gpsbabel"), arguments);
        // EXPECT and not ASSERT: a fatal check returns without a value, which a function with a
        // result does not allow.
        EXPECT_EQ(exitCode, 0) << "gpsbabel is needed (scripts/setup.sh installs it)";
        return Utf8ToWide(gpx);
    }

    // Once true it stays true, so a later box without a splash cannot hide an earlier covered one.
    // A loop has to clear it for each case.
    bool splashShownAtBox = false;
    MessageResult answer = MessageResult::Ok;

private:
    profiletest::ProgramHome m_folder;
    // Optional so that the capture starts in SetUp() and ends in TearDown(), while the fixture its
    // callback uses is still whole.
    std::optional<qttest::MessageBoxCapture> m_boxes;
};

// The filter holds gpsbabel arguments. The kind in selected also decides where the test looks for
// the three points.
struct OpenCase {
    const char* what;
    QStringList filter;
    MetaItemKind selected;
};

TEST_F(AppStartupTest, FileOnTheCommandLineIsOpenedAndItsFirstItemSelected)
{
    // With "del" gpsbabel removes the waypoints after turning them into a route or track, so each
    // file holds a single kind of item and the expected selection is clear.
    const std::vector<OpenCase> cases = {
        {"waypoints", {}, MetaItemKind::WaypointList},
        {"route", {QStringLiteral("-x"), QStringLiteral("transform,rte=wpt,del")}, MetaItemKind::Route},
        {"track", {QStringLiteral("-x"), QStringLiteral("transform,trk=wpt,del")}, MetaItemKind::Track},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, because the shut-down of the case before stored its recent
        // file in the same profile.
        WriteProfile("[Settings]\nEulaConfirmed=1\n");
        const std::wstring gpx = MakeGpx(std::string(c.what) + ".gpx", c.filter);
        {
            // Refuses the agreement should it come up after all: the start then fails at once
            // instead of waiting for a user. The block around it ends the program before the
            // profile is read and before the next case builds another one.
            ModalDialogAnswer agreement(false);
            CApp app(Arguments({gpx}));
            ASSERT_TRUE(app.InitInstance());
            EXPECT_FALSE(agreement.Seen());
            EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : WideToUtf8(Boxes()[0].text));

            CAppDoc* doc = app.GetDocument();
            ASSERT_NE(doc, nullptr);
            const ProjectContent& project = doc->GetProject();
            std::size_t points = project.waypoints.size();
            if (c.selected == MetaItemKind::Route) {
                ASSERT_EQ(project.routes.size(), 1u);
                points = project.routes[0]->size();
            } else if (c.selected == MetaItemKind::Track) {
                ASSERT_EQ(project.tracks.size(), 1u);
                // A track keeps its points in segments, so the count is the sum over all of them.
                points = 0;
                for (std::size_t s = 0; s < project.tracks[0]->size(); ++s)
                    points += (*project.tracks[0])[s]->size();
            }
            EXPECT_EQ(points, 3u);

            CMainFrame* frame = app.GetMainFrame();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->GetSelectedItem().kind, c.selected);
            EXPECT_TRUE(frame->isVisible());
            const std::wstring fileName = std::filesystem::path(gpx).filename().wstring();
            EXPECT_EQ(frame->windowTitle().toStdWString(), fileName + L" - Korvalinde");
            // Opening from the command line must not count as a change, or closing would ask to
            // save an untouched file.
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(app.GetRecentFiles()[0], gpx);

            // The splash was asked to close after 2 s and carries the version line.
            EXPECT_EQ(app.GetSplash(), nullptr);
            CSplashScreen* splash = app.GetClosingSplash();
            ASSERT_NE(splash, nullptr);
            ASSERT_EQ(splash->GetTextLines().size(), 1u);
            const CSplashScreen::TextItem& line = splash->GetTextLines().front();
            EXPECT_EQ(line.rect, (Rect{35, 321, 600, 421}));
            EXPECT_EQ(line.colour, 0xFFFFFFu);
            EXPECT_EQ(line.text.rfind(L"0.1.0 \u00B7 20", 0), 0u) << WideToUtf8(line.text);
            // The date differs from build to build, so just its length is compared, with a sample
            // of the same form: version, separator and ten characters of date.
            EXPECT_EQ(line.text.size(), std::wstring(L"0.1.0 \u00B7 2024-01-01").size());
            // Closing waits for the rest of the time it must be shown (its
            // timer); on a slow machine the start took longer and it closed at
            // once instead, so the timer is not asked for here.

            EXPECT_EQ(app.ExitInstance(0), 0);
            EXPECT_EQ(app.GetDocument(), nullptr);
        }
        // Shut-down stored the recent-file list; the agreement stays accepted.
        EXPECT_EQ(ReadProfileValue(L"Recent File List", L"File1"), gpx);
        EXPECT_EQ(ReadProfileValue(L"Settings", L"EulaConfirmed"), L"1");
    }
}

// A file name is bytes: one with a byte that is no UTF-8 (Latin-1 "é") opens
// from the command line and File/Save writes it back under the same name.
TEST_F(AppStartupTest, FileNameThatIsNoUtf8OpensFromTheCommandLineAndSavesUnderItsName)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    const std::string folder = FolderFile("tours");
    // A folder of its own, so that the listing at the end shows nothing but what opening and
    // saving left there.
    std::filesystem::create_directories(folder);
    const std::string name = "tour-\xE9.gpx";
    const std::string original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                                 "<wpt lat=\"47.1\" lon=\"8.5\"><name>Hut</name></wpt>\n"
                                 "<wpt lat=\"47.2\" lon=\"8.6\"><name>Summit</name></wpt>\n"
                                 "</gpx>\n";
    profiletest::WriteBytes(folder + "/" + name, original);

    // As main() hands them over; the file is given relative to the working folder.
    const std::string ini = IniPath();
    // Points into the named string ini; a pointer into the temporary that IniPath() returns would
    // already be dangling when the arguments are read.
    const char* const argv[] = {"korvalinde", "-IniFile", ini.c_str(), name.c_str()};
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        // A save that had lost the file's name would have to ask for one. Such a dialog would be
        // refused here, and the check after the save would report it.
        ModalDialogAnswer anyDialog(false);
        CApp app(ArgumentsFromArgv(4, argv));
        const bool started = app.InitInstance();
        // Put back before the first fatal check: an ASSERT leaves the function, and the tests
        // after this one would otherwise run in the wrong folder.
        std::filesystem::current_path(before);
        ASSERT_TRUE(started);
        EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : WideToUtf8(Boxes()[0].text));

        CAppDoc* doc = app.GetDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
        // The working folder is no longer the file's folder, so this save reaches the right place
        // only if the relative name was made full when the file was opened.
        EXPECT_TRUE(doc->OnFileSave());
        EXPECT_FALSE(anyDialog.Seen()) << WideToUtf8(anyDialog.title);
        EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : WideToUtf8(Boxes()[0].text));
        EXPECT_EQ(app.ExitInstance(0), 0);
    }

    // The save replaced the file itself: still the one file in the folder, now
    // in this program's own form.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Had the odd byte been replaced on the way, the save would have made a second file under
    // another name beside the first.
    EXPECT_EQ(names, std::vector<std::string>{name});
    const std::string saved = profiletest::ReadBytes(folder + "/" + name);
    // Different bytes prove that the file was written at all; the creator and the second waypoint
    // show that it was written by this program and with its content.
    EXPECT_NE(saved, original);
    EXPECT_NE(saved.find("creator=\"Korvalinde\""), std::string::npos);
    EXPECT_NE(saved.find("Summit"), std::string::npos);
}

TEST_F(AppStartupTest, WithoutFileANewProjectIsShownAndOnlyZeroAsksForTheAgreement)
{
    // 7 stands for a value that is neither 0 nor 1: it still counts as confirmed.
    WriteProfile("[Settings]\nEulaConfirmed=7\n");
    ModalDialogAnswer agreement(false);
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(agreement.Seen());
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_EQ(app.GetDocument()->GetProject().name, L"Project");
    EXPECT_EQ(app.GetMainFrame()->GetSelectedItem().kind, MetaItemKind::None);
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), QStringLiteral("Project - Korvalinde"));
    // The program registers itself, and code without a pointer to it gets this very object.
    EXPECT_EQ(GetApp(), &app);
}

TEST_F(AppStartupTest, RefusingTheAgreementEndsStartUpAndLeavesItUnconfirmed)
{
    // A profile without the key and one with the value 0 must both bring up the agreement.
    for (const char* profile : {"", "[Settings]\nEulaConfirmed=0\n"}) {
        SCOPED_TRACE(profile);
        WriteProfile(profile);
        // Made anew in each round, because it answers one dialog and remembers having done so.
        ModalDialogAnswer agreement(false);
        {
            CApp app(Arguments({}));
            EXPECT_FALSE(app.InitInstance());
            EXPECT_TRUE(agreement.Seen());
            EXPECT_EQ(agreement.title, L"Korvalinde End-User License Agreement");
            EXPECT_EQ(agreement.text.rfind(L"KORVALINDE END-USER LICENSE AGREEMENT", 0), 0u);
            EXPECT_EQ(app.GetDocument(), nullptr);
            EXPECT_EQ(app.GetMainWindow(), nullptr);
            // Shutting down must also work after a start that ended early, with neither document
            // nor window.
            app.ExitInstance(0);
        }
        Profile stored;
        ASSERT_TRUE(stored.UseIniFile(IniPath()));
        // The default of -1 shows that the key is missing. Refusing writes nothing: the empty
        // profile still has no key and the other one keeps its 0.
        EXPECT_EQ(ProfileGetInt(stored, L"Settings", L"EulaConfirmed", -1), profile[0] == '\0' ? -1 : 0);
    }
}

TEST_F(AppStartupTest, AcceptedAgreementIsStoredAndNotAskedAgain)
{
    {
        // No profile is written first, so the agreement has never been confirmed and has to come
        // up.
        ModalDialogAnswer agreement(true);
        CApp app(Arguments({}));
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(agreement.Seen());
        EXPECT_NE(app.GetDocument(), nullptr);
    }
    EXPECT_EQ(ReadProfileValue(L"Settings", L"EulaConfirmed"), L"1");

    // Would refuse a second question, and the start would then fail. The first program ended with
    // its block, so the answer can come from the stored profile alone.
    ModalDialogAnswer agreement(false);
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(agreement.Seen());
}

// A file on the command line that cannot be read (a damaged file someone
// double-clicked) is reported, uncovered by the splash, and then the main
// window comes up with an empty project: the program never vanishes unseen.
TEST_F(AppStartupTest, FileThatCannotBeOpenedIsReportedAndTheWindowShowsAnEmptyProject)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    const std::string folder = std::filesystem::path(IniPath()).parent_path().string();
    // Cut off inside the name of the waypoint. "broken" uses it as it is; "locked" gets the
    // missing end tags added, so its content is complete and its permissions are the reason it
    // fails.
    const std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<wpt lat=\"47.1\" lon=\"8.5\"><name>Hut";
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        const wchar_t* text; // a part of the message
    };
    // The junk bytes contain a NUL, so their length of 20 is given explicitly; without it the
    // string would end after two bytes. Where the text is just two line ends, the wording of the
    // reason is left open.
    const Case cases[] = {
        {"unknown bytes", "junk.bin", std::string("\x13\x9b\x00\xfe random bytes \x7f\x01", 20), L"\n\n"},
        {"empty", "empty.gpx", "", L"\n\n"},
        {"broken", "broken.gpx", gpx, L"\n\nError on parsing file."},
        {"no permission", "locked.gpx", gpx + "</name></wpt></gpx>\n", L"\n\n"},
        {"a folder", "folder.gpx", "", L"\n\nError on open file."},
        {"missing", "missing.gpx", "", L"\n\nFile not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/" + c.name;
        if (c.name == "folder.gpx")
            std::filesystem::create_directory(path);
        else if (c.name != "missing.gpx")
            profiletest::WriteBytes(path, c.bytes);
        // Taken away after the content is written, as the test itself could not write the file
        // otherwise.
        if (c.name == "locked.gpx")
            std::filesystem::permissions(path, std::filesystem::perms::none);
        // Boxes of earlier cases are still in the list, so exactly one more is expected below.
        const std::size_t boxesBefore = Boxes().size();
        splashShownAtBox = false;

        // Mode bits do not stop a process that runs as root, so the locked case needs this in
        // force while the program tries to open the file.
        std::optional<kvtest::WithoutPermissionOverride> asUser;
        if (c.name == "locked.gpx")
            asUser.emplace();
        CApp app(Arguments({Utf8ToWide(path)}));
        const bool started = app.InitInstance();
        // Lifted right after the start, so the checks and the shut-down run as usual.
        asUser.reset();

        ASSERT_EQ(Boxes().size(), boxesBefore + 1u);
        const std::wstring& text = Boxes().back().text;
        // The message begins with the full path, followed by the part expected for the case; more
        // text may follow.
        EXPECT_EQ(text.rfind(Utf8ToWide(path) + c.text, 0), 0u) << WideToUtf8(text);
        EXPECT_EQ(Boxes().back().caption, L"Korvalinde - Open File");
        EXPECT_FALSE(splashShownAtBox);

        ASSERT_TRUE(started);
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Project - Korvalinde"));
        CAppDoc* doc = app.GetDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetProject().name, L"Project");
        EXPECT_TRUE(doc->GetProject().IsEmpty());
        // The empty project is not tied to the file that failed, so a later save cannot silently
        // write over it.
        EXPECT_TRUE(doc->GetPathName().empty());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(frame->GetSelectedItem().kind, MetaItemKind::None);
        EXPECT_EQ(app.ExitInstance(0), 0);
    }
}

TEST_F(AppStartupTest, ClosingTheMainWindowAsksToSaveAModifiedProject)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    CAppDoc* doc = app.GetDocument();
    doc->SetModifiedFlag(true);
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), QStringLiteral("* Project - Korvalinde"));

    // Cancel keeps the window: close() reports false, and the project stays open with its changes.
    answer = MessageResult::Cancel;
    EXPECT_FALSE(app.GetMainFrame()->close());
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    ASSERT_EQ(Boxes().size(), 1u);

    // Discarding the changes closes the window, which ends the event loop.
    answer = MessageResult::No;
    // Closing is put off until exec() runs, because a quit requested before that has no event loop
    // to end.
    QTimer::singleShot(0, app.GetMainFrame(), [&app] { app.GetMainFrame()->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the window does not end the loop, this does so after 20 seconds with code 99, and the
    // test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(app.GetMainFrame()->isVisible());
    // One box from the cancelled attempt and one from this one.
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(AppStartupTest, ClearRecentDocumentsEmptiesTheListAndDisablesItself)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n[Recent File List]\nFile1=/tours/a.gpx\nFile2=/tours/b.gpx\n");
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    // The profile counts from File1 and the list from 0, so File2 is found at index 1.
    EXPECT_EQ(app.GetRecentFiles()[1], L"/tours/b.gpx");
    EXPECT_TRUE(app.OnUpdateClearRecentFiles());
    app.OnClearRecentFiles();
    EXPECT_FALSE(app.OnUpdateClearRecentFiles());
    // Clearing an empty list again must do no harm, even though the command is disabled by now.
    app.OnClearRecentFiles();
    app.ExitInstance(0);
    EXPECT_EQ(ReadProfileValue(L"Recent File List", L"File1"), L"");
    EXPECT_EQ(ReadProfileValue(L"Recent File List", L"File2"), L"");
}

// F1 in the main window opens the topic of the pane that has the focus:
// the Elevation pane has one of its own, the rest of the window the home topic.
TEST_F(AppStartupTest, F1InTheMainWindowOpensTheTopicOfThePaneInFocus)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->show();
    // The pane can take the focus only while it is visible, so its bar is brought up first.
    frame->GetElevationBar()->show();
    CHelpSystem* help = app.GetHelpSystem();
    ASSERT_NE(help, nullptr);

    struct Case {
        const char* name;
        QWidget* focus;
        std::wstring page;
    };
    const Case cases[] = {
        {"Elevation pane", frame->GetElevationPane(), L"about:HELP_ELEVATION_TUTORIAL"},
        {"map view", frame->GetMapView(), L"about:HELP__CONTENTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.focus, nullptr);
        // The help window of the case before may have taken the activation.
        frame->activateWindow();
        // Keyboard focus goes to the active window, so the test waits for the activation before it
        // sets the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QWidget* field = c.focus;
        // A pane that takes no focus itself is stood in for by its first visible child that does,
        // as if the user had clicked into it.
        if (field->focusPolicy() == Qt::NoFocus) {
            for (QWidget* child : c.focus->findChildren<QWidget*>()) {
                if (child->isVisible() && child->focusPolicy() != Qt::NoFocus) {
                    field = child;
                    break;
                }
            }
        }
        field->setFocus(Qt::OtherFocusReason);
        // Asks who really got the focus, since a widget may pass it on to another. The key must go
        // to that widget, and it has to lie within the pane.
        field = QApplication::focusWidget();
        ASSERT_TRUE(field == c.focus || c.focus->isAncestorOf(field));
        QTest::keyClick(field, Qt::Key_F1);
        QCoreApplication::processEvents();
        ASSERT_NE(help->GetWindow(), nullptr);
        EXPECT_EQ(help->GetWindow()->GetHistory().Current(), c.page);
    }
    app.ExitInstance(0);
}

TEST_F(AppStartupTest, HelpRequestsReachOneHelpWindow)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    CApp app(Arguments({}));
    // Before the start there is no help to answer: both ways of asking must report false and must
    // not crash.
    EXPECT_FALSE(app.WinHelp(0x20107, HELP_CONTEXT));
    EXPECT_FALSE(app.ShowHelpTopic(L"HELP_TUTORIAL"));
    ASSERT_TRUE(app.InitInstance());
    CHelpSystem* help = app.GetHelpSystem();
    ASSERT_NE(help, nullptr);
    // The help system exists after the start, but its window is made by the first request.
    EXPECT_EQ(help->GetWindow(), nullptr);
    // Looks into the window without a check, so it may be called only after a request has made
    // one.
    const auto current = [help]() { return help->GetWindow()->GetHistory().Current(); };

    // The document's shortcuts made the menu catalogue page, with the
    // pictures of the tool bar buttons, once it was asked for.
    std::string menuPage;
    ASSERT_TRUE(help->GetProvider().GetTopic(menuPage, L"HELP_MENU_FUNCTIONS"));
    EXPECT_NE(menuPage.find("data:image/png;base64,"), std::string::npos);

    // A dialog's request, F1 in the main window, a topic by name, the map key.
    ASSERT_TRUE(RequestHelp(0x20107));
    QCoreApplication::processEvents();
    ASSERT_NE(help->GetWindow(), nullptr);
    EXPECT_EQ(current(), L"about:HELP_COURSE_WIZARD");
    ASSERT_TRUE(app.GetMainFrame()->appCommand(CmdId::Help));
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), L"about:HELP__CONTENTS");
    ASSERT_TRUE(RequestHelpTopic(L"HELP_GARMIN_TYP_FILE"));
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), L"about:HELP_GARMIN_TYP_FILE");
    // Map Key is offered only while the Garmin map, which has one, is on view.
    DocCommandState keyState;
    // The result says that the command is known, and keyState says whether it can be used; a
    // disabled command still gives true.
    ASSERT_TRUE(app.GetMainFrame()->OnUpdateCmdUI(CmdId::MapKey, keyState));
    EXPECT_FALSE(keyState.enabled) << "the world map has no key";
    ASSERT_TRUE(app.GetMainFrame()->OnCmdMsg(CmdId::MapGarminMap));
    // Cleared, so that the next answer cannot rest on the state from the world map.
    keyState = {};
    ASSERT_TRUE(app.GetMainFrame()->OnUpdateCmdUI(CmdId::MapKey, keyState));
    EXPECT_TRUE(keyState.enabled);
    ASSERT_TRUE(app.GetMainFrame()->OnCmdMsg(CmdId::MapKey));
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), L"about:HELP_GARMIN_MAP_KEY");
    // The Garmin map is on view but no map file was set, so the key page opens and says so.
    EXPECT_TRUE(help->GetWindow()->GetBrowser()->toPlainText().contains(QStringLiteral("No Garmin map is open.")))
        << help->GetWindow()->GetBrowser()->toPlainText().left(300).toStdString();
    // Help/Korvalinde Help brings the window up on its page.
    ASSERT_TRUE(app.GetMainFrame()->appCommand(CmdId::HelpContents));
    QCoreApplication::processEvents();
    // The page is still the one opened last: this command shows the window and does not go back to
    // the home topic, unlike the Help command above.
    EXPECT_EQ(current(), L"about:HELP_GARMIN_MAP_KEY");

    // Shut-down takes the window along and nothing answers afterwards.
    app.ExitInstance(0);
    EXPECT_EQ(app.GetHelpSystem(), nullptr);
    // The same request worked while the program ran, so false shows that the shut-down also took
    // back the way by which dialogs ask for help.
    EXPECT_FALSE(RequestHelp(0x20107));
}

// The help's links to the map key reach it before Map/Map Key was chosen
// once, and the page is the key of the map of the moment.
TEST_F(AppStartupTest, HelpLinksReachTheMapKeyOfTheMapOfTheMoment)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    CHelpSystem* help = app.GetHelpSystem();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(RequestHelpTopic(L"HELP_GARMIN_MAP"));
    QCoreApplication::processEvents();
    ASSERT_NE(help->GetWindow(), nullptr);
    CBrowserCtrl& browser = *help->GetWindow()->GetBrowser();
    const auto current = [help]() { return help->GetWindow()->GetHistory().Current(); };
    // Sends the browser's own signal in place of a mouse click, after making sure that the page
    // shown has the link's text. It therefore needs HELP_GARMIN_MAP on view each time it is
    // called.
    const auto followKeyLink = [&] {
        // The link as HELP_GARMIN_MAP writes it.
        ASSERT_TRUE(browser.toPlainText().contains(QStringLiteral("key of the open map")));
        emit browser.anchorClicked(QUrl(QStringLiteral("help_garmin_map_key")));
        QCoreApplication::processEvents();
    };
    // A fatal check inside the lambda leaves just the lambda; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(followKeyLink());
    // The name stands here in small letters as the link has it, and it must still reach the same
    // topic as the menu's HELP_GARMIN_MAP_KEY.
    EXPECT_EQ(current(), L"about:help_garmin_map_key");
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("No Garmin map is open.")))
        << browser.toPlainText().left(300).toStdString();

    // A Garmin map set in the settings: the same link shows its key.
    AppSettings settings = app.GetDocument()->GetSettings();
    settings.GarminMap.mapPath = kvtest::TestDataPath("data/garmin/gmapsupp.img").wstring();
    // Changing the copy alone does nothing; the document takes up the new map path here.
    app.GetDocument()->ApplySettings(settings);
    // Back to the page with the link, because the key page is on view now.
    ASSERT_TRUE(RequestHelpTopic(L"HELP_GARMIN_MAP"));
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(followKeyLink());
    EXPECT_EQ(current(), L"about:help_garmin_map_key");
    const QString key = browser.toPlainText();
    EXPECT_FALSE(key.contains(QStringLiteral("No Garmin map is open.")));
    // The heading alone would not prove that the map was read, so a hexadecimal number must be on
    // the page as well.
    EXPECT_TRUE(key.contains(QStringLiteral("Garmin Map Key")) && key.contains(QStringLiteral("0x")))
        << key.left(300).toStdString();
    app.ExitInstance(0);
}

TEST_F(AppStartupTest, OsmXmlWizardHelpButtonOpensItsTopic)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    CHelpSystem* help = app.GetHelpSystem();
    ASSERT_NE(help, nullptr);
    // A fatal check in the callback ends just the callback. The flag then stays false, and the
    // test stops at the check after the command.
    bool clicked = false;
    // Set up before the command, which does not return until the wizard is closed. The button is
    // clicked while the wizard is still open, and the wizard is rejected afterwards.
    qttest::WhenModalShown wizard(
        [&](QDialog* dialog) {
            // The button is found by its object name, which is this number as text.
            auto* button = dialog->findChild<QPushButton*>(QStringLiteral("1020"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("?"));
            EXPECT_TRUE(button->isEnabled());
            button->click();
            clicked = true;
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("OsmXmlWizard"));
    app.GetMainFrame()->OnCmdMsg(CmdId::ProjectOsmXmlWizard);
    QCoreApplication::processEvents();
    ASSERT_TRUE(clicked);
    ASSERT_NE(help->GetWindow(), nullptr);
    EXPECT_EQ(help->GetWindow()->GetHistory().Current(), L"about:HELP_OSM_XML_WIZARD");
    app.ExitInstance(0);
}

// The dialogs the start-up hands to the document: each feature's dialog
// comes up from the user's way to it, owned as the user sees it.
TEST_F(AppStartupTest, EachFeaturesDialogComesUpFromItsEntry)
{
    WriteProfile("[Settings]\nEulaConfirmed=1\n");
    CApp app(Arguments({}));
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    CAppDoc& doc = *app.GetDocument();

    // The dialog is named by its class as text, so the test need not include the header of each
    // one. An owner of false means a dialog without a parent.
    struct Entry {
        const char* what;
        std::function<void()> open;
        const char* dialogClass;
        bool ownedByMainWindow;
    };
    const Entry entries[] = {
        {"Tools/Geo Calculator", [&] { frame->OnCmdMsg(CmdId::ToolsGeoCalculator); }, "CGeoCalcPropSheet", false},
        {"Project/OSM XML wizard", [&] { frame->OnCmdMsg(CmdId::ProjectOsmXmlWizard); }, "CDlgOsmXmlWizard",
         true},
        {"project properties", [&] { doc.EditItemProperties(MetaItem::Project(&doc.GetProject())); },
         "CDlgProjectEdit", true},
        {"new waypoint", [&] { doc.InsertNewItem(MetaItem::WaypointList(&doc.GetProject().waypoints), 0); },
         "CDlgWptEdit", true},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.what);
        std::string shownClass;
        QWidget* owner = nullptr;
        bool calculatorOffered = false;
        // Notes what came up and then rejects the dialog, so open() returns and the project stays
        // as it was. Without a dialog the class name stays empty and the comparison below fails.
        qttest::WhenModalShown shown(
            [&](QDialog* dialog) {
                shownClass = dialog->metaObject()->className();
                owner = dialog->parentWidget();
                if (auto* point = qobject_cast<CDlgWptEdit*>(dialog))
                    calculatorOffered = point->GetGeoCalculatorButton()->isEnabled();
            },
            qttest::WhenModalShown::Then::Reject);
        entry.open();
        EXPECT_TRUE(shown.Done());
        EXPECT_EQ(shownClass, entry.dialogClass);
        EXPECT_EQ(owner, entry.ownedByMainWindow ? frame : nullptr);
        // The point dialog offers the calculator of Tools/Geo Calculator.
        EXPECT_EQ(calculatorOffered, shownClass == "CDlgWptEdit");
    }
    EXPECT_EQ(doc.GetProject().waypoints.size(), 0u) << "every dialog was cancelled";

    // The history list under the Undo arrow.
    EXPECT_TRUE(doc.ShowCmdListDropDown(CmdId::EditUndo, 40, 40));
    // Counted rather than just looked for, so a list opened twice would also be noticed.
    int lists = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        lists += top->objectName() == QStringLiteral("DlgCmdList") && top->isVisible() ? 1 : 0;
    EXPECT_EQ(lists, 1);
    EXPECT_TRUE(Boxes().empty());
    app.ExitInstance(0);
}

} // namespace
