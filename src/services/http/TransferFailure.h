#pragma once

#include <curl/curl.h>

#include <string>

// Why a web request failed, in the words the program shows the user: "host
// not found", "no connection", "time-out", "HTTP status 503" and the like.
// code is the transfer's libcurl result, httpStatus the status the server
// answered (0 when none came).
std::wstring DescribeTransferFailure(CURLcode code, long httpStatus);

// A cause in those words as a sentence of its own, on the line after a
// message: "\nHost not found."; empty for none.
std::wstring CauseLine(const std::wstring& cause);

// What a message about a service that cannot be reached advises.
inline constexpr const wchar_t* VerifyConnectionText = L"Please verify your Internet connection and proxy settings.";

// The cause when a reply came but is not what the service sends.
inline constexpr const wchar_t* UnreadableReplyText = L"unreadable reply";

// The cause when the HTTP library itself cannot be loaded.
std::wstring DescribeMissingHttpLibrary();
