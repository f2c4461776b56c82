#pragma once

#include "platform/decoderprotocol/DecoderProtocol.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>
#include <cstring>

// The go-ahead as it crosses the socket (DecoderProtocol.h): one byte, and
// room for the one descriptor it brings, the memory file of the rows
// (SCM_RIGHTS). The program fills it and sends it; the decoder receives into
// it and takes the file.
class GoAheadMessage {
public:
    GoAheadMessage()
    {
        message_.msg_iov = &part_;
        message_.msg_iovlen = 1;
        message_.msg_control = control_;
        message_.msg_controllen = sizeof control_;
    }
    GoAheadMessage(const GoAheadMessage&) = delete;
    GoAheadMessage& operator=(const GoAheadMessage&) = delete;

    // The go-ahead that brings the file.
    void Bring(int file)
    {
        byte_ = decoder::GoAhead;
        cmsghdr* header = CMSG_FIRSTHDR(&message_);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &file, sizeof file);
    }

    msghdr* Get() { return &message_; }

    // Once received: the file, when the message was the go-ahead and
    // brought one whole; else -1.
    int File()
    {
        if (byte_ != decoder::GoAhead || (message_.msg_flags & MSG_CTRUNC) != 0)
            return -1;
        int file = -1;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message_); header != nullptr; header = CMSG_NXTHDR(&message_, header))
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
                header->cmsg_len == CMSG_LEN(sizeof(int)))
                std::memcpy(&file, CMSG_DATA(header), sizeof file);
        return file;
    }

private:
    std::uint8_t byte_ = 0;
    iovec part_{&byte_, 1};
    alignas(cmsghdr) char control_[CMSG_SPACE(sizeof(int))] = {};
    msghdr message_{};
};
