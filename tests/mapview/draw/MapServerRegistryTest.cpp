// The registry of map families: its order decides the default map and which
// family a dropped file goes to.

#include "mapview/draw/MapServerRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MapServerFamily Family(const std::wstring& id, unsigned command, const std::wstring& extension)
{
    MapServerFamily family;
    family.typeId = id;
    family.section = id;
    family.command = command;
    if (!extension.empty()) {
        family.canOpen = [extension](const std::wstring& path) {
            return path.size() >= extension.size() &&
                   path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
        };
    }
    return family;
}

std::vector<std::wstring> Ids(const MapServerRegistry& registry)
{
    std::vector<std::wstring> ids;
    for (const MapServerFamily& family : registry.Families())
        ids.push_back(family.typeId);
    return ids;
}

TEST(MapServerRegistry, KeepsTheOrderOfRegistrationAndReplacesInPlace)
{
    MapServerRegistry registry;
    registry.Add(Family(L"world", 1, L""));
    registry.Add(Family(L"garmin", 2, L".img"));
    registry.Add(Family(L"raster", 3, L".map"));
    // Registering a family again (a second start-up call) replaces it where it stands.
    registry.Add(Family(L"world", 4, L""));
    EXPECT_EQ(Ids(registry), (std::vector<std::wstring>{L"world", L"garmin", L"raster"}));
    ASSERT_NE(registry.Find(L"world"), nullptr);
    EXPECT_EQ(registry.Find(L"world")->command, 4u);
    EXPECT_EQ(registry.Find(L"dem"), nullptr);

    registry.Remove(L"garmin");
    EXPECT_EQ(Ids(registry), (std::vector<std::wstring>{L"world", L"raster"}));
    registry.Remove(L"dem");
    EXPECT_EQ(Ids(registry).size(), 2u);
}

TEST(MapServerRegistry, FindsByCommandAndPath)
{
    MapServerRegistry registry;
    registry.Add(Family(L"world", 0, L""));
    registry.Add(Family(L"garmin", 2, L".img"));
    registry.Add(Family(L"any", 3, L""));
    registry.Add(Family(L"also-img", 5, L".img"));
    // A family without a command is never found by the command 0.
    EXPECT_EQ(registry.FindByCommand(0), nullptr);
    ASSERT_NE(registry.FindByCommand(5), nullptr);
    EXPECT_EQ(registry.FindByCommand(5)->typeId, L"also-img");
    EXPECT_EQ(registry.FindByCommand(7), nullptr);

    // The first family that opens a file takes it; one without canOpen opens none.
    ASSERT_NE(registry.FindForPath(L"/maps/town.img"), nullptr);
    EXPECT_EQ(registry.FindForPath(L"/maps/town.img")->typeId, L"garmin");
    EXPECT_EQ(registry.FindForPath(L"/maps/town.gpx"), nullptr);
    EXPECT_EQ(registry.FindForPath(L""), nullptr);
}

} // namespace
