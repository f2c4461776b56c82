// The "Data Transfer/Live Tracking" page driven through the Preferences sheet
// by keyboard: what it shows, stores and refuses, and its device buttons.
#include "prefs/pages/PrefDevice.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/ColorPickerCB.h"
#include "devices/search/DeviceSearch.h"
#include "devices/tables/GarminTables.h"
#include "platform/serial/SerialDevices.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/devices/link/FakeUsbTransport.h"
#include "support/devices/link/ScriptedGarmin.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using qttest::Type;
using TreePropSheet::CTreePropSheet;

namespace {

// The tests open the sheet at one page, let an action play the user in the modal loop, and then
// compare the settings copy and the recorded message boxes. SetUp diverts each device search: a
// hook on the request counts it and replaces the port list and the USB transport, so the machine's
// own devices play no part. Port paths and the hook are global state, set before the sheet is used
// and put back in TearDown. Several controls occur twice on the page under the same name, once for
// data transfer and once for live tracking, so the helpers take an index, 0 for the first and 1
// for the second.
constexpr int DevicePage = 11;

// No Garmin on USB.
std::unique_ptr<UsbTransport> NoUsb()
{
    // Static because the transport is given its address and lives on after this function has
    // returned.
    static kvtest::FakeUsbTransport::Log log;
    auto transport = std::make_unique<kvtest::FakeUsbTransport>(64, &log);
    // Opening fails, which a search sees as no device being present.
    transport->failOpen = true;
    return transport;
}

class PrefDeviceTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Searches see the ports 1 and 2 and no USB device; port 1 has no device.
        SetSerialPortPath(1, "/nonexistent/port1");
        // The lambda holds this, so it must not stay installed after the fixture is gone. The
        // preparer it replaces is kept for TearDown to restore.
        previous = CPrefDevice::SetRequestPreparer([this](DeviceSearchRequest& request) {
            // Counted before the search itself, so a button that refuses to search leaves the
            // number unchanged.
            ++searches;
            // A fixed list, so a search does not depend on the serial ports of the machine that
            // runs the tests.
            request.listPorts = [] { return std::vector<int>{1, 2}; };
            request.usbTransport = NoUsb;
        });
    }
    void TearDown() override
    {
        CPrefDevice::SetRequestPreparer(previous);
        ClearSerialPortPaths();
    }

    // Runs the sheet modally on the copy at the device page; the action plays
    // the user. Message boxes are answered OK and recorded.
    bool Run(const std::function<void()>& action)
    {
        qttest::MessageBoxCapture capture;
        sheet = MakePreferencesSheet(nullptr, copy, DevicePage, context);
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        // The full requests are kept for tests of caption and icon; boxes repeats just the texts
        // for short comparisons. Both hold the latest run only.
        shown = capture.shown;
        boxes.clear();
        for (const MessageBoxRequest& box : shown)
            boxes.push_back(box.text);
        return ok;
    }

    // Follows the active page, so the helpers search whatever page the sheet is showing at that
    // moment.
    CPrefPage& Page() { return *sheet->GetPage(sheet->GetActiveIndex()); }

    template <class T>
    T* Find(const char* name, int nth = 0)
    {
        for (T* control : Page().findChildren<T*>()) {
            // nth-- is reached only when the name fits, so other controls do not use up the count.
            // Find<QRadioButton>("Garmin (COM)", 1) passes over the data transfer button and
            // returns the one for live tracking.
            if (control->accessibleName() == QString::fromUtf8(name) && nth-- == 0)
                return control;
        }
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }
    // The edit field with that name: a line edit or an editable combo box's.
    QLineEdit* Field(const char* name, int nth = 0)
    {
        // Looks through plain widgets, since the name may belong to a line edit or to a combo box
        // around one.
        for (QWidget* control : Page().findChildren<QWidget*>()) {
            // With || the count goes down only when the names are equal. For nth = 1 the first
            // match sees 1, is skipped and leaves 0, and the second is taken.
            if (control->accessibleName() != QString::fromUtf8(name) || nth-- != 0)
                continue;
            // A combo box that is not editable has no line edit, so the result is null for it.
            if (auto* combo = qobject_cast<QComboBox*>(control))
                return combo->lineEdit();
            return qobject_cast<QLineEdit*>(control);
        }
        ADD_FAILURE() << "no field " << name;
        return nullptr;
    }
    // The widget with the focus need not be the field itself. The line edit of an editable combo
    // box passes its focus on to the combo box, so a focus proxy in either direction counts, and
    // so does focus on the field's parent.
    bool HasFocus(QWidget* field)
    {
        QWidget* focus = sheet->focusWidget();
        return focus == field || (focus != nullptr && focus->focusProxy() == field) ||
               (field != nullptr && field->focusProxy() == focus) ||
               (focus != nullptr && field != nullptr && focus == field->parentWidget());
    }

    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }
    void PressCancel() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape); }
    // Changes the page through the tree, as a user would. The sheet may refuse, so callers have to
    // look at the active index afterwards.
    void GoTo(int index)
    {
        sheet->GetTree()->setFocus();
        sheet->GetTree()->setCurrentItem(sheet->FindTreeItemOfPage(index));
    }

    AppSettings copy;
    PrefSheetContext context;
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<MessageBoxRequest> shown;
    std::vector<std::wstring> boxes;
    // Counts over the whole test and is not reset by Run.
    int searches = 0;
    CPrefDevice::RequestPreparer previous;
};

