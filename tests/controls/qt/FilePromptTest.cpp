#include "controls/qt/FilePrompt.h"

#include "app/profile/Profile.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The file prompt while it is shown, else null.
CFileDialogWithHelpBtn* ShownPrompt()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* prompt = dynamic_cast<CFileDialogWithHelpBtn*>(widget);
        if (prompt != nullptr && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

// Runs the action once the prompt is shown. A prompt still open after the
// action is cancelled, so that a failing test cannot hang.
void WhenShown(std::function<void(CFileDialogWithHelpBtn*)> action)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        CFileDialogWithHelpBtn* prompt = ShownPrompt();
        if (prompt == nullptr && clock->elapsed() < 30000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (prompt == nullptr)
            return;
        QPointer<CFileDialogWithHelpBtn> guard(prompt);
        action(prompt);
        if (!guard.isNull() && guard->isVisible())
            guard->reject();
    });
    timer->start();
}

// Answers every message box with the next answer (the last one repeats)
// and records the boxes.
class MessageBoxCapture {
public:
    explicit MessageBoxCapture(std::vector<MessageResult> answers = {MessageResult::Ok})
        : m_answers(std::move(answers))
    {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
            shown.push_back(request);
            return m_answers[std::min(shown.size(), m_answers.size()) - 1];
        });
    }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;
    ~MessageBoxCapture() { SetMessageBoxHook(m_previous); }

    std::vector<MessageBoxRequest> shown;

private:
    std::vector<MessageResult> m_answers;
    MessageBoxHook m_previous;
};

// Records what the prompt tells the main window and the help system.
class HelpCapture {
public:
    HelpCapture()
    {
        m_previous = SetFilePromptHelp({[this](std::uint32_t id) { dialogHelpIds.push_back(id); },
                                        [this](std::uint32_t id) { helpShown.push_back(id); }});
    }
    HelpCapture(const HelpCapture&) = delete;
    HelpCapture& operator=(const HelpCapture&) = delete;
    ~HelpCapture() { SetFilePromptHelp(m_previous); }

    std::vector<std::uint32_t> dialogHelpIds;
    std::vector<std::uint32_t> helpShown;

private:
    FilePromptHelp m_previous;
};

constexpr wchar_t kGpxFilter[] = L"GPS Exchange Format(*.gpx)|*.gpx|all files(*.*)|*.*||";

class FilePromptTest : public ::testing::Test {
protected:
    // The toolkit's file dialog keeps its own history in the user's settings
    // folder; it goes to a temporary one here.
    static void SetUpTestSuite()
    {
        s_config = new QTemporaryDir;
        s_oldConfig = qgetenv("XDG_CONFIG_HOME");
        s_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", s_config->path().toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        if (s_hadConfig)
            qputenv("XDG_CONFIG_HOME", s_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
        delete s_config;
        s_config = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("first")));
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("second")));
        ASSERT_TRUE(profile.UseIniFile(Path(QStringLiteral("Korvalinde.ini")).toStdString()));
        Touch(QStringLiteral("first/a.gpx"));
        Touch(QStringLiteral("second/b.gpx"));
        Touch(QStringLiteral("second/notes"));
    }

    QString Path(const QString& relative) const { return temp.path() + QLatin1Char('/') + relative; }
    std::wstring WPath(const QString& relative) const { return Path(relative).toStdWString(); }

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

    QTemporaryDir temp;
    Profile profile;

    static inline QTemporaryDir* s_config = nullptr;
    static inline QByteArray s_oldConfig;
    static inline bool s_hadConfig = false;
};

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

