/*
 * Moves a typed position from one datum to another and shows the result with the distance between
 * the two points. Each side is a set of widgets whose text holds its parameters; the list picks a
 * table row or the typed values. Loading fills the widgets, ShowSide brings labels and fields in
 * line with list and check box, and Calculate reads both sides through ReadSide before it builds
 * the shift. Side::storedMode says which quantity the last field holds, so it has to change
 * together with that text.
 */
#include "dialogs/geocalc/DlgDatumConv.h"

#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "geo/base/Geodesy.h"
#include "geo/base/NumberText.h"
#include "geo/calc/CalcNumberText.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/DatumTable.h"
#include "geo/calc/GeocentricShift.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

constexpr const wchar_t* kSection = L"Appearance\\DlgDatumConv";
// Serves as the group title and, with the & removed by ShowError, as the start of the message
// "From (latitude,longitude): Invalid value".
const QString kInputLabel = QStringLiteral("&From (latitude,longitude)");
const QString kSemiMinor = QStringLiteral("semi-minor (b)");
const QString kFlattening = QStringLiteral("flattening (1/f)");

// "User" is appended after the table rows, so its index equals the row count: with 100 rows, 0 to
// 99 are datums and 100 is "User".
int UserIndex() { return static_cast<int>(GetDatumCount()); }

// A stored index outside the list names no row: the WGS 84 row stands in.
int ValidIndex(int index)
{
    // The upper bound is inclusive because UserIndex() is a real entry. The -1 of a combo box
    // without a selection also ends up at WGS 84.
    return index >= 0 && index <= UserIndex() ? index : static_cast<int>(GetWgs84DatumIndex());
}

QString Fixed(double value, int decimals) { return ToQString(FormatFixed(value, decimals)); }

} // namespace

CDlgDatumConv::CDlgDatumConv(Profile& profile) : CGeoCalcPage(profile, QStringLiteral("Datum"))
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    auto* grid = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("Molodensky transform"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);

    // BuildSide takes the ids by position: dX, dY, dZ, check box, semi-major axis, label of the
    // last field, last field.
    const int fromIds[7] = {1116, 1117, 1118, 1121, 1119, 1130, 1120};
    const int toIds[7] = {1123, 1124, 1125, 1126, 1127, 1131, 1128};
    BuildSide(m_from, 1115, fromIds, QStringLiteral("From"), 0);
    BuildSide(m_to, 1122, toIds, QStringLiteral("To"), 1);
    // The list's parent is the group box made in BuildSide; Side keeps no pointer to the box
    // itself.
    grid->addWidget(m_from.list->parentWidget(), 1, 0);
    grid->addWidget(m_to.list->parentWidget(), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("dX,dY,dZ:\nDelta [m] from local to WGS84 (WGS84 - local)"), this), 2, 0, 1,
                    2);

    auto* inputBox = new QGroupBox(kInputLabel, this);
    auto* inputLayout = new QGridLayout(inputBox);
    m_input = new QLineEdit(inputBox);
    m_input->setObjectName(QStringLiteral("1000"));
    inputLayout->addWidget(m_input, 0, 0);
    grid->addWidget(inputBox, 3, 0);
    auto* outputBox = new QGroupBox(QStringLiteral("&To (latitude,longitude)"), this);
    auto* outputLayout = new QGridLayout(outputBox);
    m_result = new QLineEdit(outputBox);
    m_result->setObjectName(QStringLiteral("1001"));
    m_result->setReadOnly(true);
    m_distance = new QLineEdit(outputBox);
    m_distance->setObjectName(QStringLiteral("1002"));
    m_distance->setReadOnly(true);
    outputLayout->addWidget(m_result, 0, 0);
    outputLayout->addWidget(m_distance, 1, 0);
    grid->addWidget(outputBox, 3, 1);

    auto* swap = new QPushButton(QStringLiteral("&Swap"), this);
    swap->setObjectName(QStringLiteral("1129"));
    swap->setAutoDefault(false);
    connect(swap, &QPushButton::clicked, this, &CDlgDatumConv::Swap);
    grid->addWidget(swap, 4, 0, Qt::AlignLeft);
    grid->addWidget(MakeCalculateButton(), 4, 1, Qt::AlignRight);
    grid->setRowStretch(5, 1);

    m_input->setText(ToQString(m_profile.GetProfileString(kSection, L"Point1", L"")));
    LoadSide(m_from, L"1");
    LoadSide(m_to, L"2");
    // The stored values are loaded before this because ShowSide may overwrite them. The lambdas
    // copy a pointer to m_from or m_to, which live as long as the page. setChecked and
    // setCurrentIndex do not emit clicked or activated, so LoadSide and Swap can change both
    // widgets without running these handlers.
    for (Side* side : {&m_from, &m_to}) {
        ShowSide(*side);
        connect(side->mode, &QCheckBox::clicked, this, [this, side]() { ShowSide(*side); });
        connect(side->list, qOverload<int>(&QComboBox::activated), this, [this, side]() {
            ShowSide(*side);
            Calculate();
        });
    }
    setFocusProxy(m_input);
    Calculate();
}

