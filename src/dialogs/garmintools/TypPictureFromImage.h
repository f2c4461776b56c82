#pragma once

#include "garmintools/maptools/TypImageConverter.h"

class QImage;

// The picture of the TYP image importer from a Qt image: palette images
// keep their palette indices, all others become 32-bit values with their
// alpha.
TypPicture TypPictureFromImage(const QImage& image);