TEST_F(FilePromptTest, OpenStartsInTheRememberedFolderAndRemembersTheChosenOne)
{
    ProfileWriteString(profile, L"Settings", L"InitialOpenDir", WPath(QStringLiteral("first")));
    int filterIndex = 2;
    QString title, folder;
    QStringList filters;
    int shownIndex = 0;
    bool singleFile = false;
    WhenShown([&](CFileDialogWithHelpBtn* prompt) {
        title = prompt->windowTitle();
        folder = prompt->directory().absolutePath();
        filters = ShownFilters(prompt);
        shownIndex = prompt->GetFilterIndex();
        singleFile = prompt->fileMode() == QFileDialog::ExistingFile;
        prompt->selectNameFilter(prompt->nameFilters().value(0));
        prompt->selectFile(Path(QStringLiteral("second/b.gpx")));
        prompt->accept();
    });
    const std::wstring path = PromptForFileName(profile, true, IDS_OPEN_FILE, nullptr, nullptr,
                                                OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                                                    OFN_ALLOWMULTISELECT,
                                                kGpxFilter, &filterIndex, nullptr, L"InitialOpenDir", 0);
    EXPECT_EQ(title, QStringLiteral("Korvalinde - Open File"));
    EXPECT_EQ(folder, Path(QStringLiteral("first")));
    EXPECT_EQ(filters, QStringList({QStringLiteral("GPS Exchange Format(*.gpx)"), QStringLiteral("all files(*.*)")}));
    EXPECT_EQ(shownIndex, 2);
    EXPECT_TRUE(singleFile); // a caller's multiple selection is ignored
    EXPECT_EQ(path, WPath(QStringLiteral("second/b.gpx")));
    EXPECT_EQ(filterIndex, 1);
    EXPECT_EQ(Remembered(L"InitialOpenDir"), WPath(QStringLiteral("second")));
    EXPECT_EQ(Remembered(L"FileImportDir"), L"<none>"); // one folder per purpose
}

TEST_F(FilePromptTest, CancelChangesNothing)
{
    ProfileWriteString(profile, L"Settings", L"FileImportDir", WPath(QStringLiteral("first")));
    int filterIndex = 2;
    WhenShown([&](CFileDialogWithHelpBtn* prompt) {
        prompt->selectNameFilter(prompt->nameFilters().value(0));
        prompt->selectFile(Path(QStringLiteral("second/b.gpx")));
        prompt->reject();
    });
    EXPECT_EQ(PromptForFileName(profile, true, IDS_IMPORT, nullptr, nullptr, OFN_FILEMUSTEXIST, kGpxFilter,
                                &filterIndex, nullptr, L"FileImportDir", 0),
              L"");
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(Remembered(L"FileImportDir"), WPath(QStringLiteral("first")));
}

TEST_F(FilePromptTest, FilterPatternsDecideWhatIsListed)
{
    // "*.*" lists every file, also one without an extension.
    struct Case {
        const wchar_t* filter;
        bool matchesNotes;
        bool matchesGpx;
    };
    const Case cases[] = {
        {L"All Files (*.*)|*.*||", true, true},
        {L"Top50Map (*.mpr *.mph)|*.mpr;*.mph||", false, false},
        {L"GPS Exchange Format(*.gpx)|*.gpx|", false, true},
    };
    for (const Case& c : cases) {
        CFileDialogWithHelpBtn prompt(true, nullptr, nullptr, 0, c.filter, nullptr, 0);
        const QString filter = prompt.nameFilters().value(0);
        const auto matches = [&](const QString& name) {
            return QDir::match(filter.mid(filter.lastIndexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(' ')),
                               name);
        };
        EXPECT_EQ(matches(QStringLiteral("notes")), c.matchesNotes) << filter.toStdString();
        EXPECT_EQ(matches(QStringLiteral("Tour.GPX")), c.matchesGpx) << filter.toStdString();
    }
}

TEST_F(FilePromptTest, SaveAsksBeforeReplacingAFile)
{
    const QString existing = Path(QStringLiteral("second/b.gpx"));
    struct Case {
        std::uint32_t flags;
        std::vector<MessageResult> answers;
        std::size_t questions;
    };
    // No, then Yes: the prompt stays open after No and returns after Yes.
    const Case cases[] = {
        {OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
         {MessageResult::No, MessageResult::Yes}, 2},
        {OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, {MessageResult::No}, 0},
    };
    for (const Case& c : cases) {
        MessageBoxCapture boxes(c.answers);
        bool openAfterNo = false;
        WhenShown([&](CFileDialogWithHelpBtn* prompt) {
            prompt->selectFile(existing);
            prompt->accept();
            openAfterNo = prompt->isVisible();
            if (openAfterNo)
                prompt->accept();
        });
        const std::wstring path = PromptForFileName(profile, false, IDS_SAVE_FILE, nullptr, nullptr, c.flags,
                                                    kGpxFilter, nullptr, nullptr, L"InitialSaveDir", 0);
        EXPECT_EQ(path, existing.toStdWString());
        ASSERT_EQ(boxes.shown.size(), c.questions);
        EXPECT_EQ(openAfterNo, c.questions > 0);
        for (const MessageBoxRequest& box : boxes.shown) {
            EXPECT_EQ(box.text, L"b.gpx already exists.\nDo you want to replace it?");
            EXPECT_EQ(box.caption, L"Korvalinde - Save File");
            EXPECT_EQ(box.icon, MessageIcon::Warning);
            EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        }
        EXPECT_EQ(Remembered(L"InitialSaveDir"), WPath(QStringLiteral("second")));
    }
}

