#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IMapServer;
struct AppSettings;

// One family of map servers as the map view knows it: how to make one, where
// its view state is kept and which files it opens. Each family registers from
// its own library; the view names none of them.
struct MapServerFamily {
    std::wstring typeId;   // the server's GetTypeId()
    std::wstring section;  // the settings section of its view state, under the map view's section
    unsigned command = 0;  // the Map menu command that shows it (0: none)
    bool mapInfo = false;  // Map/Map Info describes it
    bool sheetLines = true; // the view's sheet lines are drawn over it
    bool startsOnlyWithMap = false; // never the view's map at start-up while it has no map loaded
    bool routes = false;    // computes the routes of the maps that route on another's roads (IMapRoutingClient)
    // Makes the family's server; the settings reach it afterwards through
    // IMapSettingsClient, as every later change does.
    std::function<std::unique_ptr<IMapServer>(const AppSettings&)> create;
    // Whether the family opens the file (a dropped one); null: it opens none.
    std::function<bool(const std::wstring& path)> canOpen;
    // Makes the settings name the file; true when they changed.
    std::function<bool(const std::wstring& path, AppSettings& settings)> adoptPath;
};

// The families of map servers, in the order they registered: the first is
// the view's default map and a dropped file goes to the first that opens it.
//
// Registration is an explicit call each family's library offers
// (RegisterWorldMapFamily, RegisterGarminMapFamily), made by the program at
// start-up: a static registration object in a static library would be
// dropped by the linker when nothing else of its file is referenced.
class MapServerRegistry {
public:
    // The program's registry.
    static MapServerRegistry& Global();

    // Adds the family, or replaces the one of the same type id in its place.
    void Add(MapServerFamily family);
    // Removes the family of the type id (tests that pose a family).
    void Remove(const std::wstring& typeId);

    const std::vector<MapServerFamily>& Families() const { return m_families; }
    const MapServerFamily* Find(const std::wstring& typeId) const;
    const MapServerFamily* FindByCommand(unsigned command) const;
    // The first family that opens the file; null when none does.
    const MapServerFamily* FindForPath(const std::wstring& path) const;

private:
    std::vector<MapServerFamily> m_families;
};

// The family of the servers of type Server (made with its default
// constructor), with its view state in the section named by its type id,
// shown by the command; the rest as MapServerFamily has it, for the family's
// registration to set before it adds the family.
template <class Server>
MapServerFamily MakeMapServerFamily(std::wstring typeId, unsigned command)
{
    MapServerFamily family;
    family.section = typeId;
    family.typeId = std::move(typeId);
    family.command = command;
    family.create = [](const AppSettings&) { return std::make_unique<Server>(); };
    return family;
}
