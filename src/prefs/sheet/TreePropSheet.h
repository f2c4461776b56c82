#pragma once

#include <QDialog>
#include <QFont>
#include <memory>
#include <string>
#include <vector>

class CPrefPage;
class QDialogButtonBox;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace TreePropSheet {

class CPropPageFrame;
class CPropPageFrameDefault;

// A property sheet that lists its pages in a tree on the left instead of
// tabs, with a frame that shows the page's name as a caption above it. A
// title "Group::Page" puts the page below a group item (item data -1) that no
// page owns. Pages are built the first time they are shown; a page may refuse
// to be left. Ctrl+Tab and Ctrl+Shift+Tab step through the tree.
class CTreePropSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int DefaultTreeWidth = 150;
    // The item data of a group item.
    static constexpr int GroupItem = -1;

    CTreePropSheet(const std::wstring& caption, QWidget* parent = nullptr, int startPage = 0);
    ~CTreePropSheet() override;

    // Only before the window exists (false afterwards, nothing changes): the
    // tree mode and, when it is on, page captions and tree images.
    bool SetTreeOptions(bool treeMode, bool pageCaptions, bool treeImages);
    // Only before the window exists: the width of the tree column.
    bool SetTreeColumnWidth(int width);
    bool IsTreeMode() const { return m_treeMode; }
    bool HasPageCaptions() const { return m_pageCaptions; }
    bool HasTreeImages() const { return m_treeImages; }
    int GetTreeColumnWidth() const { return m_treeWidth; }
    bool IsWindowCreated() const { return m_windowCreated; }

    // Adds a page as the last one; the sheet owns it.
    void AddPage(CPrefPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPrefPage* GetPage(int index) const;
    // The page active now, or when the sheet closed.
    int GetActiveIndex() const { return m_activeIndex; }
    // The page shown first when the window is made.
    void SetStartPage(int index) { m_startPage = index; }
    // Shows the page (the current one may refuse to be left); false when it
    // did not change.
    bool SetActivePage(int index);

    // Splits off the first "::"-separated segment of the title: a "\::" in it
    // stands for "::" and "\\" for "\"; a separator after an odd number of
    // backslashes does not split. The title keeps the rest (empty at the end).
    static std::wstring TakeFirstTitleSegment(std::wstring& title);

    QTreeWidget* GetTree() const { return m_tree; }
    CPropPageFrame* GetFrame() const { return m_frame; }
    QPushButton* GetOkButton() const { return m_ok; }
    QPushButton* GetCancelButton() const { return m_cancel; }
    QPushButton* GetHelpButton() const { return m_help; }

    // The tree item of the page, searched depth first from the first item
    // (null: the first top-level item); null when there is none.
    QTreeWidgetItem* FindTreeItemOfPage(int index, QTreeWidgetItem* first = nullptr) const;
    void RebuildTree();
    void StepTreeForward();
    void StepTreeBackward();
    // Hides the shown page when it agrees to be left; true when no page is
    // shown afterwards.
    bool ReleaseActivePage();
    // The caption (and, for a group item, the notice) of the selected item.
    void RefreshFrame();

    void setVisible(bool visible) override;
    void accept() override;
    void done(int result) override;

protected:
    // The notice shown for a group item: the format with the item's text.
    virtual std::wstring FormatGroupNotice(const std::wstring& format, const std::wstring& itemText) const;
    virtual QTreeWidget* NewTreeControl();
    virtual CPropPageFrameDefault* NewPageFrame();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnTreeSelected(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    QTreeWidgetItem* EnsureTreePath(std::wstring title, QTreeWidgetItem* parent);
    void SelectTreeItem(QTreeWidgetItem* item);
    void SyncTreeToActivePage();
    void ShowPageWidget(CPrefPage* page);
    void LinkTabOrder(CPrefPage* page);
    void OnHelp();
    bool IsPageShown() const;

    std::wstring m_caption;
    bool m_treeMode = true;
    bool m_pageCaptions = false;
    bool m_treeImages = false;
    int m_treeWidth = DefaultTreeWidth;
    std::wstring m_noticeFormat;
    bool m_windowCreated = false;
    bool m_selectionGuard = false;
    int m_startPage = 0;
    int m_activeIndex = -1;
    std::vector<CPrefPage*> m_pages;

    QTreeWidget* m_tree = nullptr;
    CPropPageFrameDefault* m_frameWindow = nullptr;
    CPropPageFrame* m_frame = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_blank = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QFont m_captionFont;
};

} // namespace TreePropSheet
