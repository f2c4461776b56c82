#pragma once

#include "controls/qt/ResizableDialog.h"

#include <QPointer>

#include <memory>
#include <vector>

class CWorldMapCtrl;
class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class Profile;
class Top50MapSheetline;
class Top50Sheet;
struct WorldProjection;

// "Overview": the small modeless window of the raster map explorer that
// shows the outlines of its sheets on the world map over the coastlines,
// highlights the selected one and reports the one the user clicks. Enter
// activates the owner, Escape and the close box only hide it; it goes with
// its owner.
//
// Kept in "Appearance\DlgWorldMap": the placement and "MapContext", the
// world map's view.
class CDlgWorldMap : public CResizableDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 191;

    static constexpr const wchar_t* Section = L"Appearance\\DlgWorldMap";

    // A child window of the owner, not shown yet; the profile must outlive it.
    CDlgWorldMap(QWidget* owner, Profile& profile);
    ~CDlgWorldMap() override;

    // Shows the window (placement and view restored the first time).
    void Create();

    // The world map's projection, range, graticule and coastlines.
    void SetProjection(const WorldProjection& projection);
    // The outline of the sheet is drawn (once); the caller keeps the sheet
    // alive while it is listed.
    void AddSheet(const Top50Sheet* sheet);
    // False when the sheet was not listed.
    bool RemoveSheet(const Top50Sheet* sheet);
    // Highlights the sheet's outline (null: none).
    void SelectSheet(const Top50Sheet* sheet);
    const Top50Sheet* GetSelectedSheet() const;
    std::size_t GetSheetCount() const { return m_sheets.size(); }

    CWorldMapCtrl* GetControl() const { return m_control; }

signals:
    // The user clicked an outline (null: a place where none lies).
    void sheetPicked(const Top50Sheet* picked);

protected:
    bool OnInitDialog() override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Listed {
        const Top50Sheet* sheet;
        std::unique_ptr<Top50MapSheetline> outline;
    };
    Listed* Find(const Top50Sheet* sheet);
    void SaveView();

    Profile& m_profile;
    CWorldMapCtrl* m_control = nullptr;
    std::vector<Listed> m_sheets;
    bool m_viewRestored = false;
};
