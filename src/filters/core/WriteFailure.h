#pragma once

#include <string>

class AtomicFile;

// The system's words for an errno value, as a sentence ("Permission
// denied."); empty for 0.
std::wstring SystemErrorReason(int error);

// The system's reason why a save through the file failed ("No space left on
// device."): what a filter adds to its last error when an export fails.
// Empty when the system named none.
std::wstring WriteFailureReason(const AtomicFile& file);
