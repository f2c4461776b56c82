/*
 * Turns the positions gathered by the base way stencil into a track in the document, either as a
 * new track or as points added to an attached one. AttachTrack records the track and its length,
 * the first click seeds the position list from the track's end, and the base class handles the
 * clicks after that. Finish passes the result to the document and then calls Stop, which drops the
 * attachment. The attached track is a raw pointer and must stay valid until then.
 */
#include "mapview/draw/MapTrackStencil.h"

#include "app/docapi/DocCtrl.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Track.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapItemDrawing.h"

#include <QPainter>
#include <QPolygon>

CMapTrackStencil::CMapTrackStencil(IDocCtrl* document, int cursor, int commandId)
    : CMapWayStencil(document, cursor, commandId)
{
}

void CMapTrackStencil::AttachTrack(Track* track)
{
    m_attached = track;
    m_attachedLength = 0.0;
    if (track != nullptr) {
        const auto method = static_cast<GeodesyMethod>(DistanceMethod());
        // The length is measured once, here: a later change of the segment setting or the distance
        // method does not reach m_attachedLength.
        const bool asOneLine = m_document != nullptr && m_document->GetTrackSegmentsHidden();
        m_attachedLength = asOneLine ? track->GetLength(method) : track->GetSegmentsLength(method);
    }
}

COLORREF CMapTrackStencil::GetColor() const
{
    if (m_attached != nullptr && m_attached->colour != DefaultItemColour)
        return m_attached->colour;
    if (m_document != nullptr && m_document->GetDefaultTrackColor() != DefaultItemColour)
        return m_document->GetDefaultTrackColor();
    // A COLORREF keeps red in the low byte, so 0xFF0000 is red 0, green 0, blue 255.
    return 0xFF0000;
}

bool CMapTrackStencil::OnButtonUp(IMapServer* server, const Point& point)
{
    // The first click on an attached track adds the track's end, not the clicked point, which only
    // becomes the cursor position. If no segment has points, the base class adds the clicked point
    // instead.
    if (m_drawing && m_positions.empty() && m_attached != nullptr) {
        if (!ToPosition(server, point, &m_cursorPos))
            return false;
        // The last point of the last segment that has points.
        for (std::size_t s = m_attached->size(); s-- > 0;) {
            const TrkSeg* segment = (*m_attached)[s];
            if (segment->size() > 0) {
                const Waypoint* last = (*segment)[segment->size() - 1];
                m_positions.push_back(Position{last->lon, last->lat});
                return true;
            }
        }
    }
    return CMapWayStencil::OnButtonUp(server, point);
}

void CMapTrackStencil::Finish(int /*code*/)
{
    if (!m_drawing)
        return;
    // Cleared before the document changes, so a Draw or Finish arriving during the insert returns
    // at once.
    m_drawing = false;
    if (!m_positions.empty() && m_document != nullptr && m_document->GetDeviceTraits() != nullptr) {
        auto fill = [this](TrkSeg& segment, std::size_t from) {
            for (std::size_t i = from; i < m_positions.size(); ++i) {
                auto point = std::make_unique<Waypoint>();
                point->lat = m_positions[i].latitude;
                point->lon = m_positions[i].longitude;
                segment.Append(std::move(point));
            }
        };
        if (m_attached == nullptr) {
            auto segment = std::make_unique<TrkSeg>();
            fill(*segment, 0);
            auto track = std::make_unique<Track>();
            track->Append(std::move(segment));
            m_document->MakeUniqueTrackName(track->name);
            SmartArray<Track> list;
            list.Append(std::move(track));
            m_document->InsertItems(MetaItem::TrackList(&m_document->GetProject().tracks), MetaItem::TrackList(&list),
                                    -1);
        } else if (m_attached->size() > 0) {
            TrkSeg extension;
            // Position 0 is the seed taken from the track itself, so copying starts at 1: {end, A,
            // B} appends only A and B.
            fill(extension, 1);
            TrkSeg* last = (*m_attached)[m_attached->size() - 1];
            m_document->InsertItems(MetaItem::TrackSegment(last, m_attached), MetaItem::TrackSegment(&extension, nullptr),
                                    -1);
        }
    }
    Stop();
}

void CMapTrackStencil::Stop()
{
    // The base goes first because it may show a message box, and a paint during that box still
    // reads the attached track's colour.
    CMapWayStencil::Stop();
    m_attached = nullptr;
    m_attachedLength = 0.0;
}

bool CMapTrackStencil::DrawPolyline(QPainter* painter, IMapServer* server, const Point* points, std::size_t count)
{
    int lineType = 0;
    if (m_attached != nullptr && m_attached->lineType != 0)
        lineType = m_attached->lineType;
    else if (m_document != nullptr)
        lineType = m_document->GetDefaultTrackLine();
    if (lineType == 2) {
        painter->save();
        painter->setPen(MapSolidPen(GetColor(), 1));
        painter->setBrush(QColor(static_cast<int>(GetColor() & 0xFF), static_cast<int>((GetColor() >> 8) & 0xFF),
                                 static_cast<int>((GetColor() >> 16) & 0xFF)));
        DrawDottedPath(painter, server, points, count, false);
        painter->restore();
        return true;
    }
    DrawPixelRuns(painter, points, count);
    return true;
}

bool CMapTrackStencil::DrawPointMarker(QPainter* painter, const Point& p)
{
    MapEllipse(painter, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
    return true;
}
