#pragma once

#include "controls/qt/ResizableLayout.h"
#include "controls/qt/ResizableWindow.h"

#include <QDialog>
#include <string>

class Profile;

// Base of the resizable dialogs: anchored controls, a size grip, the designed
// size as the minimum size, and optionally the placement kept in the profile.
//
// A derived dialog creates its controls and gives itself its designed size
// in its constructor. OnInitDialog runs once, just before the dialog is first
// shown; an override calls the base first, then anchors its controls, then
// calls EnableStateSaving.
class CResizableDialog : public QDialog,
                         public CResizableLayout,
                         public CResizableGrip,
                         public CResizableMinMax,
                         public CResizableState {
    Q_OBJECT

public:
    explicit CResizableDialog(QWidget* parent = nullptr);
    // Saves the placement when state saving is enabled.
    ~CResizableDialog() override;

    void setVisible(bool visible) override;
    void done(int result) override;

    bool IsInitialised() const { return m_initialised; }

protected:
    // Makes the current size the minimum size and places the grip.
    virtual bool OnInitDialog();
    // Remembers where the placement lives and restores it at once (which
    // repositions the controls anchored so far). Sections lie below
    // "Appearance", e.g. "Appearance\DlgAbout". The profile must outlive the
    // dialog.
    void EnableStateSaving(Profile& profile, const std::wstring& section, bool rectOnly);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    QWidget* GetLayoutWindow() const override { return const_cast<CResizableDialog*>(this); }
    QWidget* GetGripWindow() const override { return const_cast<CResizableDialog*>(this); }
    QWidget* GetStateWindow() const override { return const_cast<CResizableDialog*>(this); }

private:
    void SaveState();

    Profile* m_profile = nullptr;
    std::wstring m_section;
    bool m_rectOnly = false;
    bool m_initialised = false;
    bool m_stateSaved = false;
};
