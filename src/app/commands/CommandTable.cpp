/*
 * Keeps one static table of commands and answers from it what a program asks about an id: its row,
 * prompt, image, menu place and shortcuts. Table order is menu order, because LoadMenuResource
 * walks the rows from top to bottom and appends each to the popup named by its path, creating
 * popups on first use. Separators are rows as well, with the id 0, so 0 cannot be looked up as a
 * command. A second static table describes the toolbars and refers to the commands by id. Neither
 * table changes at run time, so the pointers and spans handed out stay valid while the program
 * runs.
 */
#include "app/commands/CommandTable.h"

#include "app/commands/CommandIds.h"
#include "app/commands/Menu.h"
#include "app/commands/VirtualKeys.h"

#include <iterator>
#include <string_view>

namespace {

using namespace CmdId;

// Value of the menu column for the main window. LoadMenuResource compares this column with the id
// it is asked for, so a row belongs to one menu. A command wanted in both windows would need two
// rows, and FindCommand would return just the first of them.
constexpr unsigned kMain = kMainMenuResource;
// The rows of this menu carry no shortcuts. That matters, because LoadAcceleratorResource collects
// keys for the main window without looking at the menu column.
constexpr unsigned kAnalysis = kMapAnalysisMenuResource;
// For rows that appear in no menu, such as Help with its F1 key. LoadMenuResource refuses 0 as a
// menu id, so these rows serve lookups and shortcuts alone.
constexpr unsigned kNoMenu = 0;

// The last column: commands the map view handles whichever view is active.
constexpr CommandTarget kMapView = CommandTarget::MapView;

// Part of every shortcut built by the helpers below. VirtKey says that the number is a virtual key
// code and not a character, so one form serves letters, digits and keys such as F5 or Delete. It
// also keeps the flags of a real shortcut different from 0, the mark of an unused slot.
constexpr uint8_t kVirt = AccelFlag::VirtKey | AccelFlag::NoInvert;

// A key without a modifier. In the table it is used with function keys, Insert and Delete; a plain
// letter would take that letter away from typing.
constexpr CommandKey Key(uint16_t key) { return {kVirt, key}; }
// Letters and digits can be written as characters because their virtual key codes equal the ASCII
// codes of capitals and digits: 'N' is 78, '0' is 48. Small letters name other keys: 'n' is 110,
// the decimal key of the number pad.
constexpr CommandKey Ctrl(uint16_t key) { return {kVirt | AccelFlag::Control, key}; }
constexpr CommandKey Shift(uint16_t key) { return {kVirt | AccelFlag::Shift, key}; }
// Used with Backspace, Return and Home. Alt with a letter would compete with the menu mnemonics:
// Alt+F opens the File menu through the ampersand in its title.
constexpr CommandKey Alt(uint16_t key) { return {kVirt | AccelFlag::Alt, key}; }
constexpr CommandKey ShiftCtrl(uint16_t key)
{
    // The modifiers are bits of one flag value, so they combine with OR. The bookmark commands use
    // the same key code four times and differ in these bits alone: F2 next, Shift+F2 previous,
    // Ctrl+F2 toggle, Shift+Ctrl+F2 clear.
    return {kVirt | AccelFlag::Shift | AccelFlag::Control, key};
}

// Makes a divider as a row of the command table, so that its place in the menu is its place among
// the rows. It has to be constexpr because kCommands, itself a compile-time constant, calls it.
constexpr CommandInfo Separator(unsigned menu, const wchar_t* popup)
{
    // The id keeps its default value. LoadMenuResource knows a separator by the id 0, and
    // FindCommand turns 0 away so that a divider is not taken for a command.
    CommandInfo row;
    // Needed although the row is no command: LoadMenuResource filters by menu before it looks at
    // the id, and would pass over a divider that named no menu.
    row.menu = menu;
    // The full path of the popup that gets the line. With "&File/Recent &Documents" the line falls
    // inside the list of recent documents, with "&File" in the File menu itself.
    row.popup = popup;
    return row;
}

// clang-format off
constexpr CommandInfo kCommands[] = {
    // File
    {FileNew, kMain, L"&File", L"&New", L"Start a new, empty project\nNew", "file_new", {Ctrl('N')}},
    {FileOpen, kMain, L"&File", L"&Open...", L"Open a project file\nOpen", "file_open", {Ctrl('O')}},
    {FileSave, kMain, L"&File", L"&Save", L"Save the project\nSave", "file_save", {Ctrl('S')}},
    {FileSaveAs, kMain, L"&File", L"Save &As...", L"Save the project under another name or in another format\nSave As", nullptr, {}},
    Separator(kMain, L"&File"),
    {FileImport, kMain, L"&File", L"&Import...", L"Add the content of a file to the project\nImport", nullptr, {Ctrl('I')}},
    {FileExport, kMain, L"&File", L"&Export...", L"Write the project to a file in another format\nExport", nullptr, {Ctrl('E')}},
    {FileReload, kMain, L"&File", L"Re&load", L"Read the project file again\nReload", nullptr, {}},
    Separator(kMain, L"&File"),
    {FilePrint, kMain, L"&File", L"&Print...", L"Print the map\nPrint", "file_print", {Ctrl('P')}},
    {FilePrintPreview, kMain, L"&File", L"Print Pre&view", L"Show the printed pages on screen\nPrint Preview", nullptr, {}},
    {FilePrintSetup, kMain, L"&File", L"Print Set&up...", L"Choose the printer and its settings\nPrint Setup", nullptr, {}},
    Separator(kMain, L"&File"),
    {FileMruFile1, kMain, L"&File/Recent &Documents", L"Recent File", L"Open this document", nullptr, {}},
    Separator(kMain, L"&File/Recent &Documents"),
    {FileClearRecent, kMain, L"&File/Recent &Documents", L"Clear", L"Clear the list of recent documents\nClear Recent Documents", nullptr, {}},
    {AppExit, kMain, L"&File", L"E&xit", L"Quit the application; offers to save the project\nExit", nullptr, {Ctrl('Q')}},

    // Edit
    {EditUndo, kMain, L"&Edit", L"&Undo", L"Undo the last change\nUndo", "edit_undo", {Ctrl('Z'), Alt(VKey::Back)}},
    {EditRedo, kMain, L"&Edit", L"&Redo", L"Redo the change undone last\nRedo", "edit_redo", {Ctrl('Y'), ShiftCtrl('Z')}},
    Separator(kMain, L"&Edit"),
    {EditCut, kMain, L"&Edit", L"Cu&t", L"Move the selection to the clipboard\nCut", "edit_cut", {Ctrl('X'), Shift(VKey::Delete)}},
    {EditCopy, kMain, L"&Edit", L"&Copy", L"Copy the selection to the clipboard\nCopy", "edit_copy", {Ctrl('C'), Ctrl(VKey::Insert)}},
    {EditPaste, kMain, L"&Edit", L"&Paste", L"Insert the content of the clipboard\nPaste", "edit_paste", {Ctrl('V'), Shift(VKey::Insert)}},
    {EditDelete, kMain, L"&Edit", L"&Delete", L"Delete the selection\nDelete", nullptr, {Key(VKey::Delete)}},
    Separator(kMain, L"&Edit"),
    {EditInsert, kMain, L"&Edit", L"&Insert", L"Insert a new item or point\nInsert", nullptr, {Key(VKey::Insert)}},
    {EditProperties, kMain, L"&Edit", L"&Properties", L"Show and edit the properties of the selection\nProperties", nullptr, {Alt(VKey::Return)}},
    {EditOpenLink, kMain, L"&Edit", L"Open &Link", L"Open the link of the selected point\nOpen Link", nullptr, {}},
    Separator(kMain, L"&Edit"),
    {EditCopyCoordinates, kMain, L"&Edit/Copy &Special", L"Copy C&oordinates", L"Copy the coordinates of a map position as text\nCopy Coordinates", nullptr, {ShiftCtrl('C')}},
    {EditCopyCoordinatesBox, kMain, L"&Edit/Copy &Special", L"Copy Coordinates Bo&x", L"Drag a box on the map and copy its corner coordinates\nCopy Coordinates Box", nullptr, {}},
    {EditCopyCsv, kMain, L"&Edit/Copy &Special", L"Copy CS&V", L"Copy the selected rows as comma-separated text\nCopy CSV", nullptr, {}},
    {EditCopyMapSnapshot, kMain, L"&Edit/Copy &Special", L"Copy &Map Snapshot", L"Drag a box on the map and copy that part of the map as a picture\nCopy Map Snapshot", nullptr, {}},
    Separator(kMain, L"&Edit"),
    {EditSelectAll, kMain, L"&Edit", L"Select &All", L"Select everything in the active view\nSelect All", nullptr, {Ctrl('A')}},
    {EditToggleSelection, kMain, L"&Edit", L"To&ggle Selection", L"Invert the selection of the list\nToggle Selection", nullptr, {}},
    Separator(kMain, L"&Edit"),
    {BookmarkToggle, kMain, L"&Edit/&Bookmarks", L"&Toggle Bookmark", L"Set or remove a bookmark at the map position\nToggle Bookmark", nullptr, {Ctrl(VKey::F(2))}, kMapView},
    {BookmarkNext, kMain, L"&Edit/&Bookmarks", L"&Next Bookmark", L"Go to the next bookmark\nNext Bookmark", nullptr, {Key(VKey::F(2))}, kMapView},
    {BookmarkPrevious, kMain, L"&Edit/&Bookmarks", L"&Previous Bookmark", L"Go to the previous bookmark\nPrevious Bookmark", nullptr, {Shift(VKey::F(2))}, kMapView},
    {BookmarkNextInMap, kMain, L"&Edit/&Bookmarks", L"N&ext Bookmark In Map", L"Go to the next bookmark of the current map\nNext Bookmark In Map", nullptr, {}, kMapView},
    {BookmarkPreviousInMap, kMain, L"&Edit/&Bookmarks", L"P&revious Bookmark In Map", L"Go to the previous bookmark of the current map\nPrevious Bookmark In Map", nullptr, {}, kMapView},
    Separator(kMain, L"&Edit/&Bookmarks"),
    {BookmarkClear, kMain, L"&Edit/&Bookmarks", L"&Clear Bookmarks", L"Remove all bookmarks\nClear Bookmarks", nullptr, {ShiftCtrl(VKey::F(2))}, kMapView},

    // Project
    {ProjectConvertToRoute, kMain, L"&Project/Con&vert", L"&0 Convert to Route", L"Turn the selected items into routes\nConvert to Route", nullptr, {}},
    {ProjectConvertToTrack, kMain, L"&Project/Con&vert", L"&1 Convert to Track", L"Turn the selected items into tracks\nConvert to Track", nullptr, {}},
    {ProjectCopyToRoute, kMain, L"&Project/Con&vert", L"&2 Copy to Route", L"Make routes from copies of the selected items\nCopy to Route", nullptr, {}},
    {ProjectCopyToTrack, kMain, L"&Project/Con&vert", L"&3 Copy to Track", L"Make tracks from copies of the selected items\nCopy to Track", nullptr, {}},
    {ProjectMoveUp, kMain, L"&Project", L"Move &Up", L"Move the item before its previous sibling\nMove Up", nullptr, {}},
    {ProjectMoveDown, kMain, L"&Project", L"Move &Down", L"Move the item after its next sibling\nMove Down", nullptr, {}},
    Separator(kMain, L"&Project"),
    {ProjectMergeAll, kMain, L"&Project", L"Merge &all Subitems", L"Join all routes, tracks or track segments of the item into one\nMerge all Subitems", nullptr, {}},
    {ProjectMergeTrackSegments, kMain, L"&Project", L"Merge &Track Segments", L"Join the segments of the track into one\nMerge Track Segments", nullptr, {}},
    {ProjectMergeWithPrevious, kMain, L"&Project", L"Merge with &Previous", L"Append the item to the one before it\nMerge with Previous", nullptr, {}},
    Separator(kMain, L"&Project"),
    {ProjectRouting, kMain, L"&Project", L"&Routing", L"Compute the road route between the points of the item\nRouting", nullptr, {}},
    {ProjectInvert, kMain, L"&Project", L"&Invert", L"Reverse the order of the points\nInvert", nullptr, {}},
    {ProjectStraighten, kMain, L"&Project", L"Straig&hten", L"Remove the points between the first and the last point\nStraighten", nullptr, {}},
    {ProjectSimplify, kMain, L"&Project", L"&Simplify...", L"Reduce the number of points to a maximum\nSimplify", nullptr, {}},
    {ProjectSplit, kMain, L"&Project", L"S&plit...", L"Split the item into parts with a maximum number of points\nSplit", nullptr, {}},
    Separator(kMain, L"&Project"),
    {ProjectShowExclusively, kMain, L"&Project", L"Show &Exclusively", L"Show the selected items and hide all others\nShow Exclusively", nullptr, {}},
    Separator(kMain, L"&Project"),
    {ProjectClearElevation, kMain, L"&Project", L"&Clear Elevation Data", L"Remove the elevations of the points\nClear Elevation Data", nullptr, {}},
    {ProjectObtainElevation, kMain, L"&Project", L"&Obtain Elevation Data", L"Fill in the elevations of the points from the elevation sources\nObtain Elevation Data", nullptr, {}},
    {ProjectSmoothElevation, kMain, L"&Project", L"Smooth E&levation Data...", L"Smooth the elevation profile\nSmooth Elevation Data", nullptr, {}},
    Separator(kMain, L"&Project"),
    {ProjectTimestampCorrection, kMain, L"&Project", L"Time Sta&mp Correction...", L"Shift the time stamps of the points\nTime Stamp Correction", nullptr, {}},
    {ProjectPointRenaming, kMain, L"&Project", L"Point Renamin&g...", L"Give the points new names after a pattern\nPoint Renaming", nullptr, {}},
    {ProjectCreateMilestones, kMain, L"&Project", L"Create &Milestones...", L"Create waypoints at regular distances along the way\nCreate Milestones", nullptr, {}},
    Separator(kMain, L"&Project"),
    {ProjectCourseWizard, kMain, L"&Project", L"Course &Wizard (FIT/GPX/TCX)...", L"Make a course file for a device from the way\nCourse Wizard", nullptr, {}},
    {ProjectTimePlanner, kMain, L"&Project", L"Time Pla&nner...", L"Plan the times of a tour along the way\nTime Planner", nullptr, {}},
    {ProjectOsmXmlWizard, kMain, L"&Project", L"Osm &XML Wizard...", L"Write the project as OpenStreetMap XML\nOsm XML Wizard", nullptr, {}},

    // Tools
    {ToolsGeoCalculator, kMain, L"&Tools", L"Geo &Calculator...", L"Convert coordinates and compute distances and destinations\nGeo Calculator", nullptr, {}},
    Separator(kMain, L"&Tools"),
    {ToolsGeoSearch, kMain, L"&Tools", L"Geo &Search", L"Show the geographic search pane\nGeo Search", nullptr, {Ctrl('F')}},
    {ToolsElevation, kMain, L"&Tools", L"&Elevation", L"Show the elevation profile pane\nElevation", nullptr, {}},
    {ToolsDiagrams, kMain, L"&Tools", L"&Diagrams", L"Show the diagrams pane\nDiagrams", nullptr, {}},
    Separator(kMain, L"&Tools"),
    {ToolsGarminMapAnalysis, kMain, L"&Tools/&Garmin Map Tools", L"&0 Map Analysis...", L"Write reports on Garmin maps and TYP files\nMap Analysis", nullptr, {}},
    {ToolsTypImageImporter, kMain, L"&Tools/&Garmin Map Tools", L"&1 Typ Image Importer...", L"Turn a picture into a TYP bitmap definition\nTyp Image Importer", nullptr, {}},
    {ToolsTypPolygonOrder, kMain, L"&Tools/&Garmin Map Tools", L"&2 Typ Polygon Order Editor...", L"Edit the draw order of the polygons of a TYP file\nTyp Polygon Order Editor", nullptr, {}},
    {ToolsMapItemInfo, kMain, L"&Tools/&Garmin Map Tools", L"&3 Map Item Info...", L"Show the Garmin map objects under the mouse\nMap Item Info", nullptr, {}, kMapView},
    {ToolsShowSubdivisions, kMain, L"&Tools/&Garmin Map Tools", L"&4 Show Subdivisions", L"Show the subdivision outlines of the Garmin map\nShow Subdivisions", nullptr, {}, kMapView},

    // Options
    {OptionsPreferences, kMain, L"&Options", L"&Preferences...", L"Change the settings of the application\nPreferences", "options_preferences", {}},
    {OptionsHideTrackSegments, kMain, L"&Options", L"&Hide Track Segments", L"Show tracks as one piece without their segments\nHide Track Segments", nullptr, {}},
    {OptionsRoutingNone, kMain, L"&Options/&Routing Profile", L"&0 No Routing", L"Draw routes with straight lines\nNo Routing", nullptr, {}},
    {OptionsRoutingCar, kMain, L"&Options/&Routing Profile", L"&1 Car", L"Route for a passenger car\nCar", nullptr, {}},
    {OptionsRoutingRacingBike, kMain, L"&Options/&Routing Profile", L"&2 Racing Bike", L"Route for a racing bike\nRacing Bike", nullptr, {}},
    {OptionsRoutingMountainBike, kMain, L"&Options/&Routing Profile", L"&3 Mountain Bike", L"Route for a mountain bike\nMountain Bike", nullptr, {}},
    {OptionsRoutingCityBike, kMain, L"&Options/&Routing Profile", L"&4 City Bike", L"Route for a city bike\nCity Bike", nullptr, {}},
    {OptionsRoutingPedestrian, kMain, L"&Options/&Routing Profile", L"&5 Pedestrian", L"Route for walking\nPedestrian", nullptr, {}},
    Separator(kMain, L"&Options/&Routing Profile"),
    {OptionsAvoidTracks, kMain, L"&Options/&Routing Profile", L"&6 No Tracks", L"Avoid tracks when routing\nNo Tracks", nullptr, {}},
    {OptionsAvoidFerry, kMain, L"&Options/&Routing Profile", L"&7 No Ferry", L"Avoid ferries when routing\nNo Ferry", nullptr, {}},
    {OptionsAvoidTollRoads, kMain, L"&Options/&Routing Profile", L"&8 No Toll Roads", L"Avoid toll roads when routing\nNo Toll Roads", nullptr, {}},
    {OptionsMetric, kMain, L"&Options/&System of Measurement", L"&0 Metric", L"Show distances and heights in metric units\nMetric", nullptr, {}},
    {OptionsImperial, kMain, L"&Options/&System of Measurement", L"&1 Imperial", L"Show distances and heights in imperial units\nImperial", nullptr, {}},

    // Map
    {MapDrawWaypoint, kMain, L"&Map/&Draw", L"&0 Waypoint", L"Place new waypoints on the map\nDraw Waypoint", "draw_waypoint", {}},
    {MapDrawRoute, kMain, L"&Map/&Draw", L"&1 Route", L"Draw a new route or extend the selected one\nDraw Route", "draw_route", {}},
    {MapDrawTrack, kMain, L"&Map/&Draw", L"&2 Track", L"Draw a new track or extend the selected one\nDraw Track", "draw_track", {}},
    {MapModeSelect, kMain, L"&Map/&Draw", L"&3 Select", L"Select items on the map\nSelect", "mode_select", {}},
    {MapModeMove, kMain, L"&Map/&Draw", L"&4 Move", L"Drag the map\nMove", "mode_move", {}},
    {MapModeZoom, kMain, L"&Map/&Draw", L"&5 Zoom", L"Zoom in on a box dragged on the map\nZoom", "mode_zoom", {}},
    {MapModeErase, kMain, L"&Map/&Draw", L"&6 Erase", L"Delete points by clicking or dragging over them\nErase", "mode_erase", {}},
    {MapModeSplit, kMain, L"&Map/&Draw", L"&7 Split", L"Split a route or track at a point\nSplit", "mode_split", {}},
    {MapModeLink, kMain, L"&Map/&Draw", L"&8 Link", L"Join the ends of two routes or tracks\nLink", "mode_link", {}},
    {MapModeInsert, kMain, L"&Map/&Draw", L"&9 Insert", L"Insert points into a route or track\nInsert", "mode_insert", {}},
    {MapModeSync, kMain, L"&Map/&Draw", L"&A Sync", L"Show the point of a way under the mouse in the other views\nSync", "mode_sync", {}},
    {MapModeBranch, kMain, L"&Map/&Draw", L"&B Branch", L"Start a new way from a point of a route or track\nBranch", "mode_branch", {}},
    {MapModeMapSelect, kMain, L"&Map/&Draw", L"&C Map Select", L"Choose a map sheet by clicking its outline\nMap Select", "mode_map_select", {}},
    {MapZoomIn, kMain, L"&Map/&Zoom", L"&0 Zoom In", L"Enlarge the map\nZoom In", "zoom_in", {Ctrl(VKey::Add), Ctrl(VKey::OemPlus)}, kMapView},
    {MapZoomOut, kMain, L"&Map/&Zoom", L"&1 Zoom Out", L"Reduce the map\nZoom Out", "zoom_out", {Ctrl(VKey::Subtract), Ctrl(VKey::OemMinus)}, kMapView},
    {MapZoom100, kMain, L"&Map/&Zoom", L"&2 Zoom 100%", L"Show the map at its own size\nZoom 100%", "zoom_100", {Ctrl('0')}, kMapView},
    {MapScaleIn, kMain, L"&Map/&Zoom", L"&3 Scale In", L"Go to the next more detailed map scale\nScale In", "scale_in", {}, kMapView},
    {MapScaleOut, kMain, L"&Map/&Zoom", L"&4 Scale Out", L"Go to the next less detailed map scale\nScale Out", "scale_out", {}, kMapView},
    {MapWorldMap, kMain, L"&Map/&Navigation", L"&0 World Map", L"Show the world map\nWorld Map", "map_world", {}, kMapView},
    {MapRasterMaps, kMain, L"&Map/&Navigation", L"&1 Raster Maps", L"Show the raster maps\nRaster Maps", "map_raster", {}, kMapView},
    {MapGarminMap, kMain, L"&Map/&Navigation", L"&2 Garmin Map", L"Show the Garmin map\nGarmin Map", "map_garmin", {}, kMapView},
    {MapNextMap, kMain, L"&Map/&Navigation", L"&3 Next Map", L"Switch to the next map at this position\nNext Map", "map_next", {}, kMapView},
    {MapPrevMap, kMain, L"&Map/&Navigation", L"&4 Prev Map", L"Switch to the previous map at this position\nPrev Map", "map_prev", {}, kMapView},
    {MapGotoHome, kMain, L"&Map/&Navigation", L"&5 Goto Home", L"Centre the map on the home position\nGoto Home", "map_goto_home", {Alt(VKey::Home)}, kMapView},
    {MapGotoSelectedMap, kMain, L"&Map/&Navigation", L"&6 Goto Selected Map", L"Open the map sheet whose outline is selected\nGoto Selected Map", nullptr, {}},
    {MapGotoPosition, kMain, L"&Map/&Navigation", L"&7 Goto Position...", L"Centre the map on a position you enter\nGoto Position", "map_goto_position", {Ctrl('G')}, kMapView},
    {MapSetHome, kMain, L"&Map/&Navigation", L"&8 Set Home...", L"Make the map centre the home position\nSet Home", "map_set_home", {}, kMapView},
    {MapLock, kMain, L"&Map/&Navigation", L"&9 Lock Map", L"Keep the current map or map level while moving and zooming\nLock Map", "map_lock", {}},
    {MapImport, kMain, L"&Map/&Management", L"&Import Map...", L"Make a raster map from pictures or other maps\nImport Map", "map_import", {}},
    {MapExport, kMain, L"&Map/&Management", L"&Export Map...", L"Save a part of the map as a picture\nExport Map", "map_export", {}, kMapView},
    {MapRecalibrate, kMain, L"&Map/&Management", L"Re&calibrate Map...", L"Correct the reference points of the raster map\nRecalibrate Map", nullptr, {}, kMapView},
    {MapDownload, kMain, L"&Map/&Management", L"&Download Map...", L"Make a raster map from downloaded map tiles\nDownload Map", "map_download", {}, kMapView},
    Separator(kMain, L"&Map/&Management"),
    {MapRasterExplorer, kMain, L"&Map/&Management", L"Raster Map E&xplorer...", L"Browse the sheets of the raster maps\nRaster Map Explorer", "map_raster_explorer", {}, kMapView},
    {MapShadingEnable, kMain, L"&Map/Relief &Shading", L"&Enable Shading", L"Switch relief shading on or off\nEnable Shading", "shading_enable", {}, kMapView},
    {MapShadingImprove, kMain, L"&Map/Relief &Shading", L"&Improve Quality", L"Shade the relief in finer detail\nImprove Quality", "shading_improve", {}, kMapView},
    {MapShadingReduce, kMain, L"&Map/Relief &Shading", L"&Reduce Quality", L"Shade the relief in coarser detail, which is faster\nReduce Quality", "shading_reduce", {}, kMapView},
    Separator(kMain, L"&Map"),
    {MapRefresh, kMain, L"&Map", L"&Refresh", L"Draw the map again\nRefresh", "map_refresh", {Key(VKey::F(5))}, kMapView},
    {MapReload, kMain, L"&Map", L"Re&load", L"Load the maps again\nReload Map", nullptr, {}},
    Separator(kMain, L"&Map"),
    {MapInfo, kMain, L"&Map", L"Map &Info...", L"Show information about the current map\nMap Info", "map_info", {}, kMapView},
    {MapKey, kMain, L"&Map", L"Map &Key", L"Show the key of the Garmin map\nMap Key", nullptr, {}},

    // Device
    {DeviceSendWaypoint, kMain, L"&Device", L"Send Waypoint", L"Send the selected waypoints to the GPS device\nSend Waypoint", nullptr, {}},
    {DeviceSendRoute, kMain, L"&Device", L"Send Route", L"Send the selected routes to the GPS device\nSend Route", nullptr, {}},
    {DeviceSendTrack, kMain, L"&Device", L"Send Track", L"Send the selected tracks to the GPS device\nSend Track", nullptr, {}},
    Separator(kMain, L"&Device"),
    {DeviceSendAllWaypoints, kMain, L"&Device", L"Send All Waypoints", L"Send all waypoints of the project to the GPS device\nSend All Waypoints", nullptr, {}},
    {DeviceSendAllRoutes, kMain, L"&Device", L"Send All Routes", L"Send all routes of the project to the GPS device\nSend All Routes", nullptr, {}},
    {DeviceSendAllTracks, kMain, L"&Device", L"Send All Tracks", L"Send all tracks of the project to the GPS device\nSend All Tracks", nullptr, {}},
    Separator(kMain, L"&Device"),
    {DeviceReceiveAllWaypoints, kMain, L"&Device", L"Receive All Waypoints", L"Add all waypoints of the GPS device to the project\nReceive All Waypoints", nullptr, {}},
    {DeviceReceiveAllRoutes, kMain, L"&Device", L"Receive All Routes", L"Add all routes of the GPS device to the project\nReceive All Routes", nullptr, {}},
    {DeviceReceiveAllTracks, kMain, L"&Device", L"Receive All Tracks", L"Add all tracks of the GPS device to the project\nReceive All Tracks", nullptr, {}},
    Separator(kMain, L"&Device"),
    {DeviceStartLiveTracking, kMain, L"&Device", L"Start Live Tracking", L"Show the position of the GPS receiver on the map\nStart Live Tracking", nullptr, {}, kMapView},
    {DeviceStopLiveTracking, kMain, L"&Device", L"Stop Live Tracking", L"Stop showing the position of the GPS receiver\nStop Live Tracking", nullptr, {}, kMapView},
    Separator(kMain, L"&Device"),
    {DeviceUsb, kMain, L"&Device", L"USB", L"Connect to the GPS device by USB\nUSB", nullptr, {}},
    {DeviceCom, kMain, L"&Device", L"COM", L"Connect to the GPS device by a serial port\nCOM", nullptr, {}},

    // View
    {ViewToolbarMain, kMain, L"&View/&Toolbars", L"&0 Main", L"Show or hide the main toolbar\nMain Toolbar", nullptr, {}},
    {ViewToolbarDraw, kMain, L"&View/&Toolbars", L"&1 Draw", L"Show or hide the draw toolbar\nDraw Toolbar", nullptr, {}},
    {ViewToolbarZoom, kMain, L"&View/&Toolbars", L"&2 Zoom", L"Show or hide the zoom toolbar\nZoom Toolbar", nullptr, {}},
    {ViewToolbarNavigation, kMain, L"&View/&Toolbars", L"&3 Navigation", L"Show or hide the navigation toolbar\nNavigation Toolbar", nullptr, {}},
    {ViewToolbarManagement, kMain, L"&View/&Toolbars", L"&4 Management", L"Show or hide the map management toolbar\nManagement Toolbar", nullptr, {}},
    {ViewToolbarReliefShading, kMain, L"&View/&Toolbars", L"&5 Relief Shading", L"Show or hide the relief shading toolbar\nRelief Shading Toolbar", nullptr, {}},
    {ViewStatusBar, kMain, L"&View/&Toolbars", L"&6 Main Status", L"Show or hide the status bar\nMain Status Bar", nullptr, {}},
    {ViewMapStatusBar, kMain, L"&View/&Toolbars", L"&7 Map Status", L"Show or hide the map status bar\nMap Status Bar", nullptr, {}},
    {ViewGeoSearchPane, kMain, L"&View/&Toolbars", L"&8 Geo Search", L"Show or hide the geographic search pane\nGeo Search Pane", nullptr, {}},
    {ViewElevationPane, kMain, L"&View/&Toolbars", L"&9 Elevation", L"Show or hide the elevation profile pane\nElevation Pane", nullptr, {}},
    {ViewDiagramsPane, kMain, L"&View/&Toolbars", L"&A Diagrams", L"Show or hide the diagrams pane\nDiagrams Pane", nullptr, {}},
    {ViewMapScale, kMain, L"&View/&Toolbars", L"&B Map Scale", L"Show or hide the scale bar on the map\nMap Scale", nullptr, {}, kMapView},
    {ViewPaneProject, kMain, L"&View/Panes", L"&0 Project", L"Go to the project tree\nProject", nullptr, {}},
    {ViewPaneWaypoints, kMain, L"&View/Panes", L"&1 Waypoints", L"Go to the list of points\nWaypoints", nullptr, {}},
    {ViewPaneMap, kMain, L"&View/Panes", L"&2 Map", L"Go to the map\nMap", nullptr, {}},
    {ViewNextPane, kMain, L"&View/Panes", L"&3 Next Pane", L"Go to the next pane\nNext Pane", nullptr, {Key(VKey::F(6))}},
    {ViewToggleLayout, kMain, L"&View/Panes", L"&4 Toggle Layout", L"Hide or show the project tree and the list above the map\nToggle Layout", nullptr, {}},
    Separator(kMain, L"&View"),
    {ViewFullScreen, kMain, L"&View", L"&Full Screen", L"Switch full-screen mode on or off\nFull Screen", nullptr, {Key(VKey::F(11))}},
    {ViewFitToPaperExpand, kMain, L"&View/Fit to Paper Si&ze", L"&0 Expand", L"Give the map the proportions of the paper, growing the window\nExpand to Paper Size", nullptr, {}},
    {ViewFitToPaperShrink, kMain, L"&View/Fit to Paper Si&ze", L"&1 Shrink", L"Give the map the proportions of the paper, shrinking the window\nShrink to Paper Size", nullptr, {}},
    Separator(kMain, L"&View"),
    {ViewHideTracker, kMain, L"&View", L"&Hide Tracker", L"Hide the point marker on the map\nHide Tracker", nullptr, {}},
    {ViewArrangeFields, kMain, L"&View", L"Arrange F&ields", L"Choose the columns of the list and their order\nArrange Fields", nullptr, {}},

    // Help
    {HelpContents, kMain, L"&Help", L"Korvalinde &Help...", L"Open the help window\nHelp", nullptr, {}},
    {HelpUpdates, kMain, L"&Help", L"&Updates...", L"Check if there is a newer version available for this application.\nUpdates", nullptr, {}},
    {HelpEula, kMain, L"&Help", L"&EULA...", L"Show the end-user license agreement\nEULA", nullptr, {}},
    {HelpLicensing, kMain, L"&Help", L"&Licensing...", L"Show the licences of the libraries the application uses\nLicensing", nullptr, {}},
    Separator(kMain, L"&Help"),
    {AppAbout, kMain, L"&Help", L"&About...", L"Show the program information, version number and copyright\nAbout", "help_about", {}},

    // Commands without a menu entry.
    {Help, kNoMenu, L"", nullptr, L"Show help on the current window or dialog\nHelp", nullptr, {Key(VKey::F1)}},
    {EditCopyCoordinatesAtCursor, kNoMenu, L"", nullptr, L"Copy the coordinates under the mouse as text\nCopy Coordinates", nullptr, {}},

    // The menu bar of the Garmin map analysis window.
    {FileClose, kAnalysis, L"", L"&Quit", L"Close the window\nQuit", nullptr, {}},
    {AnalysisListDefined, kAnalysis, L"&Commands", L"List &Defined Elements", L"List the object types of the map with their styles\nList Defined Elements", nullptr, {}},
    {AnalysisListUndefined, kAnalysis, L"&Commands", L"List &Undefined Elements", L"List the object types of the map that have no style\nList Undefined Elements", nullptr, {}},
    {AnalysisListTiles, kAnalysis, L"&Commands", L"List &Tiles", L"List the tiles of the map\nList Tiles", nullptr, {}},
    {AnalysisListBoundingBoxTiles, kAnalysis, L"&Commands", L"List Bounding Bo&x Tiles ...", L"List the tiles that lie in a bounding box\nList Bounding Box Tiles", nullptr, {}},
    {AnalysisListSubdivBoundaries, kAnalysis, L"&Commands", L"List Subdiv &Boundaries", L"Compare the subdivision boundaries with their content\nList Subdiv Boundaries", nullptr, {}},
    Separator(kAnalysis, L"&Commands"),
    {AnalysisExtractTyp, kAnalysis, L"&Commands", L"Extract Typ &File ...", L"Write the TYP file embedded in the map\nExtract Typ File", nullptr, {}},
    {AnalysisExtractEmbeddedTypImages, kAnalysis, L"&Commands", L"Extract Images from Em&bedded Typ ...", L"Write the images of the embedded TYP file as BMP files\nExtract Images from Embedded Typ", nullptr, {}},
    {AnalysisExtractTypFileImages, kAnalysis, L"&Commands", L"Extract Images from Ty&p File ...", L"Write the images of the TYP file as BMP files\nExtract Images from Typ File", nullptr, {}},
};
// clang-format on

constexpr uint16_t kMainButtons[] = {
    FileNew, FileOpen, FileSave, 0, EditUndo, EditRedo, 0, EditCut, EditCopy, EditPaste, 0,
    FilePrint, 0, OptionsPreferences, AppAbout};
// Command ids in the order of the buttons, with 0 between two groups. FindCommand returns null for
// 0, so code that walks such a list must test for 0 first. The order is independent of the menu:
// Map/Draw begins with Waypoint, Route and Track, the toolbar with Select, Move and Zoom. Every
// command in these lists has an image name in its row; a command added here needs one too.
constexpr uint16_t kDrawButtons[] = {
    MapModeSelect, MapModeMove, MapModeZoom, 0, MapDrawWaypoint, MapDrawRoute, MapDrawTrack, 0,
    MapModeErase, MapModeSplit, MapModeLink, MapModeInsert, MapModeSync, MapModeBranch, 0,
    MapModeMapSelect};
// MapRefresh forms a group of its own. Its menu entry stands in Map itself and not in Map/Zoom,
// which shows that a toolbar may gather commands from several popups.
constexpr uint16_t kZoomButtons[] = {
    MapZoomIn, MapZoomOut, MapZoom100, 0, MapScaleIn, MapScaleOut, 0, MapRefresh};
// Previous comes before next here, left to right, while the menu lists Next Map first.
// MapGotoSelectedMap of the same popup has no button, and no image in its row either.
constexpr uint16_t kNavigationButtons[] = {
    MapWorldMap, MapRasterMaps, MapGarminMap, 0, MapPrevMap, MapNextMap, 0, MapGotoHome,
    MapGotoPosition, 0, MapSetHome, 0, MapLock};
// MapRecalibrate is the one command of the Management popup without a button, and its row has no
// image. MapInfo comes from the Map menu.
constexpr uint16_t kManagementButtons[] = {
    MapRasterExplorer, 0, MapImport, MapExport, MapDownload, MapInfo};
// Runs from coarser to finer, the reverse of the menu, which lists Improve Quality before Reduce
// Quality.
constexpr uint16_t kShadingButtons[] = {MapShadingEnable, 0, MapShadingReduce, MapShadingImprove};

// Ties each toolbar id to its title and its button list. Keep the rows in the order of the Toolbar
// indexes: the checks below cover the number of rows and the command ids, but they do not see two
// rows that have changed places.
const ToolbarInfo kToolbars[] = {
    {ToolbarId::Main, L"Main", true, kMainButtons},
    {ToolbarId::Draw, L"Draw", true, kDrawButtons},
    {ToolbarId::Zoom, L"Zoom", false, kZoomButtons},
    {ToolbarId::Navigation, L"Navigation", true, kNavigationButtons},
    {ToolbarId::Management, L"Management", false, kManagementButtons},
    {ToolbarId::ReliefShading, L"Relief Shading", false, kShadingButtons},
};
// Stops the build when Toolbar gains or loses an entry without a matching row here, which would
// otherwise leave an index that points past the table or a row that no index reaches.
static_assert(std::size(kToolbars) == Toolbar::Count);
// The View/Toolbars commands follow the table order.
static_assert(ViewToolbarMain == ViewToolbarFirst + Toolbar::Main);
// In numbers: 33511 == 33510 + Toolbar::Draw, so Toolbar::Draw has to be 1. The check above fixes
// Toolbar::Main at 0 in the same way.
static_assert(ViewToolbarDraw == ViewToolbarFirst + Toolbar::Draw);
static_assert(ViewToolbarZoom == ViewToolbarFirst + Toolbar::Zoom);
static_assert(ViewToolbarNavigation == ViewToolbarFirst + Toolbar::Navigation);
static_assert(ViewToolbarManagement == ViewToolbarFirst + Toolbar::Management);
// Fixes the last index at 5 (33515 - 33510). With all six checks passed, code can turn a toolbar
// index into its View command by adding, and back by subtracting, without a table of its own.
static_assert(ViewToolbarReliefShading == ViewToolbarFirst + Toolbar::ReliefShading);

// The popup of the given path below the menu, created at the end of its parent
// when it does not exist yet.
Menu& PopupFor(Menu& root, std::wstring_view path)
{
    // A pointer, because the walk moves on from menu to submenu and a reference cannot be made to
    // refer to another object. It starts at the root, so an empty path skips the loop and returns
    // the root itself.
    Menu* menu = &root;
    // Handles one part of the path per turn. For "&Edit/&Bookmarks" the first turn settles on
    // "&Edit" and leaves "&Bookmarks"; the second settles on "&Bookmarks" below it and leaves
    // nothing, which ends the loop.
    while (!path.empty()) {
        // A slash always divides and cannot be escaped, so the title of a popup must not contain
        // one. The text of an entry may, as in "Course &Wizard (FIT/GPX/TCX)...", because it does
        // not pass through here.
        const size_t slash = path.find(L'/');
        // For the last part slash is npos, and substr(0, npos) takes all that is left. The
        // ampersand stays in the name, so a popup is created and looked for under its title with
        // the mnemonic mark; rows of one popup should spell the path alike.
        const std::wstring name(path.substr(0, slash));
        // The npos case needs its own branch: npos + 1 wraps round to 0, so substr would return
        // the whole path again and the loop would not end.
        path = slash == std::wstring_view::npos ? std::wstring_view() : path.substr(slash + 1);
        // Looks before it creates, so that later rows with the same path join the popup an earlier
        // row has made. Without this each row of the File menu would bring its own File popup.
        Menu* popup = menu->FindPopup(name);
        // A new popup goes behind what its parent holds at that moment, so the first row that
        // names a popup decides its place. Recent Documents thus comes after the separator below
        // Print Setup and before Exit.
        menu = popup != nullptr ? popup : &menu->AppendPopup(name);
    }
    // LoadMenuResource resolves the path again for every row and does not keep this reference
    // while the menu grows.
    return *menu;
}

} // namespace

