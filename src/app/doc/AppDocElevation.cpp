// The document's elevation sources and the tools that change elevations.

#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/core/CmdElevation.h"
#include "app/core/CmdMacro.h"
#include "app/docapi/DocUi.h"
#include "geo/base/ProgramInfo.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "services/elevation/ElevationSources.h"
#include "services/http/ServiceOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <map>

namespace {

// Formats into a fixed buffer of 512 wide characters. vswprintf returns a negative number when the
// text does not fit, so an overlong text comes back empty, not cut short. Wide string arguments
// need %ls.
std::wstring Printf(const wchar_t* format, ...)
{
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vswprintf(buffer, std::size(buffer), format, args);
    va_end(args);
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<std::size_t>(length));
}

// Rounds to a whole number: 12.6 gives "13". SmoothElevation offers this text as the default
// input, so accepting the default smooths with the rounded radius, not with the stored one.
std::wstring FormatWhole(double value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%.0f", value);
    return buffer;
}

// A decimal number with optional exponent, white space before it skipped,
// the whole text used up; the same in every locale.
bool ParseRadius(const std::wstring& text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    std::string narrow;
    for (; i < text.size(); ++i) {
        // Only ASCII goes on, so the cast to char below loses nothing.
        if (text[i] > 0x7F)
            return false;
        narrow += static_cast<char>(text[i]);
    }
    const char* begin = narrow.data();
    const char* const end = narrow.data() + narrow.size();
    // from_chars takes no leading plus, so one is skipped: "+5" is read as 5. Before a minus it
    // stays, which makes "+-5" fail instead of being read as -5.
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    // from_chars stops at the first character it cannot use, so the end is compared as well: "12m"
    // and "12 " are refused. In such a case value has already been set to 12, so callers must look
    // at the result first.
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

} // namespace

void CAppDoc::SetElevationSources(std::vector<ElevationSourceRow> rows)
{
    // The Top50 model is as the settings left it: only the sources change.
    m_elevationRows = std::move(rows);
    RebuildElevationSources();
}

// An empty factory gives no rows, which leaves the document without elevation sources.
void CAppDoc::SetElevationServerFactory(GeoElevServerFactory factory)
{
    // One row per stored order word, made by the factory under the word's
    // number.
    std::vector<ElevationSourceRow> rows;
    if (factory) {
        for (std::size_t source = 0; source < AppSettings::ElevSourceCount; ++source) {
            ElevationSourceRow row;
            // The index is captured by value because the row outlives the loop. The word is read
            // from the settings at each rebuild, so changed settings need no new rows.
            row.word = [source](const AppSettings& settings) { return settings.ElevSources[source]; };
            row.make = [factory, source](const GeoElevServerArgs& args) {
                GeoElevServerArgs numbered = args;
                numbered.source = static_cast<int>(source);
                return factory(numbered);
            };
            rows.push_back(std::move(row));
        }
    }
    SetElevationSources(std::move(rows));
}

void CAppDoc::ReloadTop50Model()
{
    // Cleared first, so that an empty folder setting leaves no old model data behind.
    m_top50.Clear();
    if (!m_settings.Top50Dir.empty())
        m_top50.Load(m_settings.Top50Dir, 64);
}

void CAppDoc::RebuildElevationModels()
{
    // The model comes before the sources because the rebuild ends by notifying the views, which
    // should then find the new model.
    ReloadTop50Model();
    RebuildElevationSources();
}

// Destroys the present sources, so a pointer obtained from FindOfflineElevationModel must not be
// kept across this call.
void CAppDoc::RebuildElevationSources()
{
    m_elevationSources.clear();
    // What every source is made from; the rows differ only in their maker.
    GeoElevServerArgs args = ElevationSourceArgs(m_settings, MakeServiceOptions(m_settings, ServiceKind::Elevation));
    // The folder setting is looked at when the function is called, not when it is stored here.
    args.top50 = [this] { return m_settings.Top50Dir.empty() ? nullptr : &m_top50; };
    // By position (the word without its enabled bit); of two sources at one
    // position the earlier row.
    std::map<int, std::unique_ptr<GeoElevServer>> byPosition;
    for (const ElevationSourceRow& row : m_elevationRows) {
        const int value = row.word(m_settings);
        // Bit 0 enables the source and the remaining bits are its position: 5 is enabled at
        // position 2, 4 is disabled at the same position.
        if ((value & 1) == 0 || byPosition.count(value >> 1) != 0)
            continue;
        // A maker may return null. The position is then still free for a later row.
        if (std::unique_ptr<GeoElevServer> server = row.make(args))
            byPosition.emplace(value >> 1, std::move(server));
    }
    // The map runs through its keys in ascending order, so the sources end up sorted by position,
    // the order in which lookups ask them.
    for (auto& [position, server] : byPosition)
        m_elevationSources.push_back(std::move(server));
    UpdateAllViews(nullptr, HintCode::ElevationModels, nullptr);
}

GeoElevServer* CAppDoc::FindOfflineElevationModel() const
{
    for (const auto& source : m_elevationSources) {
        if (source->IsOffline())
            return source.get();
    }
    return nullptr;
}

