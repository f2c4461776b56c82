#pragma once

#include "app/gestures/GestureStroke.h"

#include <QWidget>
#include <vector>

// The field in which a gesture is drawn with a mouse button held. It records
// the stroke, turns it into an angle vector, shows the stroke (red dots) and
// its resampled points (blue crosses), or a stored gesture as a figure, and
// tells when a stroke is finished.
class CMouseGestureCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CMouseGestureCtrl(QWidget* parent = nullptr);

    // Shows the angle vector as a figure.
    void SetGesture(const AngleVector& angles);
    // The angles of the last stroke or of the last SetGesture; empty after a click.
    const AngleVector& GetAngles() const { return m_angles; }

    // Right-button mode: the right button draws, else the left (the default).
    void SetRightButtonMode(bool right) { m_rightButton = right; }
    bool IsRightButtonMode() const { return m_rightButton; }
    bool IsRecording() const { return m_recording; }

    const std::vector<Point>& GetStroke() const { return m_stroke; }
    const std::vector<Point>& GetPath() const { return m_path; }

    QSize sizeHint() const override { return {300, 180}; }

signals:
    // A stroke has ended; GetAngles holds its vector.
    void StrokeFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::MouseButton DrawingButton() const { return m_rightButton ? Qt::RightButton : Qt::LeftButton; }
    void BeginStroke(Point point);
    void AddStrokePoint(Point point);
    void EndStroke(Point point);
    void StopRecording();
    bool EncodeStroke();
    bool MakeDisplayPath();

    bool m_recording = false;
    std::size_t m_angleCount = 16;
    std::vector<Point> m_stroke;
    std::vector<Point> m_path;
    AngleVector m_angles;
    bool m_rightButton = false;
    bool m_showStroke = false;
    bool m_showResampled = false;
    bool m_showPath = false;
};
