#pragma once

#include "app/commands/CommandHandlers.h"
#include "mapview/core/MapViewState.h"
#include "platform/core/Geometry.h"

#include <QImage>

#include <list>
#include <string>

class CRouteMapView;
class IMapServer;
class QPainter;

// A saved place on one of the view's maps.
struct Bookmark {
    std::wstring typeId;
    MapViewState state;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The bookmarks of the document's map view (Edit/Bookmarks): places on its
// maps, kept in the profile from one run to the next, drawn as pins on the
// map they belong to.
class CRouteMapBookmarks {
public:
    using BookmarkList = std::list<Bookmark>;
    using BookmarkPos = BookmarkList::iterator;

    explicit CRouteMapBookmarks(CRouteMapView& view);

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapBookmarks>& Commands();

    // "Bookmark.<n>" of the view's section, "<type id> <state>" each; a
    // bookmark of a map the view does not have is dropped.
    void Load();
    void Save() const;

    // The view as it stands: the current map and its view state.
    Bookmark Make() const;
    BookmarkPos Find(const Bookmark& bookmark);
    // Adds a bookmark of the view (at the client point when given), or
    // removes it when there is one; the next one becomes current.
    void Toggle(const Point* clientPoint);
    // The bookmark after (forward) or before the one at from, wrapping; with
    // currentMapOnly only those of the current map.
    BookmarkPos Step(BookmarkPos from, bool forward, bool currentMapOnly);
    // Shows the bookmark's map at its place; false when that map cannot.
    bool Goto(BookmarkPos pos);
    // Steps and shows; a bookmark that cannot be shown is dropped.
    void GotoNext(bool forward, bool currentMapOnly);
    void Clear();
    bool HasInCurrentMap() const;
    const BookmarkList& GetBookmarks() const { return m_bookmarks; }
    BookmarkPos GetCurrent() const { return m_current; }
    BookmarkPos Begin() { return m_bookmarks.begin(); }
    BookmarkPos End() { return m_bookmarks.end(); }

    // The pins of the current map's bookmarks; its needle's tip at the place.
    void DrawPins(QPainter* painter, const IMapServer& server, const std::wstring& typeId) const;

private:
    CRouteMapView& m_view;
    BookmarkList m_bookmarks;
    BookmarkPos m_current;
    QImage m_pinImage; // the pin; its needle's tip at the bottom left
};
