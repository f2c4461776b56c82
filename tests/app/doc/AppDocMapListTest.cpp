// The arrow of the Garmin map button: the configuration list opens at the
// button, once at a time.
#include "DocTestSupport.h"

#include "app/commands/CommandIds.h"

namespace kvtest {
namespace {

class AppDocMapListTest : public DocTest {};

TEST_F(AppDocMapListTest, TheGarminMapArrowOpensOneListAtATime)
{
    doc->OnToolbarDropDown(CmdId::MapGarminMap, 40, 80);
    doc->OnToolbarDropDown(CmdId::MapGarminMap, 40, 80); // while it is open
    EXPECT_EQ(ui.mapListsOpened, (std::vector<std::pair<int, int>>{{40, 80}}));
    EXPECT_TRUE(doc->IsMapListOpen());
    ui.closeMapList();
    EXPECT_FALSE(doc->IsMapListOpen());
    doc->OnToolbarDropDown(CmdId::MapGarminMap, 50, 90);
    doc->OnToolbarDropDown(CmdId::EditUndo, 0, 0); // not a configuration list
    EXPECT_EQ(ui.mapListsOpened, (std::vector<std::pair<int, int>>{{40, 80}, {50, 90}}));
}

} // namespace
} // namespace kvtest
