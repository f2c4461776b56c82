#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class DecodedPicture;

// The pictures of files that the HTML drawer's markup names, decoded in the
// picture decoder's process (PictureChild::ReadImage), never by a reader of
// this process: the files come from outside (tips of map files, pages of
// other programs). A tip is drawn at every paint, so each file is decoded
// once as it stands, its identity being its device, inode, size and
// modification time: a file that changes is decoded again, one that does
// not is drawn from here. A picture the decoder refused is kept as refused
// too, so that a broken picture starts no process at every paint.
//
// The pictures kept take at most MaxBytes; the one drawn longest ago goes
// first. 128 MiB holds the largest picture a tip takes (4096² pixels at 4
// bytes, 64 MiB) beside others, and the small pictures tips show (icons and
// symbols of a few KB) by thousands; a picture larger than the bound is
// drawn but not kept.
class HtmlPictureCache {
public:
    static constexpr std::size_t MaxBytes = std::size_t{128} << 20;
    // The sides and file size of a picture the drawer takes: larger ones
    // are refused, the first before any pixel is decoded.
    static constexpr int MaxSide = 4096;
    static constexpr std::uint64_t MaxFileBytes = std::uint64_t{MaxSide} * MaxSide * 4 + (1u << 20);

    // The one of the program (the drawer runs on the user-interface thread;
    // the cache takes any).
    static HtmlPictureCache& Instance();

    // The picture of the file (UTF-8 path); null when there is none, or it
    // cannot be read or is refused.
    QImage Picture(const std::string& path);

    // For tests: the decodes started so far, the bytes kept, and another
    // bound (0 for MaxBytes); SetMaxBytes empties the cache.
    std::uint64_t Decodes() const;
    std::size_t Bytes() const;
    void SetMaxBytes(std::size_t bytes);

private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        std::string path;
        Identity identity;
        QImage picture; // null: refused
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>; // drawn last first

    void Keep(Entry entry);
    void Trim();

    mutable std::mutex mutex_;
    Entries entries_;
    std::unordered_map<std::string, Entries::iterator> byPath_;
    std::size_t bytes_ = 0;
    std::size_t maxBytes_ = MaxBytes;
    std::uint64_t decodes_ = 0;
};

// Decoded rows (rows bottom first, PictureChild's depths) as a picture of
// this process: a palette picture as Indexed8 with each entry's alpha, 24
// bits as RGB32, 32 bits as ARGB32. Null for another depth.
QImage ImageOfDecodedPicture(const DecodedPicture& decoded);
