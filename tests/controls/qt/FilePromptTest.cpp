/*
 * Runs the file prompt as a user would and checks the returned path, the caller's filter index,
 * the folder kept in the profile, the message boxes raised and the help ids reported.
 * PromptForFileName blocks until the prompt closes, so a test first sets up WhenPromptShown with
 * the steps to take, then makes the call, and judges afterwards what those steps noted in its
 * locals. Help links and the dispatcher are shared by the whole process, so whoever replaces one
 * puts the old one back. The last two tests build the prompt without showing it.
 */
#include "controls/qt/FilePrompt.h"
#include "controls/core/HelpRequest.h"

#include "app/profile/Profile.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using qttest::MessageBoxCapture;
using qttest::WhenModalShown;

// Runs the action on the file prompt once it is shown, from its own event
// loop; a prompt still open after the action is cancelled.
class WhenPromptShown : public WhenModalShown {
public:
    // The base class hands over a plain QDialog; the cast gives the action the prompt's own class,
    // with GetFilterIndex and OnButtonClicked. Actions capture test locals by reference, so those
    // must be declared before this object.
    explicit WhenPromptShown(std::function<void(CFileDialogWithHelpBtn*)> action)
        : WhenModalShown([action = std::move(action)](
                             QDialog* dialog) { action(dynamic_cast<CFileDialogWithHelpBtn*>(dialog)); },
                         Then::Reject, QStringLiteral("FilePrompt"))
    {
    }
};

// Records what the prompt tells the main window and the help system.
class HelpCapture {
public:
    HelpCapture()
    {
        // Installing a link returns the one it replaces, which the destructor puts back. Both
        // callbacks hold this object's address, so it must stay where it is for as long as they
        // are installed.
        m_previous = SetFilePromptHelp({[this](std::uint32_t id) { dialogHelpIds.push_back(id); },
                                        [this](std::uint32_t id) { helpShown.push_back(id); }});
    }
    // A copy would restore the old link a second time, while the callbacks went on writing to the
    // first object.
    HelpCapture(const HelpCapture&) = delete;
    HelpCapture& operator=(const HelpCapture&) = delete;
    ~HelpCapture() { SetFilePromptHelp(m_previous); }

    // A prompt with a help id adds that id and then 0; a prompt with id 0 adds nothing.
    std::vector<std::uint32_t> dialogHelpIds;
    std::vector<std::uint32_t> helpShown;

private:
    FilePromptHelp m_previous;
};

// Pairs of shown text and pattern, split by bars. Filter indexes count pairs from 1: here 1 is
// "*.gpx" and 2 is "*.*".
constexpr wchar_t kGpxFilter[] = L"GPS Exchange Format(*.gpx)|*.gpx|all files(*.*)|*.*||";

class FilePromptTest : public ::testing::Test {
protected:
    // The toolkit's file dialog keeps its own history in the user's settings
    // folder; it goes to a temporary one here.
    static void SetUpTestSuite()
    {
        s_config = new QTemporaryDir;
        // The old value has to be read before qputenv replaces it.
        s_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one; this flag
        // tells them apart, so that the teardown can unset it again.
        s_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", s_config->path().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        if (s_hadConfig)
            qputenv("XDG_CONFIG_HOME", s_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
        // Deleting the object removes the folder, so this comes after the variable has stopped
        // pointing into it.
        delete s_config;
        s_config = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("first")));
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("second")));
        // The ini file lies in this test's own folder, so a folder remembered by one test cannot
        // reach the next.
        ASSERT_TRUE(profile.UseIniFile(Path(QStringLiteral("Korvalinde.ini")).toStdString()));
        Touch(QStringLiteral("first/a.gpx"));
        Touch(QStringLiteral("second/b.gpx"));
        Touch(QStringLiteral("second/notes"));
    }

    QString Path(const QString& relative) const { return temp.path() + QLatin1Char('/') + relative; }
    std::wstring WPath(const QString& relative) const { return Path(relative).toStdWString(); }

    // A failed ASSERT leaves only Touch, not SetUp, but it still counts as fatal and the test body
    // is then not run.
    void Touch(const QString& relative) const
    {
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    std::wstring Remembered(const wchar_t* key) const
    {
        return ProfileGetString(profile, L"Settings", key, L"<none>");
    }

    // Declared before the profile and therefore destroyed after it, so the ini file's folder
    // outlasts the Profile object.
    QTemporaryDir temp;
    Profile profile;

    static inline QTemporaryDir* s_config = nullptr;
    static inline QByteArray s_oldConfig;
    static inline bool s_hadConfig = false;
};

