#include "dialogs/items/DlgTrackEdit.h"

#include "controls/core/HelpRequest.h"
#include "controls/qt/ColorPickerCB.h"
#include "geo/model/Track.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

CDlgTrackEdit::CDlgTrackEdit(QWidget* parent, const std::wstring& title, Track& track, Profile* profile)
    : CDlgItemEdit(parent, title, L"Edit Track", WithVisibleAndColour | WithLineStyle, profile,
                   L"Appearance\\DlgTrackEdit"),
      m_track(track)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
}

void CDlgTrackEdit::Fill()
{
    GetNameEdit()->setText(ToQString(m_track.name));
    GetCommentEdit()->setPlainText(ToQString(CommentForDisplay(m_track.comment)));
    GetVisibleCheck()->setChecked(m_track.visible != 0);
    GetColourList()->SelectColor(m_track.colour);
    // A line type the list does not know leaves it without selection.
    const int lineType = m_track.lineType;
    GetLineStyleList()->setCurrentIndex(lineType >= 0 && lineType < GetLineStyleList()->count() ? lineType : -1);
}

void CDlgTrackEdit::WriteBack()
{
    TakeText(m_track.name, NameText());
    TakeText(m_track.comment, CommentText());
    if (GetVisibleCheck()->isChecked() != (m_track.visible != 0))
        TakeValue<std::uint8_t>(m_track.visible, m_track.visible != 0 ? 0 : 1);
    TakeColour(m_track.colour);
    if (GetLineStyleList()->currentIndex() >= 0)
        TakeValue<std::int32_t>(m_track.lineType, GetLineStyleList()->currentIndex());
}
