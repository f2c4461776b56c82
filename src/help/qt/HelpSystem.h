#pragma once

#include "help/core/HelpContentProvider.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>

class CDlgHelp;
class Profile;
class QWidget;

// The application's help: serves the topics (the program's resources under
// ":/help/", overridden by texts handed over at run time) and opens one help
// window on request. The window is created on the first request and is
// destroyed when the user closes it; the next request makes a new one.
// Requests reach the window as queued calls, so a caller inside a modal
// dialog returns at once.
class CHelpSystem : public QObject {
    Q_OBJECT

public:
    static constexpr const wchar_t* HomeTopic = L"HELP__CONTENTS";

    // profile keeps the window's size (may be null); owner places the
    // window (may be null).
    explicit CHelpSystem(std::wstring homeTopic = HomeTopic, Profile* profile = nullptr, QWidget* owner = nullptr);
    ~CHelpSystem() override;

    // Shows the topic (an empty name only brings the window up) and brings
    // the window to the front. False when no window could be made.
    bool ShowTopic(const std::wstring& topic);
    bool ShowHome();
    // Stores a run-time text under the topic's name; the window, when there
    // is one, shows it again if it is on view. Never opens the window.
    bool SetContent(const std::wstring& topic, const std::wstring& text);
    // The same with a text made when the topic is asked for, once or each
    // time (HelpContentProvider::SetContentSource).
    bool SetContentSource(const std::wstring& topic, HelpContentProvider::ContentSource make,
                          HelpContentProvider::Made made = HelpContentProvider::Made::Kept);
    // Minimises the window when there is one.
    bool MinimizeHelp();

    // The application's help dispatcher: HELP_CONTEXT and HELP_HELPONHELP
    // open the topic of a context id (the home topic for an unknown id),
    // HELP_INDEX the home topic, HELP_QUIT minimises the window. False for
    // other commands and without a help system.
    static bool Dispatch(CHelpSystem* system, std::uint32_t contextId, unsigned command);

    HelpContentProvider& GetProvider() { return m_provider; }
    // The window while it exists.
    CDlgHelp* GetWindow() const;

    // Reads ":/help/<TOPIC>.md" (the name in capitals) or the page template
    // ":/help/305.html" and style sheet ":/help/306.css".
    static bool LoadResource(std::string& bytes, const std::wstring& topic, unsigned htmlId);

private:
    bool EnsureWindow();
    void OnShowTopic(const std::wstring& topic);
    // The window, when there is one, shows the topic again if it is on view.
    void PostContentChanged(const std::wstring& topic);
    void OnContentChanged(const std::wstring& topic);
    void OnMinimizeHelp();

    HelpContentProvider m_provider;
    Profile* m_profile;
    QPointer<QWidget> m_owner;
    QPointer<CDlgHelp> m_window;
};