// The whole table, for callers that go through the commands themselves. It includes the
// separators, which have the id 0, and the rows without a menu, whose text is null, so a loop over
// it has to cope with both.
std::span<const CommandInfo> GetCommandTable()
{
    return kCommands;
}

// Searches from the top and returns the first row with this id, or null. Ids therefore have to be
// unique: a second row with the same id would still appear in its menu and add its shortcuts, but
// its prompt and image would never be found.
const CommandInfo* FindCommand(unsigned id)
{
    // The separators have the id 0, so without this test a search for 0 would return the divider
    // below Save As as if it were a command.
    if (id == 0)
        return nullptr;
    for (const CommandInfo& row : kCommands) {
        // Compares for equality and knows no ranges. The recent files have one row, for 57616, so
        // the id of the third file, 57618, finds nothing; a caller that wants the row must ask for
        // FileMruFile1.
        if (row.id == id)
            return &row;
    }
    // Reached by defined ids that have no row as well, for example OptionsAvoidReserved1 or the
    // pane ids from 35000 on, so null does not mean that the id is invalid.
    return nullptr;
}

// Returns the prompt in one piece: the description, a line break and a short name, as in "Save the
// project\nSave". A caller that shows one half has to split it, and must not rely on the break,
// since the prompt of the recent-file row is "Open this document" without one.
std::wstring GetCommandPrompt(unsigned id)
{
    const CommandInfo* row = FindCommand(id);
    // Both tests come before the conversion because a std::wstring must not be built from a null
    // pointer. An unknown id and a row without a prompt both end as an empty string, so callers
    // have no null case to handle.
    return row != nullptr && row->prompt != nullptr ? std::wstring(row->prompt) : std::wstring();
}

