#pragma once

#include <QFont>
#include <QIcon>
#include <QRect>
#include <string>

class QPainter;
class QWidget;

namespace TreePropSheet {

// The frame around the pages of a tree sheet: a caption strip on top (the
// page's name, drawn by the implementation) and, when no page is shown, a
// notice in the area below. The data lives here; a window implements it.
class CPropPageFrame {
public:
    // Centred both ways, on one line.
    static constexpr int DefaultNoticeFormat = 0x825;

    CPropPageFrame() = default;
    CPropPageFrame(const CPropPageFrame&) = delete;
    CPropPageFrame& operator=(const CPropPageFrame&) = delete;
    virtual ~CPropPageFrame();

    // The frame's window below the parent at the rectangle; false when it
    // could not be made.
    virtual bool CreateFrameWindow(const QRect& rect, QWidget* parent) = 0;
    virtual QWidget* FrameWindow() = 0;

    virtual void EnableTitle(bool show);
    bool IsTitleShown() const { return m_showTitle; }
    virtual void SetTitleHeight(int height);
    int GetTitleHeight() const { return m_titleHeight; }
    virtual void SetTitle(const std::wstring& text, const QIcon& icon = QIcon());
    const std::wstring& GetTitle() const { return m_title; }
    virtual void SetNotice(const std::wstring& text);
    const std::wstring& GetNotice() const { return m_notice; }
    virtual void SetNoticeFormat(int flags);
    virtual void SetTitleFont(const QFont* font);
    virtual const QFont* TitleFont() const { return m_titleFont; }

    // The title (when shown), then the notice.
    virtual void PaintFrame(QPainter& painter);
    // The client area below the title.
    virtual QRect NoticeRect() const;
    virtual void PaintNotice(QPainter& painter, const QRect& rect, const std::wstring& text, int flags);
    // The top strip of the title height, or an empty strip when the title is off.
    virtual QRect TitleRect() const;
    virtual void PaintTitle(QPainter& painter, const QRect& rect, const std::wstring& text, const QIcon& icon);

protected:
    // Repaints the area when the window exists.
    void InvalidateArea(const QRect& rect);
    QRect ClientRect() const;
    const QIcon& GetTitleIcon() const { return m_titleIcon; }

private:
    bool m_showTitle = false;
    int m_titleHeight = 0;
    std::wstring m_title;
    QIcon m_titleIcon;
    std::wstring m_notice;
    int m_noticeFormat = DefaultNoticeFormat;
    const QFont* m_titleFont = nullptr;
};

} // namespace TreePropSheet
