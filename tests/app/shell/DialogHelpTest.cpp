// F1 in a dialog opens the dialog's own help topic, the one its "?" opens,
// as the program's F1 handling (CContextHelp) sees the keys: each dialog is
// shown modally over a main window, F1 is pressed in its focus field, and
// its "?" (where it has one) is clicked; the help requests are recorded.
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/core/HelpRequest.h"
#include "dialogs/geocalc/GeoCalcPropSheet.h"
#include "dialogs/items/DlgProjectEdit.h"
#include "dialogs/items/DlgRouteEdit.h"
#include "dialogs/items/DlgTrackEdit.h"
#include "dialogs/items/DlgWptEdit.h"
#include "dialogs/main/AboutDlg.h"
#include "dialogs/osm/DlgOsmXmlWizard.h"
#include "dialogs/raster/DlgMapExplorer.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "help/core/HelpContextMap.h"
#include "help/qt/ContextHelp.h"
#include "support/qt/WhenModalShown.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every help request the windows make, as the application's dispatcher gets them.
struct HelpRecorder {
    std::vector<std::uint32_t> ids;
    HelpDispatcher previous;

    HelpRecorder()
    {
        previous = SetHelpDispatcher([this](std::uint32_t id, unsigned command) {
            if (command == HELP_CONTEXT)
                ids.push_back(id);
            return true;
        });
    }
    ~HelpRecorder() { SetHelpDispatcher(previous); }
};

// The topic the help shows for a context id; the home topic for an id it
// does not know.
std::wstring TopicOf(std::uint32_t id)
{
    static const HelpContextMap map;
    std::wstring topic;
    return map.FindTopic(topic, id) ? topic : L"(home)";
}

QPushButton* HelpButton(const QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("?") || button->text().remove(QLatin1Char('&')) == QStringLiteral("Help"))
            return button;
    }
    return nullptr;
}

struct Asked {
    std::vector<std::uint32_t> byF1;
    std::vector<std::uint32_t> byButton;
    bool hasButton = false;
};

// Shows the dialog modally over the owner, presses F1 where the focus is
// (after the action has moved it, when there is one) and clicks "?".
Asked AskForHelp(QDialog& dialog, const std::function<void(QDialog&)>& before = {})
{
    HelpRecorder recorder;
    Asked asked;
    qttest::WhenModalShown when(
        [&](QDialog* shown) {
            if (before)
                before(*shown);
            QWidget* focus = shown->focusWidget();
            QTest::keyClick(focus != nullptr ? focus : shown, Qt::Key_F1);
            asked.byF1 = recorder.ids;
            recorder.ids.clear();
            if (QPushButton* button = HelpButton(*shown); button != nullptr && button->isEnabled()) {
                asked.hasButton = true;
                QTest::mouseClick(button, Qt::LeftButton);
                asked.byButton = recorder.ids;
            }
        },
        qttest::WhenModalShown::Then::Reject);
    dialog.exec();
    EXPECT_TRUE(when.Done());
    return asked;
}

class DialogHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.setGeometry(40, 40, 640, 480);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    CContextHelp contextHelp;
    QMainWindow owner;
    Profile profile;
};

TEST_F(DialogHelpTest, F1InEachDialogOpensTheTopicItsHelpButtonOpens)
{
    ProjectContent project;
    Waypoint point;
    Route route;
    Track track;
    AppSettings settings;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        std::wstring topic;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"Osm XML Wizard",
         [&] { return std::make_unique<CDlgOsmXmlWizard>(&owner, MetaItem::Project(&project), profile); },
         L"HELP_OSM_XML_WIZARD", 0x20000 + 273},
        {"Edit Waypoint",
         [&] { return std::make_unique<CDlgWptEdit>(&owner, L"Edit Waypoint", point, L"", L"", 0, 0x7FF, &profile); },
         L"HELP_WAYPOINTS_ROUTES_TRACKS", 0x20000 + 140},
        {"Edit Route", [&] { return std::make_unique<CDlgRouteEdit>(&owner, L"Edit Route", route, &profile); },
         L"HELP_WAYPOINTS_ROUTES_TRACKS", 0x20000 + 102},
        {"Edit Track", [&] { return std::make_unique<CDlgTrackEdit>(&owner, L"Edit Track", track, &profile); },
         L"HELP_WAYPOINTS_ROUTES_TRACKS", 0x20000 + 134},
        // A dialog without a topic of its own still names itself; the
        // help shows its home topic for it.
        {"Edit Project",
         [&] { return std::make_unique<CDlgProjectEdit>(&owner, L"Edit Project", project, &profile); }, L"(home)",
         0x20000 + 195},
        {"About", [&] { return std::make_unique<CAboutDlg>(&owner, &profile, nullptr); }, L"(home)", 0x20000 + 100},
        {"Raster Map Explorer", [&] { return std::make_unique<CDlgMapExplorer>(&owner, settings, profile); },
         L"HELP_RASTER_MAP", 0x20000 + 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = c.make();
        const Asked asked = AskForHelp(*dialog);
        ASSERT_EQ(asked.byF1.size(), 1u) << "one request for one F1";
        EXPECT_EQ(asked.byF1[0], c.id);
        EXPECT_EQ(TopicOf(asked.byF1[0]), c.topic);
        if (asked.hasButton) {
            EXPECT_EQ(asked.byButton, asked.byF1) << "\"?\" and F1 open the same topic";
        }
    }
}

// The Osm XML Wizard has a "?" of its own, without the program setting it up.
TEST_F(DialogHelpTest, TheOsmWizardsHelpButtonWorksOnItsOwn)
{
    ProjectContent project;
    CDlgOsmXmlWizard dialog(&owner, MetaItem::Project(&project), profile);
    const Asked asked = AskForHelp(dialog);
    ASSERT_TRUE(asked.hasButton);
    EXPECT_EQ(asked.byButton, (std::vector<std::uint32_t>{0x20000 + 273}));
}

// In the Geo Calculator F1 asks for the page on view, whichever field of it
// has the focus.
TEST_F(DialogHelpTest, F1InTheGeoCalculatorAsksForThePageOnView)
{
    const std::uint32_t pages[] = {0x20000 + 175, 0x20000 + 130, 0x20000 + 135, 0x20000 + 186};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        CGeoCalcPropSheet sheet(&owner, profile);
        const Asked asked = AskForHelp(sheet, [index](QDialog& shown) {
            auto& calculator = static_cast<CGeoCalcPropSheet&>(shown);
            calculator.GetTabControl()->setCurrentIndex(index);
            QWidget* page = calculator.GetTabControl()->currentWidget();
            for (QWidget* field : page->findChildren<QWidget*>()) {
                if (field->isVisible() && field->focusPolicy() != Qt::NoFocus) {
                    field->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            ASSERT_TRUE(page->isAncestorOf(shown.focusWidget()));
        });
        EXPECT_EQ(asked.byF1, (std::vector<std::uint32_t>{pages[index]}));
    }
}

} // namespace
