#pragma once

#include "filters/core/Filter.h"

#include <string>

struct FIBITMAP;
class Waypoint;

// A geotagged photo as one waypoint: position, altitude and time from the
// photo's GPS tags, the name from its date, the comment from its path and
// capture time. Import only. Any image FreeImage reads is taken; only its
// header and metadata are loaded, never its pixels.
class FilterJPG : public Filter {
public:
    // The waypoint symbol of a photo.
    static constexpr int PhotoSymbol = 48;

    explicit FilterJPG(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // No readable image: 2. A photo without a usable position gives an
    // empty project and success.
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
    // The image without pixels; null when the format is unknown, FreeImage
    // cannot read it or loading fails. Release it with FreeImage_Unload.
    virtual FIBITMAP* LoadHeader(const std::wstring& path) const;
    // The capture time: DateTimeOriginal (19 characters, "2019:07:14
    // 10:00:00") followed by OffsetTimeOriginal ("+02:00") when the photo has
    // it; empty without DateTimeOriginal.
    virtual void ReadPhotoTime(FIBITMAP* image, std::string& text) const;
    // Fills the waypoint from the GPS tags; false without a usable latitude
    // and longitude with their references.
    virtual bool CreatePhotoWaypoint(FIBITMAP* image, const std::wstring& path, Waypoint& point) const;
};
