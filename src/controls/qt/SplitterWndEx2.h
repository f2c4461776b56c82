#pragma once

#include "platform/core/Geometry.h"

#include <QSplitter>
#include <QSplitterHandle>

// How a splitter element lies against the splitter's outer border.
enum class SplitterEdge { None, Top, Bottom, Left, Right };

// Classifies a splitter bar: a bar between rows (its height is the bar
// height) lying within 2 x border of the top is the Top case and is widened up
// to 0; one reaching within 2 x border of the bottom is the Bottom case; the
// same for a bar between columns with the left and right sides. Borders are
// never classified. An element no larger than 2 x border in either direction
// draws nothing: drawn becomes false.
SplitterEdge ClassifySplitterElement(Rect& element, const Rect& client, int barWidth, int barHeight, int borderWidth,
                                     int borderHeight, bool isBorder, bool& drawn);

// The splitter of the main window. A bar pushed against the outer border
// (the pane beyond it collapsed) is drawn as a two-pixel sunken line along
// that border; a drag that ends within 2 x border of the top or left edge
// snaps to it and collapses the first pane. When the splitter is resized,
// the first pane keeps its size. Every end of a drag is reported
// to the parent by DragEnded (queued).
class CSplitterWndEx2 : public QSplitter {
    Q_OBJECT

public:
    static constexpr int kBarSize = 7;
    static constexpr int kBorder = 2;

    explicit CSplitterWndEx2(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CSplitterWndEx2() override;

    // Sets the size of pane 0 (the rest goes to the others) and lays out.
    void SetFirstPaneSize(int size);
    int GetFirstPaneSize() const;

    // The end of a drag at the handle's position: snaps near the top or left
    // border, applies the position and announces the end.
    void StopTracking(int handleIndex, int position);

signals:
    // A splitter drag ended (accepted or not); delivered queued.
    void DragEnded(CSplitterWndEx2* splitter);

protected:
    QSplitterHandle* createHandle() override;
    // As a static splitter: the first pane keeps its size, the last one takes
    // the difference.
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CSplitterHandleEx2;
};

// The bar of CSplitterWndEx2: moves the splitter only when the drag ends and
// draws the sunken line when it lies against the border.
class CSplitterHandleEx2 : public QSplitterHandle {
    Q_OBJECT

public:
    CSplitterHandleEx2(Qt::Orientation orientation, CSplitterWndEx2* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int PositionOf(QMouseEvent* event) const;

    CSplitterWndEx2* m_splitter;
    bool m_tracking = false;
    int m_grabOffset = 0;
};
