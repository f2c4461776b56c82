#pragma once

#include "controls/qt/ResizableLayout.h"
#include "controls/qt/ResizableWindow.h"

#include <QDialog>

class CResizablePage;
class QTabWidget;

// Base of the resizable property sheets: a tab control with one page per
// tab that fills the sheet and grows with it, a size grip (hidden when the
// sheet lives as a child window inside another window) and the designed size
// as the minimum size. The tab control keeps the active page in its display
// area. A sheet that is to live inside another window is given the window
// flag Qt::Widget by its creator.
class CResizableSheet : public QDialog,
                        public CResizableLayout,
                        public CResizableGrip,
                        public CResizableMinMax,
                        public CResizableState {
    Q_OBJECT

public:
    explicit CResizableSheet(QWidget* parent = nullptr);
    ~CResizableSheet() override;

    // Adds a page as the last tab; the sheet takes ownership.
    void AddPage(CResizablePage* page);
    int GetPageCount() const;
    CResizablePage* GetPage(int index) const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);
    // The page shown first; applies when the sheet is first shown.
    void SetStartPage(int index) { m_startPage = index; }

    QTabWidget* GetTabControl() const { return m_tab; }
    bool IsInitialised() const { return m_initialised; }

    void setVisible(bool visible) override;

protected:
    // Sizes the sheet for its largest page unless it was given a size, makes
    // that the minimum size, places the grip and lays out the tab control.
    virtual bool OnInitDialog();
    // Anchors the tab control over the whole layout area.
    virtual void PresetLayout();

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    QWidget* GetLayoutWindow() const override { return const_cast<CResizableSheet*>(this); }
    QWidget* GetGripWindow() const override { return const_cast<CResizableSheet*>(this); }
    QWidget* GetStateWindow() const override { return const_cast<CResizableSheet*>(this); }

private:
    QTabWidget* m_tab;
    int m_startPage = 0;
    bool m_initialised = false;
};
