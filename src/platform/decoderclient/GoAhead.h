#pragma once

#include <cstdint>

// The go-ahead a picture's decoder waits for once the program has weighed
// its claim (DecoderProtocol.h), as the program gives it: the memory file of
// the rows it approved, made only now, of MemoryFileBytes of them and sealed
// against shrinking and growing before the decoder sees it, and the byte
// that brings the file to the decoder.
namespace go_ahead {

// A memory file for rows of so many bytes, sealed; -1 (errno set) when none
// could be made. Closed on exec, and above the descriptors a decoder is
// handed on as.
int MakeRowsFile(std::uint64_t rows);

// Sends the go-ahead with the file on the socket, without waiting; false
// when it could not be sent (the decoder has ended).
bool Send(int socket, int rowsFile);

} // namespace go_ahead
