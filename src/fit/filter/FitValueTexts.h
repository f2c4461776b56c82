#pragma once

#include <cstdint>

// FIT field values as the words the import's notes and messages show. Each
// table looks up the low 8 bits of its argument (16 for manufacturers and
// products) and gives its fallback for a value it does not list; the texts
// are constant.

const wchar_t* FitBatteryStatusText(std::uint32_t value);     // fallback ""
const wchar_t* FitCoursePointTypeText(std::uint32_t value);   // "unknown course point type"
const wchar_t* FitAntDeviceTypeText(std::uint32_t value);     // ""
const wchar_t* FitGarminProductText(std::uint32_t value);     // "", 16 bits
const wchar_t* FitIntensityText(std::uint32_t value);         // "unknown"
const wchar_t* FitLapTriggerText(std::uint32_t value);        // "unknown"
const wchar_t* FitManufacturerText(std::uint32_t value);      // "Unknown", 16 bits
const wchar_t* FitSessionTriggerText(std::uint32_t value);    // "unknown"
const wchar_t* FitSourceTypeText(std::uint32_t value);        // ""
const wchar_t* FitSportText(std::uint32_t value);             // "Other"
const wchar_t* FitSubSportText(std::uint32_t value);          // "Unknown"
const wchar_t* FitSwimStrokeText(std::uint32_t value);        // "unknown"
const wchar_t* FitFileTypeText(std::uint32_t value);          // "unknown"
