/*
 * Answers each text query by a binary search in a constant table. The macro below stamps out one
 * public function per table, which narrows its argument with Low8 or Low16 and passes the result
 * to Lookup.
 */
#include "fit/filter/FitValueTexts.h"

#include <algorithm>

#include "fit/filter/FitValueTextTables.h"

namespace {

// The rows must be in ascending order of value: lower_bound stops at the first row not below the
// value, and in an unsorted table it could miss a listed one.
const wchar_t* Lookup(const fitText::ValueText* table, std::size_t count, std::uint16_t value,
                      const wchar_t* fallback)
{
    const fitText::ValueText* end = table + count;
    const fitText::ValueText* row = std::lower_bound(
        table, end, value, [](const fitText::ValueText& r, std::uint16_t v) { return r.value < v; });
    return row != end && row->value == value ? row->text : fallback;
}

std::uint16_t Low8(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value & 0xFF);
}

std::uint16_t Low16(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

} // namespace

// The name is pasted three times: SportText gives FitSportText, which searches fitText::SportText
// with fitText::SportTextCount rows.
#define KV_FIT_TEXT(name, width, fallback)                                                         \
    const wchar_t* Fit##name(std::uint32_t value)                                                  \
    {                                                                                              \
        return Lookup(fitText::name, fitText::name##Count, width(value), fallback);                \
    }

KV_FIT_TEXT(BatteryStatusText, Low8, L"")
KV_FIT_TEXT(CoursePointTypeText, Low8, L"unknown course point type")
KV_FIT_TEXT(AntDeviceTypeText, Low8, L"")
KV_FIT_TEXT(GarminProductText, Low16, L"")
KV_FIT_TEXT(IntensityText, Low8, L"unknown")
KV_FIT_TEXT(LapTriggerText, Low8, L"unknown")
KV_FIT_TEXT(ManufacturerText, Low16, L"Unknown")
KV_FIT_TEXT(SessionTriggerText, Low8, L"unknown")
KV_FIT_TEXT(SourceTypeText, Low8, L"")
KV_FIT_TEXT(SportText, Low8, L"Other")
KV_FIT_TEXT(SubSportText, Low8, L"Unknown")
KV_FIT_TEXT(SwimStrokeText, Low8, L"unknown")
KV_FIT_TEXT(FileTypeText, Low8, L"unknown")
