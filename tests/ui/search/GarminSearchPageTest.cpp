// The page "Garmin Map Search" of the Geo Search pane, driven by keys and
// clicks offscreen over the committed mkgmap test maps, with a stand-in map
// view that answers through the real Garmin map server.
#include "ui/search/DlgGarminSearch.h"
#include "ui/search/GarminHitList.h"
#include "ui/search/GeoSearchCtrlBar.h"
#include "ui/search/ResultListChecks.h"

#include "app/doc/AppDoc.h"
#include "app/doc/FakeClipboard.h"
#include "app/doc/FakeDocUi.h"
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/DlgProjectItemSelect.h"
#include "controls/qt/TabPropertySheet.h"
#include "garmin/server/GarminMapFamily.h"
#include "garmin/typ/StandardTypeNames.h"
#include "garmintools/search/RouteCorridor.h"
#include "geo/base/Geodesy.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "platform/files/PathBytes.h"
#include "support/TestSupport.h"
#include "support/garmintools/search/DamagedTown.h"
#include "support/qt/WhenModalShown.h"

#include <GeographicLib/Geodesic.hpp>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// The map view as the page sees it: the map position (hint 41), the Garmin
// maps (hint 42, the real server) and moving to a position (hint 38).
class MapStandIn : public CExView {
public:
    // While false, the position query goes unanswered and the hint's value stays as the page sent
    // it, which the page reports as a map centre it could not determine.
    bool answersPosition = true;
    // With an empty reference field the page searches around this position. The default is the
    // same point that the first text search types as "47.813, 9.66".
    double centreLat = 47.813;
    double centreLon = 9.66;
    bool showsPositions = true;
    // Positions the map agreed to show, in the order of the requests. Refused requests leave no
    // entry, so the size counts successful moves only.
    std::vector<std::pair<double, double>> shown;
    // May be null: the query for the Garmin map then gets no answer, as if no map were configured.
    std::unique_ptr<GarminMapViewServer> server;

    bool Load(const char* name) { return LoadPath(Data(name)); }
    // Replaces the server outright, even when the new map then fails to load. No hint is sent to
    // the page, which is enough because the page asks for the map again with each search.
    bool LoadPath(const std::wstring& path)
    {
        server = std::make_unique<GarminMapViewServer>();
        AppSettings settings;
        settings.GarminMap.mapPath = path;
        return server->ApplyMapSettings(settings, HintCode::GarminMaps, true, Rect{0, 0, 400, 400});
    }

    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
    {
        // Updates such as the ones for changed units or Garmin map settings are sent with a null
        // hint. The branches below read or write through the pointer, so those updates must end
        // here.
        if (hint == nullptr)
            return;
        if (code == HintCode::QueryMapPosition && answersPosition) {
            hint->latitude = centreLat;
            hint->longitude = centreLon;
            // A value of 1 marks the question as answered. Setting only the coordinates would
            // leave the page thinking that no map replied.
            hint->value = 1;
        } else if (code == HintCode::QueryGarminMap && server) {
            server->AnswerQuery(code, *hint);
        } else if (code == HintCode::ShowPosition && showsPositions) {
            // The doubles are kept unrounded, so tests can compare them with the hit's position
            // for exact equality.
            shown.emplace_back(hint->latitude, hint->longitude);
            hint->value = 1;
        }
    }
};

// Cross-track distance of P from the great circle through A and B, on the
// sphere of the system's radius, as a Python check computes it.
double CrossTrack(double latA, double lonA, double latB, double lonB, double latP, double lonP)
{
    // With d13 the angle from A to P, the result is asin(sin(d13) * sin(difference of bearings))
    // times the radius. If P lies at right angles to the line as seen from A, the second sine is 1
    // and the result is simply the distance from A to P. The line is an endless great circle, so a
    // point beyond A or B can still measure close to it.
    const double r = GeoSphereRadius, d = GeoDegToRad;
    const double d13 = HaversineDistance(latA, lonA, latP, lonP) / r;
    auto bearing = [&](double la1, double lo1, double la2, double lo2) {
        const double y = std::sin((lo2 - lo1) * d) * std::cos(la2 * d);
        const double x =
            std::cos(la1 * d) * std::sin(la2 * d) - std::sin(la1 * d) * std::cos(la2 * d) * std::cos((lo2 - lo1) * d);
        // The angle lies between -pi and pi. The difference of two such angles may leave that
        // range, but only its sine is used, so it needs no normalising.
        return std::atan2(y, x);
    };
    // The sign of the arc sine tells on which side of the line P lies. The absolute value drops
    // it, because a corridor is equally wide on both sides.
    return std::fabs(
        std::asin(std::sin(d13) * std::sin(bearing(latA, lonA, latP, lonP) - bearing(latA, lonA, latB, lonB))) * r);
}

std::unique_ptr<Waypoint> Point(double lat, double lon)
{
    auto point = std::make_unique<Waypoint>();
    point->lat = lat;
    point->lon = lon;
    return point;
}

class GarminSearchPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        iniPath = (dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString();
        Start();
        ASSERT_TRUE(map.Load("address_town.img"));
    }
    void TearDown() override { Stop(); }

    // Builds the program state from the ini file, and can be called again after Stop. The profile
    // must be filled before the bar is created from it, and the user interface fake must have the
    // document's dialogs and the clipboard before a new document is opened.
    void Start()
    {
        profile = std::make_unique<Profile>();
        ASSERT_TRUE(profile->UseIniFile(iniPath));
        // These values override what the ini file holds. They are written before the bar exists,
        // so that the page already finds them when it restores its fields.
        for (const auto& [key, value] : storedInts)
            ProfileWriteInt(*profile, CDlgGarminSearch::Section, key, value);
        doc = std::make_unique<CAppDoc>(*profile, ui);
        ui.ProvideDialogs(doc->GetDialogs());
        ui.clipboard = &clipboard;
        ASSERT_TRUE(doc->OnNewDocument());
        // Type codes are shown only where a test turns them on.
        doc->GetSettingsForUpdate().GarminMap.flags &= ~8;
        bar = std::make_unique<CGeoSearchCtrlBar>(QStringLiteral("Geo Search"), 132, *profile);
        // The page is owned by the bar. This pointer is valid only until Stop destroys the bar,
        // and a restart gives it a new value.
        page = bar->GetGarminPage();
        doc->AddListener(&map);
        doc->AddListener(page);
        bar->resize(1000, 400);
        bar->show();
        // Key presses, focus and the header's section positions depend on a window that is really
        // shown, so the tests must not go on before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        ASSERT_TRUE(bar->GetSheet()->SetActivePage(1));
    }
    // Takes things down in the reverse order of their use: the bar first, then the document, then
    // the profile both were built on. The flush writes the stored fields to the ini file, where
    // the next Start reads them. The null checks let it run after a Start that broke off early,
    // and a second time from TearDown.
    void Stop()
    {
        bar.reset();
        if (doc)
            doc->RemoveListener(&map);
        doc.reset();
        if (profile)
            profile->Flush();
        profile.reset();
    }

    // Clears the field before typing, since key clicks would otherwise add to the old text. An
    // empty text therefore leaves the field empty, which for the reference means the map centre.
    static void Type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Types reference and find text and presses Enter in the find field.
    void Search(const QString& reference, const QString& what)
    {
        Type(page->GetReferenceField(), reference);
        Type(page->GetFindField(), what);
        // The search runs inside this key press. When the call returns, the list and the messages
        // are final and a dialog the search opened has been closed again, so a handler for that
        // dialog must be set up beforehand.
        QTest::keyClick(page->GetFindField(), Qt::Key_Return);
    }
    void ChooseCategory(const char* text)
    {
        QComboBox* box = page->GetCategoryBox();
        // The text must match an entry exactly, otherwise findText gives -1. Selecting the entry
        // also makes the page refill the subcategory box, so indexes taken from that box earlier
        // no longer hold.
        const int index = box->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
    }

    // Reads the texts in the order shown, so after a click on a header the result follows the
    // sort. Columns count from 0: number, name, class, type, distance, and then the position.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        const QAbstractItemModel* rows = page->GetResultList()->model();
        for (int i = 0; i < rows->rowCount(); ++i)
            texts.push_back(rows->index(i, column).data().toString().toStdString());
        return texts;
    }
    int Rows() const { return page->GetResultList()->model()->rowCount(); }
    // Makes a row the current one, selected alone (as a click does), or
    // adds a row to the selection (as a Ctrl+click does).
    void Current(int row)
    {
        QTreeView* list = page->GetResultList();
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void AlsoSelect(int row)
    {
        QTreeView* list = page->GetResultList();
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Gives -1 when the list has no current row, because an invalid model index reports that as
    // its row.
    int CurrentRow() const { return page->GetResultList()->selectionModel()->currentIndex().row(); }
    // Clicks the middle of the section, away from the edges where a press would start resizing a
    // column. A section starting at 100 and 60 wide is clicked at x = 130, measured in the
    // header's viewport.
    void ClickHeader(int column)
    {
        QHeaderView* header = page->GetResultList()->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    QTemporaryDir dir;
    std::string iniPath;
    // Integers for the page's section of the profile, applied by each Start. A test that wants a
    // particular stored state fills this between Stop and Start.
    std::vector<std::pair<const wchar_t*, int>> storedInts;
    kvtest::FakeDocUi ui;
    kvtest::FakeClipboard clipboard;
    MapStandIn map;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<CAppDoc> doc;
    std::unique_ptr<CGeoSearchCtrlBar> bar;
    CDlgGarminSearch* page = nullptr;
};

TEST_F(GarminSearchPage, TextSearchListsTheNearestRestaurantFirst)
{
    // Fremdstadt's centre; the nearest diner is number 11, 333 m north.
    Search(QStringLiteral("47.813, 9.66"), QStringLiteral("diner"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(page->GetSearchTitle(), L"Garmin Map Search - Text Search");
    // A search around a position stops at 50 hits, so a full list says that the limit was reached
    // and not how many diners the map has.
    ASSERT_EQ(Rows(), 50);
    EXPECT_EQ(Column(1)[0], "Diner 11");
    EXPECT_EQ(Column(2)[0], "Point");
    // The name of the type's style.
    EXPECT_EQ(Column(3)[0], QString::fromStdWString(GetStandardPointName(0x2a00)).toStdString());
    std::vector<std::string> numbers;
    for (int i = 1; i <= 50; ++i)
        numbers.push_back(std::to_string(i));
    EXPECT_EQ(Column(0), numbers);
    // The distance of every hit is the ellipsoid's, as GeographicLib computes it.
    for (int row = 0; row < Rows(); ++row) {
        const CDlgGarminSearch::Hit* hit = page->GetRowHit(row);
        ASSERT_NE(hit, nullptr);
        double s12 = 0;
        GeographicLib::Geodesic::WGS84().Inverse(47.813, 9.66, hit->position.lat, hit->position.lon, s12);
        // Lengths are in metres, so this allows one millimetre. A distance computed on a sphere
        // would miss it for most positions.
        EXPECT_NEAR(hit->distance, s12, 1e-3) << row;
        // The text is the exact distance in kilometres with one decimal: 333 m is shown as "0.3
        // km".
        EXPECT_EQ(Column(4)[static_cast<std::size_t>(row)], QString::asprintf("%.1f km", s12 / 1000).toStdString());
    }
    // Nearest first: no later hit is much nearer than an earlier one.
    for (int row = 1; row < Rows(); ++row)
        EXPECT_LE(page->GetRowHit(row - 1)->distance, page->GetRowHit(row)->distance + 1.0) << row;
    // The progress window had the title and counted the hits.
    EXPECT_EQ(ui.progressCaption, L"Garmin Map Search - Text Search");
    ASSERT_FALSE(ui.progressTexts.empty());
    EXPECT_EQ(ui.progressTexts.front(), L"Hits: 0");
    // Searching backwards from position 0 tests whether the text starts with the pattern. The
    // farther end of the distance range is left open, as only the nearest hit's 0.3 km is fixed.
    EXPECT_EQ(ui.progressTexts.back().rfind(L"Hits: 50\nDistance: 0.3 km - ", 0), 0u) << ui.progressTexts.back();
    EXPECT_EQ(ui.progressWindowsOpen, 0);
    EXPECT_EQ(ui.waitCursors, 0);
    // The first row is selected and focused.
    QTreeView* list = page->GetResultList();
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0));
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(GarminSearchPage, FindTextPicksTheSearchKind)
{
    struct Case {
        const char* what;
        const wchar_t* title;
        int rows;
        bool restaurantsOnly;
    };
    // The window title reveals which kind of search the text led to. The prefix is case sensitive:
    // "0x2a00" is a type code, while "0X2A00" is looked up as a name and finds nothing. The last
    // two cases are taken for an address and a postcode.
    const Case cases[] = {
        {"0x2a00", L"Garmin Map Search - Hex Search", 50, true},
        {"POI: 0x2a00", L"Garmin Map Search - Type Search", 50, true},
        {"0X2A00", L"Garmin Map Search - Text Search", 0, false},
        {"Testland, Testdorf, Weg 4", L"Garmin Map Search - Address Search", 1, false},
        {"zip: 80331", L"Garmin Map Search - ZIP Search", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Search(QString(), QString::fromUtf8(c.what));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(page->GetSearchTitle(), c.title);
        ASSERT_EQ(Rows(), c.rows);
        // The flag is part of the loop condition, so the types are checked only for the two cases
        // that search by type code.
        for (int row = 0; c.restaurantsOnly && row < Rows(); ++row)
            EXPECT_EQ(page->GetRowHit(row)->type, 0x2a00u);
    }
    // The address is named as the index reports it, with the class
    // "Address" and no type; a postcode has neither.
    Search(QString(), QStringLiteral("Testland, Testdorf, Weg 4"));
    ASSERT_EQ(Rows(), 1);
    // The name is not an echo of what was typed: the entry in the map's index adds the postcode in
    // front of the town.
    EXPECT_EQ(Column(1)[0], "Testland, 5611 CA Testdorf, Weg 4");
    EXPECT_EQ(Column(2)[0], "Address");
    EXPECT_EQ(Column(3)[0], "");
    Search(QString(), QStringLiteral("zip: 80331"));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Column(1)[0], "Otherland ,80331 Fremdstadt");
    EXPECT_EQ(Column(2)[0], "");
    EXPECT_EQ(Column(3)[0], "");
}

TEST_F(GarminSearchPage, CategoriesAndSubcategories)
{
    ASSERT_TRUE(map.Load("search_town.img"));
    QComboBox* sub = page->GetSubcategoryBox();
    ASSERT_EQ(page->GetCategoryBox()->count(), 31);
    EXPECT_EQ(sub->count(), 1);  // "All Items": no subcategories
    EXPECT_EQ(sub->itemText(0), QStringLiteral("All Subcategories"));

    // An empty text lists every city of the category, at most 50.
    ChooseCategory("Points - Cities");
    EXPECT_GT(sub->count(), 1);
    Search(QStringLiteral("48.0, 10.0"), QString());
    ASSERT_EQ(Rows(), 50);
    for (int row = 0; row < Rows(); ++row) {
        const CDlgGarminSearch::Hit* hit = page->GetRowHit(row);
        EXPECT_EQ(hit->name.rfind(L"Weiler ", 0), 0u);
        // The category covers a range of type codes, and both ends belong to it. A hit outside
        // would mean that the category did not filter.
        EXPECT_GE(hit->type, 0x100u);
        EXPECT_LE(hit->type, 0x11ffu);
    }
    EXPECT_EQ(Column(1)[0], "Weiler 1");

    // A subcategory narrows to its code; names lose their group, and with
    // type codes on (hint 6) they show the code, the choice kept.
    ChooseCategory("Points - Food & Drink");
    // The codes are stored as unsigned 64-bit values, so the sought value is wrapped in the same
    // type. The result must be above 0, which rules out both -1 for a missing entry and index 0
    // for "All Subcategories".
    const int dining = sub->findData(QVariant::fromValue<qulonglong>(0x2a00));
    ASSERT_GT(dining, 0);
    const std::wstring builtIn = GetStandardPointName(0x2a00);
    const std::size_t dash = builtIn.find(L" - ");
    // The built-in name may have the form "Group - Name". The separator is three characters long,
    // so for "A - B" it is found at 1 and the rest starts at 4. A name without a separator is used
    // whole.
    const std::wstring shortName = dash == std::wstring::npos ? builtIn : builtIn.substr(dash + 3);
    EXPECT_EQ(sub->itemText(dining).toStdWString(), shortName);
    sub->setCurrentIndex(dining);
    doc->GetSettingsForUpdate().GarminMap.flags |= 8;
    // Changing the setting alone does not touch the box. The update makes the page write its
    // entries anew, which is why the kept choice is checked right after it.
    doc->UpdateAllViews(nullptr, HintCode::GarminMaps, nullptr);
    EXPECT_EQ(sub->currentIndex(), dining);
    EXPECT_EQ(sub->itemText(dining).toStdWString(), shortName + L" (0x2a00)");
    ASSERT_TRUE(map.Load("address_town.img"));
    // With an empty find text the chosen subcategory alone decides, so the rows are again the
    // restaurants of type 0x2a00. Their type column shows the full name with its group, unlike the
    // box.
    Search(QString(), QString());
    ASSERT_EQ(Rows(), 50);
    EXPECT_EQ(Column(3)[0], QString::fromStdWString(builtIn + L" (0x2a00)").toStdString());
    ChooseCategory("Points - Lodging");
    Search(QString(), QString());
    // A search without hits empties the list and does not leave the 50 rows of the search before.
    EXPECT_EQ(Rows(), 0);

    // A way type of code 0 is a subcategory of its own beside "All
    // Subcategories" (whose value is 0 as well); an area name keeps its group.
    ChooseCategory("Ways - Transportation");
    ASSERT_GT(sub->count(), 1);
    // The entry is addressed by its index. Looking for the value 0 would find "All Subcategories"
    // first, since both carry it.
    EXPECT_EQ(sub->itemText(1).toStdWString(), L"Road (0x00)");
    EXPECT_EQ(sub->itemData(1).toULongLong(), 0u);
    ChooseCategory("Areas - Cities");
    EXPECT_EQ(sub->itemText(1).toStdWString(), GetStandardAreaName(0x01) + L" (0x01)");
}

TEST_F(GarminSearchPage, CorridorAlongARoute)
{
    ASSERT_TRUE(map.Load("search_town.img"));
    ChooseCategory("Points - Cities");
    // Diagonally across the grid of hamlets.
    auto route = std::make_unique<Route>();
    route->name = L"Diagonal";
    route->Append(Point(47.999, 9.999));
    route->Append(Point(48.027, 10.029));
    doc->GetProject().routes.Append(std::move(route));
    // Has to exist before the search starts, because the search waits inside the modal item
    // selection until this handler has accepted it.
    qttest::WhenModalShown pick(
        [](QDialog* dialog) {
            auto* select = static_cast<CDlgProjectItemSelect*>(dialog);
            EXPECT_EQ(select->windowTitle(), QStringLiteral("Corridor search - Item selection"));
            // The first child under the project is the group of routes and the second the group of
            // tracks. The route added above is the only one, so it is child 0.
            QTreeWidgetItem* routes = select->GetTree()->topLevelItem(0)->child(0);
            select->GetTree()->setCurrentItem(routes->child(0));
            select->accept();
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgProjectItemSelect"));
    // A bare whole number in the reference field is no position but the half width of a corridor
    // in metres: hits up to 500 m to either side of the route count.
    Search(QStringLiteral("500"), QString());
    ASSERT_TRUE(pick.Done());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_GT(Rows(), 50);  // no hit limit along a corridor
    EXPECT_LT(Rows(), 210);
    for (int row = 0; row < Rows(); ++row) {
        const CDlgGarminSearch::Hit* hit = page->GetRowHit(row);
        const double expected = CrossTrack(47.999, 9.999, 48.027, 10.029, hit->position.lat, hit->position.lon);
        // Half a metre is allowed beyond the 500, and the same between the two ways of computing
        // the distance. For a corridor, a hit's distance is measured from the route and not from a
        // centre.
        EXPECT_LE(expected, 500.5) << row;
        EXPECT_NEAR(hit->distance, expected, 0.5) << row;
    }
    // The progress window saw every hit; the last status covers them all.
    EXPECT_EQ(ui.progressTexts.back().rfind(L"Hits: " + std::to_wstring(Rows()) + L"\n", 0), 0u);

    // Cancelled in the middle: the hits so far stay, without a message.
    ui.cancelAfterPumps = 1;
    qttest::WhenModalShown again(
        [](QDialog* dialog) {
            auto* select = static_cast<CDlgProjectItemSelect*>(dialog);
            select->GetTree()->setCurrentItem(select->GetTree()->topLevelItem(0)->child(0)->child(0));
            select->accept();
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgProjectItemSelect"));
    // Taken before the second search replaces the rows, so that the cancelled search can be
    // compared with the complete one.
    const int all = Rows();
    Search(QStringLiteral("500"), QString());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_LT(Rows(), all);
}

TEST_F(GarminSearchPage, RefusalsNameTheirCauseAndKeepTheList)
{
    Search(QString(), QStringLiteral("diner"));
    ASSERT_EQ(Rows(), 50);
    const std::vector<std::string> before = Column(1);

    struct Case {
        const char* name;
        QString reference;
        QString what;
        // Breaks exactly one condition just before the case runs. The loop repairs the map
        // afterwards, so the cases do not affect each other.
        std::function<void()> setUp;
        const wchar_t* message;
    };
    // The first case relies on a project that is still empty, so the track is added only after the
    // loop. A text that is not a pure width, such as "-500" or "500 m", is read as a position
    // instead, which explains the message about the position.
    const Case cases[] = {
        {"corridor without routes or tracks", QStringLiteral("500"), QStringLiteral("diner"), [] {},
         L"You selected the corridor search function but there are no routes or tracks to create a corridor."},
        {"negative width", QStringLiteral("-500"), QStringLiteral("diner"), [] {}, L"Invalid position value."},
        {"width with unit", QStringLiteral("500 m"), QStringLiteral("diner"), [] {}, L"Invalid position value."},
        {"no map position", QString(), QStringLiteral("diner"), [this] { map.answersPosition = false; },
         L"Unable to determine map center position."},
        {"no Garmin map", QString(), QStringLiteral("diner"), [this] { map.server.reset(); },
         L"The Garmin map is not available.\nPlease proceed to preferences and enter a valid Garmin map path."},
        {"address without index", QString(), QStringLiteral("Testland, Testdorf, Weg 4"),
         [this] { ASSERT_TRUE(map.Load("address_plain.img")); },
         L"The Garmin map does not contain address information."},
        {"postcode without index", QString(), QStringLiteral("zip: 80331"),
         [this] { ASSERT_TRUE(map.Load("address_plain.img")); },
         L"The Garmin map does not contain address information."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a count of 1 and the entry at index 0 belong to this
        // search alone.
        ui.messages.clear();
        c.setUp();
        Search(c.reference, c.what);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].caption, L"Garmin Map Search");
        EXPECT_EQ(Column(1), before);
        EXPECT_EQ(ui.waitCursors, 0);
        // Undoes whatever the case changed: the map answers again, and the reload also restores a
        // server that was removed or given the map without an index.
        map.answersPosition = true;
        ASSERT_TRUE(map.Load("address_town.img"));
    }

    // A route of one point, or a track of one point, is no corridor.
    auto track = std::make_unique<Track>();
    track->name = L"Short";
    auto segment = std::make_unique<TrkSeg>();
    segment->Append(Point(47.8, 9.6));
    track->Append(std::move(segment));
    doc->GetProject().tracks.Append(std::move(track));
    ui.messages.clear();
    qttest::WhenModalShown pick(
        [](QDialog* dialog) {
            auto* select = static_cast<CDlgProjectItemSelect*>(dialog);
            // The second group holds the tracks. With the project now containing one, the search
            // gets as far as the selection and fails only on the number of points.
            select->GetTree()->setCurrentItem(select->GetTree()->topLevelItem(0)->child(1)->child(0));
            select->accept();
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgProjectItemSelect"));
    Search(QStringLiteral("500"), QStringLiteral("diner"));
    ASSERT_TRUE(pick.Done());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"The selected route/track contains not enough points to define a corridor.");
    EXPECT_EQ(Column(1), before);

    // Cancelling the item selection ends the search without a word.
    ui.messages.clear();
    qttest::WhenModalShown cancel([](QDialog* dialog) { dialog->reject(); }, qttest::WhenModalShown::Then::Reject,
                                  QStringLiteral("DlgProjectItemSelect"));
    Search(QStringLiteral("500"), QStringLiteral("diner"));
    ASSERT_TRUE(cancel.Done());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Column(1), before);
}

TEST_F(GarminSearchPage, SortsByColumnsWithTheDistanceAsTieBreaker)
{
    ASSERT_TRUE(map.Load("search_town.img"));
    ChooseCategory("Points - Cities");
    Search(QStringLiteral("48.0, 10.0"), QString());
    ASSERT_EQ(Rows(), 50);
    auto distances = [this] {
        std::vector<double> d;
        for (int row = 0; row < Rows(); ++row)
            d.push_back(page->GetRowHit(row)->distance);
        return d;
    };
    // "No" first sorts descending, then ascending.
    ClickHeader(0);
    // The numbers are compared as numbers. Sorted as text in descending order, "9" would come
    // before "50".
    EXPECT_EQ(Column(0).front(), "50");
    EXPECT_EQ(Column(0).back(), "1");
    ClickHeader(0);
    EXPECT_EQ(Column(0).front(), "1");
    // The class is the same for every row: both directions keep ascending distance.
    for (int click = 0; click < 2; ++click) {
        ClickHeader(2);
        const std::vector<double> d = distances();
        // The equal classes leave the order to the distance. It stays ascending even when the
        // column is sorted downwards, so the tie-breaker is not reversed along with the column.
        EXPECT_TRUE(std::is_sorted(d.begin(), d.end())) << click;
    }
    // Names: ascending in code units ("Weiler 10" before "Weiler 2"), then descending.
    ClickHeader(1);
    std::vector<std::string> names = Column(1);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    ClickHeader(1);
    names = Column(1);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
    // Unlike the number column, the distance starts ascending on its first click.
    ClickHeader(4);
    const std::vector<double> d = distances();
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));

    // Hint 23 writes the positions anew and forgets the sort.
    doc->GetSettingsForUpdate().UnitsLatFormat = L"%.1c";
    doc->UpdateAllViews(nullptr, HintCode::Units, nullptr);
    EXPECT_EQ(Column(0).front(), "1");
    EXPECT_EQ(Column(5).front(), "48.0");
    ClickHeader(0);
    EXPECT_EQ(Column(0).front(), "50");
}

TEST_F(GarminSearchPage, ShowsHitsAndTheReferenceOnTheMap)
{
    Search(QString(), QStringLiteral("diner"));
    QTreeView* list = page->GetResultList();
    Current(3);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(map.shown.size(), 1u);
    // Exact equality holds because the hit's position travels to the map as doubles and not
    // through the rounded text in the list.
    EXPECT_EQ(map.shown[0].first, page->GetRowHit(3)->position.lat);
    EXPECT_EQ(map.shown[0].second, page->GetRowHit(3)->position.lon);

    // A map that does not cover the position: the document's text.
    map.showsPositions = false;
    // The refused request leaves the hint's value unset, and the page answers with the message.
    // Nothing is added to the shown positions, so the next success is the second entry.
    QTest::mouseClick(page->GetShowButton(), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, doc->GetNoMapCoverageText());
    map.showsPositions = true;

    // The reference from the map, then shown.
    map.centreLat = 47.5;
    map.centreLon = 9.25;
    QTest::mouseClick(page->GetFromMapButton(), Qt::LeftButton);
    // The position is written with signs and six decimals and later parsed again. Both 47.5 and
    // 9.25 are exact in binary, so the way through the text loses nothing.
    EXPECT_EQ(page->GetReferenceField()->text(), QStringLiteral("+47.500000, +9.250000"));
    QTest::mouseClick(page->GetShowReferenceButton(), Qt::LeftButton);
    ASSERT_EQ(map.shown.size(), 2u);
    EXPECT_EQ(map.shown[1].first, 47.5);
    EXPECT_EQ(map.shown[1].second, 9.25);
    // Typing an unusable text brings no message by itself; it is judged only when a button or a
    // search needs the position.
    Type(page->GetReferenceField(), QStringLiteral("somewhere"));
    QTest::mouseClick(page->GetShowReferenceButton(), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, L"Invalid position value.");
    map.answersPosition = false;
    QTest::mouseClick(page->GetFromMapButton(), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, L"Unable to determine map center position.");
    // A failed query leaves the old text in the field, even though that text is not a valid
    // position.
    EXPECT_EQ(page->GetReferenceField()->text(), QStringLiteral("somewhere"));
}

TEST_F(GarminSearchPage, WaypointsFromSeveralHitsAreOneUndoStep)
{
    Search(QString(), QStringLiteral("diner"));
    Current(1);
    AlsoSelect(2);
    AlsoSelect(4);
    ui.dialogOk = {true};
    // The fake dialog edits one point for the whole selection. The symbol set here reaches all
    // three waypoints, while names and positions still come from the individual hits.
    ui.editPoint = [](Waypoint& point) { point.symbol = 18; };
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    ASSERT_EQ(ui.pointNamesShown.size(), 1u);
    EXPECT_EQ(ui.pointNamesShown[0], L"<search result>");
    const Wpts& wpts = doc->GetProject().waypoints;
    ASSERT_EQ(wpts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Maps the waypoints 0, 1 and 2 to the selected rows 1, 2 and 4. The gap at row 3 shows
        // that the selection counts and not a range from first to last.
        const CDlgGarminSearch::Hit* hit = page->GetRowHit(i == 0 ? 1 : i == 1 ? 2 : 4);
        EXPECT_EQ(wpts[static_cast<std::size_t>(i)]->name, hit->name);
        EXPECT_EQ(wpts[static_cast<std::size_t>(i)]->lat, hit->position.lat);
        EXPECT_EQ(wpts[static_cast<std::size_t>(i)]->symbol, 18);
    }
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);

    // One row: its name is proposed; Cancel adds nothing.
    Current(3);
    ui.dialogOk = {false};
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    ASSERT_EQ(ui.pointNamesShown.size(), 2u);
    EXPECT_EQ(ui.pointNamesShown[1], page->GetRowHit(3)->name);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);
}

TEST_F(GarminSearchPage, WaypointsFollowTheListOrderAndOneRowIsEditedWhole)
{
    Search(QString(), QStringLiteral("diner"));
    // Sorting by name makes the shown order differ from the order in which the hits were found, so
    // the two cannot be confused when waypoints are created.
    ClickHeader(1);
    searchtest::ExpectWaypointsFromRows(*page, ui, *doc, [this](int row) {
        const CDlgGarminSearch::Hit* hit = page->GetRowHit(row);
        return searchtest::RowPoint{hit->name, hit->position.lat, hit->position.lon};
    });
}

TEST_F(GarminSearchPage, HitsOffTheGlobeMakeNoWaypoints)
{
    // The objects of the damaged west tile lie past the pole; those of the
    // east tile where they belong.
    kvtest::TempFolder folder("kv-damaged-town");
    ASSERT_TRUE(map.LoadPath(
        PathToWide(folder.Write("damaged.img", kvtest::search::DamagedTown(kvtest::search::Damage::CentrePastThePole)))));
    Search(QString(), QStringLiteral("testdorf"));
    // The row numbers are collected in rising order, so the entry at i in the second list is the
    // row behind the waypoint at i below.
    std::vector<int> off, on;
    for (int row = 0; row < Rows(); ++row) {
        const CDlgGarminSearch::Hit* hit = page->GetRowHit(row);
        (hit->position.lat > 90 ? off : on).push_back(row);
    }
    ASSERT_FALSE(off.empty());
    ASSERT_FALSE(on.empty());

    // All rows: waypoints of those on the globe only.
    page->GetResultList()->selectAll();
    ui.dialogOk = {true};
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    const Wpts& wpts = doc->GetProject().waypoints;
    ASSERT_EQ(wpts.size(), on.size());
    for (std::size_t i = 0; i < on.size(); ++i)
        EXPECT_EQ(wpts[i]->lat, page->GetRowHit(on[i])->position.lat) << i;
    // Empties the project again, so that the following checks can expect exactly 0 waypoints.
    doc->OnEditUndo();

    // One row off the globe: no dialog, no waypoint.
    const std::size_t dialogs = ui.dialogLog.size();
    // The log's length was noted beforehand, so an unchanged length proves that the refusal comes
    // before a dialog is opened.
    Current(off.front());
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    EXPECT_EQ(ui.dialogLog.size(), dialogs);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);

    // Several rows, all off the globe (the damaged tile's streets): nothing
    // to undo either.
    const bool undoable = doc->GetCmdProcessor().CanUndo();
    Search(QString(), QStringLiteral("strasse"));
    ASSERT_GE(Rows(), 2);
    for (int row = 0; row < Rows(); ++row)
        ASSERT_GT(page->GetRowHit(row)->position.lat, 90) << row;
    page->GetResultList()->selectAll();
    // The dialog would be confirmed if it were opened, so a missing waypoint cannot be put down to
    // a cancelled dialog.
    ui.dialogOk = {true};
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);
    EXPECT_EQ(doc->GetCmdProcessor().CanUndo(), undoable);
}

