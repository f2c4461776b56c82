#include "controls/qt/ResizablePage.h"

#include <QResizeEvent>

CResizablePage::CResizablePage(QSize designSize, const std::wstring& caption, QWidget* parent)
    : QWidget(parent), m_designSize(designSize), m_caption(caption)
{
    resize(designSize);
}

CResizablePage::~CResizablePage()
{
    RemoveAllAnchors();
}

void CResizablePage::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        // The sheet may have sized the page already; anchor at the designed
        // size, then lay out for the size it has.
        const QSize actual = size();
        resize(m_designSize);
        OnInitDialog();
        m_initialised = true;
        resize(actual);
        RepositionControls();
    }
    QWidget::setVisible(visible);
}

bool CResizablePage::OnInitDialog()
{
    m_initialised = true;
    return true;
}

void CResizablePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_initialised)
        RepositionControls();
}
