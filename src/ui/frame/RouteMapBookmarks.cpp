// The bookmarks of the document's map view.

#include "ui/frame/RouteMapBookmarks.h"

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "ui/frame/RouteMapView.h"

#include <QPainter>

#include <algorithm>
#include <cwctype>

namespace {

// Keeps a list of saved map places and a current position in it, which the bookmark commands add
// to, remove from and step through. Load fills the list from the profile and Save writes it back.
// Going to a bookmark hands its state to the server of its map, then shows that server in the
// view. The current position is an iterator into the list, so code that erases entries must give
// it a new value in the same step.
constexpr std::size_t MaxTypeIdLength = 127;

std::wstring BookmarkKey(std::size_t index)
{
    return L"Bookmark." + std::to_wstring(index);
}

// "<type id> <state>"; false (bookmark untouched) unless every field is read.
bool ParseBookmark(const std::wstring& text, Bookmark& bookmark)
{
    // Leading blanks are skipped and the id runs to the next blank. In " abc rest" the id is "abc"
    // and the state parser gets " rest", its leading blank included.
    std::size_t pos = 0;
    while (pos < text.size() && std::iswspace(text[pos]))
        ++pos;
    const std::size_t idStart = pos;
    while (pos < text.size() && !std::iswspace(text[pos]))
        ++pos;
    // Text that is empty or all blanks has no id. An id of 127 characters is accepted, one of 128
    // refused.
    if (pos == idStart || pos - idStart > MaxTypeIdLength)
        return false;
    Bookmark parsed;
    parsed.typeId = text.substr(idStart, pos - idStart);
    if (!parsed.state.FromText(std::wstring_view(text).substr(pos)))
        return false;
    bookmark = std::move(parsed);
    return true;
}

} // namespace

