/*
 * Finds the text a user reads as the name of a dialog control and builds validation messages from
 * it. GetControlLabel tries the control's own caption, then a QLabel that has it as buddy, then
 * the sibling just before it. Whatever it finds passes through WithoutMnemonics, and
 * ReportInvalidField puts the result into its format text. Nothing is cached, so each call reads
 * the widgets' current texts.
 */
#include "controls/qt/ControlLabel.h"

#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QList>

namespace {

// A doubled ampersand yields one and skips its twin, a single one is dropped: "&Save && E&xit"
// becomes "Save & Exit".
std::wstring WithoutMnemonics(const QString& text)
{
    const std::wstring source = FromQString(text);
    std::wstring out;
    out.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == L'&') {
            if (i + 1 < source.size() && source[i + 1] == L'&') {
                out += L'&';
                ++i;
            }
            continue;
        }
        out += source[i];
    }
    return out;
}

// The text a control shows as its caption; false for controls without one.
bool CaptionOf(const QWidget* widget, QString& text)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
        return true;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        text = group->title();
        return true;
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
        return true;
    }
    return false;
}

// The widget created just before the control under the same parent.
const QWidget* PreviousSibling(const QWidget* control)
{
    const QObject* parent = control->parent();
    if (parent == nullptr)
        return nullptr;
    const QWidget* previous = nullptr;
    // raise() and lower() move a widget within children(), so restacking siblings changes which
    // one is found here.
    for (const QObject* child : parent->children()) {
        if (child == control)
            return previous;
        if (child->isWidgetType())
            previous = static_cast<const QWidget*>(child);
    }
    return nullptr;
}

// "%s" replaced by the argument, "%%" by "%".
std::wstring FormatWithLabel(const wchar_t* format, const std::wstring& label)
{
    // Only the first "%s" is replaced; later ones are copied as they stand. The label is not
    // scanned again, so a "%s" inside it stays literal.
    std::wstring out;
    bool used = false;
    for (const wchar_t* p = format; *p != L'\0'; ++p) {
        if (p[0] == L'%' && p[1] == L'%') {
            out += L'%';
            ++p;
        } else if (p[0] == L'%' && p[1] == L's' && !used) {
            out += label;
            used = true;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

std::wstring GetControlLabel(QWidget* dialog, QWidget* control)
{
    if (dialog == nullptr || control == nullptr)
        return {};
    QString text;
    // A button or group box ends the search here even when its caption is empty.
    if (qobject_cast<QAbstractButton*>(control) != nullptr || qobject_cast<QGroupBox*>(control) != nullptr) {
        CaptionOf(control, text);
        return WithoutMnemonics(text);
    }
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy() == control)
            return WithoutMnemonics(label->text());
    }
    // Only the nearest sibling counts: if it has no caption, as with an edit field, the search
    // does not go further back.
    const QWidget* previous = PreviousSibling(control);
    if (previous != nullptr && CaptionOf(previous, text))
        return WithoutMnemonics(text);
    return {};
}

bool ReportInvalidField(QWidget* dialog, const wchar_t* format, QWidget* control)
{
    if (dialog == nullptr || format == nullptr)
        return false;
    ShowMessageBox(dialog, FormatWithLabel(format, GetControlLabel(dialog, control)), L"Error",
                   MessageIcon::Warning, MessageButtons::Ok);
    return false;
}
