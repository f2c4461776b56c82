#pragma once

#include "geo/model/Route.h"
#include "geo/model/SmartArray.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <string>

// The whole project: what the document holds and every file filter reads or fills.
class ProjectContent {
public:
    std::wstring name;
    std::wstring description;
    Wpts waypoints;              // its visible flag is the project's waypoints-visible flag
    SmartArray<Route> routes;
    SmartArray<Track> tracks;

    ProjectContent() = default;
    ProjectContent(const ProjectContent&) = default;
    ProjectContent& operator=(const ProjectContent&) = default;
    // Members are destroyed tracks first, then routes, waypoints and the texts.
    ~ProjectContent() = default;

    // Empties name and description, deletes every element, waypoints visible again.
    void Clear();

    // No waypoints, routes or tracks (name and description are not looked at).
    bool IsEmpty() const;

    // Copies name, description and the waypoints-visible flag.
    void CopyHeader(const ProjectContent& other);

    // Takes over a freshly read project: this record's elements are deleted and
    // the other's element pointers move here without copying, so references to
    // them stay valid. The other ends empty.
    void TakeFrom(ProjectContent& other);

private:
    void DeleteElements();
};
