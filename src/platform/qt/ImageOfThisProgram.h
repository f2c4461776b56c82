#pragma once

#include <QImage>

class QMimeData;

// The picture that clipboard or drag data holds as an image of this process:
// one the program put there itself (QMimeData::setImageData). Null for data
// of another program, whose pictures come as the bytes of a format: Qt's
// QMimeData::imageData would decode those with Qt's readers in this process,
// and pictures from outside are decoded by the picture decoder instead
// (PictureChild::ReadImageBytes).
QImage ImageOfThisProgram(const QMimeData& data);
