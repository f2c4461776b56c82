#pragma once

#include "controls/qt/ResizableSheet.h"

#include <QEvent>

class Profile;

// The help request a window passes to its parent (F1 inside a child sheet);
// the parent accepts the event when it handled the request.
QEvent::Type HelpRequestEventType();

// The resizable property sheet that lives inside a docking pane: it opens on
// the page that was active when it was last destroyed ("ActivePropPageIndex"
// of "Appearance\GeoSearchPropSheet"), passes F1 on to its parent and lets
// the pane close keys (Esc, Ctrl+F4) work on every control inside it.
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

    Profile& m_profile;
};
