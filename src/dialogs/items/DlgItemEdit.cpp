/*
 * Lets the user edit an item's header through pointers to the caller's values. The constructor
 * creates a control for each optional pointer that is set and lays them out; OnInitDialog anchors
 * them, fills the lists and then copies the values in. OK runs WriteBack, which replaces only
 * values that differ and records that in m_changed, while Cancel leaves the fields alone. The
 * pointed-to values must therefore outlive the dialog's use.
 */
#include "dialogs/items/DlgItemEdit.h"

#include "controls/core/HelpRequest.h"
#include "controls/qt/ColorPickerCB.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "devices/tables/GarminTables.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Name and comment pointers are used without a test later on, so they must not be null. For the
// optional fields, a control exists exactly when its pointer is set, which is why later code tests
// the control before it reads the field.
CDlgItemEdit::CDlgItemEdit(QWidget* parent, const std::wstring& title, const ItemHeaderLook& look,
                           const ItemHeaderFields& fields, Profile* profile)
    : CResizableDialog(parent), m_title(title), m_fields(fields), m_profile(profile), m_section(look.section)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + look.dialogId);
    setWindowTitle(ToQString(look.caption));
    setWindowModality(Qt::WindowModal);
    m_name = new QLineEdit(this);
    m_name->setGeometry(DialogRectToPixels(this, 7, 7, 200, 14));
    auto* label = new QLabel(QStringLiteral("&Comment"), this);
    label->setGeometry(DialogRectToPixels(this, 7, 26, 60, 9));
    m_comment = new QPlainTextEdit(this);
    m_comment->setTabChangesFocus(true);
    m_comment->setGeometry(DialogRectToPixels(this, 7, 37, 200, 60));
    label->setBuddy(m_comment);
    int y = 102;
    if (fields.visible != nullptr) {
        m_visible = new QCheckBox(QStringLiteral("&Visible"), this);
        m_visible->setGeometry(DialogRectToPixels(this, 7, y + 2, 50, 10));
    }
    if (fields.colour != nullptr) {
        m_colour = new CColorPickerCB(this);
        m_colour->setMaxVisibleItems(17);
        m_colour->setGeometry(DialogRectToPixels(this, 62, y, 80, 14));
    }
    if (fields.lineType != nullptr) {
        m_lineStyle = new QComboBox(this);
        m_lineStyle->setGeometry(DialogRectToPixels(this, 147, y, 60, 14));
    }
    // The optional controls share one row. With any of them the buttons move from 102 to 122 and
    // the dialog is 143 units high; with none it is 123.
    if (fields.visible != nullptr || fields.colour != nullptr || fields.lineType != nullptr)
        y += 20;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(DialogRectToPixels(this, 102, y, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(DialogRectToPixels(this, 157, y, 50, 14));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CDlgItemEdit::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgItemEdit::reject);
    resize(DialogSizeToPixels(this, 214, y + 21));
}

CDlgItemEdit::~CDlgItemEdit() = default;

// Drops every CR, so "a\r\nb" becomes "a\nb", and a lone CR disappears as well.
std::wstring CDlgItemEdit::CommentForDisplay(const std::wstring& comment)
{
    std::wstring out;
    out.reserve(comment.size());
    for (wchar_t c : comment) {
        if (c != L'\r')
            out.push_back(c);
    }
    return out;
}

std::wstring CDlgItemEdit::CommentFromDisplay(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR, or one at the very end, stays.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

bool CDlgItemEdit::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    AnchorControl(m_name, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_comment, AnchorTopLeft, AnchorBottomRight);
    if (m_visible != nullptr)
        AnchorControl(m_visible, AnchorBottomLeft);
    if (m_colour != nullptr)
        AnchorControl(m_colour, AnchorBottomLeft);
    if (m_lineStyle != nullptr)
        AnchorControl(m_lineStyle, AnchorBottomLeft);
    AnchorControl(m_ok, AnchorBottomRight);
    AnchorControl(m_cancel, AnchorBottomRight);
    // Without a profile the dialog works the same but its placement is not kept.
    if (m_profile != nullptr)
        EnableStateSaving(*m_profile, m_section, true);
    CenterWindowOnOwner(this);
    if (!m_title.empty())
        setWindowTitle(ToQString(m_title));
    if (m_colour != nullptr) {
        for (int i = 0; i < GetGarminColorCount(); ++i) {
            const GarminColor& entry = GetGarminColor(i);
            m_colour->AddColor(ToQString(entry.name), entry.color);
        }
        // Filling a combo box selects its first entry. Clearing that keeps the entry from passing
        // for the item's colour.
        m_colour->setCurrentIndex(-1);
    }
    if (m_lineStyle != nullptr) {
        m_lineStyle->addItem(QStringLiteral("Default Line"));
        m_lineStyle->addItem(QStringLiteral("Solid Line"));
        m_lineStyle->addItem(QStringLiteral("Dotted Line"));
        m_lineStyle->setCurrentIndex(-1);
    }
    // Must follow the filling of the lists, since Fill can only select entries that are already
    // there.
    Fill();
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
    return false;
}

std::wstring CDlgItemEdit::NameText() const { return FromQString(m_name->text()); }

std::wstring CDlgItemEdit::CommentText() const { return CommentFromDisplay(FromQString(m_comment->toPlainText())); }

void CDlgItemEdit::Fill()
{
    m_name->setText(ToQString(*m_fields.name));
    m_comment->setPlainText(ToQString(CommentForDisplay(*m_fields.comment)));
    if (m_visible != nullptr)
        m_visible->setChecked(*m_fields.visible != 0);
    if (m_colour != nullptr)
        m_colour->SelectColor(*m_fields.colour);
    // A line type the list does not know leaves it without selection.
    if (m_lineStyle != nullptr) {
        const int lineType = *m_fields.lineType;
        // The list position is the stored number: 2 selects the dotted line, while 3 is past the
        // three entries and selects nothing.
        m_lineStyle->setCurrentIndex(lineType >= 0 && lineType < m_lineStyle->count() ? lineType : -1);
    }
}

void CDlgItemEdit::WriteBack()
{
    TakeValue(*m_fields.name, NameText());
    TakeValue(*m_fields.comment, CommentText());
    // An unchanged box keeps a stored flag other than 0 or 1.
    if (m_visible != nullptr && m_visible->isChecked() != (*m_fields.visible != 0))
        TakeValue<std::uint8_t>(*m_fields.visible, *m_fields.visible != 0 ? 0 : 1);
    if (m_colour != nullptr)
        TakeColour(*m_fields.colour);
    // No selection means the stored type was unknown and none was picked, so that number survives
    // OK.
    if (m_lineStyle != nullptr && m_lineStyle->currentIndex() >= 0)
        TakeValue<std::int32_t>(*m_fields.lineType, m_lineStyle->currentIndex());
}

void CDlgItemEdit::TakeColour(COLORREF& stored)
{
    // Likewise a list without a selection leaves the stored colour alone.
    if (m_colour != nullptr && m_colour->currentIndex() >= 0)
        TakeValue(stored, m_colour->GetSelectedColor());
}

void CDlgItemEdit::accept()
{
    // Reset first, so the flag describes this OK alone; the fields are written before the base
    // class finishes the dialog.
    m_changed = false;
    WriteBack();
    CResizableDialog::accept();
}
