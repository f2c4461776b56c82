#include "platform/decoderclient/DecoderAnswer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool IsFormat(std::int32_t format)
{
    return format >= -1 && format < 64;
}

bool IsRowDepth(std::uint32_t bpp, bool alphaRows)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || (alphaRows && bpp == 32);
}

bool SaneSides(const decoder::Record& record, std::uint64_t budget)
{
    return record.width > 0 && record.height > 0 && record.width <= decoder::MaxSide &&
           record.height <= decoder::MaxSide && std::uint64_t{record.width} * record.height <= budget;
}

// A refusal's figures as a sound decoder gives them: no more bytes read than
// the file has, and sides and scans that are the cause they are given for.
bool SoundRefusal(const decoder::Record& record, std::uint64_t fileBytes)
{
    if (record.refusal < 1 || record.refusal > 6 || record.bytes > fileBytes)
        return false;
    const std::uint64_t pixels = std::uint64_t{record.width} * record.height;
    switch (static_cast<decoder::Refusal>(record.refusal)) {
    case decoder::Refusal::TooLarge:
        return pixels == 0 || record.width > decoder::MaxSide || record.height > decoder::MaxSide ||
               pixels > decoder::PixelBudget(record.bytes);
    case decoder::Refusal::TooMuchWork: {
        // The sides of a JPEG's frame, where it has one; else the pixels its
        // bytes may hold are what the scans are weighed by.
        if (record.width > decoder::MaxSide || record.height > decoder::MaxSide || record.scans == 0 ||
            record.scans > decoder::MaxScans + 1)
            return false;
        const bool sized = record.width != 0 || record.height != 0;
        const std::uint64_t weighed = sized ? pixels : decoder::PixelBudget(record.bytes);
        return record.scans > decoder::MaxScans || record.scans * weighed > decoder::MaxScanPixels;
    }
    default:
        return true;
    }
}

} // namespace

bool DecoderAnswer::Take(const std::uint8_t* data, std::size_t size)
{
    if (state_ == State::Nonsense || state_ == State::OtherBuild)
        return false;
    received_ += size;
    if (received_ > MaxBytes) {
        state_ = State::Nonsense;
        return false;
    }
    pending_.insert(pending_.end(), data, data + size);
    if (!greeted_ && !TakeHello())
        return state_ == State::Reading;
    TakeRecords();
    return state_ == State::Reading || state_ == State::Done;
}

bool DecoderAnswer::TakeHello()
{
    // A decoder older than the hello begins with a record: its first bytes
    // tell it apart as soon as they differ from a hello's.
    const decoder::HelloHead expected;
    const std::size_t compared = std::min(pending_.size(), 2 * sizeof(std::uint32_t));
    if (std::memcmp(pending_.data(), &expected, compared) != 0) {
        state_ = State::OtherBuild;
        return false;
    }
    if (pending_.size() < sizeof expected)
        return false;
    decoder::HelloHead head;
    std::memcpy(&head, pending_.data(), sizeof head);
    if (head.length > decoder::MaxBuildName) {
        state_ = State::OtherBuild;
        return false;
    }
    if (pending_.size() - sizeof head < head.length)
        return false;
    const auto* name = reinterpret_cast<const char*>(pending_.data() + sizeof head);
    if (std::string_view(name, head.length) != std::string_view(decoder::Build)) {
        for (std::uint32_t i = 0; i < head.length; ++i)
            otherBuild_ += name[i] >= ' ' && name[i] <= '~' ? name[i] : '?';
        state_ = State::OtherBuild;
        return false;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sizeof head + head.length));
    greeted_ = true;
    return true;
}

void DecoderAnswer::TakeRecords()
{
    std::size_t at = 0;
    while (state_ != State::Nonsense && pending_.size() - at >= sizeof(decoder::Record)) {
        decoder::Record record;
        std::memcpy(&record, pending_.data() + at, sizeof record);
        // A record is weighed whole before anything of it is kept: an
        // unsound one leaves the answer as the sound records before it made
        // it, and the caller may still look at what they said.
        if (!Sound(record)) {
            state_ = State::Nonsense;
            break;
        }
        std::size_t length = sizeof record;
        if (static_cast<decoder::RecordKind>(record.kind) == decoder::RecordKind::Picture) {
            length += std::size_t{record.colours} * 4;
            if (pending_.size() - at < length) {
                // The palette is still to come.
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
                return;
            }
            palette_.resize(record.colours);
            for (std::uint32_t i = 0; i < record.colours; ++i)
                std::memcpy(palette_[i].data(), pending_.data() + at + sizeof record + 4 * i, 4);
        }
        Keep(record);
        at += length;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(std::min(at, pending_.size())));
}

