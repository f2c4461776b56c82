/*
 * Projects a point from a start position, a bearing and a distance, using the chosen method and
 * unit. The constructor restores the stored input and calculates when a start point is stored.
 * Calculate reads everything from the fields, writes the input back in normalized form and puts
 * either the new position or an error message into the point 2 field. Swap uses that field as the
 * next start point, so repeated use follows a track leg by leg.
 */
#include "dialogs/geocalc/DlgProjection.h"

#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "geo/base/Geodesy.h"
#include "geo/base/NumberText.h"
#include "geo/calc/CalcNumberText.h"
#include "geo/calc/CoordinateParse.h"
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
constexpr const wchar_t* kSection = L"Appearance\\DlgProjection";
constexpr const wchar_t* kInvalidPosition = L"Invalid position value.";
} // namespace

// The constructor copies the names into the list in this order and Calculate uses the list index
// here, so the order has to stay the same in both. The factor converts to metres: 10 feet are 10 *
// 0.3048 = 3.048 m.
const CDlgProjection::Unit CDlgProjection::kUnits[6] = {
    {L"feet", 0.3048},         {L"meters", 1.0},          {L"yards", 0.9144},
    {L"kilometers", 1000.0},   {L"statue miles", 1609.344}, {L"internat. nautical miles", 1852.0},
};

CDlgProjection::CDlgProjection(Profile& profile)
    : CGeodesyPageBase(profile, QStringLiteral("Projection"), kSection)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    m_point1 = MakeEdit(1000, false);
    // Point 2 is the result here, so it is the one field made with true.
    m_point2 = MakeEdit(1001, true);
    m_distance = MakeEdit(1005, false);
    m_azimuth = MakeEdit(1006, false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Latitude, longitude"), this), 0, 1);
    auto* label1 = new QLabel(QStringLiteral("Point &1:"), this);
    label1->setBuddy(m_point1);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(m_point1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bearing (\u00B0):"), this), 2, 0);
    grid->addWidget(m_azimuth, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Unit:"), this), 3, 0);
    grid->addWidget(m_unit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Distance:"), this), 4, 0);
    grid->addWidget(m_distance, 4, 1);
    auto* methodBox = new QGroupBox(this);
    auto* methods = new QVBoxLayout(methodBox);
    AddMethodButtons(methods);
    grid->addWidget(methodBox, 5, 0, 1, 3);
    auto* label2 = new QLabel(QStringLiteral("Point &2:"), this);
    label2->setBuddy(m_point2);
    grid->addWidget(label2, 6, 0);
    grid->addWidget(m_point2, 6, 1);
    auto* swap = new QPushButton(QStringLiteral("&Swap"), this);
    swap->setObjectName(QStringLiteral("1008"));
    swap->setAutoDefault(false);
    connect(swap, &QPushButton::clicked, this, &CDlgProjection::Swap);
    grid->addWidget(swap, 6, 2);
    grid->setRowStretch(7, 1);
    QPushButton* calculate = MakeCalculateButton();
    grid->addWidget(calculate, 8, 2);
    // The tab order follows the steps of the calculation: start point, bearing, unit, distance,
    // method, then the result.
    QWidget* order[] = {m_point1, m_azimuth, m_unit, m_distance, m_methods->buttons().front(), m_point2, swap,
                        calculate};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    std::wstring names[6];
    for (int i = 0; i < 6; ++i)
        names[i] = kUnits[i].name;
    FillUnits(names, 6);
    LoadMethodAndUnit();
    const std::wstring point1 = m_profile.GetProfileString(kSection, L"Point1", L"");
    m_point1->setText(ToQString(point1));
    m_azimuth->setText(ToQString(m_profile.GetProfileString(kSection, L"Azimuth", L"")));
    m_distance->setText(ToQString(m_profile.GetProfileString(kSection, L"Distance", L"")));
    setFocusProxy(m_point1);
    // The method, unit, bearing and distance have to be in place by now, because Calculate reads
    // them all. Only the start point decides whether it runs.
    if (!point1.empty())
        Calculate();
}

void CDlgProjection::Calculate()
{
    const int method = GetMethod();
    if (method < 0) {
        m_point2->setText(QStringLiteral("Error in method"));
        return;
    }
    std::wstring point1 = FromQString(m_point1->text());
    ParsedPosition p1;
    if (!ParsePosition(point1, p1)) {
        m_point2->setText(ToQString(std::wstring(L"Point 1: ") + kInvalidPosition));
        // On this path the input fields keep their text as typed; they are rewritten only after a
        // solution.
        return;
    }
    point1 = FormatLatLon(p1.latitude, p1.longitude, false, p1.latitudeFormat, p1.longitudeFormat);
    // Bearing and distance go through ReadLeadingNumber and are not checked here, so only the
    // method and point 1 can end the calculation early.
    const double azimuth = ReadLeadingNumber(FromQString(m_azimuth->text()));
    const double distance = ReadLeadingNumber(FromQString(m_distance->text()));
    const double metres = distance * kUnits[m_unit->currentIndex()].metres;

    GeodesicSolution solution;
    SolveDirect(solution, p1.longitude, p1.latitude, metres, azimuth, static_cast<GeodesyMethod>(method));
    // The solver has used the numbers as read; the fields now show three decimals, and the next
    // calculation starts from that text.
    m_point1->setText(ToQString(point1));
    m_azimuth->setText(ToQString(FormatFixed(azimuth, 3)));
    m_distance->setText(ToQString(FormatFixed(distance, 3)));
    // The solver takes degrees but returns lat2 and lon2 in radians, hence the factors. Point 2
    // appears in the notation of point 1.
    m_point2->setText(ToQString(FormatLatLon(solution.lat2 * GeoRadToDeg, solution.lon2 * GeoRadToDeg, false,
                                             p1.latitudeFormat, p1.longitudeFormat)));
}

void CDlgProjection::Swap()
{
    const QString first = m_point1->text();
    m_point1->setText(m_point2->text());
    m_point2->setText(first);
    // Every path of Calculate writes point 2 anew, so each press adds one leg with the same
    // bearing and distance.
    Calculate();
}

void CDlgProjection::SaveState()
{
    SaveMethodAndUnit();
    // Point 2 is not stored, because the constructor calculates it again from these values.
    m_profile.WriteProfileString(kSection, L"Point1", FromQString(m_point1->text()));
    m_profile.WriteProfileString(kSection, L"Azimuth", FromQString(m_azimuth->text()));
    m_profile.WriteProfileString(kSection, L"Distance", FromQString(m_distance->text()));
}
