/*
 * Supplies the error texts and the base state of a filter. The traits pointer starts at the shared
 * standard object, and SetDeviceTraits puts that object back when given null, so the
 * GetDeviceTraits defined here does not return a null pointer.
 */
#include "filters/core/Filter.h"

#include "filters/core/DeviceTraits.h"

const wchar_t* FilterError::GetText(int code)
{
    switch (code) {
    case Success: return L"Successfully done.";
    case FileNotFound: return L"File not found.";
    case OpenFailed: return L"Error on open file.";
    case ReadFailed: return L"Error on reading file.";
    case ParseFailed: return L"Error on parsing file.";
    case WriteFailed: return L"Error on writing file.";
    case NotSupported: return L"The selected file type is not yet supported.";
    default: return L"Unknown error.";
    }
}

Filter::Filter() : traits_(GetStandardDeviceTraits()) {}

Filter::~Filter() = default;

void Filter::SetDeviceTraits(DeviceTraits* traits)
{
    traits_ = traits ? traits : GetStandardDeviceTraits();
}

DeviceTraits* Filter::GetDeviceTraits() const
{
    return traits_;
}

int Filter::GetLastError() const
{
    return lastError_;
}
