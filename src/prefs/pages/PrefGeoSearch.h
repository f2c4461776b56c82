#pragma once

#include "prefs/pages/WebTestMakers.h"
#include "prefs/sheet/PrefPage.h"

#include <span>
#include <string>
#include <vector>

class CPrefProxy;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Online Search": the place-search services of the Geo Search pane, a box
// for each row of their table and a field for the account of each that takes
// one, the request time-out, and a test of the chosen services through the
// proxy of the Proxy page.
class CPrefGeoSearch : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 192;

    // sources: the services shown and tested (empty: the program's table),
    // kept while the page lives.
    CPrefGeoSearch(AppSettings& copy, const CPrefProxy* proxy, std::span<const PlaceSourceEntry> sources = {});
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
    // A service of the table with what the page holds of it.
    struct Site {
        const PlaceSourceEntry* entry;
        bool checked;
        std::wstring account;
        QCheckBox* box = nullptr;
        QLineEdit* field = nullptr; // null for a service without an account
    };

    void TakeFields();
    void PutFields();
    // A box was clicked: its account field follows it.
    void OnSiteClicked(Site& site);
    void OnDefault();
    bool AnyChecked() const;

    const CPrefProxy* m_proxy;
    std::vector<Site> m_sites;
    int m_timeout;
    QSpinBox* m_timeoutField = nullptr;
    QPushButton* m_test = nullptr;
};
