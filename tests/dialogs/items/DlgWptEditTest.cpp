// The point dialog driven by keyboard: what each field accepts and refuses
// (with its message, the focus and an untouched record), units, cleared
// fields, the changed-field answer, the symbol list and a position that may
// not be edited.
#include "dialogs/items/DlgWptEdit.h"

#include "geo/model/Waypoint.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Eleven low bits, 0x7FF = 2^11 - 1, as many as Row has entries. The multi-edit bit 0x8000 lies
// outside this mask and is added separately.
constexpr unsigned AllAllowed = 0x7FF;

// Row numbers as the dialog's getters take them, so the order has to match the dialog's. They are
// indexes and not the PointField bits: Elevation is 3 here, while the masks below use
// PointField::Elevation.
enum Row { Name, Comment, Position, Elevation, Symbol, DisplayMode, Time, HeartRate, Cadence, Power, Temperature };

// Replaces the text of a line edit as a user would: select all, type.
void Retype(QWidget* field, const QString& text)
{
    // Focus also decides where PressEnter sends its key and which field a refused value is
    // expected to return to.
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Deletes explicitly, because an empty text types no keys and would otherwise leave the old
    // content in place.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The result starts at -1, which is neither QDialog::Rejected (0) nor QDialog::Accepted (1).
struct Outcome {
    int result = -1;
    unsigned changed = 0;
};

// Runs the dialog modally; the action drives it and ends it (or it is
// rejected after the action).
Outcome RunDialog(Waypoint& record, unsigned allowed, int system, const std::function<void(CDlgWptEdit&)>& action,
            const std::wstring& title = L"Edit Waypoint")
{
    CDlgWptEdit dialog(nullptr, title, record, L"", L"", system, allowed, nullptr);
    // Has to exist before exec, which returns only after the dialog has closed. If the action
    // ended the dialog itself, its result stands; if not, the rejection supplies Rejected.
    qttest::WhenModalShown when([&](QDialog*) { action(dialog); }, qttest::WhenModalShown::Then::Reject);
    Outcome outcome;
    outcome.result = dialog.exec();
    // Read while the dialog still exists, since it is local to this function.
    outcome.changed = dialog.GetChangedFields();
    EXPECT_TRUE(when.Done());
    return outcome;
}

void PressEnter(CDlgWptEdit& dialog)
{
    // Enter goes to the focused field, as it would for a user, and to the dialog itself when no
    // child has the focus.
    QWidget* focus = dialog.focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &dialog, Qt::Key_Return);
}

Waypoint SamplePoint()
{
    Waypoint p;
    p.name = L"Hut";
    p.comment = L"one\ntwo";
    p.lat = 47.123456789;
    p.lon = 11.987654321;
    // Has more decimals than the field shows. If OK read the text back without an edit, the stored
    // value would move, and the comparison with SamplePoint would catch it.
    p.elevation = 1234.5678;
    p.time = 1'600'000'000;
    p.temperature = 12.345;
    p.symbol = 64;
    p.displayMode = 1;
    p.heartRate = 120;
    p.cadence = 80;
    p.power = 250;
    return p;
}

