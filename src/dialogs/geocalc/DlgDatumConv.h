#pragma once

#include "dialogs/geocalc/GeoCalcPage.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The "Datum" page: a position moved from one datum to another by the
// three-parameter shift (through earth-centred coordinates, exact at the
// poles too), with the shift in metres. Each side is one of the built-in
// datums or "User" with five typed parameters.
class CDlgDatumConv : public CGeoCalcPage {
    Q_OBJECT

public:
    // Its help context id (F1) is kHelpContextBase plus this.
    static constexpr unsigned DialogId = 186;

    explicit CDlgDatumConv(Profile& profile);

    void Calculate() override;
    void SaveState() override;
    // "&Swap": the sides exchange their state, the result becomes the input.
    void Swap();

private:
    struct Side {
        bool storedMode = false; // the last field holds 1/f (else b)
        QComboBox* list = nullptr;
        QLineEdit* dx = nullptr;
        QLineEdit* dy = nullptr;
        QLineEdit* dz = nullptr;
        QCheckBox* mode = nullptr;
        QLineEdit* a = nullptr;
        QLabel* lastLabel = nullptr;
        QLineEdit* last = nullptr;
    };
    struct Ellipsoid {
        double a = 0.0;
        double f = 0.0;
        double dx = 0.0;
        double dy = 0.0;
        double dz = 0.0;
    };

    void BuildSide(Side& side, int listId, const int fieldIds[7], const QString& title, int column);
    void LoadSide(Side& side, const std::wstring& n);
    void SaveSide(const Side& side, const std::wstring& n);
    // Labels, contents and read-only state of the side's fields.
    void ShowSide(Side& side);
    // The side's datum; false after showing the error of the field that
    // cannot be read.
    bool ReadSide(const Side& side, Ellipsoid& out);
    void ShowError(QWidget* field, const QString& label);

    Side m_from;
    Side m_to;
    QLineEdit* m_input;
    QLineEdit* m_result;
    QLineEdit* m_distance;
};
