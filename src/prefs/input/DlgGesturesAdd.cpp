/*
 * Lets the user pick a predefined gesture or draw one, and hands the result over as a text line.
 * Each predefined gesture is kept as such a line, angles first and then "#" and the name, and
 * serves as the combo item's text. Choosing an item parses its line and puts the angles into the
 * drawing control. On OK only that control is read, so a picked gesture and a drawn one take the
 * same path into m_line.
 */
#include "prefs/input/DlgGesturesAdd.h"

#include "platform/qt/MessageBox.h"
#include "prefs/input/GestureLine.h"
#include "prefs/input/MouseGestureCtrl.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QStylePainter>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

namespace {

struct Run {
    int angle;
    int count;
};

// One predefined line: the runs of equal angles, written "%3d|" each, and the name.
std::wstring Line(const wchar_t* name, std::initializer_list<Run> runs)
{
    // Each angle takes four characters: a run of {90, 2} becomes " 90| 90|". The runs of each
    // predefined gesture add up to 16 angles, which a new entry should keep to.
    std::wstring line;
    for (const Run& run : runs)
        for (int i = 0; i < run.count; ++i) {
            wchar_t text[16];
            std::swprintf(text, 16, L"%3d|", run.angle);
            line += text;
        }
    return line + L"#" + name;
}

// A line from 16 single angles.
std::wstring Angles(const wchar_t* name, std::initializer_list<int> angles)
{
    // Serves the gestures whose direction changes at nearly every step, where runs would save
    // nothing.
    std::wstring line;
    for (int a : angles) {
        wchar_t text[16];
        std::swprintf(text, 16, L"%3d|", a);
        line += text;
    }
    return line + L"#" + name;
}

// A combo box whose closed field shows the chosen gesture's figure too.
class GestureCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class draws the frame and arrow first; the figure then goes on top. With
        // nothing chosen the plain field stays.
        QComboBox::paintEvent(event);
        if (currentIndex() < 0)
            return;
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Limits the figure to the text part of the field, so it does not cover the arrow.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        DrawGestureItem(painter, field, currentText(), -1, false, false, palette());
    }
};

} // namespace

// Angles run clockwise from 0 for up, so "Graffiti L" is 11 steps of 180 (down) and 5 of 90
// (right). Different names can share the same angles: "down", "Graffiti I" and "Graffiti 1" are
// all 16 times 180, so angles alone do not identify an entry.
const std::vector<std::wstring>& CDlgGesturesAdd::PredefinedLines()
{
    // Built once on the first call; the returned reference stays valid until the program ends.
    static const std::vector<std::wstring> lines = {
        Line(L"up", {{0, 16}}),
        Line(L"right", {{90, 16}}),
        Line(L"down", {{180, 16}}),
        Line(L"left", {{270, 16}}),
        Line(L"box", {{90, 5}, {180, 4}, {270, 4}, {0, 3}}),
        Line(L"Graffiti A", {{45, 8}, {135, 8}}),
        Line(L"Graffiti B", {{180, 4}, {0, 4}, {120, 2}, {240, 2}, {120, 2}, {240, 2}}),
        Angles(L"Graffiti C", {270, 258, 246, 234, 222, 210, 198, 186, 174, 162, 150, 138, 126, 114, 102, 90}),
        Line(L"Graffiti D", {{180, 5}, {0, 5}, {60, 1}, {120, 1}, {180, 1}, {210, 1}, {240, 1}, {270, 1}}),
        Line(L"Graffiti E", {{240, 3}, {120, 3}, {240, 3}, {120, 3}, {90, 4}}),
        Line(L"Graffiti F", {{270, 5}, {180, 11}}),
        Angles(L"Graffiti G", {270, 257, 244, 231, 218, 205, 192, 179, 166, 153, 140, 127, 114, 270, 270, 270}),
        Line(L"Graffiti H", {{180, 5}, {45, 5}, {180, 6}}),
        Line(L"Graffiti I", {{180, 16}}),
        Line(L"Graffiti J", {{180, 10}, {225, 3}, {270, 3}}),
        Line(L"Graffiti K", {{225, 8}, {135, 8}}),
        Line(L"Graffiti L", {{180, 11}, {90, 5}}),
        Line(L"Graffiti M", {{0, 4}, {135, 4}, {45, 4}, {180, 4}}),
        Line(L"Graffiti N", {{0, 5}, {135, 6}, {0, 5}}),
        Angles(L"Graffiti O", {0, 338, 315, 293, 270, 248, 225, 203, 180, 158, 135, 113, 90, 68, 45, 23}),
        Line(L"Graffiti P", {{0, 7}, {60, 1}, {120, 1}, {150, 1}, {180, 1}, {210, 1}, {240, 1}, {270, 3}}),
        Angles(L"Graffiti Q", {0, 330, 300, 270, 240, 210, 180, 150, 120, 90, 60, 30, 135, 135, 135, 135}),
        Line(L"Graffiti R", {{0, 6}, {90, 1}, {150, 1}, {210, 1}, {270, 1}, {135, 6}}),
        Line(L"Graffiti S", {{270, 3}, {225, 2}, {135, 2}, {90, 2}, {135, 2}, {225, 2}, {270, 3}}),
        Line(L"Graffiti T", {{90, 5}, {180, 11}}),
        Line(L"Graffiti U", {{180, 6}, {135, 1}, {90, 2}, {45, 1}, {0, 6}}),
        Line(L"Graffiti V", {{135, 8}, {45, 8}}),
        Line(L"Graffiti W", {{135, 4}, {45, 4}, {135, 4}, {45, 4}}),
        Line(L"Graffiti X", {{135, 8}, {225, 8}}),
        Line(L"Graffiti Y", {{135, 4}, {45, 4}, {225, 8}}),
        Line(L"Graffiti Z", {{90, 5}, {225, 6}, {90, 5}}),
        Angles(L"Graffiti 0", {270, 248, 225, 203, 180, 158, 135, 113, 90, 68, 45, 23, 0, 338, 315, 293}),
        Line(L"Graffiti 1", {{180, 16}}),
        Line(L"Graffiti 2", {{45, 3}, {135, 4}, {225, 5}, {90, 4}}),
        Line(L"Graffiti 3", {{90, 3}, {225, 3}, {135, 3}, {225, 3}, {270, 4}}),
        Line(L"Graffiti 4", {{225, 6}, {90, 6}, {180, 4}}),
        Line(L"Graffiti 5", {{270, 4}, {180, 4}, {90, 3}, {180, 2}, {270, 3}}),
        Line(L"Graffiti 6", {{225, 4}, {180, 4}, {135, 1}, {90, 1}, {45, 1}, {0, 1}, {315, 1}, {270, 3}}),
        Line(L"Graffiti 7", {{90, 6}, {225, 10}}),
        Line(L"Graffiti 8", {{240, 3}, {135, 3}, {225, 3}, {45, 3}, {0, 4}}),
        Line(L"Graffiti 9", {{270, 3}, {180, 2}, {90, 3}, {0, 2}, {180, 6}}),
    };
    return lines;
}

