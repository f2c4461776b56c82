// The project item picker: the tree it shows with and without segments, the
// rows it refuses with the message of its segments flag, and the choice by OK
// and by a double click.
#include "DialogTestKit.h"

#include "controls/qt/DlgProjectItemSelect.h"
#include "geo/model/ProjectContent.h"
#include "support/qt/WhenModalShown.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Two routes and a track of two segments.
struct Tour {
    Tour()
    {
        project.name = L"Tour";
        for (const wchar_t* name : {L"R1", L"R2"}) {
            auto route = std::make_unique<Route>();
            route->name = name;
            project.routes.Append(std::move(route));
        }
        auto track = std::make_unique<Track>();
        // The track has a name but its segments get none, so their rows need a general text.
        track->name = L"T1";
        track->Append(std::make_unique<TrkSeg>());
        track->Append(std::make_unique<TrkSeg>());
        project.tracks.Append(std::move(track));
    }
    ProjectContent project;
};

QTreeWidgetItem* Root(CDlgProjectItemSelect& dialog) { return dialog.GetTree()->topLevelItem(0); }
// The helpers rely on a fixed layout: one root for the project, with the routes as its first child
// and the tracks as its second, present even when empty.
QTreeWidgetItem* Routes(CDlgProjectItemSelect& dialog) { return Root(dialog)->child(0); }
QTreeWidgetItem* Tracks(CDlgProjectItemSelect& dialog) { return Root(dialog)->child(1); }

TEST(DlgProjectItemSelect, ShowsTheProjectAsATree)
{
    Tour tour;
    CDlgProjectItemSelect with(nullptr, L"Add Curve - Item Selection", L"Please select a track or route to be added.",
                               tour.project, true);
    EXPECT_EQ(with.windowTitle(), QStringLiteral("Add Curve - Item Selection"));
    EXPECT_EQ(with.GetPromptLabel()->text(), QStringLiteral("Please select a track or route to be added."));
    ASSERT_EQ(with.GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(Root(with)->text(0), QStringLiteral("Tour"));
    EXPECT_EQ(Routes(with)->text(0), QStringLiteral("Routes"));
    EXPECT_EQ(Routes(with)->childCount(), 2);
    EXPECT_EQ(Routes(with)->child(1)->text(0), QStringLiteral("R2"));
    QTreeWidgetItem* track = Tracks(with)->child(0);
    ASSERT_EQ(track->childCount(), 2);
    // Both segments are unnamed and look alike, so the row's text cannot tell which one it is. The
    // item behind the row does that below.
    EXPECT_EQ(track->child(1)->text(0), QStringLiteral("Segment"));
    EXPECT_TRUE(track->isExpanded());
    EXPECT_TRUE(Root(with)->isExpanded() && Routes(with)->isExpanded() && Tracks(with)->isExpanded());
    const MetaItem* segment = CDlgProjectItemSelect::GetRowItem(track->child(1));
    ASSERT_NE(segment, nullptr);
    // A segment is identified together with the track it belongs to. Row 1 must stand for the
    // second segment, not just for any segment of T1.
    EXPECT_TRUE(segment->IsEqual(MetaItem::TrackSegment(tour.project.tracks[0]->operator[](1), tour.project.tracks[0])));

    // Without segments the track itself is still listed, but as a row with no children.
    CDlgProjectItemSelect without(nullptr, L"", L"", tour.project, false);
    EXPECT_EQ(Tracks(without)->child(0)->childCount(), 0);
    // Nothing has been accepted yet, so the choice is still of kind None.
    EXPECT_EQ(without.GetSelectedItem().kind, MetaItemKind::None);
}

TEST(DlgProjectItemSelect, RefusesRowsThatAreNoWay)
{
    Tour tour;
    for (bool segments : {true, false}) {
        // The message follows the flag, so it names segments only where they can be chosen.
        const std::wstring wrongRow = segments ? L"Please select a route, track or track segment."
                                               : L"Please select a route or a track.";
        CDlgProjectItemSelect dialog(nullptr, L"Pick", L"", tour.project, segments);
        // The rows belong to the tree of this dialog, so the cases are set up anew for each value
        // of the flag.
        struct Case {
            QTreeWidgetItem* row;
            std::wstring message;
        } cases[] = {
            {nullptr, L"No item selected."},
            {Root(dialog), wrongRow},
            {Routes(dialog), wrongRow},
            {Tracks(dialog), wrongRow},
        };
        for (const Case& c : cases) {
            dialogtest::MessageBoxCapture boxes;
            // The dialog is used for all four cases. Without this the row of the previous case
            // would stay selected, and a null row must mean no selection.
            dialog.GetTree()->clearSelection();
            if (c.row != nullptr)
                c.row->setSelected(true);
            dialog.accept();
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.message);
            EXPECT_EQ(boxes.shown[0].caption, L"Pick");
            EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Warning);
            // The refusal shows in three ways: one message, a dialog that is not accepted, and a
            // choice that stays None.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.GetSelectedItem().kind, MetaItemKind::None);
        }
    }
    // A segment only where segments are offered.
    EXPECT_EQ(CDlgProjectItemSelect::CheckChoice(nullptr, true), L"No item selected.");
    const MetaItem segment = MetaItem::TrackSegment(tour.project.tracks[0]->operator[](0), tour.project.tracks[0]);
    // An empty text means that the choice is allowed. The same segment passes or fails depending
    // on the flag alone.
    EXPECT_EQ(CDlgProjectItemSelect::CheckChoice(&segment, true), L"");
    EXPECT_EQ(CDlgProjectItemSelect::CheckChoice(&segment, false), L"Please select a route or a track.");
}

