/*
 * Shows the undo or redo history in a popup and runs it up to the chosen command. The constructor
 * takes a snapshot of command pointers and adds one row for each, so a row number is also an index
 * into m_cmds. Moving through the rows updates the status line; a click or Enter leads to Perform,
 * which acts at most once, hides the popup, calls the processor and closes. The pointers belong to
 * the processor, so its history must not change while the list waits for a choice.
 */
#include "dialogs/main/DlgCmdList.h"

#include "app/core/Cmd.h"
#include "app/core/CmdProcessor.h"
#include "controls/qt/WindowServices.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The status lines of the undo list, the redo list, and the error message.
const QString kTexts = QStringLiteral("Undo %i command(s).\nRedo %i command(s).\nError in command '%s'.");

} // namespace

CDlgCmdList::CDlgCmdList(QWidget* owner, CmdProcessor& processor, bool undo)
    : QFrame(owner, Qt::Popup), m_processor(processor), m_undo(undo)
{
    // Closing deletes the window, so it must be created with new and not used by the caller after
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("DlgCmdList"));
    setFrameShape(QFrame::StyledPanel);
    const QStringList lines = kTexts.split(QLatin1Char('\n'));
    m_statusFormat = lines.value(undo ? 0 : 1);
    m_errorFormat = lines.value(2);

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->installEventFilter(this);
    m_status = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);

    // A snapshot of the history; the processor keeps owning the commands.
    if (undo)
        processor.GetUndoCmds(m_cmds);
    else
        processor.GetRedoCmds(m_cmds);
    // Rows are added in the order of m_cmds and must stay unsorted, because Perform uses the row
    // as an index.
    for (Cmd* cmd : m_cmds)
        m_list->addItem(ToQString(cmd->GetName()));
    if (!m_cmds.empty())
        m_list->setCurrentRow(0);
    // The row was selected before the signal is connected, so the first status has to be set by
    // hand.
    UpdateStatus();
    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgCmdList::UpdateStatus);
    // A click chooses; the arrow keys only move.
    connect(m_list, &QListWidget::itemClicked, this, &CDlgCmdList::Perform);
    resize(220, 240);
}

CDlgCmdList::~CDlgCmdList() = default;

QString CDlgCmdList::GetStatusText() const { return m_status->text(); }

void CDlgCmdList::UpdateStatus()
{
    const int row = m_list->currentRow();
    QString text = m_statusFormat;
    // Choosing a row takes in the rows above it too, so the count is the row plus one: row 0 gives
    // 1, row 4 gives 5. The replacement works on a copy, which keeps the %i in m_statusFormat for
    // the next move.
    m_status->setText(text.replace(QStringLiteral("%i"), QString::number(std::max(row, 0) + 1)));
}

bool CDlgCmdList::ShowAt(int x, int y)
{
    Rect area;
    CMonitor::FromPoint(Point{x, y}).GetWorkAreaRect(area);
    QRect frame(QPoint(x, y), size());
    const QRect work = ToQRect(area);
    if (!work.isEmpty()) {
        // Shrinking comes before moving: once the frame is no larger than the work area, pulling
        // one edge inside cannot push the opposite edge out.
        frame.setHeight(std::min(frame.height(), work.height()));
        frame.setWidth(std::min(frame.width(), work.width()));
        // For example, a frame 220 wide at x = 1800 has its right edge at 2019; if the work area
        // ends at 1919, the frame moves to x = 1700.
        if (frame.left() < work.left())
            frame.moveLeft(work.left());
        else if (frame.right() > work.right())
            frame.moveRight(work.right());
        if (frame.top() < work.top())
            frame.moveTop(work.top());
        else if (frame.bottom() > work.bottom())
            frame.moveBottom(work.bottom());
    }
    setGeometry(frame);
    show();
    m_list->setFocus(Qt::PopupFocusReason);
    return true;
}

bool CDlgCmdList::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the list does. Returning true keeps Enter and Escape from the
    // list; other keys go on to it and move the selection.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Perform();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CDlgCmdList::Perform()
{
    if (m_done)
        return;
    // Set before any work, so that a second click or key that comes in during the steps below
    // cannot run the history twice.
    m_done = true;
    const int row = m_list->currentRow();
    // An empty history has no current row (-1), so Enter just closes the popup.
    if (row < 0 || row >= static_cast<int>(m_cmds.size())) {
        close();
        return;
    }
    // Out of the way before a long undo, so that it is not left on screen.
    hide();
    QWidget* owner = parentWidget();
    if (owner != nullptr)
        owner->repaint();
    Cmd* cmd = m_cmds[static_cast<std::size_t>(row)];
    const bool ok = m_undo ? m_processor.UndoUntil(cmd) : m_processor.RedoUntil(cmd);
    if (!ok) {
        // The processor may name no failed command; the message then has an empty name between the
        // quotes.
        const Cmd* failed = m_processor.GetFailedCmd();
        QString text = m_errorFormat;
        text.replace(QStringLiteral("%s"), failed != nullptr ? ToQString(failed->GetName()) : QString());
        // The message belongs to the owner, because this popup is already hidden.
        ShowMessageBox(owner, FromQString(text), {}, MessageIcon::Warning, MessageButtons::Ok);
    }
    // Hiding alone would not delete the window; closing it does.
    close();
}
