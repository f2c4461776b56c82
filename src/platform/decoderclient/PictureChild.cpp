#include "platform/decoderclient/PictureChild.h"

#include "platform/decoderclient/DecoderAnswer.h"
#include "platform/decoderclient/DecoderEnd.h"
#include "platform/decoderclient/DecoderProcess.h"
#include "platform/decoderclient/GoAhead.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/files/Descriptor.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/RegularFile.h"
#include "platform/memory/MemoryInfo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

// What the decoder reads: a picture file, or bytes this program holds in a
// memory file; and the bounds of the caller.
struct PictureSource {
    const std::string* path = nullptr; // the file (UTF-8 path), or
    int memoryFile = -1;               // the memory file of the bytes,
    std::uint64_t bytes = 0;           // and their count
    std::string name;                  // the name handed to the decoder
    std::uint64_t maxBytes = decoder::MaxFileBytes;
    std::uint32_t maxSide = 0; // a longer side claimed is refused; 0 for none but the decoder's
};

namespace {

using Clock = std::chrono::steady_clock;

std::mutex s_settingsMutex;
std::string s_program;
std::chrono::milliseconds s_timeLimit{0};
std::uint64_t s_memoryLimit = 0;
std::string s_memoryInfo;

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

DecodeResult RefusalResult(std::uint32_t refusal)
{
    switch (static_cast<decoder::Refusal>(refusal)) {
    case decoder::Refusal::UnknownFormat: return DecodeResult::UnknownFormat;
    case decoder::Refusal::TooLarge: return DecodeResult::TooLarge;
    case decoder::Refusal::TooMuchWork: return DecodeResult::TooMuchWork;
    case decoder::Refusal::TooManyColours: return DecodeResult::TooManyColours;
    case decoder::Refusal::Unreadable:
    case decoder::Refusal::NoOutput: break;
    }
    return DecodeResult::Unreadable;
}

// The memory the machine has available (MemAvailable of /proc/meminfo, or
// of the file tests give instead); 0 when it does not tell.
std::uint64_t AvailableMemory()
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        path = s_memoryInfo;
    }
    return path.empty() ? MemoryInfo::Read().available : MemoryInfo::Read(path.c_str()).available;
}

PictureSource FileSource(const std::string& path)
{
    PictureSource source;
    source.path = &path;
    source.name = NameOf(path);
    return source;
}

// One run of the decoder on a source, in its steps: the picture is opened
// and the decoder started with it, the pipe its answer comes through and the
// go-ahead's socket (Open, Start); its answer is read while its deadline and
// the caller's cancel are watched (ReadAnswer), and the size it claims is
// weighed before it gets the go-ahead (HandOver); then its end is judged
// (Judge). memory is the memory file for the pixels, or -1 (a "header"
// request, which decodes no rows and so awaits no go-ahead).
class DecoderRun {
public:
    DecoderRun(const PictureSource& source, const char* request, Descriptor* memory, DecoderAnswer& answer,
               DecodeDetail& detail, const DecodeCancel* cancel)
        : source_(source), request_(request), memory_(memory), answer_(answer), detail_(detail), cancel_(cancel)
    {
    }

    // Fills the answer and the detail.
    DecodeResult Run()
    {
        if (const std::optional<DecodeResult> refused = Open())
            return *refused;
        if (const std::optional<DecodeResult> failed = Start())
            return *failed;
        ReadAnswer();
        return Judge();
    }

private:
    // What the pipe or the poll woke the wait for.
    enum class Woken { Failed, Other, Pipe };

    std::optional<DecodeResult> Open();
    std::optional<DecodeResult> Start();
    bool Read();
    bool HandOver();
    bool GoAhead();
    void ReadAnswer();
    Woken Wait(Clock::time_point now);
    DecodeResult Judge();
    DecodeResult Answered();

    const PictureSource& source_;
    const char* request_;
    Descriptor* const memory_; // where the memory file goes; null for a "header" request
    DecoderAnswer& answer_;
    DecodeDetail& detail_;
    const DecodeCancel* cancel_;

    std::chrono::milliseconds timeLimit_{0};
    std::uint64_t memoryLimit_ = 0;
    std::string program_;
    std::uint64_t budget_ = 0;
    Descriptor opened_; // the picture file, where the source is one
    int file_ = -1;     // what the decoder reads: the picture file or the memory file
    Descriptor readEnd_;
    Descriptor goAhead_;
    Clock::time_point start_;
    Clock::time_point deadline_;
    bool sized_ = false;
    bool pipeOpen_ = true;
    bool ended_ = false;
    bool timedOut_ = false;
    bool cancelled_ = false;
    bool noMemory_ = false;
    bool tooLong_ = false;
    bool noFile_ = false; // the memory file could not be made
    DecoderProcess process_;
};

