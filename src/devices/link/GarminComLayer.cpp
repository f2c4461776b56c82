/*
 * Carries packets over a serial line in checksummed frames, with one acknowledgement for each
 * packet. WritePacket sends a frame and waits for the answer; ReadPacket reads a frame and then
 * acknowledges it. Both directions build their bytes in frame_, so a received packet is handed to
 * the caller's object before SendAck overwrites the buffer. Writing a frame also discards all
 * unread input.
 */
#include "devices/link/GarminComLayer.h"

#include "platform/serial/SerialDevices.h"

#include <termios.h>

namespace {

constexpr std::uint8_t DLE = 0x10;
constexpr std::uint8_t ETX = 0x03;

} // namespace

GarminComLayer::~GarminComLayer()
{
    Close();
}

bool GarminComLayer::Open(unsigned port)
{
    Close();
    const std::string path = ResolveSerialPort(port);
    if (path.empty())
        return false;
    return OpenPath(path);
}

bool GarminComLayer::OpenPath(const std::string& path)
{
    Close();
    return port_.Open(path, Baud);
}

void GarminComLayer::Close()
{
    port_.Close();
    // Bytes read ahead from the old port must not be taken for input of the next one.
    inputPos_ = inputEnd_ = 0;
}

bool GarminComLayer::WriteFrame(const GarminPacket& packet)
{
    // With at most 255 data bytes the frame stays within MaxFrame, so frame_ cannot overflow even
    // if every byte is doubled.
    if (packet.data.size() > MaxData)
        return false;
    std::size_t n = 0;
    auto put = [&](std::uint8_t byte, bool stuffed) {
        frame_[n++] = static_cast<char>(byte);
        if (stuffed && byte == DLE)
            frame_[n++] = static_cast<char>(DLE);
    };
    put(DLE, false);
    put(static_cast<std::uint8_t>(packet.id & 0xFF), false);
    // Counts the data before doubling. A packet of 16 bytes has its size written as 10 10.
    put(static_cast<std::uint8_t>(packet.data.size()), true);
    for (const std::uint8_t byte : packet.data)
        put(byte, true);
    put(GarminPacket::Checksum(packet.id, packet.data.data(), packet.data.size()), true);
    put(DLE, false);
    put(ETX, false);
    // What the device sent before this frame answers nothing of it.
    ::tcflush(port_.GetFd(), TCIFLUSH);
    inputPos_ = inputEnd_ = 0;
    return port_.Write(frame_.data(), n);
}

bool GarminComLayer::NextByte(std::uint8_t& byte)
{
    // The stop request and the timeout are looked at only when the buffer is empty; bytes already
    // read are handed out without waiting.
    if (inputPos_ == inputEnd_) {
        if (StopRequested())
            return false;
        const ssize_t got = port_.Read(input_.data(), input_.size(), BoundedWait(ReadTimeoutMs));
        if (got <= 0)
            return false;
        inputPos_ = 0;
        inputEnd_ = static_cast<std::size_t>(got);
    }
    byte = static_cast<std::uint8_t>(input_[inputPos_++]);
    return true;
}

bool GarminComLayer::ReadFrame(GarminPacket& packet)
{
    enum class State { Start, Id, Size, Data, EndDle, EndEtx };
    State state = State::Start;
    unsigned sum = 0;
    std::uint16_t id = 0;
    std::size_t size = 0;
    std::size_t stored = 0;
    bool afterDle = false;  // a DLE of size, data or checksum waits for its double
    std::uint8_t* data = reinterpret_cast<std::uint8_t*>(frame_.data());
    std::uint8_t byte = 0;

    while (true) {
        if (!NextByte(byte))
            return false;
        if (afterDle) {
            afterDle = false;
            // The first DLE was already summed and stored, so its double is dropped without
            // counting it again.
            if (byte == DLE)
                continue;
            break;  // an undoubled DLE inside the frame
        }
        bool ok = true;
        switch (state) {
        case State::Start:
            ok = byte == DLE;
            state = State::Id;
            break;
        case State::Id:
            // The id is not doubled, so a DLE here means that reading began in the wrong place.
            ok = byte != DLE;
            id = byte;
            sum += byte;
            state = State::Size;
            break;
        case State::Size:
            size = byte;
            sum += byte;
            afterDle = byte == DLE;
            state = State::Data;
            break;
        case State::Data:
            afterDle = byte == DLE;
            sum += byte;
            // The byte after the last data byte is the checksum; with size 0 that is the first
            // one. Stored bytes cannot exceed 255, the most a size byte holds.
            if (stored < size) {
                data[stored++] = byte;
            } else {
                // Id, size, data and checksum add up to 0 in the low byte: 06 + 02 + FE + 00 + FA
                // = 0x200.
                ok = (sum & 0xFFu) == 0;
                state = State::EndDle;
            }
            break;
        case State::EndDle:
            ok = byte == DLE;
            state = State::EndEtx;
            break;
        case State::EndEtx:
            if (byte == ETX) {
                packet.Set(id, data, size);
                return true;
            }
            ok = false;
            break;
        }
        if (!ok)
            break;
    }
    // Noise: the frame is lost. Read on until the line falls silent or
    // more than a frame's worth of bytes has gone by.
    std::size_t count = 0;
    while (NextByte(byte)) {
        // Keeps a device that sends without pause from holding the caller here: at 9600 baud, 518
        // bytes pass in about half a second.
        if (++count > MaxFrame)
            return false;
    }
    return false;
}

// The acknowledged id travels as two data bytes, the second one 0. For id 254 the frame is 10 06
// 02 FE 00 FA 10 03.
bool GarminComLayer::SendAck(std::uint16_t id)
{
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(id & 0xFF), 0};
    return WriteFrame(GarminPacket(AckId, data, 2));
}

bool GarminComLayer::WaitForAck(std::uint16_t id)
{
    GarminPacket answer;
    if (!ReadFrame(answer))
        return false;
    // An acknowledgement of another packet counts as a failure, as does a NakId answer.
    return answer.id == AckId && answer.data.size() == 2 && answer.data[0] == (id & 0xFF);
}

bool GarminComLayer::ReadPacket(GarminPacket& packet)
{
    if (!IsOpen())
        return false;
    if (!ReadFrame(packet))
        return false;
    // When the acknowledgement cannot be written the result is false, although packet is already
    // filled.
    return SendAck(packet.id);
}

bool GarminComLayer::WritePacket(const GarminPacket& packet)
{
    if (!IsOpen() || packet.data.size() > MaxData)
        return false;
    if (!WriteFrame(packet))
        return false;
    // A missing, wrong or negative acknowledgement gets one more wait, as
    // long as a read waits: the packet is not written again.
    return WaitForAck(packet.id) || WaitForAck(packet.id);
}
