/*
 * Turns error and signal numbers into wide text through glibc's lookups, which return null for
 * numbers they do not know.
 */
#include "platform/files/SystemText.h"

#include "platform/files/PathBytes.h"

#include <cstring>

std::wstring ErrorText(int error)
{
    const char* text = ::strerrordesc_np(error);
    return text != nullptr ? PathToWide(text) : L"error " + std::to_wstring(error);
}

std::wstring SignalName(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? L"SIG" + PathToWide(name) : std::to_wstring(signal);
}