bool CAppDoc::HasElevationSource(bool offlineOnly) const
{
    return offlineOnly ? FindOfflineElevationModel() != nullptr : !m_elevationSources.empty();
}

// The first source that answers wins; later ones are not asked.
bool CAppDoc::GetElevation(double& elevation, double latitude, double longitude, bool offlineOnly)
{
    for (const auto& source : m_elevationSources) {
        if (offlineOnly && !source->IsOffline())
            continue;
        if (source->GetElevation(elevation, latitude, longitude))
            return true;
    }
    return false;
}

// True means that the sources were asked, even if some points got no elevation. False means no
// usable source or a cancel; after a cancel the points stay partly filled, as nothing is restored
// here.
bool CAppDoc::ObtainElevations(Wpts& points, const IndexSet& selection, bool offlineOnly)
{
    // Without a source nothing can be obtained: the points keep what they
    // have and the caller's command changes nothing.
    if (!HasElevationSource(offlineOnly))
        return false;
    std::vector<Waypoint*> chosen;
    for (const IndexSet::Index i : selection) {
        // Indexes past the end of the list are skipped.
        if (i < points.GetCount())
            chosen.push_back(points[static_cast<std::size_t>(i)]);
    }
    // Cleared up front because HasElevation serves below as the mark of a finished point; one with
    // an old value would be passed over.
    for (Waypoint* p : chosen)
        p->elevation = NoValue;
    // The offline run shows neither progress nor a message about points left without elevation.
    if (offlineOnly) {
        for (const auto& source : m_elevationSources) {
            if (!source->IsOffline())
                continue;
            for (Waypoint* p : chosen) {
                if (!p->HasElevation())
                    source->GetElevation(p->elevation, p->lat, p->lon);
            }
        }
        return true;
    }
    const std::wstring caption = CommandName(CmdId::ProjectObtainElevation);
    std::unique_ptr<IDocProgress> progress = m_ui.OpenProgress(caption, 1000, L"Appearance\\DlgProgress", 0);
    const std::size_t total = chosen.size();
    unsigned done = 0;
    unsigned invalid = 0;
    bool cancelled = false;
    for (std::size_t i = 0; i < m_elevationSources.size() && !cancelled; ++i) {
        GeoElevServer& source = *m_elevationSources[i];
        for (Waypoint* p : chosen) {
            if (p->HasElevation())
                continue;
            if (progress) {
                // The percentage follows the points obtained, not those tried: 3 of 8 gives 37.
                progress->SetProgress(Printf(L"%ls\n%u of %zu, invalid: %u", source.GetDisplayName(), done, total,
                                             invalid),
                                      total == 0 ? 0 : static_cast<int>(done * 100 / total));
                // Messages are pumped before each lookup, so a cancel takes effect between two
                // points.
                if (progress->PumpMessages()) {
                    cancelled = true;
                    break;
                }
            }
            source.GetElevation(p->elevation, p->lat, p->lon);
            if (p->HasElevation()) {
                ++done;
                // The first source counts its failures and each later success takes one back. With
                // 10 points, 7 answered by the first source and 2 by the second, invalid goes from
                // 3 to 1 and done reaches 9.
                if (i > 0)
                    --invalid;
            } else if (i == 0) {
                ++invalid;
            }
        }
    }
    if (progress)
        progress->Close();
    if (cancelled)
        return false;
    if (done < total) {
        std::wstring text = Printf(L"Unable to obtain elevation for %zu of %zu points.", total - done, total);
        if (m_elevationSources.size() == 1)
            text += L"\n\nConsider enabling additional data sources in Preferences (Elevation).";
        m_ui.ShowMessage(text, GetApplicationName(), MessageIcon::None, MessageButtons::Ok);
    }
    return true;
}

bool CAppDoc::SmoothElevation(const ItemPointSelections& selection)
{
    // A view may still name an element that has left the project; a step on
    // it would change what the history holds.
    if (!AllInProject(selection, m_project))
        return false;
    const double recommended = m_settings.ElevSmoothRadius;
    const std::wstring prompt =
        L"Please insert the smoothing radius in meter (recommended: " + FormatWhole(recommended) + L")";
    // Zero is accepted as a radius. An empty result means that the text is valid.
    const IDocUi::InputCheck check = [](const std::wstring& text) -> std::wstring {
        double value = 0.0;
        if (!ParseRadius(text, value))
            return L"Invalid number.";
        if (value < 0.0)
            return L"The radius must not be a negative number.";
        return {};
    };
    const std::wstring caption = CommandName(CmdId::ProjectSmoothElevation);
    std::wstring value;
    if (!m_ui.PromptInput(caption, prompt, FormatWhole(recommended), check, L"Appearance\\DlgSmoothElevation", value))
        return false;
    double radius = 0.0;
    // The result is not tested: the text is expected to have passed the check above, which uses
    // the same parser.
    ParseRadius(value, radius);
    // One macro carries the caption and runs the smoothing of all entries as a single command; the
    // commands inside have no name of their own.
    auto macro = std::make_unique<CmdMacro>(caption);
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdSmoothElevation>(EmptyCmdName(), this, entry.item, radius));
    return ExecuteCmd(std::move(macro));
}
