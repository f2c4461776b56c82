/*
 * Gives each command and each map status pane a fixed 16-bit number. The program's own commands
 * take a block of a hundred per menu, from 32800 for File to 33700 for the analysis window, and
 * the panes start at 35000, clear of both the own and the standard ids. Some ids are the base of a
 * range to which an index or enum value is added, so the numbers in such a range must stay
 * contiguous. No id is 0, because the command table uses 0 for separators and toolbar gaps.
 */
#pragma once

#include <cstdint>

// The command ids of the program. They are stored in shortcut blobs, gesture
// sets and help pages, so their values never change. The ids from 57344 on
// are the standard ids of common commands (File/Open is 0xE101).
namespace CmdId {

// File
constexpr uint16_t FileNew = 57600;
constexpr uint16_t FileOpen = 57601;
// In the command table this id appears as Quit of the map analysis window; the File menu of the
// main window has no Close entry.
constexpr uint16_t FileClose = 57602;
constexpr uint16_t FileSave = 57603;
constexpr uint16_t FileSaveAs = 57604;
// 57605 is skipped, as is 57608 below: in the standard numbering they stand for other file
// commands.
constexpr uint16_t FilePrintSetup = 57606;
constexpr uint16_t FilePrint = 57607;
constexpr uint16_t FilePrintPreview = 57609;
constexpr uint16_t FileMruFile1 = 57616;  // + the entry's place in the recent-file list
// Last id of the recent-file range, which holds 57631 - 57616 + 1 = 16 entries. The third file of
// the list has the id 57616 + 2 = 57618.
constexpr uint16_t FileMruFileLast = 57631;
// From here the File commands use the program's own numbers. A new command takes a free number of
// its menu's block, since renumbering would break stored shortcuts and gestures.
constexpr uint16_t FileImport = 32800;
constexpr uint16_t FileExport = 32801;
constexpr uint16_t FileReload = 32802;
constexpr uint16_t FileClearRecent = 32803;
// Neighbour of AppAbout (57664) in the standard block, although the two stand in different menus.
constexpr uint16_t AppExit = 57665;

// Edit
constexpr uint16_t EditCopy = 57634;
constexpr uint16_t EditCut = 57635;
constexpr uint16_t EditPaste = 57637;
constexpr uint16_t EditSelectAll = 57642;
constexpr uint16_t EditUndo = 57643;
constexpr uint16_t EditRedo = 57644;
constexpr uint16_t EditInsert = 32900;
constexpr uint16_t EditDelete = 32901;
constexpr uint16_t EditProperties = 32902;
constexpr uint16_t EditCopyCoordinates = 32903;
constexpr uint16_t EditCopyCsv = 32904;
constexpr uint16_t EditCopyMapSnapshot = 32905;
constexpr uint16_t EditOpenLink = 32906;
constexpr uint16_t EditCopyCoordinatesBox = 32907;
constexpr uint16_t EditToggleSelection = 32908;
// Copy Coordinates typed through its shortcut: the coordinates under the mouse.
constexpr uint16_t EditCopyCoordinatesAtCursor = 32909;
// The bookmark commands belong to the Edit block but start at 32920, which leaves 32910 to 32919
// unused.
constexpr uint16_t BookmarkToggle = 32920;
constexpr uint16_t BookmarkPrevious = 32921;
constexpr uint16_t BookmarkNext = 32922;
constexpr uint16_t BookmarkClear = 32923;
constexpr uint16_t BookmarkPreviousInMap = 32924;
constexpr uint16_t BookmarkNextInMap = 32925;

// Project
constexpr uint16_t ProjectConvertToRoute = 33000;
constexpr uint16_t ProjectConvertToTrack = 33001;
constexpr uint16_t ProjectCopyToRoute = 33002;
constexpr uint16_t ProjectCopyToTrack = 33003;
constexpr uint16_t ProjectMoveUp = 33004;
constexpr uint16_t ProjectMoveDown = 33005;
constexpr uint16_t ProjectMergeAll = 33006;
constexpr uint16_t ProjectMergeWithPrevious = 33007;
constexpr uint16_t ProjectRouting = 33008;
constexpr uint16_t ProjectInvert = 33009;
constexpr uint16_t ProjectStraighten = 33010;
constexpr uint16_t ProjectShowExclusively = 33011;
constexpr uint16_t ProjectClearElevation = 33012;
constexpr uint16_t ProjectObtainElevation = 33013;
constexpr uint16_t ProjectSmoothElevation = 33014;
constexpr uint16_t ProjectTimestampCorrection = 33015;
constexpr uint16_t ProjectPointRenaming = 33016;
constexpr uint16_t ProjectCreateMilestones = 33017;
constexpr uint16_t ProjectSimplify = 33018;
constexpr uint16_t ProjectSplit = 33019;
constexpr uint16_t ProjectCourseWizard = 33020;
constexpr uint16_t ProjectOsmXmlWizard = 33021;
constexpr uint16_t ProjectTimePlanner = 33022;
constexpr uint16_t ProjectMergeTrackSegments = 33023;

// Tools
constexpr uint16_t ToolsGeoCalculator = 33100;
// Shows the search pane, while ViewGeoSearchPane shows or hides it. ToolsElevation and
// ToolsDiagrams have such a partner in the View block too, so take care to pick the right one of
// each pair.
constexpr uint16_t ToolsGeoSearch = 33101;
constexpr uint16_t ToolsGarminMapAnalysis = 33102;
constexpr uint16_t ToolsTypImageImporter = 33103;
constexpr uint16_t ToolsTypPolygonOrder = 33104;
constexpr uint16_t ToolsShowSubdivisions = 33105;
constexpr uint16_t ToolsMapItemInfo = 33106;
constexpr uint16_t ToolsDiagrams = 33107;
constexpr uint16_t ToolsElevation = 33108;

// Options
constexpr uint16_t OptionsPreferences = 33200;
constexpr uint16_t OptionsHideTrackSegments = 33201;
// The five ids after this one must keep the order of the profile values: value 5 gives 33202 + 5 =
// 33207, Pedestrian.
constexpr uint16_t OptionsRoutingNone = 33202;  // + RoutingProfileType
constexpr uint16_t OptionsRoutingCar = 33203;
constexpr uint16_t OptionsRoutingRacingBike = 33204;
constexpr uint16_t OptionsRoutingMountainBike = 33205;
constexpr uint16_t OptionsRoutingCityBike = 33206;
constexpr uint16_t OptionsRoutingPedestrian = 33207;
// Follows directly on the routing profiles, so a profile with the value 6 would collide with this
// id. The next id, 33209, is this one plus 1.
constexpr uint16_t OptionsMetric = 33208;  // + SystemOfMeasurement
constexpr uint16_t OptionsImperial = 33209;
constexpr uint16_t OptionsAvoidTracks = 33210;
// Keeps 33211 occupied, so that the number is not given to another command.
constexpr uint16_t OptionsAvoidReserved1 = 33211;  // no menu entry; toggles nothing
constexpr uint16_t OptionsAvoidFerry = 33212;
constexpr uint16_t OptionsAvoidTollRoads = 33213;
constexpr uint16_t OptionsAvoidReserved2 = 33214;  // no menu entry; toggles nothing

// Map
constexpr uint16_t MapModeMove = 33300;
constexpr uint16_t MapModeSelect = 33301;
constexpr uint16_t MapModeZoom = 33302;
constexpr uint16_t MapDrawTrack = 33303;
constexpr uint16_t MapModeErase = 33304;
constexpr uint16_t MapModeSplit = 33305;
constexpr uint16_t MapModeLink = 33306;
constexpr uint16_t MapModeInsert = 33307;
constexpr uint16_t MapDrawRoute = 33308;
constexpr uint16_t MapDrawWaypoint = 33309;
constexpr uint16_t MapModeSync = 33310;
constexpr uint16_t MapModeMapSelect = 33311;
constexpr uint16_t MapModeBranch = 33312;
constexpr uint16_t MapZoomIn = 33330;
constexpr uint16_t MapZoomOut = 33331;
// 33332 is left out, and so is 33360 among the shading commands; the ids around such a gap keep
// their values.
constexpr uint16_t MapZoom100 = 33333;
constexpr uint16_t MapScaleIn = 33334;
constexpr uint16_t MapScaleOut = 33335;
constexpr uint16_t MapRefresh = 33336;
constexpr uint16_t MapReload = 33337;
constexpr uint16_t MapSetHome = 33338;
constexpr uint16_t MapGotoHome = 33339;
constexpr uint16_t MapGotoPosition = 33340;
constexpr uint16_t MapGotoSelectedMap = 33341;
constexpr uint16_t MapRasterMaps = 33342;
constexpr uint16_t MapWorldMap = 33343;
constexpr uint16_t MapGarminMap = 33344;
// PaneId has a MapInfo and a MapLock as well, with other values (35000 and 35004). Code that sees
// both namespaces must qualify the name.
constexpr uint16_t MapInfo = 33350;
constexpr uint16_t MapImport = 33351;
constexpr uint16_t MapExport = 33352;
constexpr uint16_t MapRecalibrate = 33353;
constexpr uint16_t MapDownload = 33354;
constexpr uint16_t MapLock = 33355;
constexpr uint16_t MapRasterExplorer = 33356;
constexpr uint16_t MapPrevMap = 33357;
constexpr uint16_t MapNextMap = 33358;
constexpr uint16_t MapShadingEnable = 33359;
constexpr uint16_t MapShadingImprove = 33361;
constexpr uint16_t MapShadingReduce = 33362;
constexpr uint16_t MapKey = 33363;

// Device
constexpr uint16_t DeviceSendAllWaypoints = 33400;
constexpr uint16_t DeviceSendAllRoutes = 33401;
constexpr uint16_t DeviceSendAllTracks = 33402;
constexpr uint16_t DeviceReceiveAllWaypoints = 33403;
constexpr uint16_t DeviceReceiveAllRoutes = 33404;
constexpr uint16_t DeviceReceiveAllTracks = 33405;
constexpr uint16_t DeviceSendWaypoint = 33406;
constexpr uint16_t DeviceSendRoute = 33407;
constexpr uint16_t DeviceSendTrack = 33408;
constexpr uint16_t DeviceStartLiveTracking = 33409;
constexpr uint16_t DeviceStopLiveTracking = 33410;
constexpr uint16_t DeviceUsb = 33411;
constexpr uint16_t DeviceCom = 33412;

// View
constexpr uint16_t ViewPaneProject = 33500;
constexpr uint16_t ViewNextPane = 33501;
constexpr uint16_t ViewPaneWaypoints = 33502;
constexpr uint16_t ViewPaneMap = 33503;
constexpr uint16_t ViewHideTracker = 33504;
constexpr uint16_t ViewFullScreen = 33505;
constexpr uint16_t ViewElevationPane = 33506;
constexpr uint16_t ViewMapScale = 33507;
constexpr uint16_t ViewGeoSearchPane = 33508;
constexpr uint16_t ViewMapStatusBar = 33509;
// The same number as ViewToolbarMain, under a name for calculating: toolbar index 3 gives 33513,
// Navigation. CommandTable.cpp checks the six sums at compile time.
constexpr uint16_t ViewToolbarFirst = 33510;  // + toolbar index 0 to 5
constexpr uint16_t ViewToolbarMain = 33510;
constexpr uint16_t ViewToolbarDraw = 33511;
constexpr uint16_t ViewToolbarZoom = 33512;
constexpr uint16_t ViewToolbarNavigation = 33513;
constexpr uint16_t ViewToolbarManagement = 33514;
constexpr uint16_t ViewToolbarReliefShading = 33515;
// Comes straight after the last toolbar id, so a seventh toolbar, index 6, would run into this
// command.
constexpr uint16_t ViewFitToPaperShrink = 33516;
constexpr uint16_t ViewFitToPaperExpand = 33517;
constexpr uint16_t ViewToggleLayout = 33519;
constexpr uint16_t ViewArrangeFields = 33520;
constexpr uint16_t ViewDiagramsPane = 33521;
// A standard id (0xE801), hence far from the other View commands. It must not be reckoned from
// ViewToolbarFirst, although its menu entry stands below the toolbars.
constexpr uint16_t ViewStatusBar = 59393;

// Help
constexpr uint16_t HelpContents = 33600;
constexpr uint16_t HelpUpdates = 33601;
constexpr uint16_t HelpEula = 33602;
constexpr uint16_t HelpLicensing = 33603;
constexpr uint16_t AppAbout = 57664;
// Bound to F1 in the command table and without a menu entry; the Help menu opens the help window
// through HelpContents.
constexpr uint16_t Help = 57670;

// The menu of the Garmin map analysis window.
constexpr uint16_t AnalysisListDefined = 33700;
constexpr uint16_t AnalysisListUndefined = 33701;
constexpr uint16_t AnalysisListTiles = 33702;
// The three extracting commands differ in their source: this one and the next read the TYP file
// embedded in the map, AnalysisExtractTypFileImages a TYP file of its own.
constexpr uint16_t AnalysisExtractTyp = 33703;
constexpr uint16_t AnalysisExtractEmbeddedTypImages = 33704;
constexpr uint16_t AnalysisExtractTypFileImages = 33705;
constexpr uint16_t AnalysisListSubdivBoundaries = 33706;
constexpr uint16_t AnalysisListBoundingBoxTiles = 33707;

} // namespace CmdId

// The panes of the map status bar. Their ids share the range of the command
// ids (a tooltip and the map view's pane update are looked up by the id), so
// none of them is a command id.
namespace PaneId {

// A pane id, not a command: FindCommand returns null for it, so a tooltip for a pane needs another
// source than the command table.
constexpr uint16_t MapInfo = 35000;  // the map name; a click asks for Map Info
constexpr uint16_t Position = 35001;
constexpr uint16_t ZoomLevel = 35002;
constexpr uint16_t WayLength = 35003;
constexpr uint16_t MapLock = 35004;
constexpr uint16_t RoutingProfile = 35005;  // a click opens the routing profile menu

} // namespace PaneId
