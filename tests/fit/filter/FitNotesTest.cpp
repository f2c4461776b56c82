/*
 * Checks the texts and waypoints made from lap, session, course and course point messages. Each
 * case sets a few fields on an empty message and compares the whole result, so a line written for
 * an absent field would fail it too. Fields are often set by bare number, and the expected text
 * shows which line a number feeds.
 */
#include "fit/filter/FitNotes.h"

#include <gtest/gtest.h>

#include <string>

#include "fit/filter/FitPosition.h"
#include "fit/filter/FitTime.h"
#include "fit/filter/FitValueTexts.h"
#include "geo/model/Waypoint.h"

namespace {

constexpr std::uint32_t T0 = 802087200; // 2015-06-01T10:00:00Z

} // namespace

TEST(FitNotes, LapLinesShowTheirValuesAsTheNotesWriteThem)
{
    // The lambdas capture nothing, so they convert to plain function pointers. The 0x8000 bit of
    // the balance does not show in its text, 2.5 m/s times 3.6 is 9.0 km/h, and 61.5 s splits into
    // one minute and 1.5 s. Lines start with a line feed, but the duration, which opens the text,
    // has none.
    const struct {
        const char* name;
        void (*fill)(fit::LapMesg&);
        const wchar_t* text;
    } cases[] = {
        {"heart rate padded", [](fit::LapMesg& m) { m.SetAvgHeartRate(7); }, L"\nAvrHeartRate: 007"},
        {"negative temperature", [](fit::LapMesg& m) { m.SetAvgTemperature(-5); }, L"\nAvgTemperature: -5 \u00b0C"},
        {"hex step index", [](fit::LapMesg& m) { m.SetWktStepIndex(10); }, L"\nWktStepIndex: 0x000a"},
        {"balance masked", [](fit::LapMesg& m) { m.SetLeftRightBalance(0x3FFF | 0x8000); }, L"\nLeftRightBalance: 100.0%"},
        {"speed and km/h", [](fit::LapMesg& m) { m.SetFieldFLOAT32Value(13, 2.5f); }, L"\nAvgSpeed: 2.5 m/s = 9.0 km/h"},
        {"duration first, no line feed",
         [](fit::LapMesg& m) { m.SetTotalElapsedTime(61.5f); },
         L"TotalElapsedTime: 61.500s = 00:01:01.500"},
        {"running cycles are strides too",
         [](fit::LapMesg& m) {
             // Sport 1 is what adds the strides line, which repeats the cycle count; sport 2 below
             // gets none.
             m.SetSport(1);
             m.SetTotalCycles(321);
         },
         L"\nSport: Running\nTotalCycles: 321\nTotalStrides: 321"},
        {"cycling cycles only",
         [](fit::LapMesg& m) {
             m.SetSport(2);
             m.SetTotalCycles(321);
         },
         L"\nSport: Cycling\nTotalCycles: 321"},
        {"invalid values write nothing", [](fit::LapMesg& m) { m.SetAvgHeartRate(0xFF); }, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fit::LapMesg lap;
        c.fill(lap);
        EXPECT_EQ(FitLapDescription(lap), c.text);
    }
}

TEST(FitNotes, SessionLinesAndSportWords)
{
    fit::SessionMesg session;
    session.SetFieldUINT32Value(2, T0);
    session.SetFieldENUMValue(5, 2);
    session.SetFieldFLOAT32Value(9, 1234.4f);
    EXPECT_EQ(FitSessionDescription(session),
              L"\nStartTime: 2015-06-01T10:00:00Z\nSport: Cycling\nDistance: 1234m");

    // A sub sport of 0 or 255 falls back to the sport's word, and sport 0 adds nothing, not even a
    // space.
    const struct {
        int sport, sub; // -1: absent
        const wchar_t* text;
    } sports[] = {
        {2, 7, L"x Road"}, {2, 0, L"x Cycling"}, {2, 255, L"x Cycling"}, {0, 0, L"x"}, {-1, -1, L"x"},
    };
    for (const auto& c : sports) {
        SCOPED_TRACE(c.text);
        fit::SessionMesg s;
        fit::CourseMesg course;
        // Session and course keep the same pair under different numbers: 5 and 6 against 4 and 7.
        if (c.sport >= 0) {
            s.SetFieldENUMValue(5, static_cast<std::uint8_t>(c.sport));
            course.SetFieldENUMValue(4, static_cast<std::uint8_t>(c.sport));
        }
        if (c.sub >= 0) {
            s.SetFieldENUMValue(6, static_cast<std::uint8_t>(c.sub));
            course.SetFieldENUMValue(7, static_cast<std::uint8_t>(c.sub));
        }
        std::wstring a = L"x";
        AppendFitSessionSport(a, s);
        EXPECT_EQ(a, c.text);
        std::wstring b = L"x";
        AppendFitCourseSport(b, course);
        EXPECT_EQ(b, c.text);
    }
}

TEST(FitNotes, LapAndCoursePointWaypoints)
{
    fit::LapMesg lap;
    EXPECT_EQ(MakeFitLapWaypoint(lap, 1, L"pre"), nullptr);
    lap.SetEndPositionLat(DegreesToSemicircles(45.0));
    EXPECT_EQ(MakeFitLapWaypoint(lap, 1, L"pre"), nullptr) << "needs both coordinates";
    // Field 6 is the end longitude. 45 and -11.25 degrees are whole semicircle counts, 2^29 and
    // -2^27, so the eight decimals below come out exact.
    lap.SetFieldSINT32Value(6, DegreesToSemicircles(-11.25));
    auto w = MakeFitLapWaypoint(lap, 1, L"pre");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, L"Lap 001");
    EXPECT_EQ(w->comment, L"pre\nEndPosition: 45.00000000, -11.25000000");
    EXPECT_FALSE(w->HasTime());
    lap.SetTimestamp(T0);
    // A null leading text is accepted, and the lap number is padded to three digits.
    w = MakeFitLapWaypoint(lap, 12, nullptr);
    EXPECT_EQ(w->name, L"Lap 012");
    EXPECT_EQ(w->time, FitToUnixTime(T0));

    fit::CoursePointMesg cp;
    EXPECT_EQ(MakeFitCoursePointWaypoint(cp, L"T1"), nullptr);
    cp.SetPositionLat(DegreesToSemicircles(-1.0));
    cp.SetPositionLong(DegreesToSemicircles(2.0));
    cp.SetFieldENUMValue(5, 0);
    cp.SetFieldFLOAT32Value(4, 269.4f);
    cp.SetFieldSTRINGValue(6, u"A & B");
    auto p = MakeFitCoursePointWaypoint(cp, L"T1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, L"A & B");
    EXPECT_EQ(p->comment, std::wstring(L"T1\nType: ") + FitCoursePointTypeText(0) + L"\nDistance: 269m");
    // One semicircle is about 8.4e-8 degrees, so the tolerance allows for the rounding of a single
    // step.
    EXPECT_NEAR(p->lat, -1.0, 1e-7);
    EXPECT_FALSE(p->HasTime());
    // Without a leading text the distance note is the first line.
    fit::CoursePointMesg bare;
    bare.SetFieldFLOAT32Value(4, 5.0f);
    EXPECT_EQ(FitCoursePointNote(bare), L"Distance: 5m");
}
