#pragma once

#include "prefs/sheet/PrefPage.h"

class CColorPickerCB;
class CColourPicker;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// "Style": visual styles, map decorations, the live-position marker and the
// default colours and line styles of new items.
class CPrefStyle : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 253;
    static constexpr int TimeoutMax = 65535;

    explicit CPrefStyle(AppSettings& copy);
    ~CPrefStyle() override;

    // The drawing timeout must be a whole number from 0 to 65535.
    bool OnKillActive() override;
    void OnOK() override;

    // Shows the style values of the record.
    void LoadFrom(const AppSettings& settings);

    QLineEdit* GetTimeoutField() const { return m_timeout; }
    QComboBox* GetLineList(int i) const { return m_lines[i]; }
    // Default waypoint, route, track and routing track colour.
    CColorPickerCB* GetColourList(int i) const { return m_colours[i]; }
    CColourPicker* GetTrackerColour() const { return m_trackerColour; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    QCheckBox* m_checks[7] = {};
    QRadioButton* m_look[2] = {};
    QComboBox* m_lines[2] = {}; // default track, routing track
    CColorPickerCB* m_colours[4] = {};
    CColourPicker* m_trackerColour = nullptr;
    QLineEdit* m_timeout = nullptr;
    int m_timeoutValue = 0;
};
