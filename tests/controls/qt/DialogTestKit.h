#pragma once

// Shared fixtures of the dialog tests: a profile of their own and a capture
// of the message boxes (the one of support/qt).

#include "app/profile/Profile.h"
#include "support/qt/MessageBoxCapture.h"

#include <QTemporaryDir>
#include <string>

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

// The message boxes of the dialog tests are answered by the capture all Qt
// tests share.
using qttest::MessageBoxCapture;

} // namespace dialogtest