void CDlgDatumConv::BuildSide(Side& side, int listId, const int ids[7], const QString& title, int /*column*/)
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    side.list = new QComboBox(box);
    side.list->setObjectName(QString::number(listId));
    // Rows go in table order, so a list index serves directly as a table index.
    for (std::size_t i = 0; i < GetDatumCount(); ++i) {
        const EllipsoidParams& row = *GetDatum(i);
        side.list->addItem(ToQString(std::wstring(row.datumName) + L" [" + row.ellipsoidName + L"]"));
    }
    side.list->addItem(QStringLiteral("User"));
    grid->addWidget(side.list, 0, 0, 1, 3);

    auto makeEdit = [&](int id) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::number(id));
        return edit;
    };
    side.dx = makeEdit(ids[0]);
    side.dy = makeEdit(ids[1]);
    side.dz = makeEdit(ids[2]);
    side.mode = new QCheckBox(box);
    side.mode->setObjectName(QString::number(ids[3]));
    side.a = makeEdit(ids[4]);
    side.lastLabel = new QLabel(kSemiMinor, box);
    side.lastLabel->setObjectName(QString::number(ids[5]));
    side.last = makeEdit(ids[6]);

    const QString labels[] = {QStringLiteral("dX"), QStringLiteral("dY"), QStringLiteral("dZ"),
                              QStringLiteral("semi-major (a)")};
    QLineEdit* edits[] = {side.dx, side.dy, side.dz, side.a};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], box);
        label->setBuddy(edits[i]);
        grid->addWidget(label, 1 + i, 0);
        grid->addWidget(edits[i], 1 + i, 1, 1, 2);
    }
    side.lastLabel->setBuddy(side.last);
    grid->addWidget(side.lastLabel, 5, 0);
    grid->addWidget(side.last, 5, 1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(side.mode);
    modeRow->addWidget(new QLabel(QStringLiteral("b f"), box));
    grid->addLayout(modeRow, 5, 2);
}

void CDlgDatumConv::LoadSide(Side& side, const std::wstring& n)
{
    side.dx->setText(ToQString(m_profile.GetProfileString(kSection, L"dX" + n, L"")));
    side.dy->setText(ToQString(m_profile.GetProfileString(kSection, L"dY" + n, L"")));
    side.dz->setText(ToQString(m_profile.GetProfileString(kSection, L"dZ" + n, L"")));
    side.mode->setChecked(m_profile.GetProfileInt(kSection, L"IsFlattening" + n, 0) != 0);
    side.a->setText(ToQString(m_profile.GetProfileString(kSection, L"dA" + n, L"")));
    side.last->setText(ToQString(m_profile.GetProfileString(kSection, L"dB" + n, L"")));
    const int wgs84 = static_cast<int>(GetWgs84DatumIndex());
    side.list->setCurrentIndex(ValidIndex(m_profile.GetProfileInt(kSection, L"IdxDatum" + n, wgs84)));
    // The stored last field was written under the stored mode. Taking that mode over here keeps
    // ShowSide from converting a value that already has the right form.
    side.storedMode = side.mode->isChecked();
}

void CDlgDatumConv::SaveSide(const Side& side, const std::wstring& n)
{
    m_profile.WriteProfileString(kSection, L"dX" + n, FromQString(side.dx->text()));
    m_profile.WriteProfileString(kSection, L"dY" + n, FromQString(side.dy->text()));
    m_profile.WriteProfileString(kSection, L"dZ" + n, FromQString(side.dz->text()));
    m_profile.WriteProfileInt(kSection, L"IsFlattening" + n, side.mode->isChecked() ? 1 : 0);
    m_profile.WriteProfileString(kSection, L"dA" + n, FromQString(side.a->text()));
    m_profile.WriteProfileString(kSection, L"dB" + n, FromQString(side.last->text()));
    // The index is stored, not the datum name, so a saved choice depends on the order and number
    // of table rows; "User" itself moves when a row is added.
    m_profile.WriteProfileInt(kSection, L"IdxDatum" + n, side.list->currentIndex());
}