TEST(DlgProjectItemSelect, OkAndDoubleClickReturnTheWay)
{
    Tour tour;
    dialogtest::MessageBoxCapture boxes;
    {
        CDlgProjectItemSelect dialog(nullptr, L"", L"", tour.project, true);
        // Set up before exec(), which blocks. If the double click does not close the dialog, it is
        // rejected and the check for Accepted fails.
        qttest::WhenModalShown pick([](QDialog* shown) {
            auto* d = static_cast<CDlgProjectItemSelect*>(shown);
            QTreeWidget* tree = d->GetTree();
            QTreeWidgetItem* route = Routes(*d)->child(1);
            // The row has to be in the visible part of the tree, as the clicks go to a point in
            // the viewport.
            tree->scrollToItem(route);
            const QPoint at = tree->visualItemRect(route).center();
            // The single click makes this the pressed and selected row, so the double click that
            // follows meets the row already chosen.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        }, qttest::WhenModalShown::Then::Reject);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Child 1 of the routes is R2, the project's second route, so the row and the returned
        // item must agree on the index.
        EXPECT_TRUE(dialog.GetSelectedItem().IsEqual(MetaItem::OfRoute(tour.project.routes[1])));
        EXPECT_TRUE(boxes.shown.empty());
    }
    {
        CDlgProjectItemSelect dialog(nullptr, L"", L"", tour.project, false);
        // A selected row is enough for accept(), even in a dialog that was never shown. The track
        // is a valid choice here although its segments are not offered.
        Tracks(dialog)->child(0)->setSelected(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.GetSelectedItem().IsEqual(MetaItem::OfTrack(tour.project.tracks[0])));
    }
    // An empty project: the lists are there, OK always refuses.
    ProjectContent empty;
    // The helpers still find both list rows, as these do not depend on the project having any
    // routes or tracks.
    CDlgProjectItemSelect dialog(nullptr, L"", L"", empty, true);
    EXPECT_EQ(Routes(dialog)->childCount(), 0);
    EXPECT_EQ(Tracks(dialog)->childCount(), 0);
}

} // namespace
