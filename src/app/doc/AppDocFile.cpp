#include "app/doc/AppDoc.h"
#include "app/doc/ImportRunner.h"

#include "app/core/CmdImportProj.h"
#include "app/core/CmdMacro.h"
#include "app/docapi/DocUi.h"
#include "geo/base/ProgramInfo.h"
#include "geo/base/StringTable.h"
#include "geo/base/TextHelpers.h"
#include "filters/core/FileFault.h"
#include "filters/core/Filter.h"
#include "filters/gpx/FilterGPX.h"
#include "filters/nmea/FilterNmea.h"
#include "filters/tcx/FilterTCX.h"
#include "filters/overlay/FilterTop50Ovl2.h"
#include "filters/overlay/FilterTop50Ovl34.h"
#include "filters/overlay/FilterTop50OvlAscii.h"
#include "filters/photo/FilterJPG.h"
#include "filters/core/WriteFailure.h"
#include "fit/filter/FilterFIT.h"
#include "geo/base/FolderWalk.h"
#include "geo/calc/WayStatistics.h"
#include "platform/files/AtomicFile.h"
#include "platform/memory/HugePageHeap.h"
#include "platform/files/PathBytes.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Every module writes its file through a temporary file beside the target
// that replaces the target only when the whole file was written (AtomicFile):
// a failed Save, Save As or Export leaves an existing file as it was, so the
// document never removes a file after a failed write.

namespace {

// The fresh memory the window thread takes when it lists and draws a way of
// so many points: a row of the points list, a section of the list's row
// header (8 bytes in Qt), the map's copy of a point for its projection on
// the worker (its symbol, 2 bytes, and its position, 16), and room to lay
// each on a huge page. A short way's blocks are small and come from memory
// the heap holds already. Faulted in here, the heap's own writes at the
// ends of those blocks find their pages too: each would clear a huge page
// on the window thread.
std::size_t ListingRoom(std::size_t points)
{
    constexpr std::size_t HeaderSectionBytes = 8;
    constexpr std::size_t MapCopyBytes = 2 + 16;
    constexpr std::size_t Least = std::size_t{4} << 20;
    constexpr std::size_t Alignment = std::size_t{2} << 20;
    const std::size_t rows = points * (WayStatistics::BytesPerRow() + HeaderSectionBytes);
    return rows < Least ? 0 : rows + points * MapCopyBytes + 3 * Alignment;
}

// Flags and help context ids of the file prompts.
constexpr std::uint32_t kOpenPromptFlags = 0x81004; // explorer, file must exist, hide read-only
constexpr std::uint32_t kSavePromptFlags = 0x80806; // explorer, path must exist, hide read-only, overwrite prompt
constexpr std::uint32_t kHelpIdFileOpenPrompt = 0x27004;
constexpr std::uint32_t kHelpIdFileSavePrompt = 0x27005;

// The filter line that opens every open and import list.
constexpr const wchar_t* kAllFilesFilter = L"all files(*.*)|*.*|";

// The summary of a multi-path import names this many failures.
constexpr std::size_t kListedImportFailures = 12;

bool StatPath(const std::wstring& path, struct stat& info)
{
    return !path.empty() && ::stat(WideToPath(path).c_str(), &info) == 0;
}

bool PathExists(const std::wstring& path)
{
    struct stat info {};
    return StatPath(path, info);
}

// What File/Save needs to write in place: a writable regular file whose
// folder takes the temporary file of the atomic save. When it cannot, error
// gets the system's reason (ENOENT: there is no file).
bool CanSaveInPlace(const std::wstring& path, int& error)
{
    error = ENOENT;
    return !path.empty() && AtomicFile::CanReplace(WideToPath(path), &error);
}

// An existing path that is no regular file (a folder, a pipe, a device) is
// never handed to a reader: a pipe would block it for ever, a device may
// never end. Reports it with the open error; false when the path is a file.
bool RefuseNonFile(IDocUi& ui, unsigned captionId, const std::wstring& path)
{
    struct stat info {};
    if (!StatPath(path, info) || S_ISREG(info.st_mode))
        return false;
    ReportFileError(ui, captionId, FilterError::OpenFailed, path);
    return true;
}

// The module of a 1-based list entry; null when there is none.
Filter* ModuleAt(const std::vector<Filter*>& modules, int entry)
{
    if (entry < 1 || static_cast<std::size_t>(entry) > modules.size())
        return nullptr;
    return modules[static_cast<std::size_t>(entry) - 1];
}

} // namespace