TEST(DlgWptEditTest, EachFieldAcceptsItsRangeAndRefusesTheRestWithItsMessage)
{
    // One typed text and what should come of it. A refused case needs no stored check, because
    // that function is called only for accepted ones.
    struct Case {
        Row row;
        const char* typed;
        const wchar_t* message; // null: accepted
        std::function<bool(const Waypoint&)> stored;
    };
    // Numbers are read from the start of the text, so "12abc" gives 12 and " -12.5 m" gives -12.5,
    // but "abc" has no number and is refused. The integer cases sit on the limits, such as 32767
    // and 32768 for power. "1e999" is too large for a double, and 30 February is not a date.
    const Case cases[] = {
        {HeartRate, "0", L"Invalid heartbeat value.\nExpected 1..255", nullptr},
        {HeartRate, "256", L"Invalid heartbeat value.\nExpected 1..255", nullptr},
        {HeartRate, "255", nullptr, [](const Waypoint& p) { return p.heartRate == 255; }},
        {HeartRate, "12abc", nullptr, [](const Waypoint& p) { return p.heartRate == 12; }},
        {HeartRate, "-3", L"Invalid heartbeat value.\nExpected 1..255", nullptr},
        {Cadence, "255", L"Invalid cadence value.\nExpected 0..254", nullptr},
        {Cadence, "0", nullptr, [](const Waypoint& p) { return p.cadence == 0; }},
        {Power, "32767", nullptr, [](const Waypoint& p) { return p.power == 32767; }},
        {Power, "32768", L"Invalid power value.\nExpected 0..32767", nullptr},
        {Elevation, "nan", L"Invalid elevation value.", nullptr},
        {Elevation, "inf", L"Invalid elevation value.", nullptr},
        {Elevation, "1e999", L"Invalid elevation value.", nullptr},
        {Elevation, "abc", L"Invalid elevation value.", nullptr},
        {Elevation, " -12.5 m", nullptr, [](const Waypoint& p) { return p.elevation == -12.5; }},
        {Temperature, "nan", L"Invalid temperature value.", nullptr},
        {Temperature, "21.5", nullptr, [](const Waypoint& p) { return p.temperature == 21.5; }},
        {Position, "north", L"Invalid position value.", nullptr},
        {Position, "48.5, 9.25", nullptr, [](const Waypoint& p) { return p.lat == 48.5 && p.lon == 9.25; }},
        {Time, "2024-02-30 10:00:00", nullptr, nullptr}, // message checked by its first line below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("row ") + std::to_string(c.row) + " typed '" + c.typed + "'");
        const Waypoint original = SamplePoint();
        Waypoint record = original;
        // Created before the dialog runs so that it catches the message raised inside exec. A new
        // one for each case keeps the count at one.
        qttest::MessageBoxCapture boxes;
        bool stayedOpen = false;
        QWidget* focusAfter = nullptr;
        QWidget* field = nullptr;
        const Outcome outcome = RunDialog(record, AllAllowed, 0, [&](CDlgWptEdit& dialog) {
            field = dialog.GetFieldControl(c.row);
            Retype(field, QString::fromLatin1(c.typed));
            PressEnter(dialog);
            // Taken inside the action, because the dialog is closed by the time RunDialog returns.
            stayedOpen = dialog.isVisible();
            focusAfter = dialog.focusWidget();
        });
        // The time case has no message in the table but is a refusal too, so its row has to be
        // named here.
        const bool refused = c.message != nullptr || c.row == Time;
        if (refused) {
            // An assertion, as the lines below index the first box.
            ASSERT_EQ(boxes.shown.size(), 1u);
            // The time message is compared only up to its first line break. Without a break, find
            // returns npos and substr yields the whole text.
            if (c.message != nullptr)
                EXPECT_EQ(boxes.shown[0].text, c.message);
            else
                EXPECT_EQ(boxes.shown[0].text.substr(0, boxes.shown[0].text.find(L'\n')), L"Invalid time format.");
            EXPECT_EQ(boxes.shown[0].caption, L"Edit Waypoint");
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(focusAfter, field);
            // The refusal itself gives no result. Rejected comes from the helper closing the
            // dialog that stayed open.
            EXPECT_EQ(outcome.result, QDialog::Rejected);
            EXPECT_TRUE(record == original) << "the record is untouched";
        } else {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(outcome.result, QDialog::Accepted);
            // One edited field is enough to report all of them when a single point is edited.
            EXPECT_EQ(outcome.changed, CDlgWptEdit::AllFields);
            EXPECT_TRUE(c.stored(record));
            EXPECT_EQ(record.name, original.name) << "other fields keep their values";
        }
    }
}

