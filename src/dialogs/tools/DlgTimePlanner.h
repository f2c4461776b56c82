#pragma once

#include "app/docapi/ToolDialogs.h"
#include "geo/model/MetaItem.h"
#include "tourtools/core/TimePlannerFields.h"

#include <QDialog>

#include <functional>

class IElevationProvider;
class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Time Planner": the start time, the flat speed, an optional speed model
// for the gradients, periodic rests and rests at points of interest. OK
// checks every field and builds the answer the document plans with; every
// close keeps the fields in "Appearance\DlgTimePlanner".
class CDlgTimePlanner : public QDialog {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 285;

    CDlgTimePlanner(QWidget* parent, const MetaItem& item, IElevationProvider* elevations, Profile& profile);
    ~CDlgTimePlanner() override;

    std::function<void()> showHelp;

    // Valid after Accepted.
    const TimePlannerAnswer& GetAnswer() const { return m_answer; }

    void setVisible(bool visible) override;
    void accept() override;
    void done(int result) override;

    void OnDefault();
    void UpdateInfo();
    TimePlannerFields GetFields() const;
    void SetFields(const TimePlannerFields& fields);
    QLineEdit* GetInfo() const { return m_info; }

private:
    void CreateControls();

    MetaItem m_item;
    IElevationProvider* m_elevations;
    Profile& m_profile;
    TimePlannerAnswer m_answer;
    bool m_initialised = false;
    bool m_saved = false;

    QLineEdit* m_start = nullptr;
    QLineEdit* m_speed = nullptr;
    QComboBox* m_speedUnit = nullptr;
    QCheckBox* m_gradient = nullptr;
    QComboBox* m_model = nullptr;
    QLineEdit* m_info = nullptr;
    QCheckBox* m_periodic = nullptr;
    QLineEdit* m_pause = nullptr;
    QLineEdit* m_distance = nullptr;
    QComboBox* m_distanceUnit = nullptr;
    QLineEdit* m_period = nullptr;
    QCheckBox* m_poi = nullptr;
    QLineEdit* m_poiPause = nullptr;
    QLineEdit* m_proximity = nullptr;
    QComboBox* m_proximityUnit = nullptr;
    QLineEdit* m_moveAtLeast = nullptr;
    QCheckBox* m_addSummary = nullptr;
    QCheckBox* m_exportAsCourse = nullptr;
};
