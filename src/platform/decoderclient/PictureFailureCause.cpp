#include "platform/decoderclient/PictureFailureCause.h"

std::wstring PictureFailureCause(DecodeResult result, const DecodeDetail& detail, const PictureHeader& header)
{
    // The library was asked by the name alone and found no such picture.
    if (result == DecodeResult::Unreadable && header.contentFormat == -1)
        return {};
    return DecodeFailureText(result, detail);
}
