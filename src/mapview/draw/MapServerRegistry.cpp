/*
 * Keeps the map server families in one program-wide list and answers lookups by walking it in
 * registration order, so the earliest match wins. The pointers it returns point into that vector,
 * so a later Add or Remove may leave them dangling.
 */
#include "mapview/draw/MapServerRegistry.h"

#include "mapview/core/IMapServer.h"

#include <algorithm>

MapServerRegistry& MapServerRegistry::Global()
{
    static MapServerRegistry registry;
    return registry;
}

void MapServerRegistry::Add(MapServerFamily family)
{
    for (MapServerFamily& known : m_families) {
        if (known.typeId == family.typeId) {
            // Replacing in place keeps the family's rank in the order the lookups follow.
            known = std::move(family);
            return;
        }
    }
    m_families.push_back(std::move(family));
}

void MapServerRegistry::Remove(const std::wstring& typeId)
{
    std::erase_if(m_families, [&typeId](const MapServerFamily& family) { return family.typeId == typeId; });
}

const MapServerFamily* MapServerRegistry::Find(const std::wstring& typeId) const
{
    for (const MapServerFamily& family : m_families) {
        if (family.typeId == typeId)
            return &family;
    }
    return nullptr;
}

const MapServerFamily* MapServerRegistry::FindByCommand(unsigned command) const
{
    // Families without a command all hold 0, so 0 must not find the first of them.
    if (command == 0)
        return nullptr;
    for (const MapServerFamily& family : m_families) {
        if (family.command == command)
            return &family;
    }
    return nullptr;
}

const MapServerFamily* MapServerRegistry::FindForPath(const std::wstring& path) const
{
    for (const MapServerFamily& family : m_families) {
        if (family.canOpen && family.canOpen(path))
            return &family;
    }
    return nullptr;
}
