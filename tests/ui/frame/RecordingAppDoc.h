// A document that records the transfers to the device, the point links and the
// item tools it is asked for instead of talking to a device, the desktop or
// the user.
#pragma once

#include "app/doc/AppDoc.h"

#include <cstddef>
#include <string>
#include <vector>

namespace uitest {

class RecordingAppDoc : public CAppDoc {
public:
    using CAppDoc::CAppDoc;

    struct Send {
        MetaItem list;
        std::vector<IndexSet::Index> children;
        bool asOtherKind = false;
    };

    bool SendToDevice(const MetaItem& list, const IndexSet& children, bool asOtherKind) override
    {
        sends.push_back(Send{list, std::vector<IndexSet::Index>(children.begin(), children.end()), asOtherKind});
        return true;
    }
    bool OpenPointLink(const MetaItem& item) override
    {
        links.push_back(item);
        return true;
    }

    bool EditItemProperties(const MetaItem& item) override
    {
        return recordTools ? Tool(L"Properties", item) : CAppDoc::EditItemProperties(item);
    }
    bool RenamePoints(const MetaItem& item) override
    {
        return recordTools ? Tool(L"Point Renaming", item) : CAppDoc::RenamePoints(item);
    }
    std::size_t CreateMilestones(const MetaItem& item) override
    {
        return recordTools ? (Tool(L"Milestones", item) ? 1 : 0) : CAppDoc::CreateMilestones(item);
    }
    bool RunCourseWizard(const MetaItem& item) override
    {
        return recordTools ? Tool(L"Course Wizard", item) : CAppDoc::RunCourseWizard(item);
    }
    bool RunTimePlanner(const MetaItem& item) override
    {
        return recordTools ? Tool(L"Time Planner", item) : CAppDoc::RunTimePlanner(item);
    }

    struct ToolCall {
        std::wstring tool;
        MetaItem item;
    };

    std::vector<Send> sends;
    std::vector<MetaItem> links;
    std::vector<ToolCall> tools;
    // The item tools run as the document's own until a test sets this.
    bool recordTools = false;

private:
    bool Tool(const wchar_t* name, const MetaItem& item)
    {
        tools.push_back(ToolCall{name, item});
        return true;
    }
};

} // namespace uitest
