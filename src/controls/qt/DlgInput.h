#pragma once

#include <QDialog>
#include <functional>
#include <string>

class CDlgInput;
class Profile;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Checks the text of an input box when OK is pressed: the dialog, the data
// given with the validator, and the text. False keeps the dialog open; the
// validator shows its own message then (e.g. ReportInvalidField with the
// value field, GetValueEdit) and may store the parsed result through the data.
using InputValidator = std::function<bool(CDlgInput& dialog, void* data, const std::wstring& text)>;

// A modal box that asks for one line of text, optionally with a check box,
// checks it with a validator before it closes, and can remember the value
// ("Value") and the check state ("Checked") in a profile section.
//
//   CDlgInput dlg(parent, L"Goto Position", L"Please insert position [latitude,longitude]:", L"",
//                 L"center map", false, ValidatePositionInput, &position, &profile, L"Appearance\\DlgGotoPos");
//   if (dlg.exec() == QDialog::Accepted) ... dlg.GetValue(), dlg.IsChecked()
class CDlgInput : public QDialog {
    Q_OBJECT

public:
    // With a check box (shown only when its text is not empty). With a
    // profile and a section, the value starts as the remembered "Value" and
    // the check state as the remembered "Checked" (else the initial state);
    // an empty remembered value gives the default value. The profile must
    // outlive the dialog.
    CDlgInput(QWidget* parent, const std::wstring& caption, const std::wstring& prompt,
              const std::wstring& defaultValue, const std::wstring& checkText, bool checked,
              InputValidator validator, void* validatorData, Profile* profile, const std::wstring& section);
    // Without a check box: never checked, and "Checked" is neither read nor
    // written.
    CDlgInput(QWidget* parent, const std::wstring& caption, const std::wstring& prompt,
              const std::wstring& defaultValue, InputValidator validator, void* validatorData, Profile* profile,
              const std::wstring& section);
    ~CDlgInput() override;

    const std::wstring& GetValue() const { return m_value; }
    bool IsChecked() const { return m_checked; }

    QLabel* GetPromptLabel() const { return m_promptLabel; }
    QLineEdit* GetValueEdit() const { return m_edit; }
    QCheckBox* GetCheckBox() const { return m_check; }
    QPushButton* GetOkButton() const { return m_ok; }
    QPushButton* GetCancelButton() const { return m_cancel; }

    void setVisible(bool visible) override;
    // OK: takes the value; when the validator refuses it the dialog stays
    // open with the focus in the value field and nothing is remembered.
    void accept() override;

protected:
    virtual bool OnInitDialog();

private:
    void CreateControls();

    std::wstring m_value;
    std::wstring m_prompt;
    bool m_checked = false;
    std::wstring m_caption;
    InputValidator m_validator;
    void* m_validatorData = nullptr;
    Profile* m_profile = nullptr;
    std::wstring m_section;
    std::wstring m_checkText;
    bool m_checkForm = false;
    bool m_initialised = false;

    QLabel* m_promptLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
