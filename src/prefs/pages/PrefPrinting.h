#pragma once

#include "prefs/sheet/PrefPage.h"

class QCheckBox;
class QLineEdit;

// "Printing": what is printed (map, elevation, diagrams) and how, the map's
// tiling, the page margins and the footer.
class CPrefPrinting : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 164;

    explicit CPrefPrinting(AppSettings& copy);
    ~CPrefPrinting() override;

    void OnOK() override;

    // The two tile counts, each at least 1 (an empty or unreadable field
    // gives 1).
    void GetTiles(int& x, int& y) const;
    void SetTiles(int x, int y);

    QLineEdit* GetTileField(int i) const { return m_tiles[i]; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void LoadFrom(const AppSettings& settings);

    QCheckBox* m_checks[8] = {};
    QLineEdit* m_tiles[2] = {};
    QLineEdit* m_margins[4] = {};
    QCheckBox* m_footer = nullptr;
};
