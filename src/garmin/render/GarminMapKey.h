#pragma once

#include <QImage>

#include <string>

class FreeImageLibrary;
class GarminTyp;

// The map key: a Markdown page with one table row per line, area and point
// style of the set (sample image, name, type code), the samples embedded as
// Base64 PNG data references at the end of the page. The samples are encoded
// by the image library (FreeImageLibrary::Get); without it the page says the
// library is missing.
void BuildGarminMapKey(const GarminTyp& typ, std::wstring& text);
void BuildGarminMapKey(const GarminTyp& typ, std::wstring& text, const FreeImageLibrary* images);

// The image as PNG (24 bits per pixel unless keepDepth) in standard Base64
// without line breaks; false when it could not be encoded or the image
// library is missing.
bool EncodeBitmapPngBase64(std::wstring& text, const QImage& image, bool keepDepth);
bool EncodeBitmapPngBase64(std::wstring& text, const QImage& image, bool keepDepth, const FreeImageLibrary* images);
