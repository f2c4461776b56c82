#pragma once

#include <functional>
#include <string>

class Profile;
class QWidget;

// Work that may block for long (a picture read by the picture decoder) run
// on a thread of its own, while the window's thread goes on answering. The
// progress window (CDlgPumpProgressResizable, a moving bar and Cancel)
// shows after its delay and blocks its parent window while it is shown;
// until then the wait cursor shows, and painting, timers and posted events
// go on while the user's input waits for the window. Cancel, and a request
// to leave the event loops (the program ending), call cancel, which must
// make the work end soon. The call returns once the work has ended.
struct WorkProgress {
    QWidget* parent = nullptr;  // the window the progress window blocks
    std::wstring caption;       // its caption
    std::wstring text;          // its status text
    Profile* profile = nullptr; // where its placement is kept ("Appearance\DlgProgress")
    unsigned delayMs = 1000;    // the delay before it shows itself
};

// True when the work ran to its end without a cancel request; false too when
// it ended by an exception, which goes no further.
bool RunWithProgress(const WorkProgress& progress, const std::function<void()>& work,
                     const std::function<void()>& cancel);
