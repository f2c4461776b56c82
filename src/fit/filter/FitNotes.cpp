/*
 * Turns lap, session and course point messages into description text, and laps and course points
 * into waypoints. Two tables say which fields are shown, in what order and how; AppendLines walks
 * a table, skips fields without a valid value, fetches the rest by their Kind and lets Format
 * write the line. Numbers are written through std::to_chars, so the user's locale does not change
 * them. The Append functions add to a text the caller has begun, and the functions that return a
 * string start from an empty one. Times come from the FitClock passed in, so a text depends on the
 * correlations that clock has taken so far.
 */
#include "fit/filter/FitNotes.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "filters/core/FilterTime.h"
#include "fit/codec/FitText.h"
#include "fit/filter/FitPosition.h"
#include "fit/filter/FitValueTexts.h"
#include "geo/model/Waypoint.h"

namespace {

// Marks a line that reads the main field itself; a line with another value, such as 0, is shown
// only if the message supports that subfield.
constexpr std::uint16_t NoSub = fit::Mesg::MainField;

// Selects the case in AppendLines that reads the field and fills the arguments. ScaledKmh and
// Position give two arguments, Duration and Distance bypass Format, and the others give one. A new
// kind needs a case there: without one its line would be written with the number 0.
enum class Kind : std::uint8_t {
    Sport, SubSport, LapTrigger, SessionTrigger, Intensity, SwimStroke,
    U8, U16, U32, S8, Scaled, ScaledKmh, Balance, Time, Position, Text,
    Duration, Distance,
};

// One line of a description: the field (and for positions the longitude
// field), the subfield it is read through, how its value is shown and the
// printf-like pattern of the line (the label of a duration note).
struct FitNoteLine {
    std::uint8_t field;
    // Read for Kind::Position only; the other lines leave it 0.
    std::uint8_t second;
    std::uint16_t sub;
    Kind kind;
    // The conversions must suit the kind: %s for words, times and texts, number conversions for
    // the rest, and two of them for ScaledKmh and Position. Patterns carry their own leading
    // newline, because Format adds none.
    const wchar_t* format;
};

// The order here is the order in the text. Fields 10, 17 and 18 are listed twice, once plain and
// once through subfield 0, so a lap that supports the subfield gets both lines, for instance
// TotalCycles and TotalStrides. The numbers are those of the lap message and do not carry over to
// sessions.
const FitNoteLine LapLines[] = {
    {25, 0, NoSub, Kind::Sport, L"\nSport: %s"},
    {39, 0, NoSub, Kind::SubSport, L"\nSubSport: %s"},
    {24, 0, NoSub, Kind::LapTrigger, L"\nLapTrigger: %s"},
    {7, 0, NoSub, Kind::Duration, L"TotalElapsedTime"},
    {8, 0, NoSub, Kind::Duration, L"TotalTimerTime"},
    {9, 0, NoSub, Kind::Distance, L""},
    {2, 0, NoSub, Kind::Time, L"\nStartTime: %s"},
    {3, 4, NoSub, Kind::Position, L"\nStartPosition: %.8lf, %.8lf"},
    {5, 6, NoSub, Kind::Position, L"\nEndPosition: %.8lf, %.8lf"},
    {10, 0, NoSub, Kind::U32, L"\nTotalCycles: %u"},
    {82, 0, NoSub, Kind::Scaled, L"\nTotalFractionalCycles: %.1lf"},
    {10, 0, 0, Kind::U32, L"\nTotalStrides: %u"},
    {11, 0, NoSub, Kind::U16, L"\nTotalCalories: %u kcal"},
    {12, 0, NoSub, Kind::U16, L"\nTotalFatCalories: %u kcal"},
    {13, 0, NoSub, Kind::ScaledKmh, L"\nAvgSpeed: %.1f m/s = %.1lf km/h"},
    {14, 0, NoSub, Kind::ScaledKmh, L"\nMaxSpeed: %.1f m/s = %.1lf km/h"},
    {110, 0, NoSub, Kind::ScaledKmh, L"\nEnhancedAvgSpeed: %.1f m/s = %.1lf km/h"},
    {111, 0, NoSub, Kind::ScaledKmh, L"\nEnhancedMaxSpeed: %.1f m/s = %.1lf km/h"},
    {15, 0, NoSub, Kind::U8, L"\nAvrHeartRate: %03u"},
    {16, 0, NoSub, Kind::U8, L"\nMaxHeartRate: %03u"},
    {63, 0, NoSub, Kind::U8, L"\nMinHeartRate: %03u"},
    {17, 0, NoSub, Kind::U8, L"\nAvgCadence: %u rpm"},
    {18, 0, NoSub, Kind::U8, L"\nMaxCadence: %u rpm"},
    {80, 0, NoSub, Kind::Scaled, L"\nAvgFractionalCadence: %.1lf rpm"},
    {81, 0, NoSub, Kind::Scaled, L"\nMaxFractionalCadence: %.1lf rpm"},
    {17, 0, 0, Kind::U8, L"\nAvgRunningCadence: %u strides/min"},
    {18, 0, 0, Kind::U8, L"\nMaxRunningCadence: %u strides/min"},
    {19, 0, NoSub, Kind::U16, L"\nAvgPower: %u watts"},
    {20, 0, NoSub, Kind::U16, L"\nMaxPower: %u watts"},
    {33, 0, NoSub, Kind::U16, L"\nNormalizedPower: %u watts"},
    {21, 0, NoSub, Kind::U16, L"\nTotalAscent: %u m"},
    {22, 0, NoSub, Kind::U16, L"\nTotalDescent: %u m"},
    {23, 0, NoSub, Kind::Intensity, L"\nIntensity: %s"},
    {26, 0, NoSub, Kind::U8, L"\nEventGroup: %u"},
    {32, 0, NoSub, Kind::U16, L"\nNumLengths: %u"},
    {40, 0, NoSub, Kind::U16, L"\nNumActiveLengths: %u"},
    {34, 0, NoSub, Kind::Balance, L"\nLeftRightBalance: %.1lf%%"},
    {35, 0, NoSub, Kind::U16, L"\nFirstLengthIndex: %u"},
    {37, 0, NoSub, Kind::Scaled, L"\nAvgStrokeDistance: %.1lf m"},
    {38, 0, NoSub, Kind::SwimStroke, L"\nSwimStroke: %s"},
    {41, 0, NoSub, Kind::U32, L"\nTotalWork: %u"},
    {42, 0, NoSub, Kind::Scaled, L"\nAvgAltitude: %.1lf m"},
    {43, 0, NoSub, Kind::Scaled, L"\nMaxAltitude: %.1lf m"},
    {62, 0, NoSub, Kind::Scaled, L"\nMinAltitude: %.1lf m"},
    {112, 0, NoSub, Kind::Scaled, L"\nEnhancedAvgAltitude: %.1lf m"},
    {113, 0, NoSub, Kind::Scaled, L"\nEnhancedMinAltitude: %.1lf m"},
    {114, 0, NoSub, Kind::Scaled, L"\nEnhancedMaxAltitude: %.1lf m"},
    {44, 0, NoSub, Kind::U8, L"\nGpsAccuracy: %u"},
    {45, 0, NoSub, Kind::Scaled, L"\nAvrGrade: %.1lf %%"},
    {46, 0, NoSub, Kind::Scaled, L"\nAvgPosGrade: %.1lf %%"},
    {47, 0, NoSub, Kind::Scaled, L"\nAvgNegGradeValid: %.1lf %%"},
    {48, 0, NoSub, Kind::Scaled, L"\nMaxPosGrade: %.1lf %%"},
    {49, 0, NoSub, Kind::Scaled, L"\nMaxNegGrade: %.1lf %%"},
    {50, 0, NoSub, Kind::S8, L"\nAvgTemperature: %i \u00b0C"},
    {51, 0, NoSub, Kind::S8, L"\nMaxTemperature: %i \u00b0C"},
    {52, 0, NoSub, Kind::Duration, L"TotalMovingTime"},
    {53, 0, NoSub, Kind::ScaledKmh, L"\nAvgPosVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {54, 0, NoSub, Kind::ScaledKmh, L"\nAvgNegVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {55, 0, NoSub, Kind::ScaledKmh, L"\nMaxPosVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {56, 0, NoSub, Kind::ScaledKmh, L"\nMaxNegVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {118, 0, NoSub, Kind::Scaled, L"\nAvgVerticalRatio: %.1lf %%"},
    {61, 0, NoSub, Kind::U16, L"\nRepetitionNum: %u"},
    {71, 0, NoSub, Kind::U16, L"\nWktStepIndex: 0x%04x"},
    {74, 0, NoSub, Kind::U16, L"\nOpponentScore: %u"},
    {83, 0, NoSub, Kind::U16, L"\nPlayerScore: %u"},
    {77, 0, NoSub, Kind::Scaled, L"\nAvgVerticalOscillation: %.1lf mm"},
    {78, 0, NoSub, Kind::Scaled, L"\nAvgStanceTimePercent: %.1lf %%"},
    {79, 0, NoSub, Kind::Scaled, L"\nAvgStanceTime: %.1lf ms"},
    {119, 0, NoSub, Kind::Scaled, L"\nAvgStanceTimeBalance: %.1lf %%"},
    {91, 0, NoSub, Kind::Scaled, L"\nAvgLeftTorqueEffectiveness: %.1lf %%"},
    {92, 0, NoSub, Kind::Scaled, L"\nAvgRightTorqueEffectiveness: %.1lf %%"},
    {93, 0, NoSub, Kind::Scaled, L"\nAvgLeftPedalSmoothness: %.1lf %%"},
    {94, 0, NoSub, Kind::Scaled, L"\nAvgRightPedalSmoothness: %.1lf %%"},
    {95, 0, NoSub, Kind::Scaled, L"\nAvgCombinedPedalSmoothness: %.1lf %%"},
    {98, 0, NoSub, Kind::Duration, L"TimeStanding"},
    {99, 0, NoSub, Kind::U16, L"\nStandCount: %u"},
    {100, 0, NoSub, Kind::S8, L"\nAvgLeftPco: %i mm"},
    {101, 0, NoSub, Kind::S8, L"\nAvgRightPco: %i mm"},
    {115, 0, NoSub, Kind::U16, L"\nAvgLevMotorPower: %u watt"},
    {116, 0, NoSub, Kind::U16, L"\nMaxLevMotorPower: %u watt"},
    {117, 0, NoSub, Kind::Scaled, L"\nLevBatteryConsumption: %.1lf %%"},
    {120, 0, NoSub, Kind::Scaled, L"\nAvgStepLength: %.1lf mm"},
    {121, 0, NoSub, Kind::ScaledKmh, L"\nAvgVam: %.1lf m/s = %.1lf km/h"},
    {149, 0, NoSub, Kind::Scaled, L"\nTotalGrit: %.1lf kGrit"},
    {153, 0, NoSub, Kind::Scaled, L"\nAvgGrit: %.1lf kGrit"},
    {150, 0, NoSub, Kind::Scaled, L"\nTotalFlow: %.1lf"},
    {154, 0, NoSub, Kind::Scaled, L"\nAvgFlow: %.1lf"},
    {151, 0, NoSub, Kind::U16, L"\nJumpCount: %u"},
};
// Kept apart from LapLines because the same field number means something else in a session: 13 is
// the average speed of a lap but the fat calories of a session, and 5 starts the end position of a
// lap but is the sport of a session. A line copied between the tables needs its number changed.
const FitNoteLine SessionLines[] = {
    {2, 0, NoSub, Kind::Time, L"\nStartTime: %s"},
    {5, 0, NoSub, Kind::Sport, L"\nSport: %s"},
    {6, 0, NoSub, Kind::SubSport, L"\nSubSport: %s"},
    {28, 0, NoSub, Kind::SessionTrigger, L"\nTrigger: %s"},
    {7, 0, NoSub, Kind::Duration, L"TotalElapsedTime"},
    {8, 0, NoSub, Kind::Duration, L"TotalTimerTime"},
    {9, 0, NoSub, Kind::Distance, L""},
    {3, 4, NoSub, Kind::Position, L"\nStartPosition: %.8lf, %.8lf"},
    {69, 0, NoSub, Kind::Duration, L"AvgLapTime"},
    {10, 0, NoSub, Kind::U32, L"\nTotalCycles: %u"},
    {94, 0, NoSub, Kind::Scaled, L"\nTotalFractionalCycles: %.1lf"},
    {10, 0, 0, Kind::U32, L"\nTotalStrides: %u"},
    {11, 0, NoSub, Kind::U16, L"\nTotalCalories: %u kcal"},
    {13, 0, NoSub, Kind::U16, L"\nTotalFatCalories: %u kcal"},
    {137, 0, NoSub, Kind::Scaled, L"\nTotalAnaerobicTrainingEffect: %.1lf"},
    {35, 0, NoSub, Kind::Scaled, L"\nTrainingStressScore: %.1lf tss"},
    {70, 0, NoSub, Kind::U16, L"\nBestLapIndex: %u"},
    {25, 0, NoSub, Kind::U16, L"\nFirstLapIndex: %u"},
    {14, 0, NoSub, Kind::ScaledKmh, L"\nAvgSpeed: %.1f m/s = %.1lf km/h"},
    {15, 0, NoSub, Kind::ScaledKmh, L"\nMaxSpeed: %.1f m/s = %.1lf km/h"},
    {124, 0, NoSub, Kind::ScaledKmh, L"\nEnhancedAvgSpeed: %.1f m/s = %.1lf km/h"},
    {125, 0, NoSub, Kind::ScaledKmh, L"\nEnhancedMaxSpeed: %.1f m/s = %.1lf km/h"},
    {16, 0, NoSub, Kind::U8, L"\nAvrHeartRate: %03u"},
    {17, 0, NoSub, Kind::U8, L"\nMaxHeartRate: %03u"},
    {64, 0, NoSub, Kind::U8, L"\nMinHeartRate: %03u"},
    {18, 0, NoSub, Kind::U8, L"\nAvgCadence: %u rpm"},
    {19, 0, NoSub, Kind::U8, L"\nMaxCadence: %u rpm"},
    {92, 0, NoSub, Kind::Scaled, L"\nAvgFractionalCadence: %.1lf rpm"},
    {93, 0, NoSub, Kind::Scaled, L"\nMaxFractionalCadence: %.1lf rpm"},
    {18, 0, 0, Kind::U8, L"\nAvgRunningCadence: %u strides/min"},
    {19, 0, 0, Kind::U8, L"\nMaxRunningCadence: %u strides/min"},
    {20, 0, NoSub, Kind::U16, L"\nAvgPower: %u watts"},
    {21, 0, NoSub, Kind::U16, L"\nMaxPower: %u watts"},
    {34, 0, NoSub, Kind::U16, L"\nNormalizedPower: %u watts"},
    {45, 0, NoSub, Kind::U16, L"\nThresholdPower: %u watts"},
    {22, 0, NoSub, Kind::U16, L"\nTotalAscent: %u m"},
    {23, 0, NoSub, Kind::U16, L"\nTotalDescent: %u m"},
    {36, 0, NoSub, Kind::Scaled, L"\nIntensityFactor: %.2lf"},
    {27, 0, NoSub, Kind::U8, L"\nEventGroup: %u"},
    {47, 0, NoSub, Kind::U16, L"\nNumActiveLengths: %u"},
    {37, 0, NoSub, Kind::Balance, L"\nLeftRightBalance: %.1lf%%"},
    {42, 0, NoSub, Kind::Scaled, L"\nAvgStrokeDistance: %.1lf m"},
    {41, 0, NoSub, Kind::Scaled, L"\nAvgStrokeCount: %.1lf"},
    {43, 0, NoSub, Kind::SwimStroke, L"\nSwimStroke: %s"},
    {44, 0, NoSub, Kind::Scaled, L"\nPoolLength: %.1lf m"},
    {48, 0, NoSub, Kind::U32, L"\nTotalWork: %u"},
    {49, 0, NoSub, Kind::Scaled, L"\nAvgAltitude: %.1lf m"},
    {50, 0, NoSub, Kind::Scaled, L"\nMaxAltitude: %.1lf m"},
    {71, 0, NoSub, Kind::Scaled, L"\nMinAltitude: %.1lf m"},
    {126, 0, NoSub, Kind::Scaled, L"\nEnhancedAvgAltitude: %.1lf m"},
    {127, 0, NoSub, Kind::Scaled, L"\nEnhancedMinAltitude: %.1lf m"},
    {128, 0, NoSub, Kind::Scaled, L"\nEnhancedMaxAltitude: %.1lf m"},
    {51, 0, NoSub, Kind::U8, L"\nGpsAccuracy: %u"},
    {52, 0, NoSub, Kind::Scaled, L"\nAvrGrade: %.1lf %%"},
    {53, 0, NoSub, Kind::Scaled, L"\nAvgPosGrade: %.1lf %%"},
    {54, 0, NoSub, Kind::Scaled, L"\nAvgNegGradeValid: %.1lf %%"},
    {55, 0, NoSub, Kind::Scaled, L"\nMaxPosGrade: %.1lf %%"},
    {56, 0, NoSub, Kind::Scaled, L"\nMaxNegGrade: %.1lf %%"},
    {57, 0, NoSub, Kind::S8, L"\nAvgTemperature: %i \u00b0C"},
    {58, 0, NoSub, Kind::S8, L"\nMaxTemperature: %i \u00b0C"},
    {59, 0, NoSub, Kind::Duration, L"TotalMovingTime"},
    {60, 0, NoSub, Kind::ScaledKmh, L"\nAvgPosVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {61, 0, NoSub, Kind::ScaledKmh, L"\nAvgNegVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {62, 0, NoSub, Kind::ScaledKmh, L"\nMaxPosVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {63, 0, NoSub, Kind::ScaledKmh, L"\nMaxNegVerticalSpeed: %.1lf m/s = %.1lf km/h"},
    {132, 0, NoSub, Kind::Scaled, L"\nAvgVerticalRatio: %.1lf %%"},
    {84, 0, NoSub, Kind::Text, L"\nOpponentName: %ws"},
    {83, 0, NoSub, Kind::U16, L"\nOpponentScore: %u"},
    {82, 0, NoSub, Kind::U16, L"\nPlayerScore: %u"},
    {89, 0, NoSub, Kind::Scaled, L"\nAvgVerticalOscillation: %.1lf mm"},
    {90, 0, NoSub, Kind::Scaled, L"\nAvgStanceTimePercent: %.1lf %%"},
    {91, 0, NoSub, Kind::Scaled, L"\nAvgStanceTime: %.1lf ms"},
    {133, 0, NoSub, Kind::Scaled, L"\nAvgStanceTimeBalance: %.1lf %%"},
    {101, 0, NoSub, Kind::Scaled, L"\nAvgLeftTorqueEffectiveness: %.1lf %%"},
    {102, 0, NoSub, Kind::Scaled, L"\nAvgRightTorqueEffectiveness: %.1lf %%"},
    {103, 0, NoSub, Kind::Scaled, L"\nAvgLeftPedalSmoothness: %.1lf %%"},
    {104, 0, NoSub, Kind::Scaled, L"\nAvgRightPedalSmoothness: %.1lf %%"},
    {105, 0, NoSub, Kind::Scaled, L"\nAvgCombinedPedalSmoothness: %.1lf %%"},
    {112, 0, NoSub, Kind::Duration, L"TimeStanding"},
    {113, 0, NoSub, Kind::U16, L"\nStandCount: %u"},
    {114, 0, NoSub, Kind::S8, L"\nAvgLeftPco: %i mm"},
    {115, 0, NoSub, Kind::S8, L"\nAvgRightPco: %i mm"},
    {129, 0, NoSub, Kind::U16, L"\nAvgLevMotorPower: %u watt"},
    {130, 0, NoSub, Kind::U16, L"\nMaxLevMotorPower: %u watt"},
    {131, 0, NoSub, Kind::Scaled, L"\nLevBatteryConsumption: %.1lf %%"},
    {134, 0, NoSub, Kind::Scaled, L"\nAvgStepLength: %.1lf mm"},
    {139, 0, NoSub, Kind::ScaledKmh, L"\nAvgVam: %.1lf m/s = %.1lf km/h"},
    {181, 0, NoSub, Kind::Scaled, L"\nTotalGrit: %.1lf kGrit"},
    {186, 0, NoSub, Kind::Scaled, L"\nAvgGrit: %.1lf kGrit"},
    {182, 0, NoSub, Kind::Scaled, L"\nTotalFlow: %.1lf"},
    {187, 0, NoSub, Kind::Scaled, L"\nAvgFlow: %.1lf"},
    {183, 0, NoSub, Kind::U16, L"\nJumpCount: %u"},
    {88, 0, NoSub, Kind::ScaledKmh, L"\nAvgBallSpeed: %.1lf m/s = %.1lf km/h"},
    {29, 30, NoSub, Kind::Position, L"\nNE corner: %.8lf, %.8lf"},
    {31, 32, NoSub, Kind::Position, L"\nSW corner: %.8lf, %.8lf"},
    {111, 0, NoSub, Kind::U8, L"\nSportIndex: %u"},
};

} // namespace

// Joins UTF-16 surrogate pairs into one code point and copies other units as they are. It stands
// outside the unnamed namespace because FitCourseListener uses it for the course name.
std::wstring FitWideText(const std::u16string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // Both halves are checked, and the length first, so a high surrogate at the end of the
        // text or before an ordinary unit falls to the else branch and is copied alone.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The high half gives the upper ten bits and the low half the lower ten: 0xD83D 0xDE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half has been used up here; without this step it would be written a second
            // time.
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

namespace {

// The C-locale text of a number: fixed with the precision, or whole.
std::wstring Number(double value, int precision)
{
    // The largest double has 309 digits before the point, so with sign and point there is still
    // room for 89 decimals; the patterns ask for 8 at most. A number that did not fit would read
    // "nan".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return L"nan";
    return std::wstring(buffer, result.ptr);
}

// Writes a whole number with zeros up to the width, in lower case for base 16. The width counts
// the minus sign and is a minimum: 7 with width 3 gives "007", 1234 stays "1234".
std::wstring Integer(long long value, int width, int base)
{
    // Enough for the bases in use: a long long takes at most 20 characters in base 10 and fewer in
    // base 16. Base 2 could need 64, so the unchecked result relies on callers keeping to 10 and
    // 16.
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::wstring text(buffer, result.ptr);
    const bool negative = !text.empty() && text[0] == L'-';
    // Zeros go in behind the sign, so -7 with width 3 becomes "-07" and not "0-7".
    while (static_cast<int>(text.size()) < width)
        text.insert(negative ? 1 : 0, 1, L'0');
    return text;
}

// One argument of a line: a number or a text.
struct Argument {
    // Which member is used depends on the letter in the pattern, so a number given to %s writes
    // nothing and a text given to %u writes 0.
    double number = 0;
    std::wstring text;
    bool isText = false;
};

// Writes the pattern with its arguments: %s %ws, %u %i %x with zero padding,
// %f with a precision, %%. An argument missing reads as 0.
void Format(std::wstring& out, const wchar_t* format, const Argument* args, int count)
{
    int next = 0;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        ++p;
        // A doubled percent sign takes no argument, so it is handled before next can move on.
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        bool zero = false;
        int width = 0;
        // The printf default, used when a pattern gives no precision; a point without digits means
        // 0.
        int precision = 6;
        if (*p == L'0') {
            zero = true;
            ++p;
        }
        while (*p >= L'0' && *p <= L'9')
            width = width * 10 + (*p++ - L'0');
        if (*p == L'.') {
            ++p;
            precision = 0;
            while (*p >= L'0' && *p <= L'9')
                precision = precision * 10 + (*p++ - L'0');
        }
        // The length letters carry no meaning here, since an Argument holds a double or a wide
        // text. That is why %.1f and %.1lf in the tables give the same result, as do %s and %ws.
        while (*p == L'l' || *p == L'w')
            ++p;
        const Argument arg = next < count ? args[next] : Argument{};
        ++next;
        switch (*p) {
        case L's':
            out += arg.text;
            break;
        case L'f':
            out += Number(arg.number, precision);
            break;
        case L'x':
            out += Integer(static_cast<long long>(arg.number), zero ? width : 0, 16);
            // The cast drops any fraction. Values of the 8, 16 and 32 bit fields pass through the
            // double unchanged, as it holds whole numbers exactly up to 2^53.
            break;
        default: // u, i
            out += Integer(static_cast<long long>(arg.number), zero ? width : 0, 10);
            break;
        }
        // A pattern that ends inside a conversion leaves p on the terminator; stopping here keeps
        // the ++p of the loop from stepping past it.
        if (*p == 0)
            break;
    }
}

// True if the message has the field, supports the subfield when one is asked for, and holds a
// valid first value as read through it. The missing field is ruled out first because the last
// check goes through its pointer.
bool Valid(const fit::Mesg& mesg, std::uint8_t num, std::uint16_t sub)
{
    const fit::Field* field = mesg.GetField(num);
    if (!field)
        return false;
    if (sub != NoSub && !mesg.CanSupportSubField(num, sub))
        return false;
    return field->IsValueValid(0, sub);
}

Argument Word(const wchar_t* text)
{
    Argument a;
    a.text = text;
    a.isText = true;
    return a;
}

Argument Value(double number)
{
    Argument a;
    a.number = number;
    return a;
}

// Adds a line for each table entry whose value can be shown and leaves the text as it was when
// none can. Inside the switch, break leads on to Format, while continue moves to the next table
// entry, so a case uses continue either to drop its line or because it has already written it.
void AppendLines(std::wstring& text, const fit::Mesg& mesg, const FitNoteLine* lines, std::size_t count,
                 const FitClock& clock)
{
    for (std::size_t i = 0; i < count; ++i) {
        const FitNoteLine& line = lines[i];
        if (!Valid(mesg, line.field, line.sub))
            continue;
        const std::uint8_t n = line.field;
        const std::uint16_t sub = line.sub;
        // Made anew for each entry, so no argument of the line before can show up in this one. Two
        // is the most a kind fills; a third would need a larger array.
        Argument args[2];
        int argc = 1;
        switch (line.kind) {
        case Kind::Sport: args[0] = Word(FitSportText(mesg.GetFieldUINT8Value(n))); break;
        case Kind::SubSport: args[0] = Word(FitSubSportText(mesg.GetFieldUINT8Value(n))); break;
        case Kind::LapTrigger: args[0] = Word(FitLapTriggerText(mesg.GetFieldUINT8Value(n))); break;
        case Kind::SessionTrigger: args[0] = Word(FitSessionTriggerText(mesg.GetFieldUINT8Value(n))); break;
        case Kind::Intensity: args[0] = Word(FitIntensityText(mesg.GetFieldUINT8Value(n))); break;
        case Kind::SwimStroke: args[0] = Word(FitSwimStrokeText(mesg.GetFieldUINT8Value(n))); break;
        // The numeric kinds pass the subfield on, so that the value is read the same way as Valid
        // checked it.
        case Kind::U8: args[0] = Value(mesg.GetFieldUINT8Value(n, 0, sub)); break;
        case Kind::U16: args[0] = Value(mesg.GetFieldUINT16Value(n, 0, sub)); break;
        case Kind::U32: args[0] = Value(mesg.GetFieldUINT32Value(n, 0, sub)); break;
        case Kind::S8: args[0] = Value(mesg.GetFieldSINT8Value(n, 0, sub)); break;
        case Kind::Scaled: args[0] = Value(mesg.GetFieldFLOAT32Value(n, 0, sub)); break;
        case Kind::ScaledKmh: {
            const double v = mesg.GetFieldFLOAT32Value(n, 0, sub);
            args[0] = Value(v);
            // Metres per second to kilometres per hour: 2.5 becomes 9, and the line reads
            // "AvgSpeed: 2.5 m/s = 9.0 km/h".
            args[1] = Value(v * 3.6);
            argc = 2;
            break;
        }
        case Kind::Balance:
            args[0] = Value((mesg.GetFieldUINT16Value(n) & 0x3FFF) * 100.0 / 16383.0);
            break;
        case Kind::Time: {
            Argument a;
            a.text = clock.TimeText(mesg.GetFieldUINT32Value(n));
            // A field can be valid and still have no time, namely a device time the clock has no
            // correlation for; the line is then dropped instead of ending after its label.
            if (a.text.empty())
                continue;
            a.isText = true;
            args[0] = a;
            break;
        }
        case Kind::Position: {
            // The check at the top of the loop saw only the latitude. Without a valid longitude
            // the whole line is left out, so half a position is never shown.
            if (!Valid(mesg, line.second, NoSub))
                continue;
            args[0] = Value(SemicirclesToDegrees(mesg.GetFieldSINT32Value(n)));
            args[1] = Value(SemicirclesToDegrees(mesg.GetFieldSINT32Value(line.second)));
            argc = 2;
            break;
        }
        case Kind::Text: {
            Argument a;
            a.text = FitWideText(mesg.GetFieldSTRINGValue(n));
            a.isText = true;
            args[0] = a;
            break;
        }
        case Kind::Duration:
            // Here the pattern column is only the label, and the helper adds to the text itself;
            // running Format afterwards would write the bare label as well.
            AppendDurationNote(text, mesg.GetFieldFLOAT32Value(n), line.format);
            continue;
        case Kind::Distance:
            // The helper takes no label, which is why the pattern of these lines is empty.
            AppendDistanceNote(text, mesg.GetFieldFLOAT32Value(n));
            continue;
        }
        Format(text, line.format, args, argc);
    }
}

// Adds one word after a space, preferring the subsport as the more exact of the two. Values 0 and
// 255 count as nothing to say: subsport 0 with sport 2 gives the word for sport 2, and if both are
// 0 or 255 the text stays unchanged, without a trailing space.
void AppendSport(std::wstring& text, const fit::Mesg& mesg, std::uint8_t sportField, std::uint8_t subField)
{
    const std::uint8_t sub = mesg.GetFieldUINT8Value(subField);
    const std::uint8_t sport = mesg.GetFieldUINT8Value(sportField);
    if (sub >= 1 && sub <= 254) {
        text += L' ';
        text += FitSubSportText(sub);
    } else if (sport >= 1 && sport <= 254) {
        text += L' ';
        text += FitSportText(sport);
    }
}

} // namespace

// Adds to the end of the text, so that MakeFitLapWaypoint can put its prefix before the lines.
void AppendFitLapDescription(std::wstring& text, const fit::LapMesg& lap, const FitClock& clock)
{
    AppendLines(text, lap, LapLines, std::size(LapLines), clock);
}

void AppendFitSessionDescription(std::wstring& text, const fit::SessionMesg& session, const FitClock& clock)
{
    AppendLines(text, session, SessionLines, std::size(SessionLines), clock);
}

// Written out by hand instead of through a table, as there are only two fields: the type as a word
// and the distance along the course. Either is left out if it is not valid.
void AppendFitCoursePointNote(std::wstring& text, const fit::CoursePointMesg& point)
{
    if (Valid(point, 5, NoSub)) {
        text += L"\nType: ";
        text += FitCoursePointTypeText(point.GetFieldUINT8Value(5));
    }
    if (Valid(point, 4, NoSub))
        AppendDistanceNote(text, point.GetFieldFLOAT32Value(4));
}

std::wstring FitLapDescription(const fit::LapMesg& lap, const FitClock& clock)
{
    std::wstring text;
    AppendFitLapDescription(text, lap, clock);
    return text;
}

std::wstring FitSessionDescription(const fit::SessionMesg& session, const FitClock& clock)
{
    std::wstring text;
    AppendFitSessionDescription(text, session, clock);
    return text;
}

std::wstring FitCoursePointNote(const fit::CoursePointMesg& point)
{
    std::wstring text;
    AppendFitCoursePointNote(text, point);
    return text;
}

// Places the waypoint where the lap ended, fields 5 and 6, the same pair the table shows as
// EndPosition. Returns null if these give no position, and callers must check for that. The number
// is taken as given; counting laps is up to the caller.
std::unique_ptr<Waypoint> MakeFitLapWaypoint(const fit::LapMesg& lap, long number, const wchar_t* prefix,
                                             const FitClock& clock)
{
    double lat = 0.0;
    double lon = 0.0;
    if (!SemicirclesToPosition(lap.GetFieldSINT32Value(5), lap.GetFieldSINT32Value(6), lat, lon))
        return nullptr;
    auto point = std::make_unique<Waypoint>();
    // At least three digits, so that names sort in lap order up to 999: 7 gives "Lap 007", 1000
    // gives "Lap 1000".
    point->name = L"Lap " + Integer(number, 3, 10);
    // A null prefix counts as empty, which also keeps std::wstring from being built from a null
    // pointer. No separator is added after it, since the pattern lines begin with a newline.
    std::wstring comment = prefix != nullptr ? prefix : L"";
    AppendFitLapDescription(comment, lap, clock);
    point->comment = std::move(comment);
    point->lat = lat;
    point->lon = lon;
    // Without a valid timestamp the waypoint keeps the time it was created with.
    if (Valid(lap, 253, NoSub))
        point->time = clock.ToUnixTime(lap.GetFieldUINT32Value(253));
    return point;
}

// Works like MakeFitLapWaypoint, but with the field numbers of a course point: position in 2 and
// 3, time in 1, name in 6. It also returns null without a usable position, so the type and
// distance of such a point are lost with it.
std::unique_ptr<Waypoint> MakeFitCoursePointWaypoint(const fit::CoursePointMesg& cp, const wchar_t* prefix,
                                                     const FitClock& clock)
{
    double lat = 0.0;
    double lon = 0.0;
    if (!SemicirclesToPosition(cp.GetFieldSINT32Value(2), cp.GetFieldSINT32Value(3), lat, lon))
        return nullptr;
    auto point = std::make_unique<Waypoint>();
    // A point without the name field keeps the name a new Waypoint has; no number is made up for
    // it as for laps.
    if (cp.HasField(6))
        point->name = FitWideText(cp.GetFieldSTRINGValue(6));
    std::wstring comment = prefix != nullptr ? prefix : L"";
    AppendFitCoursePointNote(comment, cp);
    point->comment = std::move(comment);
    point->lat = lat;
    point->lon = lon;
    if (Valid(cp, 1, NoSub))
        point->time = clock.ToUnixTime(cp.GetFieldUINT32Value(1));
    return point;
}

void AppendFitCourseSport(std::wstring& text, const fit::CourseMesg& course)
{
    // The sport is field 4 and the subsport field 7 in a course message, while a session has them
    // in 5 and 6; AppendSport takes the sport first, and swapped arguments would still compile.
    AppendSport(text, course, 4, 7);
}

void AppendFitSessionSport(std::wstring& text, const fit::SessionMesg& session)
{
    AppendSport(text, session, 5, 6);
}
