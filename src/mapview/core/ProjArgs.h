#pragma once

#include <string>
#include <string_view>
#include <vector>

// The projection parameters of an init text ("+proj=eqc +lon_0=-90 ...") as
// the argument vector the projection library takes: the text in the ANSI code
// page, cut at white space, every non-empty piece (with its leading plus sign)
// one argument.
std::vector<std::string> SplitProjArgs(std::wstring_view text);
