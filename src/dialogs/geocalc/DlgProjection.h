#pragma once

#include "dialogs/geocalc/GeodesyPageBase.h"

// The "Projection" page: the point reached from point 1 along an azimuth
// after a distance.
class CDlgProjection : public CGeodesyPageBase {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 135;

    // The page's own unit list: name and metres per unit.
    struct Unit {
        const wchar_t* name;
        double metres;
    };
    static const Unit kUnits[6];

    explicit CDlgProjection(Profile& profile);

    void Calculate() override;
    void SaveState() override;
    // "&Swap": point 1 takes the result and the result the old point 1;
    // the calculation goes on from there.
    void Swap();

private:
    QLineEdit* m_azimuth;
    QLineEdit* m_distance;
    QLineEdit* m_point1;
    QLineEdit* m_point2;
};
