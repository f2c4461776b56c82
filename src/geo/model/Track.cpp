/*
 * Counts a track's points, converts between a track and a route by copying points, and reverses
 * direction.
 */
#include "geo/model/Track.h"

std::size_t Track::CountPoints() const
{
    std::size_t n = 0;
    for (const TrkSeg* seg : *this)
        n += seg->size();
    return n;
}

bool Track::CopyToRoute(Route& route) const
{
    route.DeleteAll();
    route.name = name;
    route.comment = comment;
    route.colour = colour;
    route.reserve(CountPoints());
    for (const TrkSeg* seg : *this)
        route.InsertCopiesAll(*seg);
    return true;
}

bool Track::CopyFromRoute(const Route& route)
{
    auto seg = std::make_unique<TrkSeg>();
    // The copies are complete before the old segments go, so a failure here leaves the track as it
    // was.
    seg->InsertCopiesAll(route);
    DeleteAll();
    name = route.name;
    comment = route.comment;
    colour = route.colour;
    lineType = 0;
    Append(std::move(seg));
    return true;
}

bool Track::InvertOrder()
{
    // [A B][C D] first becomes [B A][D C], then [D C][B A].
    for (TrkSeg* seg : *this)
        seg->Reverse();
    Reverse();
    return true;
}
