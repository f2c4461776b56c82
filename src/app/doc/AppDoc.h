#pragma once

// The project document: the one document of the program. It owns the project,
// the undo history, the current settings, the filter modules, the device
// traits, the keyboard shortcuts and the menu command catalogue, and it is
// the hub of the update broadcasts. No toolkit here: the shell reaches the
// user through the IDocUi it hands to the constructor (QtDocUi in kv_app_qt).
//
// Library: kv::app_doc (plain C++; kv::app_qt links it).
//
// How the application object drives it:
//   Profile profile; SetupProfile(...);
//   QtDocUi ui(profile);                       // or a test fake
//   CAppDoc doc(profile, ui);                  // reads the settings, registers the filters
//   doc.GetDialogs().Provide<IItemDialogs>(&itemDialogs);   // each feature's dialogs
//   ui.SetDocument(&doc); ui.SetMainWindow(&frame);
//   doc.OnNewDocument();                       // shell command "new", or:
//   doc.OpenDocumentFile(path);                // shell command "open": the file named on the command line
//   ... frame title: doc.GetFrameTitle() whenever IDocUi::UpdateFrameTitle is called
//   closing the main window: if (!doc.CanCloseFrame()) keep running (it asks SaveModified itself)
//   ... ~CAppDoc writes the settings to the profile (the profile must outlive it).
//
// Menu commands reach the document through OnCommand and their menu state
// through UpdateCommandState, both answered from the rows of Commands()
// (AppDocCommands.cpp); the handlers are public as well.
//
// Views, panes and dialogs change the project only through IDocCtrl
// (AppDocEdit.cpp); copy and paste go through the clipboard that
// IDocUi::GetClipboard supplies (none: they fail).
//
// Everything runs on the user-interface thread.

#include "app/settings/AppSettings.h"
#include "app/settings/MapListController.h"
#include "app/core/CmdProcessor.h"
#include "app/docapi/DocCtrl.h"
#include "app/docapi/DocDialogs.h"
#include "app/docapi/DocView.h"
#include "app/docapi/ElevationSource.h"
#include "app/docapi/MapUpdate.h"
#include "app/commands/MenuCommandCatalog.h"
#include "app/docapi/ProgramUpdater.h"
#include "app/commands/CommandHandlers.h"
#include "app/commands/ShortcutTable.h"
#include "app/core/UpdateBroadcaster.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "raster/dem/Top50dgm.h"
#include "services/elevation/GeoElevServerArgs.h"

#include <memory>
#include <string>
#include <vector>

class CExView;
class DeviceTraits;
class Filter;
class IDocProgress;
class IDocUi;
class Profile;

class IPathProfile;