void ReportFileError(IDocUi& ui, unsigned captionId, int code, const std::wstring& path, const std::wstring& detail)
{
    std::wstring text = path + L"\n\n" + FilterError::GetText(code);
    if (!detail.empty())
        text += L"\n" + detail;
    ui.ShowMessage(text, ComposeCaptionWithId(GetApplicationName(), captionId), MessageIcon::Warning,
                   MessageButtons::Ok);
}

void ReportFileError(IDocUi& ui, unsigned captionId, const Filter& module, const std::wstring& path)
{
    ReportFileError(ui, captionId, module.GetLastError(), path, module.GetLastErrorDetail());
}

std::wstring ComposeImportFailureText(const std::vector<std::wstring>& failures)
{
    std::wstring text = L"One or more files cannot be processed:\n";
    for (std::size_t i = 0; i < failures.size() && i < kListedImportFailures; ++i)
        text += L"  " + failures[i] + L"\n";
    if (failures.size() > kListedImportFailures)
        text += L"  ...\n";
    return text;
}

void CAppDoc::RegisterFilters()
{
    // The current module must stay one of the registered ones: it becomes the
    // module at its place in the new list.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t currentPlace = none;
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i].get() == m_currentFilter)
            currentPlace = i;
    }
    m_currentFilter = nullptr;
    m_filters.clear();

    DeviceTraits* traits = m_deviceTraits.get();
    // The registration order decides which module reads a file that several
    // accept, and the order of the file dialogs' lists:
    //   1 GPX
    //   2 Top50 ASCII overlay
    //   3 Top50 overlay 2.0
    //   4 Top50 overlay 3.0
    //   5 Top50 overlay 4.0
    //   6 NMEA log
    //   7 Training Center XML
    //   8 FIT (with the FIT import options of the settings)
    //   9 photos (JPEG)
    // Each module joins at its place as soon as it exists.
    m_filters.push_back(std::make_unique<FilterGPX>(traits));
    m_filters.push_back(std::make_unique<FilterTop50OvlAscii>(traits));
    m_filters.push_back(std::make_unique<FilterTop50Ovl2>(traits));
    m_filters.push_back(std::make_unique<FilterTop50Ovl34>(traits, 3));
    m_filters.push_back(std::make_unique<FilterTop50Ovl34>(traits, 4));
    m_filters.push_back(std::make_unique<FilterNmea>(traits));
    m_filters.push_back(std::make_unique<FilterTCX>(traits));
    m_filters.push_back(std::make_unique<FilterFIT>(traits, m_settings.FitImportLapToWaypoint,
                                                    m_settings.FitImportCptToWaypoint,
                                                    m_settings.FitImportIndoorSupport));
    m_filters.push_back(std::make_unique<FilterJPG>(traits));

    if (currentPlace != none && currentPlace < m_filters.size())
        m_currentFilter = m_filters[currentPlace].get();
}

Filter* CAppDoc::FindProbingFilter(const std::wstring& path) const
{
    for (const auto& module : m_filters) {
        if (module->Probe(path.c_str()))
            return module.get();
    }
    return nullptr;
}

void CAppDoc::CollectFilters(bool importing, std::vector<Filter*>& modules, std::wstring& list) const
{
    modules.clear();
    list.clear();
    for (const auto& module : m_filters) {
        if (importing ? module->CanImport() : module->CanExport()) {
            modules.push_back(module.get());
            list += module->GetFileFilter();
        }
    }
}

// --- open, reload -------------------------------------------------------------

