#pragma once

#include "app/docapi/ItemDialogs.h"

#include <functional>

class QtDocUi;

// The property dialogs of dialogs/items, owned by the main window of the
// document's user interface.
class QtItemDialogs : public IItemDialogs {
public:
    // The user interface gives the owner window and the profile; it must
    // outlive this object.
    explicit QtItemDialogs(QtDocUi& ui) : m_ui(ui) {}

    // The point dialog's "&Geo Calculator": the same calculator as
    // Tools/Geo Calculator. Unset: the button is off.
    std::function<bool()> onShowGeoCalculator;

    bool EditProjectProperties(unsigned captionId, ProjectContent& copy, bool& changed) override;
    bool EditRouteProperties(unsigned captionId, Route& copy, bool& changed) override;
    bool EditTrackProperties(unsigned captionId, Track& copy, bool& changed) override;
    bool EditPointProperties(unsigned captionId, Waypoint& copy, const PointDialogOptions& options,
                             unsigned& changedFields) override;

private:
    QtDocUi& m_ui;
};
