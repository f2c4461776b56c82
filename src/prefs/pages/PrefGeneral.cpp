/*
 * Fills the "General" page from a copy of the settings and writes the edited values back.
 * OnInitDialog loads the controls that CreateControls made, and OnOK saves them. The home position
 * goes another way: OnKillActive parses its text into two members and OnOK stores those members
 * without reading the field, so the check has to run before the save. Several settings are tied to
 * their controls by array position alone.
 */
#include "prefs/pages/PrefGeneral.h"

#include "app/settings/AppSettings.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The mask bit of each snap box, in the order of snapTexts. The bits are not consecutive (8 is
// left out), so they cannot be had by shifting 1 by the index.
constexpr int SnapValues[4] = {1, 2, 4, 16};

} // namespace

CPrefGeneral::CPrefGeneral(AppSettings& copy, const std::wstring& profileLocation)
    : CPrefPage(DialogId, L"General", copy), m_profileLocation(profileLocation), m_homeLat(copy.HomeLat),
      m_homeLon(copy.HomeLon)
{
}

CPrefGeneral::~CPrefGeneral() = default;

void CPrefGeneral::CreateControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* startup = new QGroupBox(QStringLiteral("Startup"), this);
    auto* startupLayout = new QGridLayout(startup);
    // The index of a text is also the index of its setting in OnInitDialog and OnOK; a new order
    // has to be made in all three places.
    const char* startupTexts[4] = {"Set last window position", "Set last map", "Set last zoom, scale and position",
                                   "Center to home position"};
    for (int i = 0; i < 4; ++i) {
        m_startup[i] = new QCheckBox(QString::fromLatin1(startupTexts[i]), startup);
        NameButton(m_startup[i]);
        startupLayout->addWidget(m_startup[i], i / 2, i % 2);
    }
    layout->addWidget(startup);

    auto* method = new QGroupBox(QStringLiteral("Distance calculation"), this);
    auto* methodLayout = new QGridLayout(method);
    const char* methodTexts[3] = {"Vincenty (orthodrome, high accuracy)",
                                  "Great circle (orthodrome, r=1852*180*60/pi)",
                                  "Rhumb line (loxodrome, r=1852*180*60/pi)"};
    for (int i = 0; i < 3; ++i) {
        m_method[i] = new QRadioButton(QString::fromLatin1(methodTexts[i]), method);
        NameButton(m_method[i]);
        methodLayout->addWidget(m_method[i], i, 0);
    }
    auto* defaultMethod = new QPushButton(QStringLiteral("&Default"), method);
    NameButton(defaultMethod);
    // Push buttons in a dialog are auto-default, so Enter in a text field could otherwise press
    // this one.
    defaultMethod->setAutoDefault(false);
    methodLayout->addWidget(defaultMethod, 0, 1, Qt::AlignTop);
    connect(defaultMethod, &QPushButton::clicked, this, &CPrefGeneral::OnDefaultMethod);
    layout->addWidget(method);

    auto* csv = new QGroupBox(QStringLiteral("Copy as CSV"), this);
    auto* csvLayout = new QHBoxLayout(csv);
    m_csvHeader = new QCheckBox(QStringLiteral("Include header"), csv);
    NameButton(m_csvHeader);
    m_csvSeparator = new QLineEdit(csv);
    auto* defaultCsv = new QPushButton(QStringLiteral("D&efault"), csv);
    NameButton(defaultCsv);
    defaultCsv->setAutoDefault(false);
    connect(defaultCsv, &QPushButton::clicked, this, &CPrefGeneral::OnDefaultCsv);
    csvLayout->addWidget(m_csvHeader);
    csvLayout->addWidget(MakeLabel(QStringLiteral("Separator:"), m_csvSeparator));
    csvLayout->addWidget(m_csvSeparator);
    csvLayout->addWidget(defaultCsv);
    layout->addWidget(csv);

    auto* home = new QGroupBox(QStringLiteral("Home position"), this);
    auto* homeLayout = new QGridLayout(home);
    m_home = new QLineEdit(home);
    homeLayout->addWidget(MakeLabel(QStringLiteral("Latitude, longitude:"), m_home), 0, 0);
    homeLayout->addWidget(m_home, 0, 1, 1, 3);
    const char* snapTexts[4] = {"Snap to home position", "Snap to waypoints", "Snap to reticle", "Snap to bookmarks"};
    for (int i = 0; i < 4; ++i) {
        m_snap[i] = new QCheckBox(QString::fromLatin1(snapTexts[i]), home);
        NameButton(m_snap[i]);
        // The grid has four columns: the label takes one, the field three, and each box spans two.
        // Box 3 thus lands in row 2, column 2.
        homeLayout->addWidget(m_snap[i], 1 + i / 2, 2 * (i % 2), 1, 2);
    }
    layout->addWidget(home);

    auto* rest = new QGridLayout;
    m_escape = new QComboBox(this);
    rest->addWidget(MakeLabel(QStringLiteral("ESC-key on drawing"), m_escape), 0, 0);
    rest->addWidget(m_escape, 0, 1);
    m_location = new QLineEdit(this);
    m_location->setReadOnly(true);
    rest->addWidget(MakeLabel(QStringLiteral("Ini-file &location"), m_location), 1, 0);
    rest->addWidget(m_location, 1, 1);
    layout->addLayout(rest);
    layout->addStretch(1);
}

