#pragma once

// Every message box of the program goes through ShowMessageBox, so that the
// caption rule holds everywhere and tests can answer the boxes themselves.

#include "platform/core/MessageKinds.h"

#include <functional>
#include <string>

class QWidget;

// One message box as it is about to be shown; the caption is already final.
struct MessageBoxRequest {
    QWidget* owner = nullptr;
    std::wstring text;
    std::wstring caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageBoxHook = std::function<MessageResult(const MessageBoxRequest&)>;

// Shows a message box modal to its owner's window (or to the application
// without an owner) and returns the button chosen; closing the box counts as
// Cancel, or as Ok / No where there is no Cancel button. An empty caption
// means the application's name.
MessageResult ShowMessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption = {},
                             MessageIcon icon = MessageIcon::None, MessageButtons buttons = MessageButtons::Ok);

// While a hook is set, it answers every message box instead of the user and
// nothing is shown. Returns the hook it replaces; pass an empty one to go
// back to real message boxes. GUI thread only.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
