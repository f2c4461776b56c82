/*
 * Shows a dialog in which the user names a Garmin map and a typ file, picks one of three typ modes
 * and runs a report from the menu. Menu actions go to RunCommand, which gathers the fields into
 * Paths, lets GarminMapAnalysis do the work and puts the returned text into the report box.
 * Meanwhile the analysis calls back into Host, which shows progress and forwards questions to the
 * prompt functions. The constructor fills these std::function members with real dialogs; an empty
 * one counts as a cancelled prompt. Paths and mode are loaded in the constructor and saved when
 * the dialog finishes.
 */
#include "dialogs/garmintools/DlgGarminMapAnalysis.h"

#include "app/profile/Profile.h"
#include "controls/qt/DlgInput.h"
#include "controls/qt/DlgPumpProgress.h"
#include "controls/qt/FilePrompt.h"
#include "garmintools/maptools/GarminMapAnalysis.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr const wchar_t* kSection = L"Appearance\\DlgGarminMapAnalysis";
constexpr const wchar_t* kAllFiles = L"All Files (*.*)|*.*||";

// Takes the wait cursor away while a prompt asks the user.
class CursorPause {
public:
    // Qt keeps override cursors on a stack. This pops the one RunCommand pushed and the destructor
    // pushes it again, so RunCommand's own restore still has its counterpart. Use it only while
    // that cursor is set.
    CursorPause() { QApplication::restoreOverrideCursor(); }
    ~CursorPause() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    CursorPause(const CursorPause&) = delete;
    CursorPause& operator=(const CursorPause&) = delete;
};

} // namespace

// The dialog's answers to the reports' questions, and their progress window.
class CDlgGarminMapAnalysis::Host : public MapAnalysisHost {
public:
    explicit Host(CDlgGarminMapAnalysis& dialog) : m_dialog(dialog) {}
    // Closes the window on every way out of RunCommand, including the one that does not call
    // CloseProgress.
    ~Host() override { m_progress.Close(); }

    bool Progress(unsigned done, unsigned all) override
    {
        // The window opens on the first progress call, so a report that never calls Progress shows
        // none.
        if (!m_progress.IsOpen())
            m_progress.Open(&m_dialog, m_dialog.windowTitle().toStdWString().c_str(), &m_dialog.m_profile,
                L"Appearance\\DlgProgress", 0);
        // Two ten-digit counts make 40 characters, so 64 is enough for any unsigned values.
        wchar_t text[64];
        std::swprintf(text, 64, L"Map scan: %u of %u tiles", done, all);
        // The ull constant makes the product 64 bits wide, as done * 100 would overflow 32 bits
        // from about 43 million on. 3 of 8 gives 300 / 8 = 37, and a total of 0 gives 0 instead of
        // a division by zero.
        m_progress.SetProgress(text, all == 0 ? 0 : static_cast<int>(done * 100ull / all));
        // PumpMessages keeps the dialog responding during the scan; its result is inverted, so
        // true from here means carry on.
        return !m_progress.PumpMessages();
    }
    // The prompts show the normal cursor.
    bool AskBox(std::wstring& text) override
    {
        const CursorPause pause;
        return m_dialog.promptBox && m_dialog.promptBox(text);
    }
    bool AskTypSavePath(const std::wstring& suggested, std::wstring& path) override
    {
        const CursorPause pause;
        // An empty path stands for a cancelled prompt, here and in AskOutputFolder.
        path = m_dialog.promptTypSavePath ? m_dialog.promptTypSavePath(suggested) : std::wstring();
        return !path.empty();
    }
    bool AskOutputFolder(std::wstring& folder) override
    {
        const CursorPause pause;
        const std::wstring start = m_dialog.m_profile.GetProfileString(kSection, L"ImageExtractPath", L"");
        folder = m_dialog.promptFolder ? m_dialog.promptFolder(start) : std::wstring();
        if (folder.empty())
            return false;
        // Stored only after a real choice, so cancelling keeps the folder that the next prompt
        // starts from.
        m_dialog.m_profile.WriteProfileString(kSection, L"ImageExtractPath", folder);
        return true;
    }
    void FocusMapPath() override { m_dialog.m_mapEdit->setFocus(); }
    void FocusTypPath() override { m_dialog.m_typEdit->setFocus(); }
    void CloseProgress() { m_progress.Close(); }

private:
    CDlgGarminMapAnalysis& m_dialog;
    CDlgPumpProgressResizable m_progress{1000};
};

