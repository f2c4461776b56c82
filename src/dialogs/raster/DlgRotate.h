#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;

// Asks for the angle by which the map import turns its picture. After OK
// the angle holds 90, 180, 270 or the user's value, in degrees clockwise.
class CDlgRotate : public QDialog {
    Q_OBJECT
public:
    explicit CDlgRotate(QWidget* parent);

    double angle = 0;

    QRadioButton* UserDefined() const { return user_; }
    QLineEdit* AngleEdit() const { return edit_; }

    void accept() override;

private:
    void UpdateEnabling();

    QRadioButton* quarter_;
    QRadioButton* half_;
    QRadioButton* threeQuarters_;
    QRadioButton* user_;
    QSpinBox* spin_;
    QLineEdit* edit_;
};
