// The document's editing interface: every change a view, pane or dialog asks
// for becomes one named command run through ExecuteCmd.
//
// Every operation first makes sure that each element it is to change (or
// copy, or show) is part of the project: a reference a view kept to a route
// that was deleted, or whose insertion was undone, names an element that only
// a history entry holds, and a command on it would corrupt that entry. Such
// requests are refused: false, no command, no message, nothing changes.
// Sources of insertions and overwrites are the caller's own (often temporary)
// elements and are only read.

#include "app/doc/AppDoc.h"

#include "app/doc/Clipboard.h"
#include "app/core/CmdElevation.h"
#include "app/core/CmdMacro.h"
#include "app/core/CmdSetItem.h"
#include "app/core/CmdSetItemVisibleState.h"
#include "app/core/CmdSetItems.h"
#include "app/core/CmdSetProj.h"
#include "app/core/CmdSimplify.h"
#include "app/core/CmdSplitConvert.h"
#include "app/core/CmdStructural.h"
#include "app/commands/CommandIds.h"
#include "app/docapi/DocUi.h"
#include "filters/core/DeviceTraits.h"

#include <cwctype>
#include <utility>

const std::array<const wchar_t*, 9> ChildKindNouns = {
    L"Item",          // none
    L"Item",          // project
    L"Waypoint",      // waypoint list
    L"Route",         // route list
    L"Routepoint",    // route
    L"Track",         // track list
    L"Track Segment", // track
    L"Trackpoint",    // track segment
    L"Item",          // point
};

namespace {

std::wstring Noun(const MetaItem& item)
{
    const auto kind = static_cast<std::size_t>(item.kind);
    return kind < ChildKindNouns.size() ? ChildKindNouns[kind] : L"Item";
}

bool InProject(const ProjectContent& project, const MetaItem& item) { return item.IsInProject(project); }

bool InProject(const ProjectContent& project, const ItemPointSelections& selection)
{
    return AllInProject(selection, project);
}

// The plural suffix for a count.
const wchar_t* Plural(std::uint64_t count) { return count >= 2 ? L"s" : L""; }

// "<verb> <noun><s>".
std::wstring Name(const wchar_t* verb, const MetaItem& item, std::uint64_t count)
{
    return std::wstring(verb) + L" " + Noun(item) + Plural(count);
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<std::wint_t>(a[i])) != std::towlower(static_cast<std::wint_t>(b[i])))
            return false;
    }
    return true;
}

// The default name for n, counted up until no element of the array has it.
template <class Array, class MakeName>
std::wstring UniqueName(const Array& elements, MakeName makeName)
{
    std::size_t n = elements.size();
    for (;;) {
        std::wstring candidate;
        makeName(candidate, static_cast<int>(n));
        bool taken = false;
        for (const auto* e : elements) {
            if (EqualNoCase(e->name, candidate)) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return candidate;
        ++n;
    }
}

} // namespace

std::wstring CAppDoc::CommandName(unsigned id) const { return m_catalog.GetCommandName(static_cast<int>(id)); }

bool CAppDoc::Run(std::unique_ptr<Cmd> cmd, bool silent) { return ExecuteCmd(std::move(cmd), nullptr, silent); }

// --- structure ----------------------------------------------------------------------

bool CAppDoc::DeleteItem(const MetaItem& item, const IndexSet& children, bool cut)
{
    if (!InProject(m_project, item))
        return false;
    if (cut)
        CopyItem(item, children);
    return Run(std::make_unique<CmdDeleteItems>(Name(cut ? L"Cut" : L"Delete", item, children.size()), this, item,
                                                children));
}

bool CAppDoc::DeleteItems(const ItemPointSelections& selection, bool cut)
{
    if (!InProject(m_project, selection))
        return false;
    if (cut)
        CopyItems(selection);
    if (selection.empty())
        return true;
    if (selection.size() == 1)
        return DeleteItem(selection[0].item, selection[0].indices, cut);
    // Every entry names its elements as they are before anything goes: an
    // earlier entry may remove elements (an emptied segment goes with its last
    // point) and so shift the indices of a later one.
    auto macro = std::make_unique<CmdMacro>(cut ? L"Cut Multiple Items" : L"Delete Multiple Items");
    for (const ItemPointSelection& entry : selection) {
        auto cmd = std::make_unique<CmdDeleteItems>(EmptyCmdName(), this, entry.item, entry.indices);
        cmd->PinChildren();
        macro->Add(std::move(cmd));
    }
    return Run(std::move(macro));
}

bool CAppDoc::CopyItem(const MetaItem& item, const IndexSet& children)
{
    if (!InProject(m_project, item))
        return false;
    DocWaitCursor wait(m_ui);
    return CopyItemToClipboard(m_ui.GetClipboard(), item, children, false);
}

