/*
 * Shows a long plain text in a resizable window with an OK button. Both constructors store the
 * caption and text, the second one loading the text by resource id, and create the controls.
 * OnInitDialog then applies title, anchors, state saving, font, wrapping and text. SetTextFont and
 * SetWordWrap only store values that OnInitDialog reads, so calling them later changes nothing on
 * screen.
 */
#include "controls/qt/DlgInfo.h"

#include "controls/core/HelpRequest.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "geo/base/TextConvert.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/QtBridge.h"

#include <QFile>
#include <QPushButton>
#include <QTextEdit>

bool LoadTextResource(std::wstring& text, unsigned id)
{
    QFile file(QStringLiteral(":/text/%1.txt").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    text = Utf8ToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return true;
}

CDlgInfo::CDlgInfo(QWidget* parent, const std::wstring& caption, const std::wstring& text, Profile* profile,
                   const std::wstring& section)
    : CResizableDialog(parent), m_caption(caption), m_text(text), m_profile(profile), m_section(section)
{
    CreateControls();
}

CDlgInfo::CDlgInfo(QWidget* parent, const std::wstring& caption, unsigned textResourceId, Profile* profile,
                   const std::wstring& section)
    : CResizableDialog(parent), m_caption(caption), m_profile(profile), m_section(section)
{
    LoadTextResource(m_text, textResourceId);
    CreateControls();
}

CDlgInfo::~CDlgInfo() = default;

void CDlgInfo::CreateControls()
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    setWindowTitle(QStringLiteral("Info"));
    setWindowModality(Qt::WindowModal);
    m_textControl = new QTextEdit(this);
    m_textControl->setAcceptRichText(false);
    // In dialog units the text field ends at 7 + 225 = 232 of 239, leaving the same margin of 7 as
    // on the left. The button ends at 109 + 14 = 123 of 130, again 7 from the edge.
    m_textControl->setGeometry(DialogRectToPixels(this, 7, 7, 225, 99));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setGeometry(DialogRectToPixels(this, 94, 109, 50, 14));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CDlgInfo::accept);
    resize(DialogSizeToPixels(this, 239, 130));
}

void CDlgInfo::SetTextFont(const std::wstring& face, int points)
{
    m_fontFace = face;
    m_fontSize = points;
}

bool CDlgInfo::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (!m_caption.empty())
        setWindowTitle(ToQString(m_caption));
    AnchorControl(m_textControl, AnchorTopLeft, AnchorBottomRight);
    AnchorControl(m_ok, AnchorBottomCenter);
    // State saving needs both a profile and a section name; if either is missing, the dialog runs
    // without it.
    if (m_profile != nullptr && !m_section.empty())
        EnableStateSaving(*m_profile, m_section, true);
    CenterWindowOnOwner(this);

    QFont font = m_textControl->font();
    if (!m_fontFace.empty() && m_fontSize > 0) {
        // Only the first 31 characters of the face name are used, so a longer name is looked up in
        // its shortened form.
        font.setFamily(ToQString(m_fontFace.substr(0, 31)));
        font.setPointSize(m_fontSize);
    } else {
        font.setFamily(QStringLiteral("Courier"));
    }
    // The texts shown here are laid out in columns: a face that is not
    // fixed-pitch on this machine gets a fixed-pitch one behind it.
    m_textControl->setFont(FixedPitchFont(font));
    m_textControl->setLineWrapMode(m_wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // Set as plain text, so that anything resembling HTML markup appears literally instead of
    // being interpreted.
    m_textControl->setPlainText(ToQString(m_text));
    m_textControl->setReadOnly(true);
    m_textControl->setFocus(Qt::OtherFocusReason);
    m_textControl->moveCursor(QTextCursor::Start);
    return false;
}
