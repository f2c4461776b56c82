/*
 * Stores the caption and notice data of a frame and turns each change into a repaint request. A
 * setter stores its value first and then invalidates the title or notice rectangle, which is
 * worked out from the window FrameWindow returns. PaintFrame passes the stored data on to the
 * virtual paint methods.
 */
#include "prefs/sheet/PropPageFrame.h"

#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QWidget>

namespace TreePropSheet {

CPropPageFrame::~CPropPageFrame() = default;

void CPropPageFrame::EnableTitle(bool show)
{
    m_showTitle = show;
    InvalidateArea(TitleRect());
}

void CPropPageFrame::SetTitleHeight(int height)
{
    m_titleHeight = height;
    InvalidateArea(TitleRect());
}

void CPropPageFrame::SetTitle(const std::wstring& text, const QIcon& icon)
{
    m_title = text;
    m_titleIcon = icon;
    InvalidateArea(TitleRect());
}

void CPropPageFrame::SetNotice(const std::wstring& text)
{
    m_notice = text;
    InvalidateArea(NoticeRect());
}

void CPropPageFrame::SetNoticeFormat(int flags)
{
    m_noticeFormat = flags;
    InvalidateArea(NoticeRect());
}

// Keeps the pointer, not a copy, so the font must live as long as the frame may use it. No repaint
// is requested.
void CPropPageFrame::SetTitleFont(const QFont* font) { m_titleFont = font; }

void CPropPageFrame::PaintFrame(QPainter& painter)
{
    if (m_showTitle)
        PaintTitle(painter, TitleRect(), m_title, m_titleIcon);
    PaintNotice(painter, NoticeRect(), m_notice, m_noticeFormat);
}

QRect CPropPageFrame::ClientRect() const
{
    // FrameWindow is not const, but the rectangle getters that end up here are.
    QWidget* window = const_cast<CPropPageFrame*>(this)->FrameWindow();
    return window != nullptr ? window->rect() : QRect();
}

QRect CPropPageFrame::NoticeRect() const
{
    QRect rect = ClientRect();
    // Moving the top edge leaves the bottom in place: a client 100 pixels high with a title of 20
    // keeps rows 20 to 99.
    if (m_showTitle)
        rect.setTop(rect.top() + m_titleHeight);
    return rect;
}

void CPropPageFrame::PaintNotice(QPainter& painter, const QRect& rect, const std::wstring& text, int /*flags*/)
{
    if (text.empty())
        return;
    painter.save();
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, ToQString(text));
    painter.restore();
}

QRect CPropPageFrame::TitleRect() const
{
    QRect rect = ClientRect();
    rect.setHeight(m_showTitle ? m_titleHeight : 0);
    return rect;
}

// Draws nothing; a derived frame supplies the look of the caption.
void CPropPageFrame::PaintTitle(QPainter&, const QRect&, const std::wstring&, const QIcon&) {}

void CPropPageFrame::InvalidateArea(const QRect& rect)
{
    if (QWidget* window = FrameWindow())
        window->update(rect);
}

} // namespace TreePropSheet
