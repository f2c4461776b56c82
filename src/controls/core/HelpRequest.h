#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How a window asks for help without knowing who shows it: the application
// installs the handlers at start-up (CApp::WinHelp and CApp::ShowHelpTopic);
// until then, and after it removed them, every request answers false.
//
//   RequestHelp(kHelpContextBase + 212);            // F1 or "?" of dialog 212
//   RequestHelpTopic(L"HELP_GARMIN_TYP_FILE");      // a topic by its name

// A window's help context id is this base plus its dialog template id.
constexpr std::uint32_t kHelpContextBase = 0x20000;

// The help commands the dispatcher understands.
enum HelpCommand : unsigned {
    HELP_CONTEXT = 1,     // the topic of a context id (the home topic when it has none)
    HELP_QUIT = 2,        // the caller closes: the help window is minimised
    HELP_INDEX = 3,       // the home topic
    HELP_HELPONHELP = 4,  // like HELP_CONTEXT
};

using HelpDispatcher = std::function<bool(std::uint32_t contextId, unsigned command)>;
using HelpTopicHandler = std::function<bool(const std::wstring& topic)>;

// Replace the handler; return the one replaced. Pass an empty one to remove.
// GUI thread only.
HelpDispatcher SetHelpDispatcher(HelpDispatcher dispatcher);
HelpTopicHandler SetHelpTopicHandler(HelpTopicHandler handler);

// Hand a request to the installed handler; false without one or when it
// could not show the help.
bool RequestHelp(std::uint32_t contextId, unsigned command = HELP_CONTEXT);
bool RequestHelpTopic(const std::wstring& topic);
