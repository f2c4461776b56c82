#pragma once

#include "app/docapi/DocCtrl.h"
#include "geo/model/ProjectContent.h"

#include <string>
#include <vector>

// A document stand-in that changes nothing and writes down every changing
// call by name (the operation's name in IDocCtrl), so tests can check which
// command a view, an item or a tool asked for. Changing calls answer with
// result; the display settings and default colours are plain fields.
class RecordingDocCtrl : public IDocCtrl {
public:
    struct Call {
        std::string name;
        MetaItem item;          // the first item argument, when there is one
        IndexSet children;      // the first index set argument, when there is one
        std::int64_t index = 0; // the first index argument, when there is one
        bool flag = false;      // cut, visible, asOtherKind
    };

    ProjectContent project;
    std::vector<Call> calls;
    bool result = true;
    bool labelsShow = true;
    bool arrowsShow = true;
    bool segmentsHidden = false;
    int distanceMethod = 0;
    COLORREF defaultWptColor = 0xFF000000;
    COLORREF defaultRouteColor = 0xFF000000;
    COLORREF defaultTrackColor = 0xFF000000;
    int defaultTrackLine = 0;
    int systemOfMeasurement = 0;

    // How many calls of that name were recorded.
    std::size_t Count(const std::string& name) const;

    ProjectContent& GetProject() override { return project; }
    DeviceTraits* traits = nullptr; // what GetDeviceTraits answers
    DeviceTraits* GetDeviceTraits() const override { return traits; }
    void SelectItem(const MetaItem& item, UpdateReceiver* sender) override;
    bool DeleteItem(const MetaItem& item, const IndexSet& children, bool cut) override;
    bool DeleteItems(const ItemPointSelections& selection, bool cut) override;
    bool CopyItem(const MetaItem& item, const IndexSet& children) override;
    bool CopyItems(const ItemPointSelections& selection) override;
    bool Paste(const MetaItem& target, std::int64_t index) override;
    bool InsertItems(const MetaItem& target, const MetaItem& source, std::int64_t index) override;
    bool MergeItems(const MetaItem& container, const IndexSet& children) override;
    bool ShiftItems(const MetaItem& item, const IndexSet& children, std::int64_t target) override;
    bool InvertOrder(const MetaItem& item) override;
    bool ReorderItems(const MetaItem& item, const std::vector<std::uint64_t>& order) override;
    bool SetItems(const MetaItem& item, const MetaItem& source, const IndexSet& children) override;
    bool SetItem(const MetaItem& container, std::int64_t index, const MetaItem& source,
                 std::int64_t sourceIndex) override;
    bool LinkPoints(const MetaItem& item, const IndexSet& children, const MetaItem& source) override;
    bool SplitItem(const MetaItem& item, std::int64_t index, const MetaItem& parts) override;
    bool ReplaceRange(const MetaItem& item, std::int64_t first, std::int64_t last, const MetaItem& source) override;
    bool BranchPoints(const MetaItem& target, const IndexSet& targetChildren, const MetaItem& source,
                      const IndexSet& sourceChildren) override;
    bool SelectPoint(const MetaItem& item, int index) override;
    bool SendToDevice(const MetaItem& list, const IndexSet& children, bool asOtherKind) override;
    bool ReceiveFromDevice(const MetaItem& list, bool asOtherKind) override;
    bool ObtainElevation(const MetaItem& item, const IndexSet& children) override;
    bool ClearElevation(const MetaItem& item, const IndexSet& children) override;
    bool Straighten(const MetaItem& item) override;
    bool SetVisibleState(const MetaItem& item, bool visible) override;
    bool ShowExclusively(const ItemPointSelections& selection) override;
    bool GetLabelsShow() const override { return labelsShow; }
    bool GetDirectionalArrowsShow() const override { return arrowsShow; }
    bool GetTrackSegmentsHidden() const override { return segmentsHidden; }
    bool MakeUniqueWaypointName(std::wstring& name) override;
    bool MakeUniqueRouteName(std::wstring& name) override;
    bool MakeUniqueTrackName(std::wstring& name) override;
    bool MakeUniquePointName(const Wpts& points, std::wstring& name) override;
    bool SetProjectProperties(ProjectContent* project, std::unique_ptr<ProjectContent> header, int unused) override;
    int GetDistanceMethod() const override { return distanceMethod; }
    COLORREF GetDefaultWptColor() const override { return defaultWptColor; }
    COLORREF GetDefaultRouteColor() const override { return defaultRouteColor; }
    COLORREF GetDefaultTrackColor() const override { return defaultTrackColor; }
    int GetDefaultTrackLine() const override { return defaultTrackLine; }
    int GetSystemOfMeasurement() const override { return systemOfMeasurement; }

private:
    bool Record(const char* name, const MetaItem* item = nullptr, const IndexSet* children = nullptr,
                std::int64_t index = 0, bool flag = false);
};