CDlgGesturesAdd::CDlgGesturesAdd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Mouse Gesture"));
    setObjectName(QStringLiteral("DlgGesturesAdd"));
    auto* layout = new QVBoxLayout(this);
    auto* predefinedLabel = new QLabel(QStringLiteral("Predefined gestures"), this);
    m_predefined = new GestureCombo(this);
    // A combo box does not take ownership of its delegate, so the delegate is made a child of the
    // combo and goes with it.
    m_predefined->setItemDelegate(new CGestureItemDelegate(25, m_predefined));
    m_predefined->setAccessibleName(QStringLiteral("Predefined gestures"));
    predefinedLabel->setBuddy(m_predefined);
    for (const std::wstring& line : PredefinedLines())
        m_predefined->addItem(QString::fromStdWString(line));
    // Adding the first item to an empty combo box makes it current. Back at -1, the field does not
    // show a gesture that the drawing control does not hold.
    m_predefined->setCurrentIndex(-1);
    m_predefined->setMinimumHeight(25);
    layout->addWidget(predefinedLabel);
    layout->addWidget(m_predefined);

    layout->addWidget(new QLabel(QStringLiteral("Draw gesture with right mouse button pressed"), this));
    m_gesture = new CMouseGestureCtrl(this);
    m_gesture->SetRightButtonMode(true);
    layout->addWidget(m_gesture, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes to the override below, which can refuse to close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGesturesAdd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgGesturesAdd::reject);
    layout->addWidget(buttons);
    // activated comes only from a choice by the user, and also when the current item is chosen
    // again, so a gesture that was drawn over can be brought back by picking it once more.
    connect(m_predefined, &QComboBox::activated, this, &CDlgGesturesAdd::OnSelEndOkPredefined);
    resize(434, 300);
}

void CDlgGesturesAdd::OnSelEndOkPredefined(int index)
{
    if (index < 0)
        return;
    AngleVector angles;
    std::wstring name;
    // The name is parsed only because the line contains it; just the angles go on to the control.
    ParseGestureLine(m_predefined->itemText(index).toStdWString(), angles, name);
    m_gesture->SetGesture(angles);
}

// Without angles the dialog warns and stays open, so an accepted dialog has a gesture in m_line.
void CDlgGesturesAdd::accept()
{
    const AngleVector angles = m_gesture->GetAngles();
    if (angles.empty()) {
        ShowMessageBox(this, L"No gesture to add", {}, MessageIcon::Warning);
        return;
    }
    // The name is left empty even for a predefined gesture. The line is set before
    // QDialog::accept, which ends the dialog and lets the caller go on to read it.
    FormatGestureLine(angles, L"", m_line);
    QDialog::accept();
}