// The iterator is taken from m_bookmarks, so that member must stay declared before m_current.
CRouteMapBookmarks::CRouteMapBookmarks(CRouteMapView& view) : m_view(view), m_current(m_bookmarks.end())
{
    // If the picture cannot be loaded, m_pinImage stays null and DrawPins draws nothing.
    const QImage pin(QStringLiteral(":/png/252.png"));
    if (!pin.isNull())
        m_pinImage = pin.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const CommandHandlers<CRouteMapBookmarks>& CRouteMapBookmarks::Commands()
{
    using Self = CRouteMapBookmarks;
    using Row = CommandRow<Self>;
    using State = DocCommandState;
    // Handlers run with an empty list too: Step then returns end(), so GotoNext does nothing, and
    // Clear returns at once.
    static constexpr auto any = [](const Self& b, unsigned, State& s) { s.enabled = !b.m_bookmarks.empty(); };
    static constexpr auto inMap = Row::EnabledWhen<&Self::HasInCurrentMap>;
    // The commands run whatever their rule says: the rule marks the menu entry.
    static constexpr auto row = [](unsigned id, void (*update)(const Self&, unsigned, State&),
                                   void (*run)(Self&, unsigned)) {
        return Row{.first = id, .last = id, .update = update, .run = run, .runsAlways = true};
    };
    // --- Edit/Bookmarks ---
    static constexpr Row rows[] = {
        row(CmdId::BookmarkToggle, Row::AlwaysEnabled,
            [](Self& b, unsigned) { b.Toggle(b.m_view.ContextMenuPoint()); }),
        row(CmdId::BookmarkPrevious, any, [](Self& b, unsigned) { b.GotoNext(false, false); }),
        row(CmdId::BookmarkNext, any, [](Self& b, unsigned) { b.GotoNext(true, false); }),
        row(CmdId::BookmarkClear, any, [](Self& b, unsigned) { b.Clear(); }),
        row(CmdId::BookmarkPreviousInMap, inMap, [](Self& b, unsigned) { b.GotoNext(false, true); }),
        row(CmdId::BookmarkNextInMap, inMap, [](Self& b, unsigned) { b.GotoNext(true, true); }),
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

// The view must have its map servers by now, as bookmarks whose server is not found are skipped.
void CRouteMapBookmarks::Load()
{
    m_bookmarks.clear();
    for (std::size_t n = 0;; ++n) {
        const std::wstring text = ProfileGetString(m_view.GetProfile(), CRouteMapView::Section, BookmarkKey(n), L"");
        if (text.empty())
            break;
        Bookmark bookmark;
        // A skipped entry does not end the reading. With keys 0 to 2 and an unknown map in 1, two
        // bookmarks remain, and the next Save writes them as 0 and 1 and empties 2.
        if (ParseBookmark(text, bookmark) && m_view.FindServer(bookmark.typeId) != nullptr)
            m_bookmarks.push_back(std::move(bookmark));
    }
    // clear() invalidated the old iterator. For an empty list this is end().
    m_current = m_bookmarks.begin();
}

// Numbers run without gaps, because Load stops at the first empty key. If five were stored and two
// remain, keys 0 and 1 are written, 2 to 4 emptied, and the loop stops at 5.
void CRouteMapBookmarks::Save() const
{
    Profile& profile = m_view.GetProfile();
    const wchar_t* section = CRouteMapView::Section;
    std::size_t index = 0;
    for (const Bookmark& bookmark : m_bookmarks)
        ProfileWriteString(profile, section, BookmarkKey(index++), bookmark.typeId + L" " + bookmark.state.ToText());
    // Keys left over from a longer list are emptied, which ends the list when reading.
    for (;; ++index) {
        if (ProfileGetString(profile, section, BookmarkKey(index), L"").empty())
            break;
        ProfileWriteString(profile, section, BookmarkKey(index), L"");
    }
}

Bookmark CRouteMapBookmarks::Make() const
{
    Bookmark bookmark;
    bookmark.typeId = m_view.CurrentTypeId();
    if (const IMapServer* server = m_view.GetMap().GetMapServer())
        server->GetViewState(bookmark.state);
    return bookmark;
}

// Type id and state must both compare equal; a place merely close by is no match.
CRouteMapBookmarks::BookmarkPos CRouteMapBookmarks::Find(const Bookmark& bookmark)
{
    return std::find(m_bookmarks.begin(), m_bookmarks.end(), bookmark);
}

void CRouteMapBookmarks::Toggle(const Point* clientPoint)
{
    Bookmark bookmark = Make();
    const IMapServer* server = m_view.GetMap().GetMapServer();
    if (clientPoint != nullptr && server != nullptr) {
        double lon = 0.0;
        double lat = 0.0;
        // If the point has no geographic position, the bookmark keeps the place from the view
        // state.
        if (server->PixelToGeoPt(*clientPoint, &lon, &lat, false)) {
            bookmark.state.longitude = lon;
            bookmark.state.latitude = lat;
        }
    }
    const BookmarkPos found = Find(bookmark);
    if (found == m_bookmarks.end()) {
        m_bookmarks.push_back(bookmark);
        // From end(), Next wraps to the first bookmark and Previous goes to the one just added.
        m_current = m_bookmarks.end();
    } else {
        m_current = m_bookmarks.erase(found);
    }
    m_view.GetMap().update();
}

CRouteMapBookmarks::BookmarkPos CRouteMapBookmarks::Step(BookmarkPos from, bool forward, bool currentMapOnly)
{
    if (m_bookmarks.empty())
        return m_bookmarks.end();
    // end() counts as lying between the last and the first entry. In A, B, C, forward from C or
    // end() gives A, and back from A or end() gives C. With a non-empty list the result is never
    // end().
    auto plainStep = [this, forward](BookmarkPos pos) {
        if (forward) {
            if (pos == m_bookmarks.end())
                return m_bookmarks.begin();
            ++pos;
            return pos == m_bookmarks.end() ? m_bookmarks.begin() : pos;
        }
        if (pos == m_bookmarks.begin() || pos == m_bookmarks.end())
            return std::prev(m_bookmarks.end());
        return std::prev(pos);
    };
    BookmarkPos pos = plainStep(from);
    if (!currentMapOnly)
        return pos;
    const std::wstring& current = m_view.CurrentTypeId();
    // From an entry, the walk stops at the latest when it is back there. From end() it never meets
    // its start, so the count bounds it. With A and C on the current map and B on another, forward
    // from A passes B and returns C.
    for (std::size_t steps = 0; steps <= m_bookmarks.size(); ++steps) {
        if (pos->typeId == current || pos == from)
            return pos;
        pos = plainStep(pos);
    }
    return pos;
}

bool CRouteMapBookmarks::Goto(BookmarkPos pos)
{
    if (pos == m_bookmarks.end())
        return false;
    IMapServer* server = m_view.FindServer(pos->typeId);
    // The state is set before the map is switched, so on failure the shown map and m_current stay
    // as they were.
    if (server == nullptr || !server->SetViewState(pos->state))
        return false;
    m_view.GetMap().SetMapServer(server);
    m_current = pos;
    m_view.GetMap().update();
    return true;
}

void CRouteMapBookmarks::GotoNext(bool forward, bool currentMapOnly)
{
    m_current = Step(m_current, forward, currentMapOnly);
    while (m_current != m_bookmarks.end() && !Goto(m_current)) {
        const BookmarkPos failing = m_current;
        // The next position is found before the erase, which invalidates only the erased entry's
        // iterator. If B fails in A, B, C going forward, C is tried next. Each pass removes one
        // entry, so the loop ends.
        BookmarkPos next = Step(failing, forward, currentMapOnly);
        // Stepping came back to the failing bookmark, so there is no other to try; end() stops the
        // loop.
        if (next == failing)
            next = m_bookmarks.end();
        m_bookmarks.erase(failing);
        m_current = next;
    }
}

void CRouteMapBookmarks::Clear()
{
    if (m_bookmarks.empty())
        return;
    m_bookmarks.clear();
    m_current = m_bookmarks.end();
    m_view.GetMap().update();
}

bool CRouteMapBookmarks::HasInCurrentMap() const
{
    const std::wstring& current = m_view.CurrentTypeId();
    return std::any_of(m_bookmarks.begin(), m_bookmarks.end(),
                       [&current](const Bookmark& b) { return b.typeId == current; });
}

void CRouteMapBookmarks::DrawPins(QPainter* painter, const IMapServer& server, const std::wstring& typeId) const
{
    if (m_pinImage.isNull())
        return;
    for (const Bookmark& bookmark : m_bookmarks) {
        Point p;
        // The image's bottom row lies on p.y and its second column on p.x. A pin 16 high for the
        // point (100, 50) is drawn from (99, 35), so its last row is 35 + 15 = 50.
        if (bookmark.typeId == typeId &&
            server.GeoToPixelPt(bookmark.state.longitude, bookmark.state.latitude, &p, false))
            painter->drawImage(QPoint(p.x - 1, p.y - m_pinImage.height() + 1), m_pinImage);
    }
}