CDlgGarminMapAnalysis::CDlgGarminMapAnalysis(QWidget* parent, Profile& profile, const std::wstring& currentMap,
    const std::wstring& currentTyp)
    : CResizableDialog(parent), m_profile(profile), m_currentMap(currentMap), m_currentTyp(currentTyp)
{
    setObjectName(QStringLiteral("DlgGarminMapAnalysis"));
    setWindowTitle(QStringLiteral("Garmin Map Analysis"));

    auto* menuBar = new QMenuBar(this);
    // Ties a menu entry to its command number: the lambda captures the id by value for RunCommand,
    // and the pair in m_actions is what GetAction searches.
    auto addAction = [this](QMenu* menu, int id, const QString& text) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, id]() { RunCommand(id); });
        m_actions.emplace_back(id, action);
    };
    addAction(menuBar->addMenu(QStringLiteral("&File")), Quit, QStringLiteral("&Quit"));
    QMenu* commands = menuBar->addMenu(QStringLiteral("&Commands"));
    addAction(commands, ListDefined, QStringLiteral("List &Defined Elements"));
    addAction(commands, ListUndefined, QStringLiteral("List &Undefined Elements"));
    addAction(commands, ListTiles, QStringLiteral("List &Tiles"));
    addAction(commands, ListBoundingBoxTiles, QStringLiteral("List Bounding Bo&x Tiles ..."));
    addAction(commands, ListSubdivBoundaries, QStringLiteral("List Subdiv &Boundaries"));
    commands->addSeparator();
    addAction(commands, ExtractTyp, QStringLiteral("Extract Typ &File ..."));
    addAction(commands, ExtractEmbeddedImages, QStringLiteral("Extract Images from Em&bedded Typ ..."));
    addAction(commands, ExtractTypImages, QStringLiteral("Extract Images from Ty&p File ..."));

    m_mapEdit = new QLineEdit(this);
    m_typEdit = new QLineEdit(this);
    auto* mapLabel = new QLabel(QStringLiteral("Map &path (img-file or directory, leave empty for current map)"), this);
    mapLabel->setBuddy(m_mapEdit);
    auto* typLabel = new QLabel(QStringLiteral("Typ &file (leave empty for current map)"), this);
    typLabel->setBuddy(m_typEdit);
    auto* browseMap = new QPushButton(QStringLiteral("..."), this);
    browseMap->setObjectName(QStringLiteral("1212"));
    auto* browseTyp = new QPushButton(QStringLiteral("..."), this);
    browseTyp->setObjectName(QStringLiteral("1213"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a path field would
    // press a browse button.
    browseMap->setAutoDefault(false);
    browseTyp->setAutoDefault(false);
    // The index of a button is the mode itself: it is stored as TypMode and cast to
    // AnalysisTypMode, so the order of the three must not change.
    m_modes[0] = new QRadioButton(QStringLiteral("&Disable typ file, use internal defaults"), this);
    m_modes[1] = new QRadioButton(QStringLiteral("Use typ file from &img"), this);
    m_modes[2] = new QRadioButton(QStringLiteral("Use &external typ file from path"), this);
    m_report = new QPlainTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_report->setFont(FixedPitchFont(QFont(QStringLiteral("Courier"))));

    auto* grid = new QGridLayout(this);
    grid->setMenuBar(menuBar);
    grid->addWidget(mapLabel, 0, 0, 1, 2);
    grid->addWidget(m_mapEdit, 1, 0);
    grid->addWidget(browseMap, 1, 1);
    grid->addWidget(typLabel, 2, 0, 1, 2);
    grid->addWidget(m_typEdit, 3, 0);
    grid->addWidget(browseTyp, 3, 1);
    // The modes take rows 4 to 6, which leaves row 7 for the report; as the only row with a
    // stretch factor, it gets the extra height.
    for (int i = 0; i < 3; ++i)
        grid->addWidget(m_modes[i], 4 + i, 0, 1, 2);
    grid->addWidget(m_report, 7, 0, 1, 2);
    grid->setRowStretch(7, 1);
    resize(640, 480);

    promptOpenPath = [this](const std::wstring& title, const std::wstring& current) {
        // The title also selects which remembered folder is used. It must match the text in
        // BrowseMap exactly, or maps would share the typ file's folder.
        const bool map = title == L"Open Garmin Map";
        return PromptForFileName(m_profile, true, 0, nullptr, current.c_str(), OFN_FILEMUSTEXIST, kAllFiles, nullptr,
            this, map ? L"GarminMapFileOpenDir" : L"TypFileOpenDir", 0);
    };
    promptTypSavePath = [this](const std::wstring& suggested) {
        return PromptForFileName(m_profile, false, 0, nullptr, suggested.c_str(),
            OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kAllFiles, nullptr, this, L"TypFileSaveDir", 0);
    };
    promptFolder = [this](const std::wstring& start) {
        return PathFromQString(QFileDialog::getExistingDirectory(this, QStringLiteral("Select Output Folder"),
            PathToQString(start)));
    };
    promptBox = [this](std::wstring& box) {
        InputValidator validate = [](CDlgInput& dialog, void*, const std::wstring& text) {
            // CheckBoxText returns an empty string for good input and otherwise the message to
            // show. Returning false refuses the text.
            const std::wstring message = GarminMapAnalysis::CheckBoxText(text);
            if (message.empty())
                return true;
            ShowMessageBox(&dialog, message, FromQString(dialog.windowTitle()), MessageIcon::Warning);
            return false;
        };
        CDlgInput input(this, L"List Boundary Box Tiles", L"Please specify boundary box (Menu-Edit-Copy Boundary Box)",
            L"BOX: <latFrom>,<lonFrom>,<latTo>,<lonTo>", validate, nullptr, &m_profile, L"Appearance\\DlgBoundaryBox");
        // The caller's box is written only after acceptance, so a cancelled prompt leaves it as it
        // was.
        if (input.exec() != QDialog::Accepted)
            return false;
        box = input.GetValue();
        return true;
    };
    connect(browseMap, &QPushButton::clicked, this, &CDlgGarminMapAnalysis::BrowseMap);
    connect(browseTyp, &QPushButton::clicked, this, &CDlgGarminMapAnalysis::BrowseTyp);
    // QDialog emits finished for accept and reject alike, so leaving through Quit saves the
    // settings as well.
    connect(this, &QDialog::finished, this, &CDlgGarminMapAnalysis::SaveSettings);

    m_mapEdit->setText(ToQString(m_profile.GetProfileString(kSection, L"PathMap", L"")));
    m_typEdit->setText(ToQString(m_profile.GetProfileString(kSection, L"PathTyp", L"")));
    int mode = m_profile.GetProfileInt(kSection, L"TypMode", 1);
    // A stored value outside 0 to 2 would index past m_modes. A stored 7 becomes mode 0, while a
    // missing entry gives the default 1.
    if (mode < 0 || mode > 2)
        mode = 0;
    m_modes[mode]->setChecked(true);
}

CDlgGarminMapAnalysis::~CDlgGarminMapAnalysis() = default;

bool CDlgGarminMapAnalysis::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // The window state is given the same profile section as the paths and the mode, so new keys
    // there must not clash.
    EnableStateSaving(m_profile, kSection, true);
    return true;
}

