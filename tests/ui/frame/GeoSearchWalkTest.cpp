// The Geo Search pane as a new user meets it in the main window: opened from
// the Tools menu, each page reached by its tab, with the real map view
// answering the pages, and every refusal shown as a message that names its
// cause.
#include "app/commands/CommandIds.h"
#include "controls/qt/SizingControlBar.h"
#include "controls/qt/TabPropertySheet.h"
#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"
#include "support/qt/WhenModalShown.h"
#include "support/services/LocalWebServer.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"
#include "ui/search/DlgGarminSearch.h"
#include "ui/search/DlgGeoSearch.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

class GeoSearchWalk : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 800));
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        messages.push_back(request.text);
        captions.push_back(request.caption);
        return MessageResult::Ok;
    }

    // Tools/Geo Search, then the page's tab.
    void OpenPage(int tab)
    {
        QAction* action = frame->GetAction(CmdId::ToolsGeoSearch);
        ASSERT_NE(action, nullptr);
        frame->UpdateCommandUi();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->GetGeoSearchBar()->isVisible());
        auto* sheet = frame->GetGeoSearchBar()->findChild<CTabPropertySheet*>();
        ASSERT_NE(sheet, nullptr);
        QTabBar* tabs = sheet->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(sheet->GetActiveIndex(), tab);
    }

    CDlgGarminSearch* Garmin() { return frame->findChild<CDlgGarminSearch*>(); }

    void Type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    void Search(const QString& reference, const QString& what)
    {
        Type(Garmin()->GetReferenceField(), reference);
        Type(Garmin()->GetFindField(), what);
        QTest::keyClick(Garmin()->GetFindField(), Qt::Key_Return);
    }
    int Rows() { return Garmin()->GetResultList()->model()->rowCount(); }

    std::vector<std::wstring> messages;
    std::vector<std::wstring> captions;
};

TEST_F(GeoSearchWalk, GarminMapSearchFromTheToolsMenu)
{
    ASSERT_NO_FATAL_FAILURE(OpenPage(1));
    CDlgGarminSearch* page = Garmin();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    // Nothing found yet: nothing to show, select or turn into waypoints.
    EXPECT_FALSE(page->GetAllButton()->isEnabled());
    EXPECT_FALSE(page->GetShowButton()->isEnabled());
    EXPECT_FALSE(page->GetWaypointButton()->isEnabled());

    // No Garmin map on view: the message says where to set one.
    Search(QString(), QStringLiteral("diner"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              L"The Garmin map is not available.\nPlease proceed to preferences and enter a valid Garmin map path.");
    EXPECT_EQ(captions[0], L"Garmin Map Search");

    // The user drops the address town on the window: the map view shows it.
    frame->OnDropFiles({kvtest::TestDataPath("data/garmin/address_town.img").wstring()}, false);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(frame->GetMapView()->GetMap().GetMapServer(),
              frame->GetMapView()->FindServer(GarminMapServer::TypeId));

    // Around the map's centre, as the empty reference says.
    Search(QString(), QStringLiteral("diner"));
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_EQ(Rows(), 50);
    EXPECT_TRUE(page->GetAllButton()->isEnabled());
    EXPECT_TRUE(page->GetShowButton()->isEnabled());
    // Enter on a row moves the map there: no coverage message.
    QTest::keyClick(page->GetResultList(), Qt::Key_Return);
    EXPECT_EQ(messages.size(), 1u);
    // All selects every row.
    QTest::mouseClick(page->GetAllButton(), Qt::LeftButton);
    EXPECT_EQ(page->GetResultList()->selectionModel()->selectedRows().size(), 50);

    // The reference from the map: the map view's centre as text, which then
    // shows and searches like a typed position.
    QTest::mouseClick(page->GetFromMapButton(), Qt::LeftButton);
    EXPECT_FALSE(page->GetReferenceField()->text().isEmpty());
    QTest::mouseClick(page->GetShowReferenceButton(), Qt::LeftButton);
    QTest::keyClick(page->GetFindField(), Qt::Key_Return);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Rows(), 50);

    // An address.
    Search(QString(), QStringLiteral("Testland, Testdorf, Weg 4"));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(page->GetRowHit(0)->classText, L"Address");

    // One hit becomes a waypoint through the waypoint dialog.
    qttest::WhenModalShown accept([](QDialog* dialog) { dialog->accept(); }, qttest::WhenModalShown::Then::Reject,
                                  QStringLiteral("DlgWptEdit"));
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    ASSERT_TRUE(accept.Done());
    ASSERT_EQ(doc->GetProject().waypoints.size(), 1u);
    EXPECT_EQ(doc->GetProject().waypoints[0]->name, page->GetRowHit(0)->name);

    // Bad input in the reference field is refused with its cause and changes nothing.
    const std::size_t before = messages.size();
    Search(QStringLiteral("500 m"), QStringLiteral("diner"));
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), L"Invalid position value.");
    EXPECT_EQ(Rows(), 1);
    Search(QStringLiteral("500"), QStringLiteral("diner"));
    ASSERT_EQ(messages.size(), before + 2);
    EXPECT_EQ(messages.back(),
              L"You selected the corridor search function but there are no routes or tracks to create a corridor.");
    EXPECT_EQ(Rows(), 1);
}