// Reads the type box of the toolkit's own dialog, that is, the texts a user sees, which can differ
// from nameFilters(). The list is empty if there is no such box.
QStringList ShownFilters(CFileDialogWithHelpBtn* prompt)
{
    QStringList texts;
    if (auto* combo = prompt->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
    }
    return texts;
}

} // namespace

// The one test that runs the prompt: it shows what the caller set up, runs
// the accept rules of CheckFileToAccept (a missing file keeps it open, a file
// to be replaced is asked about), adds the filter's extension to a typed
// name, and remembers only what an accepted prompt chose.
TEST_F(FilePromptTest, PromptShowsTheCallersSetUpAndKeepsOnlyAnAcceptedChoice)
{
    // Gives the prompt a folder to start in; the accepted file is in another one, so the change
    // can be seen.
    ProfileWriteString(profile, L"Settings", L"InitialOpenDir", WPath(QStringLiteral("first")));
    {
        SCOPED_TRACE("open");
        HelpCapture help;
        MessageBoxCapture boxes;
        // Goes in as 2 and must come back as 1, because the action picks the first filter before
        // it accepts.
        int filterIndex = 2;
        QString title, folder;
        QStringList filters;
        int shownIndex = 0;
        bool singleFile = false;
        bool hasHelpButton = false;
        bool openAfterMissing = false;
        WhenPromptShown shown([&](CFileDialogWithHelpBtn* prompt) {
            title = prompt->windowTitle();
            folder = prompt->directory().absolutePath();
            filters = ShownFilters(prompt);
            shownIndex = prompt->GetFilterIndex();
            singleFile = prompt->fileMode() == QFileDialog::ExistingFile;
            if (auto* button = prompt->findChild<QPushButton*>(QStringLiteral("help"))) {
                hasHelpButton = !button->text().isEmpty();
                QTest::mouseClick(button, Qt::LeftButton);
            }
            prompt->OnButtonClicked(1); // another control: nothing
            prompt->selectNameFilter(prompt->nameFilters().value(0));
            // No such file exists, so this accept must raise a message and leave the prompt open;
            // the one after it names a real file and closes it.
            prompt->selectFile(Path(QStringLiteral("second/gone.gpx")));
            prompt->accept();
            openAfterMissing = prompt->isVisible();
            prompt->selectFile(Path(QStringLiteral("second/b.gpx")));
            prompt->accept();
        });
        const std::wstring path = PromptForFileName(profile, true, IDS_OPEN_FILE, nullptr, nullptr,
                                                    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                                                        OFN_ALLOWMULTISELECT,
                                                    kGpxFilter, &filterIndex, nullptr, L"InitialOpenDir",
                                                    kHelpIdFileOpen);
        EXPECT_TRUE(shown.Done());
        EXPECT_EQ(title, QStringLiteral("Korvalinde - Open File"));
        EXPECT_EQ(folder, Path(QStringLiteral("first")));
        EXPECT_EQ(filters,
                  QStringList({QStringLiteral("GPS Exchange Format(*.gpx)"), QStringLiteral("all files(*.*)")}));
        EXPECT_EQ(shownIndex, 2);
        EXPECT_TRUE(singleFile); // a caller's multiple selection is ignored
        EXPECT_TRUE(hasHelpButton);
        EXPECT_EQ(help.helpShown, std::vector<std::uint32_t>({kHelpIdFileOpen}));
        EXPECT_EQ(help.dialogHelpIds, std::vector<std::uint32_t>({kHelpIdFileOpen, 0u}));
        EXPECT_TRUE(openAfterMissing);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"gone.gpx\nFile not found.\nPlease verify the correct file name was given.");
        EXPECT_EQ(boxes.shown[0].caption, L"Korvalinde - Open File");
        EXPECT_EQ(path, WPath(QStringLiteral("second/b.gpx")));
        EXPECT_EQ(filterIndex, 1);
        // The folder of the chosen file is stored, not its full path.
        EXPECT_EQ(Remembered(L"InitialOpenDir"), WPath(QStringLiteral("second")));
        EXPECT_EQ(Remembered(L"FileImportDir"), L"<none>"); // one folder per purpose
    }
    {
        SCOPED_TRACE("save over a file: No, then Yes");
        HelpCapture help;
        // Answers are used in order: No keeps the prompt open, Yes to the same question lets the
        // second accept through.
        MessageBoxCapture boxes({MessageResult::No, MessageResult::Yes});
        int filterIndex = 1;
        // Starts as the opposite of what is expected, so the check below also fails if the action
        // never ran.
        bool hasHelpButton = true;
        bool openAfterNo = false;
        WhenPromptShown shown([&](CFileDialogWithHelpBtn* prompt) {
            hasHelpButton = prompt->findChild<QPushButton*>(QStringLiteral("help")) != nullptr;
            prompt->setDirectory(Path(QStringLiteral("second")));
            prompt->selectFile(QStringLiteral("b")); // typed: the filter adds ".gpx"
            prompt->accept();
            openAfterNo = prompt->isVisible();
            prompt->accept();
        });
        const std::wstring path = PromptForFileName(
            profile, false, IDS_SAVE_FILE, L"*", nullptr,
            OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kGpxFilter, &filterIndex,
            nullptr, L"InitialSaveDir", 0);
        EXPECT_TRUE(shown.Done());
        EXPECT_FALSE(hasHelpButton);
        EXPECT_TRUE(help.dialogHelpIds.empty());
        EXPECT_TRUE(openAfterNo);
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const MessageBoxRequest& box : boxes.shown) {
            EXPECT_EQ(box.text, L"b.gpx already exists.\nDo you want to replace it?");
            EXPECT_EQ(box.caption, L"Korvalinde - Save File");
            EXPECT_EQ(box.icon, MessageIcon::Warning);
            EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        }
        EXPECT_EQ(path, WPath(QStringLiteral("second/b.gpx")));
        EXPECT_EQ(Remembered(L"InitialSaveDir"), WPath(QStringLiteral("second")));
    }
    {
        SCOPED_TRACE("cancel");
        int filterIndex = 2;
        WhenPromptShown shown([&](CFileDialogWithHelpBtn* prompt) {
            // Both the filter and the file are changed before the cancel, so an index still at 2
            // and an empty path show that neither choice leaked out.
            prompt->selectNameFilter(prompt->nameFilters().value(0));
            prompt->selectFile(Path(QStringLiteral("first/a.gpx")));
            prompt->reject();
        });
        EXPECT_EQ(PromptForFileName(profile, true, IDS_OPEN_FILE, nullptr, nullptr, OFN_FILEMUSTEXIST, kGpxFilter,
                                    &filterIndex, nullptr, L"InitialOpenDir", 0),
                  L"");
        EXPECT_TRUE(shown.Done());
        EXPECT_EQ(filterIndex, 2);
        // Still the folder stored by the first block: the three blocks share one profile, so their
        // order matters.
        EXPECT_EQ(Remembered(L"InitialOpenDir"), WPath(QStringLiteral("second")));
    }
}

