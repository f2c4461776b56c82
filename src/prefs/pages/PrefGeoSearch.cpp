/*
 * Runs the "Online Search" page from a table of place sources, whose rows name their settings
 * through member pointers, so the same loops serve every source. The page's state lives in m_sites
 * and m_timeout: PutFields copies it to the controls and TakeFields copies it back, which has to
 * happen before the state is used. OnOK writes the state to the settings, while OnTest puts the
 * typed values into copies and tries the checked sites under a progress window.
 */
#include "prefs/pages/PrefGeoSearch.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/UPDialog.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "prefs/pages/PrefProxy.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <span>
#include <vector>

CPrefGeoSearch::CPrefGeoSearch(AppSettings& copy, const CPrefProxy* proxy, std::span<const PlaceSourceEntry> sources)
    : CPrefPage(DialogId, L"Online Search", copy), m_proxy(proxy), m_timeout(copy.SearchTimeoutSecs)
{
    // An empty span stands for the built-in table. m_sites keeps pointers to the rows, so a table
    // passed in has to outlive the page.
    if (sources.empty())
        sources = PlaceSourceTable();
    for (const PlaceSourceEntry& entry : sources) {
        // A pointer to member lets one loop read a different setting for each row. It is null for
        // a source without an account and must not be applied then.
        const std::wstring AppSettings::*field = entry.needsAccount ? entry.account.field : nullptr;
        m_sites.push_back({&entry, copy.*entry.enabled, field != nullptr ? copy.*field : std::wstring()});
    }
}

CPrefGeoSearch::~CPrefGeoSearch() = default;

void CPrefGeoSearch::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Search sites"), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (Site& site : m_sites) {
        const PlaceSourceEntry& entry = *site.entry;
        site.box = new QCheckBox(ToQString(entry.shownName), group);
        NameButton(site.box);
        grid->addWidget(site.box, row++, 0, 1, 2);
        if (entry.notice != nullptr) {
            auto* notice = new QLabel(ToQString(entry.notice), group);
            notice->setWordWrap(true);
            grid->addWidget(notice, row++, 0, 1, 2);
        }
        if (entry.needsAccount && entry.account.field != nullptr) {
            site.field = new QLineEdit(group);
            grid->addWidget(MakeLabel(ToQString(entry.account.label), site.field), row, 0);
            grid->addWidget(site.field, row++, 1);
        }
        // Unlike toggled, clicked is not sent by setChecked. PutFields relies on this: a handler
        // run in the middle of its loop would call TakeFields and overwrite the sites not yet
        // shown. The lambda holds a reference to the element, so m_sites must not grow or be
        // reordered from here on.
        connect(site.box, &QCheckBox::clicked, this, [this, &site] { OnSiteClicked(site); });
    }
    layout->addWidget(group);

    auto* timeoutRow = new QHBoxLayout;
    m_timeoutField = new QSpinBox(this);
    // setValue clamps to this range: a stored -5 shows as 0, and the next TakeFields makes 0 the
    // page's value.
    m_timeoutField->setRange(0, 100000);
    timeoutRow->addWidget(MakeLabel(QStringLiteral("T&imeout [sec]"), m_timeoutField));
    timeoutRow->addWidget(m_timeoutField);
    timeoutRow->addStretch(1);
    layout->addLayout(timeoutRow);

    auto* buttons = new QHBoxLayout;
    m_test = new QPushButton(QStringLiteral("&Test"), this);
    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    for (QPushButton* button : {m_test, defaults}) {
        NameButton(button);
        button->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_test);
    buttons->addWidget(defaults);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_test, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
}

void CPrefGeoSearch::OnInitDialog()
{
    // Has to come first: the calls below run TakeFields, which would replace the loaded state with
    // that of blank controls.
    PutFields();
    // An account field follows its box from its first click or a "Default"
    // on, or from the start where its row says so.
    for (Site& site : m_sites) {
        if (site.field != nullptr && site.entry->account.followsBoxAtOpening)
            OnSiteClicked(site);
    }
    UpdateTestButton();
}

void CPrefGeoSearch::PutFields()
{
    for (const Site& site : m_sites) {
        site.box->setChecked(site.checked);
        if (site.field != nullptr)
            site.field->setText(ToQString(site.account));
    }
    m_timeoutField->setValue(m_timeout);
}

void CPrefGeoSearch::TakeFields()
{
    for (Site& site : m_sites) {
        site.checked = site.box->isChecked();
        if (site.field != nullptr)
            site.account = FromQString(site.field->text());
    }
    m_timeout = m_timeoutField->value();
}

void CPrefGeoSearch::OnSiteClicked(Site& site)
{
    TakeFields();
    // Disabling the field does not clear it, so the account of an unchecked site is kept and saved
    // by OnOK.
    if (site.field != nullptr)
        site.field->setEnabled(site.checked);
    UpdateTestButton();
}

