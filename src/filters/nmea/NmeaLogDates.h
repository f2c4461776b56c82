#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TrkSeg;

// Dates the points of an NMEA log whose date is only in its ZDA sentences:
// a GGA sentence gives a time of day, a ZDA sentence the day it belongs to.
//
// A point logged after a ZDA takes that ZDA's day; points logged before the
// first ZDA take its day backwards. Each time of day, of a point or a ZDA,
// is taken on the earliest day that puts it at most ten minutes before the
// one before it. A step back of up to ten minutes is a sentence out of
// order (a ZDA written with the next second, before the GGA of its own, or
// a GGA a second late) and keeps the day, across midnight too: the GGA of
// 23:59:59 after the ZDA of 00:00:00 lies on the day before. A larger step
// back has passed midnight; a step forward keeps the day however long, so a
// log with gaps of hours (a logger switched off overnight, a morning and an
// evening walk in one file) keeps its days. A gap of nearly a whole day,
// which steps back by ten minutes or less, cannot be told from a sentence
// out of order: such a point lies a day early. A point
// that has a time already (the date of an RMC sentence) keeps it; it still
// counts for the days its time of day passes. Without any ZDA no point is
// dated, and no point is dated beyond the years 0000-9999 that times are
// written in.
class NmeaLogDates {
public:
    // The points are those appended to the segment, empty at first, while
    // reading.
    explicit NmeaLogDates(TrkSeg& segment) : segment_(segment) {}

    // The point last appended to the segment, with its time of day in
    // seconds (fraction included) when it has one.
    void AddPoint(bool hasTimeOfDay, double timeOfDay);
    // A ZDA sentence: its date and time in whole seconds since 1970, and its
    // time of day.
    void AddDate(std::int64_t dateTime, double timeOfDay);

private:
    static constexpr std::int64_t Day = 24 * 60 * 60;
    static constexpr std::int32_t DayMs = 24 * 60 * 60 * 1000;
    // The largest step back of a sentence out of order.
    static constexpr std::int32_t OutOfOrderMs = 10 * 60 * 1000;

    // A point without a date before the first ZDA.
    struct Waiting {
        std::size_t index;        // in the segment
        std::uint32_t time;       // of day, in milliseconds
        std::int32_t midnights;   // passed from the first point up to it
    };

    // Milliseconds since midnight, the fraction below dropped.
    static std::uint32_t Milliseconds(double timeOfDay);
    // The midnights passed between two times of day in milliseconds, one
    // logged after the other: 1 when it goes back by more than ten minutes;
    // -1 when it goes forward so far that on the day before it lies at most
    // ten minutes before the earlier one (it went back across midnight);
    // else 0.
    static int MidnightsBetween(std::uint32_t earlier, std::uint32_t later);
    // The next time of day, of a point or a ZDA: the midnights passed since
    // the last one.
    int Step(std::uint32_t time);
    // Dates the point when it has no time yet and the time can be written.
    void Date(std::size_t index, std::int64_t midnight, std::uint32_t milliseconds);

    TrkSeg& segment_;
    // Before the first ZDA: the points without a date so far, to be dated
    // backwards from it. A point that an RMC sentence dates does not wait,
    // so a log of RMC sentences keeps nothing here.
    std::vector<Waiting> waiting_;
    std::int32_t passed_ = 0;      // midnights before the first ZDA
    bool dated_ = false;           // a ZDA came
    std::int64_t midnight_ = 0;    // after it: of the day of the last time of day
    bool hasLast_ = false;
    std::uint32_t last_ = 0;       // the last time of day, in milliseconds
};
