/*
 * Edits the address of the update server and can try it out before it is saved. OnTest builds a
 * configuration from a copy of the settings, the address in the field and the Proxy page's values,
 * has the factory make an updater from it, and runs the version check under a progress window. The
 * stored settings change in OnOK alone.
 */
#include "prefs/pages/PrefUpdate.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/UPDialog.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "prefs/pages/PrefProxy.h"
#include "prefs/pages/WebTestMakers.h"
#include "services/update/ProgramUpdater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// An empty factory is replaced by the standard one, so OnTest can call m_factory without checking
// it. A caller can pass its own to supply a different updater.
CPrefUpdate::CPrefUpdate(AppSettings& copy, const CPrefProxy* proxy, ProgramUpdaterFactory factory)
    : CPrefPage(DialogId, L"Update", copy), m_proxy(proxy),
      m_factory(factory ? std::move(factory) : MakeUpdateCheckFactory())
{
}

CPrefUpdate::~CPrefUpdate() = default;

void CPrefUpdate::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_address = new QLineEdit(this);
    auto* prompt = MakeLabel(QStringLiteral("&URL of the update server (empty for the default server):"), m_address);
    NameControl(m_address, QStringLiteral("URL"));
    layout->addWidget(prompt);
    layout->addWidget(m_address);
    auto* buttons = new QHBoxLayout;
    auto* test = new QPushButton(QStringLiteral("&Test"), this);
    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    for (QPushButton* button : {test, defaults}) {
        NameButton(button);
        button->setAutoDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(test);
    buttons->addWidget(defaults);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(test, &QPushButton::clicked, this, [this] { OnTest(); });
    // An empty field means the default server, so clearing it is all that is needed.
    connect(defaults, &QPushButton::clicked, this, [this] { m_address->clear(); });
}

void CPrefUpdate::OnInitDialog() { m_address->setText(ToQString(Settings().UpdateBaseUrl)); }

// Shared by OnOK and OnTest, so the address tested is the one that would be saved.
std::wstring CPrefUpdate::TrimmedAddress() const { return FromQString(m_address->text().trimmed()); }

void CPrefUpdate::OnOK() { Settings().UpdateBaseUrl = TrimmedAddress(); }

void CPrefUpdate::OnTest()
{
    // The updater is made from the settings as this page's address and the
    // Proxy page's fields give them.
    AppSettings fields = Settings();
    // Set on the copy, so a test leaves the sheet's settings untouched even if the user later
    // cancels.
    fields.UpdateBaseUrl = TrimmedAddress();
    const ServiceOptions options = CPrefProxy::ServiceOptionsOf(fields, ServiceKind::Update, m_proxy);
    const std::wstring caption = L"Test Update Server";
    bool passed = false;
    // If the factory returns null, the check is skipped and passed stays false, which is reported
    // as a failed test.
    if (const std::unique_ptr<IProgramUpdater> updater = m_factory(MakeProgramUpdaterConfig(fields, options))) {
        // The server may take its time: the check runs off the window
        // thread, under a progress window whose Cancel ends it.
        const bool completed = RunCancellable(this, caption, [&](UPDialogProgress& progress) {
            progress.SendText(L"Connecting to the update server ...");
            std::uint32_t newest = 0;
            std::wstring history;
            // The timeout is converted from seconds to milliseconds, 30 becoming 30000. The
            // callback lets the check notice a cancel while it runs. The version and history it
            // delivers are dropped, since the test needs just the outcome.
            passed = updater->CheckVersion(options.timeoutSecs * 1000, newest, history,
                                           [&progress] { return progress.IsCancelled(); });
        });
        // After a cancel there is no result to report, so no message appears.
        if (!completed)
            return;
    }
    ShowMessageBox(this, passed ? L"Server test passed." : L"Server test failed.", caption, MessageIcon::Warning,
                   MessageButtons::Ok);
}
