#pragma once

#include "geo/model/MetaItem.h"
#include "tourtools/core/CourseBuilder.h"
#include "tourtools/core/CourseWizardProfile.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class IElevationProvider;
class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class Wpts;

// "Course Wizard - FIT/GPX/TCX File": turns one route, track or segment into
// a course file (CreateCourse) or previews the processed points. Named sets
// of the fields ("profiles") are kept in "Appearance\DlgCourseWizard"; the
// unnamed one holds the fields between runs. The project is never changed.
class CDlgCourseWizard : public QDialog {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 263;

    CDlgCourseWizard(QWidget* parent, const MetaItem& item, GeodesyMethod method, double smoothRadius,
                     IElevationProvider* elevations, Profile& profile);
    ~CDlgCourseWizard() override;

    // What the dialog asks of the program; set to the program's own
    // services by the constructor, replaceable before the run.
    std::function<std::wstring(CourseOutput output, const std::wstring& courseName)> promptSavePath;
    std::function<void(const Wpts& points)> showPreview;
    std::function<void()> showHelp;
    // The time of new point times; 0: the present time.
    std::int64_t startTime = 0;

    void setVisible(bool visible) override;
    void done(int result) override;

    // The fields' defaults; the course name and the profile stay.
    void OnDefault();
    CourseResult CreateCourse(bool preview, CourseOutput output);

    // Profiles: the combo's text at the index (empty for none), storing the
    // fields under a name, putting a stored set into the fields.
    std::wstring GetProfileNameAt(int index) const;
    bool StoreProfile(const std::wstring& name);
    bool ApplyProfile(const std::wstring& name);
    void FillProfileCombo();
    void OnProfileSelected();
    void OnAddProfile();
    void OnRemoveProfile();
    const CourseWizardProfileMap& GetProfiles() const { return m_profiles; }
    int GetCurrentProfile() const { return m_currentProfile; }

    CourseFields GetFields() const;
    QComboBox* GetProfileCombo() const { return m_profileCombo; }
    QLineEdit* GetNameEdit() const { return m_name; }

private:
    void CreateControls();
    void SetFields(const CourseFields& fields);
    void OnInitDialog();
    // Deletes the single-value keys older versions kept the fields in; the
    // fields now live in the profile list.
    void RemoveObsoleteKeys();
    void SaveOnClose();

    MetaItem m_item;
    GeodesyMethod m_method;
    double m_smoothRadius;
    IElevationProvider* m_elevations;
    Profile& m_profile;
    CourseWizardProfileMap m_profiles;
    // Stored profiles this version cannot read, kept to be stored again.
    std::vector<std::wstring> m_unreadProfiles;
    int m_currentProfile = -1;
    bool m_initialised = false;
    bool m_saved = false;

    QComboBox* m_profileCombo = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_maxPointsOn = nullptr;
    QLineEdit* m_maxPoints = nullptr;
    QCheckBox* m_maxSegmentOn = nullptr;
    QLineEdit* m_maxSegment = nullptr;
    QComboBox* m_segmentUnit = nullptr;
    QCheckBox* m_speedMode = nullptr;
    QLineEdit* m_speed = nullptr;
    QComboBox* m_speedUnit = nullptr;
    QCheckBox* m_elevationMode = nullptr;
    QCheckBox* m_closeAfterSaving = nullptr;
};
