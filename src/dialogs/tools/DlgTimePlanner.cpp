/*
 * Collects start time, speed, gradient and rest settings for an item and has
 * ReadTimePlannerSettings check them and turn them into an answer. The values travel as one
 * TimePlannerFields: SetFields puts it into the controls and GetFields reads it back, for the
 * profile, the defaults, the info line and the final check. No second copy is kept, so the
 * controls always hold the current state. The profile is read on the first showing and written
 * once on closing. PlannerUi carries messages from the checking code back to the dialog.
 */
#include "dialogs/tools/DlgTimePlanner.h"

#include "app/profile/Profile.h"
#include "controls/core/FormatText.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ControlLabel.h"
#include "geo/calc/LengthUnits.h"
#include "geo/calc/SpeedUnits.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace {

const wchar_t* const Section = L"Appearance\\DlgTimePlanner";

// Lets the checking code report errors and ask questions without knowing the dialog's widgets. It
// owns none of the widgets it points to, and accept creates one for the length of a single check.
class PlannerUi : public ITimePlannerUi {
public:
    // The position of a widget in the list is its PlannerField value, so the caller must pass the
    // widgets in the order of that enumeration. The pointers are copied into a vector because the
    // initializer list does not outlive the call.
    PlannerUi(QWidget* dialog, std::initializer_list<QWidget*> fields) : m_dialog(dialog), m_fields(fields) {}
    void ShowError(const std::wstring& text) override
    {
        ShowMessageBox(m_dialog, text, L"Error", MessageIcon::Warning, MessageButtons::Ok);
    }
    void ReportField(const wchar_t* format, PlannerField field) override
    {
        // The index is not range-checked: each field that can be reported needs its entry in the
        // list.
        QWidget* control = m_fields[static_cast<std::size_t>(field)];
        ReportInvalidField(m_dialog, format, control);
        // The focus is moved after the report, so the user ends up in the field to be corrected.
        control->setFocus();
    }
    bool AskOkCancel(const std::wstring& text) override
    {
        // Any result other than OK counts as a refusal.
        return ShowMessageBox(m_dialog, text, L"Warning", MessageIcon::Warning, MessageButtons::OkCancel) ==
               MessageResult::Ok;
    }

private:
    QWidget* m_dialog;
    std::vector<QWidget*> m_fields;
};

// Row i of the list is entry i of LengthUnitTable. The row number is used directly as the unit in
// TimePlannerFields and in the profile, so sorting or filtering the list would change the meaning
// of stored settings.
void FillLengthUnits(QComboBox* combo)
{
    for (std::size_t i = 0; i < LengthUnitCount; ++i)
        combo->addItem(
            ToQString(FormatText(L"%ls (%ls)", LengthUnitTable[i].name, LengthUnitTable[i].abbreviation)));
}

} // namespace

// The controls exist after construction but hold no settings until the first showing. The
// elevation provider is kept as a plain pointer and passed on in accept, so it has to live at
// least until then.
CDlgTimePlanner::CDlgTimePlanner(QWidget* parent, const MetaItem& item, IElevationProvider* elevations,
                                 Profile& profile)
    : QDialog(parent), m_item(item), m_elevations(elevations), m_profile(profile)
{
    setObjectName(QStringLiteral("TimePlanner"));
    setWindowTitle(QStringLiteral("Time Planner"));
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    CreateControls();
    showHelp = []() { RequestHelp(kHelpContextBase + DialogId); };
}

CDlgTimePlanner::~CDlgTimePlanner() = default;

