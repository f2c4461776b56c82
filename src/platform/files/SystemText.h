#pragma once

#include <string>

// The system's text of an error number, as the user reads it ("No such file
// or directory"); "error N" for a number it has no text for.
std::wstring ErrorText(int error);

// The name of a signal ("SIGSEGV"); its number for one without a name.
std::wstring SignalName(int signal);
