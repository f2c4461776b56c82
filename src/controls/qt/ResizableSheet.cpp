/*
 * Hosts the pages in a tab widget that is itself the one control PresetLayout anchors, so a resize
 * of the sheet reaches the pages through the tabs. Pages and the start page are set up before the
 * first show, when setVisible selects the page and runs OnInitDialog once. Until that has
 * finished, resize events do no layout work, because nothing is anchored yet.
 */
#include "controls/qt/ResizableSheet.h"

#include "controls/qt/ResizablePage.h"
#include "platform/qt/QtBridge.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTabWidget>

CResizableSheet::CResizableSheet(QWidget* parent) : QDialog(parent), m_tab(new QTabWidget(this))
{
    setSizeGripEnabled(false);
    CreateSizeGrip();
}

CResizableSheet::~CResizableSheet()
{
    RemoveAllAnchors();
}

void CResizableSheet::AddPage(CResizablePage* page)
{
    if (page != nullptr)
        m_tab->addTab(page, ToQString(page->GetCaption()));
}

int CResizableSheet::GetPageCount() const
{
    return m_tab->count();
}

CResizablePage* CResizableSheet::GetPage(int index) const
{
    // An index out of range, or a tab whose widget is of another class, gives null.
    return qobject_cast<CResizablePage*>(m_tab->widget(index));
}

int CResizableSheet::GetActiveIndex() const
{
    return m_tab->currentIndex();
}

bool CResizableSheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_tab->count())
        return false;
    m_tab->setCurrentIndex(index);
    return true;
}

void CResizableSheet::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        // A start index out of range leaves the tab widget's current page as it is.
        if (m_startPage >= 0 && m_startPage < m_tab->count())
            m_tab->setCurrentIndex(m_startPage);
        OnInitDialog();
        m_initialised = true;
    }
    QDialog::setVisible(visible);
}

bool CResizableSheet::OnInitDialog()
{
    // Qt sets WA_Resized once a widget has been given an explicit size, so a size chosen by the
    // creator survives.
    if (!testAttribute(Qt::WA_Resized))
        resize(m_tab->sizeHint());
    SetMinTrackSize({width(), height()});
    // Only a window is held to it; a child is sized by its host.
    if (isWindow())
        ApplyMinMaxInfo(this);
    UpdateSizeGrip();
    // The constructor has already shown the grip. Hiding it here lasts, since UpdateSizeGrip moves
    // and raises it but does not show it.
    if (!isWindow())
        ShowSizeGrip(false);
    PresetLayout();
    m_initialised = true;
    // Resize events up to this point were ignored, so the layout is brought up to date explicitly.
    RepositionControls();
    return true;
}

void CResizableSheet::PresetLayout()
{
    Rect client;
    GetLayoutClientRect(client);
    m_tab->setGeometry(ToQRect(client));
    AnchorControl(m_tab, AnchorTopLeft, AnchorBottomRight);
}

void CResizableSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_initialised)
        return;
    UpdateSizeGrip();
    RepositionControls();
}

void CResizableSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        UpdateSizeGrip();
}