bool CAppDoc::CopyItems(const ItemPointSelections& selection)
{
    if (!InProject(m_project, selection))
        return false;
    DocWaitCursor wait(m_ui);
    return CopyItemsToClipboard(m_ui.GetClipboard(), selection, false);
}

bool CAppDoc::Paste(const MetaItem& target, std::int64_t index)
{
    if (!InProject(m_project, target))
        return false;
    DocWaitCursor wait(m_ui);
    return PasteFromClipboard(*this, target, index);
}

bool CAppDoc::InsertItems(const MetaItem& target, const MetaItem& source, std::int64_t index)
{
    if (!InProject(m_project, target))
        return false;
    return Run(std::make_unique<CmdInsertItems>(Name(L"Insert", source, source.GetChildCount()), this,
                                                target, source, index));
}

bool CAppDoc::MergeItems(const MetaItem& container, const IndexSet& children)
{
    if (!InProject(m_project, container))
        return false;
    return Run(std::make_unique<CmdMergeItems>(L"Merge " + Noun(container) + L"s", this, container, children));
}

bool CAppDoc::ShiftItems(const MetaItem& item, const IndexSet& children, std::int64_t target)
{
    if (!InProject(m_project, item))
        return false;
    return Run(std::make_unique<CmdShiftItems>(Name(L"Shift", item, children.size()), this, item, children, target));
}

bool CAppDoc::InvertOrder(const MetaItem& item)
{
    if (!InProject(m_project, item))
        return false;
    return Run(std::make_unique<CmdInvertOrder>(CommandName(CmdId::ProjectInvert), this, item));
}

bool CAppDoc::ReorderItems(const MetaItem& item, const std::vector<std::uint64_t>& order)
{
    if (!InProject(m_project, item))
        return false;
    return Run(
        std::make_unique<CmdReorderItems>(Name(L"Reorder", item, item.GetChildCount()), this, item, order));
}

bool CAppDoc::InvertOrderMulti(const ItemPointSelections& selection)
{
    if (!InProject(m_project, selection))
        return false;
    auto macro = std::make_unique<CmdMacro>(CommandName(CmdId::ProjectInvert));
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdInvertOrder>(EmptyCmdName(), this, entry.item));
    return Run(std::move(macro));
}

// --- properties ----------------------------------------------------------------------

bool CAppDoc::SetItemsMulti(const ItemPointSelections& selection, const Waypoint& values, unsigned fields)
{
    if ((fields & 0xFFF) == 0 || !InProject(m_project, selection))
        return false;
    const std::wstring name = selection.size() == 1
                                  ? Name(L"Change", selection[0].item, selection[0].indices.size())
                                  : std::wstring(L"Change multiple items");
    auto macro = std::make_unique<CmdMacro>(name);
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdSetItems>(EmptyCmdName(), this, entry.item, entry.indices, values, fields));
    return Run(std::move(macro));
}

bool CAppDoc::SetItems(const MetaItem& item, const MetaItem& source, const IndexSet& children)
{
    if (!InProject(m_project, item))
        return false;
    return Run(
        std::make_unique<CmdSetItems>(Name(L"Change", item, children.size()), this, item, source, children));
}

bool CAppDoc::SetItem(const MetaItem& container, std::int64_t index, const MetaItem& source,
                      std::int64_t sourceIndex)
{
    if (!InProject(m_project, container))
        return false;
    // A negative index names no child: the command then holds nothing and fails.
    return Run(std::make_unique<CmdSetItem>(L"Change " + Noun(container), this, container,
                                            static_cast<std::uint64_t>(index), source,
                                            static_cast<std::uint64_t>(sourceIndex)));
}

// --- composite edits -------------------------------------------------------------------

bool CAppDoc::LinkPoints(const MetaItem& item, const IndexSet& children, const MetaItem& source)
{
    // The insertion starts at the first chosen child: without one there is
    // no place to link at. Every chosen child must be there: a set that runs
    // past the end would have the new points inserted at the end and then
    // removed nothing or the wrong ones.
    if (children.empty() || !InProject(m_project, item) || !NamesChildren(item, children))
        return false;
    // The new points come in before the chosen ones go: a segment that lost
    // all its points first would leave its track with them, and the new points
    // would land in a segment that is no longer there. Every chosen child
    // stands n places further on after the insertion.
    auto macro = std::make_unique<CmdMacro>(Name(L"Link", item, children.size()));
    auto insert = std::make_unique<CmdInsertItems>(EmptyCmdName(), this, item, source,
                                                   static_cast<std::int64_t>(*children.begin()));
    const auto n = static_cast<IndexSet::Index>(source.GetChildCount());
    IndexSet shifted;
    for (IndexSet::Index i : children)
        shifted.insert(i + n);
    macro->Add(std::move(insert));
    macro->Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), this, item, shifted));
    return Run(std::move(macro));
}

