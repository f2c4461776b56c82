#pragma once

#include <QDialog>

class CGeoCalcPage;
class Profile;
class QTabWidget;

// The Geo Calculator: four independent calculators on the pages "Format",
// "Distance", "Projection" and "Datum". It reads nothing from the project and
// gives nothing back; the pages keep their fields in the profile, the sheet
// the page it was closed on. It is closed with "Cancel"; Enter runs
// "&Calculate" of the page shown.
class CGeoCalcPropSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPageCount = 4;

    // The owner may be null. The profile must outlive the sheet.
    CGeoCalcPropSheet(QWidget* owner, Profile& profile);
    ~CGeoCalcPropSheet() override;

    CGeoCalcPage* GetPage(int index) const { return m_pages[index]; }
    int GetActiveIndex() const;
    QTabWidget* GetTabControl() const { return m_tab; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Writes the pages' fields and the active page once.
    void SaveState();

    Profile& m_profile;
    QTabWidget* m_tab;
    CGeoCalcPage* m_pages[kPageCount];
    bool m_saved = false;
};
