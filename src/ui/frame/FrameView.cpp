#include "ui/frame/FrameView.h"

CFrameView::CFrameView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(0, 0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

CFrameView::~CFrameView() = default;

bool CFrameView::OnCmdMsg(unsigned)
{
    return false;
}

bool CFrameView::OnUpdateCmdUI(unsigned, DocCommandState&) const
{
    return false;
}