bool CAppDoc::SplitItem(const MetaItem& item, std::int64_t index, const MetaItem& parts)
{
    // The child to split must exist: the deletion behind the parts is aimed
    // at it by index, and -1 (the end for an insertion) would aim it at
    // another element.
    if (!InProject(m_project, item) || index < 0 || static_cast<std::uint64_t>(index) >= item.GetChildCount())
        return false;
    auto macro = std::make_unique<CmdMacro>(L"Split " + Noun(item));
    macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), this, item, parts, index));
    const auto split = static_cast<IndexSet::Index>(index) + parts.GetChildCount();
    macro->Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), this, item, IndexSet{split}));
    return Run(std::move(macro));
}

bool CAppDoc::ReplaceRange(const MetaItem& item, std::int64_t first, std::int64_t last, const MetaItem& source)
{
    if (!InProject(m_project, item))
        return false;
    // A range that is replaced must lie within the children.
    if (last > first && (first < 0 || static_cast<std::uint64_t>(last) > item.GetChildCount()))
        return false;
    auto macro = std::make_unique<CmdMacro>(
        Name(L"Change", item, static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first)));
    macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), this, item, source, first));
    // The old children [first, last) stand n places further on after the
    // insertion. An empty range only inserts.
    const std::int64_t n = static_cast<std::int64_t>(source.GetChildCount());
    if (first >= 0 && last > first) {
        macro->Add(std::make_unique<CmdDeleteItems>(
            EmptyCmdName(), this, item,
            IndexSet::FromRange(static_cast<IndexSet::Index>(first + n), static_cast<IndexSet::Index>(last + n))));
    }
    return Run(std::move(macro));
}

bool CAppDoc::BranchPoints(const MetaItem& target, const IndexSet& targetChildren, const MetaItem& source,
                           const IndexSet& sourceChildren)
{
    if (targetChildren.size() != sourceChildren.size() || !InProject(m_project, target))
        return false;
    // Every pair must name two children: an unpaired deletion would remove a
    // target child and put nothing in its place.
    if (!NamesChildren(target, targetChildren) || !NamesChildren(source, sourceChildren))
        return false;
    auto macro = std::make_unique<CmdMacro>(Name(L"Branch", target, targetChildren.size()));
    // Each pair's new point comes in before the old one goes, which then
    // stands one place further on: a one-point segment that lost its point
    // first would leave its track, and the new point with it.
    auto s = sourceChildren.begin();
    for (IndexSet::Index t : targetChildren) {
        macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), this, target, source, IndexSet{*s},
                                                    static_cast<std::int64_t>(t)));
        macro->Add(std::make_unique<CmdDeleteItems>(EmptyCmdName(), this, target, IndexSet{t + 1}));
        ++s;
    }
    return Run(std::move(macro));
}

bool CAppDoc::SelectPoint(const MetaItem& item, int index)
{
    if (!InProject(m_project, item))
        return false;
    CUpdateHint hint(item, index);
    UpdateAllViews(nullptr, HintCode::SelectPoint, &hint);
    return true;
}

// --- operations whose commands do not exist yet -------------------------------------------

bool CAppDoc::ObtainElevationMulti(const ItemPointSelections& selection)
{
    // Without a source nothing can be obtained: nothing changes, nothing is said.
    if (!InProject(m_project, selection) || !HasElevationSource(false))
        return false;
    auto macro = std::make_unique<CmdMacro>(CommandName(CmdId::ProjectObtainElevation));
    for (const ItemPointSelection& entry : selection) {
        macro->Add(std::make_unique<CmdObtainElevation>(EmptyCmdName(), this, *this, entry.item, entry.indices));
        // Downloaded heights are rough: whole ways are smoothed after.
        if (m_settings.ElevSmoothDownload && entry.item.kind != MetaItemKind::WaypointList &&
            entry.indices.size() == entry.item.GetChildCount()) {
            macro->Add(
                std::make_unique<CmdSmoothElevation>(EmptyCmdName(), this, entry.item, m_settings.ElevSmoothRadius));
        }
    }
    return Run(std::move(macro), true);
}

bool CAppDoc::ObtainElevation(const MetaItem& item, const IndexSet& children)
{
    ItemPointSelections selection;
    FindOrAddSelection(selection, item) = children;
    return ObtainElevationMulti(selection);
}

bool CAppDoc::ClearElevationMulti(const ItemPointSelections& selection)
{
    if (!InProject(m_project, selection))
        return false;
    auto macro = std::make_unique<CmdMacro>(CommandName(CmdId::ProjectClearElevation));
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdClearElevation>(EmptyCmdName(), this, entry.item, entry.indices));
    return Run(std::move(macro));
}

