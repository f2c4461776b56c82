// The time tools of the document: shifting time stamps by a typed offset and
// running the time planner.

#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/core/CmdElevation.h"
#include "app/core/CmdMacro.h"
#include "app/core/CmdTimePlanner.h"
#include "app/core/CmdTimeStampOffset.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/ToolDialogs.h"

#include <boost/regex.hpp>

#include <memory>

namespace {

const wchar_t* const OffsetPrompt = L"Please insert the time offset (+-dd hh:mm:ss)";
const wchar_t* const OffsetDefault = L"+0 00:00:00";
const wchar_t* const OffsetSection = L"Appearance\\DlgTimeStampCorrection";
const wchar_t* const OffsetFormatMessage =
    L"The input does not match the expected format [+-ddd hh:mm:ss].\n"
    L"Example: '-1 00:10:00' reduces time stamps by 1 day and 10 minutes";

// Builds the number digit by digit without any check of its own. It relies on the pattern to admit
// only digits, at most nine of them, so the value stays below 1,000,000,000.
std::int64_t GroupValue(const boost::wsmatch& match, int group)
{
    std::int64_t value = 0;
    for (wchar_t c : match.str(group))
        value = value * 10 + (c - L'0');
    return value;
}

} // namespace

// "[+|-] days hours:mm:ss" as seconds: 1 to 9 digits of days and of hours
// (hours are not limited to 23), minutes and seconds 00 to 59.
bool ParseTimeOffsetText(const std::wstring& text, std::int64_t& seconds)
{
    // The whole text has to match, so blanks before the sign or after the seconds are refused.
    // Blanks between sign and days are optional, but at least one must part days from hours.
    static const boost::wregex pattern(L"([+-]?) *([0-9]{1,9}) +([0-9]{1,9}):([0-5][0-9]):([0-5][0-9])");
    boost::wsmatch match;
    if (!boost::regex_match(text, match, pattern))
        return false;
    // "-1 00:10:00" gives 86400 + 0 + 600 + 0 = 87000 and, with the sign applied to the whole sum,
    // -87000. Even nine digits of days and hours stay near 9 * 10^13, far inside 64 bits.
    const std::int64_t value = GroupValue(match, 2) * 86400 + GroupValue(match, 3) * 3600 +
                               GroupValue(match, 4) * 60 + GroupValue(match, 5);
    seconds = match.str(1) == L"-" ? -value : value;
    return true;
}

bool CAppDoc::CorrectTimestamps(const ItemPointSelections& selection)
{
    // A view may still name an element that has left the project; a step on
    // it would change what the history holds.
    if (!AllInProject(selection, m_project))
        return false;
    const std::wstring name = CommandName(CmdId::ProjectTimestampCorrection);
    // An empty string means the text is accepted; anything else is the message for the user.
    const IDocUi::InputCheck check = [](const std::wstring& text) {
        std::int64_t seconds = 0;
        return ParseTimeOffsetText(text, seconds) ? std::wstring() : std::wstring(OffsetFormatMessage);
    };
    std::wstring text;
    if (!m_ui.PromptInput(name, OffsetPrompt, OffsetDefault, check, OffsetSection, text))
        return false;
    std::int64_t offset = 0;
    // Parsed a second time because the check only judges the text and drops the seconds it found.
    if (!ParseTimeOffsetText(text, offset))
        return false;
    // One macro holds a step for each entry, so the whole correction goes through Run as a single
    // command.
    auto macro = std::make_unique<CmdMacro>(name);
    for (const ItemPointSelection& entry : selection)
        macro->Add(std::make_unique<CmdTimeStampOffset>(EmptyCmdName(), this, entry.item, entry.indices, offset));
    return Run(std::move(macro));
}

bool CAppDoc::RunTimePlanner(const MetaItem& target)
{
    if ((target.kind != MetaItemKind::Route && target.kind != MetaItemKind::Track &&
         target.kind != MetaItemKind::TrackSegment) ||
        !target.IsInProject(m_project))
        return false;
    TimePlannerAnswer answer;
    if (!m_dialogs.Get<IToolDialogs>().PromptTimePlanner(target, answer))
        return false;
    auto macro = std::make_unique<CmdMacro>(CommandName(CmdId::ProjectTimePlanner));
    if (answer.obtainElevations) {
        // Obtaining and then smoothing the elevations are queued ahead of the planner step, so the
        // order of the Add calls matters. The range covers all children of the target.
        macro->Add(std::make_unique<CmdObtainElevation>(EmptyCmdName(), this, *this, target,
                                                        IndexSet::FromRange(0, target.GetChildCount())));
        macro->Add(std::make_unique<CmdSmoothElevation>(EmptyCmdName(), this, target, m_settings.ElevSmoothRadius));
    }
    macro->Add(std::make_unique<CmdTimePlanner>(EmptyCmdName(), this, target, answer.settings, &m_project.waypoints));
    const bool done = Run(std::move(macro));
    // The course wizard follows only a plan that was carried out. Its own outcome does not count:
    // the result tells whether the planner command ran.
    if (done && answer.exportAsCourse)
        RunCourseWizard(target);
    return done;
}
