#include "filters/nmea/NmeaLogDates.h"

#include "filters/core/FilterTime.h"
#include "geo/model/Wpts.h"

#include <cmath>

std::uint32_t NmeaLogDates::Milliseconds(double timeOfDay)
{
    // A time of day is below 86401 seconds.
    return static_cast<std::uint32_t>(std::floor(timeOfDay * 1000.0));
}

bool NmeaLogDates::PassesMidnight(std::uint32_t earlier, std::uint32_t later)
{
    // Midnight is a step back of nearly a day; a sentence out of order
    // steps back a little.
    return earlier > later && earlier - later > HalfDayMs;
}

void NmeaLogDates::Date(std::size_t index, std::int64_t midnight, std::uint32_t milliseconds)
{
    Waypoint& point = *segment_[index];
    // The day after 9999-12-31 (a ZDA of that day, and midnight) has no
    // text, and a point of it could not be saved.
    const std::int64_t time = midnight + milliseconds / 1000;
    if (!point.HasTime() && time >= FirstIso8601Time && time <= LastIso8601Time)
        point.time = time;
}

void NmeaLogDates::AddPoint(bool hasTimeOfDay, double timeOfDay)
{
    const std::uint32_t time = hasTimeOfDay ? Milliseconds(timeOfDay) : NoTime;
    if (!dated_) {
        waiting_.push_back(time);
        return;
    }
    if (time == NoTime)
        return;
    if (PassesMidnight(last_, time))
        midnight_ += Day;
    last_ = time;
    Date(segment_.size() - 1, midnight_, time);
}

void NmeaLogDates::AddDate(std::int64_t dateTime, double timeOfDay)
{
    const std::uint32_t time = Milliseconds(timeOfDay);
    midnight_ = dateTime - time / 1000;
    last_ = time;
    if (dated_)
        return;
    dated_ = true;
    // The points before it, backwards: a time of day more than half a day
    // later than the one after it lies on the day before.
    std::int64_t midnight = midnight_;
    std::uint32_t next = time;
    for (std::size_t i = waiting_.size(); i-- > 0;) {
        const std::uint32_t earlier = waiting_[i];
        if (earlier == NoTime)
            continue;
        if (PassesMidnight(earlier, next))
            midnight -= Day;
        next = earlier;
        Date(i, midnight, earlier);
    }
    waiting_ = {};
}
