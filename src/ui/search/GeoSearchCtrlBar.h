#pragma once

#include "controls/qt/SizingControlBar.h"

class CDlgGarminSearch;
class CDlgGeoSearch;
class CTabPropertySheet;
class Profile;

// The docking pane "Geo Search": a tabbed sheet that fills the pane, with
// the pages "Online Search" and "Garmin Map Search". The sheet opens on the
// page that was active when it was last closed; its designed size is the
// pane's minimum size.
class CGeoSearchCtrlBar : public CSizingControlBarG {
    Q_OBJECT

public:
    // The profile must outlive the pane.
    CGeoSearchCtrlBar(const QString& title, unsigned barId, Profile& profile, QWidget* parent = nullptr);
    ~CGeoSearchCtrlBar() override;

    CDlgGeoSearch* GetOnlinePage() const { return m_onlinePage; }
    CDlgGarminSearch* GetGarminPage() const { return m_garminPage; }
    CTabPropertySheet* GetSheet() const { return m_sheet; }

protected:
    // The keyboard focus goes on to the sheet.
    void focusInEvent(QFocusEvent* event) override;

private:
    CDlgGeoSearch* m_onlinePage = nullptr;
    CDlgGarminSearch* m_garminPage = nullptr;
    CTabPropertySheet* m_sheet = nullptr;
};
