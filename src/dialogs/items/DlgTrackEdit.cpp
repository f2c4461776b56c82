/*
 * Binds the shared header dialog to a track's fields, line type included, so all three optional
 * controls appear; the track must stay alive while the dialog is used.
 */
#include "dialogs/items/DlgTrackEdit.h"

#include "geo/model/Track.h"

CDlgTrackEdit::CDlgTrackEdit(QWidget* parent, const std::wstring& title, Track& track, Profile* profile)
    : CDlgItemEdit(parent, title,
                   {.caption = L"Edit Track", .section = L"Appearance\\DlgTrackEdit", .dialogId = 134},
                   {.name = &track.name,
                    .comment = &track.comment,
                    .visible = &track.visible,
                    .colour = &track.colour,
                    .lineType = &track.lineType},
                   profile)
{
}
