/*
 * Tests how the texts typed for a time plan become settings and a summary, or a refusal reported
 * through the user interface. RecordingUi stands in for the dialogs and keeps each message, so a
 * test can count and compare them after ReadTimePlannerSettings returns.
 */
#include "tourtools/core/TimePlannerFields.h"

#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct RecordingUi : ITimePlannerUi {
    std::vector<std::wstring> messages;
    bool answer = false;
    void ShowError(const std::wstring& text) override { messages.push_back(text); }
    void ReportField(const wchar_t* format, PlannerField field) override
    {
        // The field number is added to the format, so a recorded message also tells which field
        // was reported.
        messages.push_back(std::wstring(format) + L" #" + std::to_wstring(static_cast<int>(field)));
    }
    bool AskOkCancel(const std::wstring& text) override
    {
        messages.push_back(text);
        return answer;
    }
};

TEST(TimePlannerFieldsTest, TimeValuesReadAsDurationOrSecondsIntoTheSummary)
{
    ProjectContent project;
    auto route = std::make_unique<Route>();
    for (int i = 0; i < 3; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lon = i * 0.01;
        route->Append(std::move(point));
    }
    // The item refers to the route, which stays owned by the local pointer and must outlive the
    // loop below.
    const MetaItem item = MetaItem::OfRoute(route.get());
    // A duration and plain seconds give the same 300 seconds, but the summary repeats the text as
    // typed: 0:05:00 stays, while 300 loses its spaces and gets an s. An empty period leaves out
    // the line by Time.
    struct Case {
        const wchar_t* pause;
        const wchar_t* period;
        double seconds;
        const wchar_t* summary; // null: refused
    } cases[] = {
        {L"0:05:00", L"", 300.0, L"5 km/h\nPeriodic Rest\n   Pause Time: 0:05:00\n"},
        {L" 300 ", L"1:00:00", 300.0, L"5 km/h\nPeriodic Rest\n   Pause Time: 300 s\n   by Time: 1:00:00\n"},
        {L"-1", L"", 0.0, nullptr},
        {L"nan", L"", 0.0, nullptr},
        {L"30", L"inf", 0.0, nullptr},
    };
    for (const Case& c : cases) {
        TimePlannerFields fields;
        fields.averageSpeed = L"5";
        fields.speedUnit = 1;
        fields.periodic = 1;
        fields.periodicPause = c.pause;
        fields.periodicDistance = L"";
        fields.periodicTime = c.period;
        RecordingUi ui;
        TimePlannerAnswer answer;
        const bool read = ReadTimePlannerSettings(item, fields, nullptr, ui, answer);
        EXPECT_EQ(read, c.summary != nullptr) << c.pause;
        if (c.summary != nullptr) {
            EXPECT_EQ(answer.settings.summary, c.summary);
            EXPECT_DOUBLE_EQ(answer.settings.restPause, c.seconds);
            EXPECT_TRUE(answer.settings.periodicRests);
            // The empty distance field counts as no distance and is not refused.
            EXPECT_DOUBLE_EQ(answer.settings.restDistance, 0.0);
        } else {
            // Reading stops with one message per refusal.
            EXPECT_EQ(ui.messages.size(), 1u) << c.pause;
        }
    }
    // Another kind of item is refused by name.
    auto hut = std::make_unique<Waypoint>();
    hut->name = L"Hut";
    project.waypoints.Append(std::move(hut));
    RecordingUi ui;
    TimePlannerAnswer answer;
    EXPECT_FALSE(ReadTimePlannerSettings(MetaItem::OfPoint(project.waypoints[0]), TimePlannerFields{}, nullptr, ui,
                                         answer));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], L"Unable to process 'Hut' - wrong item type.");
}

} // namespace
