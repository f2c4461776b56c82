#pragma once

#include "controls/qt/ResizableSheet.h"

#include <QEvent>
#include <QPointer>

#include <vector>

class Profile;
class QShortcutEvent;

// The help request a window passes to its parent (F1 inside a child sheet);
// the parent accepts the event when it handled the request.
QEvent::Type HelpRequestEventType();

// The resizable property sheet that lives inside a docking pane: it opens on
// the page that was active when it was last destroyed ("ActivePropPageIndex"
// of "Appearance\GeoSearchPropSheet"), passes F1 on to its parent and lets
// the pane close keys (Esc, Ctrl+F4) work on every control inside it. The
// Alt keys of its labels and buttons act only while the focus is inside the
// sheet: outside it the same keys reach the window's menus.
class CTabPropertySheet : public CResizableSheet {
    Q_OBJECT

public:
    static constexpr const wchar_t* ProfileSection = L"Appearance\\GeoSearchPropSheet";
    static constexpr const wchar_t* ActivePageKey = L"ActivePropPageIndex";

    // The profile must outlive the sheet.
    explicit CTabPropertySheet(Profile& profile, QWidget* parent = nullptr);
    // Stores the index of the active page.
    ~CTabPropertySheet() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // F1: the parent's help handling; false without a parent or when it declined.
    bool OnHelp();
    // An Alt key of a control of the sheet pressed while the focus is
    // elsewhere: the control's key is switched off and the key pressed again,
    // for the window. True when the event was taken.
    bool DeferMnemonic(QWidget* owner, QShortcutEvent* event);
    // Switches the Alt keys met so far on while the focus is in the sheet and
    // off while it is elsewhere.
    void OnFocusChanged(QWidget* now);
    bool HoldsFocus(const QWidget* focus) const;

    struct Mnemonic {
        QPointer<QWidget> owner;
        int id;
    };
    Profile& m_profile;
    std::vector<Mnemonic> m_mnemonics;
    bool m_mnemonicsOn = true;
};
