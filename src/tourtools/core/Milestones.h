#pragma once

#include "geo/base/Geodesy.h"

#include <cstddef>
#include <string>

class MetaItem;
class Wpts;

// Milestone waypoints along a route or track, named by a label pattern:
// literal text with the placeholders %c (index), %C (index padded to the
// digits of the largest), %i and %f0 (value without decimals), %I (value
// padded to the digits of the largest), %f1, %f2, %f3 (value with one to
// three decimals) and %% (a percent sign). A "%" before anything else stays
// as written.

struct MilestoneWidths {
    int index = 1; // digits of the largest index
    int value = 1; // digits of the largest labelled value
};

// The widths over count points with the values i x distance + offset; each
// at least 1.
MilestoneWidths GetMilestoneWidths(std::size_t count, double distance, double offset);

// The name of milestone index with its labelled value.
std::wstring FormatMilestoneLabel(const std::wstring& pattern, std::size_t index, double value,
                                  const MilestoneWidths& widths);

// The milestone dialog's fields as typed.
struct MilestoneFields {
    int unit = 3; // row of LengthUnitTable
    std::wstring distance = L"1";
    std::wstring offset = L"0";
    std::wstring label = L"KM %c";
    std::wstring length = L"0"; // kept and checked, not used
    int symbol = -1;            // symbol index of every point; -1 none
};

enum class MilestoneField { Distance, Offset, Length, Label };

// Why MakeMilestones refused: the message format ("%s" the field's label)
// and the field; no format for an item that is not a route or track.
struct MilestoneRefusal {
    const wchar_t* format = nullptr;
    MilestoneField field = MilestoneField::Distance;
};

// The most milestones one run makes; a step that would make more is refused.
inline constexpr double MaxMilestones = 100000.0;

// Appends the milestones of a route or track to out: a point at every whole
// step along the way (the first a copy of the way's first point), named by
// the label and given the symbol. False with the refusal when a field does
// not read or the item is of another kind.
bool MakeMilestones(const MetaItem& item, const MilestoneFields& fields, GeodesyMethod method, Wpts& out,
                    MilestoneRefusal& refusal);
