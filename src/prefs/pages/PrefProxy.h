#pragma once

#include "prefs/sheet/PrefPage.h"

#include <string>

class QLineEdit;

// "Proxy": the proxy host, user and password of every web request. The
// tests of the Online Search, Update and Elevation pages use the values last
// taken from its fields while the sheet is open.
class CPrefProxy : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 176;

    explicit CPrefProxy(AppSettings& copy);
    ~CPrefProxy() override;

    bool OnKillActive() override;
    void OnOK() override;

    const std::wstring& GetHost() const { return m_host; }
    const std::wstring& GetUser() const { return m_user; }
    const std::wstring& GetPassword() const { return m_password; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void TakeFields();

    std::wstring m_host;
    std::wstring m_user;
    std::wstring m_password;
    QLineEdit* m_hostField = nullptr;
    QLineEdit* m_userField = nullptr;
    QLineEdit* m_passwordField = nullptr;
};
