/*
 * Opens a single help window on demand and steers it through the event loop. Topic and home
 * requests meet in ShowTopic, which makes the window if there is none and queues OnShowTopic;
 * minimising and changed content queue handlers of their own. Queued work runs later, when the
 * user may have closed the window, so each handler tests m_window again. That QPointer turns null
 * by itself once the window is destroyed, and the null makes the next request build a new one.
 * m_provider is given LoadResource as its way to the built-in resources.
 */
#include "help/qt/HelpSystem.h"

#include "controls/core/HelpRequest.h"
#include "help/core/HelpContextMap.h"
#include "help/qt/DlgHelp.h"
#include "platform/qt/QtBridge.h"

#include <QFile>
#include <QMetaObject>

CHelpSystem::CHelpSystem(std::wstring homeTopic, Profile* profile, QWidget* owner)
    : m_provider(std::move(homeTopic), &CHelpSystem::LoadResource), m_profile(profile), m_owner(owner)
{
}

// The window was given a pointer to m_provider, so it has to go here, before the members are
// destroyed. If the user has closed it already, m_window is null and the delete does nothing.
CHelpSystem::~CHelpSystem()
{
    // Nothing to wait for: the window lives on this thread.
    delete m_window.data();
}

CDlgHelp* CHelpSystem::GetWindow() const
{
    return m_window.data();
}

bool CHelpSystem::LoadResource(std::string& bytes, const std::wstring& topic, unsigned htmlId)
{
    QString path;
    if (!topic.empty()) {
        // Resource paths are case-sensitive, hence the capitals: "help__contents" becomes
        // ":/help/HELP__CONTENTS.md". A topic name takes precedence, and htmlId counts only when
        // the name is empty.
        path = QStringLiteral(":/help/") + ToQString(topic).toUpper() + QStringLiteral(".md");
    } else if (htmlId == IHelpContentProvider::kPageTemplateId) {
        path = QStringLiteral(":/help/305.html");
    } else if (htmlId == IHelpContentProvider::kStyleSheetId) {
        path = QStringLiteral(":/help/306.css");
    } else {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

bool CHelpSystem::EnsureWindow()
{
    if (m_window != nullptr)
        return true;
    auto* window = new CDlgHelp(&m_provider, m_profile, m_owner);
    // Closing destroys the window instead of hiding it, which is what resets m_window to null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_window = window;
    return true;
}

bool CHelpSystem::ShowTopic(const std::wstring& topic)
{
    // Must be read before EnsureWindow, which sets m_window.
    const bool isNew = m_window == nullptr;
    if (!EnsureWindow())
        return false;
    // A new window opens on the topic asked for, not on the home topic first.
    if (isNew && !topic.empty())
        m_window->ShowTopic(topic);
    // The topic is captured by value because the caller's string may be gone when the call runs.
    // With this object as context, Qt drops calls still pending when it is destroyed.
    QMetaObject::invokeMethod(this, [this, topic]() { OnShowTopic(topic); }, Qt::QueuedConnection);
    return true;
}

bool CHelpSystem::ShowHome()
{
    std::wstring home;
    m_provider.GetHomeTopic(home);
    return ShowTopic(home);
}

bool CHelpSystem::SetContent(const std::wstring& topic, const std::wstring& text)
{
    if (!m_provider.SetContent(topic, text))
        return false;
    PostContentChanged(topic);
    return true;
}

bool CHelpSystem::SetContentSource(const std::wstring& topic, HelpContentProvider::ContentSource make,
                                   HelpContentProvider::Made made)
{
    if (!m_provider.SetContentSource(topic, std::move(make), made))
        return false;
    PostContentChanged(topic);
    return true;
}

void CHelpSystem::PostContentChanged(const std::wstring& topic)
{
    if (m_window != nullptr)
        QMetaObject::invokeMethod(this, [this, topic]() { OnContentChanged(topic); }, Qt::QueuedConnection);
}

bool CHelpSystem::MinimizeHelp()
{
    if (m_window != nullptr)
        QMetaObject::invokeMethod(this, [this]() { OnMinimizeHelp(); }, Qt::QueuedConnection);
    return true;
}

void CHelpSystem::OnShowTopic(const std::wstring& topic)
{
    CDlgHelp* window = m_window.data();
    if (window == nullptr)
        return;
    if (!topic.empty())
        window->ShowTopic(topic);
    // show() alone would leave a minimised window minimised.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void CHelpSystem::OnContentChanged(const std::wstring& topic)
{
    if (m_window != nullptr)
        m_window->ReloadIfShown(topic);
}

void CHelpSystem::OnMinimizeHelp()
{
    if (m_window != nullptr)
        m_window->showMinimized();
}

bool CHelpSystem::Dispatch(CHelpSystem* system, std::uint32_t contextId, unsigned command)
{
    if (system == nullptr)
        return false;
    switch (command) {
    case HELP_CONTEXT:
    case HELP_HELPONHELP: {
        // Built on the first request, then only read.
        static const HelpContextMap contexts;
        std::wstring topic;
        // An id without a topic falls through to the home topic.
        if (contexts.FindTopic(topic, contextId))
            return system->ShowTopic(topic);
        return system->ShowHome();
    }
    case HELP_INDEX: return system->ShowHome();
    case HELP_QUIT: return system->MinimizeHelp();
    default: return false;
    }
}
