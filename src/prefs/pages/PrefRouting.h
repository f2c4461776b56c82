#pragma once

#include "prefs/sheet/PrefPage.h"

class Profile;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Routing": the routing profile on Garmin maps; a red warning and "&More"
// appear while diagnostic functions are set.
class CPrefRouting : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 110;
    static constexpr int ProfileCount = 6;

    // The profile keeps the placement of the diagnostics window; may be null.
    CPrefRouting(AppSettings& copy, Profile* profile);
    ~CPrefRouting() override;

    void OnOK() override;

    QLabel* GetWarning() const { return m_warning; }
    QPushButton* GetMoreButton() const { return m_more; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void OnMore();

    Profile* m_profile;
    QRadioButton* m_profiles[ProfileCount] = {};
    QCheckBox* m_avoid[3] = {};
    QLabel* m_help = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_more = nullptr;
};
