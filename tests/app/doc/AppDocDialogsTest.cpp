// The document reaches each feature's dialogs through what the shell
// provided for that feature alone; without them every entry answers as
// cancelled and changes nothing.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"

#include "app/commands/CommandIds.h"
#include "geo/model/Route.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// The first four each have a dialog interface that can be provided separately. Undo has none, so
// its entry is expected to open nothing in any round.
enum class Feature { Item, Tool, Map, Prefs, Undo };

struct DialogEntry {
    const char* name;
    Feature feature;
    // Runs the entry on the document; true when it did something.
    std::function<bool(CAppDoc& doc, Route* route)> run;
};

// Built once and shared by all rounds. The lambdas capture nothing and get the document and route
// with each call, so no entry holds on to a finished test's objects.
const std::vector<DialogEntry>& Entries()
{
    static const std::vector<DialogEntry> entries = {
        {"project properties", Feature::Item,
         [](CAppDoc& doc, Route*) { return doc.EditItemProperties(MetaItem::Project(&doc.GetProject())); }},
        {"route properties", Feature::Item,
         [](CAppDoc& doc, Route* route) { return doc.EditItemProperties(MetaItem::OfRoute(route)); }},
        {"new waypoint", Feature::Item,
         [](CAppDoc& doc, Route*) {
             return doc.InsertNewItem(MetaItem::WaypointList(&doc.GetProject().waypoints), 0);
         }},
        {"time planner", Feature::Tool,
         [](CAppDoc& doc, Route* route) { return doc.RunTimePlanner(MetaItem::OfRoute(route)); }},
        {"milestones", Feature::Tool,
         [](CAppDoc& doc, Route* route) { return doc.CreateMilestones(MetaItem::OfRoute(route)) != 0; }},
        {"renaming", Feature::Tool,
         [](CAppDoc& doc, Route* route) { return doc.RenamePoints(MetaItem::OfRoute(route)); }},
        {"course wizard", Feature::Tool,
         [](CAppDoc& doc, Route* route) { return doc.RunCourseWizard(MetaItem::OfRoute(route)); }},
        {"OSM wizard", Feature::Tool,
         [](CAppDoc& doc, Route*) { return doc.RunOsmXmlWizard(MetaItem::Project(&doc.GetProject())); }},
        {"Geo Calculator", Feature::Tool,
         [](CAppDoc& doc, Route*) {
             // The call returns nothing, so the entry reports false even if the calculator was
             // shown. Only the dialog count tells the difference.
             doc.OnToolsGeoCalculator();
             return false;
         }},
        {"map list", Feature::Map,
         [](CAppDoc& doc, Route*) {
             // This call returns nothing either, but its effect can be read back: the list is open
             // or it is not.
             doc.OnToolbarDropDown(CmdId::MapGarminMap, 10, 20);
             return doc.IsMapListOpen();
         }},
        {"preferences", Feature::Prefs,
         [](CAppDoc& doc, Route*) {
             doc.OnOptionsPreferences();
             return false;
         }},
        {"undo list", Feature::Undo,
         [](CAppDoc& doc, Route*) { return doc.ShowCmdListDropDown(CmdId::EditUndo, 10, 20); }},
    };
    return entries;
}

class AppDocDialogsTest : public DocTest {
protected:
    // Every dialog the stand-in was asked for.
    std::size_t DialogsAsked() const
    {
        return ui.dialogLog.size() + ui.renamingForSelection.size() + ui.mapListsOpened.size() +
               ui.preferencesOpenedAt.size() + static_cast<std::size_t>(ui.geoCalculatorsShown);
    }
    // Takes every feature's dialogs back, then provides the stand-in's for one.
    void ProvideOnly(std::optional<Feature> feature)
    {
        // An empty optional equals no feature, so passing nullopt hands null to all four
        // interfaces and leaves the document without dialogs.
        DocDialogs& dialogs = doc->GetDialogs();
        dialogs.Provide<IItemDialogs>(feature == Feature::Item ? &ui : nullptr);
        dialogs.Provide<IToolDialogs>(feature == Feature::Tool ? &ui : nullptr);
        dialogs.Provide<IMapDialogs>(feature == Feature::Map ? &ui : nullptr);
        dialogs.Provide<IPrefsDialogs>(feature == Feature::Prefs ? &ui : nullptr);
    }
};

TEST_F(AppDocDialogsTest, EachFeatureAsksOnlyItsOwnDialogs)
{
    // The single route gives the entries a valid target, so a refusal comes from the dialogs and
    // not from a missing item. It is also the one item counted after each run.
    Route* route = AddRoute(doc->GetProject(), L"R", {L"a", L"b"});
    const std::optional<Feature> provided[] = {std::nullopt, Feature::Item, Feature::Tool, Feature::Map,
                                               Feature::Prefs};
    for (const std::optional<Feature>& feature : provided) {
        ProvideOnly(feature);
        for (const DialogEntry& entry : Entries()) {
            SCOPED_TRACE(std::string(entry.name) + (feature ? " with one feature's dialogs" : " without dialogs"));
            // False for every entry in the first round, where the optional is empty. With
            // Feature::Tool provided it is true for the six tool entries alone.
            const bool asked = entry.feature == feature;
            const std::size_t before = DialogsAsked();
            // The stand-in cancels every dialog; its map list opens.
            EXPECT_EQ(entry.run(*doc, route), asked && entry.feature == Feature::Map);
            EXPECT_EQ(DialogsAsked() - before, asked ? 1u : 0u);
            // A list left open would make the map entry of the next round report true although no
            // map dialogs are provided there.
            if (doc->IsMapListOpen())
                ui.closeMapList();
            // The cancelled entry must leave no trace: no undo step, no new item such as the
            // waypoint, and no repaint.
            EXPECT_EQ(UndoCount(), 0u);
            EXPECT_EQ(Items(), 1u);
            EXPECT_EQ(ui.repaints, 0);
        }
    }
}

} // namespace
