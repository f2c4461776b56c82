/*
 * Makes the sealed memory file for a picture's rows and passes its descriptor to the decoder over
 * a socket.
 */
#include "platform/decoderclient/GoAhead.h"

#include "platform/decoderclient/DecoderProcess.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/decoderprotocol/GoAheadMessage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace go_ahead {

int MakeRowsFile(std::uint64_t rows)
{
    const int file = AboveHandedOn(::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (file < 0)
        return -1;
    // Sized before sealing, since the seals would refuse the growth; writing stays unsealed for
    // the decoder's rows.
    if (::ftruncate(file, static_cast<off_t>(decoder::MemoryFileBytes(rows))) != 0 ||
        ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
        // Kept because close may overwrite the errno the caller reports.
        const int error = errno;
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

bool Send(int socket, int rowsFile)
{
    GoAheadMessage message;
    message.Bring(rowsFile);
    // With MSG_NOSIGNAL an ended decoder gives EPIPE, not a SIGPIPE.
    return ::sendmsg(socket, message.Get(), MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

} // namespace go_ahead
