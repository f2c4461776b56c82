#pragma once

#include "prefs/sheet/PrefPage.h"

class QCheckBox;

// "Import/Export": the options of the FIT import.
class CPrefImportExport : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 315;

    explicit CPrefImportExport(AppSettings& copy);
    ~CPrefImportExport() override;

    void OnOK() override;

protected:
    void CreateControls() override;

private:
    void ShowFlags();

    bool m_flags[3] = {}; // laps, course points, indoor support
    QCheckBox* m_boxes[3] = {};
};
