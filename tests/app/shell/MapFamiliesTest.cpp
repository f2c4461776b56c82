// The program's map families, in the order the view offers them: each keeps
// its view state under its type id in the settings and makes servers of that
// type.
#include "app/shell/MapFamilies.h"

#include "app/commands/CommandIds.h"
#include "app/settings/AppSettings.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapServerRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The registry is filled once and compared with the table by position, so a changed order fails
// just as a changed flag does.
TEST(MapFamilies, TheProgramRegistersItsThreeMapsAsTheViewKnowsThem)
{
    MapServerRegistry registry;
    RegisterMapFamilies(registry);
    const struct {
        // The ids are spelled out here rather than taken from the program's constants. View state
        // is stored under them, so a changed id would no longer find what was saved before.
        const wchar_t* typeId;
        unsigned command;
        bool mapInfo;
        bool sheetLines;
        bool startsOnlyWithMap;
        bool routes;
        bool opensFiles;
    } expected[] = {
        {L"cbc6bb23-034d-4bf8-9d0c-d25a586c3cb1", CmdId::MapWorldMap, true, true, false, false, false},
        {L"ac810161-df8d-4379-a8e5-542b56a935aa", CmdId::MapGarminMap, false, false, false, true, true},
        {L"12b3a1e1-8819-4ea3-8ddb-1642e2dc372e", CmdId::MapRasterMaps, true, true, true, false, false},
    };
    const AppSettings settings;
    // Has to stop the test on a mismatch, since the loop indexes the families by the table's
    // length.
    ASSERT_EQ(registry.Families().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const MapServerFamily& family = registry.Families()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(family.typeId, e.typeId);
        EXPECT_EQ(family.section, e.typeId);
        EXPECT_EQ(family.command, e.command);
        EXPECT_EQ(family.mapInfo, e.mapInfo);
        EXPECT_EQ(family.sheetLines, e.sheetLines);
        EXPECT_EQ(family.startsOnlyWithMap, e.startsOnlyWithMap);
        EXPECT_EQ(family.routes, e.routes);
        // The two file hooks go together: the Garmin row has both, the others have neither.
        EXPECT_EQ(static_cast<bool>(family.canOpen), e.opensFiles);
        EXPECT_EQ(static_cast<bool>(family.adoptPath), e.opensFiles);
        // Checked before the call below, because an empty hook cannot be called.
        ASSERT_TRUE(family.create);
        const std::unique_ptr<IMapServer> server = family.create(settings);
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->GetTypeId(), family.typeId);
    }
}
