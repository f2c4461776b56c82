#pragma once

#include "dialogs/geocalc/GeoCalcPage.h"

#include <string>

class QComboBox;
class QLineEdit;

// The "Format" page: a typed position in any notation shown in three chosen
// display formats.
class CDlgConversion : public CGeoCalcPage {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 175;

    static constexpr int kOutputs = 3;
    // The list entries that the three lists show by default.
    static constexpr int kDefaultFormat[kOutputs] = {1, 4, 7};

    explicit CDlgConversion(Profile& profile);

    void Calculate() override;
    void SaveState() override;

private:
    QComboBox* m_format[kOutputs];
    QLineEdit* m_input;
    QLineEdit* m_output[kOutputs];
    // The input as the last calculation took it (or as loaded).
    std::wstring m_inputText;
};
