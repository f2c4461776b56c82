#pragma once

#include "platform/decoderclient/PictureChild.h"

#include <string>

// Why the picture decoder could not read a file, in the words the user is
// told (DecodeFailureText). Empty when no reader recognises the file: its
// content is of no format the image library knows, whatever its name says
// (a file named like a picture whose content is none is no picture); the
// caller words that as a file of an unknown type. Empty too for Ok and
// Cancelled. header: as the read filled it.
std::wstring PictureFailureCause(DecodeResult result, const DecodeDetail& detail, const PictureHeader& header);