// The bare name of the picture, such as "file_save", in the form ToolbarImagePath expects, without
// folder or extension. Null means either that the id has no row or that the command has no
// picture, and a caller must test for it before building a path.
const char* GetCommandImage(unsigned id)
{
    const CommandInfo* row = FindCommand(id);
    return row != nullptr ? row->image : nullptr;
}

// Fills the menu with the rows of one menu id and returns true, or returns false with an empty
// menu when the id is neither of the two known ones. Entries receive their id and text alone; the
// shortcuts come separately from LoadAcceleratorResource.
bool LoadMenuResource(unsigned id, Menu& menu)
{
    // Emptied before the id is checked, so that a refused id does not leave the previous menu in
    // place, and so that loading twice does not append every entry a second time.
    menu = Menu();
    // Also turns away 0. Without this test 0 would match the rows marked kNoMenu, and the function
    // would report success for a menu that does not exist.
    if (id != kMainMenuResource && id != kMapAnalysisMenuResource)
        return false;
    // One pass is enough, because the order of the rows is the order of the entries: moving a row
    // moves its entry. Only the order among rows of the same menu counts, since the others are
    // skipped.
    for (const CommandInfo& row : kCommands) {
        if (row.menu != id)
            continue;
        // Runs for separators too, before the kind of row is known. A separator placed as the
        // first row of a path would therefore create the popup and open it with a line.
        Menu& popup = PopupFor(menu, row.popup);
        // The id is tested before the text because a separator has no text either; with the tests
        // the other way round it would be dropped. A row that has an id but a null text adds
        // nothing to the menu.
        if (row.id == 0)
            popup.AppendSeparator();
        else if (row.text != nullptr)
            popup.AppendCommand(row.id, row.text);
    }
    return true;
}

