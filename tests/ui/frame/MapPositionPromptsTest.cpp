// Map/Goto Position and Map/Set Home on the document's map view: a typed
// position in any notation, refused texts that keep the box open.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "controls/qt/DlgInput.h"
#include "ui/frame/MainFrame.h"
#include "geo/calc/CoordinateText.h"
#include "ui/frame/MapPositionPrompts.h"
#include "ui/frame/RouteMapView.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "ProgramRun.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the two prompts against a live document and main window. Both prompts are modal and return
// only when the dialog closes, so each test first sets up a WhenModalShown handler that types and
// clicks, then calls the prompt and checks what it left in the map or the settings.
class MapPositionPromptsTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        // A fatal failure in a helper leaves only that helper; the macro also ends Start, so no
        // window is built on a document that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    CRouteMapView& View() { return *frame->GetMapView(); }
    CRouteMapCanvas& Map() { return View().GetMap(); }

    // Gives null for a dialog of another class, which is why each handler that types checks the
    // result first.
    static CDlgInput* Box(QDialog* dialog) { return qobject_cast<CDlgInput*>(dialog); }
    static void Type(CDlgInput* box, const QString& text)
    {
        // Selecting everything makes the typed keys replace a remembered, refused or proposed text
        // instead of adding to it.
        box->GetValueEdit()->selectAll();
        QTest::keyClicks(box->GetValueEdit(), text);
    }
};

TEST_F(MapPositionPromptsTest, GotoPositionSetsTheMarkerOrCentresTheMap)
{
    qttest::MessageBoxCapture boxes;
    bool stayedOpen = false;
    QString kept;
    qttest::WhenModalShown shown(
        [&](QDialog* dialog) {
            CDlgInput* box = Box(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Goto Position"));
            EXPECT_FALSE(box->GetCheckBox()->isChecked());
            // The latitude comes first, and 91 lies beyond the limit of 90, so OK must refuse it.
            Type(box, QStringLiteral("91 10"));
            QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
            // Read between the two OK clicks, because the second one closes the dialog; the checks
            // follow once the prompt has returned.
            stayedOpen = box->isVisible();
            kept = box->GetValueEdit()->text();
            Type(box, QStringLiteral("N47 30.5 E8 15.25"));
            QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_EQ(GotoPosition(frame.get(), Map(), *profile), GotoPositionResult::Shown);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, QStringLiteral("91 10"));
    // Exactly one box: the refused text raised it and the good text raised none.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Invalid position value.");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Warning);

    double lon = 0.0;
    double lat = 0.0;
    std::uint8_t kind = 0;
    bool visible = false;
    Map().GetMarker(&lon, &lat, &kind, &visible);
    EXPECT_EQ(kind, 1);
    // Minutes become degrees: 47 + 30.5/60 = 47.5083333 and 8 + 15.25/60 = 8.2541667.
    EXPECT_NEAR(lat, 47.5083333, 1e-7);
    EXPECT_NEAR(lon, 8.2541667, 1e-7);
    EXPECT_TRUE(visible);

    // The box remembers the text; with "center map" the map moves there.
    qttest::WhenModalShown again(
        [&](QDialog* dialog) {
            CDlgInput* box = Box(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetValueEdit()->text(), QStringLiteral("N47 30.5 E8 15.25"));
            box->GetCheckBox()->setChecked(true);
            Type(box, QStringLiteral("NKJC1530"));
            QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_EQ(GotoPosition(frame.get(), Map(), *profile), GotoPositionResult::Shown);
    double cx = 0.0;
    double cy = 0.0;
    ASSERT_TRUE(Map().GetMapServer()->GetCenter(&cx, &cy));
    // The GEOREF text means 15 minutes east and 30 minutes north of 8 E, 47 N: 8 + 15/60 = 8.25
    // and 47 + 30/60 = 47.5.
    EXPECT_NEAR(cx, 8.25, 1e-6);
    EXPECT_NEAR(cy, 47.5, 1e-6);

    // Cancelled: nothing moves.
    qttest::WhenModalShown cancel([](QDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(GotoPosition(frame.get(), Map(), *profile), GotoPositionResult::Cancelled);
}

TEST_F(MapPositionPromptsTest, SetHomeProposesTheCentreAndAppliesTheConfirmedPosition)
{
    ASSERT_TRUE(Map().GetMapServer()->SetCenter(8.25, 47.5));
    AppSettings settings = doc->GetSettings();
    // Set before the prompt opens, since the proposal is written in the formats then in force.
    settings.UnitsLatFormat = L"%.8c";
    settings.UnitsLonFormat = L"%.8c";
    doc->ApplySettings(settings);

    std::wstring proposal;
    qttest::WhenModalShown shown(
        [&](QDialog* dialog) {
            CDlgInput* box = Box(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Set Home Position"));
            proposal = box->GetValueEdit()->text().toStdWString();
            Type(box, QStringLiteral("32T 443515E 5261002N"));
            QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_TRUE(SetHomeAt(frame.get(), Map(), *doc, nullptr));
    // The position under the middle of the view, in the user's format.
    IMapServer* server = Map().GetMapServer();
    double lon = 0.0;
    double lat = 0.0;
    // Taken from the middle pixel, not from 8.25 and 47.5, because a whole pixel need not lie
    // exactly on the centre that was set.
    ASSERT_TRUE(server->PixelToGeoPt(server->GetClientRect().Centre(), &lon, &lat, false));
    EXPECT_EQ(proposal, FormatLatLon(lat, lon, false, L"%.8c", L"%.8c"));
    // The UTM text is in whole metres, so up to half a metre is lost; 1e-5 degrees of latitude is
    // about 1.1 m and leaves room for that.
    EXPECT_NEAR(doc->GetSettings().HomeLat, 47.5, 1e-5);
    EXPECT_NEAR(doc->GetSettings().HomeLon, 8.25, 1e-5);

    // Cancelled: the home stays.
    qttest::WhenModalShown cancel([](QDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(SetHomeAt(frame.get(), Map(), *doc, nullptr));
    EXPECT_NEAR(doc->GetSettings().HomeLat, 47.5, 1e-5);
}

} // namespace
