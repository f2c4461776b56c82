/*
 * Feeds an istream from a regular file through a private stream buffer that owns the descriptor.
 * Open must succeed before anything can be read; it replaces the buffer, which closes the previous
 * file. Small reads are served from a 16 KB area and large ones bypass it, but both fetch through
 * ReadOn, which keeps the position, the length fixed at opening and the first error. Seeks only
 * move that position, since pread ignores the descriptor's own offset.
 */
#include "platform/files/RegularFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <limits>
#include <streambuf>
#include <unistd.h>

// The stream's buffer: pieces as large as its own area go from the file
// straight into the reader's memory; smaller ones through the area, which
// is made on the first small read.
class RegularFileStream::Buffer : public std::streambuf {
public:
    Buffer(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() override { ::close(fd_); }

    std::uint64_t GetSize() const { return size_; }
    int GetErrno() const { return errno_; }

protected:
    // Shows the next byte without consuming it. When nothing could be read the area is left empty,
    // and the caller sees the end.
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (!area_)
            area_ = std::make_unique<char[]>(AreaSize);
        const std::size_t got = ReadOn(area_.get(), AreaSize);
        setg(area_.get(), area_.get(), area_.get() + got);
        return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }

    // In a long file with 5000 bytes held, a read of 20000 copies those, finds 15000 left, less
    // than 16384, and refills the area; 1384 bytes stay for later. A read of 40000 gets its
    // remaining 35000 straight into out.
    std::streamsize xsgetn(char* out, std::streamsize count) override
    {
        if (count <= 0)
            return 0;
        const auto wanted = static_cast<std::size_t>(count);
        std::size_t done = 0;
        while (done < wanted) {
            const auto held = static_cast<std::size_t>(egptr() - gptr());
            if (held > 0) {
                const std::size_t piece = std::min(held, wanted - done);
                std::memcpy(out + done, gptr(), piece);
                gbump(static_cast<int>(piece));
                done += piece;
                continue;
            }
            if (wanted - done >= AreaSize) {
                const std::size_t got = ReadOn(out + done, wanted - done);
                done += got;
                // ReadOn has already repeated short reads, so fewer bytes than asked for mean the
                // end or an error.
                if (got == 0 || done < wanted)
                    break;
                continue;
            }
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
        }
        return static_cast<std::streamsize>(done);
    }

    std::streamsize showmanyc() override
    {
        // pos_ is past the held bytes, so the reader's own place lies that many bytes before it.
        const std::uint64_t at = pos_ - static_cast<std::uint64_t>(egptr() - gptr());
        return at < size_ && errno_ == 0 ? static_cast<std::streamsize>(std::min<std::uint64_t>(
                                               size_ - at, std::numeric_limits<std::streamsize>::max()))
                                         : -1;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        const std::uint64_t at = pos_ - static_cast<std::uint64_t>(egptr() - gptr());
        std::uint64_t base = 0;
        if (dir == std::ios_base::cur)
            base = at;
        else if (dir == std::ios_base::end)
            base = size_;
        // The target must lie inside the stream: base + offset in [0, size_].
        const auto magnitude = offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
        // Compared by subtraction so that no sum can wrap. With size_ 100, an offset of -30 from
        // the end gives 70, and +1 is refused because 1 > 0.
        if (offset < 0 ? magnitude > base : magnitude > size_ - base)
            return pos_type(off_type(-1));
        const std::uint64_t target = offset < 0 ? base - magnitude : base + magnitude;
        return seekpos(pos_type(off_type(static_cast<std::int64_t>(target))), which);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        const off_type target = off_type(position);
        if ((which & std::ios_base::in) == 0 || target < 0 || static_cast<std::uint64_t>(target) > size_)
            return pos_type(off_type(-1));
        pos_ = static_cast<std::uint64_t>(target);
        // The held bytes belong to the old place; without this the next read would return them.
        // errno_ stays, so seeking does not revive a failed stream.
        setg(nullptr, nullptr, nullptr);
        return position;
    }

private:
    static constexpr std::size_t AreaSize = std::size_t{16} << 10;

    // Reads up to count bytes at the file position, never past the length;
    // fewer only where the file ended early or a read failed.
    std::size_t ReadOn(char* out, std::size_t count)
    {
        if (pos_ >= size_ || errno_ != 0)
            return 0;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - pos_));
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(pos_ + done));
            if (n < 0 && errno == EINTR)
                continue;
            // Kept for the life of this buffer, so later calls return 0 at once. Bytes read before
            // the failure still count below.
            if (n < 0)
                errno_ = errno;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        pos_ += done;
        return done;
    }

    int fd_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;  // of the file, after the bytes in the area
    int errno_ = 0;
    std::unique_ptr<char[]> area_;
};

RegularFileStream::RegularFileStream() : std::istream(nullptr)
{
    setstate(std::ios_base::badbit);
}

RegularFileStream::~RegularFileStream() = default;

RegularFileRead RegularFileStream::Open(const std::string& path, std::uint64_t maxSize)
{
    // The stream lets go of the buffer before it is destroyed.
    rdbuf(nullptr);
    buffer_.reset();
    std::uint64_t size = 0;
    int error = 0;
    const int fd = OpenRegularFile(path, maxSize, size, error);
    if (fd < 0) {
        setstate(std::ios_base::badbit);
        errno = error;
        return RegularFileOpenResult(error);
    }
    buffer_ = std::make_unique<Buffer>(fd, size);
    // Setting a buffer also clears the state bits, so an earlier end or failure does not carry
    // over to this file.
    rdbuf(buffer_.get());
    return RegularFileRead::Ok;
}

std::uint64_t RegularFileStream::GetSize() const
{
    return buffer_ ? buffer_->GetSize() : 0;
}

bool RegularFileStream::ReadFailed() const
{
    return GetReadErrno() != 0;
}

int RegularFileStream::GetReadErrno() const
{
    return buffer_ ? buffer_->GetErrno() : 0;
}