void CDlgDatumConv::ShowSide(Side& side)
{
    // A table row rewrites all five fields, including anything typed for "User". Going from a row
    // to "User" leaves the row's figures in place as an editable starting point.
    const bool inverseFlattening = side.mode->isChecked();
    side.lastLabel->setText(inverseFlattening ? kFlattening : kSemiMinor);
    const int index = ValidIndex(side.list->currentIndex());
    const bool user = index == UserIndex();
    for (QLineEdit* edit : {side.dx, side.dy, side.dz, side.a, side.last})
        edit->setReadOnly(!user);
    if (!user) {
        const EllipsoidParams& row = *GetDatum(static_cast<std::size_t>(index));
        side.dx->setText(Fixed(row.dX, 1));
        side.dy->setText(Fixed(row.dY, 1));
        side.dz->setText(Fixed(row.dZ, 1));
        side.a->setText(Fixed(row.GetSemiMajorAxis(), 3));
        side.last->setText(inverseFlattening ? Fixed(row.GetInverseFlattening(), 7)
                                             : Fixed(row.GetSemiMinorAxis(), 4));
    } else if (inverseFlattening != side.storedMode) {
        // Reached only when the mode differs from the one the text was written in, so a repeated
        // call does not convert twice. With a = 6378000 and b = 6356740, 1/f is 6378000 / 21260 =
        // 300, and back (1 - 1/300) * 6378000 = 6356740.
        double a = 0.0;
        double value = 0.0;
        if (!ReadFieldNumber(FromQString(side.a->text()), a) || a == 0.0 ||
            !ReadFieldNumber(FromQString(side.last->text()), value) || value == 0.0) {
            // Without two usable non-zero numbers nothing can be converted, and the old text would
            // be misread under the new label.
            side.last->clear();
        } else if (inverseFlattening) {
            // b to 1/f; a sphere (b = a) has no inverse flattening.
            side.last->setText(a == value ? QString() : Fixed(a / (a - value), 7));
        } else {
            side.last->setText(Fixed((1.0 - 1.0 / value) * a, 3));
        }
    }
    side.storedMode = inverseFlattening;
}

void CDlgDatumConv::ShowError(QWidget* field, const QString& label)
{
    QString text = label;
    text.remove(QLatin1Char('&'));
    m_result->setText(text.isEmpty() ? QStringLiteral("Invalid value") : text + QStringLiteral(": Invalid value"));
    field->setFocus();
}

bool CDlgDatumConv::ReadSide(const Side& side, Ellipsoid& out)
{
    const int index = ValidIndex(side.list->currentIndex());
    // A table row is read from the table rather than from the fields, whose text is rounded for
    // display.
    if (index != UserIndex()) {
        const EllipsoidParams& row = *GetDatum(static_cast<std::size_t>(index));
        out = Ellipsoid{row.GetSemiMajorAxis(), row.GetFlattening(), row.dX, row.dY, row.dZ};
        return true;
    }
    struct Field {
        QLineEdit* edit;
        QString label;
        bool nonZero;
        double* value;
    };
    double last = 0.0;
    // The order decides which error is shown first, and the checks below take labels by index: 3
    // is the semi-major axis, 4 the last field. Numbers go straight into out, which may be partly
    // filled when false is returned.
    const Field fields[] = {
        {side.dx, QStringLiteral("dX"), false, &out.dx},
        {side.dy, QStringLiteral("dY"), false, &out.dy},
        {side.dz, QStringLiteral("dZ"), false, &out.dz},
        {side.a, QStringLiteral("semi-major (a)"), true, &out.a},
        {side.last, side.lastLabel->text(), true, &last},
    };
    for (const Field& field : fields) {
        if (!ReadFieldNumber(FromQString(field.edit->text()), *field.value) || (field.nonZero && *field.value == 0.0)) {
            ShowError(field.edit, field.label);
            return false;
        }
    }
    // Only an earth-like ellipsoid: a positive semi-major axis, the
    // semi-minor one from a/2 to a, 1/f from 2 to 10,000. A flattening typed
    // into the semi-minor field would make a disc a few hundred metres thick,
    // which moves a position thousands of kilometres.
    if (out.a < 0.0) {
        ShowError(side.a, fields[3].label);
        return false;
    }
    // For a = 6378000 the semi-minor axis has to lie between 3189000 and 6378000, so 300 is
    // refused there but accepted as 1/f.
    const bool earthLike = side.storedMode ? last >= 2.0 && last <= 10000.0 : last >= out.a / 2.0 && last <= out.a;
    if (!earthLike) {
        ShowError(side.last, fields[4].label);
        return false;
    }
    // Both forms give the same flattening: 1/300 and (6378000 - 6356740) / 6378000 are both
    // 0.00333. A sphere entered as b = a gives 0.
    out.f = side.storedMode ? 1.0 / last : (out.a - last) / out.a;
    return true;
}

