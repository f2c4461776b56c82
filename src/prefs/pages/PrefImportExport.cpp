/*
 * Offers three switches for the FIT import. Their values pass from the settings copy into m_flags,
 * from there to the boxes, and back the same way in OnOK, so flags, boxes and texts must keep one
 * order.
 */
#include "prefs/pages/PrefImportExport.h"

#include "app/settings/AppSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CPrefImportExport::CPrefImportExport(AppSettings& copy)
    : CPrefPage(DialogId, L"Import/Export", copy),
      m_flags{copy.FitImportLapToWaypoint, copy.FitImportCptToWaypoint, copy.FitImportIndoorSupport}
{
}

CPrefImportExport::~CPrefImportExport() = default;

void CPrefImportExport::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* fit = new QGroupBox(QStringLiteral("FIT import"), this);
    auto* fitLayout = new QVBoxLayout(fit);
    const char* texts[3] = {"Import laps as waypoints", "Import course points as waypoints",
                            "Indoor support (create mock coordinates on indoor activities)"};
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QCheckBox(QString::fromLatin1(texts[i]), fit);
        NameButton(m_boxes[i]);
        fitLayout->addWidget(m_boxes[i]);
    }
    layout->addWidget(fit);
    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    NameButton(defaults);
    defaults->setAutoDefault(false);
    // Defaults go to the flags and boxes only. The settings copy keeps its values until OnOK.
    connect(defaults, &QPushButton::clicked, this, [this] {
        const AppSettings& d = DefaultAppSettings();
        m_flags[0] = d.FitImportLapToWaypoint;
        m_flags[1] = d.FitImportCptToWaypoint;
        m_flags[2] = d.FitImportIndoorSupport;
        ShowFlags();
    });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(defaults);
    layout->addLayout(row);
    layout->addStretch(1);
    // The flags were read in the constructor, so the boxes can be set as soon as they exist.
    ShowFlags();
}

void CPrefImportExport::ShowFlags()
{
    for (int i = 0; i < 3; ++i)
        m_boxes[i]->setChecked(m_flags[i]);
}

// Clicks do not update m_flags, so the boxes are read first and the settings are then written from
// the flags.
void CPrefImportExport::OnOK()
{
    for (int i = 0; i < 3; ++i)
        m_flags[i] = m_boxes[i]->isChecked();
    AppSettings& s = Settings();
    s.FitImportLapToWaypoint = m_flags[0];
    s.FitImportCptToWaypoint = m_flags[1];
    s.FitImportIndoorSupport = m_flags[2];
}
