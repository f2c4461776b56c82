#pragma once

#include "controls/qt/ResizableDialog.h"

#include <string>

class Profile;
class QPushButton;
class QTextEdit;

// The text of a compiled-in "Text" resource (":/text/<id>.txt", UTF-8);
// false, with the text unchanged, when there is none.
bool LoadTextResource(std::wstring& text, unsigned id);

// A modal, resizable viewer of a long read-only text (licence texts, map and
// routing information). Its size is kept in the profile section; it opens
// centred on its owner.
class CDlgInfo : public CResizableDialog {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 211;

    // An empty caption keeps the title "Info". With a profile and a section
    // the window's size is kept there; the profile must outlive the dialog.
    CDlgInfo(QWidget* parent, const std::wstring& caption, const std::wstring& text, Profile* profile,
             const std::wstring& section);
    // The text of a "Text" resource (empty when it is missing).
    CDlgInfo(QWidget* parent, const std::wstring& caption, unsigned textResourceId, Profile* profile,
             const std::wstring& section);
    ~CDlgInfo() override;

    // Before the dialog runs. A face with a size above 0 points sets both;
    // otherwise the text shows in "Courier" at the control's size. Either
    // face is made fixed-pitch where this machine answers it with a
    // proportional one (FixedPitchFont).
    void SetTextFont(const std::wstring& face, int points);
    // With word wrap the lines break at the window's width; without, a
    // horizontal scroll bar serves.
    void SetWordWrap(bool wrap) { m_wordWrap = wrap; }

    QTextEdit* GetTextControl() const { return m_textControl; }
    QPushButton* GetOkButton() const { return m_ok; }

protected:
    bool OnInitDialog() override;

private:
    void CreateControls();

    QTextEdit* m_textControl = nullptr;
    QPushButton* m_ok = nullptr;
    std::wstring m_caption;
    std::wstring m_text;
    Profile* m_profile = nullptr;
    std::wstring m_section;
    std::wstring m_fontFace;
    int m_fontSize = 0;
    bool m_wordWrap = false;
};