class CAppDoc : public IDocCtrl,
                public IDocView,
                public IMapUpdate,
                public IElevationProvider,
                public IMapListController {
public:
    // The name of a new project, and the title of a new document.
    static constexpr const wchar_t* NewProjectName = L"Project";

    // Reads the settings from the profile, creates the device traits, the
    // elevation models and the filter modules. Profile and ui must outlive
    // the document.
    CAppDoc(Profile& profile, IDocUi& ui);
    CAppDoc(const CAppDoc&) = delete;
    CAppDoc& operator=(const CAppDoc&) = delete;
    // Lets the listeners go, deletes modules and traits, writes the settings
    // to the profile.
    ~CAppDoc() override;

    // --- document life ---------------------------------------------------

    // Empties the project ("Project", no path, not modified), applies the
    // shortcuts, broadcasts All and clears the undo history. Always true.
    bool OnNewDocument();
    // File/New: SaveModified, then OnNewDocument. False when refused.
    bool OnFileNew();
    // Reads a file into the project, replacing it (the open override):
    // reports failures itself and keeps the project as it was then.
    bool OnOpenDocument(const std::wstring& path);
    // What the application does to open a file (command line, recent-file
    // list, dropped file, File/Open): SaveModified, OnOpenDocument, and on
    // success the first item is selected. False when refused or failed.
    bool OpenDocumentFile(const std::wstring& path);
    // Before the project is given up: broadcasts QueryClose; a receiver's
    // veto gives false without a prompt. Otherwise a modified document asks
    // "Save changes to <title>?" (Yes saves, No discards, Cancel gives false).
    bool SaveModified();
    // Closing the main window: false (with "Map update is in progress.")
    // while a raster-map update runs with the import window open; otherwise
    // SaveModified decides.
    bool CanCloseFrame();
    // Selects the waypoint list when it has points, else the first route,
    // else the first track (hint SelectItem). Always true.
    bool SelectFirstItem();
    // The item SelectFirstItem selects in the project: its waypoints, else
    // its first route, else its first track; none in an empty project.
    static MetaItem FirstItemOf(ProjectContent& project);

    // --- title, path, modified flag -----------------------------------------

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified);
    // "Project" for a new document, the file's name once it has a path.
    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(const std::wstring& title);
    const std::wstring& GetPathName() const { return m_path; }
    // Sets the path and the title (the file's name) and puts the path on the
    // recent-file list.
    void SetPathName(const std::wstring& path, bool addToRecent = true);
    // The main window's title: "<title>* - Korvalinde" when modified,
    // "<title> - Korvalinde" otherwise.
    std::wstring GetFrameTitle() const;

    // --- views, listeners, broadcasts ---------------------------------------

    void AddView(UpdateReceiver* view);
    void RemoveView(UpdateReceiver* view);
    void AddListener(CExView* listener);
    void RemoveListener(CExView* listener);
    // Views first, then listeners; never the sender.
    void UpdateAllViews(UpdateReceiver* sender, HintCode code, CUpdateHint* hint);

    // IDocView: what commands report through.
    void UpdateAllViews(HintCode code, CUpdateHint* hint) override;
    void SetModified() override;

    // IMapUpdate.
    bool BeginMapUpdate(void* map) override;
    bool EndMapUpdate(void* map, int value) override;
    bool IsMapUpdateRunning() const { return m_mapUpdateRunning; }

    // --- commands --------------------------------------------------------------

    // The one way to run a command: under a wait cursor; a failure shows
    // "Error in command <name>." unless silent and leaves the modified flag as
    // it was. Returns the processor's result.
    bool ExecuteCmd(std::unique_ptr<Cmd> cmd, const HistoryMarker* marker = nullptr, bool silent = false);
    // Broadcasts SelectItem (item) to everybody but the sender.
    void SelectItem(const MetaItem& item, UpdateReceiver* sender) override;

    // The menu commands of the document (AppDocCommands.cpp).
    static const CommandHandlers<CAppDoc>& Commands();
    // Runs a menu command of the document; false when it is not one.
    bool OnCommand(unsigned id);
    // The menu state of a document command; false when it is not one.
    bool UpdateCommandState(unsigned id, DocCommandState& state) const;

    void OnEditUndo();
    // The history list of the Undo (EditUndo) or Redo button's arrow at a
    // screen point; nothing while one is open. True when a list opened.
    bool ShowCmdListDropDown(unsigned id, int x, int y);
    void OnEditRedo();

    // Options: each changes its settings value and broadcasts its category.
    // Hide Track Segments toggles "ConcatTrkSeg" (TrackSegmentsHidden).
    void OnOptionsHideTrackSegments();
    // A routing profile sets "RoutingProfileType" (RoutingProfile).
    void OnOptionsRoutingProfile(unsigned id);
    // No Tracks, No Ferry, No Toll Roads toggle their bit of
    // "RoutingProfileFlags" (RoutingProfile); the ids between and after
    // them toggle nothing.
    void OnOptionsRoutingAvoid(unsigned id);
    // The bit of "RoutingProfileFlags" an Avoid id toggles; 0 for none.
    static int RoutingAvoidFlag(unsigned id);
    // Metric or Imperial sets "SystemOfMeasurement" (Units) when it differs.
    void OnOptionsSystemOfMeasurement(unsigned id);
    // Options/Preferences: the sheet at the page asked for by
    // ApplyMapConfig(nullptr), else at the remembered one; the request is
    // used once.
    void OnOptionsPreferences();

    // --- preferences and Garmin map configurations ----------------------------

    // Runs the "Preferences" sheet (IPrefsDialogs::EditPreferences) on a copy of the
    // settings, opening at startPage (negative: the page remembered in
    // "ActivePropPageIndex"). On OK the main window is repainted and the copy,
    // with the index of the page active at closing, is applied as a whole;
    // on Cancel nothing changes, the remembered page included.
    void ShowPreferences(int startPage);
    // The page the next Options/Preferences opens at; -1: the remembered one.
    int GetPreferencesStartPage() const { return m_prefsStartPage; }

    // The arrow of a toolbar button pressed; (x, y) is the button's
    // lower-left corner on the screen. Garmin Map opens the configuration
    // list there.
    void OnToolbarDropDown(unsigned id, int x, int y);
    // Opens the Garmin map configuration list at (x, y) unless one is open.
    void ShowMapListDropDown(unsigned id, int x, int y);
    bool IsMapListOpen() const { return m_mapListOpen; }

    bool ApplyMapConfig(const GarminMapConfig* config) override;
    bool GetMapConfig(GarminMapConfig* config) const override;
    std::wstring GetRecentMapConfigs() const override;

    // A file dropped on the main window: a Garmin map image (".IMG", checked
    // by content) becomes the current configuration, with the defaults of a
    // new one, unless it is the current map file already (same device and
    // inode). True when the file is such a map, changed or not; false leaves
    // the file to the caller.
    bool OpenDroppedMap(const std::wstring& path);

    // Tools/Geo Calculator (also the point dialogs' calculator button).
    void OnToolsGeoCalculator();
    void OnToolsGarminMapAnalysis();
    void OnToolsTypImageImporter();
    void OnToolsTypPolygonOrder();
    // Map/Reload: every map loads again (ReloadMap, no hint record).
    void OnMapReload();
    // Map/Import: opens the raster-map import window, or brings the open one
    // to the front.
    void OnMapImport();
    // Opens the import window with the raster map file for re-calibration.
    // When the window is busy with another source it says so and comes to
    // the front; false then, and without a window.
    bool RecalibrateMap(const std::wstring& path);
    // View/Hide Tracker: the map hides its point marker (ShowPoint with an
    // empty hint).
    void OnViewHideTracker();
    // Help/Updates: asks the update server for a newer version and offers
    // to download and install it. Needs an updater factory.
    void OnHelpUpdates();
    // The updater of Help/Updates; without one the command is disabled.
    void SetProgramUpdaterFactory(ProgramUpdaterFactory factory) { m_updaterFactory = std::move(factory); }
    // The running program's version as Help/Updates compares it.
    void SetRunningVersion(std::uint32_t version) { m_runningVersion = version; }
    // The download progress of Help/Updates: the amounts in the window, then
    // the window's cancel request confirmed ("Press OK to cancel
    // operation."): false to cancel, true to go on.
    bool ReportDownloadProgress(std::uint64_t received, std::uint64_t expected, IDocProgress* progress,
                                const std::wstring& caption);

    // --- settings --------------------------------------------------------------

    // Takes an edited copy of the settings: does the document's work of each
    // changed category, stores the record and broadcasts each changed
    // category once, in ascending order. The record is only read.
    virtual void ApplySettings(const AppSettings& settings);
    // What to say when no map covers a wanted position: it depends on
    // whether the map may switch by itself ("MapAutoSwitch").
    std::wstring GetNoMapCoverageText() const;
    // Loads the shortcut table from the settings and hands it to the shell.
    void ApplyShortcuts();
    // Reloads the Top50 model and rebuilds the elevation sources from the
    // settings (see RebuildElevationSources).
    void RebuildElevationModels();
    // Rebuilds the elevation sources from the settings: every enabled source
    // of the rows that can be made, in the user's order (of two at one
    // position the earlier row); broadcasts ElevationModels.
    void RebuildElevationSources();
    // The Top50 elevation model: the elevation sheets below "Top50Dir", 64
    // tiles cached per sheet; empty while no folder is set.
    void ReloadTop50Model();
    Top50dgm& GetTop50Model() { return m_top50; }
    // The sources the document may ask, in the order of the program's table
    // (none by default); setting them rebuilds the sources.
    void SetElevationSources(std::vector<ElevationSourceRow> rows);
    // Rows made by one factory, one per stored order word, each made under
    // the number of its word.
    void SetElevationServerFactory(GeoElevServerFactory factory);
    // The first local source, or null.
    GeoElevServer* FindOfflineElevationModel() const;
    const std::vector<std::unique_ptr<GeoElevServer>>& GetElevationSources() const { return m_elevationSources; }

    // IElevationProvider (AppDocElevation.cpp).
    bool HasElevationSource(bool offlineOnly) const override;
    bool GetElevation(double& elevation, double latitude, double longitude, bool offlineOnly) override;
    bool ObtainElevations(Wpts& points, const IndexSet& selection, bool offlineOnly) override;

    // Project/Smooth Elevation Data...: asks for a radius and smooths every
    // entry's whole item, as one step. False when cancelled or nothing ran.
    virtual bool SmoothElevation(const ItemPointSelections& selection);

    // --- conversions ---------------------------------------------------------------

    // The chosen children of the source become routes (tracks) appended to the
    // project's route (track) list, as one step named like the menu command;
    // with remove they leave the source in the same step. Refused (false, no
    // command) when the source is the target list itself or nothing is chosen.
    virtual bool ConvertToRoutes(const MetaItem& source, const IndexSet& children, bool remove);
    virtual bool ConvertToTracks(const MetaItem& source, const IndexSet& children, bool remove);

    // --- document tools ---------------------------------------------------------------

    // Project/Simplify... and Project/Split...: the selection holds route and
    // track lists (anything else: false at once) with the chosen elements;
    // asks for a maximum number of points (at least 2) and simplifies or
    // splits every chosen element in one step. False when cancelled.
    virtual bool SimplifyByMaxPoints(const ItemPointSelections& selection);
    virtual bool SplitByMaxPoints(const ItemPointSelections& selection);

    // --- time tools (AppDocTime.cpp) -------------------------------------------------

    // Project/Time Stamp Correction...: asks for an offset "[+-]d hh:mm:ss"
    // and shifts the times of every selected point (of a track: of every
    // selected segment) as one step. An offset of 0 leaves no step. False
    // when cancelled or when the command fails.
    virtual bool CorrectTimestamps(const ItemPointSelections& selection);
    // Project/Time Planner...: the planner dialog for a route or track, then
    // one step that may first obtain and smooth the elevations and then
    // applies the plan; on success with "export as course" the course
    // wizard follows. False for other kinds, when cancelled or failed.
    virtual bool RunTimePlanner(const MetaItem& target);

    // --- item tools (AppDocItemTools.cpp) ---------------------------------------------

    // Edit/Properties: the property dialog of the project, a route, a track
    // or a waypoint on a copy; a confirmed change becomes one step. A point
    // whose place in the project's waypoint list is unknown (a route or
    // track point) gets no dialog. True when a change was made.
    virtual bool EditItemProperties(const MetaItem& item);
    // Edit/Insert: a new element for the target (waypoint list, route list,
    // route, track list, track, track segment), edited in its dialog, then
    // inserted at the index as one step. A track whose segments are shown
    // gets an empty segment without a dialog; while they are hidden a new
    // point goes to the end of its last segment. True when inserted.
    virtual bool InsertNewItem(const MetaItem& target, std::int64_t index);
    // The points list's properties of its selected points (waypoints, route
    // or track points): one point in "Edit Waypoint", "Edit Routepoint" or
    // "Edit Trackpoint" with the fields of its kind; several in "Edit
    // Multiple Points" with the fields all their kinds share, showing what
    // they have in common, where only the ticked fields are written. A
    // confirmed change is one step. True when a change was made.
    virtual bool EditPointsProperties(const ItemPointSelections& selection);
    // Project/Create Milestones...: the waypoints the milestone dialog makes
    // for a route or track are appended to the waypoint list as one step.
    // Returns their number (0: none, cancelled or another kind).
    virtual std::size_t CreateMilestones(const MetaItem& item);
    // The path profile of the routing settings; null when routing is off.
    std::unique_ptr<IPathProfile> CreatePathProfile() const;
    // Routes every leg between consecutive points of the item along the
    // roads of the loaded Garmin map and appends the joined legs as a new
    // track, one undoable step; false with a message naming the cause, or
    // silently when the user cancelled.
    virtual bool RouteSegments(const MetaItem& item);
    // Edit/Open Link: the link in the point's comment goes to the shell when
    // it is safe to open (MakeShellLink). True when the shell took it.
    virtual bool OpenPointLink(const MetaItem& item);
    // The course and OpenStreetMap XML wizards; true when they ended with OK.
    virtual bool RunCourseWizard(const MetaItem& item);
    virtual bool RunOsmXmlWizard(const MetaItem& item);

    // --- point renaming --------------------------------------------------------------

    // Asks for a renaming scheme (IToolDialogs::PromptPointRenaming) and renames the
    // points below the item, or the selected points, as one step "Rename
    // points". False when cancelled or when the command fails.
    virtual bool RenamePoints(const MetaItem& item);
    virtual bool RenameSelectedPoints(const ItemPointSelections& selection);

    // --- files -------------------------------------------------------------------

    // Deletes the filter modules and creates them anew, in their fixed order.
    void RegisterFilters();
    void OnFileOpen();
    void OnFileReload();
    // The class library's File/Save: in place when the file exists and is
    // writable, else as Save As.
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFileImport();
    void OnFileExport();
    // Save to the path with the current module, or (null path, or a module
    // that cannot write) ask for module and path first. With replace the
    // document takes the path.
    bool DoSave(const std::wstring* path, bool replace);
    // Writes the project with the current module; false without one (silent).
    bool OnSaveDocument(const std::wstring& path);
    // Adds a file to the project as one undo step "Import". Without a module
    // the first one whose probe accepts the file reads it.
    virtual bool ImportFile(const std::wstring& path, Filter* module);
    // Imports files and (with descend) whole folder trees as one undo step
    // "Import", with progress, and lists what could not be read.
    virtual bool ImportPaths(const std::vector<std::wstring>& paths, bool descend);

    // --- IDocCtrl: the editing interface (AppDocEdit.cpp) ----------------------------

    bool DeleteItem(const MetaItem& item, const IndexSet& children, bool cut) override;
    bool DeleteItems(const ItemPointSelections& selection, bool cut) override;
    bool CopyItem(const MetaItem& item, const IndexSet& children) override;
    bool CopyItems(const ItemPointSelections& selection) override;
    bool Paste(const MetaItem& target, std::int64_t index) override;
    bool InsertItems(const MetaItem& target, const MetaItem& source, std::int64_t index) override;
    bool MergeItems(const MetaItem& container, const IndexSet& children) override;
    bool ShiftItems(const MetaItem& item, const IndexSet& children, std::int64_t target) override;
    bool InvertOrder(const MetaItem& item) override;
    bool ReorderItems(const MetaItem& item, const std::vector<std::uint64_t>& order) override;
    bool SetItems(const MetaItem& item, const MetaItem& source, const IndexSet& children) override;
    bool SetItem(const MetaItem& container, std::int64_t index, const MetaItem& source,
                 std::int64_t sourceIndex) override;
    bool LinkPoints(const MetaItem& item, const IndexSet& children, const MetaItem& source) override;
    bool SplitItem(const MetaItem& item, std::int64_t index, const MetaItem& parts) override;
    bool ReplaceRange(const MetaItem& item, std::int64_t first, std::int64_t last, const MetaItem& source) override;
    bool BranchPoints(const MetaItem& target, const IndexSet& targetChildren, const MetaItem& source,
                      const IndexSet& sourceChildren) override;
    bool SelectPoint(const MetaItem& item, int index) override;
    // Device transfer has no commands yet: it refuses (false, no command,
    // nothing changes). Obtaining elevations says nothing when it fails.
    bool SendToDevice(const MetaItem& list, const IndexSet& children, bool asOtherKind) override;
    bool ReceiveFromDevice(const MetaItem& list, bool asOtherKind) override;
    bool ObtainElevation(const MetaItem& item, const IndexSet& children) override;
    bool ClearElevation(const MetaItem& item, const IndexSet& children) override;
    bool Straighten(const MetaItem& item) override;
    bool SetVisibleState(const MetaItem& item, bool visible) override;
    bool ShowExclusively(const ItemPointSelections& selection) override;

    // The operations above on a whole selection, as the commands on a view's
    // selection hand it over (SelectionCommands.h): one undo step named like
    // the menu command; an empty selection changes nothing.
    bool InvertOrderMulti(const ItemPointSelections& selection);
    bool ObtainElevationMulti(const ItemPointSelections& selection);
    bool ClearElevationMulti(const ItemPointSelections& selection);
    bool StraightenMulti(const ItemPointSelections& selection);
    // The fields of the values that the PointField bits name go to every
    // chosen point: "Change <noun>[s]" for one entry, else "Change multiple
    // items". Without a field bit nothing happens and the result is false.
    bool SetItemsMulti(const ItemPointSelections& selection, const Waypoint& values, unsigned fields);
    bool GetLabelsShow() const override;
    bool GetDirectionalArrowsShow() const override;
    bool GetTrackSegmentsHidden() const override;
    bool MakeUniqueWaypointName(std::wstring& name) override;
    bool MakeUniqueRouteName(std::wstring& name) override;
    bool MakeUniqueTrackName(std::wstring& name) override;
    bool MakeUniquePointName(const Wpts& points, std::wstring& name) override;
    bool SetProjectProperties(ProjectContent* project, std::unique_ptr<ProjectContent> header, int unused) override;
    int GetDistanceMethod() const override;
    COLORREF GetDefaultWptColor() const override;
    COLORREF GetDefaultRouteColor() const override;
    COLORREF GetDefaultTrackColor() const override;
    int GetDefaultTrackLine() const override;
    int GetSystemOfMeasurement() const override;

    // --- access --------------------------------------------------------------------

    ProjectContent& GetProject() override { return m_project; }
    const ProjectContent& GetProject() const { return m_project; }
    CmdProcessor& GetCmdProcessor() { return m_cmdProcessor; }
    const AppSettings& GetSettings() const { return m_settings; }
    // The live record, for the few commands that change one value in place.
    AppSettings& GetSettingsForUpdate() { return m_settings; }
    const ShortcutTable& GetShortcuts() const { return m_shortcuts; }
    const MenuCommandCatalog& GetCommandCatalog() const { return m_catalog; }
    DeviceTraits* GetDeviceTraits() const override { return m_deviceTraits.get(); }
    const std::vector<std::unique_ptr<Filter>>& GetFilters() const { return m_filters; }
    Filter* GetCurrentFilter() const { return m_currentFilter; }
    bool IsFilterPicked() const { return m_filterPicked; }
    Profile& GetProfile() const { return m_profile; }
    IDocUi& GetUi() const { return m_ui; }
    // The dialogs of the features, by their interfaces: the shell provides
    // them once, the document and its views ask for them
    // (GetDialogs().Get<IMapDialogs>()).
    DocDialogs& GetDialogs() { return m_dialogs; }

