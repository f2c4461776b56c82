#include "fit/filter/FilterFIT.h"

#include <algorithm>
#include <sstream>
#include <unistd.h>
#include <utility>

#include "fit/codec/FitException.h"
#include "fit/decode/FitDecoder.h"
#include "fit/decode/FitMesgBroadcaster.h"
#include "fit/filter/FitActivityListener.h"
#include "fit/filter/FitClock.h"
#include "fit/filter/FitCourseListener.h"
#include "fit/filter/FitFileTypes.h"
#include "filters/core/FileFault.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFileStream.h"

namespace {

// The file header is at most 255 bytes.
constexpr std::uint64_t ProbeBytes = 256;

} // namespace

FilterFIT::FilterFIT(DeviceTraits* traits, bool lapsToWaypoints, bool coursePointsToWaypoints, bool indoorSupport)
    : laps_(lapsToWaypoints), coursePoints_(coursePointsToWaypoints), indoor_(indoorSupport)
{
    SetDeviceTraits(traits);
}

bool FilterFIT::Probe(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    // Only a regular file is opened: a named pipe would block the probe.
    std::uint64_t size = 0;
    int error = 0;
    const int fd = OpenRegularFile(WideToPath(path), AnyFileSize, size, error);
    if (fd < 0)
        return false;
    std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(size, ProbeBytes)), '\0');
    start.resize(ReadFileAt(fd, 0, start.data(), start.size()));
    ::close(fd);
    std::istringstream in(std::move(start), std::ios::binary);
    FitDecoder decoder;
    return decoder.HasFitHeader(in);
}

bool FilterFIT::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    if (FileFault fault = FindFileFault(path)) {
        SetLastError(fault.code, std::move(fault.detail));
        return false;
    }
    // Only a regular file is read (a named pipe would block, a device
    // might never end), up to the size it had when opened. It is read
    // straight from the file, twice (the check, then the decode; once more
    // for late correlations, below), which costs less than keeping it whole
    // in fresh memory.
    RegularFileStream in;
    if (in.Open(WideToPath(path), FitMaxFileSize) != RegularFileRead::Ok) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    FitDecoder decoder;
    const bool hasHeader = decoder.HasFitHeader(in);
    if (ReadFailed(in))
        return false;
    if (!hasHeader) {
        // A file of another kind: this format is supported, the file is not in it.
        FileFault fault = WrongFormatFault({FormatName(GetFileFilter())});
        SetLastError(fault.code, std::move(fault.detail));
        return false;
    }
    const bool valid = decoder.ValidateFile(in);
    if (ReadFailed(in))
        return false;
    if (!valid) {
        SetLastError(FilterError::ParseFailed, StoppedAtByte(decoder.GetByteOffset()));
        return false;
    }
    // The file is read into a project of its own, which replaces the
    // target only when the whole file was decoded: a file that ends early
    // (which the check above lets pass) leaves the target as it was.
    ProjectContent read;
    FitClock clock;
    FitFileTypes types;
    if (!Decode(in, read, clock, &types))
        return false;
    if (!types.HasReadableFile()) {
        SetLastError(FilterError::NotSupported, types.RefusalText());
        return false;
    }
    // Device times came before the correlation that dates them: the file
    // is read again, its first correlation known from the start.
    if (clock.CorrelatedTooLate()) {
        FitClock rewound = clock.Rewound();
        read.Clear();
        if (!Decode(in, read, rewound, nullptr))
            return false;
    }
    content->Clear();
    content->TakeFrom(read);
    // An activity is named after its time; a course or any other file
    // after itself.
    NameAfterFile(*content, path);
    return true;
}

bool FilterFIT::Decode(RegularFileStream& in, ProjectContent& read, FitClock& clock, FitFileTypes* types)
{
    FitActivityListener activity(&read, indoor_, &clock);
    fit::MesgBroadcaster broadcaster;
    // The clock takes a correlation before the messages after it are read.
    broadcaster.AddListener(static_cast<fit::TimestampCorrelationMesgListener&>(clock));
    if (types)
        broadcaster.AddListener(static_cast<fit::FileIdMesgListener&>(*types));
    broadcaster.AddListener(static_cast<fit::FileIdMesgListener&>(activity));
    broadcaster.AddListener(static_cast<fit::ActivityMesgListener&>(activity));
    broadcaster.AddListener(static_cast<fit::SessionMesgListener&>(activity));
    if (laps_)
        broadcaster.AddListener(static_cast<fit::LapMesgListener&>(activity));
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(activity));
    broadcaster.AddListener(static_cast<fit::EventMesgListener&>(activity));
    broadcaster.AddListener(static_cast<fit::DeviceInfoMesgListener&>(activity));

    FitCourseListener course(&read, &clock);
    broadcaster.AddListener(static_cast<fit::FileIdMesgListener&>(course));
    broadcaster.AddListener(static_cast<fit::CourseMesgListener&>(course));
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(course));
    if (coursePoints_)
        broadcaster.AddListener(static_cast<fit::CoursePointMesgListener&>(course));
    if (laps_)
        broadcaster.AddListener(static_cast<fit::LapMesgListener&>(course));

    // A decoder of its own, which no state of an earlier read reaches.
    FitDecoder reader;
    try {
        reader.DecodeStream(in, &broadcaster, &broadcaster);
    } catch (const fit::RuntimeException&) {
        if (!ReadFailed(in))
            SetLastError(FilterError::ParseFailed, StoppedAtByte(reader.GetByteOffset()));
        return false;
    }
    if (ReadFailed(in))
        return false;
    activity.Finish();
    return true;
}

bool FilterFIT::ReadFailed(const RegularFileStream& in)
{
    if (!in.ReadFailed())
        return false;
    SetLastError(FilterError::OpenFailed);
    return true;
}

bool FilterFIT::Export(const wchar_t*, ProjectContent*)
{
    SetLastError(FilterError::NotSupported);
    return false;
}

std::wstring FilterFIT::GetFileFilter() const
{
    return FitFileFilter;
}

std::unique_ptr<Filter> FilterFIT::Clone() const
{
    return std::make_unique<FilterFIT>(GetDeviceTraits(), laps_, coursePoints_, indoor_);
}
