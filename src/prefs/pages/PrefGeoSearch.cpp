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

namespace {

constexpr const wchar_t* NoGeoNamesAccount = L"No GeoNames account defined in this settings.";

} // namespace

CPrefGeoSearch::CPrefGeoSearch(AppSettings& copy, const CPrefProxy* proxy, PlaceSearchMaker maker)
    : CPrefPage(DialogId, L"Online Search", copy), m_proxy(proxy),
      m_maker(maker ? std::move(maker) : PlaceSearchMaker(MakePlaceSearchClient)), m_nominatim(copy.SearchNominatim),
      m_geonames(copy.SearchGeonames), m_google(copy.SearchGoogleMaps), m_user(copy.SearchGeonamesUsername),
      m_key(copy.SearchGoogleMapsKey), m_timeout(copy.SearchTimeoutSecs)
{
}

CPrefGeoSearch::~CPrefGeoSearch() = default;

void CPrefGeoSearch::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Search sites"), this);
    auto* grid = new QGridLayout(group);
    const std::span<const PlaceSourceEntry> sources = PlaceSourceTable();
    auto shownName = [&](PlaceService service) {
        return ToQString(sources[static_cast<std::size_t>(service)].shownName);
    };
    m_nominatimBox = new QCheckBox(shownName(PlaceService::Nominatim), group);
    NameButton(m_nominatimBox);
    grid->addWidget(m_nominatimBox, 0, 0, 1, 2);
    auto* notice = new QLabel(QStringLiteral("Search results contain information from OpenStreetMap "
                                             "(https://www.openstreetmap.org), made available under the "
                                             "Open Database License (ODbL)."),
                              group);
    notice->setWordWrap(true);
    grid->addWidget(notice, 1, 0, 1, 2);
    m_geonamesBox = new QCheckBox(shownName(PlaceService::GeoNames), group);
    NameButton(m_geonamesBox);
    grid->addWidget(m_geonamesBox, 2, 0, 1, 2);
    m_userField = new QLineEdit(group);
    grid->addWidget(MakeLabel(QStringLiteral("&Username:"), m_userField), 3, 0);
    grid->addWidget(m_userField, 3, 1);
    m_googleBox = new QCheckBox(shownName(PlaceService::GoogleMaps), group);
    NameButton(m_googleBox);
    grid->addWidget(m_googleBox, 4, 0, 1, 2);
    m_keyField = new QLineEdit(group);
    grid->addWidget(MakeLabel(QStringLiteral("API &key:"), m_keyField), 5, 0);
    grid->addWidget(m_keyField, 5, 1);
    layout->addWidget(group);

    auto* timeoutRow = new QHBoxLayout;
    m_timeoutField = new QSpinBox(this);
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

    connect(m_nominatimBox, &QCheckBox::clicked, this, [this] { UpdateTestButton(); });
    connect(m_geonamesBox, &QCheckBox::clicked, this, [this] { OnGeoNamesClicked(); });
    connect(m_googleBox, &QCheckBox::clicked, this, [this] { OnGoogleClicked(); });
    connect(m_test, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
}

void CPrefGeoSearch::OnInitDialog()
{
    PutFields();
    // The user-name field follows its box from its first click or a
    // "Default" on; the key field from the start.
    OnGoogleClicked();
}

void CPrefGeoSearch::PutFields()
{
    m_nominatimBox->setChecked(m_nominatim);
    m_geonamesBox->setChecked(m_geonames);
    m_googleBox->setChecked(m_google);
    m_userField->setText(ToQString(m_user));
    m_keyField->setText(ToQString(m_key));
    m_timeoutField->setValue(m_timeout);
}

void CPrefGeoSearch::TakeFields()
{
    m_nominatim = m_nominatimBox->isChecked();
    m_geonames = m_geonamesBox->isChecked();
    m_google = m_googleBox->isChecked();
    m_user = FromQString(m_userField->text());
    m_key = FromQString(m_keyField->text());
    m_timeout = m_timeoutField->value();
}

