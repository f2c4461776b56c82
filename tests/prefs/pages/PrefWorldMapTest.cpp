// The "World Map" page driven by keyboard: the projection test and its
// messages, the presets, the swap and copy buttons and what OK stores.
#include "prefs/pages/PrefWorldMap.h"

#include "app/settings/AppSettings.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <proj.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using qttest::Type;
using TreePropSheet::CTreePropSheet;

namespace {

constexpr int WorldMapPage = 3;
// The order matters: the test cases list their four range texts in the same order and are matched
// to the fields by index.
const char* const RangeNames[4] = {"Longitude min", "Longitude max", "Latitude min", "Latitude max"};

// What a group shows: preset, parameters, the four range fields, the two boxes.
struct GroupFields {
    int preset = 0;
    QString parameters;
    QStringList range;
    bool shorelines = false;
    bool graticule = false;
    bool operator==(const GroupFields&) const = default;
};

// What the preview shows.
struct PreviewState {
    QString view;
    double lonMin = 0.0;
    double lonMax = 0.0;
    double latMin = 0.0;
    double latMax = 0.0;
    bool graticule = false;
    bool operator==(const PreviewState&) const = default;
};

// As on the other pages, copy goes into the sheet and comes back changed by OK. Several runs in
// one test share it.
class PrefWorldMapTest : public ::testing::Test {
public:
    bool Run(const std::function<void()>& action)
    {
        // It has to be in place before exec, and its records are copied out below because it ends
        // with this function.
        qttest::MessageBoxCapture capture;
        sheet = MakePreferencesSheet(nullptr, copy, WorldMapPage, context);
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        boxes.clear();
        captions.clear();
        for (const MessageBoxRequest& box : capture.shown) {
            boxes.push_back(box.text);
            captions.push_back(box.caption);
        }
        return ok;
    }

    CPrefWorldMap& Page() { return static_cast<CPrefWorldMap&>(*sheet->GetPage(WorldMapPage)); }

    QGroupBox* Group(int which)
    {
        // Both groups contain controls with the same accessible names, so a control is found
        // through its group. The ampersand marks the shortcut key and is part of the title Qt
        // returns.
        const QString title = which == 0 ? QStringLiteral("&Main view projection") : QStringLiteral("&Overview projection");
        for (QGroupBox* group : Page().findChildren<QGroupBox*>()) {
            if (group->title() == title)
                return group;
        }
        ADD_FAILURE() << "no group " << which;
        return nullptr;
    }

    template <class T>
    T* Find(QWidget* parent, const char* name)
    {
        // The parent decides the scope: a group for its own fields, the page for the Switch and
        // copy buttons that serve both groups.
        for (T* control : parent->findChildren<T*>()) {
            if (control->accessibleName() == QString::fromUtf8(name))
                return control;
        }
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }
    QLineEdit* Field(int which, const char* name) { return Find<QLineEdit>(Group(which), name); }
    QComboBox* Presets(int which) { return Find<QComboBox>(Group(which), "Projection preset"); }
    QAbstractButton* TestButton(int which) { return Find<QAbstractButton>(Group(which), "Test"); }

    GroupFields Fields(int which)
    {
        // Reads the widgets and not the settings, so it shows values that are typed but not yet
        // stored.
        GroupFields fields;
        fields.preset = Presets(which)->currentIndex();
        fields.parameters = Field(which, "Parameters")->text();
        for (const char* name : RangeNames)
            fields.range << Field(which, name)->text();
        fields.shorelines = Find<QCheckBox>(Group(which), "Shorelines")->isChecked();
        fields.graticule = Find<QCheckBox>(Group(which), "Graticule")->isChecked();
        return fields;
    }

    PreviewState Preview()
    {
        CWorldMapCtrl* preview = Page().GetPreview();
        const ProjPlaneRange range = preview->GetMapServer()->GetRange();
        return {preview->GetViewState(), range.lonMin,    range.lonMax,
                range.latMin,            range.latMax, preview->GetMapServer()->IsGraticuleShown()};
    }

