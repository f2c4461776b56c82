#pragma once

#include <string>
#include <string_view>

// File names on this system are bytes, not text. A path is held as wide text
// in the engines and turned back into the very same bytes for the system
// calls: valid UTF-8 decodes as usual, and each byte of an invalid sequence
// becomes the lone low surrogate U+DC80 + byte ("surrogate escape"). Valid
// UTF-8 never yields such a surrogate, so the mapping is one-to-one and
//     WideToPath(PathToWide(bytes)) == bytes
// holds for every byte string. Use these for names given to open, stat,
// rename and the like; use Utf8ToWide/WideToUtf8 for the contents of files.

std::wstring PathToWide(std::string_view bytes);

// The bytes of a path made by PathToWide. A character that no byte string
// gives (any other surrogate, a value beyond U+10FFFF) is written as the
// UTF-8 of U+FFFD, as WideToUtf8 does.
std::string WideToPath(std::wstring_view path);
