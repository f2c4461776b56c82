// The photo filter's readers on any bytes. The first byte chooses what is
// read: 0 the EXIF reader on a TIFF block, 1 the JPEG segment scan and the
// EXIF reader on the block it finds, 2 the whole photo import of a file that
// starts as a JPEG does (the image library then sees the scanned file), 3
// the whole photo import of the bytes as they are, a picture of any format
// (read by the picture decoder, whose faults end its own process only). The
// readers stay inside their bytes (the sanitizers watch), and what they
// answer is consistent with those bytes.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "filters/photo/ExifReader.h"
#include "filters/photo/FilterJPG.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/core/FreeImageLibrary.h"
#include "platform/picturebytes/JpegSegments.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#ifdef KV_PICTURE_DECODER
// Pictures other than plain JPEGs go to the picture decoder of this build.
const int decoderNamed = ::setenv("KV_PICTURE_DECODER", KV_PICTURE_DECODER, 0);
#endif

void ReadBlock(std::string_view tiff)
{
    ExifReader reader({0x9003, 0x9011}, {1, 2, 3, 4, 5, 6, 7, 29});
    if (!reader.Read(tiff)) {
        KV_FUZZ_CHECK(reader.ExifEntries().empty() && reader.GpsEntries().empty());
        KV_FUZZ_CHECK(reader.Offset() <= tiff.size());
        return;
    }
    for (const auto* entries : {&reader.ExifEntries(), &reader.GpsEntries()}) {
        for (const ExifEntry& entry : *entries) {
            KV_FUZZ_CHECK(ExifReader::TypeSize(entry.type) != 0);
            KV_FUZZ_CHECK(entry.value.size() == std::uint64_t{entry.count} * ExifReader::TypeSize(entry.type));
            KV_FUZZ_CHECK(entry.value.size() <= tiff.size());
        }
    }
}

void ScanJpeg(std::string_view file)
{
    JpegSegments segments;
    const auto read = [file](std::uint64_t offset, void* out, std::size_t length) -> std::size_t {
        if (offset >= file.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(length, file.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, file.data() + offset, n);
        return n;
    };
    if (!segments.Scan(file.size(), read)) {
        KV_FUZZ_CHECK(segments.Kept().empty());
        return;
    }
    // The kept ranges follow each other inside the file and never hold the
    // EXIF block.
    std::uint64_t end = 0;
    KV_FUZZ_CHECK(segments.Kept().size() <= JpegSegments::MaxRanges);
    for (const JpegSegments::Range& range : segments.Kept()) {
        KV_FUZZ_CHECK(range.length > 0 && range.offset >= end && range.offset + range.length <= file.size());
        end = range.offset + range.length;
        const JpegSegments::Range& exif = segments.Exif();
        KV_FUZZ_CHECK(exif.length == 0 || exif.offset < range.offset || exif.offset >= end);
    }
    const JpegSegments::Range& exif = segments.Exif();
    KV_FUZZ_CHECK(exif.offset + exif.length <= file.size());
    if (exif.length > 0)
        ReadBlock(std::string(file.substr(static_cast<std::size_t>(exif.offset), static_cast<std::size_t>(exif.length))));
    if (segments.PlainHeader()) {
        static const kvfuzz::ScratchFile scratch(".jpg");
        scratch.Write(std::string(file));
        FIBITMAP* image = FilterJPG().LoadHeader(Utf8ToWide(scratch.Path()));
        KV_FUZZ_CHECK(image != nullptr);
        if (image)
            FreeImageLibrary::Get()->unload(image);
    }
}

void ImportPhoto(const std::string& bytes)
{
    static const kvfuzz::ScratchFile file(".jpg");
    file.Write(bytes);
    const std::wstring path = Utf8ToWide(file.Path());
    FilterJPG filter;
    ProjectContent content;
    if (!filter.Import(path.c_str(), &content)) {
        // An empty file is said to be empty; anything else is no photo or a
        // damaged one.
        if (bytes.empty())
            KV_FUZZ_CHECK(filter.GetLastError() == FilterError::ReadFailed);
        else
            KV_FUZZ_CHECK(filter.GetLastError() == FilterError::OpenFailed ||
                          filter.GetLastError() == FilterError::ParseFailed);
        return;
    }
    KV_FUZZ_CHECK(content.waypoints.size() <= 1);
    for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
        KV_FUZZ_CHECK(std::fabs(content.waypoints[i]->lat) <= 90.0);
        KV_FUZZ_CHECK(std::fabs(content.waypoints[i]->lon) <= 180.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input input(data, size);
    const int form = input.Byte() % 4;
    // A copy of its exact length: a read past it is a finding.
    const std::string rest(input.Rest());
    if (form == 0)
        ReadBlock(rest);
    else if (form == 1)
        ScanJpeg(rest);
    else if (form == 2)
        ImportPhoto(std::string("\xFF\xD8", 2) + rest);
    else
        ImportPhoto(rest);
    return 0;
}