TEST_F(GarminSearchPage, ButtonsFollowTheListAndAllSelectsEveryRow)
{
    // One search fills the list to its 50 rows and the other finds nothing, which gives the shared
    // check both states of the buttons.
    searchtest::ExpectButtonsFollowTheList(
        *page, 50, [this] { Search(QString(), QStringLiteral("diner")); },
        [this] { Search(QString(), QStringLiteral("nothing of that name")); });
}

TEST_F(GarminSearchPage, ColumnsKeepTheirWidthsWhenThePaneWidens)
{
    // Name, class and type fit their texts after a search.
    searchtest::ExpectColumnsKeepTheirWidths(*page, *bar, {1, 2, 3},
                                             [this] { Search(QString(), QStringLiteral("diner")); });
}

TEST_F(GarminSearchPage, ButtonsCarryTheirToolTips)
{
    searchtest::ExpectToolTips(*page,
                               {{page->GetHelpButton(), "Show help manual"},
                                {page->GetFromMapButton(), "Get reference position from map"},
                                {page->GetShowReferenceButton(), "Show reference position in map"}},
                               {page->GetFindField(), page->GetReferenceField(), page->GetResultList(),
                                page->GetCategoryBox()});
    for (const int id : {1068, 1069, 1075, 1214, 1216})
        EXPECT_TRUE(CDlgGarminSearch::ToolTipText(id).empty()) << id;
}

