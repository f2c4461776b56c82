#include "filters/nmea/NmeaLogDates.h"

#include "filters/core/FilterTime.h"
#include "geo/model/Wpts.h"

std::uint32_t NmeaLogDates::Milliseconds(double timeOfDay)
{
    // A time of day is below 86401 seconds and not negative: the
    // conversion drops the fraction as floor would, without its call.
    return static_cast<std::uint32_t>(timeOfDay * 1000.0);
}

int NmeaLogDates::MidnightsBetween(std::uint32_t earlier, std::uint32_t later)
{
    // Times of day are below 86,401,000 ms: the step fits in 32 bits. A step
    // back of more than a few minutes is a midnight; a step forward is a
    // gap, unless it is so long that going back by the rest of the day
    // (a few minutes at most) across midnight is the shorter way.
    const std::int32_t step = static_cast<std::int32_t>(later) - static_cast<std::int32_t>(earlier);
    if (step < -OutOfOrderMs)
        return 1;
    if (step >= DayMs - OutOfOrderMs)
        return -1;
    return 0;
}

int NmeaLogDates::Step(std::uint32_t time)
{
    const int midnights = hasLast_ ? MidnightsBetween(last_, time) : 0;
    hasLast_ = true;
    last_ = time;
    return midnights;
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
    if (!hasTimeOfDay)
        return;
    const std::uint32_t time = Milliseconds(timeOfDay);
    const std::size_t index = segment_.size() - 1;
    if (dated_) {
        midnight_ += Step(time) * Day;
        Date(index, midnight_, time);
        return;
    }
    passed_ += Step(time);
    if (segment_[index]->HasTime())
        return;
    // The point before may have taken the date of an RMC sentence of its
    // second since (a GGA comes before the RMC): it waits no longer.
    if (!waiting_.empty() && segment_[waiting_.back().index]->HasTime())
        waiting_.pop_back();
    waiting_.push_back({index, time, passed_});
}

void NmeaLogDates::AddDate(std::int64_t dateTime, double timeOfDay)
{
    const std::uint32_t time = Milliseconds(timeOfDay);
    const int midnights = Step(time);
    midnight_ = dateTime - time / 1000;
    if (dated_)
        return;
    dated_ = true;
    // The points before it, backwards: each lies as many days before it as
    // midnights passed from that point to it.
    const std::int32_t passed = passed_ + midnights;
    for (const Waiting& point : waiting_)
        Date(point.index, midnight_ - static_cast<std::int64_t>(passed - point.midnights) * Day, point.time);
    waiting_ = {};
}
