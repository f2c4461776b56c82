#pragma once

#include "app/docapi/MapDialogs.h"

class Profile;
class QWidget;
class Top50MapServer;
struct AppSettings;

// Runs the "Raster Map Explorer" over the server's sheets (its active sheet
// marked when current) and applies what the user confirmed: each sheet marked
// for deletion is unloaded and its files deleted, a failure asking whether to
// go on; a changed hidden set becomes "MapBlackList" of the settings and the
// server's; the chosen sheet is activated, or, when the caller can
// calibrate maps, its path is handed back for re-calibration. False when the
// dialog was cancelled.
bool RunRasterMapExplorer(QWidget* parent, Top50MapServer& server, bool current, AppSettings& settings,
                          Profile& profile, RasterExplorerOutcome& outcome, bool canCalibrate = false);
