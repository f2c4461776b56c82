#pragma once

#include "controls/qt/ResizableDialog.h"
#include "garmintools/maptools/TypPolygonOrder.h"

class Profile;
class QLineEdit;
class QTreeWidget;

// "Garmin Typ Polygon Order Editor": the polygon draw levels of a TYP file
// as a list whose rows move up and down between levels, written as the
// "DrawOrder" keys of the "Polygon" sections of a MapTk project file. The
// TYP file is only read.
class CDlgGarminTypPolygonOrder : public CResizableDialog {
    Q_OBJECT
public:
    CDlgGarminTypPolygonOrder(QWidget* parent, Profile& profile);
    ~CDlgGarminTypPolygonOrder() override;

    void ReadTyp();
    void UpdateProject();
    void MoveUp();
    void MoveDown();

    const TypPolygonOrder::Rows& GetRows() const { return m_rows; }
    int GetSelection() const;
    void Select(int row);
    QLineEdit* GetTypEdit() const { return m_typEdit; }
    QLineEdit* GetProjectEdit() const { return m_projectEdit; }
    QTreeWidget* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRows(int select);
    void Error(const std::wstring& text);

    Profile& m_profile;
    QLineEdit* m_typEdit = nullptr;
    QLineEdit* m_projectEdit = nullptr;
    QTreeWidget* m_list = nullptr;
    TypPolygonOrder::Rows m_rows;
};
