// The help names the program's own fields and buttons: every name a topic
// sets in strong emphasis (**Max Trackpoints**) is the text of a field,
// button, box, column, tab or window of the program's dialogs, panes and
// preference pages, read from the windows themselves.
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/FilePrompt.h"
#include "dialogs/items/DlgProjectEdit.h"
#include "dialogs/items/DlgRouteEdit.h"
#include "dialogs/items/DlgTrackEdit.h"
#include "dialogs/items/DlgWptEdit.h"
#include "dialogs/osm/DlgOsmXmlWizard.h"
#include "dialogs/raster/DlgMapDownload.h"
#include "dialogs/raster/DlgMapExplorer.h"
#include "dialogs/raster/DlgMapImport.h"
#include "dialogs/raster/DlgServerNameEdit.h"
#include "dialogs/tools/DlgCourseWizard.h"
#include "dialogs/tools/DlgMilestones.h"
#include "dialogs/tools/DlgPointRenaming.h"
#include "dialogs/tools/DlgTimePlanner.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "help/core/HelpContentProvider.h"
#include "help/qt/DlgHelp.h"
#include "help/qt/HelpSystem.h"
#include "platform/qt/QtBridge.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/TreePropSheet.h"
#include "ui/search/GeoSearchCtrlBar.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A text as the help writes it: without the access key's "&", a trailing
// colon, "..." or " ...".
QString HelpName(QString text)
{
    // Only the part before a tab counts, which drops a shortcut written after it: "Open\tCtrl+O"
    // gives "Open".
    text = text.section(QLatin1Char('\t'), 0, 0);
    // A doubled "&" stands for a real one and is parked as \x01 while the single ones are removed.
    // "Save && &Close" becomes "Save & Close"; without the detour both kinds would vanish.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    // Trimming in each round lets the loop get past blanks between the marks, so "Select ..." ends
    // as "Select". A text of dots alone ends empty, which also ends the loop.
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')))
        text = text.chopped(1).trimmed();
    // Inner runs of white space become one blank, so a name that wraps over two lines in a topic
    // still matches.
    return text.simplified();
}

// Every text a user reads on the window and its children.
void CollectNames(const QWidget& window, std::set<QString>& names)
{
    // Window texts pass through the same HelpName as the names in the topics, so both sides are
    // compared in one form. Texts with nothing left are dropped.
    auto add = [&names](const QString& text) {
        const QString name = HelpName(text);
        if (!name.isEmpty())
            names.insert(name);
    };
    add(window.windowTitle());
    // A button that shows only a picture, or a field whose label says more
    // than its name, is named for assistive tools.
    for (const QWidget* child : window.findChildren<QWidget*>())
        add(child->accessibleName());
    // The search goes through all levels of children and takes hidden ones too, so a label need
    // not be on view to be found.
    for (const QLabel* label : window.findChildren<QLabel*>())
        add(label->text());
    // The base class covers push buttons, check boxes, radio buttons and tool buttons in one pass.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        add(button->text());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        add(box->title());
    for (const QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->tabText(i));
    }
    for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
        // Every entry is read, not just the current one, since a topic may name any choice of the
        // list.
        for (int i = 0; i < combo->count(); ++i)
            add(combo->itemText(i));
    }
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        const QAbstractItemModel* model = header->model();
        if (model == nullptr)
            continue;
        // Vertical headers get a count of 0, because row headings are not names of columns.
        const int count = header->orientation() == Qt::Horizontal ? model->columnCount() : 0;
        for (int i = 0; i < count; ++i)
            add(model->headerData(i, Qt::Horizontal).toString());
    }
    for (const QTreeWidget* tree : window.findChildren<QTreeWidget*>()) {
        // The iterator accepts only a non-const tree; the cast serves reading alone. It also
        // visits nested items under collapsed parents, and only their first column is taken.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it)
            add((*it)->text(0));
    }
}

// The topics the program carries, read from its resources.
std::vector<std::wstring> HelpTopicNames()
{
    std::vector<std::wstring> topics;
    // Cutting three characters removes ".md", which leaves the topic name in the form LoadResource
    // takes.
    for (const QString& file : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("HELP_*.md")}, QDir::Files))
        topics.push_back(FromQString(file.chopped(3)));
    return topics;
}

// One degree is taken as about 111.3 km, its length along the equator, so 500 m come to about
// 0.0045 degrees.
constexpr double kDegreesPerMetre = 1.0 / 111319.49079327357;

