#include "ui/frame/RouteMapToolTable.h"

#include "ui/frame/CoordinatesBoxTool.h"
#include "ui/frame/DownloadBoxTool.h"
#include "ui/frame/SnapshotBoxTool.h"

#include <vector>

std::span<const MapToolRow> RouteMapToolRows()
{
    static const std::vector<MapToolRow> rows = [] {
        std::vector<MapToolRow> all(MapToolRows().begin(), MapToolRows().end());
        // mode, its tool (the Edit/Copy Special commands and the download
        // dialog enter the boxes: they are no radio entries)
        const MapToolRow own[] = {
            {CDownloadBoxTool::kMode, &MakeMapTool<CDownloadBoxTool>},
            {CCoordinatesBoxTool::kMode, &MakeMapTool<CCoordinatesBoxTool>},
            {CSnapshotBoxTool::kMode, &MakeMapTool<CSnapshotBoxTool>},
        };
        all.insert(all.end(), std::begin(own), std::end(own));
        return all;
    }();
    return rows;
}
