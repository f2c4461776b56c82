#include "app/docapi/ItemDialogs.h"

// Without the dialogs every edit is cancelled.

IItemDialogs::~IItemDialogs() = default;

bool IItemDialogs::EditProjectProperties(unsigned /*captionId*/, ProjectContent& /*copy*/, bool& /*changed*/)
{
    return false;
}

bool IItemDialogs::EditRouteProperties(unsigned /*captionId*/, Route& /*copy*/, bool& /*changed*/)
{
    return false;
}

bool IItemDialogs::EditTrackProperties(unsigned /*captionId*/, Track& /*copy*/, bool& /*changed*/)
{
    return false;
}

bool IItemDialogs::EditPointProperties(unsigned /*captionId*/, Waypoint& /*copy*/,
                                       const PointDialogOptions& /*options*/, unsigned& /*changedFields*/)
{
    return false;
}
