#pragma once

#include "platform/files/RegularFile.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// A regular file read as a stream, straight from the file: a reader that
// takes large pieces gets them with one read each into its own memory, and
// the file is never held whole in this process. (The whole text in a fresh
// buffer costs a page fault and the clearing of a page for every 4 KB, more
// than reading the bytes twice over.)
//
// The stream is as long as the file was at opening: a file that grows
// meanwhile is read no further, one that is shortened ends early. Seeking
// works anywhere inside that length.
class RegularFileStream : public std::istream {
public:
    RegularFileStream();
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;
    ~RegularFileStream() override;

    // Opens the file (UTF-8 path) as OpenRegularFile does, with its limit and
    // refusals (results as ReadRegularFile's), and starts the stream at its
    // first byte. Anything opened before is closed first.
    RegularFileRead Open(const std::string& path, std::uint64_t maxSize);

    // The length of the stream; 0 when nothing is open.
    std::uint64_t GetSize() const;

    // Whether a read of the file failed (not merely ended) since Open; its
    // errno then. Such a read ends the stream there.
    bool ReadFailed() const;
    int GetReadErrno() const;

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
};