TEST(DlgWptEditTest, ImperialUnitsShowAndReadFeetAndFahrenheit)
{
    Waypoint record;
    record.elevation = 100.0;
    record.temperature = 0.0;
    QString elevationLabel;
    QString temperatureLabel;
    QString shownElevation;
    QString shownTemperature;
    // System 1 selects feet and Fahrenheit; the other tests pass 0 and get metres and Celsius. The
    // record itself stays metric in both.
    const Outcome outcome = RunDialog(record, AllAllowed, 1, [&](CDlgWptEdit& dialog) {
        // The ampersand marks the shortcut letter in a label and is not part of the visible text.
        elevationLabel = dialog.GetFieldLabel(Elevation)->text().remove(QLatin1Char('&'));
        temperatureLabel = dialog.GetFieldLabel(Temperature)->text().remove(QLatin1Char('&'));
        shownElevation = static_cast<QLineEdit*>(dialog.GetFieldControl(Elevation))->text();
        shownTemperature = static_cast<QLineEdit*>(dialog.GetFieldControl(Temperature))->text();
        Retype(dialog.GetFieldControl(Elevation), QStringLiteral("1000"));
        Retype(dialog.GetFieldControl(Temperature), QStringLiteral("50"));
        PressEnter(dialog);
    });
    EXPECT_EQ(elevationLabel, QStringLiteral("Elevation [ft]"));
    EXPECT_EQ(temperatureLabel, QStringLiteral("Temperature [\u00B0F]"));
    // 100 m x 3.28084 = 328.084, shown with one decimal as 328.1, and 0 degrees Celsius gives
    // 32.0.
    EXPECT_EQ(shownElevation, QStringLiteral("328.1"));
    EXPECT_EQ(shownTemperature, QStringLiteral("32.0"));
    ASSERT_EQ(outcome.result, QDialog::Accepted);
    // 1000 ft comes back as about 304.8 m, and (50 - 32) / 1.8 = 10 degrees. The divisor is
    // written in full because the comparison allows only a few units in the last place.
    EXPECT_DOUBLE_EQ(record.elevation, 1000 / 3.2808398950131235);
    EXPECT_DOUBLE_EQ(record.temperature, 10.0);
}

TEST(DlgWptEditTest, ClearedFieldsGiveTheirNoneValues)
{
    Waypoint record = SamplePoint();
    const Outcome outcome = RunDialog(record, AllAllowed, 0, [&](CDlgWptEdit& dialog) {
        // These rows may be left empty. Retype with an empty text only deletes, and Enter must
        // then be accepted without a message.
        for (Row row : {Time, HeartRate, Cadence, Power, Elevation, Temperature})
            Retype(dialog.GetFieldControl(row), QString());
        PressEnter(dialog);
    });
    ASSERT_EQ(outcome.result, QDialog::Accepted);
    EXPECT_EQ(record.time, 0);
    // Heart rate can use 0 for "none" because typing 0 is refused. For cadence 0 is a valid
    // reading, so its empty value has to be -1.
    EXPECT_EQ(record.heartRate, 0);
    EXPECT_EQ(record.cadence, -1);
    EXPECT_EQ(record.power, -1);
    EXPECT_EQ(record.elevation, NoValue);
    EXPECT_EQ(record.temperature, NoValue);
}

TEST(DlgWptEditTest, ChangedFieldsTellWhetherAnythingChanged)
{
    // Nothing edited: 0, and the rounded texts do not move the point.
    Waypoint record = SamplePoint();
    // Enter alone, with a record whose values are finer than the texts shown, so a change reported
    // here would come from rounding.
    Outcome outcome = RunDialog(record, AllAllowed, 0, [&](CDlgWptEdit& dialog) { PressEnter(dialog); });
    EXPECT_EQ(outcome.result, QDialog::Accepted);
    EXPECT_EQ(outcome.changed, 0u);
    EXPECT_TRUE(record == SamplePoint());

    // One edit: every field bit; a comment with CR LF goes back with LF.
    record.comment = L"one\r\ntwo";
    outcome = RunDialog(record, AllAllowed, 0, [&](CDlgWptEdit& dialog) {
        Retype(dialog.GetFieldControl(Name), QStringLiteral("Summit"));
        PressEnter(dialog);
    });
    // Only the name was typed, yet all twelve low bits are set: for one point the answer says that
    // something changed, not what.
    EXPECT_EQ(outcome.changed, 0xFFFu);
    EXPECT_EQ(record.name, L"Summit");
    EXPECT_EQ(record.comment, L"one\ntwo") << "stored with LF line ends";

    // Several points with no box ticked: the multi-edit bit alone.
    record = SamplePoint();
    // With this bit each field gets a box, and the field stays disabled until its box is ticked.
    outcome = RunDialog(record, AllAllowed | CDlgWptEdit::MultiEdit, 0, [&](CDlgWptEdit& dialog) {
        EXPECT_TRUE(dialog.GetCheckBox(Elevation)->isVisible());
        EXPECT_FALSE(dialog.GetFieldControl(Elevation)->isEnabled());
        PressEnter(dialog);
    });
    EXPECT_EQ(outcome.changed, 0x8000u);

    // A ticked box enables its field and reports it.
    outcome = RunDialog(record, AllAllowed | CDlgWptEdit::MultiEdit, 0, [&](CDlgWptEdit& dialog) {
        dialog.GetCheckBox(Elevation)->setFocus();
        // The box has to be ticked before Retype, since a disabled field takes no typing.
        QTest::keyClick(dialog.GetCheckBox(Elevation), Qt::Key_Space);
        EXPECT_TRUE(dialog.GetFieldControl(Elevation)->isEnabled());
        Retype(dialog.GetFieldControl(Elevation), QStringLiteral("500"));
        PressEnter(dialog);
    });
    // Unlike the single-point answer, this one names just the ticked field beside the multi-edit
    // bit, so a caller can tell which values to apply.
    EXPECT_EQ(outcome.changed, 0x8000u | PointField::Elevation);
    EXPECT_EQ(record.elevation, 500.0);
}

