/*
 * Turns the changing document calls into entries of calls, nearly all through Record, which also
 * hands back result as the answer. The project is left as it was, so a test first lets a command
 * run and then reads the entries in order or asks Count. Arguments without a place in Call, such
 * as selections, sources and point orders, are dropped. SelectPoint and the four name makers do
 * not follow result: they succeed whatever it says, and the name makers leave no entry.
 */
#include "RecordingDocCtrl.h"

#include <algorithm>

// Compares whole names with case, so a misspelled name gives 0 instead of an error.
std::size_t RecordingDocCtrl::Count(const std::string& name) const
{
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& call) { return call.name == name; }));
}

// A null item or children leaves that part of the entry at its default, so index 0 or an empty set
// can also mean that the operation has no such argument. The entry is stored before result is
// returned, so calls answered with false are recorded too.
bool RecordingDocCtrl::Record(const char* name, const MetaItem* item, const IndexSet* children, std::int64_t index,
                              bool flag)
{
    Call call;
    call.name = name;
    // The entry keeps its own copy, because the pointer is only sure to be good during the call.
    if (item)
        call.item = *item;
    if (children)
        call.children = *children;
    call.index = index;
    call.flag = flag;
    calls.push_back(std::move(call));
    return result;
}

void RecordingDocCtrl::SelectItem(const MetaItem& item, UpdateReceiver* /*sender*/)
{
    // The interface returns nothing here, so result has no effect; the sender is not kept.
    Record("SelectItem", &item);
}

bool RecordingDocCtrl::DeleteItem(const MetaItem& item, const IndexSet& children, bool cut)
{
    // The 0 only fills the index place so that cut reaches flag: a cut is stored with index 0 and
    // flag true.
    return Record("DeleteItem", &item, &children, 0, cut);
}

bool RecordingDocCtrl::DeleteItems(const ItemPointSelections& /*selection*/, bool cut)
{
    // Which items were selected is not kept; the entry tells only that the call came and whether
    // it was a cut.
    return Record("DeleteItems", nullptr, nullptr, 0, cut);
}

bool RecordingDocCtrl::CopyItem(const MetaItem& item, const IndexSet& children)
{
    return Record("CopyItem", &item, &children);
}

bool RecordingDocCtrl::CopyItems(const ItemPointSelections& /*selection*/)
{
    return Record("CopyItems");
}

bool RecordingDocCtrl::Paste(const MetaItem& target, std::int64_t index)
{
    return Record("Paste", &target, nullptr, index);
}

bool RecordingDocCtrl::InsertItems(const MetaItem& target, const MetaItem& /*source*/, std::int64_t index)
{
    return Record("InsertItems", &target, nullptr, index);
}

bool RecordingDocCtrl::MergeItems(const MetaItem& container, const IndexSet& children)
{
    return Record("MergeItems", &container, &children);
}

bool RecordingDocCtrl::ShiftItems(const MetaItem& item, const IndexSet& children, std::int64_t target)
{
    // The target position lands in index: a shift to position 3 is stored with index 3.
    return Record("ShiftItems", &item, &children, target);
}

bool RecordingDocCtrl::InvertOrder(const MetaItem& item)
{
    return Record("InvertOrder", &item);
}

bool RecordingDocCtrl::ReorderItems(const MetaItem& item, const std::vector<std::uint64_t>& /*order*/)
{
    return Record("ReorderItems", &item);
}

bool RecordingDocCtrl::SetItems(const MetaItem& item, const MetaItem& /*source*/, const IndexSet& children)
{
    return Record("SetItems", &item, &children);
}

bool RecordingDocCtrl::SetItem(const MetaItem& container, std::int64_t index, const MetaItem& /*source*/,
                               std::int64_t /*sourceIndex*/)
{
    // Keeps the position in the container, not the one in the source.
    return Record("SetItem", &container, nullptr, index);
}

bool RecordingDocCtrl::LinkPoints(const MetaItem& item, const IndexSet& children, const MetaItem& /*source*/)
{
    return Record("LinkPoints", &item, &children);
}

bool RecordingDocCtrl::SplitItem(const MetaItem& item, std::int64_t index, const MetaItem& /*parts*/)
{
    return Record("SplitItem", &item, nullptr, index);
}

bool RecordingDocCtrl::ReplaceRange(const MetaItem& item, std::int64_t first, std::int64_t /*last*/,
                                    const MetaItem& /*source*/)
{
    // Only the start of the range is kept: replacing 2 to 5 is stored with index 2.
    return Record("ReplaceRange", &item, nullptr, first);
}

bool RecordingDocCtrl::BranchPoints(const MetaItem& target, const IndexSet& targetChildren,
                                    const MetaItem& /*source*/, const IndexSet& /*sourceChildren*/)
{
    // Only the target side is kept, both the item and its children.
    return Record("BranchPoints", &target, &targetChildren);
}

bool RecordingDocCtrl::SelectPoint(const MetaItem& item, int index)
{
    // Recorded like the others, but the answer stays true even when a test sets result to false.
    Record("SelectPoint", &item, nullptr, index);
    return true;
}

bool RecordingDocCtrl::SendToDevice(const MetaItem& list, const IndexSet& children, bool asOtherKind)
{
    return Record("SendToDevice", &list, &children, 0, asOtherKind);
}

bool RecordingDocCtrl::ReceiveFromDevice(const MetaItem& list, bool asOtherKind)
{
    return Record("ReceiveFromDevice", &list, nullptr, 0, asOtherKind);
}

bool RecordingDocCtrl::ObtainElevation(const MetaItem& item, const IndexSet& children)
{
    return Record("ObtainElevation", &item, &children);
}

bool RecordingDocCtrl::ClearElevation(const MetaItem& item, const IndexSet& children)
{
    return Record("ClearElevation", &item, &children);
}

bool RecordingDocCtrl::Straighten(const MetaItem& item)
{
    return Record("Straighten", &item);
}

bool RecordingDocCtrl::SetVisibleState(const MetaItem& item, bool visible)
{
    return Record("SetVisibleState", &item, nullptr, 0, visible);
}

bool RecordingDocCtrl::ShowExclusively(const ItemPointSelections& /*selection*/)
{
    return Record("ShowExclusively");
}

bool RecordingDocCtrl::MakeUniqueWaypointName(std::wstring& name)
{
    // Replaces whatever the caller passed in with the same fixed text on every call, so tests can
    // expect the exact name.
    name = L"Waypoint";
    return true;
}

bool RecordingDocCtrl::MakeUniqueRouteName(std::wstring& name)
{
    name = L"Route";
    return true;
}

bool RecordingDocCtrl::MakeUniqueTrackName(std::wstring& name)
{
    name = L"Track";
    return true;
}

bool RecordingDocCtrl::MakeUniquePointName(const Wpts& /*points*/, std::wstring& name)
{
    name = L"Point";
    return true;
}

bool RecordingDocCtrl::SetProjectProperties(ProjectContent* /*project*/, std::unique_ptr<ProjectContent> /*header*/,
                                            int /*unused*/)
{
    // The header was handed over by value, so it is destroyed when the call ends; only the name is
    // recorded.
    return Record("SetProjectProperties");
}
