// The menu entries the document answers for every view: each is enabled and
// reaches the document whichever pane is active.
#include "app/commands/CommandIds.h"
#include "app/docapi/ToolDialogs.h"
#include "ui/frame/MainFrame.h"

#include "ProgramRun.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

class HintLog : public UpdateReceiver {
public:
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint*) override { codes.push_back(code); }
    std::vector<HintCode> codes;
};

// The tools' dialogs: what the wizard exported and how often the calculator opened.
class ToolDialogLog : public IToolDialogs {
public:
    bool RunOsmXmlWizard(const MetaItem& item) override
    {
        exported.push_back(item);
        return true;
    }
    bool ShowGeoCalculator() override
    {
        ++calculators;
        return true;
    }
    std::vector<MetaItem> exported;
    int calculators = 0;
};

class DocumentMenuTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        doc->GetDialogs().Provide<IToolDialogs>(&tools);
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1100, 700));
        doc->AddView(&hints);
    }
    void Stop() override
    {
        if (doc)
            doc->RemoveView(&hints);
        ProgramRun::Stop();
    }
    // Runs a menu entry the way a click does: only an enabled one.
    void Choose(unsigned id)
    {
        frame->UpdateCommandUi();
        QAction* action = frame->GetAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }

    HintLog hints;
    ToolDialogLog tools;
};

} // namespace

TEST_F(DocumentMenuTest, EntriesReachTheDocumentFromEveryPane)
{
    for (unsigned pane : {CmdId::ViewPaneProject, CmdId::ViewPaneWaypoints, CmdId::ViewPaneMap}) {
        SCOPED_TRACE(pane);
        // The points list takes part while it lists the waypoints.
        doc->SelectItem(MetaItem::WaypointList(&doc->GetProject().waypoints), nullptr);
        QCoreApplication::processEvents();
        Choose(pane);
        hints.codes.clear();
        tools.exported.clear();
        Choose(CmdId::MapReload);
        Choose(CmdId::ViewHideTracker);
        EXPECT_EQ(hints.codes, (std::vector<HintCode>{HintCode::ReloadMap, HintCode::ShowPoint}));
        Choose(CmdId::ProjectOsmXmlWizard);
        ASSERT_EQ(tools.exported.size(), 1u);
        EXPECT_EQ(tools.exported[0].GetProject(), &doc->GetProject());
    }
    Choose(CmdId::ToolsGeoCalculator);
    EXPECT_EQ(tools.calculators, 1);

    // Without an updater, Help/Updates stays disabled.
    frame->UpdateCommandUi();
    EXPECT_FALSE(frame->GetAction(CmdId::HelpUpdates)->isEnabled());
}