TEST_F(FilePromptTest, MissingFileOrFolderKeepsThePromptOpen)
{
    struct Case {
        bool open;
        std::uint32_t flags;
        QString name;
        std::wstring message;
    };
    const Case cases[] = {
        {true, OFN_FILEMUSTEXIST, Path(QStringLiteral("second/gone.gpx")),
         L"gone.gpx\nFile not found.\nPlease verify the correct file name was given."},
        {false, OFN_PATHMUSTEXIST, QStringLiteral("nowhere/new.gpx"),
         WPath(QStringLiteral("nowhere")) + L"\nDirectory not found.\nPlease verify the correct directory name was given."},
    };
    for (const Case& c : cases) {
        MessageBoxCapture boxes;
        bool stillOpen = false;
        WhenShown([&](CFileDialogWithHelpBtn* prompt) {
            prompt->setDirectory(temp.path());
            prompt->selectFile(c.name); // as typed
            prompt->accept();
            stillOpen = prompt->isVisible();
        });
        EXPECT_EQ(PromptForFileName(profile, c.open, IDS_OPEN_FILE, nullptr, nullptr, c.flags, kGpxFilter, nullptr,
                                    nullptr, L"InitialOpenDir", 0),
                  L"");
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].caption, L"Korvalinde - Open File");
        EXPECT_EQ(Remembered(L"InitialOpenDir"), L"<none>");
    }
}

TEST_F(FilePromptTest, DefaultExtensionFollowsTheChosenFilter)
{
    constexpr wchar_t kImages[] = L"Windows Bitmap (*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png|"
                                  L"all files (*.*)|*.*||";
    struct Case {
        const wchar_t* defaultExt;
        int filterIndex;
        const char* expected;
    };
    const Case cases[] = {
        {L"*", 1, "second/map.bmp"},
        {L"*", 2, "second/map.png"},
        {L"*", 3, "second/map"},      // no concrete extension to add
        {L"gpx", 3, "second/map.gpx"}, // the caller's own default
        {nullptr, 2, "second/map"},    // no default extension: the name as typed
    };
    for (const Case& c : cases) {
        int filterIndex = c.filterIndex;
        WhenShown([&](CFileDialogWithHelpBtn* prompt) {
            prompt->setDirectory(Path(QStringLiteral("second")));
            prompt->selectFile(QStringLiteral("map"));
            prompt->accept();
        });
        EXPECT_EQ(PromptForFileName(profile, false, IDS_EXPORT_MAP, c.defaultExt, nullptr, OFN_OVERWRITEPROMPT,
                                    kImages, &filterIndex, nullptr, L"MapExportDir", 0),
                  Path(QString::fromLatin1(c.expected)).toStdWString())
            << c.filterIndex;
        EXPECT_EQ(filterIndex, c.filterIndex);
    }
}

TEST_F(FilePromptTest, HelpButtonOnlyWithAHelpId)
{
    for (const std::uint32_t helpId : {kHelpIdFileSave, 0u}) {
        HelpCapture help;
        bool hasHelpButton = false;
        QString helpText;
        WhenShown([&](CFileDialogWithHelpBtn* prompt) {
            auto* button = prompt->findChild<QPushButton*>(QStringLiteral("help"));
            hasHelpButton = button != nullptr;
            if (button != nullptr) {
                helpText = button->text();
                QTest::mouseClick(button, Qt::LeftButton);
            }
            prompt->OnButtonClicked(1); // another control: nothing
            prompt->reject();
        });
        PromptForFileName(profile, false, IDS_EXPORT, nullptr, nullptr, 0, kGpxFilter, nullptr, nullptr, nullptr,
                          helpId);
        EXPECT_EQ(hasHelpButton, helpId != 0);
        if (helpId != 0) {
            EXPECT_FALSE(helpText.isEmpty());
            EXPECT_EQ(help.helpShown, std::vector<std::uint32_t>({helpId}));
            EXPECT_EQ(help.dialogHelpIds, std::vector<std::uint32_t>({helpId, 0u}));
        } else {
            EXPECT_TRUE(help.helpShown.empty());
            EXPECT_TRUE(help.dialogHelpIds.empty());
        }
    }
}
