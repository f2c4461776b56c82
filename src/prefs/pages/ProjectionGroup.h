#pragma once

#include "app/settings/WorldProjection.h"

#include <QGroupBox>

#include <string>

class CWorldMapCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The fields of one projection on a map preference page: the list of
// ready-made projections, the PROJ parameters, the longitude and latitude
// range, the shoreline and graticule check boxes and a test button. The page
// decides what choosing a preset and the test do (presetChosen, testClicked).
class CProjectionGroup : public QGroupBox {
    Q_OBJECT

public:
    CProjectionGroup(const QString& title, const QString& testText, QWidget* parent);
    ~CProjectionGroup() override;

    // The index of the last preset with exactly these parameters; 0 (the
    // user's own projection) when none has them.
    static int PresetOf(const std::wstring& parameters);

    int GetPreset() const;
    void SetPreset(int index);
    // Fields and check boxes.
    void Show(const WorldProjection& projection);
    // The fields and check boxes as a projection; false, the projection
    // untouched and *badField set, when a range field holds no finite number.
    bool Read(WorldProjection& projection, QLineEdit** badField) const;
    // The parameters and range of the preset (index 0: of the stored
    // projection), the range cut to whole numbers; the check boxes stay.
    void FillFromPreset(int index, const WorldProjection& stored);

    QComboBox* PresetList() const { return m_preset; }
    QPushButton* TestButton() const { return m_test; }

signals:
    // The user chose an entry of the preset list.
    void presetChosen(int index);
    void testClicked();

private:
    QComboBox* m_preset = nullptr;
    QLineEdit* m_parameters = nullptr;
    QLineEdit* m_range[4] = {}; // longitude min and max, latitude min and max
    QCheckBox* m_shorelines = nullptr;
    QCheckBox* m_graticule = nullptr;
    QPushButton* m_test = nullptr;
};

// Checks the projection with PROJ (CheckProjection) and, when it passes,
// shows it in the preview: projection, range and the two drawing flags,
// zoomed to the whole drawing. Returns the message that says why it cannot
// be used, the preview then unchanged, or an empty text.
std::wstring TestProjectionInPreview(const WorldProjection& projection, CWorldMapCtrl& preview);