// The settings, the program and the picture: the cause when the decoder is
// not to be started, else nothing.
std::optional<DecodeResult> DecoderRun::Open()
{
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        timeLimit_ = s_timeLimit;
        memoryLimit_ = s_memoryLimit;
    }
    program_ = PictureChild::Program();
    detail_.program = program_;
    if (cancel_ != nullptr && cancel_->Cancelled())
        return DecodeResult::Cancelled;
    // Never one of the current folder, whatever it holds: without the
    // program's own folder there is no decoder.
    if (program_.empty() || program_.front() != '/') {
        detail_.error = ENOENT;
        return DecodeResult::NoDecoder;
    }

    int error = 0;
    std::uint64_t size = source_.bytes;
    opened_.Reset(source_.path != nullptr
                      ? AboveHandedOn(OpenRegularFile(*source_.path, source_.maxBytes, size, error))
                      : -1);
    file_ = source_.path != nullptr ? opened_.Get() : source_.memoryFile;
    if (file_ < 0) {
        detail_.error = error != 0 ? error : errno;
        return DecodeResult::NoFile;
    }
    detail_.fileBytes = size;
    budget_ = decoder::PixelBudget(size);
    answer_ = DecoderAnswer(budget_, size, std::strcmp(request_, decoder::ImageRequest) == 0);
    return std::nullopt;
}

// The pipe, the go-ahead's socket and the decoder: NoDecoder when one could
// not be had, else nothing.
std::optional<DecodeResult> DecoderRun::Start()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        detail_.error = errno;
        return DecodeResult::NoDecoder;
    }
    readEnd_.Reset(AboveHandedOn(ends[0]));
    Descriptor writeEnd(AboveHandedOn(ends[1]));
    if (readEnd_.Get() < 0 || writeEnd.Get() < 0) {
        detail_.error = errno;
        return DecodeResult::NoDecoder;
    }
    // The go-ahead goes through a socket, not a pipe: a decoder that has
    // ended by then makes the send fail, where a pipe's write would end this
    // process with SIGPIPE.
    int pair[2] = {-1, -1};
    if (memory_ != nullptr && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        detail_.error = errno;
        return DecodeResult::NoDecoder;
    }
    goAhead_.Reset(AboveHandedOn(pair[0]));
    Descriptor decoderGoAhead(AboveHandedOn(pair[1]));
    if (memory_ != nullptr && (goAhead_.Get() < 0 || decoderGoAhead.Get() < 0)) {
        detail_.error = errno;
        return DecodeResult::NoDecoder;
    }

    // The picture as standard input, the pipe as standard output and the
    // decoder's end of the go-ahead's socket as 4, which brings it the
    // memory file once its claim is weighed.
    std::vector<DecoderProcess::Handed> handed = {{file_, 0}, {writeEnd.Get(), 1}};
    if (memory_ != nullptr)
        handed.push_back({decoderGoAhead.Get(), decoder::GoAheadDescriptor});
    const std::uint64_t allowance = memoryLimit_ != 0 ? memoryLimit_ : decoder::MemoryAllowance(budget_);
    const int spawned = process_.Start(
        program_, {program_, request_, source_.name, std::to_string(memoryLimit_)}, handed, allowance);
    if (spawned != 0) {
        detail_.error = spawned;
        return DecodeResult::NoDecoder;
    }
    writeEnd.Close();
    decoderGoAhead.Close();

    ::fcntl(readEnd_.Get(), F_SETFL, O_NONBLOCK);

    start_ = Clock::now();
    // A short time to tell the picture's size; then the time of the pixels
    // it claims, or of those its file may hold when its format tells no
    // size before decoding.
    deadline_ = start_ + (timeLimit_.count() > 0 ? timeLimit_ : decoder::HeaderTimeAllowance);
    return std::nullopt;
}

// Reads what the pipe holds into the answer: true when the answer takes
// more, or the read was interrupted, and another read is due.
bool DecoderRun::Read()
{
    std::uint8_t buffer[4096];
    const ssize_t got = ::read(readEnd_.Get(), buffer, sizeof buffer);
    if (got > 0)
        return answer_.Take(buffer, static_cast<std::size_t>(got));
    if (got == 0 || (errno != EINTR && errno != EAGAIN))
        pipeOpen_ = false;
    return got < 0 && errno == EINTR;
}

