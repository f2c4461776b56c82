/*
 * Holds the proxy host, user and password in two stages. The constructor fills the member strings
 * from the settings record, OnInitDialog shows them, and TakeFields copies the edited text back
 * into them whenever the page is left or confirmed. OnOK alone writes them on to the record, so
 * ServiceOptionsOf can give other pages the newer member values before the settings change.
 */
#include "prefs/pages/PrefProxy.h"

#include "app/settings/AppSettings.h"
#include "platform/qt/QtBridge.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPrefProxy::CPrefProxy(AppSettings& copy)
    : CPrefPage(DialogId, L"Proxy", copy), m_host(copy.ProxyHost), m_user(copy.ProxyUser), m_password(copy.ProxyPass)
{
}

CPrefProxy::~CPrefProxy() = default;

ServiceOptions CPrefProxy::ServiceOptionsOf(const AppSettings& settings, ServiceKind kind, const CPrefProxy* proxy)
{
    // The three proxy strings are replaced as a set, even by empty ones, so a host cleared on the
    // page is also cleared in the options. Everything else stays as the settings gave it.
    ServiceOptions options = MakeServiceOptions(settings, kind);
    if (proxy != nullptr) {
        options.proxyHost = proxy->m_host;
        options.proxyUser = proxy->m_user;
        options.proxyPass = proxy->m_password;
    }
    return options;
}

void CPrefProxy::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Proxy server"), this);
    auto* grid = new QGridLayout(group);
    m_hostField = new QLineEdit(group);
    m_userField = new QLineEdit(group);
    m_passwordField = new QLineEdit(group);
    m_passwordField->setEchoMode(QLineEdit::Password);
    grid->addWidget(MakeLabel(QStringLiteral("&Host[:port]"), m_hostField), 0, 0);
    grid->addWidget(m_hostField, 0, 1);
    grid->addWidget(MakeLabel(QStringLiteral("&Username:"), m_userField), 1, 0);
    grid->addWidget(m_userField, 1, 1);
    grid->addWidget(MakeLabel(QStringLiteral("&Password:"), m_passwordField), 2, 0);
    grid->addWidget(m_passwordField, 2, 1);
    layout->addWidget(group);
    layout->addStretch(1);
}

void CPrefProxy::OnInitDialog()
{
    m_hostField->setText(ToQString(m_host));
    m_userField->setText(ToQString(m_user));
    m_passwordField->setText(ToQString(m_password));
}

// Reads the widgets directly, so CreateControls must have run.
void CPrefProxy::TakeFields()
{
    m_host = FromQString(m_hostField->text());
    m_user = FromQString(m_userField->text());
    m_password = FromQString(m_passwordField->text());
}

bool CPrefProxy::OnKillActive()
{
    TakeFields();
    return true;
}

void CPrefProxy::OnOK()
{
    // Taken again here so that the result does not depend on an earlier OnKillActive.
    TakeFields();
    AppSettings& settings = Settings();
    settings.ProxyHost = m_host;
    settings.ProxyUser = m_user;
    settings.ProxyPass = m_password;
}
