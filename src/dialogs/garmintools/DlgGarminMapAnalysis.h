#pragma once

#include "controls/qt/ResizableDialog.h"

#include <functional>
#include <string>

class Profile;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// "Garmin Map Analysis": text reports on Garmin maps and TYP files (type
// counts, tiles, tiles in a box, subdivision bounds), the extraction of a
// map's TYP file and the export of TYP bitmaps. Each command opens its own
// map set; the map the view shows is never touched.
class CDlgGarminMapAnalysis : public CResizableDialog {
    Q_OBJECT
public:
    // The commands of menu 222.
    enum Command {
        Quit = 57602,
        ListDefined = 33700,
        ListUndefined = 33701,
        ListTiles = 33702,
        ExtractTyp = 33703,
        ExtractEmbeddedImages = 33704,
        ExtractTypImages = 33705,
        ListSubdivBoundaries = 33706,
        ListBoundingBoxTiles = 33707,
    };

    // The current map specification and TYP path stand in for empty fields.
    CDlgGarminMapAnalysis(QWidget* parent, Profile& profile, const std::wstring& currentMap,
        const std::wstring& currentTyp);
    ~CDlgGarminMapAnalysis() override;

    // What the commands ask of the user; each is set to the real prompt by
    // the constructor and may be replaced before the dialog runs. Empty
    // answers mean cancelled.
    std::function<std::wstring(const std::wstring& title, const std::wstring& current)> promptOpenPath;
    std::function<std::wstring(const std::wstring& suggested)> promptTypSavePath;
    std::function<std::wstring(const std::wstring& startFolder)> promptFolder;
    // The bounding box input box; false when cancelled.
    std::function<bool(std::wstring& box)> promptBox;

    // Runs a command of the menu (what its menu entry does).
    void RunCommand(int command);
    QAction* GetAction(int command) const;

    QLineEdit* GetMapEdit() const { return m_mapEdit; }
    QLineEdit* GetTypEdit() const { return m_typEdit; }
    QRadioButton* GetModeButton(int index) const { return m_modes[index]; }
    QPlainTextEdit* GetReport() const { return m_report; }

protected:
    bool OnInitDialog() override;

private:
    class Host;
    void BrowseMap();
    void BrowseTyp();
    void SaveSettings();
    int CheckedMode() const;

    Profile& m_profile;
    std::wstring m_currentMap;
    std::wstring m_currentTyp;
    QLineEdit* m_mapEdit = nullptr;
    QLineEdit* m_typEdit = nullptr;
    QRadioButton* m_modes[3] = {};
    QPlainTextEdit* m_report = nullptr;
    std::vector<std::pair<int, QAction*>> m_actions;
};