void CAppDoc::OnFileOpen()
{
    std::vector<Filter*> modules;
    std::wstring lines;
    CollectFilters(true, modules, lines);
    const std::wstring list = kAllFilesFilter + lines + L"|";

    int entry = 0;
    const std::wstring path = m_ui.PromptForFileName(true, IDS_OPEN_FILE, nullptr, nullptr, kOpenPromptFlags, list,
                                                     &entry, L"InitialOpenDir", kHelpIdFileOpenPrompt);
    if (path.empty())
        return;
    if (!SaveModified())
        return;

    m_ui.RepaintMainWindow();
    // The file is read as into a new document: only a module picked in the
    // dialog is tried first (entry 1 is "all files"; the modules follow).
    Filter* picked = ModuleAt(modules, entry - 1);
    OpenKeepingDocument(path, picked, picked != nullptr);
}

bool CAppDoc::OpenKeepingDocument(const std::wstring& path, Filter* module, bool picked)
{
    // The open document stays until the new file has been read: one that
    // cannot be read leaves it with its changes, title, undo history and
    // module.
    Filter* const previous = m_currentFilter;
    const bool previousPicked = m_filterPicked;
    m_currentFilter = module;
    m_filterPicked = picked;
    DocWaitCursor wait(m_ui);
    if (!OnOpenDocument(path)) {
        m_currentFilter = previous;
        m_filterPicked = previousPicked;
        return false;
    }
    SelectFirstItem();
    return true;
}