// The size told, once it came, whichever read took it: rows the machine
// cannot hold are refused before the decoder decodes them, other pictures
// get the time of their pixels and the go-ahead. False when the answer goes
// no further: its rows were refused, or it is no sound decoder's.
bool DecoderRun::HandOver()
{
    if (answer_.GetState() == DecoderAnswer::State::Nonsense ||
        answer_.GetState() == DecoderAnswer::State::OtherBuild)
        return false;
    if (sized_ || (!answer_.Claimed() && !answer_.Unclaimed()))
        return true;
    sized_ = true;
    std::uint64_t pixels = budget_;
    if (answer_.Claimed()) {
        const decoder::Record& claim = answer_.Claim();
        detail_.claimedWidth = claim.width;
        detail_.claimedHeight = claim.height;
        pixels = std::uint64_t{claim.width} * claim.height;
        // A side beyond the caller's bound: nothing is decoded.
        if (source_.maxSide != 0 && (claim.width > source_.maxSide || claim.height > source_.maxSide)) {
            tooLong_ = true;
            return false;
        }
        const std::uint64_t rows = answer_.ClaimedRowBytes();
        const std::uint64_t available = memory_ != nullptr ? AvailableMemory() : 0;
        if (available != 0 && rows > available) {
            detail_.neededBytes = rows;
            detail_.availableBytes = available;
            noMemory_ = true;
            return false;
        }
    }
    if (timeLimit_.count() == 0)
        deadline_ = Clock::now() + decoder::TimeAllowance(pixels);
    return GoAhead();
}

// The memory file of the rows approved, sealed against shrinking and
// growing, and the go-ahead that brings it to the decoder; none to a
// decoder that has ended (a decoder a picture took over need not have
// waited), whose rows are then in no file. False when the file could not
// be made.
bool DecoderRun::GoAhead()
{
    if (memory_ == nullptr || goAhead_.Get() < 0 || ended_)
        return true;
    memory_->Reset(go_ahead::MakeRowsFile(answer_.ClaimedRowBytes()));
    if (memory_->Get() < 0) {
        detail_.error = errno;
        noFile_ = true;
        return false;
    }
    // The send fails when the decoder has ended by now; the wait then
    // finds its end.
    (void)go_ahead::Send(goAhead_.Get(), memory_->Get());
    return true;
}

// Reads the answer until the decoder ends, its answer goes no further, its
// time is out or the caller cancels.
void DecoderRun::ReadAnswer()
{
    for (;;) {
        if (cancel_ != nullptr && cancel_->Cancelled()) {
            cancelled_ = true;
            return;
        }
        if (process_.Ended()) {
            // All it wrote is in the pipe; a process it left behind may hold
            // the pipe open, and is not waited for.
            ended_ = true;
            while (pipeOpen_ && Read())
                ;
            // Its claim is weighed all the same: a decoder a picture took
            // over need not have waited for the go-ahead.
            HandOver();
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline_) {
            timedOut_ = true;
            return;
        }
        const Woken woken = Wait(now);
        if (woken == Woken::Failed)
            return;
        if (woken != Woken::Pipe)
            continue;
        Read();
        if (!HandOver())
            return;
    }
}

// Waits for the pipe, the decoder's end or the cancel, at most until the
// deadline.
DecoderRun::Woken DecoderRun::Wait(Clock::time_point now)
{
    pollfd watched[3] = {};
    nfds_t count = 0;
    if (pipeOpen_)
        watched[count++] = {readEnd_.Get(), POLLIN, 0};
    if (process_.EndDescriptor() >= 0)
        watched[count++] = {process_.EndDescriptor(), POLLIN, 0};
    // A cancel wakes the wait at once; without its descriptor it is
    // looked at every 50 ms.
    const int cancelDescriptor = cancel_ != nullptr ? cancel_->Descriptor() : -1;
    if (cancelDescriptor >= 0)
        watched[count++] = {cancelDescriptor, POLLIN, 0};
    long long longest = 60000;
    if (process_.EndDescriptor() < 0)
        longest = 10;
    else if (cancel_ != nullptr && cancelDescriptor < 0)
        longest = 50;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now).count();
    const int ready = ::poll(watched, count, static_cast<int>(std::min<long long>(wait, longest)));
    if (ready < 0 && errno != EINTR)
        return Woken::Failed;
    if (ready <= 0 || !pipeOpen_ || watched[0].revents == 0)
        return Woken::Other;
    return Woken::Pipe;
}

