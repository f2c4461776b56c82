/*
 * Empties a project or hands its contents to another, keeping element ownership in the three
 * lists.
 */
#include "geo/model/ProjectContent.h"

void ProjectContent::DeleteElements()
{
    tracks.DeleteAll();
    routes.DeleteAll();
    waypoints.DeleteAll();
}

void ProjectContent::Clear()
{
    name.clear();
    description.clear();
    DeleteElements();
    waypoints.visible = 1;
}

bool ProjectContent::IsEmpty() const
{
    return waypoints.empty() && routes.empty() && tracks.empty();
}

void ProjectContent::CopyHeader(const ProjectContent& other)
{
    name = other.name;
    description = other.description;
    waypoints.visible = other.waypoints.visible;
}

void ProjectContent::TakeFrom(ProjectContent& other)
{
    // Without this check, DeleteElements would destroy the very elements about to be moved.
    if (&other == this)
        return;
    CopyHeader(other);
    DeleteElements();
    waypoints.MoveAllFrom(other.waypoints);
    routes.MoveAllFrom(other.routes);
    tracks.MoveAllFrom(other.tracks);
    // Must follow the moves: Clear deletes whatever elements the other still holds.
    other.Clear();
}
