#pragma once

#include "controls/qt/ResizableDialog.h"
#include "platform/core/Colour.h"

#include <string>

class CColorPickerCB;
class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the route, track and project dialogs share: a name, a comment that
// takes the extra space, optionally "&Visible", a colour list and a line
// style list, OK and Cancel, and the placement kept in a profile section.
// The derived dialog fills the controls from its object and writes them back
// in WriteBack, which raises the changed flag for every value that differs.
class CDlgItemEdit : public CResizableDialog {
    Q_OBJECT

public:
    // The colour list is filled from the Garmin colour table.
    enum Parts { NameAndComment = 0, WithVisibleAndColour = 1, WithLineStyle = 2 };

    ~CDlgItemEdit() override;

    bool IsChanged() const { return m_changed; }

    QLineEdit* GetNameEdit() const { return m_name; }
    QPlainTextEdit* GetCommentEdit() const { return m_comment; }
    QCheckBox* GetVisibleCheck() const { return m_visible; }
    CColorPickerCB* GetColourList() const { return m_colour; }
    QComboBox* GetLineStyleList() const { return m_lineStyle; }

    void accept() override;

    // The comment as the edit shows it (no CR) and as it is stored (CR LF
    // turned into LF).
    static std::wstring CommentForDisplay(const std::wstring& comment);
    static std::wstring CommentFromDisplay(const std::wstring& text);

protected:
    CDlgItemEdit(QWidget* parent, const std::wstring& title, const wchar_t* templateCaption, int parts,
                 Profile* profile, std::wstring section);

    bool OnInitDialog() override;
    // Fills the controls from the object.
    virtual void Fill() = 0;
    // Writes the controls into the object.
    virtual void WriteBack() = 0;

    // Helpers of WriteBack: replace a differing value and mark the change.
    void TakeText(std::wstring& stored, const std::wstring& value);
    void TakeColour(COLORREF& stored);
    template <typename T>
    void TakeValue(T& stored, T value)
    {
        if (stored != value) {
            stored = value;
            m_changed = true;
        }
    }
    std::wstring NameText() const;
    std::wstring CommentText() const;

private:
    std::wstring m_title;
    int m_parts = 0;
    Profile* m_profile = nullptr;
    std::wstring m_section;
    bool m_changed = false;

    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QCheckBox* m_visible = nullptr;
    CColorPickerCB* m_colour = nullptr;
    QComboBox* m_lineStyle = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