// The document's Save As and Export prompts pass no default extension: a
// name typed without one still gets the chosen type's, a name with one keeps
// it, and an open prompt takes a name as it is.
TEST_F(FilePromptTest, TypedNameGetsTheChosenTypesExtensionWithoutADefault)
{
    constexpr wchar_t kWriters[] =
        L"GPS Exchange Format(*.gpx)|*.gpx|Top50 ASCII(*.ovl)|*.ovl|NMEA log(*.log)|*.log||";
    struct Case {
        bool open;
        int filterIndex;
        const char* typed;
        const char* expected;
    };
    // The index picks the added extension: 2 turns "weekend" into "weekend.ovl", while
    // "weekend.gpx" stays as typed although type 2 is chosen. The last row uses the open prompt's
    // filters and the file "notes" made in SetUp.
    const Case cases[] = {
        {false, 1, "weekend", "second/weekend.gpx"},
        {false, 2, "weekend", "second/weekend.ovl"},
        {false, 3, "weekend", "second/weekend.log"},
        {false, 1, "weekend.txt", "second/weekend.txt"},
        {false, 2, "weekend.gpx", "second/weekend.gpx"},
        {true, 2, "notes", "second/notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open " : "save ") << c.filterIndex << " " << c.typed);
        MessageBoxCapture boxes;
        WhenPromptShown shown([&](CFileDialogWithHelpBtn* prompt) {
            prompt->setDirectory(Path(QStringLiteral("second")));
            prompt->selectFile(QString::fromUtf8(c.typed));
            prompt->accept();
        });
        // The call may write to the index, so it gets a copy and the row's value stays for the
        // comparison.
        int filterIndex = c.filterIndex;
        const std::wstring path = PromptForFileName(
            profile, c.open, c.open ? IDS_OPEN_FILE : IDS_SAVE_FILE, nullptr, c.open ? nullptr : L"",
            c.open ? 0x81004u : 0x80806u, c.open ? kGpxFilter : kWriters, &filterIndex, nullptr, nullptr, 0);
        EXPECT_TRUE(shown.Done());
        // The prompt only returns a path and creates no file, so "weekend.gpx" can come up in two
        // rows without a question about replacing it.
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(path, WPath(QString::fromUtf8(c.expected)));
        EXPECT_EQ(filterIndex, c.filterIndex);
    }
}

