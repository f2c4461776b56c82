/*
 * Offers three fixed angles and a free one, and turns the choice into a number of degrees on OK.
 * Every radio button toggle runs UpdateEnabling, so the spin box can be used only while the free
 * choice is on. For that choice accept reads the text of the spin box's edit, not its integer
 * value, and the angle is written only once the input has been accepted.
 */
#include "dialogs/raster/DlgRotate.h"

#include "platform/qt/MessageBox.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The spin box shows its value in an edit that takes any text, so that a
// wrong angle gets its own message instead of being silently refused.
class AngleSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // QSpinBox keeps lineEdit() protected; this opens it so that the dialog can read the raw text
    // and set the focus.
    QLineEdit* Edit() const { return lineEdit(); }

protected:
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
};

} // namespace

CDlgRotate::CDlgRotate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Rotate Image"));
    auto* layout = new QVBoxLayout(this);
    quarter_ = new QRadioButton(tr("90° clockwise"));
    half_ = new QRadioButton(tr("180° clockwise"));
    threeQuarters_ = new QRadioButton(tr("270° clockwise (90° counter-clockwise)"));
    user_ = new QRadioButton(tr("User defined"));
    auto* spin = new AngleSpinBox;
    spin->setRange(-360, 360);
    // Stepping up from 360 goes on at -360, and stepping down from -360 at 360.
    spin->setWrapping(true);
    spin->setValue(0);
    spin->setAccessibleName(QStringLiteral("Angle"));
    spin_ = spin;
    edit_ = spin->Edit();
    for (QWidget* w : {static_cast<QWidget*>(quarter_), static_cast<QWidget*>(half_),
                       static_cast<QWidget*>(threeQuarters_), static_cast<QWidget*>(user_), static_cast<QWidget*>(spin_)})
        layout->addWidget(w);
    quarter_->setChecked(true);
    // The first button was checked before these connections existed, so no toggle has reached
    // UpdateEnabling yet; the call at the end of the constructor sets the first state.
    for (QRadioButton* r : {quarter_, half_, threeQuarters_, user_})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
    // Qt sends clicked after toggled, so the spin box is already enabled when its edit is given
    // the focus.
    connect(user_, &QRadioButton::clicked, this, [this] { edit_->setFocus(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRotate::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRotate::reject);
    UpdateEnabling();
}

void CDlgRotate::UpdateEnabling()
{
    spin_->setEnabled(user_->isChecked());
}

void CDlgRotate::accept()
{
    if (quarter_->isChecked()) {
        angle = 90.0;
    } else if (half_->isChecked()) {
        angle = 180.0;
    } else if (threeQuarters_->isChecked()) {
        angle = 270.0;
    } else {
        // A number and nothing after it; an empty edit is 0.
        const QString text = edit_->text().trimmed();
        bool ok = true;
        const double value = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        // Returning without QDialog::accept keeps the dialog open and leaves the angle at its
        // former value.
        if (!ok) {
            ShowMessageBox(this, L"Invalid angle value", {}, MessageIcon::Warning);
            edit_->setFocus();
            return;
        }
        angle = value;
    }
    QDialog::accept();
}
