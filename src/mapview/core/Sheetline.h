#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>
#include <string>

class IMapServer;
class Top50Header;

// The outline of one loaded map sheet, as a closed polygon of geographic
// vertices. A map server makes one per sheet; the map view owns them.
class Sheetline {
public:
    virtual ~Sheetline() = default;

    virtual std::size_t GetVertexCount() const = 0;
    // Vertex index, latitude first; false, outputs untouched, past the end.
    virtual bool GetVertex(std::size_t index, double* latitude, double* longitude) const = 0;
    // Whether the client point lies within tolerance pixels of an edge, the
    // closing edge included; edges with an end the server cannot convert are
    // skipped. False without a server or with fewer than two vertices.
    virtual bool HitTest(const IMapServer* server, const Point& point, int tolerance) const;
    // The name the status bar shows for the picked outline; empty by default.
    virtual const std::wstring& GetCaption() const;
    // The loaded sheet the outline belongs to, which IMapServer::ShowSheet
    // shows; null by default.
    virtual const Top50Header* GetSheet() const { return nullptr; }
};