TEST_F(FilePromptTest, FilterPatternsDecideWhatIsListed)
{
    // "*.*" lists every file, also one without an extension.
    struct Case {
        const wchar_t* filter;
        bool matchesNotes;
        bool matchesGpx;
    };
    // "notes" has no dot, so a literal "*.*" would not match it; the first row holds only if the
    // prompt widens that pattern. The last filter ends in a single bar and must be read like the
    // others.
    const Case cases[] = {
        {L"All Files (*.*)|*.*||", true, true},
        {L"Top50Map (*.mpr *.mph)|*.mpr;*.mph||", false, false},
        {L"GPS Exchange Format(*.gpx)|*.gpx|", false, true},
    };
    for (const Case& c : cases) {
        CFileDialogWithHelpBtn prompt(true, nullptr, nullptr, 0, c.filter, nullptr, 0);
        const QString filter = prompt.nameFilters().value(0);
        const auto matches = [&](const QString& name) {
            // Takes what stands between the last "(" and the closing ")" and splits it at spaces:
            // "(*.mpr *.mph)" gives "*.mpr" and "*.mph". QDir::match ignores case, so "Tour.GPX"
            // fits "*.gpx".
            return QDir::match(filter.mid(filter.lastIndexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(' ')),
                               name);
        };
        EXPECT_EQ(matches(QStringLiteral("notes")), c.matchesNotes) << filter.toStdString();
        EXPECT_EQ(matches(QStringLiteral("Tour.GPX")), c.matchesGpx) << filter.toStdString();
    }
}

TEST(FilePromptHelp, HelpButtonAsksTheApplicationsHelpWithoutALinkOfItsOwn)
{
    // An empty link takes away the prompt's own help callbacks, so a press of Help has to reach
    // the general dispatcher.
    const FilePromptHelp previousLink = SetFilePromptHelp({});
    std::vector<std::pair<std::uint32_t, unsigned>> requests;
    const HelpDispatcher previous = SetHelpDispatcher([&](std::uint32_t id, unsigned command) {
        requests.emplace_back(id, command);
        return true;
    });
    {
        CFileDialogWithHelpBtn prompt(false, L"gpx", nullptr, OFN_EXPLORER, kGpxFilter, nullptr, kHelpIdFileSave);
        EXPECT_EQ(prompt.property(kHelpContextIdProperty).toUInt(), kHelpIdFileSave);
        // Another button's id must send nothing, which is why exactly one request is expected
        // below.
        prompt.OnButtonClicked(1);
        prompt.OnButtonClicked(CFileDialogWithHelpBtn::kHelpButtonId);
    }
    // Restored before the first ASSERT, which could leave the test early; the dispatcher refers to
    // the local list and must not outlive it.
    SetHelpDispatcher(previous);
    SetFilePromptHelp(previousLink);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, kHelpIdFileSave);
    EXPECT_EQ(requests[0].second, static_cast<unsigned>(HELP_CONTEXT));
}
