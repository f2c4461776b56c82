#pragma once

#include "controls/qt/ResizableDialog.h"
#include "platform/core/Colour.h"

#include <cstdint>
#include <string>

class CColorPickerCB;
class Profile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The values of an item's header the dialog edits, in the caller's copy. The
// name and the comment are always there; a field left null has no control.
struct ItemHeaderFields {
    std::wstring* name = nullptr;
    std::wstring* comment = nullptr;
    std::uint8_t* visible = nullptr;   // "&Visible"
    COLORREF* colour = nullptr;        // the colour list
    std::int32_t* lineType = nullptr;  // the line style list: default, solid, dotted
};

// What tells one header dialog from another besides its fields.
struct ItemHeaderLook {
    const wchar_t* caption; // until the caller's title replaces it
    const wchar_t* section; // the profile section that keeps the placement
    unsigned dialogId;      // its help context id (F1) is kHelpContextBase plus this
};

// What the route, track and project dialogs share: a name, a comment that
// takes the extra space, optionally "&Visible", a colour list and a line
// style list, OK and Cancel, and the placement kept in a profile section.
// The controls are filled from the fields, and OK writes them back, raising
// the changed flag for every value that differs.
class CDlgItemEdit : public CResizableDialog {
    Q_OBJECT

public:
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
    // The colour list is filled from the Garmin colour table.
    CDlgItemEdit(QWidget* parent, const std::wstring& title, const ItemHeaderLook& look,
                 const ItemHeaderFields& fields, Profile* profile);

    bool OnInitDialog() override;

private:
    // Fills the controls from the fields.
    void Fill();
    // Writes the controls into the fields.
    void WriteBack();

    // Helpers of WriteBack: replace a differing value and mark the change.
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

    std::wstring m_title;
    ItemHeaderFields m_fields;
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
