#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class Profile;

// Edits the picture pixel and the coordinates of one reference point of the
// map import. After OK the four values hold the result.
class CDlgRefPtEdit : public QDialog {
    Q_OBJECT
public:
    // Coordinates of DBL_EPSILON (none) start as 0. The templates format the
    // coordinates; with a profile "&Geo Calculator" opens the calculator.
    CDlgRefPtEdit(QWidget* parent, const std::wstring& caption, int x, int y, int width, int height, double latitude,
                  double longitude, const std::wstring& latTemplate, const std::wstring& lonTemplate,
                  Profile* profile = nullptr);

    int x;
    int y;
    double latitude;
    double longitude;

    QLineEdit* XEdit() const { return xEdit_; }
    QLineEdit* YEdit() const { return yEdit_; }
    QLineEdit* PositionEdit() const { return positionEdit_; }

    void accept() override;

private:
    int width_;
    int height_;
    Profile* profile_;
    QLineEdit* xEdit_;
    QLineEdit* yEdit_;
    QLineEdit* positionEdit_;
};
