/*
 * Turns typed milestone settings into named waypoints along a route or track. MakeMilestones reads
 * and checks the fields, lets CreateMilestones fill a local list, measures the label widths over
 * that list and then names each point through FormatMilestoneLabel. The widths have to come before
 * the first name, because padded labels depend on the largest number of the run. The caller's list
 * is touched last, so a refusal leaves it as it was.
 */
#include "tourtools/core/Milestones.h"

#include "controls/core/FieldNumbers.h"
#include "controls/core/FormatText.h"
#include "geo/calc/Densify.h"
#include "geo/calc/LengthUnits.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <boost/regex.hpp>

#include <cmath>

namespace {

// Counts the digits before the decimal point by logarithm: 250 gives 2.39 + 1 = 3.39, cut to 3.
// The negated test sends NaN, negative values and fractions below 1 to a width of 1.
int Digits(double value)
{
    if (!(value >= 1.0))
        return 1;
    const double digits = std::log10(value) + 1.0;
    // The cap keeps the cast within int when the value is infinite.
    return digits >= 1.0e9 ? 1000000000 : static_cast<int>(digits);
}

const boost::wregex& LabelExpression()
{
    // The replacement text refers to these groups by number: 4 to 11 are the placeholders from %c
    // to %f3, and 12 is %%. A new group in the middle shifts the numbers there.
    static const boost::wregex expression(
        L"(([^%]*)((%c)|(%C)|(%i)|(%I)|(%f0)|(%f1)|(%f2)|(%f3)))|(%%)");
    return expression;
}

} // namespace

MilestoneWidths GetMilestoneWidths(std::size_t count, double distance, double offset)
{
    MilestoneWidths widths;
    for (std::size_t i = 0; i < count; ++i) {
        const int index = Digits(static_cast<double>(i));
        if (index > widths.index)
            widths.index = index;
        // With 11 points, distance 0.5 and offset 98 the last value is 103, so the widths end as 2
        // for the index and 3 for the value.
        const int value = Digits(static_cast<double>(i) * distance + offset);
        if (value > widths.value)
            widths.value = value;
    }
    return widths;
}

std::wstring FormatMilestoneLabel(const std::wstring& pattern, std::size_t index, double value,
                                  const MilestoneWidths& widths)
{
    // Each group writes its placeholder's text; the text before the
    // placeholder (group 2) is written back as it was.
    const std::wstring replacement = FormatText(
        L"(?1$2)(?4(%zu))(?5(%0*zu))(?6(%.0lf))(?7(%0*.0lf))(?8(%.0lf))(?9(%.1lf))(?10(%.2lf))(?11(%.3lf))(?12(%%))",
        index, widths.index, index, value, widths.value, value, value, value, value, value);
    // The numbers already stand in the replacement at this point; format_all enables the (?N...)
    // conditions that pick the matching one. "KM %C" with index 7 and index width 2 becomes "KM
    // 07".
    return boost::regex_replace(pattern, LabelExpression(), replacement, boost::format_all);
}

bool MakeMilestones(const MetaItem& item, const MilestoneFields& fields, GeodesyMethod method, Wpts& out,
                    MilestoneRefusal& refusal)
{
    double distance = 0.0;
    double offset = 0.0;
    double length = 0.0;
    // Cleared first, so the return for a wrong kind of item leaves no format behind.
    refusal = MilestoneRefusal{};
    const wchar_t* const invalid = L"Invalid value in '%s'.";
    if (!ReadLeadingDouble(distance, fields.distance)) {
        refusal = {invalid, MilestoneField::Distance};
        return false;
    }
    if (!ReadLeadingDouble(offset, fields.offset)) {
        refusal = {invalid, MilestoneField::Offset};
        return false;
    }
    if (!ReadLeadingDouble(length, fields.length)) {
        refusal = {invalid, MilestoneField::Length};
        return false;
    }
    if (fields.label.empty()) {
        refusal = {invalid, MilestoneField::Label};
        return false;
    }
    const Route* route = item.GetRoute();
    const Track* track = item.GetTrack();
    if (route == nullptr && track == nullptr)
        return false;
    // A step of 0 or less never advances, and a tiny one asks for more
    // points than anyone can use.
    if (distance <= 0.0) {
        refusal = {L"'%s' must be greater 0.", MilestoneField::Distance};
        return false;
    }
    // A unit outside the table counts as metres.
    const double unit = fields.unit >= 0 && static_cast<std::size_t>(fields.unit) < LengthUnitCount
                            ? LengthUnitTable[fields.unit].metres
                            : 1.0;
    const double step = distance * unit;
    const double wayLength = route != nullptr ? route->GetLength(method) : track->GetLength(method);
    // Written as a negation so that a NaN step is refused too. A way of 250 km with a step of 2 m
    // would need 125000 points and is refused.
    if (!(step > 0.0) || wayLength / step > MaxMilestones) {
        refusal = {invalid, MilestoneField::Distance};
        return false;
    }
    Wpts created;
    if (route != nullptr)
        CreateMilestones(*route, created, step, method, nullptr, nullptr);
    else
        CreateMilestones(*track, created, step, method);
    const MilestoneWidths widths = GetMilestoneWidths(created.size(), distance, offset);
    // Labels count in the typed unit, not in metres: distance 2 and offset 0 give the values 0, 2,
    // 4.
    for (std::size_t i = 0; i < created.size(); ++i) {
        Waypoint* point = created[i];
        point->name = FormatMilestoneLabel(fields.label, i, static_cast<double>(i) * distance + offset, widths);
        point->symbol = static_cast<std::int16_t>(fields.symbol);
    }
    out.MoveAllFrom(created);
    return true;
}