    void ChoosePreset(int which, int index)
    {
        QComboBox* list = Presets(which);
        list->setFocus();
        // Home gives a fixed start, so the index equals the number of Down keys. The list passes
        // through the presets in between on its way.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }
    void PressCancel() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape); }

    AppSettings copy;
    PrefSheetContext context;
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<std::wstring> boxes;
    std::vector<std::wstring> captions;
};

// PROJ's own error number and text for parameters it refuses.
std::wstring ProjRefusal(std::vector<const char*> arguments)
{
    // A context of its own keeps this error apart from that of the page.
    PJ_CONTEXT* context = proj_context_create();
    std::vector<char*> argv;
    // proj_create_argv takes pointers to non-const characters, hence the cast.
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    PJ* projection = proj_create_argv(context, static_cast<int>(argv.size()), argv.data());
    // Null is the expected result, so there is no projection to destroy.
    EXPECT_EQ(projection, nullptr);
    const int error = proj_context_errno(context);
    EXPECT_NE(error, 0);
    // Copied into a string before the context is destroyed, since the text PROJ returns must not
    // be used after that.
    const std::string text = proj_context_errno_string(context, error);
    proj_context_destroy(context);
    return L"Error " + std::to_wstring(error) + L": " + std::wstring(text.begin(), text.end()) + L".";
}

// Each case fills the main view group, presses Test and cancels. The ranges are checked before
// PROJ is asked, and equal limits are refused just like reversed ones.
TEST_F(PrefWorldMapTest, TheTestReportsRangesFirstThenWhatProjSays)
{
    const std::wstring failed = L"Projection parameter test failed.\n\n";
    const struct {
        const char* parameters;
        const char* range[4];
        std::wstring message;
    } cases[] = {
        // Equal longitudes with a wrong latitude range too: the longitudes are named.
        {"+proj=merc", {"10", "10", "50", "-50"}, L"Range: Maximum longitude value is less or equal than minimum."},
        {"+proj=merc", {"10", "9.5", "0", "1"}, L"Range: Maximum longitude value is less or equal than minimum."},
        {"+proj=merc", {"-10", "10", "50", "50"}, L"Range: Maximum latitude value is less or equal than minimum."},
        {"+proj=foo", {"-180", "180", "-90", "90"}, failed + ProjRefusal({"proj=foo"}) + L"\n\n\"+proj=foo\""},
        // PROJ gets the split arguments; the message quotes the text as typed.
        {"  +proj=merc   +ellps=foo ", {"-180", "180", "-90", "90"},
         failed + ProjRefusal({"proj=merc", "ellps=foo"}) + L"\n\n\"  +proj=merc   +ellps=foo \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        ASSERT_FALSE(Run([&] {
            // Taken inside the action because the preview exists only while the sheet does.
            const PreviewState before = Preview();
            Type(Field(0, "Parameters"), QString::fromLatin1(c.parameters));
            for (int i = 0; i < 4; ++i)
                Type(Field(0, RangeNames[i]), QString::fromLatin1(c.range[i]));
            Click(TestButton(0));
            // A failed test leaves the preview as it was.
            EXPECT_EQ(Preview(), before);
            PressCancel();
        }));
        // One box per test, even in the first case, where both ranges are wrong.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.message);
        EXPECT_EQ(captions[0], L"Parameter check");
    }
}

