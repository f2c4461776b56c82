/*
 * Plans how a large picture is divided into parts, names the part files and writes a picture
 * through FreeImage. A save first encodes the whole picture in memory and only then opens the
 * output file, so a format that refuses the picture never touches the target. A refusal leads to
 * one more try with 256 colours. The worker variant runs the same save on a thread and gets its
 * result through a structure on the caller's stack, which is why it joins the thread before it
 * returns.
 */
#include "dialogs/raster/MapPictureExport.h"

#include "dialogs/raster/ImageFileTypes.h"

#include "platform/core/FreeImageLibrary.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"
#include "platform/files/SystemText.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

bool PlanPictureParts(int width, int height, const std::function<bool(int, int)>& canAllocate,
                      const std::function<bool()>& split, PictureParts& parts)
{
    parts = {1, 1, width, height};
    bool asked = false;
    // With a limit of 150000 pixels, 1000 x 600 is refused and gets a second column (500 x 600),
    // is refused again and gets a second row, and 500 x 300 fits: a grid of 2 x 2.
    while (!canAllocate(parts.partWidth, parts.partHeight)) {
        if (!asked) {
            if (!split())
                return false;
            asked = true;
        }
        // Parts of one pixel cannot shrink further, so this ends the loop when even they are
        // refused.
        if (parts.partWidth <= 1 && parts.partHeight <= 1)
            return false;
        if (parts.partHeight < parts.partWidth)
            ++parts.columns;
        else
            ++parts.rows;
        // Rounding up lets the parts cover the whole picture: a width of 1000 in 3 columns gives
        // 334, which leaves 332 for the last column.
        parts.partWidth = (width + parts.columns - 1) / parts.columns;
        parts.partHeight = (height + parts.rows - 1) / parts.rows;
    }
    return true;
}

std::wstring PicturePartPath(const std::wstring& path, int column, int row, bool split)
{
    if (!split)
        return path;
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L"_%04i_%04i", column, row);
    const std::size_t slash = path.find_last_of(L'/');
    const std::size_t dot = path.find_last_of(L'.');
    std::wstring out = path;
    // A dot before the last slash belongs to a folder: "maps.d/sheet" gets the suffix at its end,
    // while "maps.d/sheet.png" becomes "maps.d/sheet_0001_0002.png" for column 1, row 2.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        out += suffix;
    else
        out.insert(dot, suffix);
    return out;
}

namespace {

enum class Written { Done, Refused, FileFailed };

// Encodes the picture in the format into the file: Refused when the format
// does not take the picture, FileFailed (with the errno) when the file
// cannot be written.
Written WriteEncoded(const FreeImageLibrary& images, FREE_IMAGE_FORMAT format, FIBITMAP* picture,
                     const std::string& path, int& error)
{
    std::unique_ptr<FIMEMORY, decltype(images.closeMemory)> memory(images.openMemory(nullptr, 0), images.closeMemory);
    if (!memory || !images.saveToMemory(format, picture, memory.get(), 0))
        return Written::Refused;
    // The acquired data lies inside the memory stream, so the stream has to stay open until the
    // bytes are written.
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!images.acquireMemory(memory.get(), &data, &size) || !data || size == 0)
        return Written::Refused;
    AtomicFile file;
    if (file.Open(path)) {
        file.Stream().write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (file.Commit())
            return Written::Done;
    }
    // EIO stands in when no errno was recorded, so that the caller has an error to put into words.
    error = file.GetLastErrno() != 0 ? file.GetLastErrno() : EIO;
    return Written::FileFailed;
}

// The extension of the file name, with its dot; empty when it has none.
std::wstring ExtensionOf(const std::wstring& path)
{
    const std::size_t name = path.find_last_of(L'/');
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (name != std::wstring::npos && dot < name))
        return {};
    return path.substr(dot);
}

} // namespace

bool SavePictureFile(const QImage& picture, const std::wstring& path, std::wstring& cause)
{
    cause.clear();
    const FreeImageLibrary* images = FreeImageLibrary::Get();
    if (!images) {
        cause = L"The image library cannot be loaded.";
        return false;
    }
    if (picture.isNull() || picture.format() != QImage::Format_BGR888) {
        cause = L"There is no picture to save.";
        return false;
    }
    const std::string file = WideToPath(path);
    const FREE_IMAGE_FORMAT format = images->getFIFFromFilename(file.c_str());
    if (format == FIF_UNKNOWN) {
        const std::wstring extension = ExtensionOf(path);
        // A name ending in a lone dot yields "." and counts as having no extension.
        cause = extension.size() > 1 ? L"No picture format has the extension \"" + extension + L"\"."
                                     : L"The file name has no extension to name the picture format.";
        return false;
    }
    // QImage rows run top-down, 3 bytes blue, green, red: FreeImage's 24 bits.
    std::unique_ptr<FIBITMAP, decltype(images->unload)> bitmap(
        images->convertFromRawBits(const_cast<BYTE*>(picture.constBits()), picture.width(), picture.height(),
                                   static_cast<int>(picture.bytesPerLine()), 24, FI_RGBA_RED_MASK,
                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE),
        images->unload);
    if (!bitmap) {
        cause = L"There is not enough memory for the picture.";
        return false;
    }
    int error = 0;
    Written written = WriteEncoded(*images, format, bitmap.get(), file, error);
    // Only a refusal leads to the reduced copy; a file failure keeps its errno for the text below.
    // If the reduction yields no bitmap, the result stays Refused.
    if (written == Written::Refused) {
        std::unique_ptr<FIBITMAP, decltype(images->unload)> reduced(
            images->colorQuantize(bitmap.get(), FIQ_WUQUANT), images->unload);
        if (reduced)
            written = WriteEncoded(*images, format, reduced.get(), file, error);
    }
    switch (written) {
    case Written::Done: return true;
    case Written::FileFailed: cause = ErrorText(error) + L"."; break;
    case Written::Refused: {
        const std::wstring name = ImageFormatName(format);
        cause = L"The image library cannot write " + (name.empty() ? L"this format" : name) + L" pictures.";
        break;
    }
    }
    return false;
}

bool SavePictureFileOnWorker(QImage picture, const std::wstring& path, const std::function<void()>& pump,
                             std::wstring& cause)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable started;
        bool taken = false;
        std::atomic<bool> done{false};
        bool success = false;
        std::wstring cause;
    } shared;
    std::thread worker([&shared, picture = std::move(picture), path]() mutable {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.taken = true;
        }
        shared.started.notify_one();
        std::wstring failure;
        const bool success = SavePictureFile(picture, path, failure);
        // Drops this thread's hold on the pixels before completion is signalled.
        picture = QImage();
        shared.success = success;
        shared.cause = std::move(failure);
        // The release store pairs with the acquire load in the waiting loop. Success and cause are
        // plain fields, so they must be written before it.
        shared.done.store(true, std::memory_order_release);
    });
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        // The predicate covers a worker that has notified before this wait begins, as well as
        // spurious wakeups.
        shared.started.wait(lock, [&shared] { return shared.taken; });
    }
    // The pump runs on the calling thread, after each sleep; an empty one is skipped.
    while (!shared.done.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (pump)
            pump();
    }
    worker.join();
    cause = std::move(shared.cause);
    return shared.success;
}
