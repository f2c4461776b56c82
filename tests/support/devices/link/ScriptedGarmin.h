#pragma once

#include "support/platform/serial/PseudoTerminal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvtest {

struct WirePacket {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
};

inline std::uint8_t WireChecksum(std::uint16_t id, const std::vector<std::uint8_t>& data)
{
    unsigned sum = (id & 0xFFu) + (data.size() & 0xFFu);
    for (const std::uint8_t b : data)
        sum += b;
    return static_cast<std::uint8_t>((256u - (sum & 0xFFu)) & 0xFFu);
}

// The serial frame of a packet, DLE bytes doubled; checksumDelta spoils the checksum.
inline std::string WireFrame(std::uint16_t id, const std::vector<std::uint8_t>& data, int checksumDelta = 0)
{
    std::string frame;
    auto put = [&](std::uint8_t b, bool stuffed) {
        frame += static_cast<char>(b);
        if (stuffed && b == 0x10)
            frame += static_cast<char>(0x10);
    };
    put(0x10, false);
    put(static_cast<std::uint8_t>(id), false);
    put(static_cast<std::uint8_t>(data.size()), true);
    for (const std::uint8_t b : data)
        put(b, true);
    put(static_cast<std::uint8_t>(WireChecksum(id, data) + checksumDelta), true);
    put(0x10, false);
    put(0x03, false);
    return frame;
}

inline std::vector<std::uint8_t> Le16(unsigned v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// Reads serial frames from a byte stream, undoing the stuffing; frames with
// a bad checksum are dropped.
class WireFrameReader {
public:
    // Feeds bytes; complete frames go to the output.
    void Feed(const char* bytes, std::size_t n, std::vector<WirePacket>& out)
    {
        for (std::size_t i = 0; i < n; ++i)
            Byte(static_cast<std::uint8_t>(bytes[i]), out);
    }

private:
    void Byte(std::uint8_t b, std::vector<WirePacket>& out)
    {
        if (state_ == 0) {
            if (b == 0x10) {
                state_ = 1;
                raw_.clear();
            }
            return;
        }
        if (state_ == 1) {  // inside: collect until DLE ETX, undoing DLE DLE
            if (dle_) {
                dle_ = false;
                if (b == 0x10) {
                    raw_.push_back(0x10);
                    return;
                }
                if (b == 0x03) {
                    Finish(out);
                    state_ = 0;
                    return;
                }
                state_ = 0;  // broken frame
                return;
            }
            if (b == 0x10 && !raw_.empty()) {
                dle_ = true;
                return;
            }
            raw_.push_back(b);
        }
    }
    void Finish(std::vector<WirePacket>& out)
    {
        if (raw_.size() < 3 || raw_[1] + 3u != raw_.size())
            return;
        WirePacket p;
        p.id = raw_[0];
        p.data.assign(raw_.begin() + 2, raw_.end() - 1);
        if (WireChecksum(p.id, p.data) == raw_.back())
            out.push_back(std::move(p));
    }
    int state_ = 0;
    bool dle_ = false;
    std::vector<std::uint8_t> raw_;
};

// A Garmin GPS on the far end of a pseudo-terminal, speaking the serial
// protocol: it answers the product request with its product data and
// protocol array, acknowledges what it receives, and answers transfer
// commands with the records it was given. Uploads are kept for the test.
class ScriptedGarmin {
public:
    struct Entry {
        char tag;
        unsigned number;
    };

    explicit ScriptedGarmin(std::vector<Entry> protocols) : protocols_(std::move(protocols)) {}
    ScriptedGarmin(const ScriptedGarmin&) = delete;
    ScriptedGarmin& operator=(const ScriptedGarmin&) = delete;
    ~ScriptedGarmin() { Stop(); }

    const std::string& Path() const { return pty_.Path(); }

    // What a transfer command brings (before Start).
    void OnCommand(unsigned command, std::vector<WirePacket> records)
    {
        downloads_[command] = std::move(records);
    }
    // What a command starts as a stream: the packets, sent once each time
    // the command comes, without Records or completion.
    void OnStream(unsigned command, std::vector<WirePacket> packets)
    {
        streams_[command] = std::move(packets);
    }
    // Stop answering altogether once this many frames (acknowledgements
    // included) came from the host.
    void GoSilentAfter(int packets) { silentAfter_ = packets; }
    // Answer the n-th host packet (from 1) with a wrong acknowledgement, or a NAK.
    void SpoilAck(int packet, bool nak)
    {
        spoilAck_ = packet;
        nak_ = nak;
    }
    // Pause between the bytes it writes: a line of that many bits per second (0: none).
    void PaceAt(unsigned baud) { baud_ = baud; }

    void Start()
    {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    // The packets the host sent, acknowledgements left out.
    std::vector<WirePacket> Received()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return received_;
    }
    int HostPackets()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return static_cast<int>(received_.size());
    }
    // Waits until the host has sent at least n packets (or 10 s passed).
    bool WaitForPackets(int n)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return static_cast<int>(received_.size()) >= n; });
    }

    // Waits until at least n frames of any kind (acknowledgements and
    // frames left unanswered included) came from the host (or 10 s passed).
    bool WaitForHostFrames(int n)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return hostFrames_ >= n; });
    }

    std::uint16_t productId = 411;
    std::string description = std::string("Scripted GPS 2.50\0Extra", 23);

