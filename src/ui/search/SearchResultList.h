#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QAbstractItemView;
class QEvent;
class QPushButton;
class QTreeView;

// What the result lists of the search pages (online places, Garmin map
// hits) have in common: the controls around them, their set-up, the rows
// their buttons act on and the order of their texts.

// The ids of the controls both search pages have.
namespace SearchControl {
enum : int { Search = 1049, Query = 1068, List = 1069, Show = 1070, All = 1071, Waypoint = 1074 };
} // namespace SearchControl

// Tool-tip texts are cut to this many characters.
inline constexpr std::size_t MaxSearchToolTipLength = 79;

// The tool tip of a control both pages have (Search, All, Show, Waypoint),
// empty for any other id; not cut.
std::wstring SharedSearchToolTip(int controlId);
// The text cut to MaxSearchToolTipLength.
std::wstring CutSearchToolTip(std::wstring text);

// A flat list of whole rows, several selectable, of the given columns 100
// pixels wide, whose headers can be clicked (to sort) without showing an
// indicator. A list of items must have its columns before.
void SetUpResultList(QTreeView& list, int columns);
// All wants rows, Show a focused row, Waypoint a selected one.
void UpdateResultButtons(const QAbstractItemView& list, QPushButton& all, QPushButton& show, QPushButton& waypoint);
// The focused row; -1 for none.
int CurrentResultRow(const QAbstractItemView& list);
// The selected rows, top to bottom as shown.
std::vector<int> SelectedResultRows(const QAbstractItemView& list);
// Return or Enter without a modifier being pressed.
bool IsPlainEnter(const QEvent& event);
// -1, 0 or 1 by the UTF-16 code units of the texts, as they are kept on
// every platform.
int CompareCodeUnits(const std::wstring& a, const std::wstring& b);