// Collects the shortcuts of the main window as a flat list, one entry per key and not per command.
// Undo gives two entries, Ctrl+Z and Alt+Backspace, both with the id 57643, while Save As gives
// none. The entries follow the table order, with the first key of a row before its second.
bool LoadAcceleratorResource(unsigned id, std::vector<AccelEntry>& entries)
{
    // Comes before the id check for the same reason as in LoadMenuResource: after a false return
    // the caller holds an empty list and not the old shortcuts.
    entries.clear();
    // The shortcuts go by the id of the main menu. The analysis menu is known to LoadMenuResource
    // but has no shortcut list, so its id gives false here.
    if (id != kMainMenuResource)
        return false;
    // The menu column is not looked at, and this is how F1 for Help gets in although that row is
    // in no menu. By the same rule a key given to a row of the analysis menu would become a
    // shortcut of the main window.
    for (const CommandInfo& row : kCommands) {
        // Visits every key slot of the row, filled or not. Zoom In fills two, so that both the
        // plus of the number pad and the plus of the main keyboard work with Ctrl.
        for (const CommandKey& key : row.keys) {
            // A slot the row does not fill is zero in both members and must be left out, or the
            // list would hold entries for a key that does not exist. Shortcuts from the helpers
            // above pass this test through the flags they take from kVirt.
            if (key.flags != 0 || key.key != 0)
                entries.push_back({key.flags, key.key, row.id});
        }
    }
    return true;
}

// The rows in toolbar order, so that a position in the span matches the View command: position 2,
// Zoom, belongs to 33510 + 2 = 33512. The button lists inside may contain 0 between groups.
std::span<const ToolbarInfo> GetToolbarTable()
{
    return kToolbars;
}
