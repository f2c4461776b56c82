/*
 * Gives preference pages their delayed set-up and a common way to read and refuse field values.
 * EnsureCreated runs the two virtual steps once. The readers parse a field and, on failure, go
 * through Refuse or RefuseField, which show a message, move the focus and return false, so a page
 * can return that result straight from OnKillActive.
 */
#include "prefs/sheet/PrefPage.h"

#include "controls/core/HelpRequest.h"
#include "controls/qt/ControlLabel.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

CPrefPage::CPrefPage(unsigned dialogId, const std::wstring& title, AppSettings& copy, QWidget* parent)
    : QWidget(parent), m_dialogId(dialogId), m_title(title), m_settings(copy)
{
    setObjectName(ToQString(title));
    // F1 in the page asks for the page's topic, as the sheet's Help does.
    setProperty(kHelpContextIdProperty, GetHelpContextId());
    // An explicit hide keeps the page from appearing along with its parent; it has to be shown by
    // name.
    hide();
}

CPrefPage::~CPrefPage() = default;

std::uint32_t CPrefPage::GetHelpContextId() const { return kHelpContextBase + m_dialogId; }

void CPrefPage::EnsureCreated()
{
    if (m_created)
        return;
    // Set before the virtual calls, so a nested call, for instance while OnInitDialog has a
    // message box open, does not build the controls twice.
    m_created = true;
    CreateControls();
    OnInitDialog();
}

QString CPrefPage::StripMnemonic(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A doubled mark gives one "&" and both characters are consumed: "A && &B" becomes "A
            // & B". A single mark is dropped, even at the end.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

void FocusField(QWidget* field)
{
    if (field != nullptr)
        field->setFocus(Qt::OtherFocusReason);
    // The cast gives null for a null field or another kind of control. Selected text lets the user
    // type straight over the bad value.
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

} // namespace

bool CPrefPage::Refuse(QWidget* field, const std::wstring& text) const
{
    ShowMessageBox(const_cast<CPrefPage*>(this), text, {}, MessageIcon::Warning, MessageButtons::Ok);
    // Comes after the message box has closed, since the box takes the focus while it is open.
    FocusField(field);
    return false;
}

bool CPrefPage::RefuseField(QWidget* field, const wchar_t* format) const
{
    ReportInvalidField(const_cast<CPrefPage*>(this), format, field);
    FocusField(field);
    return false;
}

bool CPrefPage::ReadDouble(QLineEdit* field, double& value) const
{
    bool ok = false;
    const double parsed = field->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return RefuseField(field, L"Please enter a number in '%s'.");
    // Assigned only on success; after a refusal the caller's value is unchanged.
    value = parsed;
    return true;
}

bool CPrefPage::ReadInt(QLineEdit* field, int low, int high, int& value) const
{
    bool ok = false;
    // Parsed as 64 bits so that 3000000000 gets the range message, not the one about integers, and
    // the later cast to int cannot overflow.
    const qlonglong parsed = field->text().trimmed().toLongLong(&ok);
    if (!ok)
        return RefuseField(field, L"Please enter an integer in '%s'.");
    if (parsed < low || parsed > high) {
        const QString message = QStringLiteral("Enter an integer between %1 and %2.").arg(low).arg(high);
        return Refuse(field, FromQString(message));
    }
    value = static_cast<int>(parsed);
    return true;
}

QLabel* CPrefPage::MakeLabel(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, this);
    label->setBuddy(control);
    NameControl(control, text);
    return label;
}

void CPrefPage::NameButton(QAbstractButton* button) { NameControl(button, button->text()); }

void CPrefPage::NameControl(QWidget* control, const QString& name)
{
    // Trimmed first so that a colon before trailing spaces is found: "&Name: " becomes "Name".
    QString shown = StripMnemonic(name).trimmed();
    if (shown.endsWith(QLatin1Char(':')))
        shown.chop(1);
    control->setAccessibleName(shown);
}

// Fifteen digits show 0.1 as "0.1", where seventeen would give 0.10000000000000001.
QString FormatDoubleField(double value) { return QString::number(value, 'g', 15); }
