#pragma once

#include <string>

class QWidget;

// The label a user sees for a control of a dialog, without accelerator
// marks ("&&" shows as "&", any other "&" is dropped): a button's (or group
// box's) own text; for any other control the text of the label that names it
// as its buddy, else of the label or button just before it among its
// siblings; empty when there is none or dialog or control is missing.
std::wstring GetControlLabel(QWidget* dialog, QWidget* control);

// Shows the format text, its one "%s" replaced by the control's label, in a
// message box owned by the dialog with the caption "Error" and the
// exclamation icon, e.g. "Invalid value in '%s'." Always false, so that a
// validation routine can return its result; without dialog or format
// nothing is shown.
bool ReportInvalidField(QWidget* dialog, const wchar_t* format, QWidget* control);
