#pragma once

#include "app/core/Cmd.h"
#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <cstdint>

class IDocView;

// Shifts the times of chosen points by a number of seconds: the chosen points
// of a waypoint list, route or track segment, or every point of the chosen
// segments of a track. Points without a time keep none. The first Do
// computes; a redo applies the same copy again.
class CmdTimeStampOffset : public Cmd {
public:
    // An offset of 0 changes nothing (undo mode NothingToDo).
    CmdTimeStampOffset(const std::wstring& name, IDocView* view, const MetaItem& target, const IndexSet& children,
                       std::int64_t offset);
    ~CmdTimeStampOffset() override;

    // Fails, changing nothing, for a target of another kind and when a
    // shifted time would leave the 64-bit range.
    bool Do() override;
    bool Undo() override;

    std::int64_t GetOffset() const { return m_offset; }

private:
    bool ShiftWorkingCopy();

    IDocView* m_view;
    MetaItem m_target;
    IndexSet m_children;
    MetaItemCopy m_working;
    MetaItemCopy m_undo;
    std::int64_t m_offset;
};
