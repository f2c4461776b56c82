#pragma once

#include "prefs/sheet/PrefPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

// "Units": the system of measurement and the latitude and longitude
// templates, with a preview of six places that follows every key press.
class CPrefUnits : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 169;
    static constexpr int PreviewRows = 6;

    explicit CPrefUnits(AppSettings& copy);
    ~CPrefUnits() override;

    void OnOK() override;
    // Column 1 of the preview: the six sample positions in the templates.
    void UpdatePreview();

    QComboBox* GetFormatList() const { return m_formats; }
    QLineEdit* GetLatField() const { return m_lat; }
    QLineEdit* GetLonField() const { return m_lon; }
    QCheckBox* GetSwapBox() const { return m_swap; }
    QTreeWidget* GetPreview() const { return m_preview; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    void OnFormatChosen(int index);

    QComboBox* m_measurement = nullptr;
    QComboBox* m_formats = nullptr;
    QLineEdit* m_lat = nullptr;
    QLineEdit* m_lon = nullptr;
    QCheckBox* m_swap = nullptr;
    QLabel* m_placeholders = nullptr;
    QTreeWidget* m_preview = nullptr;
};