// Searches the pairs recorded while the menus were built; null for a number that has no menu
// entry.
QAction* CDlgGarminMapAnalysis::GetAction(int command) const
{
    for (const auto& [id, action] : m_actions)
        if (id == command)
            return action;
    return nullptr;
}

int CDlgGarminMapAnalysis::CheckedMode() const
{
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            return i;
    // With no button checked the answer is 0, the same mode the constructor falls back to.
    return 0;
}

void CDlgGarminMapAnalysis::SaveSettings()
{
    m_profile.WriteProfileString(kSection, L"PathMap", FromQString(m_mapEdit->text()));
    m_profile.WriteProfileString(kSection, L"PathTyp", FromQString(m_typEdit->text()));
    m_profile.WriteProfileInt(kSection, L"TypMode", CheckedMode());
}

void CDlgGarminMapAnalysis::BrowseMap()
{
    if (!promptOpenPath)
        return;
    // The current field text is passed along as the prompt's starting value, and a cancelled
    // prompt leaves the field alone.
    const std::wstring path = promptOpenPath(L"Open Garmin Map", FromQString(m_mapEdit->text()));
    if (!path.empty())
        m_mapEdit->setText(ToQString(path));
}

void CDlgGarminMapAnalysis::BrowseTyp()
{
    if (!promptOpenPath)
        return;
    const std::wstring path = promptOpenPath(L"Open Typ File", FromQString(m_typEdit->text()));
    if (!path.empty())
        m_typEdit->setText(ToQString(path));
}

// Runs one command to its end before returning. Quit is handled first because it needs neither
// paths, host nor wait cursor.
void CDlgGarminMapAnalysis::RunCommand(int command)
{
    if (command == Quit) {
        reject();
        return;
    }
    // Both the typed fields and the current map's paths are handed over; an empty field is passed
    // on as it is, so the fallback to the current map is not made here.
    GarminMapAnalysis::Paths paths;
    paths.mapField = FromQString(m_mapEdit->text());
    paths.typField = FromQString(m_typEdit->text());
    paths.currentMap = m_currentMap;
    paths.currentTyp = m_currentTyp;
    paths.mode = static_cast<AnalysisTypMode>(CheckedMode());
    Host host(*this);
    // Each setOverrideCursor needs one restoreOverrideCursor, so every way out below has to
    // restore it, the default case included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::wstring report;
    switch (command) {
    // Two commands share one report function, and the comparison tells it which of the two was
    // chosen. The image commands below work the same way.
    case ListDefined:
    case ListUndefined:
        report = GarminMapAnalysis::ListElements(paths, command == ListUndefined, host);
        break;
    case ListTiles:
        report = GarminMapAnalysis::ListTiles(paths, host);
        break;
    case ListBoundingBoxTiles:
        report = GarminMapAnalysis::ListBoundingBoxTiles(paths, host);
        break;
    case ListSubdivBoundaries:
        report = GarminMapAnalysis::ListSubdivBoundaries(paths, host);
        break;
    case ExtractTyp:
        report = GarminMapAnalysis::ExtractTyp(paths, host);
        break;
    case ExtractEmbeddedImages:
    case ExtractTypImages:
        report = GarminMapAnalysis::ExtractImages(paths, command == ExtractEmbeddedImages, host);
        break;
    default:
        // An unknown command leaves the previous report on display.
        QApplication::restoreOverrideCursor();
        return;
    }
    // The progress window is closed by hand because host lives until the function returns, and it
    // should be gone before the report appears.
    host.CloseProgress();
    QApplication::restoreOverrideCursor();
    m_report->setPlainText(ToQString(report));
}