void CDlgTimePlanner::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        if (buddy != nullptr)
            l->setBuddy(buddy);
        return l;
    };
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        return c;
    };
    auto check = [this](const char* text, int id) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QString::number(id));
        return c;
    };
    // Created in tab order: each field's label comes right before it.
    QLabel* startLabel = label("&Start Time of Day", nullptr);
    m_start = edit(1274);
    // The label is created before its field, so it can be tied to the field only now. The tie
    // makes the label's shortcut letter move the focus into the field; the other labels follow the
    // same pattern.
    startLabel->setBuddy(m_start);
    QLabel* startHint = label("hh:mm:ss", nullptr);
    QLabel* speedLabel = label("&Average Speed", nullptr);
    m_speed = edit(1273);
    speedLabel->setBuddy(m_speed);
    m_speedUnit = combo(1275);
    m_gradient = check("C&onsider Course Gradient", 1280);
    QLabel* modelLabel = label("P&rofile", nullptr);
    m_model = combo(1276);
    modelLabel->setBuddy(m_model);
    QLabel* infoLabel = label("In&fo", nullptr);
    m_info = edit(1288);
    // The line is output only and is filled by UpdateInfo. It can still take the focus, so its
    // text can be selected and copied.
    m_info->setReadOnly(true);
    infoLabel->setBuddy(m_info);
    m_periodic = check("P&eriodic Rest", 1281);
    QLabel* pauseLabel = label("Pa&use Time", nullptr);
    m_pause = edit(1277);
    pauseLabel->setBuddy(m_pause);
    QLabel* pauseUnit = label("seconds", nullptr);
    QLabel* distanceLabel = label("by D&istance", nullptr);
    m_distance = edit(1278);
    distanceLabel->setBuddy(m_distance);
    m_distanceUnit = combo(1282);
    QLabel* periodLabel = label("b&y Time", nullptr);
    m_period = edit(1279);
    periodLabel->setBuddy(m_period);
    QLabel* periodHint = label("hh:mm:ss", nullptr);
    m_poi = check("Rest at Poi&nts of Interest", 1283);
    QLabel* poiPauseLabel = label("Pause &Time", nullptr);
    m_poiPause = edit(1284);
    poiPauseLabel->setBuddy(m_poiPause);
    QLabel* poiPauseUnit = label("seconds", nullptr);
    QLabel* proximityLabel = label("Pro&ximity", nullptr);
    m_proximity = edit(1285);
    proximityLabel->setBuddy(m_proximity);
    m_proximityUnit = combo(1286);
    QLabel* leastLabel = label("Mo&ve at least", nullptr);
    m_moveAtLeast = edit(1287);
    leastLabel->setBuddy(m_moveAtLeast);
    QLabel* leastHint = label("hh:mm:ss", nullptr);
    m_addSummary = check("Add summary to &comments", 1320);
    m_exportAsCourse = check("Ex&port as course on 'OK'", 1321);
    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    defaults->setObjectName(QStringLiteral("1053"));
    // Without this, the button would become the default while focused and Enter would press it
    // instead of OK. Cancel and help are set the same way.
    defaults->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("9"));
    help->setAutoDefault(false);

    // The lists are filled here because SetFields checks each index against the number of entries;
    // with an empty list every index would count as out of range. As with the lengths, the row
    // number is the unit's index in its table.
    for (std::size_t i = 0; i < SpeedUnitCount; ++i)
        m_speedUnit->addItem(
            ToQString(FormatText(L"%ls (%ls)", SpeedUnitTable[i].name, SpeedUnitTable[i].abbreviation)));
    for (const wchar_t* name : SpeedModelNames)
        m_model->addItem(ToQString(name));
    FillLengthUnits(m_distanceUnit);
    FillLengthUnits(m_proximityUnit);

    // The fields outside the frames and the fields in each frame line up in
    // three columns: label, field, unit.
    int labelWidth = 0;
    // Each grid sizes its columns on its own, so the widest label sets a common minimum for all of
    // them. Labels 60, 95 and 80 pixels wide would give 95 everywhere.
    for (const QLabel* l : {startLabel, speedLabel, modelLabel, infoLabel, pauseLabel, distanceLabel, periodLabel,
                            poiPauseLabel, proximityLabel, leastLabel})
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    // The width is captured by value, so it must be final before this point. Only the middle
    // column stretches, which leaves extra width to the fields.
    auto columns = [labelWidth](QGridLayout* g) {
        g->setColumnMinimumWidth(0, labelWidth);
        g->setColumnStretch(1, 1);
    };
    auto* fields = new QGridLayout;
    columns(fields);
    fields->addWidget(startLabel, 0, 0);
    fields->addWidget(m_start, 0, 1);
    fields->addWidget(startHint, 0, 2);
    fields->addWidget(speedLabel, 1, 0);
    fields->addWidget(m_speed, 1, 1);
    fields->addWidget(m_speedUnit, 1, 2);
    layout->addLayout(fields);

    // A frame of rows: a box heading it, then label, field and unit per row.
    struct Row {
        QWidget* label;
        QWidget* field;
        QWidget* unit; // none: the field spans both columns
    };
    // Adds one framed group to the dialog. The box takes row 0 across all three columns and the
    // entries follow from row 1, so the gradient frame has its model in row 1 and its info in row
    // 2. Placing a widget in the group's layout also makes the group its parent.
    auto frame = [this, layout, &columns](QCheckBox* box, std::initializer_list<Row> rows) {
        auto* group = new QGroupBox(this);
        auto* g = new QGridLayout(group);
        columns(g);
        int row = 0;
        g->addWidget(box, row++, 0, 1, 3);
        for (const Row& r : rows) {
            g->addWidget(r.label, row, 0);
            if (r.unit != nullptr) {
                g->addWidget(r.field, row, 1);
                g->addWidget(r.unit, row, 2);
            } else {
                g->addWidget(r.field, row, 1, 1, 2);
            }
            ++row;
        }
        layout->addWidget(group);
    };
    frame(m_gradient, {{modelLabel, m_model, nullptr}, {infoLabel, m_info, nullptr}});
    frame(m_periodic, {{pauseLabel, m_pause, pauseUnit},
                       {distanceLabel, m_distance, m_distanceUnit},
                       {periodLabel, m_period, periodHint}});
    frame(m_poi, {{poiPauseLabel, m_poiPause, poiPauseUnit},
                  {proximityLabel, m_proximity, m_proximityUnit},
                  {leastLabel, m_moveAtLeast, leastHint}});
    auto* options = new QGroupBox(this);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_addSummary);
    optionsLayout->addWidget(m_exportAsCourse);
    layout->addWidget(options);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // Moving the fields into their frames changed the focus chain: Tab walks
    // the fields in the order they are read.
    QWidget* const tabOrder[] = {m_start,    m_speed,     m_speedUnit,     m_gradient,    m_model,    m_info,
                                 m_periodic, m_pause,     m_distance,      m_distanceUnit, m_period,  m_poi,
                                 m_poiPause, m_proximity, m_proximityUnit, m_moveAtLeast, m_addSummary,
                                 m_exportAsCourse,        defaults,        ok,            cancel,     help};
    // Each call places one widget right after its predecessor, so the pairs are set from front to
    // back: m_start before m_speed, then m_speed before m_speedUnit. The loop starts at 1 because
    // the first entry has no predecessor.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(defaults, &QPushButton::clicked, this, &CDlgTimePlanner::OnDefault);
    connect(ok, &QPushButton::clicked, this, &CDlgTimePlanner::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgTimePlanner::reject);
    connect(help, &QPushButton::clicked, this, [this]() {
        if (showHelp)
            showHelp();
    });
    // textChanged also fires when SetFields changes the speed, at a moment when the unit and the
    // model still have their old values. The lists use activated, which fires only for a choice by
    // the user. Code that calls SetFields therefore has to call UpdateInfo afterwards to get a
    // line that fits all the values.
    connect(m_speed, &QLineEdit::textChanged, this, [this]() { UpdateInfo(); });
    connect(m_speedUnit, QOverload<int>::of(&QComboBox::activated), this, [this](int) { UpdateInfo(); });
    connect(m_model, QOverload<int>::of(&QComboBox::activated), this, [this](int) { UpdateInfo(); });
}

