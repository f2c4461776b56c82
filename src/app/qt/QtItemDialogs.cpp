/*
 * Runs the property dialogs modally on the caller's copy of an item and returns whether the user
 * accepted. The project, route and track editors go through one template, because their dialogs
 * share a constructor shape and IsChanged. The point editor stands apart: it needs formats and a
 * field set, and reports which fields changed. The change report is written only after acceptance,
 * so its variable keeps its old content when a method returns false.
 */
#include "app/qt/QtItemDialogs.h"

#include "app/qt/QtDocUi.h"
#include "dialogs/items/DlgProjectEdit.h"
#include "dialogs/items/DlgRouteEdit.h"
#include "dialogs/items/DlgTrackEdit.h"
#include "dialogs/items/DlgWptEdit.h"
#include "geo/base/StringTable.h"

namespace {

// The project, route or track dialog on the copy.
template <class Dialog, class Item>
bool EditProperties(const QtDocUi& ui, unsigned captionId, Item& copy, bool& changed)
{
    Dialog dialog(ui.GetMainWindow(), LoadStringResource(captionId), copy, &ui.GetProfile());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    changed = dialog.IsChanged();
    return true;
}

} // namespace

bool QtItemDialogs::EditProjectProperties(unsigned captionId, ProjectContent& copy, bool& changed)
{
    return EditProperties<CDlgProjectEdit>(m_ui, captionId, copy, changed);
}

bool QtItemDialogs::EditRouteProperties(unsigned captionId, Route& copy, bool& changed)
{
    return EditProperties<CDlgRouteEdit>(m_ui, captionId, copy, changed);
}

bool QtItemDialogs::EditTrackProperties(unsigned captionId, Track& copy, bool& changed)
{
    return EditProperties<CDlgTrackEdit>(m_ui, captionId, copy, changed);
}

bool QtItemDialogs::EditPointProperties(unsigned captionId, Waypoint& copy, const PointDialogOptions& options,
                                        unsigned& changedFields)
{
    CDlgWptEdit dialog(m_ui.GetMainWindow(), LoadStringResource(captionId), copy, options.latFormat,
                       options.lonFormat, options.systemOfMeasurement, options.fieldSet, &m_ui.GetProfile());
    // The same calculator as Tools/Geo Calculator: modal, without owner.
    if (onShowGeoCalculator)
        dialog.SetGeoCalculator([this]() { onShowGeoCalculator(); });
    // The dialog is local and modal, so the calculator callback that captures this cannot outlive
    // the call.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    changedFields = dialog.GetChangedFields();
    return true;
}