TEST_F(GarminSearchPage, PostcodePositionsGoToTheClipboardAsWaypoints)
{
    page->ShowPoints({});
    EXPECT_TRUE(clipboard.data.empty());
    // Positions off the globe (of a damaged map) are left out, so that the
    // list reads back; with none left nothing is copied.
    page->ShowPoints({{162.77, 9.6}, {47.8, -200.0}});
    EXPECT_TRUE(clipboard.data.empty());
    page->ShowPoints({{47.8, 9.6}, {-91872.19, -153590.39}, {47.9, 9.7}});
    ASSERT_TRUE(clipboard.data.count(ClipboardFormat::Waypoints));
    ProjectContent content;
    ASSERT_TRUE(ReadClipboardProject(&clipboard, content, ClipboardFormat::Waypoints));
    // The bad position stood in the middle. The two others keep their order, so index 1 now holds
    // what was passed third.
    ASSERT_EQ(content.waypoints.size(), 2u);
    EXPECT_EQ(content.waypoints[1]->lat, 47.9);
    EXPECT_EQ(content.waypoints[1]->symbol, 63);
}

TEST_F(GarminSearchPage, FieldsSurviveARestart)
{
    ChooseCategory("Points - Food & Drink");
    // Set after the category, because choosing a category refills this box and would lose an
    // earlier choice.
    page->GetSubcategoryBox()->setCurrentIndex(2);
    Search(QStringLiteral("47.813, 9.66"), QStringLiteral("Diner 1"));
    Stop();
    Start();
    EXPECT_EQ(page->GetCategoryBox()->currentText(), QStringLiteral("Points - Food & Drink"));
    EXPECT_EQ(page->GetSubcategoryBox()->currentIndex(), 2);
    EXPECT_EQ(page->GetReferenceField()->text(), QStringLiteral("47.813, 9.66"));
    EXPECT_EQ(page->GetFindField()->text(), QStringLiteral("Diner 1"));
    EXPECT_EQ(bar->GetSheet()->GetPageCount(), 2);

    // A stored category out of range opens on "All Items", which searches.
    Stop();
    // Set while everything is stopped, because only Start writes these values to the profile. With
    // the category falling back to "All Items" there is a single subcategory, so the stored 7 has
    // to fall back to 0 as well.
    storedInts = {{L"TypeIndex", 99}, {L"TypeSubIndex", 7}};
    Start();
    EXPECT_EQ(page->GetCategoryBox()->currentIndex(), 0);
    EXPECT_EQ(page->GetSubcategoryBox()->currentIndex(), 0);
    Search(QString(), QStringLiteral("diner"));
    EXPECT_EQ(Rows(), 50);
    EXPECT_EQ(CDlgGarminSearch::ToolTipText(1076), L"Get reference position from map");
    EXPECT_TRUE(CDlgGarminSearch::ToolTipText(1).empty());
}

TEST(GarminSearchPageText, CorridorWidths)
{
    struct Case {
        const wchar_t* text;
        bool width;
        std::uint32_t value;
    };
    // Only digits after optional leading blanks make a width; a sign, a unit, a decimal point or a
    // trailing blank does not. 4294967295 is the largest value 32 bits can hold, and one more is
    // refused and not wrapped round to 0.
    const Case cases[] = {
        {L"500", true, 500},          {L"  500", true, 500},       {L"0", true, 0},
        {L"4294967295", true, ~0u},   {L"4294967296", false, 0},   {L"-500", false, 0},
        {L"500 m", false, 0},         {L"500 ", false, 0},         {L"", false, 0},
        {L"+500", false, 0},          {L"47.5", false, 0},
    };
    for (const Case& c : cases) {
        // Starts from a value that no case expects, so an accepted text whose result was never
        // written would be noticed. For refused texts the value is not checked.
        std::uint32_t value = 12345;
        EXPECT_EQ(CDlgGarminSearch::ParseCorridorWidth(c.text, value), c.width) << std::wstring(c.text).size();
        if (c.width) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
