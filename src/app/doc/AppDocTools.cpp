// Document tools that ask for one value and act on the selected routes and
// tracks: Simplify and Split by a maximum number of points.

#include "app/doc/AppDoc.h"

#include "app/core/CmdMacro.h"
#include "app/core/CmdSimplify.h"
#include "app/core/CmdSplitConvert.h"
#include "app/docapi/DocUi.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <memory>

namespace {

// The whole text as a signed 32-bit number in source-code notation:
// decimal, "0x" hexadecimal, a leading "0" octal.
bool ParseCount(const std::wstring& text, long& value)
{
    if (text.empty())
        return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstol(begin, &end, 0);
    return end != begin && *end == L'\0' && errno == 0 && value >= INT_MIN && value <= INT_MAX;
}

std::wstring CheckPointCount(const std::wstring& text)
{
    long value = 0;
    if (!ParseCount(text, value))
        return L"Invalid number.";
    if (value < 2)
        return L"The number of points must be larger than 1.";
    return {};
}

struct WayTexts {
    const wchar_t* prompt;
    const wchar_t* caption;
};

// The texts by what the selection holds; false when it holds anything but
// route and track lists.
bool ChooseTexts(const ItemPointSelections& selection, const WayTexts& routes, const WayTexts& tracks,
                 const WayTexts& both, WayTexts& texts)
{
    bool hasRoutes = false;
    bool hasTracks = false;
    for (const ItemPointSelection& entry : selection) {
        if (entry.item.kind == MetaItemKind::RouteList)
            hasRoutes = true;
        else if (entry.item.kind == MetaItemKind::TrackList)
            hasTracks = true;
        else
            return false;
    }
    texts = hasRoutes && hasTracks ? both : (hasTracks ? tracks : routes);
    return true;
}

const wchar_t* const RoutePointsPrompt = L"Please insert the maximum number of routepoints:";
const wchar_t* const TrackPointsPrompt = L"Please insert the maximum number of trackpoints:";
const wchar_t* const PointsPrompt = L"Please insert the maximum number of points:";

// The element of a route or track list at the index.
MetaItem ElementOf(const MetaItem& list, std::size_t index)
{
    MetaItem element;
    element.SetToChild(list, index);
    return element;
}

} // namespace

bool CAppDoc::SimplifyByMaxPoints(const ItemPointSelections& selection)
{
    // A view may still name an element that has left the project; a step on
    // it would change what the history holds.
    if (!AllInProject(selection, m_project))
        return false;
    WayTexts texts{};
    if (!ChooseTexts(selection, {RoutePointsPrompt, L"Simplify route"}, {TrackPointsPrompt, L"Simplify track"},
                     {PointsPrompt, L"Simplify track/route"}, texts))
        return false;
    std::wstring value;
    if (!m_ui.PromptInput(texts.caption, texts.prompt, L"500", CheckPointCount, L"Appearance\\DlgSimplify", value))
        return false;
    long maxPoints = 0;
    ParseCount(value, maxPoints);
    auto macro = std::make_unique<CmdMacro>(texts.caption);
    for (const ItemPointSelection& entry : selection) {
        for (const IndexSet::Index index : entry.indices) {
            const MetaItem element = ElementOf(entry.item, static_cast<std::size_t>(index));
            if (element.IsNone())
                continue;
            macro->Add(std::make_unique<CmdSimplify>(texts.caption, this, element,
                                                     static_cast<std::uint64_t>(maxPoints)));
        }
    }
    return ExecuteCmd(std::move(macro));
}

bool CAppDoc::SplitByMaxPoints(const ItemPointSelections& selection)
{
    // A view may still name an element that has left the project; a step on
    // it would change what the history holds.
    if (!AllInProject(selection, m_project))
        return false;
    WayTexts texts{};
    if (!ChooseTexts(selection, {RoutePointsPrompt, L"Split route"}, {TrackPointsPrompt, L"Split track"},
                     {PointsPrompt, L"Split track/route"}, texts))
        return false;
    std::wstring value;
    if (!m_ui.PromptInput(texts.caption, texts.prompt, L"500", CheckPointCount, L"Appearance\\DlgMultisplit", value))
        return false;
    long maxPoints = 0;
    ParseCount(value, maxPoints);
    auto macro = std::make_unique<CmdMacro>(texts.caption);
    for (const ItemPointSelection& entry : selection) {
        // Backwards: parts inserted behind an element do not move the ones
        // still to be split.
        for (auto it = entry.indices.end(); it != entry.indices.begin();) {
            --it;
            if (*it >= entry.item.GetChildCount())
                continue;
            macro->Add(std::make_unique<CmdMultiSplitItem>(texts.caption, this, entry.item, *it,
                                                           static_cast<std::uint64_t>(maxPoints), 1));
        }
    }
    return ExecuteCmd(std::move(macro));
}
