#pragma once

#include "dialogs/items/DlgItemEdit.h"

class Track;

// The header of a track: name, comment, visible flag, colour and line style.
// Edits the caller's copy; IsChanged after OK tells whether any value
// differs.
class CDlgTrackEdit : public CDlgItemEdit {
    Q_OBJECT

public:
    CDlgTrackEdit(QWidget* parent, const std::wstring& title, Track& track, Profile* profile);
};
