#pragma once

#include "geo/model/MetaItem.h"

#include <QDialog>
#include <string>

class ProjectContent;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// A modal picker of one route, one track or (when the caller offers them) one
// track segment of a project, shown as a tree: the project, "Routes" with the
// routes, "Tracks" with the tracks and, with segments, their "Segment" rows.
// OK or a double click takes the selected row; any other row keeps the
// dialog open with a message. The project is only read and must outlive the
// dialog.
//
//   CDlgProjectItemSelect dlg(parent, L"Add Curve - Item Selection",
//                             L"Please select a track or route to be added.", project, true);
//   if (dlg.exec() == QDialog::Accepted) use(dlg.GetSelectedItem());
class CDlgProjectItemSelect : public QDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 278;

    // An empty caption keeps the dialog's own title.
    CDlgProjectItemSelect(QWidget* parent, const std::wstring& caption, const std::wstring& prompt,
                          ProjectContent& project, bool segments);
    ~CDlgProjectItemSelect() override;

    // The chosen item; kind None until the dialog ended with OK.
    const MetaItem& GetSelectedItem() const { return m_result; }

    // Why a row cannot be chosen: "No item selected." without one, the
    // request for a route, track (or segment) for a row of another kind, and
    // an empty text for a row that can be chosen.
    static std::wstring CheckChoice(const MetaItem* item, bool segments);

    QTreeWidget* GetTree() const { return m_tree; }
    QLabel* GetPromptLabel() const { return m_prompt; }
    // The element of a row; null for a foreign row.
    static const MetaItem* GetRowItem(const QTreeWidgetItem* row);

    void accept() override;

private:
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const std::wstring& text, const MetaItem& item);

    ProjectContent& m_project;
    bool m_segments;
    MetaItem m_result;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_prompt = nullptr;
};
