/*
 * Asks for one line of text in a modal box and hands it over once a validator has agreed. Both
 * constructors settle the starting value from the profile or the default and then build the
 * widgets with placeholder texts; the real texts go in at the first show, through OnInitDialog. OK
 * runs accept, which reads the field, asks the validator, and only then stores to the profile and
 * closes. Cancel goes straight to reject, so nothing is stored.
 */
#include "controls/qt/DlgInput.h"

#include "app/profile/Profile.h"
#include "controls/qt/DialogUnits.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr std::wstring_view ValueKey = L"Value";
constexpr std::wstring_view CheckedKey = L"Checked";

} // namespace

CDlgInput::CDlgInput(QWidget* parent, const std::wstring& caption, const std::wstring& prompt,
                     const std::wstring& defaultValue, const std::wstring& checkText, bool checked,
                     InputValidator validator, void* validatorData, Profile* profile, const std::wstring& section)
    : QDialog(parent),
      m_prompt(prompt),
      m_checked(checked),
      m_caption(caption),
      m_validator(std::move(validator)),
      m_validatorData(validatorData),
      m_checkText(checkText),
      m_checkForm(true)
{
    // Both are needed: m_profile stays null without a section, and accept takes a null m_profile
    // to mean that nothing is stored.
    if (profile != nullptr && !section.empty()) {
        m_profile = profile;
        m_section = section;
        m_value = ProfileGetString(*profile, section, ValueKey, L"");
        // The caller's state is only the fallback: with checked true and a stored 0 the box starts
        // unchecked.
        m_checked = ProfileGetInt(*profile, section, CheckedKey, checked ? 1 : 0) != 0;
    }
    if (m_value.empty() && !defaultValue.empty())
        m_value = defaultValue;
    CreateControls();
}

CDlgInput::CDlgInput(QWidget* parent, const std::wstring& caption, const std::wstring& prompt,
                     const std::wstring& defaultValue, InputValidator validator, void* validatorData,
                     Profile* profile, const std::wstring& section)
    : QDialog(parent),
      m_prompt(prompt),
      m_caption(caption),
      m_validator(std::move(validator)),
      m_validatorData(validatorData)
{
    if (profile != nullptr && !section.empty()) {
        m_profile = profile;
        m_section = section;
        m_value = ProfileGetString(*profile, section, ValueKey, L"");
    }
    // A remembered text wins over the default, so the default appears on first use or after an
    // empty text was stored.
    if (m_value.empty() && !defaultValue.empty())
        m_value = defaultValue;
    CreateControls();
}

CDlgInput::~CDlgInput() = default;

void CDlgInput::CreateControls()
{
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowModality(Qt::WindowModal);
    // The prompt comes first: it names the value field in messages.
    m_promptLabel = new QLabel(this);
    // The prompt may name an item from a file: shown as its characters.
    m_promptLabel->setTextFormat(Qt::PlainText);
    m_promptLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_promptLabel->setGeometry(DialogRectToPixels(this, 7, 7, 264, 12));
    m_edit = new QLineEdit(this);
    m_edit->setGeometry(DialogRectToPixels(this, 7, 23, 264, 15));
    m_promptLabel->setBuddy(m_edit);
    m_check = new QCheckBox(QStringLiteral("Check"), this);
    m_check->setGeometry(DialogRectToPixels(this, 7, 47, 151, 10));
    m_check->hide();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(DialogRectToPixels(this, 165, 43, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(DialogRectToPixels(this, 221, 43, 50, 14));
    // Enter with the focus on Cancel then still presses OK, the default button.
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CDlgInput::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgInput::reject);
    setFixedSize(DialogSizeToPixels(this, 278, 64));
}

void CDlgInput::setVisible(bool visible)
{
    // Done once, at the first show rather than in the constructor, where a derived class's
    // OnInitDialog would not be called. A later show keeps what the user typed.
    if (visible && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

bool CDlgInput::OnInitDialog()
{
    setWindowTitle(ToQString(m_caption));
    m_edit->setText(ToQString(m_value));
    m_promptLabel->setText(ToQString(m_prompt));
    m_check->setChecked(m_checked);
    m_check->setText(ToQString(m_checkText));
    m_check->setVisible(!m_checkText.empty());
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
    return true;
}

void CDlgInput::accept()
{
    // Stored before the check, so after a refusal GetValue returns the refused text, while
    // m_checked still has its earlier state.
    m_value = FromQString(m_edit->text());
    // An empty validator accepts every text.
    if (m_validator && !m_validator(*this, m_validatorData, m_value)) {
        m_edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_checked = m_check->isChecked();
    if (m_profile != nullptr) {
        ProfileWriteString(*m_profile, m_section, ValueKey, m_value);
        if (m_checkForm)
            ProfileWriteInt(*m_profile, m_section, CheckedKey, m_checked ? 1 : 0);
    }
    QDialog::accept();
}
