/*
 * Builds the wizard's window, moves its values between the controls and named profiles, and hands
 * them to the free function CreateCourse, which talks back through WizardUi. Profiles are read
 * from the settings when the window is first shown, changed in m_profiles while it is open, and
 * written once when it closes. m_currentProfile is the combo row whose set the fields hold, or -1
 * for the unnamed set. Selecting or adding a profile first stores the fields under the old name,
 * so edits need no save button of their own.
 */
#include "dialogs/tools/DlgCourseWizard.h"

#include "app/profile/Profile.h"
#include "controls/core/FilePromptRules.h"
#include "controls/core/FormatText.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ControlLabel.h"
#include "controls/qt/DlgInput.h"
#include "controls/qt/FilePrompt.h"
#include "dialogs/tools/DlgMilestonesPreview.h"
#include "geo/base/StringTable.h"
#include "geo/calc/LengthUnits.h"
#include "geo/calc/SpeedUnits.h"
#include "geo/model/Wpts.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const wchar_t* const Section = L"Appearance\\DlgCourseWizard";

// Maps the states by hand because Qt numbers PartiallyChecked 1 and Checked 2, while the fields
// use 1 for checked and 2 for partial. A plain cast would swap the two in the stored profiles.
int TriState(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// The inverse of TriState. A number other than 1 or 2, such as a stored 7, unchecks the box.
void SetTriState(QCheckBox* box, int value)
{
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The answers of the run, asked in the wizard's own window.
class WizardUi : public ICourseWizardUi {
public:
    // The order of the four widgets must match the numeric values of CourseField, because
    // FieldLabel and ReportField use the enum as an index into m_fields. A new field needs an
    // entry here and a larger array.
    WizardUi(CDlgCourseWizard& dialog, QWidget* name, QWidget* maxPoints, QWidget* maxSegment, QWidget* speed)
        : m_dialog(dialog), m_fields{name, maxPoints, maxSegment, speed}
    {
    }

    std::wstring FieldLabel(CourseField field) override
    {
        return GetControlLabel(&m_dialog, m_fields[static_cast<int>(field)]);
    }
    void ShowError(const std::wstring& text) override
    {
        ShowMessageBox(&m_dialog, text, L"Error", MessageIcon::Warning, MessageButtons::Ok);
    }
    void ReportField(const wchar_t* format, CourseField field) override
    {
        ReportInvalidField(&m_dialog, format, m_fields[static_cast<int>(field)]);
    }
    // Any result other than Yes or No is passed on as Cancel, so a message box that ends in some
    // other way does not count as an answer.
    CourseAnswer AskYesNoCancel(const std::wstring& text) override
    {
        switch (ShowMessageBox(&m_dialog, text, L"Warning", MessageIcon::Warning, MessageButtons::YesNoCancel)) {
        case MessageResult::Yes:
            return CourseAnswer::Yes;
        case MessageResult::No:
            return CourseAnswer::No;
        default:
            return CourseAnswer::Cancel;
        }
    }
    bool AskOkCancel(const std::wstring& text) override
    {
        return ShowMessageBox(&m_dialog, text, L"Warning", MessageIcon::Warning, MessageButtons::OkCancel) ==
               MessageResult::Ok;
    }
    // The callback is a replaceable member and may be empty. Calling an empty std::function
    // throws, so the test comes first and an empty path stands for no choice.
    std::wstring PromptSavePath(CourseOutput output, const std::wstring& courseName) override
    {
        return m_dialog.promptSavePath ? m_dialog.promptSavePath(output, courseName) : std::wstring();
    }
    void SetCourseName(const std::wstring& name) override { m_dialog.GetNameEdit()->setText(ToQString(name)); }
    void ShowPreview(const Wpts& points) override
    {
        if (m_dialog.showPreview)
            m_dialog.showPreview(points);
    }
    void AfterElevations() override { m_dialog.activateWindow(); }
    // Qt keeps override cursors on a stack, so each BeginWait needs exactly one EndWait. A missing
    // one would leave the wait cursor on for the whole application.
    void BeginWait() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void EndWait() override { QApplication::restoreOverrideCursor(); }

private:
    CDlgCourseWizard& m_dialog;
    QWidget* m_fields[4];
};

// The profile name prompt's check.
bool ValidateProfileName(CDlgInput& input, void* data, const std::wstring& value)
{
    // The pointer is the this that OnAddProfile hands to CDlgInput. Both places must agree on the
    // type, as a cast from void* is not checked.
    const auto* wizard = static_cast<const CDlgCourseWizard*>(data);
    switch (CheckProfileName(wizard->GetProfiles(), value)) {
    case ProfileNameCheck::Empty:
        ShowMessageBox(&input, L"The profile name must not be empty.", L"Error", MessageIcon::Warning);
        return false;
    case ProfileNameCheck::OnlyWhitespace:
        ShowMessageBox(&input, L"The profile name must not solely consist of whitespace characters.", L"Error",
                       MessageIcon::Warning);
        return false;
    // OK accepts the name, and OnAddProfile then overwrites the set stored under it with the
    // present fields. Cancel refuses the name and leaves the stored set as it is.
    case ProfileNameCheck::Existing:
        return ShowMessageBox(&input, FormatText(L"The profile name '%ls' is already existent, replace?", value.c_str()),
                              L"Error", MessageIcon::Warning, MessageButtons::OkCancel) == MessageResult::Ok;
    case ProfileNameCheck::Accepted:
        break;
    }
    return true;
}

} // namespace

// The elevation provider and the settings are held by pointer and reference, not owned, so both
// must outlive the dialog. Stored profiles are not read here but on the first showing, which
// leaves the caller time to replace the callbacks.
CDlgCourseWizard::CDlgCourseWizard(QWidget* parent, const MetaItem& item, GeodesyMethod method, double smoothRadius,
                                   IElevationProvider* elevations, Profile& profile)
    : QDialog(parent), m_item(item), m_method(method), m_smoothRadius(smoothRadius), m_elevations(elevations),
      m_profile(profile)
{
    setObjectName(QStringLiteral("CourseWizard"));
    setWindowTitle(QStringLiteral("Course Wizard - FIT/GPX/TCX File"));
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    CreateControls();
    promptSavePath = [this](CourseOutput output, const std::wstring& courseName) {
        // Local to the call, so the filter starts at 1 for each prompt and the user's choice of
        // filter is not kept.
        int filterIndex = 1;
        return PromptForFileName(m_profile, false, IDS_SAVE_FILE, nullptr, courseName.c_str(),
                                 OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER,
                                 CourseFileFilter(output).c_str(), &filterIndex, this, CourseFolderKey(output), 0);
    };
    showPreview = [this](const Wpts& points) {
        CDlgMilestonesPreview preview(this, points, L"Course Preview", m_profile);
        preview.setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
        // exec blocks until the preview is closed, so the points need to live only as long as this
        // call.
        preview.exec();
    };
    showHelp = []() { RequestHelp(kHelpContextBase + DialogId); };
}

CDlgCourseWizard::~CDlgCourseWizard() = default;

// Every control has the dialog as its parent, so Qt deletes it along with the window and the
// members can be plain pointers. The numeric ids become object names, by which a control can be
// found with findChild; they have to stay unique within the dialog.
void CDlgCourseWizard::CreateControls()
{
    auto* grid = new QGridLayout(this);
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
        // would then press one of them. Turning this off keeps Enter from starting an action such
        // as a save.
        b->setAutoDefault(false);
        return b;
    };
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    auto check = [this](const char* text, int id) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QString::number(id));
        return c;
    };
    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        return c;
    };
    QPushButton* help = button("?", 9);
    auto* profileLabel = new QLabel(QStringLiteral("P&rofile"), this);
    m_profileCombo = combo(1340);
    profileLabel->setBuddy(m_profileCombo);
    QPushButton* add = button("+", 1341);
    QPushButton* remove = button("-", 1342);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::HLine);
    auto* nameLabel = new QLabel(QStringLiteral("Course &Name"), this);
    nameLabel->setObjectName(QStringLiteral("1158"));
    m_name = edit(1009);
    nameLabel->setBuddy(m_name);
    m_maxPointsOn = check("&Max Trackpoints", 1278);
    m_maxPoints = edit(1277);
    m_maxSegmentOn = check("Max Segment &Length", 1280);
    m_maxSegment = edit(1281);
    m_segmentUnit = combo(1282);
    m_speedMode = check("&Average Speed", 1279);
    // The third state is a setting of its own, carried as 2 by TriState. Without this call the
    // user could not reach it by clicking.
    m_speedMode->setTristate(true);
    m_speed = edit(1273);
    m_speedUnit = combo(1275);
    m_elevationMode = check("&Update Elevation", 1283);
    m_elevationMode->setTristate(true);
    QPushButton* defaults = button("&Default", 1053);
    QPushButton* preview = button("&Preview", 1047);
    auto* frame2 = new QFrame(this);
    frame2->setFrameShape(QFrame::HLine);
    m_closeAfterSaving = check("Close this &wizard after saving", 1343);
    QPushButton* saveFit = button("Save &FIT ...", 1336);
    QPushButton* saveGpx = button("Save &GPX ...", 1338);
    QPushButton* saveTcx = button("Save &TCX ...", 1339);
    QPushButton* doneButton = button("Done", 2);

    // Units are added in table order, so the combo's row equals the table index. GetFields returns
    // that row and the profiles store it, so reordering or filtering the entries would change the
    // unit of sets already stored. The speed units below follow the same rule.
    for (std::size_t i = 0; i < LengthUnitCount; ++i)
        m_segmentUnit->addItem(ToQString(FormatText(L"%ls (%ls)", LengthUnitTable[i].name,
                                                    LengthUnitTable[i].abbreviation)));
    for (std::size_t i = 0; i < SpeedUnitCount; ++i)
        m_speedUnit->addItem(
            ToQString(FormatText(L"%ls (%ls)", SpeedUnitTable[i].name, SpeedUnitTable[i].abbreviation)));

    grid->addWidget(profileLabel, 0, 0);
    grid->addWidget(m_profileCombo, 0, 1, 1, 2);
    auto* profileButtons = new QHBoxLayout;
    profileButtons->addWidget(add);
    profileButtons->addWidget(remove);
    profileButtons->addWidget(help);
    grid->addLayout(profileButtons, 0, 3);
    grid->addWidget(frame, 1, 0, 1, 4);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1, 1, 3);
    grid->addWidget(m_maxPointsOn, 3, 0);
    grid->addWidget(m_maxPoints, 3, 1);
    grid->addWidget(m_maxSegmentOn, 4, 0);
    grid->addWidget(m_maxSegment, 4, 1);
    grid->addWidget(m_segmentUnit, 4, 2, 1, 2);
    grid->addWidget(m_speedMode, 5, 0);
    grid->addWidget(m_speed, 5, 1);
    grid->addWidget(m_speedUnit, 5, 2, 1, 2);
    grid->addWidget(m_elevationMode, 6, 0);
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(defaults);
    middle->addWidget(preview);
    grid->addLayout(middle, 6, 1, 1, 3);
    grid->addWidget(frame2, 7, 0, 1, 4);
    grid->addWidget(m_closeAfterSaving, 8, 0, 1, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(saveFit);
    bottom->addWidget(saveGpx);
    bottom->addWidget(saveTcx);
    bottom->addStretch(1);
    bottom->addWidget(doneButton);
    grid->addLayout(bottom, 9, 0, 1, 4);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The callback is looked up at the time of the click, so one set after construction is used as
    // well.
    connect(help, &QPushButton::clicked, this, [this]() {
        if (showHelp)
            showHelp();
    });
    connect(add, &QPushButton::clicked, this, &CDlgCourseWizard::OnAddProfile);
    connect(remove, &QPushButton::clicked, this, &CDlgCourseWizard::OnRemoveProfile);
    // activated is emitted when the user picks an entry, not when code calls setCurrentIndex. With
    // currentIndexChanged, filling the combo or adding and removing rows would run
    // OnProfileSelected in the middle of those changes.
    connect(m_profileCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { OnProfileSelected(); });
    connect(defaults, &QPushButton::clicked, this, &CDlgCourseWizard::OnDefault);
    connect(preview, &QPushButton::clicked, this, [this]() { CreateCourse(true, CourseOutput::Fit); });
    connect(saveFit, &QPushButton::clicked, this, [this]() { CreateCourse(false, CourseOutput::Fit); });
    connect(saveGpx, &QPushButton::clicked, this, [this]() { CreateCourse(false, CourseOutput::Gpx); });
    connect(saveTcx, &QPushButton::clicked, this, [this]() { CreateCourse(false, CourseOutput::Tcx); });
    // Leaves through reject, as Escape does. QDialog passes that on to done, where the settings
    // are saved, so this button does not discard the edits.
    connect(doneButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Both show and exec come through here, which makes it the place for one-time set-up. The flag
// keeps a later hide and show from reloading the settings over what the user has typed.
void CDlgCourseWizard::setVisible(bool visible)
{
    if (visible && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CDlgCourseWizard::OnInitDialog()
{
    std::wstring name;
    m_item.GetDisplayName(name);
    // Must come before OnDefault, which leaves this edit alone, so the item's name is still there
    // once the other fields are set.
    m_name->setText(ToQString(name));
    // Defaults go in first because ApplyProfile below changes nothing when it finds no set, as on
    // a first run. It also checks the close box, so the stored state of that box has to be read
    // afterwards.
    OnDefault();
    RemoveObsoleteKeys();
    // Stored entries that cannot be read are written back as they stand.
    ReadCourseWizardProfiles(m_profiles, ProfileGetText(m_profile, Section, L"CourseWizardProfiles"),
                             &m_unreadProfiles);
    FillProfileCombo();
    const int stored = ProfileGetInt(m_profile, Section, L"CourseWizardProfilesCur", -1);
    // The stored row may no longer exist. With three profiles the valid rows are 0 to 2, so a
    // stored 3 becomes -1, which selects nothing and leads to the unnamed set.
    m_profileCombo->setCurrentIndex(stored >= 0 && stored < m_profileCombo->count() ? stored : -1);
    m_currentProfile = m_profileCombo->currentIndex();
    ApplyProfile(GetProfileNameAt(m_currentProfile));
    m_closeAfterSaving->setChecked(ProfileGetInt(m_profile, Section, L"CloseAfterSavingEnabled", 1) != 0);
    m_name->setFocus();
}

void CDlgCourseWizard::RemoveObsoleteKeys()
{
    static constexpr const wchar_t* ObsoleteKeys[] = {
        L"CourseType",         L"MaxTrackpointsEnabled", L"MaxTrackpoints", L"MaxSegmentLengthEnabled",
        L"MaxSegmentLength",   L"MaxSegmentLengthUnit",  L"AverageSpeedEnabled", L"AverageSpeed",
        L"AverageSpeedUnit",   L"UpdateElevationEnabled"};
    // One write for all of them.
    Profile::Batch batch(m_profile);
    for (const wchar_t* key : ObsoleteKeys)
        m_profile.DeleteProfileValue(Section, key);
}

void CDlgCourseWizard::done(int result)
{
    // Saving comes before the base call, which hides the window and emits finished, so whoever
    // handles that signal can already read the new settings.
    SaveOnClose();
    QDialog::done(result);
}

void CDlgCourseWizard::SaveOnClose()
{
    // m_saved keeps a second call of done from writing again. A dialog closed before it was ever
    // shown has not loaded its profiles, and saving then would replace the stored list with nearly
    // empty data.
    if (m_saved || !m_initialised)
        return;
    m_saved = true;
    // The fields may hold edits that are not in m_profiles yet, so they are stored before the map
    // is written out below. With no row selected the name is empty and they go to the unnamed set.
    StoreProfile(GetProfileNameAt(m_currentProfile));
    // Saves a row number, not a name. It finds the same profile in the next run because
    // OnAddProfile inserts by the same case-insensitive order that FillProfileCombo sorts by.
    ProfileWriteInt(m_profile, Section, L"CourseWizardProfilesCur", m_currentProfile);
    ProfileWriteText(m_profile, Section, L"CourseWizardProfiles", WriteCourseWizardProfiles(m_profiles, m_unreadProfiles));
    ProfileWriteInt(m_profile, Section, L"CloseAfterSavingEnabled", m_closeAfterSaving->isChecked() ? 1 : 0);
}

void CDlgCourseWizard::OnDefault()
{
    CourseFields fields;
    fields.courseName = FromQString(m_name->text());
    SetFields(fields);
    // The close box is not part of CourseFields, so SetFields does not reach it and it is reset
    // separately.
    m_closeAfterSaving->setChecked(true);
}

// Numbers are returned as the text the user typed, neither parsed nor checked. A unit is the
// combo's row, or -1 when nothing is selected.
CourseFields CDlgCourseWizard::GetFields() const
{
    CourseFields fields;
    fields.courseName = FromQString(m_name->text());
    fields.maxTrackpointsEnabled = m_maxPointsOn->isChecked() ? 1 : 0;
    fields.maxTrackpoints = FromQString(m_maxPoints->text());
    fields.maxSegmentLengthEnabled = m_maxSegmentOn->isChecked() ? 1 : 0;
    fields.maxSegmentLength = FromQString(m_maxSegment->text());
    fields.segmentLengthUnit = m_segmentUnit->currentIndex();
    fields.averageSpeedEnabled = TriState(m_speedMode);
    fields.averageSpeed = FromQString(m_speed->text());
    fields.speedUnit = m_speedUnit->currentIndex();
    fields.updateElevationEnabled = TriState(m_elevationMode);
    return fields;
}

// Does not write the course name, so loading a profile or the defaults leaves the name the user
// sees as it is.
void CDlgCourseWizard::SetFields(const CourseFields& fields)
{
    m_maxPointsOn->setChecked(fields.maxTrackpointsEnabled != 0);
    m_maxPoints->setText(ToQString(fields.maxTrackpoints));
    m_maxSegmentOn->setChecked(fields.maxSegmentLengthEnabled != 0);
    m_maxSegment->setText(ToQString(fields.maxSegmentLength));
    // Qt clears the selection when the row does not exist, so a stored unit beyond the list shows
    // as blank and GetFields then returns -1.
    m_segmentUnit->setCurrentIndex(fields.segmentLengthUnit);
    SetTriState(m_speedMode, fields.averageSpeedEnabled);
    m_speed->setText(ToQString(fields.averageSpeed));
    m_speedUnit->setCurrentIndex(fields.speedUnit);
    SetTriState(m_elevationMode, fields.updateElevationEnabled);
}

CourseResult CDlgCourseWizard::CreateCourse(bool preview, CourseOutput output)
{
    // The widgets are passed in the order of m_fields. The object lives on the stack, so the free
    // function may use it during the call but must not keep it.
    WizardUi ui(*this, m_name, m_maxPoints, m_maxSegment, m_speed);
    CourseEnvironment environment;
    environment.method = m_method;
    environment.smoothRadius = m_smoothRadius;
    environment.elevations = m_elevations;
    environment.startTime = startTime;
    // The leading :: is required, since inside the class the plain name finds this member with its
    // two parameters and hides the free function.
    const CourseResult result = ::CreateCourse(m_item, GetFields(), preview, output, environment, ui);
    // Only a result of Saved closes the window; after any other one it stays open with its fields,
    // so the user can try again. Closing by reject still stores the profiles.
    if (result == CourseResult::Saved && m_closeAfterSaving->isChecked())
        reject();
    return result;
}

std::wstring CDlgCourseWizard::GetProfileNameAt(int index) const
{
    // An index outside the list, such as the -1 of no selection, gives the empty name, which is
    // the key of the unnamed set. Callers can therefore pass m_currentProfile unchecked.
    if (index < 0 || index >= m_profileCombo->count())
        return {};
    return FromQString(m_profileCombo->itemText(index));
}

bool CDlgCourseWizard::StoreProfile(const std::wstring& name)
{
    const CourseFields fields = GetFields();
    // The subscript adds a set when the name is new and otherwise gives the existing one to be
    // overwritten. The course name is not copied, as a profile can be used for any item.
    CourseWizardProfile& profile = m_profiles[name];
    profile.name = name;
    profile.MaxTrackpointsEnabled = fields.maxTrackpointsEnabled;
    profile.MaxTrackpoints = fields.maxTrackpoints;
    profile.MaxSegmentLengthEnabled = fields.maxSegmentLengthEnabled;
    profile.MaxSegmentLength = fields.maxSegmentLength;
    profile.MaxSegmentLengthUnit = fields.segmentLengthUnit;
    profile.AverageSpeedEnabled = fields.averageSpeedEnabled;
    profile.AverageSpeed = fields.averageSpeed;
    profile.AverageSpeedUnit = fields.speedUnit;
    profile.UpdateElevationEnabled = fields.updateElevationEnabled;
    return true;
}

bool CDlgCourseWizard::ApplyProfile(const std::wstring& name)
{
    // Uses find instead of the subscript, which would add an empty set for an unknown name. When
    // nothing is found the fields keep their values and the result is false.
    const auto found = m_profiles.find(name);
    if (found == m_profiles.end())
        return false;
    const CourseWizardProfile& profile = found->second;
    CourseFields fields;
    fields.maxTrackpointsEnabled = profile.MaxTrackpointsEnabled;
    fields.maxTrackpoints = profile.MaxTrackpoints;
    fields.maxSegmentLengthEnabled = profile.MaxSegmentLengthEnabled;
    fields.maxSegmentLength = profile.MaxSegmentLength;
    fields.segmentLengthUnit = profile.MaxSegmentLengthUnit;
    fields.averageSpeedEnabled = profile.AverageSpeedEnabled;
    fields.averageSpeed = profile.AverageSpeed;
    fields.speedUnit = profile.AverageSpeedUnit;
    fields.updateElevationEnabled = profile.UpdateElevationEnabled;
    SetFields(fields);
    return true;
}

void CDlgCourseWizard::FillProfileCombo()
{
    // A sorted list: case-insensitive, as the list box shows names.
    QStringList names;
    // The unnamed set stays in the map but gets no row, so the user can neither select nor remove
    // it.
    for (const auto& entry : m_profiles)
        if (!entry.first.empty())
            names.append(ToQString(entry.first));
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_profileCombo->clear();
    m_profileCombo->addItems(names);
    // Qt selects the first row when items are added to an empty combo. Undoing that leaves the
    // choice to the caller and keeps the combo from showing a profile whose values are not in the
    // fields.
    m_profileCombo->setCurrentIndex(-1);
}

// By the time of this call the combo already shows the new row, so m_currentProfile is the one
// record of the old one. Going from row 2 to row 0 stores the fields under the name in row 2, sets
// m_currentProfile to 0 and loads that set. Updating the member first would overwrite the newly
// chosen profile with the old values.
void CDlgCourseWizard::OnProfileSelected()
{
    StoreProfile(GetProfileNameAt(m_currentProfile));
    m_currentProfile = m_profileCombo->currentIndex();
    ApplyProfile(GetProfileNameAt(m_currentProfile));
}

void CDlgCourseWizard::OnAddProfile()
{
    CDlgInput input(this, L"Create Course Profile", L"Please insert a profile name",
                    FromQString(m_profileCombo->currentText()), ValidateProfileName, this, nullptr, L"");
    if (input.exec() != QDialog::Accepted)
        return;
    const std::wstring name = input.GetValue();
    // Has to run before a row is inserted, since a new row above the current one shifts it and
    // m_currentProfile would then point at another name.
    StoreProfile(GetProfileNameAt(m_currentProfile));
    const QString text = ToQString(name);
    // MatchFixedString ignores case unless told otherwise, so typing "alps" selects an existing
    // "Alps" row instead of adding a second one.
    int index = m_profileCombo->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        // Walks past the names that sort before the new one or equal to it. With Alps, Jura and
        // Tatra in the list, "harz" passes Alps, stops at Jura and is inserted as row 1.
        index = 0;
        while (index < m_profileCombo->count() &&
               QString::compare(m_profileCombo->itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
        m_profileCombo->insertItem(index, text);
    }
    m_profileCombo->setCurrentIndex(index);
    m_currentProfile = index;
    // The fields were not changed, so the new profile starts as a copy of the values on screen.
    // Setting the row in code does not emit activated, which is why the store is done here.
    StoreProfile(name);
}

void CDlgCourseWizard::OnRemoveProfile()
{
    const int index = m_profileCombo->currentIndex();
    if (index < 0)
        return;
    // The name is read from the row, so the set must be erased before the row is removed.
    m_profiles.erase(GetProfileNameAt(index));
    m_profileCombo->removeItem(index);
    // Qt moves the selection to a neighbouring row when the current one is removed. Without this
    // line the combo would name a profile whose values are not in the fields.
    m_profileCombo->setCurrentIndex(-1);
    // The fields keep the values of the removed profile and are stored as the unnamed set at the
    // next switch or on closing. A stale row here would store them under whichever name has moved
    // into its place.
    m_currentProfile = -1;
}
