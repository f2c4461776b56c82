#include "controls/qt/ResizableDialog.h"

#include <QEvent>
#include <QResizeEvent>

CResizableDialog::CResizableDialog(QWidget* parent) : QDialog(parent)
{
    // Qt's own grip would sit on top of ours.
    setSizeGripEnabled(false);
    CreateSizeGrip();
}

CResizableDialog::~CResizableDialog()
{
    SaveState();
    RemoveAllAnchors();
}

void CResizableDialog::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        OnInitDialog();
        m_initialised = true;
    }
    if (visible)
        m_stateSaved = false;
    QDialog::setVisible(visible);
}

void CResizableDialog::done(int result)
{
    SaveState();
    QDialog::done(result);
}

bool CResizableDialog::OnInitDialog()
{
    SetMinTrackSize({width(), height()});
    // Only a window is held to it; a child is sized by its host.
    if (isWindow())
        ApplyMinMaxInfo(this);
    UpdateSizeGrip();
    m_initialised = true;
    return true;
}

void CResizableDialog::EnableStateSaving(Profile& profile, const std::wstring& section, bool rectOnly)
{
    m_profile = &profile;
    m_section = section;
    m_rectOnly = rectOnly;
    LoadWindowRect(profile, section, rectOnly);
    // A hidden window hears of its new size only when it is shown.
    UpdateSizeGrip();
    RepositionControls();
}

void CResizableDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_initialised)
        return;
    UpdateSizeGrip();
    RepositionControls();
}

void CResizableDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        UpdateSizeGrip();
}

void CResizableDialog::SaveState()
{
    if (m_profile == nullptr || m_stateSaved || !m_initialised)
        return;
    SaveWindowRect(*m_profile, m_section, m_rectOnly);
    m_stateSaved = true;
}
