#pragma once

#include "app/settings/WorldProjection.h"
#include "controls/qt/ResizableDialog.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CDlgWorldMap;
class Profile;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Top50Sheet;
struct AppSettings;

// "Raster Map Explorer": every loaded raster map sheet with its file, size,
// scale, extent and colour depth. The user hides and shows sheets (check
// boxes), picks one to show or to calibrate, marks sheets for deletion, sorts
// by several columns, copies the list as CSV text and opens an overview of
// the outlines on a world map. The dialog changes nothing itself: after OK
// the caller reads the hidden set, the sheets to delete and the action.
//
// Kept in "Appearance\DlgMapExplorer": the placement, "HeaderPos" (the
// column widths), "SortContext" (the sort state, 48 bytes) and "Overview"
// (whether the overview was open when the dialog closed).
class CDlgMapExplorer : public CResizableDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 190;

    static constexpr int ColumnCount = 9;
    static constexpr int NoColumn = ColumnCount;
    static constexpr std::size_t SortContextSize = 48;
    static constexpr const wchar_t* Section = L"Appearance\\DlgMapExplorer";

    enum Column { Name, Path, Size, Scale, Width, Height, WidthKm, HeightKm, Colors };
    enum Action { ActionNone = 0, ActionActivate = 1, ActionCalibrate = 2 };
    enum Button { Activate, Calibrate, Delete, CheckAll, UncheckAll, Unsort, CopyCsv, Overview, Ok, Cancel };

    // The settings give the CSV separator and header flag and the overview's
    // projection ("WorldProj2"); both must outlive the dialog.
    CDlgMapExplorer(QWidget* parent, const AppSettings& settings, Profile& profile);
    ~CDlgMapExplorer() override;

    // Before the dialog runs: the sheets in the caller's order, the active
    // one (none when the raster maps are not shown), the hidden identities.
    void SetSheets(const std::vector<const Top50Sheet*>& sheets) { m_sheets = sheets; }
    void SetActiveSheet(const Top50Sheet* sheet) { m_active = sheet; }
    void SetHiddenSheets(const std::set<std::uint64_t>& identities) { m_hidden = identities; }
    // Whether the caller can calibrate a map; without, "Calibrate" stays off.
    void SetCalibrateAvailable(bool available) { m_canCalibrate = available; }

    // After OK: the identities of the unchecked sheets, the sheets marked
    // for deletion (in the order marked), what to do with which sheet.
    const std::set<std::uint64_t>& GetHiddenSheets() const { return m_hidden; }
    const std::vector<const Top50Sheet*>& GetSheetsToDelete() const { return m_toDelete; }
    Action GetAction() const { return m_action; }
    const Top50Sheet* GetActionSheet() const { return m_actionSheet; }

    QTreeWidget* GetList() const { return m_list; }
    QPushButton* GetButton(Button button) const;
    // The overview while it exists.
    CDlgWorldMap* GetOverview() const;

    // What the controls do; public for the window's own tests and helpers.
    void SortByColumn(int column);
    void OnUnsort();
    void OnCopyCsv();
    void OnDelete();
    void OnCheckAll(bool checked);
    void OnActivate();
    void OnCalibrate();
    void OnOverview();
    // The overview's pick: the sheet's item is selected and shown.
    void OnOverviewPick(const Top50Sheet* picked);

    // The sheet of a list row (null for a row that is not there).
    const Top50Sheet* SheetAt(int row) const;
    const Top50Sheet* SelectedSheet() const;
    // The text of a column for a sheet, as the list shows it.
    static std::wstring ColumnText(const Top50Sheet& sheet, int column, bool active);

protected:
    bool OnInitDialog() override;
    void done(int result) override;

private:
    void CreateControls();
    void FillList();
    void SortList();
    bool Less(const Top50Sheet* a, const Top50Sheet* b) const;
    void UpdateButtons();
    void SelectRow(int row);
    bool ConfirmDeletion();
    void LoadLayout();
    void SaveLayout();

    const AppSettings& m_settings;
    Profile& m_profile;
    std::vector<const Top50Sheet*> m_sheets;
    const Top50Sheet* m_active = nullptr;
    std::set<std::uint64_t> m_hidden;
    std::vector<const Top50Sheet*> m_toDelete;
    Action m_action = ActionNone;
    const Top50Sheet* m_actionSheet = nullptr;
    bool m_canCalibrate = false;
    bool m_layoutSaved = false;

    // Most significant first; NoColumn where no key is set.
    std::array<int, ColumnCount> m_sortKeys{};
    std::array<bool, ColumnCount> m_descending{};

    QTreeWidget* m_list = nullptr;
    std::array<QPushButton*, Cancel + 1> m_buttons{};
    QPointer<CDlgWorldMap> m_overview;
};
