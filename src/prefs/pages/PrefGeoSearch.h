#pragma once

#include "prefs/pages/WebTestMakers.h"
#include "prefs/sheet/PrefPage.h"

#include <string>

class CPrefProxy;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Online Search": the place-search services of the Geo Search pane, their
// account name and key, the request time-out, and a test of the chosen
// services through the proxy of the Proxy page.
class CPrefGeoSearch : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 192;

    // maker: how the test makes its clients (empty: the program's own).
    CPrefGeoSearch(AppSettings& copy, const CPrefProxy* proxy, PlaceSearchMaker maker = {});
    ~CPrefGeoSearch() override;

    bool OnKillActive() override;
    void OnOK() override;

    // Tests each checked service and reports in one message box.
    void OnTest();
    // "&Test" is enabled while at least one service is checked.
    void UpdateTestButton();

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void TakeFields();
    void PutFields();
    void OnGeoNamesClicked();
    void OnGoogleClicked();
    void OnDefault();

    const CPrefProxy* m_proxy;
    PlaceSearchMaker m_maker;
    bool m_nominatim;
    bool m_geonames;
    bool m_google;
    std::wstring m_user;
    std::wstring m_key;
    int m_timeout;
    QCheckBox* m_nominatimBox = nullptr;
    QCheckBox* m_geonamesBox = nullptr;
    QCheckBox* m_googleBox = nullptr;
    QLineEdit* m_userField = nullptr;
    QLineEdit* m_keyField = nullptr;
    QSpinBox* m_timeoutField = nullptr;
    QPushButton* m_test = nullptr;
};
