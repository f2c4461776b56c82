#pragma once

#include <map>
#include <string>
#include <vector>

// One named set of the course wizard's field values. The empty name is the
// unnamed set that holds the fields whenever no named one is chosen.
struct CourseWizardProfile {
    std::wstring name;
    int MaxTrackpointsEnabled = 0;
    std::wstring MaxTrackpoints;
    int MaxSegmentLengthEnabled = 0;
    std::wstring MaxSegmentLength;
    int MaxSegmentLengthUnit = 0; // row of LengthUnitTable, -1 none
    int AverageSpeedEnabled = 0;  // 0, 1 or 2 (automatic)
    std::wstring AverageSpeed;
    int AverageSpeedUnit = 0; // row of SpeedUnitTable, -1 none
    int UpdateElevationEnabled = 0;

    // "1;" then the ten fields, each followed by ";" (texts escaped).
    std::wstring ToString() const;
    // Reads all ten fields whatever the version; true only when every field
    // read and the version is 1. Fields read before a failure stay set.
    bool FromString(const std::wstring& text);
};

// Names ordered by their UTF-16 code units (ordinal, case-sensitive), the
// order the stored list keeps.
struct Utf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using CourseWizardProfileMap = std::map<std::wstring, CourseWizardProfile, Utf16Less>;

// The stored form of the map: "1;count;" then, per profile in map order, the
// length of its one-string form in UTF-16 code units, ";" and the form.
// The entries of unread follow as they stand, each as one entry.
std::wstring WriteCourseWizardProfiles(const CourseWizardProfileMap& profiles,
                                       const std::vector<std::wstring>& unread = {});
// Empties the map and reads it back; a later entry of a name replaces an
// earlier one. An entry whose text does not read is skipped and its text
// put into unread (when given); where the list itself breaks, the rest of
// the text goes there as one entry, so that writing the map with unread
// loses nothing stored. False when anything was not read.
bool ReadCourseWizardProfiles(CourseWizardProfileMap& profiles, const std::wstring& text,
                              std::vector<std::wstring>* unread = nullptr);

// What the name prompt makes of a new profile name.
enum class ProfileNameCheck {
    Accepted,
    Empty,          // "The profile name must not be empty."
    OnlyWhitespace, // "The profile name must not solely consist of whitespace characters."
    Existing,       // "The profile name '%s' is already existent, replace?"
};
ProfileNameCheck CheckProfileName(const CourseWizardProfileMap& profiles, const std::wstring& name);
