/*
 * Shows whether a drawn gesture is known to the given set. The control records a stroke and emits
 * its signal once the angle vector is ready; Analyse then asks the set for a match and puts the
 * outcome into the result label. The dialog stays open between strokes, so each new one replaces
 * the text of the last, and nothing in the set is changed from here.
 */
#include "prefs/input/DlgGesturesTest.h"

#include "app/commands/MenuCommandCatalog.h"
#include "app/gestures/GestureSet.h"
#include "platform/qt/MessageBox.h"
#include "prefs/input/MouseGestureCtrl.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CDlgGesturesTest::CDlgGesturesTest(GestureSet& gestures, const MenuCommandCatalog& catalog, QWidget* parent)
    : QDialog(parent), m_gestures(gestures), m_catalog(catalog)
{
    setWindowTitle(QStringLiteral("Test Mouse Gestures"));
    setObjectName(QStringLiteral("DlgGesturesTest"));
    auto* layout = new QVBoxLayout(this);
    m_gesture = new CMouseGestureCtrl(this);
    // The control draws with the left button unless told otherwise, while the prompt below asks
    // for the right one.
    m_gesture->SetRightButtonMode(true);
    layout->addWidget(m_gesture, 1);
    m_result = new QLabel(QStringLiteral("Draw gesture with right mouse button pressed"), this);
    m_result->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A recognised gesture takes two lines, the heading and the command; with a 16 pixel font this
    // reserves 2 * 16 + 8 = 40 pixels, so the field above need not shrink.
    m_result->setMinimumHeight(2 * fontMetrics().height() + 8);
    // Command texts are shown literally, never interpreted as rich text.
    m_result->setTextFormat(Qt::PlainText);
    m_result->setAccessibleName(QStringLiteral("Result"));
    layout->addWidget(m_result);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    connect(m_gesture, &CMouseGestureCtrl::StrokeFinished, this, &CDlgGesturesTest::Analyse);
    resize(434, 300);
}

void CDlgGesturesTest::Analyse()
{
    const AngleVector& angles = m_gesture->GetAngles();
    // A mere click leaves no angles; the label then keeps the result of the stroke before.
    if (angles.empty()) {
        ShowMessageBox(this, L"No gesture to analyze");
        return;
    }
    const int32_t result = m_gestures.Recognise(angles);
    std::wstring text;
    switch (result) {
    case GestureSet::kNotRecognised: text = L"Gesture not recognized"; break;
    case GestureSet::kInvalidInput: text = L"Invalid input"; break;
    case GestureSet::kNotTrained: text = L"Recognizer not trained."; break;
    case GestureSet::kNoGestures: text = L"No gestures loaded"; break;
    // The named codes are sorted out first, so a value from 0 up is taken as a command id and
    // looked up in the catalogue.
    default:
        text = result >= 0 ? L"Gesture recognized:\r\n" + m_catalog.GetText(result) : L"Unknown error";
        break;
    }
    // The label breaks lines at "\n" only.
    QString shown = QString::fromStdWString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_result->setText(shown);
}
