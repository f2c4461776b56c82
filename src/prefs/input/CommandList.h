#pragma once

#include <QList>

class Menu;
class QComboBox;

// Appends the full path ("File - Recent Documents - Recent File") of every
// command item of the main menu, in menu order, with the command id as item
// data; a command in several menus comes once per menu. Returns the position
// of the last entry of the command (0 when it has none).
int FillCommandList(QComboBox& combo, int command);
// The same from a given menu.
int FillCommandList(QComboBox& combo, int command, const Menu& menu);
// Every position of the command in such a list, first to last.
QList<int> FindCommandEntries(const QComboBox& combo, int command);