private:
    // Empties the project and forgets the current module.
    void DeleteContents();
    // File/Open and File/Reload after the save question: reads the file with
    // the module (picked: tried first) and selects the first item. A file
    // that cannot be read leaves the document as it was. False then.
    bool OpenKeepingDocument(const std::wstring& path, Filter* module, bool picked);
    // The display name of a menu command, as undo name.
    std::wstring CommandName(unsigned id) const;
    // Hands a command to ExecuteCmd.
    bool Run(std::unique_ptr<Cmd> cmd, bool silent = false);

    // The registered module that accepts the file, in registration order.
    Filter* FindProbingFilter(const std::wstring& path) const;
    // The modules that can import (or export), in registration order, and
    // their filter list.
    void CollectFilters(bool importing, std::vector<Filter*>& modules, std::wstring& list) const;

    // Members in the order of their construction.
    Profile& m_profile;
    IDocUi& m_ui;
    DocDialogs m_dialogs;
    UpdateBroadcaster m_broadcaster;
    CmdProcessor m_cmdProcessor;
    ProjectContent m_project;
    AppSettings m_settings;
    ShortcutTable m_shortcuts;
    MenuCommandCatalog m_catalog;
    std::vector<std::unique_ptr<Filter>> m_filters;
    Filter* m_currentFilter = nullptr; // one of m_filters, or null
    std::unique_ptr<DeviceTraits> m_deviceTraits;
    bool m_filterPicked = false;
    bool m_mapUpdateRunning = false;
    Top50dgm m_top50;
    std::vector<ElevationSourceRow> m_elevationRows;
    std::vector<std::unique_ptr<GeoElevServer>> m_elevationSources;
    ProgramUpdaterFactory m_updaterFactory;
    std::uint32_t m_runningVersion = 0;

    std::wstring m_path;
    std::wstring m_title;
    bool m_modified = false;
    int m_prefsStartPage = -1;
    bool m_mapListOpen = false; // the configuration list is open
};

// The one message of a failed file operation: "<path>\n\n<text of the code>",
// followed by "\n<detail>" when there is one (the cause the code's text
// does not name, see Filter::GetLastErrorDetail), captioned "Korvalinde -
// <caption string>", exclamation icon, OK.
void ReportFileError(IDocUi& ui, unsigned captionId, int code, const std::wstring& path,
                     const std::wstring& detail = {});
// The same for the last failure of a module, with its detail.
void ReportFileError(IDocUi& ui, unsigned captionId, const Filter& module, const std::wstring& path);

// The summary of an import of several paths: "One or more files cannot be
// processed:\n", then "  <path>\n" for each of the first 12 failures and
// "  ...\n" when there are more.
std::wstring ComposeImportFailureText(const std::vector<std::wstring>& failures);

// Reads a time offset typed as "[+|-] days hours:mm:ss" (1 to 9 digits of
// days and of hours, minutes and seconds 00 to 59, blanks after the sign
// and at least one between days and hours) as seconds.
bool ParseTimeOffsetText(const std::wstring& text, std::int64_t& seconds);
