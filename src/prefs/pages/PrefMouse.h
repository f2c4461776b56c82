#pragma once

#include "prefs/input/DlgShortcut.h"
#include "prefs/sheet/PrefPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Mouse Buttons": a key for each of the left, middle and right mouse
// buttons in the map pane (each switched on separately) and how moving and
// panning behave there.
class CPrefMouse : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 262;

    CPrefMouse(AppSettings& copy, KeyToShortcut keyToShortcut);
    ~CPrefMouse() override;

    void OnOK() override;

    // The controls and codes from a record (the copy or the defaults).
    void ShowSettings(const AppSettings& settings);
    // Stores flags << 16 | key for the button (0 left, 1 middle, 2 right)
    // and shows the key's text.
    void SetButtonKey(int button, uint16_t key, uint8_t flags);
    int GetButtonCode(int button) const { return m_codes[button]; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void CaptureKey(int button);

    KeyToShortcut m_keyToShortcut;
    QCheckBox* m_enabled[3] = {};
    QLineEdit* m_keys[3] = {};
    QPushButton* m_set[3] = {};
    QComboBox* m_mode = nullptr;
    int m_codes[3] = {};
};
