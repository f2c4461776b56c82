/*
 * Maps the routing settings to a group of radio buttons and three check boxes. The index of a
 * radio button is the stored profile type, and the check boxes form a bit mask through
 * AvoidValues. OnInitDialog spreads the record over the controls and OnOK gathers it again. The
 * diagnostics row is created hidden and appears when FormatDiagnostics returns text, which OnMore
 * then shows in a window of its own.
 */
#include "prefs/pages/PrefRouting.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/DlgInfo.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One bit for each check box, in the order in which CreateControls makes them: ferry, toll roads,
// tracks. A stored 5 is 1 + 4 and so ticks the first and the third.
constexpr int AvoidValues[3] = {1, 2, 4};

} // namespace

CPrefRouting::CPrefRouting(AppSettings& copy, Profile* profile)
    : CPrefPage(DialogId, L"Routing", copy), m_profile(profile)
{
}

CPrefRouting::~CPrefRouting() = default;

void CPrefRouting::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* profiles = new QGroupBox(QStringLiteral("Routing profile"), this);
    auto* profilesLayout = new QVBoxLayout(profiles);
    // The position in this list is the value saved as RoutingProfileType, so reordering the texts
    // would change the meaning of stored settings.
    const char* texts[ProfileCount] = {
        "Disabled",
        "Car (normal passenger car)",
        "Racing bike (fast, fluent riding on side roads, no tracks",
        "Mountain bike (more aggressive riding on all kind of roads)",
        "City bike (relaxed cruising on byways, bike ways, sideways, less tracks)",
        "Pedestrian (all walkable, avoids big roads)"};
    for (int i = 0; i < ProfileCount; ++i) {
        // The shared parent makes the radio buttons exclusive among themselves; the check boxes
        // below have the same parent but stay independent.
        m_profiles[i] = new QRadioButton(QString::fromLatin1(texts[i]), profiles);
        NameButton(m_profiles[i]);
        profilesLayout->addWidget(m_profiles[i]);
    }
    const char* avoid[3] = {"No ferry", "No toll roads", "No tracks (unpaved roads)"};
    auto* avoidRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_avoid[i] = new QCheckBox(QString::fromLatin1(avoid[i]), profiles);
        NameButton(m_avoid[i]);
        avoidRow->addWidget(m_avoid[i]);
    }
    profilesLayout->addLayout(avoidRow);
    layout->addWidget(profiles);

    auto* help = new QGroupBox(QStringLiteral("Help"), this);
    auto* helpLayout = new QVBoxLayout(help);
    m_help = new QLabel(help);
    m_help->setWordWrap(true);
    m_help->setTextFormat(Qt::PlainText);
    NameControl(m_help, QStringLiteral("Help"));
    helpLayout->addWidget(m_help);
    layout->addWidget(help);

    auto* diagnostics = new QHBoxLayout;
    m_warning = new QLabel(QStringLiteral("Diagnostic functions active!"), this);
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_warning->setPalette(red);
    m_warning->hide();
    m_more = new QPushButton(QStringLiteral("&More"), this);
    NameButton(m_more);
    m_more->setAutoDefault(false);
    m_more->hide();
    connect(m_more, &QPushButton::clicked, this, &CPrefRouting::OnMore);
    diagnostics->addWidget(m_warning, 1);
    diagnostics->addWidget(m_more);
    layout->addLayout(diagnostics);
    layout->addStretch(1);
}

void CPrefRouting::OnInitDialog()
{
    const AppSettings& s = Settings();
    // A stored type outside 0 to 5 would index past the array. It leaves all the buttons
    // unchecked, and OnOK then saves 0, "Disabled", unless the user picks one.
    if (s.RoutingProfileType >= 0 && s.RoutingProfileType < ProfileCount)
        m_profiles[s.RoutingProfileType]->setChecked(true);
    for (int i = 0; i < 3; ++i)
        m_avoid[i]->setChecked((s.RoutingProfileFlags & AvoidValues[i]) != 0);
    std::wstring text;
    // If the resource cannot be loaded, the help label stays empty.
    if (LoadTextResource(text, 244))
        m_help->setText(ToQString(text).trimmed());
    if (!s.FormatDiagnostics().empty()) {
        m_warning->show();
        m_more->show();
    }
}

void CPrefRouting::OnMore()
{
    // The text is formatted anew at each click from the current settings record.
    CDlgInfo dialog(this, L"Diagnostic Function Overview", Settings().FormatDiagnostics(), m_profile,
                    L"Appearance\\DlgDiagInfo");
    dialog.exec();
}

void CPrefRouting::OnOK()
{
    AppSettings& s = Settings();
    // Covers the case that no button is checked.
    s.RoutingProfileType = 0;
    for (int i = 0; i < ProfileCount; ++i) {
        if (m_profiles[i]->isChecked())
            s.RoutingProfileType = i;
    }
    // Adding works like a bitwise OR here because the three values are distinct powers of two: the
    // first and second box checked give 1 + 2 = 3.
    int flags = 0;
    for (int i = 0; i < 3; ++i) {
        if (m_avoid[i]->isChecked())
            flags += AvoidValues[i];
    }
    s.RoutingProfileFlags = flags;
}