void CPrefGeoSearch::OnGeoNamesClicked()
{
    TakeFields();
    m_userField->setEnabled(m_geonames);
    UpdateTestButton();
}

void CPrefGeoSearch::OnGoogleClicked()
{
    TakeFields();
    m_keyField->setEnabled(m_google);
    UpdateTestButton();
}

void CPrefGeoSearch::UpdateTestButton()
{
    TakeFields();
    m_test->setEnabled(m_nominatim || m_geonames || m_google);
}

void CPrefGeoSearch::OnDefault()
{
    const AppSettings& defaults = DefaultAppSettings();
    m_nominatim = defaults.SearchNominatim;
    m_geonames = defaults.SearchGeonames;
    m_google = defaults.SearchGoogleMaps;
    m_user = defaults.SearchGeonamesUsername;
    m_key = defaults.SearchGoogleMapsKey;
    m_timeout = defaults.SearchTimeoutSecs;
    PutFields();
    UpdateTestButton();
    OnGeoNamesClicked();
    OnGoogleClicked();
}

bool CPrefGeoSearch::OnKillActive()
{
    TakeFields();
    if (!m_nominatim && !m_geonames && !m_google)
        return Refuse(nullptr, L"At least one search site should be enabled.");
    return true;
}

void CPrefGeoSearch::OnOK()
{
    TakeFields();
    AppSettings& settings = Settings();
    settings.SearchNominatim = m_nominatim;
    settings.SearchGeonames = m_geonames;
    settings.SearchGoogleMaps = m_google;
    settings.SearchGeonamesUsername = m_user;
    settings.SearchGoogleMapsKey = m_key;
    settings.SearchTimeoutSecs = m_timeout;
}

void CPrefGeoSearch::OnTest()
{
    TakeFields();
    const AppSettings& settings = Settings();
    // The clients are set up from the page's fields and those of the Proxy
    // page, made here and asked off the window thread.
    ServiceOptions options = MakeServiceOptions(settings, ServiceKind::Places);
    options.timeoutSecs = static_cast<std::uint32_t>(std::max(0, m_timeout));
    if (m_proxy != nullptr) {
        options.proxyHost = m_proxy->GetHost();
        options.proxyUser = m_proxy->GetUser();
        options.proxyPass = m_proxy->GetPassword();
    }
    UPDialogProgress* running = nullptr;
    options.stop = [&running] { return running != nullptr && running->IsCancelled(); };
    struct ServiceTest {
        PlaceSearchClient client;
        const wchar_t* explanation = nullptr;
        bool passed = false;
    };
    std::vector<ServiceTest> tests;
    auto add = [&](PlaceService service, const std::wstring& credential, const wchar_t* explanation) {
        PlaceSearchClient client = m_maker(service, credential, settings, options);
        if (!client.search || client.requests == nullptr)
            return;
        tests.push_back({std::move(client), explanation});
    };
    if (m_nominatim)
        add(PlaceService::Nominatim, {}, nullptr);
    if (m_geonames) {
        // Without a name of the user's, the searches use the program's account.
        const std::wstring account = m_user.empty() ? settings.DefaultGeonamesUsername : m_user;
        add(PlaceService::GeoNames, account, m_user.empty() ? NoGeoNamesAccount : nullptr);
    }
    if (m_google)
        add(PlaceService::GoogleMaps, m_key, m_key.empty() ? L"No Google API key defined in this settings." : nullptr);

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
        }
    });
    if (!completed)
        return;
    std::wstring report;
    for (const ServiceTest& test : tests) {
        report += L"\"";
        report += test.client.requests->GetName();
        report += L"\"\nTest ";
        report += test.passed ? L"passed\n" : L"failed\n";
        if (!test.passed && test.explanation != nullptr) {
            report += test.explanation;
            report += L"\n";
        }
        report += L"\n";
    }
    ShowMessageBox(this, report, caption, MessageIcon::Warning, MessageButtons::Ok);
}
