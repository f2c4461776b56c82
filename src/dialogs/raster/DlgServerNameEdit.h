#pragma once

#include "raster/download/DownloadServerList.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class CTileCtrl;
struct AppSettings;

// Edits one web tile server: its title and URL template. "Test" fetches the
// tile (0, 0) of zoom 0 through the settings' proxy and shows it, or says why
// it could not and shows none.
class CDlgServerNameEdit : public QDialog {
    Q_OBJECT
public:
    // An empty caption keeps the dialog's own; without an entry the fields
    // start empty.
    CDlgServerNameEdit(QWidget* parent, const AppSettings& settings, const std::wstring& caption,
                       const DownloadServer* entry = nullptr);

    // The entry after OK.
    const DownloadServer& GetEntry() const { return entry_; }

    QLineEdit* TitleEdit() const { return title_; }
    QLineEdit* UrlEdit() const { return url_; }
    QPushButton* TestButton() const { return test_; }
    CTileCtrl* Preview() const { return preview_; }

    void accept() override;
    // Downloads and shows the test tile under a progress window with Cancel;
    // false when it failed (after saying why, the preview then emptied) or
    // was cancelled (silently).
    bool Test();

private:
    // Reads the fields into entry, saying what is missing.
    bool Validate(DownloadServer& entry);

    const AppSettings& settings_;
    DownloadServer entry_;
    QLineEdit* title_;
    QLineEdit* url_;
    CTileCtrl* preview_;
    QPushButton* test_;
};
