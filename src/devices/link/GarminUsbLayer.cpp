/*
 * Runs the USB packet protocol over a UsbTransport: it starts the session, frames outgoing packets
 * and reassembles incoming ones. Both WritePacket and Open send through SendPacket, the first as
 * application data, the second as transport data. Incoming bytes gather in accumulated_, CutPacket
 * turns them into packets, and those from the bulk pipe wait in queue_ until ReceivePacket hands
 * them out one at a time. bulkDrained_ carries over between calls and says whether the bulk pipe
 * still has to be read.
 */
#include "devices/link/GarminUsbLayer.h"

#include "geo/base/TextConvert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const wchar_t* NoDeviceText = L"no Garmin device found.";

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

GarminUsbLayer::GarminUsbLayer(std::unique_ptr<UsbTransport> transport)
    : transport_(transport ? std::move(transport) : MakeLibusbTransport())
{
}

GarminUsbLayer::~GarminUsbLayer()
{
    Close();
}

void GarminUsbLayer::Close()
{
    transport_->Close();
    packetSize_ = 0;
    queue_.clear();
    accumulated_.clear();
    bulkDrained_ = false;
}

bool GarminUsbLayer::Open(bool strict)
{
    Close();
    openError_.clear();
    if (!transport_->Open()) {
        const std::string error = transport_->GetOpenError();
        openError_ = error.empty() ? std::wstring(NoDeviceText) : Utf8ToWide(error) + L".";
        Close();
        return false;
    }
    strict_ = strict;
    packetSize_ = transport_->GetPacketSize();
    // The size is tested first because SendPacket divides by it.
    if (packetSize_ == 0 || !SendPacket(GarminPacket(StartSession), false)) {
        openError_ = NoAnswerText;
        Close();
        return false;
    }
    // Other packets that arrive before the session's start is confirmed are dropped; a failed or
    // timed-out read ends the wait.
    while (true) {
        GarminPacket packet;
        bool application = false;
        if (!ReceivePacket(packet, application)) {
            openError_ = NoAnswerText;
            Close();
            return false;
        }
        if (!application && packet.id == SessionStarted)
            return true;
    }
}

