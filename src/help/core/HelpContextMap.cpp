/*
 * Fills a lookup table from context ids to topic names once, in the constructor; FindTopic then
 * only reads it. Several ids may share one topic: 0x200C4 and 0x20091 both give
 * HELP_ELEVATION_TUTORIAL.
 */
#include "help/core/HelpContextMap.h"

HelpContextMap::HelpContextMap()
{
    AddTopic(L"HELP__CONTENTS", {0x20080});
    AddTopic(L"HELP_COURSE_WIZARD", {0x20107});
    AddTopic(L"HELP_CREATE_MILESTONES", {0x2008D});
    AddTopic(L"HELP_ELEVATION_TUTORIAL", {0x200C4, 0x20091});
    // An empty id list enters nothing, so no id leads to this topic through FindTopic.
    AddTopic(L"HELP_GARMIN_BASE_FOLDER", {});
    AddTopic(L"HELP_GARMIN_MAP", {0x200D4});
    AddTopic(L"HELP_GARMIN_SEARCH", {0x200E2});
    AddTopic(L"HELP_GARMIN_TILE_FILTER", {});
    AddTopic(L"HELP_GARMIN_TYP_FILE", {});
    AddTopic(L"HELP_GARMIN_TYP_FILTER", {});
    AddTopic(L"HELP_IMPORT_EXPORT", {0x2013B, 0x27004, 0x27005});
    AddTopic(L"HELP_KEYBOARD_SHORTCUTS", {0x200AE});
    AddTopic(L"HELP_MOUSE_FUNCTIONS", {0x20106});
    AddTopic(L"HELP_MOUSE_GESTURES", {0x2009C});
    AddTopic(L"HELP_OSM_XML_WIZARD", {0x20111});
    AddTopic(L"HELP_POINT_RENAMING", {0x200DB});
    AddTopic(L"HELP_RASTER_MAP", {0x200A7, 0x200C2, 0x200BE});
    AddTopic(L"HELP_RASTER_MAP_CALIBRATION", {0x200B6, 0x2013D});
    AddTopic(L"HELP_RASTER_MAP_DOWNLOAD", {0x200BB});
    AddTopic(L"HELP_RELIEF_SHADING", {0x2013C});
    AddTopic(L"HELP_TIME_PLANNER", {0x2011D});
    AddTopic(L"HELP_TUTORIAL", {});
    AddTopic(L"HELP_WAYPOINTS_ROUTES_TRACKS", {0x2008C, 0x20066, 0x20086});
}

void HelpContextMap::AddTopic(const wchar_t* topic, std::initializer_list<std::uint32_t> ids)
{
    if (topic == nullptr || *topic == L'\0')
        return;
    // Only the pointer is kept, so the topic's characters must outlive the map, as string literals
    // do.
    for (std::uint32_t id : ids)
        m_topics[id] = topic;
}

// The id is compared in its full 64 bits, so one with higher bits set is not found; topic is then
// left unchanged.
bool HelpContextMap::FindTopic(std::wstring& topic, std::uint64_t id) const
{
    const auto found = m_topics.find(id);
    if (found == m_topics.end())
        return false;
    topic = found->second;
    return true;
}
