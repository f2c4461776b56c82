#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Menu;

// The one command table of the program: every command with its menu place,
// its prompt, its toolbar image, its default shortcuts and where the main
// window sends it. The menus, the toolbars, the built-in shortcut table, the
// command catalogue and the main window's routing are built from it.

// The menus built from the table.
constexpr unsigned kMainMenuResource = 128;
// The menu bar of the Garmin map analysis window.
constexpr unsigned kMapAnalysisMenuResource = 222;

// One default shortcut; flags 0 and key 0 mark an unused slot.
struct CommandKey {
    uint8_t flags = 0;
    uint16_t key = 0;
};

// Where the main window sends a command.
enum class CommandTarget : uint8_t {
    // The active view, then the document, the frame and the application.
    ActiveView,
    // The map view, whichever view is active.
    MapView,
};

// One row of the table, in menu order. A row with id 0 is a separator.
struct CommandInfo {
    uint16_t id = 0;
    // The menu the row belongs to; 0 for commands without a menu entry.
    unsigned menu = 0;
    // The popups above the item, joined by "/" ("&File/Recent &Documents");
    // empty for an item of the menu bar itself.
    const wchar_t* popup = L"";
    // The item text with "&" before the access key; null for separators and
    // for commands without a menu entry.
    const wchar_t* text = nullptr;
    // The status-bar text, a line feed and the tooltip.
    const wchar_t* prompt = nullptr;
    // The toolbar image, res/toolbar/<image>.png; null when the command has
    // no toolbar button.
    const char* image = nullptr;
    CommandKey keys[2] = {};
    CommandTarget target = CommandTarget::ActiveView;
};

// One entry of a built-in accelerator table.
struct AccelEntry {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};

// The toolbars of the main window in table order. View/Toolbars shows or
// hides one with the command CmdId::ViewToolbarFirst + its index.
namespace Toolbar {
enum Index : int { Main, Draw, Zoom, Navigation, Management, ReliefShading, Count };
} // namespace Toolbar

// The ids of the toolbars; the saved bar layout knows the bars by them, so
// they never change.
namespace ToolbarId {
constexpr uint16_t Main = 218;
constexpr uint16_t Draw = 213;
constexpr uint16_t Zoom = 214;
constexpr uint16_t ReliefShading = 215;
constexpr uint16_t Navigation = 216;
constexpr uint16_t Management = 217;
} // namespace ToolbarId

// One toolbar: its id, its title (the window text when it floats), whether it
// shows by default, and its buttons in order (0 stands for a separator).
struct ToolbarInfo {
    uint16_t id = 0;
    const wchar_t* title = L"";
    bool shownByDefault = false;
    std::span<const uint16_t> buttons;
};

// All rows in menu order.
std::span<const CommandInfo> GetCommandTable();
// The first row of the command; null for an unknown id or 0.
const CommandInfo* FindCommand(unsigned id);
// The prompt of the command ("status text\ntooltip"); empty when it has none.
std::wstring GetCommandPrompt(unsigned id);
// The toolbar image name of the command; null when it has none.
const char* GetCommandImage(unsigned id);

// Builds the menu of that id from the table; false (and an empty menu) for an
// unknown id.
bool LoadMenuResource(unsigned id, Menu& menu);
// The entries of a built-in accelerator table in table order; false for an
// unknown id.
bool LoadAcceleratorResource(unsigned id, std::vector<AccelEntry>& entries);

// The toolbars of the main window, Toolbar::Count of them, in Toolbar::Index order.
std::span<const ToolbarInfo> GetToolbarTable();
