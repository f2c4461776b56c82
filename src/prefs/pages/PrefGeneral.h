#pragma once

#include "prefs/sheet/PrefPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "General": start-up behaviour, the distance method, copying as CSV, the
// home position, snapping and the Escape key while drawing.
class CPrefGeneral : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 173;
    // The coordinates of an unset home position.
    static constexpr double UnsetHome = 1e25;

    CPrefGeneral(AppSettings& copy, const std::wstring& profileLocation);
    ~CPrefGeneral() override;

    // An empty home field unsets the home position; text that is no position
    // keeps the user on the page.
    bool OnKillActive() override;
    void OnOK() override;

    QLineEdit* GetHomeField() const { return m_home; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void OnDefaultMethod();
    void OnDefaultCsv();

    std::wstring m_profileLocation;
    double m_homeLat = 0.0;
    double m_homeLon = 0.0;
    QCheckBox* m_startup[4] = {};
    QRadioButton* m_method[3] = {};
    QCheckBox* m_csvHeader = nullptr;
    QLineEdit* m_csvSeparator = nullptr;
    QLineEdit* m_home = nullptr;
    QCheckBox* m_snap[4] = {};
    QComboBox* m_escape = nullptr;
    QLineEdit* m_location = nullptr;
};
