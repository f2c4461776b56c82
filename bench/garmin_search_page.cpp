// Runs one corridor search along the first route (else track) of a project
// twice: through the Garmin map search page of the Geo Search pane,
// offscreen, as the user starts it, and through the engine's search helper
// without a window. Prints
//
//     page: <hits> hits <seconds> s
//     engine: <hits> hits <seconds> s
//
//     garmin_search_page MAP PROJECT [WIDTH]
//
// MAP is a Garmin map specification (an IMG file, a map folder, ...), opened
// as the map view opens it; PROJECT a file the program opens (GPX, ...).
// The search is a text search with an empty text over "All Items" (every
// object within the corridor is a hit) in a corridor of WIDTH metres
// (default 600). The page's time runs from the moment the confirmed item
// selection is gone until the list is complete (setting up the corridor,
// the progress window, the search, the list); the engine's is setting up
// the corridor and the object search.
// Both are medians of 15 runs after one run each that is not counted,
// in seconds to the microsecond.
// On the dense town of bench/make_dense_town.py with the route of
// bench/make_search_route.py there are about 5,000 hits.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/DlgProjectItemSelect.h"
#include "controls/qt/TabPropertySheet.h"
#include "garmin/server/GarminMapFamily.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/search/GarminSearchMatcher.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"
#include "ui/search/DlgGarminSearch.h"
#include "ui/search/GeoSearchCtrlBar.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The map view as the page asks it for the Garmin maps.
class MapAnswer : public CExView {
public:
    GarminMapViewServer server;
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
    {
        if (code == HintCode::QueryGarminMap && hint != nullptr)
            server.AnswerQuery(code, *hint);
    }
};

// Plays the user in the item selection: the first route, else the first
// track; notes when the confirmed dialog was gone.
class PickFirstWay : public QObject {
public:
    Clock::time_point confirmed;
    bool picked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<CDlgProjectItemSelect*>(watched);
        if (dialog != nullptr && event->type() == QEvent::Show) {
            QTimer::singleShot(0, dialog, [this, dialog] {
                QTreeWidgetItem* root = dialog->GetTree()->topLevelItem(0);
                QTreeWidgetItem* list = root->child(0)->childCount() > 0 ? root->child(0) : root->child(1);
                if (list->childCount() == 0) {
                    dialog->reject();
                    return;
                }
                dialog->GetTree()->setCurrentItem(list->child(0));
                picked = true;
                // The clock starts when the dialog is gone: its closing is
                // the same with any search.
                connect(dialog, &QObject::destroyed, this, [this] { confirmed = Clock::now(); });
                dialog->accept();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

class CountingMatcher : public GarminSearchMatcher {
public:
    bool IsCancelled() override { return false; }
    std::size_t hits = 0;

protected:
    void OnHit(Hit&&) override { ++hits; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: garmin_search_page MAP PROJECT [WIDTH]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::wstring mapPath = PathToWide(argv[1]);
    const std::wstring projectPath = PathToWide(argv[2]);
    const QString width = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("600");

    QTemporaryDir dir;
    Profile profile;
    profile.UseIniFile((dir.path() + QStringLiteral("/bench.ini")).toStdString());
    QtDocUi ui(profile);
    CAppDoc doc(profile, ui);
    doc.OnNewDocument();
    if (!doc.OnOpenDocument(projectPath)) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[2]);
        return 1;
    }
    ProjectContent& project = doc.GetProject();
    MetaItem way;
    if (project.routes.size() > 0)
        way = MetaItem::OfRoute(project.routes[0]);
    else if (project.tracks.size() > 0)
        way = MetaItem::OfTrack(project.tracks[0]);
    else {
        std::fprintf(stderr, "%s: no route or track\n", argv[2]);
        return 1;
    }

    MapAnswer map;
    AppSettings settings;
    settings.GarminMap.mapPath = mapPath;
    if (!map.server.ApplyMapSettings(settings, HintCode::GarminMaps, true, Rect{0, 0, 800, 600})) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[1]);
        return 1;
    }
    doc.AddListener(&map);

    CGeoSearchCtrlBar bar(QStringLiteral("Geo Search"), 132, profile);
    CDlgGarminSearch* page = bar.GetGarminPage();
    doc.AddListener(page);
    bar.resize(1000, 500);
    bar.show();
    bar.GetSheet()->SetActivePage(1);
    QApplication::processEvents();
    page->GetCategoryBox()->setCurrentIndex(0);
    page->GetReferenceField()->setText(width);
    page->GetFindField()->clear();
    // The same search without a window: the map set as the map view loads it.
    GarminMapSet set;
    if (!set.Open(mapPath, L"", false))
        return 1;
    auto engineSearch = [&](std::size_t& hits) {
        CountingMatcher matcher;
        matcher.referenceMode = GarminSearchMatcher::AlongCorridor;
        const Clock::time_point start = Clock::now();
        matcher.corridor.SetReference(way, width.toDouble());
        matcher.corridor.GetFirstPosition(matcher.reference);
        set.FindObjects(matcher);
        hits = matcher.hits;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto pageSearch = [&](std::size_t& hits) {
        PickFirstWay pick;
        app.installEventFilter(&pick);
        page->OnSearch();
        const Clock::time_point end = Clock::now();
        app.removeEventFilter(&pick);
        if (!pick.picked) {
            std::fprintf(stderr, "the page asked for no corridor\n");
            std::exit(1);
        }
        hits = static_cast<std::size_t>(page->GetResultList()->model()->rowCount());
        return std::chrono::duration<double>(end - pick.confirmed).count();
    };
    // Both read the map's file once before the clock runs, so that neither
    // pays for the first reading alone; then medians of 15, alternating.
    std::size_t pageHits = 0, engineHits = 0;
    engineSearch(engineHits);
    pageSearch(pageHits);
    std::vector<double> pageTimes, engineTimes;
    constexpr int Runs = 15;
    for (int run = 0; run < Runs; ++run) {
        pageTimes.push_back(pageSearch(pageHits));
        engineTimes.push_back(engineSearch(engineHits));
    }
    std::sort(pageTimes.begin(), pageTimes.end());
    std::sort(engineTimes.begin(), engineTimes.end());
    std::printf("page: %zu hits %.6f s\n", pageHits, pageTimes[Runs / 2]);
    std::printf("engine: %zu hits %.6f s\n", engineHits, engineTimes[Runs / 2]);
    doc.RemoveListener(page);
    doc.RemoveListener(&map);
    return 0;
}