// The decoder's end, and what it answered, as the result of the read.
DecodeResult DecoderRun::Judge()
{
    // A decoder the read gave up on, for its time, a cancel or its answer,
    // is the program's to end: no signal of it is told.
    const DecoderEnd end =
        DecoderEnd::Take(process_, program_, {.givenUp = !ended_, .said = answer_.Received() != 0});
    if (cancelled_)
        return DecodeResult::Cancelled;
    if (noMemory_)
        return DecodeResult::NoMemory;
    if (noFile_) {
        detail_.program = program_;
        return DecodeResult::NoDecoder;
    }
    if (tooLong_) {
        detail_.maxSide = source_.maxSide;
        return DecodeResult::TooLarge;
    }
    if (answer_.GetState() == DecoderAnswer::State::OtherBuild) {
        detail_.decoderBuild = answer_.OtherBuildName();
        return DecodeResult::WrongDecoder;
    }
    if (timedOut_) {
        detail_.allowed = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - start_);
        return DecodeResult::TimedOut;
    }
    // A decoder that the system could not run (a library it needs is
    // missing) said nothing.
    if (end.cause == DecoderEnd::Cause::NotRun) {
        detail_.exitStatus = end.exitStatus;
        detail_.complaint = end.complaint;
        return DecodeResult::NotRun;
    }
    if (end.cause == DecoderEnd::Cause::Signalled)
        detail_.signal = end.signal;
    if (!end.CleanExit() || !answer_.Complete())
        return DecodeResult::Failed;
    return Answered();
}

// The result a complete answer gives: its refusal, with the figures of its
// cause, or Ok.
DecodeResult DecoderRun::Answered()
{
    const decoder::Record& last = answer_.Last();
    if (static_cast<decoder::RecordKind>(last.kind) != decoder::RecordKind::Refusal)
        return DecodeResult::Ok;
    const DecodeResult refused = RefusalResult(last.refusal);
    if (refused == DecodeResult::TooLarge || refused == DecodeResult::TooMuchWork) {
        if (last.width != 0 && last.height != 0) {
            detail_.claimedWidth = last.width;
            detail_.claimedHeight = last.height;
        }
        detail_.keptBytes = last.bytes;
        detail_.scans = last.scans;
    }
    return refused;
}

// Runs the decoder on the source; fills the answer and the detail. memory
// takes the memory file of the pixels, or is null (a "header" request).
DecodeResult RunDecoder(const PictureSource& source, const char* request, Descriptor* memory, DecoderAnswer& answer,
                        DecodeDetail& detail, const DecodeCancel* cancel)
{
    return DecoderRun(source, request, memory, answer, detail, cancel).Run();
}

void FillHeader(const DecoderAnswer& answer, PictureHeader& header)
{
    header.contentFormat = answer.FormatRecord().contentFormat;
    header.format = answer.FormatRecord().format;
    const decoder::Record& last = answer.Last();
    const auto kind = static_cast<decoder::RecordKind>(last.kind);
    if (answer.GetState() == DecoderAnswer::State::Done &&
        (kind == decoder::RecordKind::Header || kind == decoder::RecordKind::Picture)) {
        header.width = last.width;
        header.height = last.height;
        header.bpp = last.bpp;
        header.type = last.type;
    }
}
} // namespace

DecodedPicture::~DecodedPicture()
{
    Release();
}

DecodedPicture::DecodedPicture(DecodedPicture&& other) noexcept
{
    *this = std::move(other);
}

DecodedPicture& DecodedPicture::operator=(DecodedPicture&& other) noexcept
{
    if (this != &other) {
        Release();
        bits_ = other.bits_;
        mapping_ = other.mapping_;
        mapped_ = other.mapped_;
        width_ = other.width_;
        height_ = other.height_;
        bpp_ = other.bpp_;
        pitch_ = other.pitch_;
        palette_ = std::move(other.palette_);
        other.bits_ = nullptr;
        other.mapping_ = nullptr;
        other.mapped_ = 0;
    }
    return *this;
}

void DecodedPicture::Release()
{
    if (mapping_ != nullptr)
        ::munmap(mapping_, mapped_);
    mapping_ = nullptr;
    bits_ = nullptr;
    mapped_ = 0;
    width_ = height_ = bpp_ = pitch_ = 0;
    palette_.clear();
}

DecodeResult PictureChild::ReadHeader(const std::string& path, PictureHeader& header, DecodeDetail* detail,
                                      const DecodeCancel* cancel)
{
    header = {};
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    DecoderAnswer answer(0, 0);
    const DecodeResult result = RunDecoder(FileSource(path), decoder::HeaderRequest, nullptr, answer, said, cancel);
    FillHeader(answer, header);
    if (result == DecodeResult::Ok &&
        static_cast<decoder::RecordKind>(answer.Last().kind) != decoder::RecordKind::Header)
        return DecodeResult::Failed;
    return result;
}