private:
    bool Next(WirePacket& packet, int timeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pending_.empty()) {
            if (stop_)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{pty_.FarEnd(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50))) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::read(pty_.FarEnd(), buffer, sizeof buffer);
            if (got <= 0)
                continue;
            reader_.Feed(buffer, static_cast<std::size_t>(got), pending_);
        }
        packet = std::move(pending_.front());
        pending_.erase(pending_.begin());
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++hostFrames_;
        }
        changed_.notify_all();
        if (silentAfter_ >= 0 && ++frames_ > silentAfter_)
            silent_ = true;
        return !silent_;
    }

    void Write(const std::string& bytes)
    {
        if (baud_ == 0) {
            pty_.Send(bytes);
            return;
        }
        const auto perByte = std::chrono::nanoseconds(10'000'000'000LL / baud_);
        auto next = std::chrono::steady_clock::now();
        for (const char c : bytes) {
            next += perByte;
            std::this_thread::sleep_until(next);
            pty_.Send(std::string(1, c));
        }
    }

    // Sends a packet and waits for its acknowledgement; host packets that
    // come meanwhile are handled as host packets.
    bool Send(std::uint16_t id, const std::vector<std::uint8_t>& data)
    {
        Write(WireFrame(id, data));
        WirePacket answer;
        while (Next(answer, 3000)) {
            if (answer.id == 6)
                return !answer.data.empty() && answer.data[0] == (id & 0xFF);
            if (!Take(answer))
                return false;
        }
        return false;
    }

    // Records a host packet and acknowledges it; false once silent.
    bool Take(const WirePacket& packet)
    {
        int count = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            received_.push_back(packet);
            count = static_cast<int>(received_.size());
        }
        changed_.notify_all();
        if (count == spoilAck_)
            Write(nak_ ? WireFrame(21, Le16(packet.id)) : WireFrame(6, Le16(packet.id + 1u)));
        else
            Write(WireFrame(6, Le16(packet.id)));
        return true;
    }

    void Run()
    {
        WirePacket packet;
        while (!stop_) {
            if (!Next(packet, 100))
                continue;
            if (packet.id == 6)
                continue;
            if (!Take(packet))
                continue;
            if (packet.id == 254) {
                std::vector<std::uint8_t> product = Le16(productId);
                product.push_back(250);
                product.push_back(0);
                product.insert(product.end(), description.begin(), description.end());
                product.push_back(0);
                if (!Send(255, product))
                    continue;
                std::vector<std::uint8_t> array;
                for (const Entry& e : protocols_) {
                    array.push_back(static_cast<std::uint8_t>(e.tag));
                    array.push_back(static_cast<std::uint8_t>(e.number));
                    array.push_back(static_cast<std::uint8_t>(e.number >> 8));
                }
                Send(253, array);
            } else if (packet.id == 10 && packet.data.size() == 2) {
                const unsigned command = packet.data[0] | packet.data[1] << 8;
                const auto stream = streams_.find(command);
                if (stream != streams_.end()) {
                    for (const WirePacket& p : stream->second) {
                        if (!Send(p.id, p.data))
                            break;
                    }
                    continue;
                }
                const auto found = downloads_.find(command);
                if (found == downloads_.end())
                    continue;
                if (!Send(27, Le16(static_cast<unsigned>(found->second.size()))))
                    continue;
                bool ok = true;
                for (const WirePacket& record : found->second) {
                    if (!(ok = Send(record.id, record.data)))
                        break;
                }
                if (ok)
                    Send(12, Le16(command));
            }
        }
    }

    PseudoTerminal pty_;
    std::vector<Entry> protocols_;
    std::map<unsigned, std::vector<WirePacket>> downloads_;
    std::map<unsigned, std::vector<WirePacket>> streams_;
    std::vector<WirePacket> pending_;
    WireFrameReader reader_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool silent_ = false;
    int silentAfter_ = -1;
    int frames_ = 0;
    int spoilAck_ = -1;
    bool nak_ = false;
    unsigned baud_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<WirePacket> received_;
    int hostFrames_ = 0;
};

} // namespace kvtest
