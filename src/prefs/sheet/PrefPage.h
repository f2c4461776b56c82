#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

struct AppSettings;
class QAbstractButton;
class QLabel;
class QLineEdit;

// A page of the "Preferences" sheet. It is constructed on the sheet's copy of
// the settings, builds its controls the first time it is shown (CreateControls,
// then OnInitDialog, once) and writes into the copy only in OnOK, which the
// sheet calls for the pages that were shown, in page order. OnKillActive runs
// when the user leaves the page or presses OK; false keeps the user on it.
class CPrefPage : public QWidget {
    Q_OBJECT

public:
    CPrefPage(unsigned dialogId, const std::wstring& title, AppSettings& copy, QWidget* parent = nullptr);
    ~CPrefPage() override;

    unsigned GetDialogId() const { return m_dialogId; }
    const std::wstring& GetTitle() const { return m_title; }
    // The page's help context: the help base plus its dialog id.
    std::uint32_t GetHelpContextId() const;

    // True once the controls exist.
    bool IsCreated() const { return m_created; }
    // Builds the controls and fills them, the first time only.
    void EnsureCreated();

    // The checks of the page's values; false, after saying why and putting
    // the focus on the field, keeps the user on the page.
    virtual bool OnKillActive() { return true; }
    // Writes the page's values into the copy.
    virtual void OnOK() {}

    // The text without accelerator marks ("&&" stays one "&").
    static QString StripMnemonic(const QString& text);

protected:
    virtual void CreateControls() {}
    virtual void OnInitDialog() {}

    AppSettings& Settings() const { return m_settings; }

    // A message box with the application name as caption and the
    // exclamation icon; the focus then goes to the field (when given).
    // Always false.
    bool Refuse(QWidget* field, const std::wstring& text) const;
    // The same for a message that names the field: the format's "%s" is the
    // field's label (ReportInvalidField).
    bool RefuseField(QWidget* field, const wchar_t* format) const;
    // A double from a field: false, after the number message, when the text
    // is not a finite number.
    bool ReadDouble(QLineEdit* field, double& value) const;
    // A whole number within the limits: false, after the number or range
    // message, otherwise.
    bool ReadInt(QLineEdit* field, int low, int high, int& value) const;

    // A label that names the control: its buddy and accessible name.
    QLabel* MakeLabel(const QString& text, QWidget* control);
    // A button's accessible name is its text without accelerator marks.
    static void NameButton(QAbstractButton* button);
    // Names a control that has no label of its own.
    static void NameControl(QWidget* control, const QString& name);

private:
    unsigned m_dialogId;
    std::wstring m_title;
    AppSettings& m_settings;
    bool m_created = false;
};

// The shortest text that reads back as the value ("1000", "2.5").
QString FormatDoubleField(double value);