void CDlgTimePlanner::setVisible(bool visible)
{
    // Loading happens once, before the dialog appears. A later hide and show leaves the user's
    // entries alone.
    if (visible && !m_initialised) {
        m_initialised = true;
        // A default-constructed set supplies the fallback for each key, so a first run without
        // stored settings shows the same values as the Default button.
        TimePlannerFields f;
        auto text = [this](const wchar_t* key, const std::wstring& fallback) {
            return ProfileGetString(m_profile, Section, key, fallback);
        };
        auto number = [this](const wchar_t* key, int fallback) { return ProfileGetInt(m_profile, Section, key, fallback); };
        // The keys must match those written in done. Changing one in a single place would make
        // that field return to its default at every start. Some differ from the field they hold,
        // such as "EquivalentFlatDistanceProfile" for the speed model.
        f.startTime = text(L"StartTime", f.startTime);
        f.averageSpeed = text(L"AverageSpeed", f.averageSpeed);
        f.speedUnit = number(L"AverageSpeedUnit", f.speedUnit);
        f.gradient = number(L"EquivalentFlatDistanceEnabled", f.gradient);
        f.speedModel = number(L"EquivalentFlatDistanceProfile", f.speedModel);
        f.periodic = number(L"ExtraTimeEnabled", f.periodic);
        f.periodicPause = text(L"ExtraTime", f.periodicPause);
        f.periodicDistance = text(L"ExtraTimeDistance", f.periodicDistance);
        f.distanceUnit = number(L"ExtraTimeDistanceUnit", f.distanceUnit);
        f.periodicTime = text(L"ExtraTimePeriod", f.periodicTime);
        f.poi = number(L"ExtraTimePoiEnabled", f.poi);
        f.poiPause = text(L"ExtraTimePoi", f.poiPause);
        f.proximity = text(L"ExtraTimePoiProximity", f.proximity);
        f.proximityUnit = number(L"ExtraTimePoiProximityUnit", f.proximityUnit);
        f.moveAtLeast = text(L"ExtraTimePoiMinperiod", f.moveAtLeast);
        f.addSummary = number(L"AddHint", f.addSummary);
        f.exportAsCourse = number(L"InvokeCourseWizard", f.exportAsCourse);
        // Stored numbers are passed on unchecked; SetFields replaces a list index that is out of
        // range.
        SetFields(f);
        UpdateInfo();
    }
    QDialog::setVisible(visible);
}

