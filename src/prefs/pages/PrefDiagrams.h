#pragma once

#include "prefs/sheet/PrefPage.h"

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Diagrams": the waypoints shown in the elevation chart and the bin limits
// of the four histograms.
class CPrefDiagrams : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 287;
    static constexpr int HistogramCount = 4;

    explicit CPrefDiagrams(AppSettings& copy);
    ~CPrefDiagrams() override;

    // Distances below 0 and histogram texts that are no limit list keep the
    // user on the page.
    bool OnKillActive() override;
    void OnOK() override;

    QLineEdit* GetDistanceField(int i) const { return m_distance[i]; }
    QComboBox* GetHistogramCombo(int i) const { return m_histogram[i]; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    // Offers the presets that yield bins; shows the setting when it is a
    // limit list, else selects the first preset.
    void FillHistogramCombo(QComboBox* combo, std::initializer_list<int> presets, const std::wstring& setting);
    // False, after naming the combo's label, when its text is no limit list.
    bool CheckHistogramCombo(QComboBox* combo);
    void OnDefaultProximity();
    void OnDefaultHistograms();

    QCheckBox* m_showWaypoints = nullptr;
    QLineEdit* m_distance[3] = {};
    QComboBox* m_histogram[HistogramCount] = {};
    QString m_histogramLabel[HistogramCount];
    QLineEdit* m_moveSpeed = nullptr;
    double m_values[3] = {};
};
