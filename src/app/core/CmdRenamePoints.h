#pragma once

#include "app/core/Cmd.h"
#include "app/docapi/RenamingScheme.h"
#include "geo/model/MetaItem.h"
#include "geo/model/PointText.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IDocView;
class IMetaIterator;
class Wpts;

// Renames every point below one item, or every selected point, by the
// patterns of a RenamingScheme; waypoints and route points may also get a
// new comment and symbol (track points keep theirs). The first Do computes
// the new values; Do and Undo then exchange them with the points' values, so
// a redo gives exactly the names of the first run. Hint PointsChanged once
// per container that changed.
class CmdRenamePoints : public Cmd {
public:
    // One point's values; only the fields the scheme changes are used.
    struct Values {
        PointText name;
        PointText comment;
        std::int16_t symbol = -1;
    };

    CmdRenamePoints(const std::wstring& name, IDocView* view, const MetaItem& item, const RenamingScheme& scheme);
    CmdRenamePoints(const std::wstring& name, IDocView* view, const ItemPointSelections& selection,
                    const RenamingScheme& scheme);
    ~CmdRenamePoints() override;

    bool Do() override;
    bool Undo() override;

    // The new values of every target point, in walk order.
    void ComputeNewValues(std::vector<Values>& values) const;
    // Copies of the target points carrying the new values, for a preview.
    void MakePreview(Wpts& preview) const;

    // The clock of %d (seconds since 1970); the system clock by default.
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

private:
    std::unique_ptr<IMetaIterator> Walk() const;
    // Swaps the stored values with the points' own. Undo runs backwards: a
    // selection may reach a point twice, and only the reverse order of Do's
    // swaps gives back what the point held before.
    void Exchange(bool backwards);

    IDocView* m_view;
    bool m_selectionTarget;
    MetaItem m_item;
    ItemPointSelections m_selection;
    RenamingScheme m_scheme;
    std::vector<Values> m_values;
    std::function<std::int64_t()> m_clock;
};
