#pragma once

// The program's settings dialog.

struct AppSettings;

class IPrefsDialogs {
public:
    virtual ~IPrefsDialogs();

    // The modal "Preferences" sheet on the document's copy of the settings,
    // opening at the page of that index; activePage gets the index of the
    // page that was active when it closed, whatever the answer. True on OK
    // (the pages have written into the copy). Without a sheet: false.
    virtual bool EditPreferences(AppSettings& copy, int startPage, int& activePage);
};