void CPrefGeneral::OnInitDialog()
{
    const AppSettings& s = Settings();
    m_location->setText(ToQString(m_profileLocation));
    m_csvSeparator->setText(ToQString(s.CopyCsvSeparator));
    m_csvHeader->setChecked(s.CopyCsvHeader);
    const bool startup[4] = {s.StartupRestoreWindow, s.StartupRestoreMap, s.StartupRestoreMapPos,
                             s.StartupRestorePosHome};
    for (int i = 0; i < 4; ++i)
        m_startup[i]->setChecked(startup[i]);
    for (int i = 0; i < 4; ++i)
        m_snap[i]->setChecked((s.MapMouseSnapFlags & SnapValues[i]) != 0);
    // A method outside 0 to 2 leaves the three buttons off; unless the user picks one, OnOK then
    // keeps the stored number.
    if (s.Method >= 0 && s.Method < 3)
        m_method[s.Method]->setChecked(true);
    // UnsetHome, 1e25, fails this range test, so an unset home shows as an empty field, which
    // OnKillActive turns into UnsetHome again.
    if (m_homeLat >= -90.0 && m_homeLat <= 90.0 && m_homeLon >= -180.0 && m_homeLon <= 180.0)
        m_home->setText(ToQString(FormatLatLon(m_homeLat, m_homeLon, false, s.UnitsLatFormat, s.UnitsLonFormat)));
    // The position of an entry is its EscapeMode value. The entries have to be added before the
    // index is set, since a combo box cannot select a row it does not have.
    m_escape->addItems({QStringLiteral("show message and ask user"), QStringLiteral("cancel, throw changes away"),
                        QStringLiteral("finish, keep changes")});
    // -1 selects nothing, for a stored mode that has no entry; OnOK leaves the mode alone while
    // nothing is selected.
    m_escape->setCurrentIndex(s.EscapeMode >= 0 && s.EscapeMode < 3 ? s.EscapeMode : -1);
}

bool CPrefGeneral::OnKillActive()
{
    const std::wstring text = FromQString(m_home->text().trimmed());
    if (text.empty()) {
        m_homeLat = UnsetHome;
        m_homeLon = UnsetHome;
        return true;
    }
    ParsedPosition position;
    // The members change only after a successful parse, so refused text leaves the last accepted
    // position in place.
    if (!ParsePosition(text, position))
        return Refuse(m_home, L"Invalid home position value.");
    m_homeLat = position.latitude;
    m_homeLon = position.longitude;
    return true;
}

void CPrefGeneral::OnOK()
{
    AppSettings& s = Settings();
    s.HomeLat = m_homeLat;
    s.HomeLon = m_homeLon;
    s.CopyCsvSeparator = FromQString(m_csvSeparator->text());
    s.CopyCsvHeader = m_csvHeader->isChecked();
    s.StartupRestoreWindow = m_startup[0]->isChecked();
    s.StartupRestoreMap = m_startup[1]->isChecked();
    s.StartupRestoreMapPos = m_startup[2]->isChecked();
    s.StartupRestorePosHome = m_startup[3]->isChecked();
    // Built anew from zero: with the first and last boxes checked it becomes 1 + 16 = 17. Bits
    // that have no box here are not carried over.
    int snap = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_snap[i]->isChecked())
            snap += SnapValues[i];
    }
    s.MapMouseSnapFlags = snap;
    if (m_escape->currentIndex() >= 0)
        s.EscapeMode = m_escape->currentIndex();
    for (int i = 0; i < 3; ++i) {
        if (m_method[i]->isChecked())
            s.Method = i;
    }
}

// Only moves the selection; the setting itself changes in OnOK. A default outside the three
// buttons changes nothing.
void CPrefGeneral::OnDefaultMethod()
{
    const int method = DefaultAppSettings().Method;
    if (method >= 0 && method < 3)
        m_method[method]->setChecked(true);
}

void CPrefGeneral::OnDefaultCsv()
{
    m_csvHeader->setChecked(DefaultAppSettings().CopyCsvHeader);
    m_csvSeparator->setText(ToQString(DefaultAppSettings().CopyCsvSeparator));
}