bool CAppDoc::ClearElevation(const MetaItem& item, const IndexSet& children)
{
    ItemPointSelections selection;
    FindOrAddSelection(selection, item) = children;
    return ClearElevationMulti(selection);
}

bool CAppDoc::StraightenMulti(const ItemPointSelections& selection)
{
    if (!InProject(m_project, selection))
        return false;
    auto macro = std::make_unique<CmdMacro>(CommandName(CmdId::ProjectStraighten));
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdStraighten>(EmptyCmdName(), this, entry.item));
    return Run(std::move(macro));
}

bool CAppDoc::Straighten(const MetaItem& item)
{
    ItemPointSelections selection;
    FindOrAddSelection(selection, item) = IndexSet{0};
    return StraightenMulti(selection);
}

// --- visibility ------------------------------------------------------------------------------

bool CAppDoc::SetVisibleState(const MetaItem& item, bool visible)
{
    if (!InProject(m_project, item))
        return false;
    return Run(std::make_unique<CmdSetItemVisibleState>(L"Change Visible State", this, &m_project, item, visible));
}

bool CAppDoc::ShowExclusively(const ItemPointSelections& selection)
{
    if (!InProject(m_project, selection))
        return false;
    auto macro = std::make_unique<CmdMacro>(CommandName(CmdId::ProjectShowExclusively));
    macro->Add(std::make_unique<CmdSetItemVisibleState>(EmptyCmdName(), this, &m_project,
                                                        MetaItem::Project(&m_project), false));
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdSetItemVisibleState>(EmptyCmdName(), this, &m_project, entry.item, true));
    return Run(std::move(macro));
}

// --- settings ----------------------------------------------------------------------------------

bool CAppDoc::GetLabelsShow() const { return m_settings.LabelsShow; }

bool CAppDoc::GetDirectionalArrowsShow() const { return m_settings.DirectionalArrowsShow; }

bool CAppDoc::GetTrackSegmentsHidden() const { return m_settings.ConcatTrkSeg; }

int CAppDoc::GetDistanceMethod() const { return m_settings.Method; }

COLORREF CAppDoc::GetDefaultWptColor() const { return m_settings.DefaultWptColor; }

COLORREF CAppDoc::GetDefaultRouteColor() const { return m_settings.DefaultRouteColor; }

COLORREF CAppDoc::GetDefaultTrackColor() const { return m_settings.DefaultTrackColor; }

int CAppDoc::GetDefaultTrackLine() const { return m_settings.DefaultTrackLine; }

int CAppDoc::GetSystemOfMeasurement() const { return m_settings.SystemOfMeasurement; }

// --- names -------------------------------------------------------------------------------------

bool CAppDoc::MakeUniqueWaypointName(std::wstring& name) { return MakeUniquePointName(m_project.waypoints, name); }

bool CAppDoc::MakeUniqueRouteName(std::wstring& name)
{
    name = UniqueName(m_project.routes,
                      [this](std::wstring& n, int i) { m_deviceTraits->GetDefaultRouteName(n, i); });
    return true;
}

bool CAppDoc::MakeUniqueTrackName(std::wstring& name)
{
    name = UniqueName(m_project.tracks,
                      [this](std::wstring& n, int i) { m_deviceTraits->GetDefaultTrackName(n, i); });
    return true;
}

bool CAppDoc::MakeUniquePointName(const Wpts& points, std::wstring& name)
{
    name = UniqueName(points, [this](std::wstring& n, int i) { m_deviceTraits->GetDefaultWaypointName(n, i); });
    return true;
}

// --- project header and conversions ---------------------------------------------------------------

bool CAppDoc::SetProjectProperties(ProjectContent* project, std::unique_ptr<ProjectContent> header, int unused)
{
    if (project != &m_project)
        return false;
    return Run(std::make_unique<CmdSetProj>(L"Edit Project", this, project, std::move(header), unused));
}

bool CAppDoc::ConvertToRoutes(const MetaItem& source, const IndexSet& children, bool remove)
{
    if (source.kind == MetaItemKind::RouteList || children.empty() || !InProject(m_project, source))
        return false;
    return Run(std::make_unique<CmdConvert>(CommandName(CmdId::ProjectConvertToRoute), this,
                                            MetaItem::RouteList(&m_project.routes), source, children, remove));
}

bool CAppDoc::ConvertToTracks(const MetaItem& source, const IndexSet& children, bool remove)
{
    if (source.kind == MetaItemKind::TrackList || children.empty() || !InProject(m_project, source))
        return false;
    return Run(std::make_unique<CmdConvert>(CommandName(CmdId::ProjectConvertToTrack), this,
                                            MetaItem::TrackList(&m_project.tracks), source, children, remove));
}
