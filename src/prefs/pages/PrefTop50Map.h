#pragma once

#include "prefs/sheet/PrefPage.h"

#include <string>

class QCheckBox;
class QLineEdit;

// "Raster Map": the base folder of the raster maps, the tile grid and the
// automatic map switch.
class CPrefTop50Map : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 167;

    explicit CPrefTop50Map(AppSettings& copy);
    ~CPrefTop50Map() override;

    bool OnKillActive() override;
    void OnOK() override;

    // The folder last taken from the field (when the user left the page),
    // else the stored one.
    const std::wstring& GetBaseFolder() const { return m_folder; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    std::wstring m_folder;
    QLineEdit* m_folderField = nullptr;
    QCheckBox* m_tileGrid = nullptr;
    QCheckBox* m_autoSwitch = nullptr;
};
