#pragma once

// Answers the message boxes of the code under test instead of the user and
// records them, for every Qt test.

#include "platform/qt/MessageBox.h"

#include <vector>

namespace qttest {

// While it lives, no message box is shown: each is recorded in `shown` and
// answered. Restores the hook it replaced.
class MessageBoxCapture {
public:
    // Each box gets the next of the answers; the last one repeats.
    explicit MessageBoxCapture(std::vector<MessageResult> answers = {MessageResult::Ok});
    // Each box gets what the function returns; it sees the box before it is
    // recorded.
    explicit MessageBoxCapture(MessageBoxHook answer);
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;
    ~MessageBoxCapture();

    std::vector<MessageBoxRequest> shown;

private:
    MessageBoxHook m_previous;
};

} // namespace qttest
