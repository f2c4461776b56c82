#pragma once

#include "controls/qt/ResizableLayout.h"

#include <QSize>
#include <QWidget>
#include <string>

// Base of the resizable property pages: a page with anchored controls.
//
// A derived page creates its controls at their designed places in its
// constructor. OnInitDialog runs once, just before the page is first shown,
// with the page at its designed size; an override calls the base first, then
// anchors its controls. The page is then laid out for its actual size.
class CResizablePage : public QWidget, public CResizableLayout {
    Q_OBJECT

public:
    // The designed size takes the place of the page template; the caption is
    // the title of the page's tab.
    explicit CResizablePage(QSize designSize, const std::wstring& caption = {}, QWidget* parent = nullptr);
    ~CResizablePage() override;

    const std::wstring& GetCaption() const { return m_caption; }
    QSize GetDesignSize() const { return m_designSize; }
    bool IsInitialised() const { return m_initialised; }

    void setVisible(bool visible) override;
    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSizeHint() const override { return m_designSize; }

protected:
    virtual bool OnInitDialog();

    void resizeEvent(QResizeEvent* event) override;

    QWidget* GetLayoutWindow() const override { return const_cast<CResizablePage*>(this); }

private:
    QSize m_designSize;
    std::wstring m_caption;
    bool m_initialised = false;
};
