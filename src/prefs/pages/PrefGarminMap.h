#pragma once

#include "app/settings/GarminMapConfig.h"
#include "app/settings/WorldProjection.h"
#include "prefs/sheet/PrefPage.h"

#include <map>
#include <string>
#include <vector>

class CProjectionGroup;
class GarminMapSpec;
class CUpDownListBox;
class CWorldMapCtrl;
class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QSlider;

// "Garmin Map": the current Garmin map configuration (map files, TYP style,
// filters, detail, label font and flags), the saved configurations, and the
// projection in which Garmin maps are drawn.
class CPrefGarminMap : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 212;
    static constexpr int FontScales[5] = {100, 125, 150, 175, 200};

    // The profile keeps the folders of the file prompts; without one the
    // "..." buttons are disabled.
    CPrefGarminMap(AppSettings& copy, Profile* profile);
    ~CPrefGarminMap() override;

    bool OnKillActive() override;
    void OnOK() override;

    // The percentage of the selected font-scale entry (100 without one).
    int GetFontScale() const;
    // Selects the entry of the percentage, the first one when none matches.
    void SelectFontScale(int percent);
    // The projection fields checked with PROJ and shown in the preview;
    // false after the message.
    bool TestProjection();
    CWorldMapCtrl* GetPreview() const { return m_preview; }
    // "&Load" and "&Save".
    void LoadMapConfig();
    void SaveMapConfig();
    void RemoveMapConfig();

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    QWidget* MakeProjectionGroup();
    bool ReadProjection();
    void AddConfigRow(const std::wstring& title, const GarminMapConfig& config);
    GarminMapConfig ConfigOfControls() const;
    // True when every map file and folder of the specification exists, or
    // the user keeps the path after being told which do not; otherwise the
    // focus goes to the map field.
    bool AcceptMissingMaps(const GarminMapSpec& spec, const std::wstring& mapPath);
    // The same for the TYP file, when the map is drawn with it; "<mapdir>"
    // stands for the folder of the first map of the specification.
    bool AcceptMissingTyp(const GarminMapSpec& spec);
    // Asks whether to keep the text of a field that names paths that do not
    // exist; true when none is missing, the text is the one kept before
    // (kept), or the user keeps it. Otherwise the focus goes to the field.
    bool KeepMissingPaths(QLineEdit* field, QWidget* labelled, const std::wstring& text,
                          const std::vector<std::wstring>& missing, const wchar_t* one, const wchar_t* many,
                          std::wstring& kept);
    void ShowConfig(const GarminMapConfig& config);
    void ChoosePreset(int index);
    void BrowseMap();
    void BrowseTyp();

    Profile* m_profile;
    WorldProjection m_projection;

    QLineEdit* m_mapPath = nullptr;
    QComboBox* m_typMode = nullptr;
    QLineEdit* m_typPath = nullptr;
    QLineEdit* m_typFilter = nullptr;
    QLineEdit* m_tileFilter = nullptr;
    QSlider* m_details = nullptr;
    QComboBox* m_fontScale = nullptr;
    QCheckBox* m_flags[4] = {};
    QLineEdit* m_title = nullptr;
    CUpDownListBox* m_list = nullptr;
    std::map<int, GarminMapConfig> m_configs; // by the id kept in each row
    std::wstring m_keptMapPath; // the map path not to ask about again
    std::wstring m_keptTypPath; // the same for the TYP file
    int m_nextId = 0;

    CProjectionGroup* m_projectionGroup = nullptr;
    CWorldMapCtrl* m_preview = nullptr;
};
