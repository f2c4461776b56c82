#pragma once

#include <QImage>

#include <functional>
#include <string>

// The grid of parts a picture too large for one allocation is saved in:
// columns x rows parts of at most partWidth x partHeight pixels.
struct PictureParts {
    int columns = 1;
    int rows = 1;
    int partWidth = 0;
    int partHeight = 0;
};

// Plans the parts of a width x height picture: one part when canAllocate
// takes the whole; else, when split agrees (asked once), one more column
// while the parts are less tall than wide, otherwise one more row, until a
// part can be allocated. False when split refuses or no part can be.
bool PlanPictureParts(int width, int height, const std::function<bool(int width, int height)>& canAllocate,
                      const std::function<bool()>& split, PictureParts& parts);

// The file name of the part in a column and row: with more than one part
// "_%04i_%04i" (column, row) before the last "." of the file name, or at its
// end when it has none; else the path itself.
std::wstring PicturePartPath(const std::wstring& path, int column, int row, bool split);

// Writes a 24-bit picture (QImage::Format_BGR888) in the format its file
// name's extension names; a format that takes no true colour gets the
// picture reduced to 256 colours (Wu). The file is replaced only when the
// whole picture is written. False when neither can be written; cause then
// says why (no format of that extension, a format the image library cannot
// write, or the system's reason the file could not be written).
bool SavePictureFile(const QImage& picture, const std::wstring& path, std::wstring& cause);

// Runs SavePictureFile on a worker thread and waits for it, calling pump
// (the caller's message loop) about every 100 ms until it is done.
bool SavePictureFileOnWorker(QImage picture, const std::wstring& path, const std::function<void()>& pump,
                             std::wstring& cause);