// Changes only the controls. The profile gets the defaults when the dialog closes, whichever
// button closes it.
void CDlgTimePlanner::OnDefault()
{
    SetFields(TimePlannerFields{});
    UpdateInfo();
}

// Reads all controls afresh on each call, so it needs no state of its own. The speed is passed on
// as typed, which may be empty or half-finished while the user is editing.
void CDlgTimePlanner::UpdateInfo() { m_info->setText(ToQString(PlannerPowerInfo(GetFields()))); }

// Returns the entries as they stand, without checking them: texts as typed, boxes as 1 or 0, and
// lists as a row number, or -1 when nothing is selected. Checking is left to accept.
TimePlannerFields CDlgTimePlanner::GetFields() const
{
    TimePlannerFields f;
    f.startTime = FromQString(m_start->text());
    f.averageSpeed = FromQString(m_speed->text());
    f.speedUnit = m_speedUnit->currentIndex();
    f.gradient = m_gradient->isChecked() ? 1 : 0;
    f.speedModel = m_model->currentIndex();
    f.periodic = m_periodic->isChecked() ? 1 : 0;
    f.periodicPause = FromQString(m_pause->text());
    f.periodicDistance = FromQString(m_distance->text());
    f.distanceUnit = m_distanceUnit->currentIndex();
    f.periodicTime = FromQString(m_period->text());
    f.poi = m_poi->isChecked() ? 1 : 0;
    f.poiPause = FromQString(m_poiPause->text());
    f.proximity = FromQString(m_proximity->text());
    f.proximityUnit = m_proximityUnit->currentIndex();
    f.moveAtLeast = FromQString(m_moveAtLeast->text());
    f.addSummary = m_addSummary->isChecked() ? 1 : 0;
    f.exportAsCourse = m_exportAsCourse->isChecked() ? 1 : 0;
    return f;
}

