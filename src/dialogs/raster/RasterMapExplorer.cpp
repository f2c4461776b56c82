/*
 * Shows the server's sheets in the explorer dialog and, once confirmed, applies the result in a
 * fixed order: deletions, then the hidden set, then the chosen action. The order matters because
 * removing a sheet ends the life of the object that the dialog's lists point to. Later steps
 * therefore compare such pointers before they use one. A cancelled dialog leaves server and
 * settings alone and the outcome reset.
 */
#include "dialogs/raster/RasterMapExplorer.h"

#include "app/settings/AppSettings.h"
#include "dialogs/raster/DlgMapExplorer.h"
#include "geo/base/TextConvert.h"
#include "platform/qt/MessageBox.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Sheet.h"
#include "raster/server/Top50MapServer.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Qt stacks override cursors, so each one set needs one restore, which the destructor gives on
// every way out. A copy would restore twice, hence no copying.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Unloads and deletes the sheets in order; a sheet whose files stay asks
// whether to go on while others follow. True when any sheet was processed.
bool DeleteSheets(QWidget* parent, Top50MapServer& server, std::vector<const Top50Sheet*> sheets)
{
    bool processed = false;
    while (!sheets.empty()) {
        const Top50Sheet* sheet = sheets.front();
        const Top50HeaderRecord& r = sheet->GetRecord();
        // The record's name may fill its array without a terminating zero, so the length is
        // bounded. Name and path are copied now because the message below needs them after the
        // sheet is gone.
        const std::wstring name = AnsiToWideString(std::string(r.name, strnlen(r.name, sizeof r.name)));
        const std::wstring path = sheet->GetPath();
        server.RemoveSheet(sheet);  // the sheet is gone with it
        sheets.erase(sheets.begin());
        // Set before the files are tried: the sheet has left the server even if its files stay.
        processed = true;
        if (DeleteTop50MapFiles(path))
            continue;
        std::wstring text = L"Unable to delete the files of map '" + name +
                            L"'\nIs another program working with the files?\n\n(\"" + path + L"\")";
        // While sheets remain, OK goes on and any other answer stops; after the last one there is
        // nothing left to choose.
        const bool more = !sheets.empty();
        if (more)
            text += L"\n\nContinue deleting other maps?";
        const MessageResult answer = ShowMessageBox(parent, text, {}, MessageIcon::Warning,
                                                    more ? MessageButtons::OkCancel : MessageButtons::Ok);
        if (answer != MessageResult::Ok)
            break;
    }
    return processed;
}

} // namespace

bool RunRasterMapExplorer(QWidget* parent, Top50MapServer& server, bool current, AppSettings& settings,
                          Profile& profile, RasterExplorerOutcome& outcome, bool canCalibrate)
{
    outcome = RasterExplorerOutcome();
    std::vector<const Top50Sheet*> sheets;
    server.EnumSheets(&sheets);
    std::set<std::uint64_t> hidden;
    for (const Top50Sheet* sheet : sheets)
        if (server.IsSheetHidden(sheet))
            hidden.insert(sheet->GetIdentity());

    CDlgMapExplorer dialog(parent, settings, profile);
    dialog.SetSheets(sheets);
    dialog.SetHiddenSheets(hidden);
    dialog.SetActiveSheet(current ? server.GetActiveSheet() : nullptr);
    dialog.SetCalibrateAvailable(canCalibrate);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    if (parent != nullptr)
        parent->repaint();
    WaitCursor wait;
    // DeleteSheets takes its list by value and empties that copy, so this reference still names
    // all marked sheets for the check further down.
    const std::vector<const Top50Sheet*>& doomed = dialog.GetSheetsToDelete();
    outcome.changed = DeleteSheets(parent, server, doomed);

    const std::set<std::uint64_t>& chosen = dialog.GetHiddenSheets();
    // Comparing as sets keeps a different order or duplicates in the stored list from counting as
    // a change.
    if (chosen != std::set<std::uint64_t>(settings.MapBlackList.begin(), settings.MapBlackList.end())) {
        settings.MapBlackList = ProfileIdSet(chosen.begin(), chosen.end());
        server.SetHiddenSheets(chosen);
        outcome.changed = true;
    }

    const Top50Sheet* target = dialog.GetActionSheet();
    // The target may already be deleted, so it is looked up by address alone before its first use.
    // A marked sheet is skipped even when the user stopped the deletions before reaching it.
    if (target != nullptr && std::find(doomed.begin(), doomed.end(), target) == doomed.end()) {
        if (dialog.GetAction() == CDlgMapExplorer::ActionActivate)
            outcome.shown = server.ActivateSheet(target);
        else if (dialog.GetAction() == CDlgMapExplorer::ActionCalibrate)
            outcome.calibratePath = target->GetPath();
    }
    return true;
}
