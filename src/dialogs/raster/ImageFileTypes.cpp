/*
 * Keeps one table of picture formats and derives from it the file prompt's filter, the extension
 * for a saved picture and the name of a format. The order of the rows is part of the contract:
 * BuildImageFileFilter lists them in that order, and WithPictureExtension counts through them
 * again to turn a filter index back into an extension. Both must therefore skip the same rows.
 */
#include "dialogs/raster/ImageFileTypes.h"

#include <cmath>

namespace {

// Extensions not given are null, which ends the list early; a row with all four has no null, so
// loops must also stop at the array's end. The first extension is the one added on saving. Moving
// a row shifts the filter indexes, while the format numbers are independent of the order.
const ImageFileType kTypes[] = {
    {-1, L"Top50 Map", {L"mpr", L"mph"}},
    {0, L"Windows or OS/2 Bitmap", {L"bmp"}},
    {21, L"Dr. Halo", {L"cut"}},
    {24, L"DirectX Surface", {L"dds"}},
    {27, L"Raw fax format CCITT G.3", {L"g3"}},
    {25, L"Graphics Interchange Format", {L"gif"}},
    {26, L"High Dynamic Range", {L"hdr"}},
    {1, L"Windows Icon", {L"ico"}},
    {5, L"IFF Interleaved Bitmap", {L"iff", L"lbm"}},
    {3, L"JPEG Network Graphics", {L"jng"}},
    {2, L"JPEG JFIF Compliant", {L"jpg", L"jif", L"jpeg", L"jpe"}},
    {4, L"C64 Koala Graphics", {L"koa"}},
    {6, L"Multiple Network Graphics", {L"mng"}},
    {7, L"Portable Bitmap (ASCII)", {L"pbm"}},
    {8, L"Portable Bitmap (RAW)", {L"pbm"}},
    {9, L"Kodak PhotoCD", {L"pcd"}},
    {10, L"Zsoft Paintbrush", {L"pcx"}},
    {11, L"Portable Graymap (ASCII)", {L"pgm"}},
    {12, L"Portable Graymap (RAW)", {L"pgm"}},
    {13, L"Portable Network Graphics", {L"png"}},
    {14, L"Portable Pixelmap (ASCII)", {L"ppm"}},
    {15, L"Portable Pixelmap (RAW)", {L"ppm"}},
    {20, L"Adobe Photoshop", {L"psd"}},
    {16, L"Sun Raster Image", {L"ras"}},
    {28, L"Silicon Graphics SGI image format", {L"sgi"}},
    {17, L"Truevision Targa", {L"tga", L"taiga"}},
    {18, L"Tagged Image File Format", {L"tif", L"tiff"}},
    {19, L"Wireless Bitmap", {L"wap", L"wbmp", L"wbm"}},
    {22, L"X11 Bitmap Format", {L"xbm"}},
    {23, L"X11 Pixmap Format", {L"xpm"}},
};

} // namespace

std::span<const ImageFileType> ImageFileTypes()
{
    return kTypes;
}

// Each row adds its name with the patterns separated by blanks, then the patterns again separated
// by semicolons. The tif row gives "Tagged Image File Format (*.tif *.tiff)|*.tif;*.tiff|".
std::wstring BuildImageFileFilter(bool includeOwnFormat)
{
    std::wstring filter = L"all files (*.*)|*.*|";
    for (const ImageFileType& type : kTypes) {
        if (type.formatId == -1 && !includeOwnFormat)
            continue;
        std::wstring shown;
        std::wstring patterns;
        for (const wchar_t* extension : type.extensions) {
            if (!extension)
                break;
            if (!shown.empty()) {
                shown += L' ';
                patterns += L';';
            }
            shown += L"*.";
            shown += extension;
            patterns += L"*.";
            patterns += extension;
        }
        filter += type.name;
        filter += L" (" + shown + L")|" + patterns + L"|";
    }
    // The last entry already ends in a bar; this second one makes the "||" that closes the filter.
    filter += L"|";
    return filter;
}

std::wstring WithPictureExtension(const std::wstring& path, int filterIndex)
{
    const std::size_t name = path.find_last_of(L'/');
    const std::size_t dot = path.find_last_of(L'.');
    // The dot counts only after the last slash and with something behind it: "maps.v2/sheet" and
    // "sheet." have no extension yet, while "sheet.bmp" is returned unchanged.
    if (dot != std::wstring::npos && (name == std::wstring::npos || dot > name) && dot + 1 < path.size())
        return path;
    // Filter 1 is all files; the picture rows follow, our own format left out.
    const wchar_t* extension = L"png";
    int index = 1;
    for (const ImageFileType& type : kTypes) {
        if (type.formatId == -1)
            continue;
        // The index is raised before it is compared, so the first picture row is filter 2: bmp is
        // 2, cut is 3, dds is 4. Index 1 or one past the last row matches nothing and leaves png.
        if (++index == filterIndex)
            extension = type.extensions[0];
    }
    // A name ending in "." gets the extension after that dot.
    std::wstring out = path;
    if (out.empty() || out.back() != L'.')
        out += L'.';
    return out + extension;
}

std::wstring ImageFormatName(int formatId)
{
    for (const ImageFileType& type : kTypes) {
        // The number -1 marks our own map format, which is not one of the image library's, so it
        // gets no name although it has a row.
        if (type.formatId == formatId && formatId != -1)
            return type.name;
    }
    return {};
}

double RoundScaleToTwoDigits(double scale)
{
    // Written as a negation so that NaN is caught as well; the logarithm below needs a positive,
    // finite number.
    if (!(scale > 0) || !std::isfinite(scale))
        return scale;
    // The unit is the place of the second digit. For 24567 the logarithm is about 4.39, which
    // gives 10^3 = 1000; 24.567 + 0.5 is cut to 25, and 25 * 1000 is 25000.
    const double unit = std::pow(10.0, std::floor(std::log10(scale)) - 1);
    return std::floor(scale / unit + 0.5) * unit;
}
