#pragma once

#include "filters/core/Filter.h"
#include "filters/photo/ExifReader.h"

#include <string>
#include <vector>

struct FIBITMAP;
class Waypoint;

// A geotagged photo as one waypoint: position, altitude and time from the
// photo's GPS tags, the name from its date, the comment from its path and
// capture time. Import only. Any image FreeImage reads is taken. It is read
// in the picture decoder's process (PictureChild), which proves it readable
// by its header where the format has one to read alone, and by decoding the
// whole picture where it has not; FreeImage never sees a JPEG's metadata
// segments. The tags come from the JPEG's EXIF block through ExifReader. A
// JPEG whose header is of the plain kind every decoder reads
// (JpegSegments::PlainHeader) is taken without starting the decoder. A
// picture the decoder fails on is refused with the cause it gives
// (DecodeFailureText) after the error's text.
class FilterJPG : public Filter {
public:
    // The waypoint symbol of a photo.
    static constexpr int PhotoSymbol = 48;

    explicit FilterJPG(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // No readable image: 2. A JPEG whose EXIF block is damaged: 4. A photo
    // without a usable position gives an empty project and success.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Refused: 6.
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // FreeImage knows the format, by content or else by the file name, and can read it.
    bool Probe(const wchar_t* path) override;
    bool CanExport() const override { return false; }
    std::unique_ptr<Filter> Clone() const override;

    // The FreeImage format of the file: by content, else by the name; -1
    // when unknown or when the path names no regular file.
    virtual int GetImageFormat(const std::wstring& path) const;
    // The image without pixels (a JPEG without its metadata segments); null
    // when the format is unknown, FreeImage cannot read it or loading fails.
    // Release it with FreeImage_Unload.
    virtual FIBITMAP* LoadHeader(const std::wstring& path) const;

    // The EXIF entries a waypoint is made of.
    struct PhotoTags {
        std::vector<ExifEntry> exif; // DateTimeOriginal, OffsetTimeOriginal
        std::vector<ExifEntry> gps;  // GPS tags 1 to 7 and 29
    };
    // The capture time: DateTimeOriginal (19 characters, "2019:07:14
    // 10:00:00") followed by OffsetTimeOriginal ("+02:00") when the photo has
    // it; empty without DateTimeOriginal.
    virtual void ReadPhotoTime(const PhotoTags& tags, std::string& text) const;
    // Fills the waypoint from the GPS tags; false without a usable latitude
    // and longitude with their references.
    virtual bool CreatePhotoWaypoint(const PhotoTags& tags, const std::wstring& path, Waypoint& point) const;

private:
    // Loads the header (the proof of a readable image) and reads the tags
    // of a JPEG, with one open of the file. Success, or the error code; on
    // OpenFailed, pictureKnown tells whether the content was a picture
    // format at all, and cause why the decoder could not read it (empty
    // when it knows no format of it).
    int ReadPhoto(const std::wstring& path, PhotoTags& tags, bool* pictureKnown = nullptr,
                  std::wstring* cause = nullptr) const;
};
