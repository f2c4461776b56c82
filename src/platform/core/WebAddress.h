#pragma once

#include <string>

// Whether an address may be handed to the desktop's URL opener: only http
// and https with a host after "//", and mailto with a recipient (scheme
// compared without regard to case). Files, programs and every other scheme
// are refused: the help, the link buttons, the tip texts and the point
// links all carry text from map files or typed by the user.
bool IsWebAddress(const std::wstring& address);