// The fixture owns what the dialogs are given to work on, and each reader adds to the one set of
// names. The set only grows, so the order in which windows are read does not matter.
class HelpNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three points at 0, 500 and 1000 m give the route tools a line with some length to work
        // on.
        for (int i = 0; i < 3; ++i) {
            auto point = std::make_unique<Waypoint>();
            point->lon = 500.0 * i * kDegreesPerMetre;
            route->Append(std::move(point));
        }
        owner.setGeometry(40, 40, 640, 480);
    }

    // Shows the window so that it fills its fields, reads it and closes it.
    void Read(QWidget& window)
    {
        window.show();
        CollectNames(window, names);
        window.hide();
    }

    // Every page of Options/Preferences, each in turn on view.
    void ReadPreferences()
    {
        // The sheet works on settings of its own and is hidden at the end without being confirmed.
        AppSettings copy;
        PrefSheetContext context;
        context.profile = &profile;
        const std::unique_ptr<TreePropSheet::CTreePropSheet> sheet = MakePreferencesSheet(&owner, copy, 0, context);
        sheet->show();
        // The whole sheet is collected again for each page; the set absorbs the repeats. A page
        // that fails to open is reported and the others are still read.
        for (int page = 0; page < sheet->GetPageCount(); ++page) {
            EXPECT_TRUE(sheet->SetActivePage(page)) << page;
            CollectNames(*sheet, names);
        }
        for (const PrefPageInfo& page : PreferencePages()) {
            std::wstring title = page.title;
            // Each call has to take a segment off the title, as the loop ends only when nothing is
            // left. Every level of a page's title thus becomes a name of its own.
            while (!title.empty())
                names.insert(HelpName(ToQString(TreePropSheet::CTreePropSheet::TakeFirstTitleSegment(title))));
        }
        sheet->hide();
    }

    // A topic can name only what is read here, so a new window that the help describes needs its
    // own entry. The dialogs live on the stack until the end of the function, and the fixture's
    // objects outlive them.
    void ReadAll()
    {
        ReadPreferences();
        // The item is made from a plain pointer; the fixture keeps owning the route.
        const MetaItem item = MetaItem::OfRoute(route.get());
        CDlgCourseWizard course(&owner, item, GeodesyMethod::Ellipsoid, 100.0, nullptr, profile);
        Read(course);
        CDlgTimePlanner planner(&owner, item, nullptr, profile);
        Read(planner);
        CDlgMilestones milestones(&owner, item, GeodesyMethod::Ellipsoid, profile);
        Read(milestones);
        CDlgPointRenaming renaming(&owner, item, profile);
        Read(renaming);
        CDlgOsmXmlWizard osm(&owner, MetaItem::Project(&project), profile);
        Read(osm);
        // Without a caption of the caller's, each keeps its own.
        Waypoint point;
        CDlgWptEdit waypoint(&owner, L"", point, L"", L"", 0, 0x7FF, &profile);
        Read(waypoint);
        CDlgRouteEdit routeEdit(&owner, L"", *route, &profile);
        Read(routeEdit);
        Track track;
        CDlgTrackEdit trackEdit(&owner, L"", track, &profile);
        Read(trackEdit);
        CDlgProjectEdit projectEdit(&owner, L"", project, &profile);
        Read(projectEdit);
        AppSettings settings;
        CDlgMapExplorer explorer(&owner, settings, profile);
        Read(explorer);
        CDlgMapDownload download(&owner, settings, profile, nullptr, nullptr);
        Read(download);
        CDlgMapImport import(&owner, settings, nullptr, profile, {});
        Read(import);
        CDlgServerNameEdit server(&owner, settings, L"");
        Read(server);
        // The Geo Search pane with its two pages.
        CGeoSearchCtrlBar search(QStringLiteral("Geo Search"), 0, profile);
        Read(search);
        CFileDialogWithHelpBtn prompt(true, L"gpx", L"", 0, L"GPS Exchange Format(*.gpx)|*.gpx||", &owner, 0x27004);
        Read(prompt);
        // The provider is declared before the help window, so it is destroyed after the window
        // that holds its address.
        HelpContentProvider provider(L"HELP__CONTENTS", &CHelpSystem::LoadResource);
        CDlgHelp help(&provider, nullptr, nullptr);
        Read(help);
    }

    // The dialogs are children of this window but live on the stack of ReadAll. They have to be
    // gone before it is, or it would delete them as its own.
    QMainWindow owner;
    Profile profile;
    ProjectContent project;
    std::unique_ptr<Route> route = std::make_unique<Route>();
    std::set<QString> names;
};

TEST_F(HelpNamesTest, EveryFieldATopicNamesIsOnAWindowOfTheProgram)
{
    ReadAll();
    // A lower bound catches a collector that reads little or nothing, before each topic fails for
    // that reason.
    ASSERT_GT(names.size(), 300u);
    // Names the check must know, from windows of each kind.
    for (const char* known : {"Max Trackpoints", "Consider Course Gradient", "Garmin Map", "Relief Shading",
                              "Course Wizard - FIT/GPX/TCX File"})
        EXPECT_EQ(names.count(QString::fromUtf8(known)), 1u) << known;

    // Captures what stands between two pairs of asterisks, line breaks included, but no asterisk:
    // "**Max Trackpoints**" gives "Max Trackpoints".
    const QRegularExpression strong(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    int checked = 0;
    // Without resources the list would be empty and the loop below would pass without checking a
    // topic.
    ASSERT_GE(HelpTopicNames().size(), 29u);
    for (const std::wstring& topic : HelpTopicNames()) {
        // The sample page shows the Markdown constructs, not the program.
        if (topic == L"HELP_MARKDOWN_EXAMPLE01")
            continue;
        std::string markdown;
        ASSERT_TRUE(CHelpSystem::LoadResource(markdown, topic, 0));
        const QString text = QString::fromUtf8(markdown.c_str());
        for (auto it = strong.globalMatch(text); it.hasNext();) {
            const QString name = HelpName(it.next().captured(1));
            ++checked;
            // An EXPECT lets one run report every unknown name together with its topic.
            EXPECT_EQ(names.count(name), 1u) << ToQString(topic).toStdString() << ": **" << name.toStdString() << "**";
        }
    }
    // Guards against a pattern that no longer matches, which would leave nothing to compare.
    EXPECT_GT(checked, 60);
    // The full list is printed only on a failure, to help find the wording the window really uses.
    if (::testing::Test::HasFailure()) {
        QStringList all;
        for (const QString& name : names)
            all << name;
        std::cout << "The names of the windows: " << all.join(QStringLiteral(" | ")).toStdString() << "\n";
    }
}

} // namespace
