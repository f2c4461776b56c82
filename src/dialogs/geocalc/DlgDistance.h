#pragma once

#include "dialogs/geocalc/GeodesyPageBase.h"

// The "Distance" page: distance and initial azimuth from point 1 to point 2.
class CDlgDistance : public CGeodesyPageBase {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 130;

    explicit CDlgDistance(Profile& profile);

    void Calculate() override;
    void SaveState() override;
    // "&Swap": the two points change places and the calculation runs.
    void Swap();

private:
    QLineEdit* m_point1;
    QLineEdit* m_point2;
    QLineEdit* m_azimuth;
    QLineEdit* m_distance;
    std::wstring m_point1Text;
    std::wstring m_point2Text;
};