TEST_F(PrefWorldMapTest, APassedTestShowsTheProjectionInThePreview)
{
    ASSERT_TRUE(Run([&] {
        EXPECT_EQ(Preview().lonMin, -180.0);
        // The values go into the overview group, which shows that its Test button drives the same
        // preview as the one of the main view.
        Type(Field(1, "Parameters"), QStringLiteral("+proj=utm +ellps=WGS84 +over +lon_0=0"));
        Type(Field(1, "Longitude min"), QStringLiteral("-45"));
        Type(Field(1, "Longitude max"), QStringLiteral("45"));
        // The graticule is on when the page opens, so one click turns it off, and the preview
        // follows when Test is pressed.
        Click(Find<QCheckBox>(Group(1), "Graticule"));
        Click(TestButton(1));
        const PreviewState shown = Preview();
        EXPECT_EQ(shown.lonMin, -45.0);
        EXPECT_EQ(shown.lonMax, 45.0);
        EXPECT_FALSE(shown.graticule);
        PressOk();
    }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrefWorldMapTest, PresetsFillOnlyTheirGroupAndTheFirstRestoresTheStoredProjection)
{
    copy.WorldProj1.parameters = L"+proj=merc +ellps=WGS84 +over +lon_0=10";
    copy.WorldProj1.lonMin = -20.75;
    copy.WorldProj1.latMax = 60.5;
    copy.WorldProj1.graticule = false;
    copy.WorldProj2.parameters = L"+proj=ortho +ellps=WGS84 +over +lat_0=45 +lon_0=0";
    ASSERT_TRUE(Run([&] {
        EXPECT_EQ(Presets(0)->currentIndex(), 0);
        // The stored overview parameters match a preset, so entry 3 is selected. The main view's
        // centre at 10 degrees matches none, which leaves entry 0, the stored projection.
        EXPECT_EQ(Presets(1)->currentIndex(), 3);
        const GroupFields overview = Fields(1);
        ChoosePreset(0, 5); // UTM
        EXPECT_EQ(Field(0, "Parameters")->text(), QStringLiteral("+proj=utm +ellps=WGS84 +over +lon_0=0"));
        EXPECT_EQ(Field(0, "Longitude min")->text(), QStringLiteral("-45"));
        EXPECT_FALSE(Find<QCheckBox>(Group(0), "Graticule")->isChecked()); // the boxes stay
        // Choosing a preset runs the test as well, so the preview changes without a click on the
        // button.
        EXPECT_EQ(Preview().lonMin, -45.0);                                 // and it was tested
        EXPECT_EQ(Fields(1), overview);
        ChoosePreset(0, 0);
        EXPECT_EQ(Field(0, "Parameters")->text(), QStringLiteral("+proj=merc +ellps=WGS84 +over +lon_0=10"));
        // Going back to entry 0 cuts the fractions towards zero: -20.75 comes back as -20 and 60.5
        // as 60.
        EXPECT_EQ(Field(0, "Longitude min")->text(), QStringLiteral("-20"));
        EXPECT_EQ(Field(0, "Latitude max")->text(), QStringLiteral("60"));

        const GroupFields main = Fields(0);
        ChoosePreset(1, 7); // UPS south
        EXPECT_EQ(Field(1, "Latitude max")->text(), QStringLiteral("0"));
        // The second group is checked in the other direction too: its preset must leave the main
        // view as it is.
        EXPECT_EQ(Fields(0), main);
        PressOk();
    }));
    EXPECT_TRUE(boxes.empty());
    // OK stores the shortened value from the field, not the -20.75 the page was opened with.
    EXPECT_EQ(copy.WorldProj1.lonMin, -20.0);
    EXPECT_EQ(copy.WorldProj2.parameters, L"+proj=ups +ellps=WGS84 +lon_0=0 +south");
    EXPECT_EQ(copy.WorldProj2.latMin, -90.0);
    EXPECT_EQ(copy.WorldProj2.latMax, 0.0);
}

TEST_F(PrefWorldMapTest, SwitchAndCopyMoveBothGroupsButNotThePreview)
{
    copy.WorldProj1.parameters = L"+proj=merc +ellps=WGS84 +over +lon_0=0";
    copy.WorldProj1.latMin = -80.0;
    copy.WorldProj1.latMax = 80.0;
    copy.WorldProj2.parameters = L"+proj=ortho +ellps=WGS84 +over +lat_0=45 +lon_0=0";
    copy.WorldProj2.shorelines = false;
    ASSERT_TRUE(Run([&] {
        // Typed values not yet tested move along too.
        Type(Field(1, "Longitude max"), QStringLiteral("170.5"));
        const GroupFields main = Fields(0);
        const GroupFields overview = Fields(1);
        // If both groups were equal, a swap that does nothing would pass the checks below.
        ASSERT_NE(main, overview);
        const PreviewState preview = Preview();
        QAbstractButton* switchButton = Find<QAbstractButton>(&Page(), "Switch");
        Click(switchButton);
        // The comparison includes the preset entry and the two boxes, so these have to move along
        // with the texts.
        EXPECT_EQ(Fields(0), overview);
        EXPECT_EQ(Fields(1), main);
        EXPECT_EQ(Preview(), preview);
        Click(switchButton);
        EXPECT_EQ(Fields(0), main);
        EXPECT_EQ(Fields(1), overview);

        // Copy up writes the overview into the main view, and Copy down goes the other way.
        Click(Find<QAbstractButton>(&Page(), "Copy up"));
        EXPECT_EQ(Fields(0), overview);
        EXPECT_EQ(Fields(1), overview);
        EXPECT_EQ(Preview(), preview);
        Type(Field(0, "Parameters"), QStringLiteral("+proj=moll +ellps=WGS84 +over +lon_0=0"));
        Click(Find<QAbstractButton>(&Page(), "Copy down"));
        EXPECT_EQ(Field(1, "Parameters")->text(), QStringLiteral("+proj=moll +ellps=WGS84 +over +lon_0=0"));
        EXPECT_EQ(Preview(), preview);
        PressOk();
    }));
    EXPECT_EQ(copy.WorldProj1, copy.WorldProj2);
    // The value typed into the overview reached the main view with its fraction, so copying does
    // not cut it as the first preset does.
    EXPECT_EQ(copy.WorldProj1.lonMax, 170.5);
    EXPECT_FALSE(copy.WorldProj1.shorelines);
}

// No test is started here: OK takes the parameters as text and does not ask PROJ about them. The
// range limits only have to be numbers.
TEST_F(PrefWorldMapTest, OkStoresBothProjectionsEvenWhenTheTestFails)
{
    ASSERT_TRUE(Run([&] {
        Type(Field(0, "Parameters"), QStringLiteral("+proj=foo"));
        Type(Field(0, "Latitude min"), QStringLiteral("-60.25"));
        Click(Find<QCheckBox>(Group(0), "Shorelines"));
        Type(Field(1, "Longitude min"), QStringLiteral("-90"));
        PressOk();
    }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(copy.WorldProj1.parameters, L"+proj=foo");
    EXPECT_EQ(copy.WorldProj1.latMin, -60.25);
    EXPECT_FALSE(copy.WorldProj1.shorelines);
    EXPECT_EQ(copy.WorldProj2.lonMin, -90.0);
    // The overview parameters were not touched and stay at the default, which shows that the two
    // groups are stored separately.
    EXPECT_EQ(copy.WorldProj2.parameters, WorldProjection().parameters);
}

TEST_F(PrefWorldMapTest, ARangeThatIsNoNumberKeepsTheUserOnThePage)
{
    // Besides words such as nan, this covers a number too large for a double, a decimal comma and
    // an empty field.
    for (const char* text : {"nan", "inf", "-1e999", "12,5", ""}) {
        SCOPED_TRACE(text);
        const AppSettings before = copy;
        ASSERT_FALSE(Run([&] {
            QLineEdit* field = Field(1, "Latitude max");
            Type(field, QString::fromLatin1(text));
            PressOk();
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->focusWidget(), field);
            // Neither switching nor copying runs on a bad field.
            Click(Find<QAbstractButton>(&Page(), "Switch"));
            // The other group still shows its own 90, so the refused swap did not move half of the
            // values.
            EXPECT_EQ(Field(0, "Latitude max")->text(), QStringLiteral("90"));
            PressCancel();
        }));
        // The refused OK shows one box and the refused Switch the other.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], L"Please enter a number in 'Latitude max'.");
        EXPECT_EQ(copy, before);
    }
}

} // namespace
