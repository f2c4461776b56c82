#pragma once

#include <functional>
#include <string>
#include <vector>

class CAppDoc;
class CResizablePage;
class UpdateReceiver;
class Waypoint;

// What the search pages do with the document for their results: the
// caption of their messages, the coordinate texts, showing a result on the
// map and making waypoints of results.

// The caption of a page's messages: the page's own caption, else the title
// of the window it stands in.
std::wstring SearchPageTitle(const CResizablePage& page);

// The templates of the latitude and longitude columns: the document's
// units; empty without a document.
void ResultCoordinateFormats(const CAppDoc* doc, std::wstring& latFormat, std::wstring& lonFormat);

// Asks the map views to show the position. When none could, says so (the
// document's no-coverage text, under caption) and keeps the focus where it
// was. True when a view showed it.
bool ShowResultPosition(CAppDoc& doc, UpdateReceiver* sender, double latitude, double longitude,
                        const std::wstring& caption);

// Fills a new waypoint from the result of a list row: its name and
// position; false when the row stands for no result.
using ResultPointMaker = std::function<bool(int row, Waypoint& point)>;

// Makes waypoints of results and adds them to the project's waypoints in one
// undo step. Two or more selected rows (top to bottom) become waypoints of
// their own names and positions and the symbol and display mode the user
// picks in one dialog for all; otherwise the focused row (else the one
// selected row) is proposed in a dialog of every field. A row whose result
// lies off the globe (IsWorldPosition) makes no waypoint. A cancelled
// dialog adds nothing; the focus stays where it was.
void MakeWaypointsFromResults(CAppDoc& doc, const std::vector<int>& selectedRows, int currentRow,
                              const ResultPointMaker& pointOf);
