#pragma once

#include "prefs/sheet/PrefPage.h"
#include "services/http/ServiceOptions.h"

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

    // The options of the settings for a kind of client, the proxy as the
    // page's fields last gave it while the sheet has the page (proxy: null
    // without it). The pages' tests of their services are made with them.
    static ServiceOptions ServiceOptionsOf(const AppSettings& settings, ServiceKind kind, const CPrefProxy* proxy);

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
