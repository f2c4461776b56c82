#pragma once

#include <cstdint>

namespace fit {

// The common face of the messages that carry an event: event, lap, session,
// activity, length and segment lap. Each names its own field numbers; the
// readings and writings are those of the main fields (no subfield).
class MesgWithEvent {
public:
    virtual ~MesgWithEvent() = default;

    virtual std::uint32_t GetTimestamp() const = 0;
    virtual void SetTimestamp(std::uint32_t timestamp) = 0;
    virtual std::uint8_t GetEvent() const = 0;
    virtual void SetEvent(std::uint8_t event) = 0;
    virtual std::uint8_t GetEventType() const = 0;
    virtual void SetEventType(std::uint8_t eventType) = 0;
    virtual std::uint8_t GetEventGroup() const = 0;
    virtual void SetEventGroup(std::uint8_t eventGroup) = 0;

protected:
    MesgWithEvent() = default;
    MesgWithEvent(const MesgWithEvent&) = default;
    MesgWithEvent& operator=(const MesgWithEvent&) = default;
};

} // namespace fit
