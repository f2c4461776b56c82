#pragma once

#include "platform/core/Colour.h"

#include <QString>
#include <QWidget>

class QColorDialog;

// The drop-down of CColourPicker: a grid of 40 named colours (8 columns, 5
// rows), an optional default box above it ("Automatic": no colour,
// 0xFF000000) and an optional custom box below it ("More Colours...": the
// colour dialog). The mouse or the arrow keys move the highlight, each move
// reports the colour under it; a click, Enter or Space ends the choice, and
// Escape, a click outside or the end of the application's activity cancel it
// with the colour the popup was opened with. The popup deletes itself once it
// has reported its end.
class CColourPopup : public QWidget {
    Q_OBJECT

public:
    static constexpr COLORREF NoColour = 0xFF000000;
    static constexpr int ColourCount = 40;
    static constexpr int Columns = 8;
    // Cells that are not colours.
    static constexpr int NoCell = -1;
    static constexpr int CustomBox = -2;
    static constexpr int DefaultBox = -3;

    struct NamedColour {
        const char* name;
        COLORREF colour;
    };
    // The 40 colours of the grid, row by row.
    static const NamedColour& TableEntry(int index);

    // Lays the popup out with its top left corner at the point (global
    // coordinates), kept on the screen; opens above `pickerHeight` pixels of
    // the owner when there is no room below. An empty text leaves its box out.
    CColourPopup(QPoint at, COLORREF colour, QWidget* owner, const QString& defaultText, const QString& customText,
                 int pickerHeight = 0);
    ~CColourPopup() override;

    int GetCurrentCell() const { return m_current; }
    int GetChosenCell() const { return m_chosen; }
    COLORREF GetSelectedColour() const { return m_selected; }
    COLORREF GetInitialColour() const { return m_initial; }
    bool HasDefaultBox() const { return !m_defaultText.isEmpty(); }
    bool HasCustomBox() const { return !m_customText.isEmpty(); }
    int Rows() const { return (ColourCount + Columns - 1) / Columns; }
    int CellSize() const { return m_cellSize; }
    int Margin() const { return m_margin; }

    // The cell's rectangle in the popup: a colour index, CustomBox or
    // DefaultBox; an empty rectangle for any other index.
    QRect CellRect(int index) const;
    int RowOf(int index) const;
    int ColumnOf(int index) const;
    int IndexAt(int row, int column) const;
    // The cell of a colour: the default box for NoColour when shown, the
    // first table cell with it, else the custom box when shown, else NoCell.
    int IndexOfColour(COLORREF colour) const;
    // The table name of the cell under a point of the popup; empty outside.
    QString TipAt(QPoint at) const;

    // Highlights a cell and reports the colour it stands for.
    void MoveHighlight(int index);
    // Ends the popup: ok reports the selected colour (after the colour
    // dialog when the custom box is current), cancel the initial colour.
    void Close(bool ok);

signals:
    // The highlight moved: the colour of the new cell (the initial colour
    // for the custom box).
    void colourHighlighted(COLORREF colour);
    // The choice ended; the popup goes away after these.
    void selectionEnded(COLORREF colour);
    void selectionCancelled(COLORREF colour);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayOut(QPoint at, int pickerHeight);
    void PaintCell(QPainter& painter, int index);
    int CellAt(QPoint at) const;
    void Finish(bool ok);

    int m_cellSize = 18;
    int m_margin = 2;
    int m_current = NoCell;
    int m_chosen = NoCell;
    QString m_defaultText;
    QString m_customText;
    QRect m_customBox;
    QRect m_defaultBox;
    COLORREF m_initial = 0;
    COLORREF m_selected = 0;
    bool m_dialogOpen = false;
    bool m_ended = false;
};
