// Printing the main window's parts: the direct print through the print
// dialog and the print preview that stands in for the main window.
#include "ui/frame/MainFrame.h"

#include "ui/frame/FramePrintJob.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

namespace {

// The wait cursor for the rest of a scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The preview's own Print action.
QAction* FindPrintAction(QPrintPreviewDialog& preview)
{
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text() == QPrintPreviewDialog::tr("Print"))
            return action;
    }
    return nullptr;
}

} // namespace

void CMainFrame::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const WaitCursor wait;
    PrintFrameJob(*this, printer);
}

void CMainFrame::PrintPreview(const wchar_t* titleSuffix)
{
    if (m_preview) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }
    const WaitCursor wait;
    QString title = windowTitle();
    if (titleSuffix != nullptr)
        title += QStringLiteral(" - ") + QString::fromWCharArray(titleSuffix);
    const QRect placement = geometry();
    const bool maximized = isMaximized();

    auto* preview = new QPrintPreviewDialog(nullptr, Qt::Window);
    m_preview = preview;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The main window is hidden meanwhile: closing the preview is not the
    // end of the program.
    preview->setAttribute(Qt::WA_QuitOnClose, false);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    preview->setWindowTitle(title);
    connect(preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintFrameJob(*this, *printer); });
    connect(preview, &QDialog::finished, this, [this] { EndPrintPreview(); });
    connect(preview, &QObject::destroyed, this, [this] { EndPrintPreview(); });
    // Its Print button ends the preview and then prints as File/Print does,
    // with the print dialog.
    if (QAction* print = FindPrintAction(*preview)) {
        disconnect(print, &QAction::triggered, nullptr, nullptr);
        connect(print, &QAction::triggered, this, [this] {
            if (m_preview)
                m_preview->close();
            QTimer::singleShot(0, this, [this] { OnCmdMsg(CmdId::FilePrint); });
        });
    }

    m_hiddenForPreview = !isHidden();
    hide();
    preview->setGeometry(placement);
    if (maximized)
        preview->showMaximized();
    else
        preview->show();
}

void CMainFrame::EndPrintPreview()
{
    if (!m_hiddenForPreview)
        return;
    m_hiddenForPreview = false;
    if (m_closing)
        return;
    show();
    activateWindow();
}
