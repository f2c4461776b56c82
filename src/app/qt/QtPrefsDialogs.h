#pragma once

#include "app/docapi/PrefsDialogs.h"

class QtDocUi;

// The Preferences sheet of prefs/pages, owned by the main window of the
// document's user interface.
class QtPrefsDialogs : public IPrefsDialogs {
public:
    // The user interface gives the owner window and the profile; it must
    // outlive this object.
    explicit QtPrefsDialogs(QtDocUi& ui) : m_ui(ui) {}

    bool EditPreferences(AppSettings& copy, int startPage, int& activePage) override;

private:
    QtDocUi& m_ui;
};
