// Printing the main window's parts: the direct print through the print
// dialog and the print preview that stands in for the main window.
#include "ui/frame/MainFrame.h"

#include "platform/qt/MessageBox.h"
#include "ui/frame/FramePrintJob.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <string>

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

// What the user is told when a print job printed less than it should.
std::wstring PrintFaultText(const QPrinter& printer, PrintJobFault fault)
{
    const bool toFile = !printer.outputFileName().isEmpty();
    const QString where = toFile ? QStringLiteral("the file '%1'").arg(printer.outputFileName())
                                 : QStringLiteral("the printer '%1'").arg(printer.printerName());
    QString text;
    switch (fault) {
    case PrintJobFault::None:
        return {};
    case PrintJobFault::NoPageInRange:
        text = QStringLiteral("Nothing was printed: the chosen pages start after the last page.");
        break;
    case PrintJobFault::PrinterRefused:
        text = toFile ? QStringLiteral("Unable to print: %1 cannot be written.").arg(where)
                      : QStringLiteral("Unable to print: %1 cannot be opened.").arg(where);
        break;
    case PrintJobFault::PageRefused:
        text = toFile ? QStringLiteral("Printing failed: %1 could not be written in full.").arg(where)
                      : QStringLiteral("Printing failed: %1 stopped before the last page.").arg(where);
        break;
    }
    return text.toStdWString();
}

} // namespace

void CMainFrame::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintInto(printer);
}

void CMainFrame::PrintInto(QPrinter& printer)
{
    PrintJobFault fault = PrintJobFault::None;
    {
        const WaitCursor wait;
        PrintFrameJob(*this, printer, &fault);
    }
    if (fault != PrintJobFault::None)
        ShowMessageBox(this, PrintFaultText(printer, fault), {}, MessageIcon::Warning);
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