DecodeResult PictureChild::ReadPicture(const std::string& path, PictureHeader& header, DecodedPicture& picture,
                                       DecodeDetail* detail, const DecodeCancel* cancel)
{
    return ReadRows(FileSource(path), decoder::PictureRequest, header, picture, detail, cancel);
}

DecodeResult PictureChild::ReadImage(const std::string& path, const ImageBounds& bounds, PictureHeader& header,
                                     DecodedPicture& picture, DecodeDetail* detail, const DecodeCancel* cancel)
{
    PictureSource source = FileSource(path);
    source.maxBytes = std::min(bounds.maxBytes, decoder::MaxFileBytes);
    source.maxSide = bounds.maxSide;
    return ReadRows(source, decoder::ImageRequest, header, picture, detail, cancel);
}

DecodeResult PictureChild::ReadImageBytes(const std::string& bytes, const std::string& name, const ImageBounds& bounds,
                                          PictureHeader& header, DecodedPicture& picture, DecodeDetail* detail,
                                          const DecodeCancel* cancel)
{
    header = {};
    picture = DecodedPicture();
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    said.fileBytes = bytes.size();
    if (bytes.size() > std::min(bounds.maxBytes, decoder::MaxFileBytes)) {
        said.error = EFBIG;
        return DecodeResult::NoFile;
    }
    // The decoder reads its input as a regular file, which a memory file
    // is; sealed, so that the bytes it is given are those weighed here.
    const Descriptor input(AboveHandedOn(::memfd_create("picture bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (input.Get() < 0 || !WriteAllBytes(input.Get(), bytes.data(), bytes.size()) ||
        ::fcntl(input.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        said.error = errno;
        return DecodeResult::NoFile;
    }
    PictureSource source;
    source.memoryFile = input.Get();
    source.bytes = bytes.size();
    source.name = name;
    source.maxSide = bounds.maxSide;
    return ReadRows(source, decoder::ImageRequest, header, picture, detail, cancel);
}

DecodeResult PictureChild::ReadRows(const PictureSource& source, const char* request, PictureHeader& header,
                                    DecodedPicture& picture, DecodeDetail* detail, const DecodeCancel* cancel)
{
    header = {};
    picture = DecodedPicture();
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    Descriptor memory;
    DecoderAnswer answer(0, 0);
    const DecodeResult result = RunDecoder(source, request, &memory, answer, said, cancel);
    FillHeader(answer, header);
    if (result != DecodeResult::Ok)
        return result;
    const decoder::Record& record = answer.Last();
    if (static_cast<decoder::RecordKind>(record.kind) != decoder::RecordKind::Picture)
        return DecodeResult::Failed;
    // A format that tells its size only by decoding is held to the bound
    // once decoded, before its rows are mapped.
    if (source.maxSide != 0 && (record.width > source.maxSide || record.height > source.maxSide)) {
        said.claimedWidth = record.width;
        said.claimedHeight = record.height;
        said.maxSide = source.maxSide;
        return DecodeResult::TooLarge;
    }
    MappedRows rows;
    if (memory.Get() < 0 || !MapDecodedRows(memory.Get(), record, rows))
        return DecodeResult::Failed;
    picture.mapping_ = rows.mapping;
    picture.mapped_ = rows.length;
    picture.bits_ = rows.bits;
    picture.width_ = record.width;
    picture.height_ = record.height;
    picture.bpp_ = record.bpp;
    picture.pitch_ = record.pitch;
    picture.palette_ = std::move(answer.Palette());
    return DecodeResult::Ok;
}

DecodeCancel::DecodeCancel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

DecodeCancel::~DecodeCancel()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void DecodeCancel::Cancel()
{
    cancelled_.store(true);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }
}

void PictureChild::SetProgram(const std::string& program)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_program = program;
}

std::string PictureChild::Program()
{
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        if (!s_program.empty())
            return s_program;
    }
    if (const char* named = std::getenv("KV_PICTURE_DECODER"); named != nullptr && *named != '\0')
        return named;
    // Beside the running program, and nowhere when its folder is not
    // known: the bare name is refused as a decoder of the current folder.
    const std::string folder = RunningProgramFolder();
    if (folder.empty())
        return decoder::ProgramName;
    return (folder == "/" ? std::string() : folder) + "/" + decoder::ProgramName;
}

void PictureChild::SetLimits(std::chrono::milliseconds time, std::uint64_t memoryBytes)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_timeLimit = time;
    s_memoryLimit = memoryBytes;
}

void PictureChild::SetMemoryInfo(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_memoryInfo = path;
}