bool DecoderAnswer::Sound(const decoder::Record& record) const
{
    // Nothing follows a header, a picture or a refusal.
    if (record.magic != decoder::Magic || state_ == State::Done)
        return false;
    switch (static_cast<decoder::RecordKind>(record.kind)) {
    case decoder::RecordKind::Format:
        return IsFormat(record.contentFormat) && IsFormat(record.format);
    case decoder::RecordKind::Claim:
        // One claim only, or none: it sets the time and memory the
        // decoding may take.
        return !claimed_ && !unclaimed_ && SaneSides(record, budget_) && IsRowDepth(record.bpp, alphaRows_);
    case decoder::RecordKind::NoClaim:
        return !claimed_ && !unclaimed_;
    case decoder::RecordKind::Header:
        return SaneSides(record, decoder::MaxPixels) && record.bpp > 0 && record.bpp <= 128;
    case decoder::RecordKind::Picture:
        // Rows within what the claim (or the no-claim) let the program
        // approve: of the sides claimed at most, and no more bytes.
        return SaneSides(record, budget_) && IsRowDepth(record.bpp, alphaRows_) &&
               record.pitch == decoder::Pitch(record.width, record.bpp) &&
               record.colours == (record.bpp <= 8 ? 1u << record.bpp : 0u) && (claimed_ || unclaimed_) &&
               (!claimed_ || (record.width <= claim_.width && record.height <= claim_.height)) &&
               std::uint64_t{record.pitch} * record.height <= ClaimedRowBytes();
    case decoder::RecordKind::Refusal:
        return SoundRefusal(record, fileBytes_);
    default:
        return false;
    }
}

std::uint64_t DecoderAnswer::ClaimedRowBytes() const
{
    if (claimed_)
        return std::uint64_t{decoder::Pitch(claim_.width, claim_.bpp)} * claim_.height;
    return unclaimed_ ? decoder::UnclaimedRowBytes(budget_) : 0;
}

void DecoderAnswer::Keep(const decoder::Record& record)
{
    switch (static_cast<decoder::RecordKind>(record.kind)) {
    case decoder::RecordKind::Format:
        format_ = record;
        break;
    case decoder::RecordKind::Claim:
        claimed_ = true;
        claim_ = record;
        break;
    case decoder::RecordKind::NoClaim:
        unclaimed_ = true;
        break;
    case decoder::RecordKind::Header:
    case decoder::RecordKind::Picture:
    case decoder::RecordKind::Refusal:
        state_ = State::Done;
        last_ = record;
        break;
    default:
        break;
    }
}

bool MapDecodedRows(int memoryFile, const decoder::Record& picture, MappedRows& rows)
{
    rows = {};
    const std::uint64_t bytes = std::uint64_t{picture.pitch} * picture.height;
    if (bytes == 0)
        return false;
    // Its size fixed before anything else: a file that shrinks under the
    // mapping ends this process with SIGBUS when the rows are read. (The
    // program made the file so; a file of another maker is sealed here.)
    constexpr int Sized = F_SEAL_SHRINK | F_SEAL_GROW;
    ::fcntl(memoryFile, F_ADD_SEALS, Sized);
    struct stat info {};
    if ((::fcntl(memoryFile, F_GET_SEALS) & Sized) != Sized || ::fstat(memoryFile, &info) != 0 || info.st_size < 0)
        return false;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < picture.offset || size - picture.offset < bytes)
        return false;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t start = picture.offset / page * page;
    const std::uint64_t end = std::min(size, (picture.offset + bytes + page - 1) / page * page);
    // What the decoder left beside the rows goes: the pages kept while the
    // picture is held are the rows'.
    if (start > 0)
        (void)::fallocate(memoryFile, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(start));
    if (end < size)
        (void)::fallocate(memoryFile, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(end),
                          static_cast<off_t>(size - end));
    // Nothing writes it any more, whoever else holds it. A decoder's own
    // seal is no harm as long as it holds these.
    constexpr int Seals = Sized | F_SEAL_WRITE;
    ::fcntl(memoryFile, F_ADD_SEALS, Seals | F_SEAL_SEAL);
    const int sealed = ::fcntl(memoryFile, F_GET_SEALS);
    if (sealed < 0 || (sealed & Seals) != Seals)
        return false;
    const std::size_t length = static_cast<std::size_t>(picture.offset - start + bytes);
    // Mapped whole at once, not page by page as the rows are first read:
    // the map import reads every row.
    void* mapped =
        ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, memoryFile, static_cast<off_t>(start));
    if (mapped == MAP_FAILED)
        return false;
    rows.mapping = mapped;
    rows.length = length;
    rows.bits = static_cast<std::uint8_t*>(mapped) + (picture.offset - start);
    return true;
}
