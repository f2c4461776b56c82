#include "dialogs/raster/DlgWorldMap.h"

#include "app/profile/Profile.h"
#include "app/settings/WorldProjection.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "raster/server/Top50MapSheetline.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>

CDlgWorldMap::CDlgWorldMap(QWidget* owner, Profile& profile) : CResizableDialog(owner), m_profile(profile)
{
    setObjectName(QStringLiteral("DlgWorldMap"));
    setWindowTitle(QStringLiteral("Overview"));
    setModal(false);
    resize(DialogSizeToPixels(this, 240, 140));
}

CDlgWorldMap::~CDlgWorldMap() = default;

void CDlgWorldMap::Create()
{
    show();
}

bool CDlgWorldMap::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    EnableStateSaving(m_profile, Section, false);
    EnsureDialogOnScreen(this);
    return true;
}

void CDlgWorldMap::SetProjection(const WorldProjection&) {}

CDlgWorldMap::Listed* CDlgWorldMap::Find(const Top50Sheet* sheet)
{
    auto at = std::find_if(m_sheets.begin(), m_sheets.end(), [sheet](const Listed& l) { return l.sheet == sheet; });
    return at == m_sheets.end() ? nullptr : &*at;
}

void CDlgWorldMap::AddSheet(const Top50Sheet* sheet)
{
    if (sheet == nullptr || Find(sheet) != nullptr)
        return;
    m_sheets.push_back({sheet, std::make_unique<Top50MapSheetline>(*sheet)});
}

bool CDlgWorldMap::RemoveSheet(const Top50Sheet* sheet)
{
    auto at = std::find_if(m_sheets.begin(), m_sheets.end(), [sheet](const Listed& l) { return l.sheet == sheet; });
    if (at == m_sheets.end())
        return false;
    m_sheets.erase(at);
    return true;
}

void CDlgWorldMap::SelectSheet(const Top50Sheet*) {}

const Top50Sheet* CDlgWorldMap::GetSelectedSheet() const { return nullptr; }

void CDlgWorldMap::OnControlPick(const void*) {}

void CDlgWorldMap::done(int)
{
    hide();
}

void CDlgWorldMap::keyPressEvent(QKeyEvent* event)
{
    CResizableDialog::keyPressEvent(event);
}

void CDlgWorldMap::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void CDlgWorldMap::showEvent(QShowEvent* event)
{
    CResizableDialog::showEvent(event);
}