TEST_F(GeoSearchWalk, OnlineSearchWithoutServicesSaysSo)
{
    AppSettings& settings = doc->GetSettingsForUpdate();
    settings.SearchNominatim = settings.SearchGeonames = settings.SearchGoogleMaps = false;
    ASSERT_NO_FATAL_FAILURE(OpenPage(0));
    auto* page = frame->findChild<CDlgGeoSearch*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    Type(page->GetQueryField(), QStringLiteral("Bonn"));
    QTest::keyClick(page->GetQueryField(), Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"No search site selected in preferences.");
    EXPECT_EQ(captions[0], L"Online Search");
}

TEST_F(GeoSearchWalk, OnlineSearchWithoutTimeOutCanBeCancelled)
{
    // "No time-out", and a service that takes the request and never answers
    // while the test runs.
    LocalWebServer server;
    server.Route("/nm/search?*", LocalWebServer::Reply().Body("<searchresults/>").Delay(600000));
    AppSettings& settings = doc->GetSettingsForUpdate();
    settings.SearchNominatim = true;
    settings.SearchGeonames = settings.SearchGoogleMaps = false;
    settings.NominatimBaseUrl = Utf8ToWide(server.BaseUrl() + "nm/");
    settings.SearchTimeoutSecs = 0;
    ASSERT_NO_FATAL_FAILURE(OpenPage(0));
    auto* page = frame->findChild<CDlgGeoSearch*>();
    ASSERT_NE(page, nullptr);
    Type(page->GetQueryField(), QStringLiteral("Bonn"));

    bool timerRanWhileWaiting = false;
    qttest::WhenModalShown cancel(
        [&](QDialog* dialog) {
            while (server.Requests().empty())
                QThread::msleep(5);
            // An event of the window thread while the request waits.
            QTimer::singleShot(0, dialog, [&, dialog] {
                timerRanWhileWaiting = true;
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    if (button->text().contains(QStringLiteral("Cancel")))
                        QTest::mouseClick(button, Qt::LeftButton);
                }
            });
        },
        qttest::WhenModalShown::Then::Leave);
    QTest::keyClick(page->GetQueryField(), Qt::Key_Return);
    EXPECT_TRUE(cancel.Done());
    EXPECT_TRUE(timerRanWhileWaiting);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(page->GetResultList()->topLevelItemCount(), 0);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(GeoSearchWalk, AltKeysOfThePaneActOnlyWithTheFocusInsideIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenPage(1));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QWidget* sheet = frame->GetGeoSearchBar()->findChild<CTabPropertySheet*>();
    QLineEdit* find = Garmin()->GetFindField();
    QMenuBar* menus = frame->menuBar();
    auto inSheet = [sheet](const QWidget* w) { return w != nullptr && (w == sheet || sheet->isAncestorOf(w)); };
    const struct {
        const char* where;
        QWidget* view;
    } views[] = {{"map", frame->GetMapView()}, {"tree", frame->GetProjectView()}, {"list", frame->GetPtsView()}};
    // Twice over: the first press of a key and every later one.
    for (int round = 0; round < 2; ++round) {
        for (const auto& v : views) {
            SCOPED_TRACE(testing::Message() << v.where << ", round " << round);
            v.view->setFocus();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            ASSERT_FALSE(inSheet(focus));
            QTest::keyClick(focus, Qt::Key_F, Qt::AltModifier);
            QAction* open = menus->activeAction();
            ASSERT_NE(open, nullptr) << "Alt+F opens no menu";
            EXPECT_EQ(open->text(), QStringLiteral("&File"));
            ASSERT_NE(open->menu(), nullptr);
            EXPECT_TRUE(QTest::qWaitFor([open] { return open->menu()->isVisible(); }));
            EXPECT_FALSE(inSheet(QApplication::focusWidget())) << "the pane took the focus";
            open->menu()->close();
            menus->setActiveAction(nullptr);
            ASSERT_TRUE(QTest::qWaitFor([open] { return !open->menu()->isVisible(); }));
        }
    }
    // Inside the pane its own Alt keys act: from the list to the field.
    Garmin()->GetResultList()->setFocus();
    ASSERT_TRUE(inSheet(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), find);
}

} // namespace
