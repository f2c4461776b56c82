/*
 * Turns an errno value, given directly or kept by an AtomicFile, into a sentence: strerror's text,
 * closed with a full stop if needed.
 */
#include "filters/core/WriteFailure.h"

#include "geo/base/TextConvert.h"
#include "platform/files/AtomicFile.h"

#include <cstring>

std::wstring SystemErrorReason(int error)
{
    if (error == 0)
        return std::wstring();
    std::wstring text = Utf8ToWide(std::strerror(error));
    if (!text.empty() && text.back() != L'.')
        text += L'.';
    return text;
}

std::wstring WriteFailureReason(const AtomicFile& file)
{
    return SystemErrorReason(file.GetLastErrno());
}
