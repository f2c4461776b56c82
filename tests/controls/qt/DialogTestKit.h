#pragma once

// Shared fixtures of the dialog tests: a profile of their own and a capture
// of the message boxes.

#include "app/profile/Profile.h"
#include "platform/qt/MessageBox.h"

#include <QTemporaryDir>
#include <string>
#include <vector>

namespace dialogtest {

// A profile in an INI file of its own, removed with the object.
struct TempProfile {
    TempProfile()
    {
        if (dir.isValid())
            ok = profile.UseIniFile((dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString());
    }

    std::wstring Get(std::wstring_view section, std::wstring_view key) const
    {
        return ProfileGetString(profile, section, key, L"<none>");
    }

    QTemporaryDir dir;
    Profile profile;
    bool ok = false;
};

// Answers every message box with Ok and records it.
class MessageBoxCapture {
public:
    MessageBoxCapture()
    {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
            shown.push_back(request);
            return MessageResult::Ok;
        });
    }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;
    ~MessageBoxCapture() { SetMessageBoxHook(m_previous); }

    std::vector<MessageBoxRequest> shown;

private:
    MessageBoxHook m_previous;
};

} // namespace dialogtest