TEST_F(PrefDeviceTest, ShowsTheSettingsAndStoresWhatTheUserTyped)
{
    copy.DeviceTrackShow = 7; // no entry: shown and stored as "always visible"
    // Set by way of the colour table, so the picker must find the entry again from the colour
    // value: index 3.
    copy.DeviceTrackColor = GetGarminColor(3).color;
    copy.NmeaTmgThreshold = 1.25;
    copy.NmeaBaudRate = 38400;
    copy.NmeaInterface = 2;
    ASSERT_TRUE(Run([&] {
        auto* show = Find<QComboBox>("Send track visibility");
        EXPECT_EQ(show->currentText(), QStringLiteral("always visible"));
        auto* colour = Find<CColorPickerCB>("Send track color");
        ASSERT_EQ(colour->count(), 17);
        for (int i = 0; i < 17; ++i) {
            EXPECT_EQ(colour->itemText(i).toStdWString(), GetGarminColor(i).name);
            EXPECT_EQ(colour->ColorAt(i), GetGarminColor(i).color);
        }
        EXPECT_EQ(colour->currentIndex(), 3);
        auto* baud = Find<QComboBox>("NMEA baud rate");
        EXPECT_EQ(baud->currentText(), QStringLiteral("38400"));
        EXPECT_GE(baud->findText(QStringLiteral("19200")), 0);
        // 19200 is offered and 19600 is not, which pins the spelling of the entry in the list.
        EXPECT_LT(baud->findText(QStringLiteral("19600")), 0);
        EXPECT_EQ(Field("TMG threshold [m/s]")->text(), QStringLiteral("1.25"));
        // The second button of that name belongs to live tracking and stands for the stored
        // interface value 2.
        EXPECT_TRUE(Find<QRadioButton>("Garmin (COM)", 1)->isChecked());

        // Red, by keyboard from the third entry on.
        colour->setFocus();
        // Seven steps, for i from 3 to 9, lead from entry 3 to entry 10.
        for (int i = 3; i < 10; ++i)
            QTest::keyClick(colour, Qt::Key_Down);
        // The field takes hexadecimal too: 0x2580 is 9600, the value expected in the copy.
        Type(Field("NMEA baud rate"), QStringLiteral("0x2580"));
        // An emptied threshold is accepted and stored as 0.0, while an emptied COM port is
        // refused.
        Type(Field("TMG threshold [m/s]"), QString());
        Type(Field("COM port", 1), QStringLiteral("7"));
        // Up and Down step within the spin range.
        QLineEdit* interval = Field("Interval [msec]");
        interval->setFocus();
        QTest::keyClick(interval, Qt::Key_Up);
        // The field starts at 500 and a key press changes it by 1.
        EXPECT_EQ(interval->text(), QStringLiteral("501"));
        Type(interval, QStringLiteral("60000"));
        QTest::keyClick(interval, Qt::Key_Up);
        // 60000 is the top of the range, so Up leaves it there.
        EXPECT_EQ(interval->text(), QStringLiteral("60000"));
        Type(interval, QStringLiteral("150"));
        QTest::keyClick(interval, Qt::Key_Down);
        // Typing 150 is possible though it lies below the range. The step then brings it to the
        // lower limit, 200, and not to 149.
        EXPECT_EQ(interval->text(), QStringLiteral("200"));
        // Live tracking has this choice; it is stored as interface 0 in place of the 2 set above.
        Click(Find<QRadioButton>("NMEA (COM)"));
        // Index 0 is the data transfer button, so this changes DeviceInterface and leaves the live
        // tracking choice made just before.
        Click(Find<QRadioButton>("Garmin (COM)"));
        Type(Field("Log folder"), QString()); // the log stays off
        PressOk();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>{});
    EXPECT_EQ(copy.DeviceTrackShow, 1);
    // The low byte of the colour value is red, so 0x0000FF is pure red and not blue.
    EXPECT_EQ(copy.DeviceTrackColor, 0x0000FFu);
    EXPECT_EQ(copy.NmeaBaudRate, 9600);
    EXPECT_EQ(copy.NmeaTmgThreshold, 0.0);
    EXPECT_EQ(copy.NmeaComPort, 7);
    EXPECT_EQ(copy.NmeaInterface, 0);
    EXPECT_EQ(copy.NmeaIntervalmsec, 200);
    EXPECT_EQ(copy.DeviceInterface, 0);
    EXPECT_FALSE(copy.NmeaEnableLog);
}

TEST_F(PrefDeviceTest, BadValuesKeepTheUserOnThePageWithTheFieldFocused)
{
    struct Case {
        const char* field;
        int nth;
        const char* text;
        std::wstring message;
    };
    // Besides plain wrong text the cases cover values that a number parser may let through: "nan"
    // and "inf", "1e999" beyond the range of a double, and 99999999999, too large for 32 bits.
    // Each must end in the page's message.
    const std::vector<Case> cases = {
        {"NMEA baud rate", 0, "9600x", L"Invalid NMEA baud rate."},
        {"NMEA baud rate", 0, "-4800", L"Invalid NMEA baud rate."},
        {"NMEA baud rate", 0, "99999999999", L"Invalid NMEA baud rate."},
        {"Interval [msec]", 0, "150", L"The sample interval must be at least 200ms."},
        {"Interval [msec]", 0, "2e3", L"Please enter an integer in 'Interval [msec]:'."},
        {"TMG threshold [m/s]", 0, "-0.5", L"Invalid TMG threshold value."},
        {"TMG threshold [m/s]", 0, "abc", L"Invalid TMG threshold value."},
        {"TMG threshold [m/s]", 0, "nan", L"Invalid TMG threshold value."},
        {"TMG threshold [m/s]", 0, "inf", L"Invalid TMG threshold value."},
        {"TMG threshold [m/s]", 0, "1e999", L"Invalid TMG threshold value."},
        {"COM port", 0, "abc", L"Please enter an integer in 'COM port:'."},
        {"COM port", 1, "", L"Please enter an integer in 'COM port:'."},
        {"COM port", 1, "0", L"Enter an integer between 1 and 255."},
    };
    for (const Case& c : cases) {
        // The cases share their expectations, so the trace names the field and text that failed.
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        const AppSettings before = copy;
        ASSERT_FALSE(Run([&] {
            QLineEdit* field = Field(c.field, c.nth);
            Type(field, QString::fromLatin1(c.text));
            PressOk();
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_TRUE(HasFocus(field));
            // Leaving for another page checks the input just as OK does, so the page stays where
            // it is.
            GoTo(0);
            EXPECT_EQ(sheet->GetActiveIndex(), DevicePage);
            PressCancel();
        }));
        // One box from OK and one from the attempt to change the page. Cancel adds none, as it
        // closes the sheet without checking the bad text.
        EXPECT_EQ(boxes, std::vector<std::wstring>(2, c.message));
        // Fatal, because the next line reads the first element.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(copy, before);
    }

    // A log without folder is refused; with a folder it is stored.
    ASSERT_FALSE(Run([&] {
        Click(Find<QCheckBox>("Log to folder (folder name required)"));
        PressOk();
        EXPECT_TRUE(HasFocus(Field("Log folder")));
        PressCancel();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>{
                         L"Live tracking log is enabled but the destination folder is not specified."});
    ASSERT_TRUE(Run([&] {
        // The run before was cancelled, so the box is unticked again and this click turns the log
        // on.
        Click(Find<QCheckBox>("Log to folder (folder name required)"));
        Type(Field("Log folder"), QStringLiteral("/tmp/tracks"));
        PressOk();
    }));
    EXPECT_TRUE(copy.NmeaEnableLog);
    EXPECT_EQ(copy.NmeaLogFolder, L"/tmp/tracks");
}

TEST_F(PrefDeviceTest, DefaultResetsEveryFieldOfThePageAndNothingElse)
{
    copy.DeviceComGps = 9;
    copy.DeviceInterface = 0;
    copy.DeviceTrackShow = 2;
    copy.DeviceTrackColor = 0x0000FF;
    copy.DeviceUsbStrict = true;
    copy.NmeaInterface = 2;
    copy.NmeaComPort = 4;
    copy.NmeaBaudRate = 38400;
    copy.NmeaIntervalmsec = 1000;
    copy.NmeaCenterCursor = true;
    copy.NmeaShowInfo = false;
    copy.NmeaEnableLog = true;
    copy.NmeaLogFolder = L"/tmp/log";
    copy.NmeaActive = true;
    copy.NmeaBacklightOn = false;
    copy.HomeLat = 47.0; // another page's value
    copy.NmeaTmgThreshold = 0.35;
    const AppSettings before = copy;

    // OK without changes keeps every value, the threshold's second decimal too.
    ASSERT_TRUE(Run([&] {
        // Both decimals have to be shown: a field rounded to one would change 0.35 on an OK
        // without any edit.
        EXPECT_EQ(Field("TMG threshold [m/s]")->text(), QStringLiteral("0.35"));
        PressOk();
    }));
    // Comparing the whole settings also catches a field of some other page being touched.
    EXPECT_EQ(copy, before);

    // Cancel after Default keeps everything.
    ASSERT_FALSE(Run([&] {
        Click(Find<QAbstractButton>("Default"));
        PressCancel();
    }));
    EXPECT_EQ(copy, before);

    ASSERT_TRUE(Run([&] {
        // Text that OK would refuse. Default replaces it, so the sheet can then be accepted.
        Type(Field("Interval [msec]"), QStringLiteral("abc")); // lost by Default
        Click(Find<QAbstractButton>("Default"));
        EXPECT_EQ(Field("TMG threshold [m/s]")->text(), QStringLiteral("0.0"));
        PressOk();
    }));
    AppSettings expected = DefaultAppSettings();
    EXPECT_EQ(copy.DeviceComGps, 1);
    EXPECT_EQ(copy.DeviceInterface, 1);
    EXPECT_EQ(copy.DeviceTrackShow, expected.DeviceTrackShow);
    // The colour, ports, baud rate and interval are pinned to literal values, while the fields
    // compared with expected follow DefaultAppSettings.
    EXPECT_EQ(copy.DeviceTrackColor, 0xFF000000u);
    EXPECT_EQ(copy.DeviceUsbStrict, expected.DeviceUsbStrict);
    EXPECT_EQ(copy.NmeaInterface, 0);
    EXPECT_EQ(copy.NmeaComPort, 1);
    EXPECT_EQ(copy.NmeaBaudRate, 4800);
    EXPECT_EQ(copy.NmeaIntervalmsec, 500);
    EXPECT_EQ(copy.NmeaCenterCursor, expected.NmeaCenterCursor);
    EXPECT_EQ(copy.NmeaShowInfo, expected.NmeaShowInfo);
    EXPECT_FALSE(copy.NmeaEnableLog);
    EXPECT_EQ(copy.NmeaLogFolder, L"");
    EXPECT_EQ(copy.NmeaTmgThreshold, 0.0);
    // Not the page's fields.
    EXPECT_TRUE(copy.NmeaActive);
    EXPECT_FALSE(copy.NmeaBacklightOn);
    EXPECT_EQ(copy.HomeLat, 47.0);
}

TEST_F(PrefDeviceTest, LiveTrackingButtonsOnlyRefuseWhileTheTrackerRuns)
{
    copy.NmeaActive = true;
    ASSERT_FALSE(Run([&] {
        // Index 1 takes the buttons of the live tracking part; the data transfer buttons have the
        // same names.
        Click(Find<QAbstractButton>("Search", 1));
        Click(Find<QAbstractButton>("Test", 1));
        PressCancel();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>(
                         2, L"This function is not available as long as the live tracker is active."));
    // Both clicks were refused before a request was made, so the hook never ran.
    EXPECT_EQ(searches, 0);

    // The transfer test still runs: nothing on port 1.
    ASSERT_FALSE(Run([&] {
        Click(Find<QRadioButton>("Garmin (COM)"));
        // SetUp gave port 1 a path that does not exist, so the test opens nothing and reports that
        // no device was found.
        Type(Field("COM port"), QStringLiteral("1"));
        Click(Find<QAbstractButton>("Test"));
        PressCancel();
    }));
    // Counts both runs of this test: none from the live tracking buttons, one from the transfer
    // test.
    EXPECT_EQ(searches, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"No suitable device found");
    EXPECT_EQ(shown[0].caption, L"Test Data Transfer");
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
}

TEST_F(PrefDeviceTest, SearchFindsTheGarminOnPortTwoAndTheSheetStoresIt)
{
    kvtest::ScriptedGarmin gps({{'L', 1}, {'A', 10}, {'A', 800}});
    gps.Start();
    // The device must be started first, as its path is then given to port 2. Port 1 keeps its dead
    // path, so the search has to pass over a failing port to get here.
    SetSerialPortPath(2, gps.Path());
    // Interface and port start with values other than the expected 0 and 2, so both must be set by
    // the search.
    copy.DeviceInterface = 1;
    copy.DeviceComGps = 5;
    ASSERT_TRUE(Run([&] {
        Click(Find<QAbstractButton>("Search"));
        EXPECT_TRUE(Find<QRadioButton>("Garmin (COM)")->isChecked());
        EXPECT_EQ(Field("COM port")->text(), QStringLiteral("2"));
        PressOk();
    }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Search Data Transfer Device");
    // rfind with position 0 can match only at the very start, which makes it a prefix test; the
    // port part after it is left open.
    EXPECT_EQ(shown[0].text.rfind(L"Found device on ", 0), 0u) << std::string(shown[0].text.begin(), shown[0].text.end());
    EXPECT_NE(shown[0].text.find(L"Scripted GPS 2.50"), std::wstring::npos);
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
    // Search only filled in the controls; it was OK that carried the found device into the copy.
    EXPECT_EQ(copy.DeviceInterface, 0);
    EXPECT_EQ(copy.DeviceComGps, 2);
}

} // namespace
