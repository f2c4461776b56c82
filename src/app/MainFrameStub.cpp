/*
 * Keeps the frame registered as a view of the document from constructor to destructor, and turns
 * Qt's close and drop events into calls of the callbacks set from outside.
 */
#include "app/MainFrameStub.h"

#include "app/AppDoc.h"
#include "platform/QtBridge.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

MainFrameStub::MainFrameStub(CAppDoc& document) : m_document(document)
{
    setAcceptDrops(true);
    resize(1024, 700);
    m_document.AddView(this);
    UpdateTitle();
}

MainFrameStub::~MainFrameStub()
{
    m_document.RemoveView(this);
}

void MainFrameStub::UpdateTitle()
{
    setWindowTitle(ToQString(m_document.GetFrameTitle()));
}

void MainFrameStub::OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint)
{
    // Other codes, and a SelectItem without a hint, leave the last selection as it is.
    if (code == HintCode::All)
        m_selected = MetaItem();
    else if (code == HintCode::SelectItem && hint != nullptr)
        m_selected = hint->item;
}

void MainFrameStub::closeEvent(QCloseEvent* event)
{
    if (onQueryClose && !onQueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (onClosed)
        onClosed();
}

void MainFrameStub::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt delivers no drop, and dropEvent would not run.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainFrameStub::dropEvent(QDropEvent* event)
{
    std::vector<std::wstring> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(FromQString(url.toLocalFile()));
    }
    // Accepted before the callback runs, even when the drop held no local file.
    event->acceptProposedAction();
    if (!paths.empty() && onDropFiles)
        onDropFiles(paths);
}
