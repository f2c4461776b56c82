/*
 * Shows one reference point as two pixel fields and one coordinate text, and hands the edited
 * values back in the public members x, y, latitude and longitude. The constructor builds the
 * controls from the values it is given, and the min and max buttons fill the fields with the
 * image's first and last pixel. On OK, accept parses the coordinate text and then checks both
 * pixels against the image size. The first check that fails shows a message, moves the focus to
 * the field concerned and keeps the dialog open.
 */
#include "dialogs/raster/DlgRefPtEdit.h"

#include "dialogs/geocalc/GeoCalcPropSheet.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "platform/qt/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cfloat>
#include <climits>
#include <cstdio>

namespace {

// The pattern must hold exactly two %i. Text beyond 159 characters is cut; both messages below
// stay well under that.
std::wstring Format(const char* pattern, int a, int b)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return QString::fromLatin1(buffer).toStdWString();
}

} // namespace

CDlgRefPtEdit::CDlgRefPtEdit(QWidget* parent, const std::wstring& caption, int x, int y, int width, int height,
                             double latitude, double longitude, const std::wstring& latTemplate,
                             const std::wstring& lonTemplate, Profile* profile)
    : QDialog(parent), x(x), y(y), latitude(latitude), longitude(longitude), width_(width), height_(height),
      profile_(profile)
{
    setWindowTitle(QString::fromStdWString(caption));
    // DBL_EPSILON in either value marks the point as having no position, so both go to 0 together.
    // The this-> is needed because the constructor's parameters hide the members of the same name.
    if (this->latitude == DBL_EPSILON || this->longitude == DBL_EPSILON)
        this->latitude = this->longitude = 0;

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Image pixel position x/y:")), 0, 0, 1, 3);
    xEdit_ = new QLineEdit(QString::number(x));
    yEdit_ = new QLineEdit(QString::number(y));
    xEdit_->setAccessibleName(QStringLiteral("Image pixel position x"));
    yEdit_->setAccessibleName(QStringLiteral("Image pixel position y"));
    // The validator keeps out letters and negative numbers but does not know the image size; that
    // check is left to accept.
    for (QLineEdit* edit : {xEdit_, yEdit_})
        edit->setValidator(new QIntValidator(0, INT_MAX, edit));
    auto* xMin = new QPushButton(tr("min"));
    auto* xMax = new QPushButton(tr("max"));
    auto* yMin = new QPushButton(tr("min"));
    auto* yMax = new QPushButton(tr("max"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of OK.
    for (QPushButton* b : {xMin, xMax, yMin, yMax})
        b->setAutoDefault(false);
    xMin->setAccessibleName(QStringLiteral("x min"));
    xMax->setAccessibleName(QStringLiteral("x max"));
    yMin->setAccessibleName(QStringLiteral("y min"));
    yMax->setAccessibleName(QStringLiteral("y max"));
    layout->addWidget(xEdit_, 1, 0);
    layout->addWidget(xMin, 1, 1);
    layout->addWidget(xMax, 1, 2);
    layout->addWidget(yEdit_, 2, 0);
    layout->addWidget(yMin, 2, 1);
    layout->addWidget(yMax, 2, 2);
    connect(xMin, &QPushButton::clicked, this, [this] { xEdit_->setText(QStringLiteral("0")); });
    connect(xMax, &QPushButton::clicked, this, [this] { xEdit_->setText(QString::number(width_ - 1)); });
    connect(yMin, &QPushButton::clicked, this, [this] { yEdit_->setText(QStringLiteral("0")); });
    connect(yMax, &QPushButton::clicked, this, [this] { yEdit_->setText(QString::number(height_ - 1)); });

    auto* positionLabel = new QLabel(tr("Map coordinates (latitude, longitude)"));
    positionEdit_ = new QLineEdit(
        QString::fromStdWString(FormatLatLon(this->latitude, this->longitude, false, latTemplate, lonTemplate)));
    positionEdit_->setAccessibleName(QStringLiteral("Map coordinates (latitude, longitude)"));
    positionLabel->setBuddy(positionEdit_);
    layout->addWidget(positionLabel, 3, 0, 1, 3);
    layout->addWidget(positionEdit_, 4, 0, 1, 2);
    auto* calculator = new QPushButton(tr("&Geo Calculator"));
    calculator->setAutoDefault(false);
    // The click handler dereferences profile_, so the button must stay disabled without one.
    calculator->setEnabled(profile_ != nullptr);
    layout->addWidget(calculator, 4, 2);
    connect(calculator, &QPushButton::clicked, this, [this] {
        CGeoCalcPropSheet sheet(this, *profile_);
        sheet.exec();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons, 5, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRefPtEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRefPtEdit::reject);

    positionEdit_->setFocus();
    positionEdit_->selectAll();
}

void CDlgRefPtEdit::accept()
{
    ParsedPosition position;
    if (!ParsePosition(positionEdit_->text().toStdWString(), position)) {
        ShowMessageBox(this, L"Invalid position value.", {}, MessageIcon::Warning);
        positionEdit_->setFocus();
        return;
    }
    latitude = position.latitude;
    longitude = position.longitude;
    // toInt gives 0 for an empty field, which then counts as pixel 0.
    const int newX = xEdit_->text().toInt();
    const int newY = yEdit_->text().toInt();
    // Pixels count from 0, so a width of 800 accepts 0 to 799 and rejects 800.
    if (newX < 0 || newX >= width_) {
        ShowMessageBox(this, Format("The x position (%i) must be between 0 and the image width (%i).", newX, width_),
                       {}, MessageIcon::Warning);
        xEdit_->setFocus();
        return;
    }
    if (newY < 0 || newY >= height_) {
        ShowMessageBox(this, Format("The y position (%i) must be between 0 and the image height (%i).", newY, height_),
                       {}, MessageIcon::Warning);
        yEdit_->setFocus();
        return;
    }
    // x and y change together, once both have passed.
    x = newX;
    y = newY;
    QDialog::accept();
}
