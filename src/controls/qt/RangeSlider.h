#pragma once

#include "controls/core/RangeSliderModel.h"

#include <QRect>
#include <QWidget>

// A slider with two thumbs that selects a visible range (left ... right) of
// a total range of real numbers. The thumbs and the track between them can
// be dragged; the arrow keys move the selection by one pixel (with Shift only
// the right end), the space bar and a double click on the track select the
// whole range. It is drawn with the style's scroll-bar arrow buttons. Every
// change emits rangeChanged with the code of RangeSliderModel (0 left end,
// 1 right end, 2 both).
//
// Inverted: the values grow the other way on the screen, so a vertical
// inverted slider has its minimum at the bottom.
class CRangeSlider : public QWidget {
    Q_OBJECT

public:
    explicit CRangeSlider(QWidget* parent = nullptr);

    void SetMinMax(double a, double b);
    void SetRange(double a, double b);
    void SetVertical(bool vertical);
    void SetInverted(bool inverted);
    bool IsVertical() const { return !m_horizontal; }
    bool IsInverted() const { return m_model.IsInverted(); }
    int SelectWholeRange() { return m_model.SelectWholeRange(); }

    // The visible and the total range in the owner's values.
    void GetRange(double& low, double& high) const { m_model.GetVisible(low, high); }
    void GetMinMax(double& low, double& high) const { m_model.GetTotal(low, high); }

    // Geometry of the last paint (the thumbs, the track between them).
    QRect GetLeftThumb() const { return m_leftThumb; }
    QRect GetRightThumb() const { return m_rightThumb; }
    QRect GetTrack() const;
    int GetThumbSize() const { return m_thumbSize; }
    int GetTrackLength() const { return m_trackLength; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rangeChanged(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateGeometry();

    RangeSliderModel m_model;
    int m_thumbSize = 10;
    bool m_horizontal = true;
    bool m_tracking = false;
    RangeSliderModel::DragMode m_trackMode = RangeSliderModel::DragMode::LeftThumb;
    QRect m_leftThumb;
    QRect m_rightThumb;
    int m_trackLength = 0;
    QPoint m_clickOffset;
};