bool CPrefGeoSearch::AnyChecked() const
{
    return std::any_of(m_sites.begin(), m_sites.end(), [](const Site& site) { return site.checked; });
}

void CPrefGeoSearch::UpdateTestButton()
{
    TakeFields();
    m_test->setEnabled(AnyChecked());
}

void CPrefGeoSearch::OnDefault()
{
    const AppSettings& defaults = DefaultAppSettings();
    for (Site& site : m_sites) {
        site.checked = defaults.*site.entry->enabled;
        if (site.field != nullptr)
            site.account = defaults.*site.entry->account.field;
    }
    m_timeout = defaults.SearchTimeoutSecs;
    // The controls must show the defaults before OnSiteClicked runs, because it reads them back
    // into m_sites. It is called by hand since setChecked sends no click, and it brings the
    // account fields' enabled state in line.
    PutFields();
    for (Site& site : m_sites)
        OnSiteClicked(site);
}

bool CPrefGeoSearch::OnKillActive()
{
    TakeFields();
    if (!AnyChecked())
        return Refuse(nullptr, L"At least one search site should be enabled.");
    return true;
}

void CPrefGeoSearch::OnOK()
{
    TakeFields();
    AppSettings& settings = Settings();
    for (const Site& site : m_sites) {
        settings.*site.entry->enabled = site.checked;
        if (site.field != nullptr)
            settings.*site.entry->account.field = site.account;
    }
    settings.SearchTimeoutSecs = m_timeout;
}

void CPrefGeoSearch::OnTest()
{
    TakeFields();
    const AppSettings& settings = Settings();
    // The clients are set up from the page's fields and those of the Proxy
    // page, made here and asked off the window thread.
    AppSettings fields = settings;
    fields.SearchTimeoutSecs = m_timeout;
    ServiceOptions options = CPrefProxy::ServiceOptionsOf(fields, ServiceKind::Places, m_proxy);
    // Null until the work starts, because the clients are given their stop function before the
    // progress window exists; until then it reports no cancel.
    UPDialogProgress* running = nullptr;
    options.stop = [&running] { return running != nullptr && running->IsCancelled(); };
    struct ServiceTest {
        PlaceSearchClient client;
        const wchar_t* explanation = nullptr;
        bool passed = false;
        std::wstring cause; // why the service could not be reached or read
    };
    std::vector<ServiceTest> tests;
    for (const Site& site : m_sites) {
        if (!site.checked)
            continue;
        const PlaceSourceEntry& entry = *site.entry;
        // The credential of what is typed (without a name of the user's,
        // GeoNames searches with the program's account).
        AppSettings typed = settings;
        if (site.field != nullptr)
            typed.*entry.account.field = site.account;
        PlaceSearchClient client = entry.make(entry.credential(typed), settings, options);
        // The test and the report use both parts without checking them again, so a source lacking
        // either is left out.
        if (!client.search || client.requests == nullptr)
            continue;
        // An empty account does not prevent the test; its explanation is added to the report only
        // if the test then fails.
        const bool missing = site.field != nullptr && site.account.empty();
        tests.push_back({std::move(client), missing ? entry.account.missing : nullptr, false, {}});
    }

    // The services may take their time (or, without a time-out, never
    // answer): under a progress window whose Cancel ends the test.
    const std::wstring caption = GetTitle() + L" Test";
    const bool completed = RunCancellable(this, caption, [&](UPDialogProgress& progress) {
        running = &progress;
        for (ServiceTest& test : tests) {
            if (progress.IsCancelled())
                return;
            progress.SendText(std::wstring(L"Testing the search site\r\n\"") + test.client.requests->GetName() +
                              L"\" ...");
            test.passed = test.client.search->Test();
            if (!test.passed)
                test.cause = test.client.requests->GetFailure();
        }
    });
    // After a cancel the results gathered so far are dropped without a report.
    if (!completed)
        return;
    // A failed test with the cause "no answer" gives the quoted name, then "Test failed: no
    // answer", then the explanation if the account was empty, then a blank line. Without a cause
    // the second line ends at "failed".
    std::wstring report;
    for (const ServiceTest& test : tests) {
        report += L"\"";
        report += test.client.requests->GetName();
        report += L"\"\nTest ";
        report += test.passed ? L"passed" : L"failed";
        if (!test.cause.empty())
            report += L": " + test.cause;
        report += L"\n";
        if (!test.passed && test.explanation != nullptr) {
            report += test.explanation;
            report += L"\n";
        }
        report += L"\n";
    }
    ShowMessageBox(this, report, caption, MessageIcon::Warning, MessageButtons::Ok);
}
