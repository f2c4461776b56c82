#pragma once

#include "prefs/sheet/PrefPage.h"

class QCheckBox;
class QLineEdit;
class QSlider;

// "Relief Shading": the shading of the map from elevation data.
class CPrefReliefShading : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 316;
    // Quality levels: the slider runs from 0 (best) to one less.
    static constexpr int QualityLevels = 9;

    explicit CPrefReliefShading(AppSettings& copy);
    ~CPrefReliefShading() override;

    bool OnKillActive() override;
    void OnOK() override;

    // Shows the shading values of the record.
    void LoadFrom(const AppSettings& settings);
    // Writes the page's values into the record.
    void SaveTo(AppSettings& settings) const;

    QLineEdit* GetField(int i) const { return m_fields[i]; }
    QSlider* GetQualitySlider() const { return m_quality; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    QCheckBox* m_enable = nullptr;
    QCheckBox* m_showMap = nullptr;
    QLineEdit* m_fields[3] = {}; // z-factor, azimuth, altitude
    QSlider* m_quality = nullptr;
    double m_values[3] = {};
};
