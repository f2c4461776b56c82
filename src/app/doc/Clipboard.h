#pragma once

// Project items on the clipboard: copies of the chosen items gathered into a
// temporary project and written as one GPX 1.1 text, placed under the formats
// that say what kind of items it holds and always also as plain text. Paste
// reads the text back and inserts the items into a target as one undo step
// "Paste". Other programs see the plain text; other copies of this program
// also see the formats.
//
// The system clipboard is reached through IDocClipboard (the Qt shell's
// QtClipboard, or a test fake); these functions never show messages.

#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

class CAppDoc;
class ProjectContent;

// The formats of the clipboard data, the five of the program in the order
// they are registered, then plain text.
enum class ClipboardFormat : int {
    Project = 0,       // waypoints, routes and tracks
    Routes = 1,        // routes
    Tracks = 2,        // tracks
    TrackSegments = 3, // one track whose segments are the copied segments
    Waypoints = 4,     // points of the waypoint list
    Text = 5,          // plain text: the same GPX document
};

struct ClipboardFormatInfo {
    const wchar_t* name;  // the format's name
    const char* mimeType; // what it travels as
};

// Indexed by ClipboardFormat.
extern const std::array<ClipboardFormatInfo, 6> ClipboardFormats;

// A set of formats, visited in ascending order.
using ClipboardFormatSet = std::set<ClipboardFormat>;

// The system clipboard as the document sees it. Every call happens on the
// user-interface thread.
class IDocClipboard {
public:
    virtual ~IDocClipboard() = default;
    // Puts the same bytes under every format of the set (Text: as text).
    // Without append whatever the clipboard held before goes; with it the
    // other formats stay. False when nothing could be placed.
    virtual bool Write(const ClipboardFormatSet& formats, const std::string& bytes, bool append) = 0;
    // The bytes under the format; false when the clipboard does not hold it.
    virtual bool Read(ClipboardFormat format, std::string& bytes) = 0;
    // Whether the clipboard holds the format, without fetching its data
    // (menu states ask this several times a second).
    virtual bool HasFormat(ClipboardFormat format)
    {
        std::string bytes;
        return Read(format, bytes);
    }
};

// Adds deep copies of the item's chosen children to the content and the
// item's format to the set: points of the waypoint list, a route or a segment
// go to the content's waypoints ("Waypoints"); routes and tracks of the lists
// to its routes or tracks ("Routes", "Tracks"); segments of a track to a new
// track ("TrackSegments"); a project brings all its waypoints, routes and
// tracks. A set that names a missing child copies nothing. False (nothing
// added) for an item of kind none or point.
bool CollectClipboardItems(ProjectContent& content, ClipboardFormatSet& formats, const MetaItem& item,
                           const IndexSet& children);

// Writes the content as GPX 1.1 under every format of the set. False for an
// empty set, when the text cannot be written or the clipboard refuses it.
bool WriteClipboardGpx(IDocClipboard* clipboard, const ProjectContent& content, const ClipboardFormatSet& formats,
                       bool append);

// Puts the item's chosen children on the clipboard under the item's format
// and as text. When nothing can be collected the clipboard stays as it was
// and the result is false.
bool CopyItemToClipboard(IDocClipboard* clipboard, const MetaItem& item, const IndexSet& children, bool append);

// Puts every entry of the selection on the clipboard as one text, under the
// format of the entries or, when they have several, under "Project" alone;
// always also as text. When nothing can be collected the clipboard stays as
// it was and the result is false.
bool CopyItemsToClipboard(IDocClipboard* clipboard, const ItemPointSelections& selection, bool append);

// Parses the GPX text under the format (up to its first NUL byte) and appends
// its items to the content, which is not cleared first. False when the format
// is absent or its text does not parse.
bool ReadClipboardProject(IDocClipboard* clipboard, ProjectContent& content, ClipboardFormat format);

// Reads the first of "Project", "Waypoints", "Routes" and "Tracks" that
// parses into the content; false when none does.
bool ClipboardHasProjectItems(IDocClipboard* clipboard, ProjectContent& content);

// Inserts what the clipboard holds for the kind of the target at the index
// (-1: at the end) as one command "Paste" of the document, and returns its
// result. Route points keep comment and symbol but lose their display mode;
// points pasted into a track or segment also lose comment and symbol, and a
// track with segments gets them at the end of its last segment. False,
// without a message, when the target takes nothing from the clipboard (a
// point, say) or its format is absent or does not parse.
bool PasteFromClipboard(CAppDoc& document, const MetaItem& target, std::int64_t index);
