#include "platform/decoderclient/GoAhead.h"

#include "platform/decoderclient/DecoderProcess.h"
#include "platform/decoderprotocol/DecoderProtocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace go_ahead {

int MakeRowsFile(std::uint64_t rows)
{
    const int file = AboveHandedOn(::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (file < 0)
        return -1;
    if (::ftruncate(file, static_cast<off_t>(decoder::MemoryFileBytes(rows))) != 0 ||
        ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
        const int error = errno;
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

bool Send(int socket, int rowsFile)
{
    std::uint8_t said = decoder::GoAhead;
    iovec part{&said, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &rowsFile, sizeof rowsFile);
    return ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

} // namespace go_ahead
