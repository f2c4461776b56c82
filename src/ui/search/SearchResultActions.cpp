/*
 * Carries the results of the search pages into the document. Showing a position sends a hint to
 * the views and reads the answer back from that same hint. Making waypoints collects points from
 * the caller's pointOf in a local list, lets the user edit either the one point or a shared
 * pattern, and hands the list to the document in a single InsertItems call at the end. A return
 * before that call adds nothing to the project.
 */
#include "ui/search/SearchResultActions.h"

#include "ui/search/FocusKeeper.h"

#include "app/doc/AppDoc.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/ItemDialogs.h"
#include "controls/qt/ResizablePage.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"

#include <memory>
#include <utility>

std::wstring SearchPageTitle(const CResizablePage& page)
{
    if (!page.GetCaption().empty())
        return page.GetCaption();
    return page.parentWidget() != nullptr ? page.parentWidget()->windowTitle().toStdWString() : std::wstring();
}

void ResultCoordinateFormats(const CAppDoc* doc, std::wstring& latFormat, std::wstring& lonFormat)
{
    // Cleared first, so that old contents of the caller's strings do not survive when there is no
    // document.
    latFormat.clear();
    lonFormat.clear();
    if (doc != nullptr) {
        latFormat = doc->GetSettings().UnitsLatFormat;
        lonFormat = doc->GetSettings().UnitsLonFormat;
    }
}

bool ShowResultPosition(CAppDoc& doc, UpdateReceiver* sender, double latitude, double longitude,
                        const std::wstring& caption)
{
    CUpdateHint hint(latitude, longitude);
    // The hint doubles as the reply: it starts at 0, and a non-zero value after the update means
    // the position was shown.
    hint.value = 0;
    doc.UpdateAllViews(sender, HintCode::ShowPosition, &hint);
    if (hint.value != 0)
        return true;
    FocusKeeper focus;
    doc.GetUi().ShowMessage(doc.GetNoMapCoverageText(), caption, MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

namespace {

// The waypoint of a row, when the row stands for a result on the globe: a
// damaged map or a web service may place one elsewhere, where no reader of
// the program would take the waypoint back.
bool MadeOnTheGlobe(const ResultPointMaker& pointOf, int row, Waypoint& point)
{
    // pointOf has to run first, since it fills in the lat and lon that the check reads.
    return pointOf(row, point) && IsWorldPosition(point.lat, point.lon);
}

} // namespace

void MakeWaypointsFromResults(CAppDoc& doc, const std::vector<int>& selectedRows, int currentRow,
                              const ResultPointMaker& pointOf)
{
    const AppSettings& settings = doc.GetSettings();
    PointDialogOptions options;
    options.systemOfMeasurement = settings.SystemOfMeasurement;
    options.latFormat = settings.UnitsLatFormat;
    options.lonFormat = settings.UnitsLonFormat;
    IItemDialogs& dialogs = doc.GetDialogs().Get<IItemDialogs>();
    // Declared before the dialogs open, so its destructor gives the focus back on every return
    // below.
    FocusKeeper focus;
    Wpts source;
    unsigned changed = 0;
    if (selectedRows.size() < 2) {
        // The focused row wins over the selected one: with currentRow 4 and row 2 selected, row 4
        // is used; with currentRow -1, row 2.
        int anchor = currentRow;
        if (anchor < 0 && selectedRows.size() == 1)
            anchor = selectedRows.front();
        if (anchor < 0)
            return;
        auto point = std::make_unique<Waypoint>();
        if (!MadeOnTheGlobe(pointOf, anchor, *point))
            return;
        options.fieldSet = PointField::Name | PointField::Comment | PointField::Position | PointField::Elevation |
                           PointField::Symbol | PointField::DisplayMode | PointField::Time;
        if (!dialogs.EditPointProperties(ItemCaption::EditWaypoint, *point, options, changed))
            return;
        source.Append(std::move(point));
    } else {
        Waypoint pattern;
        // Only symbol and display mode are taken from the pattern later, so this name never
        // reaches a waypoint.
        pattern.name = std::wstring(L"<search result>");
        options.fieldSet = PointField::Symbol | PointField::DisplayMode;
        if (!dialogs.EditPointProperties(ItemCaption::EditWaypoint, pattern, options, changed))
            return;
        for (const int row : selectedRows) {
            auto point = std::make_unique<Waypoint>();
            if (!MadeOnTheGlobe(pointOf, row, *point))
                continue;
            point->symbol = pattern.symbol;
            point->displayMode = pattern.displayMode;
            source.Append(std::move(point));
        }
        if (source.empty())
            return;
    }
    doc.InsertItems(MetaItem::WaypointList(&doc.GetProject().waypoints), MetaItem::WaypointList(&source), -1);
}