void CDlgDatumConv::Calculate()
{
    // Cleared first, so that no early return below leaves a distance that belongs to an earlier
    // result.
    m_distance->clear();
    ParsedPosition position;
    if (!ParsePosition(FromQString(m_input->text()), position)) {
        ShowError(m_input, kInputLabel);
        return;
    }
    Ellipsoid from;
    Ellipsoid to;
    if (!ReadSide(m_from, from) || !ReadSide(m_to, to))
        return;
    // Both sets of deltas lead to WGS 84, so their difference leads from the first datum to the
    // second: 100 m and 30 m give 70 m.
    const GeocentricShift shift(from.a, from.f, to.a, to.f, from.dx - to.dx, from.dy - to.dy, from.dz - to.dz);
    // Forward takes radians and changes these variables in place; position keeps the typed degrees
    // for the distance below.
    double lon = position.longitude * GeoDegToRad;
    double lat = position.latitude * GeoDegToRad;
    double height = 0.0;
    if (!shift.Forward(lon, lat, height)) {
        m_result->setText(QStringLiteral("Unable to process conversion"));
        return;
    }
    lat *= GeoRadToDeg;
    // Wraps the longitude into the range from -180 to below 180: 190 becomes (370 mod 360) - 180 =
    // -170.
    lon = FloorMod(lon * GeoRadToDeg + 180.0, 360.0) - 180.0;
    m_result->setText(ToQString(FormatLatLon(lat, lon, false, position.latitudeFormat, position.longitudeFormat)));
    GeodesicSolution solution;
    // The solver takes longitude before latitude, in degrees, while FormatLatLon takes latitude
    // first.
    SolveInverse(solution, position.longitude, position.latitude, lon, lat, GeodesyMethod::Ellipsoid);
    m_distance->setText(QStringLiteral("point to point distance: ") + Fixed(solution.distance, 3) +
                        QStringLiteral("m"));
}

void CDlgDatumConv::Swap()
{
    auto swapText = [](QLineEdit* a, QLineEdit* b) {
        const QString t = a->text();
        a->setText(b->text());
        b->setText(t);
    };
    const int fromIndex = m_from.list->currentIndex();
    m_from.list->setCurrentIndex(m_to.list->currentIndex());
    m_to.list->setCurrentIndex(fromIndex);
    const bool fromChecked = m_from.mode->isChecked();
    m_from.mode->setChecked(m_to.mode->isChecked());
    m_to.mode->setChecked(fromChecked);
    // storedMode has to travel with the text of the last field; otherwise ReadSide would take 1/f
    // for a semi-minor axis or the reverse.
    std::swap(m_from.storedMode, m_to.storedMode);
    swapText(m_from.dx, m_to.dx);
    swapText(m_from.dy, m_to.dy);
    swapText(m_from.dz, m_to.dz);
    swapText(m_from.a, m_to.a);
    swapText(m_from.last, m_to.last);
    const QString label = m_from.lastLabel->text();
    m_from.lastLabel->setText(m_to.lastLabel->text());
    m_to.lastLabel->setText(label);
    for (Side* side : {&m_from, &m_to}) {
        const bool user = ValidIndex(side->list->currentIndex()) == UserIndex();
        for (QLineEdit* edit : {side->dx, side->dy, side->dz, side->a, side->last})
            edit->setReadOnly(!user);
    }

    ParsedPosition position;
    // The result field may hold an error message instead of a position; text that does not parse
    // leaves the input empty.
    m_input->setText(ParsePosition(FromQString(m_result->text()), position) ? m_result->text() : QString());
    m_result->clear();
    m_distance->clear();
    Calculate();
}

void CDlgDatumConv::SaveState()
{
    m_profile.WriteProfileString(kSection, L"Point1", FromQString(m_input->text()));
    // The suffixes 1 for "From" and 2 for "To" have to match those that the constructor passes to
    // LoadSide.
    SaveSide(m_from, L"1");
    SaveSide(m_to, L"2");
}
