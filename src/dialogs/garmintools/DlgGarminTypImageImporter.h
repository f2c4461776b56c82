#pragma once

#include "controls/qt/ResizableDialog.h"

#include <functional>
#include <string>

class DecodeCancel;
class Profile;
class QPlainTextEdit;
class QPushButton;

// "Garmin Typ Image Importer": a small picture from a file or the clipboard
// as the bitmap texts of TYP sources (mkgmap's XPM and MapTk's), shown in
// the report field; nothing is written.
class CDlgGarminTypImageImporter : public CResizableDialog {
    Q_OBJECT
public:
    CDlgGarminTypImageImporter(QWidget* parent, Profile& profile);
    ~CDlgGarminTypImageImporter() override;

    // The image file to load; empty when cancelled. Set to the platform's
    // file dialog by the constructor.
    std::function<std::wstring()> promptImagePath;
    // The delay before the progress window of a file's read shows itself.
    unsigned progressDelayMs = 1000;

    // Loads a file and converts it. A read that the user cancels, or that
    // the window's end gives up, says nothing.
    void FromFile();
    void Paste();
    void ShowHelp();
    QPlainTextEdit* GetReport() const { return m_report; }
    // A file is being read (FromFile has not returned).
    bool IsReading() const { return m_reading != nullptr; }

    // A file still being read is given up when the window closes.
    void done(int result) override;

protected:
    bool OnInitDialog() override;

private:
    void Show(const std::wstring& report);

    Profile& m_profile;
    QPlainTextEdit* m_report = nullptr;
    DecodeCancel* m_reading = nullptr; // the read of the file being loaded
};
