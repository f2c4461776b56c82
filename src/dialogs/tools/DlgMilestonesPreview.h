#pragma once

#include "controls/qt/ResizableDialog.h"

#include <string>

class Profile;
class QTreeWidget;
class Wpts;

// "Milestones Preview": a read-only list of points in seven columns (number,
// name, comment, latitude, longitude, elevation, time of day), for the tools
// that show what they would create or rename. The caller owns the points and
// sets the help context of its own dialog before the run. Column widths and
// placement are shared by every caller.
class CDlgMilestonesPreview : public CResizableDialog {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 142;
    static constexpr int ColumnCount = 7;

    // An empty title keeps "Milestones Preview".
    CDlgMilestonesPreview(QWidget* parent, const Wpts& points, const std::wstring& title, Profile& profile);
    ~CDlgMilestonesPreview() override;

    QTreeWidget* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void done(int result) override;

private:
    const Wpts& m_points;
    Profile& m_profile;
    QTreeWidget* m_list;
    bool m_widthsSaved = false;
};
