/*
 * Keeps a row of permanent labels, each tied to a command id, and shows a tooltip for the one
 * under the pointer. For a tooltip event the pane's index goes into a request, OnToolTipText turns
 * it into the command id, and m_frameHandler gets the request before its text is shown. Pane
 * indexes follow the order of the ids given to SetIndicators.
 */
#include "controls/qt/TooltipStatusBar.h"

#include "platform/qt/PlainText.h"
#include "platform/qt/QtBridge.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

CTooltipStatusBar::CTooltipStatusBar(QWidget* parent) : QStatusBar(parent) {}

CTooltipStatusBar::~CTooltipStatusBar() = default;

void CTooltipStatusBar::SetIndicators(const std::vector<unsigned>& commandIds)
{
    // The old labels are deleted, so pointers obtained from GetPane earlier are no longer valid
    // after this call.
    for (const Pane& pane : m_panes) {
        removeWidget(pane.label);
        delete pane.label;
    }
    m_panes.clear();
    for (unsigned id : commandIds) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        addPermanentWidget(label);
        m_panes.push_back({id, label});
    }
}

unsigned CTooltipStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetPaneCount() ? m_panes[static_cast<std::size_t>(index)].commandId : 0;
}

QLabel* CTooltipStatusBar::GetPane(int index) const
{
    return index >= 0 && index < GetPaneCount() ? m_panes[static_cast<std::size_t>(index)].label : nullptr;
}

void CTooltipStatusBar::SetPaneText(int index, const std::wstring& text)
{
    if (QLabel* label = GetPane(index))
        label->setText(ToQString(text));
}

bool CTooltipStatusBar::OnToolTipText(ToolTipTextRequest* request) const
{
    // The index goes in and the command id comes out: with ids 100 and 200, toolId 1 becomes 200.
    // Without a parent the index stays.
    if (request != nullptr && parentWidget() != nullptr && request->toolId < m_panes.size())
        request->toolId = m_panes[request->toolId].commandId;
    return false;
}

bool CTooltipStatusBar::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QStatusBar::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        const QLabel* label = m_panes[i].label;
        // A hidden label keeps its last geometry, so the position alone could match a pane nobody
        // sees.
        if (!label->isVisible() || !label->geometry().contains(help->pos()))
            continue;
        ToolTipTextRequest request;
        request.toolId = static_cast<unsigned>(i);
        OnToolTipText(&request);
        if (m_frameHandler)
            m_frameHandler(request);
        // An empty text also removes a tip left from another pane; otherwise the tip stays only
        // while the pointer is within the label's rectangle.
        if (request.text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainTip(ToQString(request.text)), this, label->geometry());
        return true;
    }
    return QStatusBar::event(event);
}