// The counterpart of GetFields: a field added to one needs its line in the other, or its value is
// lost between two runs.
void CDlgTimePlanner::SetFields(const TimePlannerFields& f)
{
    m_start->setText(ToQString(f.startTime));
    m_speed->setText(ToQString(f.averageSpeed));
    // An index outside the list falls back to a fixed row, so there is a selection even after a
    // damaged profile entry. With six units, a stored 6 fails the comparison with the count and
    // row 3 is chosen; so does -1. The model falls back to row 0 and the two length units to row
    // 1.
    m_speedUnit->setCurrentIndex(f.speedUnit >= 0 && f.speedUnit < m_speedUnit->count() ? f.speedUnit : 3);
    m_gradient->setChecked(f.gradient != 0);
    m_model->setCurrentIndex(f.speedModel >= 0 && f.speedModel < m_model->count() ? f.speedModel : 0);
    m_periodic->setChecked(f.periodic != 0);
    m_pause->setText(ToQString(f.periodicPause));
    m_distance->setText(ToQString(f.periodicDistance));
    m_distanceUnit->setCurrentIndex(f.distanceUnit >= 0 && f.distanceUnit < m_distanceUnit->count() ? f.distanceUnit
                                                                                                       : 1);
    m_period->setText(ToQString(f.periodicTime));
    m_poi->setChecked(f.poi != 0);
    m_poiPause->setText(ToQString(f.poiPause));
    m_proximity->setText(ToQString(f.proximity));
    m_proximityUnit->setCurrentIndex(
        f.proximityUnit >= 0 && f.proximityUnit < m_proximityUnit->count() ? f.proximityUnit : 1);
    m_moveAtLeast->setText(ToQString(f.moveAtLeast));
    m_addSummary->setChecked(f.addSummary != 0);
    m_exportAsCourse->setChecked(f.exportAsCourse != 0);
}

void CDlgTimePlanner::accept()
{
    // The order follows PlannerField: a report for value 0 leads to the start time and one for
    // value 7 to the minimum moving time. Only the text fields are listed.
    PlannerUi ui(this, {m_start, m_speed, m_pause, m_distance, m_period, m_poiPause, m_proximity, m_moveAtLeast});
    TimePlannerAnswer answer;
    // The result is built in a local answer. If the check fails, the dialog stays open and
    // m_answer keeps its former content.
    if (!ReadTimePlannerSettings(m_item, GetFields(), m_elevations, ui, answer))
        return;
    m_answer.settings.Assign(answer.settings);
    m_answer.obtainElevations = answer.obtainElevations;
    m_answer.exportAsCourse = answer.exportAsCourse;
    QDialog::accept();
}

// Stores the settings on every way out. The controls are read at this moment, so entries are kept
// even after Cancel, and even if they would not pass the check in accept.
void CDlgTimePlanner::done(int result)
{
    // A dialog that was never shown has empty controls, and writing them would wipe the stored
    // settings. The second flag prevents another write if done is called again.
    if (!m_saved && m_initialised) {
        m_saved = true;
        const TimePlannerFields f = GetFields();
        auto text = [this](const wchar_t* key, const std::wstring& value) {
            ProfileWriteString(m_profile, Section, key, value);
        };
        auto number = [this](const wchar_t* key, int value) { ProfileWriteInt(m_profile, Section, key, value); };
        text(L"StartTime", f.startTime);
        text(L"AverageSpeed", f.averageSpeed);
        number(L"AverageSpeedUnit", f.speedUnit);
        number(L"EquivalentFlatDistanceEnabled", f.gradient);
        number(L"EquivalentFlatDistanceProfile", f.speedModel);
        number(L"ExtraTimeEnabled", f.periodic);
        text(L"ExtraTime", f.periodicPause);
        text(L"ExtraTimeDistance", f.periodicDistance);
        number(L"ExtraTimeDistanceUnit", f.distanceUnit);
        text(L"ExtraTimePeriod", f.periodicTime);
        number(L"ExtraTimePoiEnabled", f.poi);
        text(L"ExtraTimePoi", f.poiPause);
        text(L"ExtraTimePoiProximity", f.proximity);
        number(L"ExtraTimePoiProximityUnit", f.proximityUnit);
        text(L"ExtraTimePoiMinperiod", f.moveAtLeast);
        number(L"AddHint", f.addSummary);
        number(L"InvokeCourseWizard", f.exportAsCourse);
    }
    // The base call comes last: it hides the dialog and emits the finished signals, so the profile
    // is already up to date when a receiver runs.
    QDialog::done(result);
}
