#pragma once

#include "geo/model/IndexSet.h"

class IDocView;
class MetaItem;

// The last step of the commands that write point times: the time of every
// point of the target becomes the time of the point at the same place in the
// source (a copy of the target): point i of a waypoint list, route or track
// segment, point j of segment i of a track. Then, with a view, hint
// PointsChanged (target, children) and the modified flag. False, with
// nothing broadcast, for other kinds.
bool ApplyPointTimes(IDocView* view, const MetaItem& target, const MetaItem& source, const IndexSet& children);
