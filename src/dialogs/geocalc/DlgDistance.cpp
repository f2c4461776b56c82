/*
 * Solves for the distance and azimuth between two typed positions with the chosen method and unit.
 * The constructor lays out the fields, fills the unit list, loads the stored choices and
 * calculates if both points are stored. Calculate copies the typed points into two members,
 * replaces each one that parses with its normalized form, and writes both back to the fields.
 * SaveState stores these members, so it depends on what Calculate last put there.
 */
#include "dialogs/geocalc/DlgDistance.h"

#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "geo/base/Geodesy.h"
#include "geo/base/NumberText.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/LengthUnits.h"
#include "platform/qt/QtBridge.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QButtonGroup>
#include <QVBoxLayout>

#include <iterator>

namespace {
constexpr const wchar_t* kSection = L"Appearance\\DlgDistance";
constexpr const wchar_t* kInvalidPosition = L"Invalid position value.";
} // namespace

CDlgDistance::CDlgDistance(Profile& profile) : CGeodesyPageBase(profile, QStringLiteral("Distance"), kSection)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    // The second argument is true for the two fields that hold results.
    m_point1 = MakeEdit(1000, false);
    m_point2 = MakeEdit(1001, false);
    m_distance = MakeEdit(1005, true);
    m_azimuth = MakeEdit(1006, true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Latitude, longitude"), this), 0, 1);
    auto* label1 = new QLabel(QStringLiteral("Point &1:"), this);
    label1->setBuddy(m_point1);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(m_point1, 1, 1);
    auto* label2 = new QLabel(QStringLiteral("Point &2:"), this);
    label2->setBuddy(m_point2);
    grid->addWidget(label2, 2, 0);
    grid->addWidget(m_point2, 2, 1);
    auto* swap = new QPushButton(QStringLiteral("&Swap"), this);
    swap->setObjectName(QStringLiteral("1008"));
    swap->setAutoDefault(false);
    connect(swap, &QPushButton::clicked, this, &CDlgDistance::Swap);
    grid->addWidget(swap, 1, 2, 2, 1);
    auto* methodBox = new QGroupBox(this);
    auto* methods = new QVBoxLayout(methodBox);
    AddMethodButtons(methods);
    grid->addWidget(methodBox, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Unit:"), this), 4, 0);
    grid->addWidget(m_unit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Distance:"), this), 5, 0);
    grid->addWidget(m_distance, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Azimuth:"), this), 6, 0);
    grid->addWidget(m_azimuth, 6, 1);
    grid->setRowStretch(7, 1);
    QPushButton* calculate = MakeCalculateButton();
    grid->addWidget(calculate, 8, 2);
    // The tab order follows this array rather than the order of creation. front() needs a button
    // in the group, so AddMethodButtons has to run earlier.
    QWidget* order[] = {m_point1, m_point2, swap, m_methods->buttons().front(), m_unit, m_distance, m_azimuth,
                        calculate};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    std::wstring names[LengthUnitCount];
    // The names keep the order of LengthUnitTable because Calculate uses the index in the list as
    // the index in the table.
    for (std::size_t i = 0; i < LengthUnitCount; ++i)
        names[i] = std::wstring(LengthUnitTable[i].name) + L" (" + LengthUnitTable[i].abbreviation + L")";
    FillUnits(names, static_cast<int>(LengthUnitCount));
    LoadMethodAndUnit();
    m_point1Text = m_profile.GetProfileString(kSection, L"Point1", L"");
    m_point2Text = m_profile.GetProfileString(kSection, L"Point2", L"");
    m_point1->setText(ToQString(m_point1Text));
    m_point2->setText(ToQString(m_point2Text));
    setFocusProxy(m_point1);
    // Comes last because Calculate reads the method, the unit and both fields. With a point
    // missing, the page opens without an error message.
    if (!m_point1Text.empty() && !m_point2Text.empty())
        Calculate();
}

void CDlgDistance::Calculate()
{
    // A failure shows in the distance field; the azimuth of an earlier pair
    // goes, so that no result stands beside it that belongs to other input.
    const int method = GetMethod();
    if (method < 0) {
        m_distance->setText(QStringLiteral("Error in alg"));
        m_azimuth->clear();
        return;
    }
    // Both texts are taken before parsing, so a point that does not parse goes back into its field
    // as typed. When point 1 fails, point 2 is not parsed and keeps its typed form too.
    m_point1Text = FromQString(m_point1->text());
    m_point2Text = FromQString(m_point2->text());
    ParsedPosition p1;
    ParsedPosition p2;
    if (!ParsePosition(m_point1Text, p1)) {
        m_distance->setText(ToQString(std::wstring(L"Point 1: ") + kInvalidPosition));
        m_azimuth->clear();
    } else {
        // The position is written back in the notation that the parser recognized for latitude and
        // longitude.
        m_point1Text = FormatLatLon(p1.latitude, p1.longitude, false, p1.latitudeFormat, p1.longitudeFormat);
        if (!ParsePosition(m_point2Text, p2)) {
            m_distance->setText(ToQString(std::wstring(L"Point 2: ") + kInvalidPosition));
            m_azimuth->clear();
        } else {
            m_point2Text = FormatLatLon(p2.latitude, p2.longitude, false, p2.latitudeFormat, p2.longitudeFormat);
            GeodesicSolution solution;
            SolveInverse(solution, p1.longitude, p1.latitude, p2.longitude, p2.latitude,
                         static_cast<GeodesyMethod>(method));
            // The solver's distance is in metres; 5000 m in a unit of 1000 m is shown as 5.000.
            const LengthUnit& unit = LengthUnitTable[m_unit->currentIndex()];
            m_distance->setText(
                ToQString(FormatFixed(solution.distance / unit.metres, 3) + L" " + unit.abbreviation));
            // The azimuth appears twice, with three decimals and then six: 45.5 gives 45.500 and,
            // in brackets, 45.500000.
            m_azimuth->setText(ToQString(FormatFixed(solution.azimuthDeg, 3) + L" \u00B0 (" +
                                         FormatFixed(solution.azimuthDeg, 6) + L")"));
        }
    }
    m_point1->setText(ToQString(m_point1Text));
    m_point2->setText(ToQString(m_point2Text));
}

void CDlgDistance::Swap()
{
    const QString first = m_point1->text();
    m_point1->setText(m_point2->text());
    m_point2->setText(first);
    // The azimuth has to be solved again, since it is the one at the new point 1.
    Calculate();
}

void CDlgDistance::SaveState()
{
    SaveMethodAndUnit();
    // Saves the points as the last calculation took them; text typed since then is not included.
    m_profile.WriteProfileString(kSection, L"Point1", m_point1Text);
    m_profile.WriteProfileString(kSection, L"Point2", m_point2Text);
}
