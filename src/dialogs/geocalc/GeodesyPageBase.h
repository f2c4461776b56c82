#pragma once

#include "dialogs/geocalc/GeoCalcPage.h"

#include <string>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QVBoxLayout;

// What the distance and destination pages share: the three method buttons
// (1002 to 1004, the stored number is the geodesy method), the unit list
// (1007) and the point 1 edit (1000), with "Method" and "Unit" in the page's
// profile section.
class CGeodesyPageBase : public CGeoCalcPage {
    Q_OBJECT

public:
    // The method of the selected button; -1 when none is selected.
    int GetMethod() const;

protected:
    CGeodesyPageBase(Profile& profile, const QString& caption, const wchar_t* section);

    // Builds the method buttons and the unit list in the layout; the list is
    // filled with the names and the stored unit (outside the list: the
    // default, metres) is chosen.
    void AddMethodButtons(QVBoxLayout* layout);
    void FillUnits(const std::wstring* names, int count);
    void LoadMethodAndUnit();
    void SaveMethodAndUnit();

    // A single-line edit with the control id as its object name.
    QLineEdit* MakeEdit(int id, bool readOnly);

    const wchar_t* m_section;
    QButtonGroup* m_methods = nullptr;
    QComboBox* m_unit = nullptr;
};
