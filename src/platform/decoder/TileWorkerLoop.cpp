#include "platform/decoder/TileWorkerLoop.h"

#include "platform/decoder/PictureDecoder.h"
#include "platform/decoder/TileDecode.h"
#include "platform/decoderprotocol/TileProtocol.h"
#include "platform/files/FileHelpers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::function<void(std::string_view body)> s_bodyHook;

// Reads exactly length bytes; false at the end of the socket or on an error.
bool ReadExactly(int fd, void* out, std::size_t length)
{
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd, bytes + done, length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

void TileWorkerLoop::SetBodyHook(std::function<void(std::string_view body)> hook)
{
    s_bodyHook = std::move(hook);
}

int TileWorkerLoop::Serve(int requests, int answers, int memoryFile)
{
    struct stat info {};
    if (::fstat(memoryFile, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != decoder::TileMemoryBytes)
        return 2;
    void* mapped = ::mmap(nullptr, decoder::TileMemoryBytes, PROT_READ | PROT_WRITE, MAP_SHARED, memoryFile, 0);
    if (mapped == MAP_FAILED)
        return 2;
    auto* const body = static_cast<std::uint8_t*>(mapped);
    auto* const rows = reinterpret_cast<std::uint32_t*>(body + decoder::TileRowsOffset);
    // The worker lives on from tile to tile: a large buffer goes back to the
    // system when it is freed, rather than staying in the heap, whose size
    // would grow to that of the costliest tile and count against every
    // later one.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // From here on the address space grows by at most the allowance.
    PictureDecoder::LimitMemory(decoder::TileMemoryAllowance, decoder::TileMemoryAllowance);
    for (;;) {
        decoder::TileRequest request;
        if (!ReadExactly(requests, &request, sizeof request))
            return 0;
        if (request.magic != decoder::Magic ||
            request.kind != static_cast<std::uint32_t>(decoder::TileRecordKind::Request) ||
            request.bytes > decoder::TileBodyBytes)
            return 2;
        if (s_bodyHook)
            s_bodyHook(std::string_view(reinterpret_cast<const char*>(body), request.bytes));
        TileWork work;
        TileCanvas canvas(rows, decoder::TileRowsBytes / 4);
        TileRefusal refusal;
        decoder::TileAnswer answer;
        answer.serial = request.serial;
        if (DecodeTile(body, request.bytes, work, canvas, refusal)) {
            answer.width = static_cast<std::uint32_t>(canvas.width);
            answer.height = static_cast<std::uint32_t>(canvas.height);
        } else {
            answer.problem = static_cast<std::uint32_t>(refusal.problem);
            answer.width = refusal.width;
            answer.height = refusal.height;
        }
        if (!WriteAllBytes(answers, &answer, sizeof answer))
            return 0;
    }
}
