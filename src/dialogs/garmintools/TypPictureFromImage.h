#pragma once

#include "garmintools/maptools/TypImageConverter.h"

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
// bytes of a format: it is read by a bounded reader (BoundedImageReader),
// its size first, and its pixels only when it is within the importer's
// size (a larger one comes with its sides alone, all the importer needs to
// refuse it). A picture this program put there is taken as it is.
ClipboardPicture TypPictureFromClipboard(const QMimeData& data, TypPicture& picture);
