#pragma once

#include "garmintools/maptools/TypImageConverter.h"

#include <string>

class QImage;
class QMimeData;

// The picture of the TYP image importer from a Qt image: palette images
// keep their palette indices, all others become 32-bit values with their
// alpha.
TypPicture TypPictureFromImage(const QImage& image);

enum class ClipboardPicture {
    None,       // the clipboard holds no picture
    Unreadable, // it holds one that cannot be read
    Read,
};

// The picture on the clipboard. Another program's picture comes as the
// bytes of a format: the picture decoder reads them in its own process
// (TypPictureFile::ReadBytes), never a reader of this one; a picture larger
// than the importer's size comes with its sides alone, all the importer
// needs to refuse it. A picture this program put there is taken as it is.
// cause: why an unreadable picture could not be read, as the map import
// words it; empty when the decoder did not say (no format it knows).
ClipboardPicture TypPictureFromClipboard(const QMimeData& data, TypPicture& picture, std::wstring& cause);
