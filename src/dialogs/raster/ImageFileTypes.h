#pragma once

#include <span>
#include <string>

// A picture format the map import opens: the image library's format number
// (-1 for our own map format), its name and up to four extensions.
struct ImageFileType {
    int formatId;
    const wchar_t* name;
    const wchar_t* extensions[4];
};

// The picture formats in the order the open prompt lists them; the first
// row is our own map format.
std::span<const ImageFileType> ImageFileTypes();

// The file prompt's filter ("name|patterns|...||") over ImageFileTypes,
// all files first; our own map format only when asked for.
std::wstring BuildImageFileFilter(bool includeOwnFormat);

// The path as a picture is saved under: a file name without an extension
// gets that of the picture format the filter at the 1-based index of
// BuildImageFileFilter(false) shows, PNG's for all files (or an index that
// names no filter), as file prompts add the filter's extension.
std::wstring WithPictureExtension(const std::wstring& path, int filterIndex);

// The name of the picture format with the image library's format number;
// empty for a number no row has.
std::wstring ImageFormatName(int formatId);

// A map scale rounded to two significant digits (24,567 gives 25000);
// 0 and less stay as they are.
double RoundScaleToTwoDigits(double scale);
