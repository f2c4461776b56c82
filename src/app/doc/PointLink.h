#pragma once

#include <string>

// Which link of a point the shell may open. A link comes from the comment of
// a point in anyone's file, so only what cannot start a program passes:
// web and mail links (http, https, ftp, mailto; "www." gets "http://" in
// front) and file links ("file:" with an absolute local path) to an existing
// regular file that is neither executable nor a desktop launcher.
//
// On success url holds what the shell is to open: the web or mail link as
// written, a file link as "file://" with the path percent-encoded. False
// (url unchanged) for any other link.
bool MakeShellLink(const std::wstring& link, std::wstring& url);