bool CAppDoc::OnOpenDocument(const std::wstring& path)
{
    ApplyShortcuts();
    if (!PathExists(path)) {
        ReportFileError(m_ui, IDS_OPEN_FILE, FilterError::FileNotFound, path);
        return false;
    }
    if (RefuseNonFile(m_ui, IDS_OPEN_FILE, path))
        return false;

    Filter* module = nullptr;
    if (m_currentFilter != nullptr && m_filterPicked && m_currentFilter->Probe(path.c_str()))
        module = m_currentFilter;
    else
        module = FindProbingFilter(path);
    // No module knows the file. When it cannot be read, or is not in the
    // format its name says, that is the cause; otherwise the module that read
    // or wrote the last file (or was picked) tries it all the same.
    if (module == nullptr) {
        if (const FileFault cause = FindRefusalCause(path, m_filters)) {
            ReportFileError(m_ui, IDS_OPEN_FILE, cause.code, path, cause.detail);
            return false;
        }
        module = m_currentFilter;
    }
    if (module == nullptr) {
        ReportFileError(m_ui, IDS_OPEN_FILE, FilterError::NotSupported, path);
        return false;
    }

    auto content = std::make_unique<ProjectContent>();
    ProjectContent* const target = content.get();
    const auto import = [module, &path, target]() {
        if (!module->Import(path.c_str(), target))
            return false;
        // Read on a thread of its own, the file leaves the window thread
        // to list its first item at once: the fresh room that takes is
        // cleared here, while the window thread still answers.
        HugePageHeap::WarmTop(ListingRoom(FirstItemOf(*target).CountPoints()));
        return true;
    };
    if (!RunImport(import)) {
        ReportFileError(m_ui, IDS_OPEN_FILE, *module, path);
        return false;
    }
    m_project.TakeFrom(*content);
    content.reset();
    // What the other modules kept of the last document goes with it.
    for (const auto& other : m_filters) {
        if (other.get() != module)
            other->Reset();
    }
    m_currentFilter = module;

    UpdateAllViews(nullptr, HintCode::All, nullptr);
    m_cmdProcessor.Clear();
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

void CAppDoc::OnFileReload()
{
    if (m_path.empty())
        return;
    const std::wstring path = m_path;
    if (!SaveModified())
        return;
    // The module that read or wrote the file reads it again first.
    OpenKeepingDocument(path, m_currentFilter, true);
}

// --- save ----------------------------------------------------------------------

bool CAppDoc::OnFileSave()
{
    // Where the file cannot be replaced (read-only file or folder), Save
    // says why and then works as Save As; a document without a file (or
    // whose file is gone) goes to Save As at once. Where something else
    // than a file has taken the file's place (a folder, a pipe), the save
    // fails as writing there fails: one message with the cause, and the
    // document stays modified.
    int error = 0;
    if (CanSaveInPlace(m_path, error)) {
        const std::wstring path = m_path;
        return DoSave(&path, true);
    }
    if (error != ENOENT)
        ReportFileError(m_ui, IDS_SAVE_FILE, FilterError::OpenFailed, m_path, SystemErrorReason(error));
    struct stat info {};
    if (StatPath(m_path, info) && !S_ISREG(info.st_mode))
        return false;
    return DoSave(nullptr, true);
}

bool CAppDoc::OnFileSaveAs() { return DoSave(nullptr, true); }

bool CAppDoc::DoSave(const std::wstring* path, bool replace)
{
    std::wstring target;
    if (m_currentFilter != nullptr && path != nullptr && !path->empty() && m_currentFilter->CanExport()) {
        target = *path;
    } else {
        std::vector<Filter*> modules;
        std::wstring lines;
        CollectFilters(false, modules, lines);
        int entry = 0;
        for (std::size_t i = 0; i < modules.size(); ++i) {
            if (modules[i] == m_currentFilter)
                entry = static_cast<int>(i) + 1;
        }
        target = m_ui.PromptForFileName(false, IDS_SAVE_FILE, nullptr, L"", kSavePromptFlags, lines + L"|", &entry,
                                        L"InitialSaveDir", kHelpIdFileSavePrompt);
        if (target.empty())
            return false;
        if (Filter* chosen = ModuleAt(modules, entry))
            m_currentFilter = chosen;
    }

    bool saved;
    {
        DocWaitCursor wait(m_ui);
        saved = OnSaveDocument(target);
    }
    // A failed write has left any existing file as it was (see above); there
    // is nothing to remove.
    if (!saved)
        return false;
    if (replace)
        SetPathName(target);
    return true;
}

bool CAppDoc::OnSaveDocument(const std::wstring& path)
{
    if (m_currentFilter == nullptr)
        return false;
    if (!m_currentFilter->Export(path.c_str(), &m_project)) {
        ReportFileError(m_ui, IDS_SAVE_FILE, *m_currentFilter, path);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// --- import ----------------------------------------------------------------------

void CAppDoc::OnFileImport()
{
    std::vector<Filter*> modules;
    std::wstring lines;
    CollectFilters(true, modules, lines);
    const std::wstring list = kAllFilesFilter + lines + L"|";

    int entry = m_settings.FileImportFilterIndex;
    const std::wstring path = m_ui.PromptForFileName(true, IDS_IMPORT, nullptr, nullptr, kOpenPromptFlags, list,
                                                     &entry, L"FileImportDir", kHelpIdFileOpenPrompt);
    if (path.empty())
        return;
    m_settings.FileImportFilterIndex = entry;

    m_ui.RepaintMainWindow();
    DocWaitCursor wait(m_ui);
    // A module picked in the dialog is used only when it knows the file.
    Filter* module = ModuleAt(modules, entry - 1);
    struct stat info {};
    const bool isFile = StatPath(path, info) && S_ISREG(info.st_mode);
    if (module != nullptr && (!isFile || !module->Probe(path.c_str())))
        module = nullptr;
    ImportFile(path, module);
}

bool CAppDoc::ImportFile(const std::wstring& path, Filter* module)
{
    if (path.empty())
        return false;
    if (!PathExists(path)) {
        ReportFileError(m_ui, IDS_IMPORT, FilterError::FileNotFound, path);
        return false;
    }
    if (RefuseNonFile(m_ui, IDS_IMPORT, path))
        return false;
    if (module == nullptr)
        module = FindProbingFilter(path);
    if (module == nullptr) {
        const FileFault cause = FindRefusalCause(path, m_filters);
        ReportFileError(m_ui, IDS_IMPORT, cause ? cause.code : FilterError::NotSupported, path, cause.detail);
        return false;
    }
    std::unique_ptr<Filter> reader = module->Clone();
    if (reader == nullptr) {
        m_ui.ShowMessage(L"Unavailable filter module.", GetApplicationName(), MessageIcon::Warning,
                         MessageButtons::Ok);
        return false;
    }
    auto content = std::make_unique<ProjectContent>();
    if (!reader->Import(path.c_str(), content.get())) {
        ReportFileError(m_ui, IDS_IMPORT, *reader, path);
        return false;
    }
    return ExecuteCmd(
        std::make_unique<CmdImportProj>(LoadStringResource(IDS_IMPORT), this, &m_project, std::move(content)));
}

bool CAppDoc::ImportPaths(const std::vector<std::wstring>& paths, bool descend)
{
    if (paths.empty())
        return false;

    const std::wstring name = LoadStringResource(IDS_IMPORT);
    auto macro = std::make_unique<CmdMacro>(name);
    std::unique_ptr<IDocProgress> progress = m_ui.OpenProgress(name, 1000, L"Appearance\\DlgProgress", 0);

    // Folders add their files to the end of the queue.
    std::vector<std::wstring> queue(paths);
    std::vector<std::wstring> failures;
    for (std::size_t m = 0; m < queue.size(); ++m) {
        const std::wstring path = queue[m];
        if (progress != nullptr) {
            progress->SetProgress(path + L"\n" + std::to_wstring(m) + L" of " + std::to_wstring(queue.size()) +
                                      L", invalid: " + std::to_wstring(failures.size()),
                                  static_cast<int>(m * 100 / queue.size()));
            if (progress->PumpMessages()) {
                macro = std::make_unique<CmdMacro>(name);
                failures.clear();
                break;
            }
        }

        struct stat info {};
        if (!StatPath(path, info)) {
            failures.push_back(path);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (descend)
                CollectFilesRecursive(queue, path);
            continue;
        }
        // A pipe or device would block the reader: it is no file to import.
        if (!S_ISREG(info.st_mode)) {
            failures.push_back(path);
            continue;
        }
        Filter* module = FindProbingFilter(path);
        std::unique_ptr<Filter> reader = module != nullptr ? module->Clone() : nullptr;
        auto content = std::make_unique<ProjectContent>();
        if (reader == nullptr || !reader->Import(path.c_str(), content.get())) {
            failures.push_back(path);
            continue;
        }
        macro->Add(std::make_unique<CmdImportProj>(EmptyCmdName(), this, &m_project, std::move(content)));
    }
    if (progress != nullptr)
        progress->Close();
    progress.reset();

    if (!failures.empty()) {
        std::wstring text = ComposeImportFailureText(failures);
        const std::wstring caption = ComposeCaption(GetApplicationName(), name);
        if (failures.size() < paths.size()) {
            text += L"\nContinue anyway?";
            if (m_ui.ShowMessage(text, caption, MessageIcon::Warning, MessageButtons::OkCancel) != MessageResult::Ok)
                macro = std::make_unique<CmdMacro>(name);
        } else {
            m_ui.ShowMessage(text, caption, MessageIcon::None, MessageButtons::Ok);
        }
    }
    return ExecuteCmd(std::move(macro));
}

// --- export ----------------------------------------------------------------------

void CAppDoc::OnFileExport()
{
    std::vector<Filter*> modules;
    std::wstring lines;
    CollectFilters(false, modules, lines);
    if (m_settings.FileExportFilterIndex > static_cast<int>(modules.size()))
        m_settings.FileExportFilterIndex = 1;

    int entry = m_settings.FileExportFilterIndex;
    const std::wstring path = m_ui.PromptForFileName(false, IDS_EXPORT, nullptr, L"", kSavePromptFlags,
                                                     lines + L"|", &entry, L"FileExportDir", kHelpIdFileSavePrompt);
    if (path.empty())
        return;
    m_settings.FileExportFilterIndex = entry;

    m_ui.RepaintMainWindow();
    DocWaitCursor wait(m_ui);
    if (entry == 0)
        return;
    Filter* module = ModuleAt(modules, entry);
    std::unique_ptr<Filter> writer = module != nullptr ? module->Clone() : nullptr;
    if (writer == nullptr) {
        m_ui.ShowMessage(L"Unavailable filter module.", GetApplicationName(), MessageIcon::Warning,
                         MessageButtons::Ok);
        return;
    }
    if (!writer->Export(path.c_str(), &m_project))
        ReportFileError(m_ui, IDS_EXPORT, *writer, path);
}
