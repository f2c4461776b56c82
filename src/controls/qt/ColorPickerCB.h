#pragma once

#include "platform/core/Colour.h"

#include <QComboBox>
#include <QStyle>

class QPainter;

// A combo box of named colours: every item shows a swatch of its colour and
// the colour's name, and carries the colour (0x00BBGGRR) as its data. The
// owner fills it with AddColor.
class CColorPickerCB : public QComboBox {
    Q_OBJECT

public:
    // What GetSelectedColor answers without a selection.
    static constexpr COLORREF NoColour = 0xFF000000;

    explicit CColorPickerCB(QWidget* parent = nullptr);

    // Appends an item; its index.
    int AddColor(const QString& name, COLORREF colour);
    // The colour of the selected item; NoColour when nothing is selected.
    COLORREF GetSelectedColor() const;
    // Selects the item with the colour, the last one when several carry it;
    // an unknown colour leaves the selection as it is.
    void SelectColor(COLORREF colour);
    // The colour an item carries; NoColour for an index out of range.
    COLORREF ColorAt(int index) const;

    // Draws one item into the rectangle: the background (highlighted when
    // selected), the focus frame, a swatch framed in black from the left edge
    // to 5/12 of the width, and the name right of it. Used by the list and
    // the closed box alike.
    void DrawItem(QPainter& painter, const QRect& rect, int index, QStyle::State state) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
