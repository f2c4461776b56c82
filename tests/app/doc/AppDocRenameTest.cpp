// The document's point renaming: the dialog's scheme becomes one undo step.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace {

// Drives the document's point renaming with dialog answers queued in advance. Each test fills the
// project's waypoint list, calls RenamePoints or RenameSelectedPoints, and then checks the names,
// the undo step and the modified flag. The schemes in ui.renamingAnswers have to be queued before
// the call that uses them.
class RenameDocTest : public DocTest {
protected:
    RenamingScheme Scheme(const std::wstring& pattern)
    {
        RenamingScheme scheme;
        scheme.namePattern = pattern;
        scheme.switches = RenamingScheme::ChangeName;
        scheme.waypointPrefix = L"WP";
        return scheme;
    }
};

TEST_F(RenameDocTest, ItemAndSelectionRenameAsOneStep)
{
    ProjectContent& project = doc->GetProject();
    AddPoints(project.waypoints, {L"a", L"b", L"c"});
    ui.renamingAnswers.push_back(Scheme(L"%p%2i"));
    ASSERT_TRUE(doc->RenamePoints(MetaItem::WaypointList(&project.waypoints)));
    EXPECT_EQ(Names(project.waypoints), "WP00 WP01 WP02");
    EXPECT_EQ(UndoName(), L"Rename points");
    EXPECT_TRUE(doc->IsModified());

    ItemPointSelections selection;
    // Only index 2 is selected, so WP02 becomes last while WP00 and WP01 keep their names.
    selection.push_back({MetaItem::WaypointList(&project.waypoints), IndexSet{2}});
    ui.renamingAnswers.push_back(Scheme(L"last"));
    ASSERT_TRUE(doc->RenameSelectedPoints(selection));
    EXPECT_EQ(Names(project.waypoints), "WP00 WP01 last");
    EXPECT_EQ(ui.renamingForSelection, (std::vector<bool>{false, true}));

    // One undo for each rename: the first brings back WP02, the second a, b and c.
    doc->OnEditUndo();
    doc->OnEditUndo();
    EXPECT_EQ(Names(project.waypoints), "a b c");
}

TEST_F(RenameDocTest, CancelledDialogChangesNothing)
{
    ProjectContent& project = doc->GetProject();
    AddPoints(project.waypoints, {L"a"});
    // No scheme is queued here, which counts as a cancelled dialog.
    EXPECT_FALSE(doc->RenamePoints(MetaItem::WaypointList(&project.waypoints)));
    EXPECT_EQ(Names(project.waypoints), "a");
    EXPECT_EQ(UndoName(), L"<none>");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
