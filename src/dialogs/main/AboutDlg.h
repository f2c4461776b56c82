#pragma once

#include "controls/qt/ResizableDialog.h"

#include <functional>

class Profile;
class QLabel;
class QPushButton;
class QTextEdit;

// The About box: the program's version and copyright, a contact address and
// the release history, read-only in a fixed-pitch font. Its size is kept in
// the profile; it always opens centred on its owner. "EULA" and "Licensing"
// hand their commands to the main window and leave the box open.
class CAboutDlg : public CResizableDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 100;

    // sendCommand runs a command of the main window; may be empty (the two
    // buttons are then off). commandEnabled, when given, tells whether the
    // main window offers a command; a button whose command it does not offer
    // is off. The profile may be null.
    CAboutDlg(QWidget* owner, Profile* profile, std::function<void(unsigned id)> sendCommand,
              const std::function<bool(unsigned id)>& commandEnabled = {});
    ~CAboutDlg() override;

    QLabel* GetVersionLabel() const { return m_version; }
    QLabel* GetCopyrightLabel() const { return m_copyright; }
    QTextEdit* GetHistory() const { return m_history; }
    QPushButton* GetEulaButton() const { return m_eula; }
    QPushButton* GetLicensingButton() const { return m_licensing; }

protected:
    bool OnInitDialog() override;

private:
    Profile* m_profile = nullptr;
    std::function<void(unsigned)> m_sendCommand;
    QLabel* m_icon = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_copyright = nullptr;
    QLabel* m_contact = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_eula = nullptr;
    QPushButton* m_licensing = nullptr;
    QTextEdit* m_history = nullptr;
};
