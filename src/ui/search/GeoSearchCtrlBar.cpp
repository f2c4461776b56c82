#include "ui/search/GeoSearchCtrlBar.h"

#include "controls/qt/TabPropertySheet.h"
#include "ui/search/DlgGarminSearch.h"
#include "ui/search/DlgGeoSearch.h"

#include <QFocusEvent>
#include <QTabWidget>

CGeoSearchCtrlBar::CGeoSearchCtrlBar(const QString& title, unsigned barId, Profile& profile, QWidget* parent)
    : CSizingControlBarG(title, barId, parent)
{
    m_onlinePage = new CDlgGeoSearch;
    m_sheet = new CTabPropertySheet(profile);
    m_sheet->setWindowFlags(Qt::Widget);
    m_sheet->setObjectName(QStringLiteral("GeoSearchSheet"));
    m_garminPage = new CDlgGarminSearch;
    m_sheet->AddPage(m_onlinePage);
    m_sheet->AddPage(m_garminPage);
    // The sheet's designed size (its largest page and the tabs) is the
    // least room the pane gives it: below it the pages' lists shrink away.
    m_sheet->setMinimumSize(m_sheet->GetTabControl()->sizeHint());
    SetChildWidget(m_sheet);
    setFocusPolicy(Qt::StrongFocus);
}

CGeoSearchCtrlBar::~CGeoSearchCtrlBar() = default;

void CGeoSearchCtrlBar::focusInEvent(QFocusEvent* event)
{
    CSizingControlBarG::focusInEvent(event);
    m_sheet->setFocus();
}