// With 64-byte bulk packets, 52 data bytes make 64 with the header and need the empty write at the
// end; 53 do not.
bool GarminUsbLayer::SendPacket(const GarminPacket& packet, bool application)
{
    const std::size_t size = packet.data.size();
    if (size > 0xFFFFFFFFu)
        return false;
    // Header bytes 1 to 3, 6 and 7 are not set below and must not carry leftovers of an earlier
    // read.
    buffer_.fill(0);
    buffer_[0] = application ? ApplicationType : TransportType;
    buffer_[4] = static_cast<std::uint8_t>(packet.id & 0xFF);
    buffer_[5] = static_cast<std::uint8_t>(packet.id >> 8);
    for (int i = 0; i < 4; ++i)
        buffer_[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    // The header shares the first write with up to 4084 data bytes; the rest goes straight from
    // the packet. 5000 bytes go out as 4084 and 916.
    std::size_t piece = std::min(size, BufferSize - HeaderSize);
    if (piece > 0)
        std::memcpy(buffer_.data() + HeaderSize, packet.data.data(), piece);
    if (!transport_->Write(buffer_.data(), HeaderSize + piece))
        return false;
    std::size_t done = piece;
    while (done < size) {
        piece = std::min(size - done, BufferSize);
        if (!transport_->Write(packet.data.data() + done, piece))
            return false;
        done += piece;
    }
    // A transfer that fills its last bulk packet exactly needs a short
    // packet to end it.
    if ((HeaderSize + size) % packetSize_ == 0)
        return transport_->Write(nullptr, 0);
    return true;
}

bool GarminUsbLayer::WritePacket(const GarminPacket& packet)
{
    if (!IsOpen() || packet.id == 0)
        return false;
    return SendPacket(packet, true);
}

bool GarminUsbLayer::CutPacket(QueuedPacket& out)
{
    if (accumulated_.size() < HeaderSize)
        return false;
    const std::uint32_t size = Get32(accumulated_.data() + 8);
    // Subtracting from the held size, known to be at least HeaderSize here, avoids the overflow
    // that adding the header to a huge announced size could cause.
    if (accumulated_.size() - HeaderSize < size)
        return false;
    out.type = accumulated_[0];
    out.packet.Set(static_cast<std::uint16_t>(accumulated_[4] | accumulated_[5] << 8), accumulated_.data() + HeaderSize,
                   size);
    accumulated_.erase(accumulated_.begin(), accumulated_.begin() + static_cast<std::ptrdiff_t>(HeaderSize + size));
    return true;
}

bool GarminUsbLayer::ReceivePacket(GarminPacket& packet, bool& application)
{
    bool firstBulk = false;
    if (queue_.empty()) {
        bulkDrained_ = false;
        accumulated_.clear();
        while (true) {
            if (StopRequested())
                return false;
            const long got = transport_->ReadInterrupt(buffer_.data(), BufferSize, ReadWait());
            if (got <= 0)
                return false;
            accumulated_.insert(accumulated_.end(), buffer_.begin(), buffer_.begin() + got);
            // A full 64-byte piece may have a continuation; a shorter one ends the packet, so 64
            // and then 20 bytes make 84.
            if (static_cast<std::size_t>(got) != InterruptPiece)
                break;
        }
        if (accumulated_.size() < HeaderSize)
            return false;
        // An empty DataAvailable packet only points to the bulk pipe. Anything else is itself the
        // packet and is returned without touching that pipe.
        if (accumulated_[0] == TransportType && (accumulated_[4] | accumulated_[5] << 8) == DataAvailable &&
            Get32(accumulated_.data() + 8) == 0) {
            accumulated_.clear();
            firstBulk = true;
        } else {
            QueuedPacket whole;
            if (!CutPacket(whole))
                return false;
            accumulated_.clear();
            bulkDrained_ = true;
            packet = std::move(whole.packet);
            application = whole.type == ApplicationType;
            return true;
        }
    }
    // Reading ahead to a second packet leaves one queued after the first is handed out, which is
    // how HasPendingData knows that more follows.
    while (!bulkDrained_ && queue_.size() < 2) {
        if (StopRequested())
            return false;
        const long got = transport_->ReadBulk(buffer_.data(), BufferSize, ReadWait());
        if (got < 0)
            return false;
        // Unless strict, one empty read right after the announcement is forgiven; a second one
        // counts as the end of the data.
        if (got == 0 && firstBulk && !strict_) {
            firstBulk = false;
            continue;
        }
        firstBulk = false;
        accumulated_.insert(accumulated_.end(), buffer_.begin(), buffer_.begin() + got);
        // A full buffer may stop in the middle of a packet, so cutting waits for a shorter read.
        if (static_cast<std::size_t>(got) == BufferSize)
            continue;
        if (!accumulated_.empty()) {
            QueuedPacket next;
            if (!CutPacket(next))
                return false;  // shorter than its header announces
            queue_.push_back(std::move(next));
            // One read may have brought more than one packet. Once the pipe
            // has fallen silent, every whole packet left joins the queue:
            // nothing would read it from the accumulator later.
            while ((queue_.size() < 2 || got == 0) && accumulated_.size() >= HeaderSize && CutPacket(next))
                queue_.push_back(std::move(next));
        }
        if (got == 0) {
            // Later calls now serve the queue alone, until it is empty and the interrupt pipe is
            // read again.
            bulkDrained_ = true;
            break;
        }
    }
    if (queue_.empty())
        return false;
    packet = std::move(queue_.front().packet);
    application = queue_.front().type == ApplicationType;
    queue_.pop_front();
    return true;
}

bool GarminUsbLayer::ReadPacket(GarminPacket& packet)
{
    if (!IsOpen())
        return false;
    // Transport packets are skipped, so the caller sees application data only.
    while (true) {
        bool application = false;
        if (!ReceivePacket(packet, application))
            return false;
        if (application)
            return true;
    }
}