TEST(DlgWptEditTest, TheSymbolListSelectsTheStoredSymbolOrNothing)
{
    struct Case {
        std::int16_t symbol;
        int item;
    };
    // The item is the symbol plus one, because item 0 stands for -1. Symbol 64 is item 65, and 220
    // is item 221, the last of 222. Symbols 221 and 500 lie past the end and select nothing.
    for (const Case& c : {Case{64, 65}, Case{-1, 0}, Case{500, -1}, Case{220, 221}, Case{221, -1}}) {
        SCOPED_TRACE(c.symbol);
        Waypoint record = SamplePoint();
        record.symbol = c.symbol;
        int item = -2;
        int count = 0;
        QSize icon;
        const Outcome outcome = RunDialog(record, AllAllowed, 0, [&](CDlgWptEdit& dialog) {
            item = dialog.GetSymbolList()->currentIndex();
            count = dialog.GetSymbolList()->count();
            // Asks for more room than the icon has; actualSize does not scale up, so it returns
            // the icon's own size. Item 1 belongs to symbol 0.
            icon = dialog.GetSymbolList()->itemIcon(1).actualSize(QSize(64, 64));
            PressEnter(dialog);
        });
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(count, 222);
        EXPECT_EQ(icon, QSize(24, 24));
        // This matters most for 221 and 500, where OK with no selection must not overwrite the
        // symbol with an index.
        EXPECT_EQ(record.symbol, c.symbol) << "OK keeps the stored symbol";
        EXPECT_EQ(outcome.changed, 0u);
    }
}

TEST(DlgWptEditTest, APositionThatMayNotBeEditedStaysEmptyDisabledAndKept)
{
    Waypoint record = SamplePoint();
    // Takes away the position bit alone, so the other fields can still be edited.
    const unsigned allowed = AllAllowed & ~PointField::Position;
    // Both variables start with the opposite of what is expected, so an action that did not run
    // cannot pass.
    QString text = QStringLiteral("not read");
    bool enabled = true;
    const Outcome outcome = RunDialog(record, allowed, 0, [&](CDlgWptEdit& dialog) {
        auto* position = static_cast<QLineEdit*>(dialog.GetFieldControl(Position));
        text = position->text();
        enabled = position->isEnabled();
        // An edit elsewhere gives OK something to write, which puts the position at risk: its
        // empty text must be neither refused nor stored.
        Retype(dialog.GetFieldControl(Name), QStringLiteral("Moved?"));
        PressEnter(dialog);
    });
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(enabled);
    ASSERT_EQ(outcome.result, QDialog::Accepted);
    // Compared exactly, since coordinates that had passed through a text could differ in the last
    // digits.
    EXPECT_EQ(record.lat, SamplePoint().lat);
    EXPECT_EQ(record.lon, SamplePoint().lon);
}

} // namespace
