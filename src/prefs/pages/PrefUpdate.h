#pragma once

#include "app/docapi/ProgramUpdater.h"
#include "prefs/sheet/PrefPage.h"

#include <string>

class CPrefProxy;
class QLineEdit;

// "Update": the base address of the update server (empty: the built-in one)
// and a test that asks the server for the newest version.
class CPrefUpdate : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 286;

    // proxy may be null: the test then takes the proxy of the copy. factory:
    // how the test reaches the server (empty: the program's update check).
    CPrefUpdate(AppSettings& copy, const CPrefProxy* proxy, ProgramUpdaterFactory factory = {});
    ~CPrefUpdate() override;

    void OnOK() override;
    void OnTest();

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    // The field's text without white space at either end.
    std::wstring TrimmedAddress() const;

    const CPrefProxy* m_proxy;
    ProgramUpdaterFactory m_factory;
    QLineEdit* m_address = nullptr;
};
