#pragma once

#include "prefs/sheet/PropPageFrame.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace TreePropSheet {

// The frame window of a tree sheet: the caption is the page's name on a
// gradient from the inactive caption colour to the background, shortened
// with an ellipsis when it is too long; the page area below it holds the
// sheet's pages.
class CPropPageFrameDefault : public QWidget, public CPropPageFrame {
    Q_OBJECT

public:
    explicit CPropPageFrameDefault(QWidget* parent = nullptr);
    ~CPropPageFrameDefault() override;

    bool CreateFrameWindow(const QRect& rect, QWidget* parent) override;
    QWidget* FrameWindow() override { return this; }

    void EnableTitle(bool show) override;
    void SetTitleHeight(int height) override;
    // One pixel below the title.
    QRect NoticeRect() const override;
    void PaintTitle(QPainter& painter, const QRect& rect, const std::wstring& text, const QIcon& icon) override;

    // The widget that fills the notice area and follows its size; the frame
    // does not own it.
    void SetPageArea(QWidget* area);

    // The gradient's two ends: the inactive caption colour and the background.
    QColor GradientStart() const;
    QColor GradientEnd() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePageArea();

    QPointer<QWidget> m_pageArea;
};

} // namespace TreePropSheet
