/*
 * Lays out the fields of one projection and converts between them and a WorldProjection, leaving
 * reactions to its owner through two signals. Show and Read are the two directions of that
 * exchange, while FillFromPreset writes fields only, so its values reach a record at the next
 * Read. The list entry is handled separately by GetPreset and SetPreset and is not part of the
 * record. TestProjectionInPreview works on a record, so the fields have to be read before it.
 */
#include "prefs/pages/ProjectionGroup.h"

#include "app/settings/ProjectionPreset.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "platform/qt/QtBridge.h"
#include "prefs/pages/ProjectionCheck.h"
#include "prefs/sheet/PrefPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The order matches the range arrays in Show, Read and FillFromPreset; all of them have to change
// together.
const char* const RangeLabels[4] = {"Longitude min", "Longitude max", "Latitude min", "Latitude max"};

void Name(QWidget* control, const QString& text)
{
    control->setAccessibleName(CPrefPage::StripMnemonic(text));
}

// The control has to exist already, as it becomes the label's buddy and takes the label's text as
// its accessible name.
QLabel* Label(const QString& text, QWidget* control, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    Name(control, text);
    return label;
}

} // namespace

CProjectionGroup::CProjectionGroup(const QString& title, const QString& testText, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* grid = new QGridLayout(this);
    m_preset = new QComboBox(this);
    // Entries are added in table order, so a list index is also an index into ProjectionPresets.
    for (const ProjectionPreset& preset : ProjectionPresets)
        m_preset->addItem(ToQString(std::wstring(preset.name)));
    Name(m_preset, QStringLiteral("Projection preset"));
    // The longest preset names would make the group too wide for the page
    // and squeeze the labels; the open list shows them whole.
    m_preset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_preset->setMinimumContentsLength(16);
    // activated fires only when the user picks an entry, even the current one again. Setting the
    // index in code therefore does not refill the fields.
    connect(m_preset, &QComboBox::activated, this, &CProjectionGroup::presetChosen);
    grid->addWidget(m_preset, 0, 0, 1, 4);
    m_parameters = new QLineEdit(this);
    grid->addWidget(Label(QStringLiteral("Parameters"), m_parameters, this), 1, 0);
    grid->addWidget(m_parameters, 1, 1, 1, 3);
    // Two label and field pairs to a row: i = 1 puts its label at row 2, column 2 and its field in
    // column 3, and i = 2 starts row 3 at column 0.
    for (int i = 0; i < 4; ++i) {
        m_range[i] = new QLineEdit(this);
        grid->addWidget(Label(QString::fromLatin1(RangeLabels[i]), m_range[i], this), 2 + i / 2, (i % 2) * 2);
        grid->addWidget(m_range[i], 2 + i / 2, (i % 2) * 2 + 1);
    }
    m_shorelines = new QCheckBox(QStringLiteral("Shorelines"), this);
    m_graticule = new QCheckBox(QStringLiteral("Graticule"), this);
    m_test = new QPushButton(testText, this);
    m_test->setAutoDefault(false);
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_shorelines),
                                    static_cast<QAbstractButton*>(m_graticule), static_cast<QAbstractButton*>(m_test)})
        Name(button, button->text());
    connect(m_test, &QPushButton::clicked, this, &CProjectionGroup::testClicked);
    grid->addWidget(m_shorelines, 4, 0, 1, 2);
    grid->addWidget(m_graticule, 4, 2);
    grid->addWidget(m_test, 4, 3);
    // Room goes to the fields, never at the cost of the labels.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

CProjectionGroup::~CProjectionGroup() = default;

int CProjectionGroup::PresetOf(const std::wstring& parameters)
{
    int found = 0;
    // Starts at 1 because 0 is the answer for no match, and runs on after a hit so that the last
    // match wins.
    for (std::size_t i = 1; i < ProjectionPresets.size(); ++i) {
        if (ProjectionPresets[i].parameters == parameters)
            found = static_cast<int>(i);
    }
    return found;
}

int CProjectionGroup::GetPreset() const
{
    // A combo box without a selection reports -1, which becomes 0 here.
    return std::max(m_preset->currentIndex(), 0);
}

void CProjectionGroup::SetPreset(int index)
{
    // An index outside the list selects entry 0 instead of clearing the selection.
    m_preset->setCurrentIndex(index >= 0 && index < m_preset->count() ? index : 0);
}

// Leaves the preset list alone; callers set it themselves with SetPreset.
void CProjectionGroup::Show(const WorldProjection& projection)
{
    m_parameters->setText(ToQString(projection.parameters));
    const double range[4] = {projection.lonMin, projection.lonMax, projection.latMin, projection.latMax};
    for (int i = 0; i < 4; ++i)
        m_range[i]->setText(FormatDoubleField(range[i]));
    m_shorelines->setChecked(projection.shorelines);
    m_graticule->setChecked(projection.graticule);
}

bool CProjectionGroup::Read(WorldProjection& projection, QLineEdit** badField) const
{
    // All four numbers are parsed before the record is touched, so a bad last field cannot leave
    // it half updated.
    double range[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        range[i] = m_range[i]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(range[i])) {
            *badField = m_range[i];
            return false;
        }
    }
    projection.parameters = FromQString(m_parameters->text());
    projection.lonMin = range[0];
    projection.lonMax = range[1];
    projection.latMin = range[2];
    projection.latMax = range[3];
    projection.shorelines = m_shorelines->isChecked();
    projection.graticule = m_graticule->isChecked();
    return true;
}

void CProjectionGroup::FillFromPreset(int index, const WorldProjection& stored)
{
    // The stored values are the starting point, so index 0 or one outside the table keeps them.
    double range[4] = {stored.lonMin, stored.lonMax, stored.latMin, stored.latMax};
    std::wstring parameters = stored.parameters;
    if (index > 0 && index < static_cast<int>(ProjectionPresets.size())) {
        const ProjectionPreset& preset = ProjectionPresets[static_cast<std::size_t>(index)];
        parameters = preset.parameters;
        range[0] = preset.lonMin;
        range[1] = preset.lonMax;
        range[2] = preset.latMin;
        range[3] = preset.latMax;
    }
    m_parameters->setText(ToQString(parameters));
    // (+ 0.0 turns the -0 of a cut -0.5 into 0.)
    for (int i = 0; i < 4; ++i)
        m_range[i]->setText(FormatDoubleField(std::isfinite(range[i]) ? std::trunc(range[i]) + 0.0 : range[i]));
}

std::wstring TestProjectionInPreview(const WorldProjection& projection, CWorldMapCtrl& preview)
{
    // Runs before the preview is touched, so a refused projection leaves the last good map
    // standing.
    std::wstring message = CheckProjection(projection.parameters, projection.lonMin, projection.lonMax,
                                           projection.latMin, projection.latMax);
    if (!message.empty())
        return message;
    if (!preview.SetProjection(projection.parameters.c_str(), projection.lonMin, projection.lonMax, projection.latMin,
                               projection.latMax)) {
        // PROJ takes it, yet no position of the range can be shown.
        return L"Projection parameter test failed.\n\nNo part of the range can be shown in this projection.\n\n\"" +
               projection.parameters + L"\"";
    }
    // The flags are applied only once the projection is accepted, and the zoom comes last so that
    // it fits the new drawing.
    preview.ShowGraticule(projection.graticule);
    preview.ShowOutlines(projection.shorelines);
    preview.ZoomToOutlines();
    return {};
}
