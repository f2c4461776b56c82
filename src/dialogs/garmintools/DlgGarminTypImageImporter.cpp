/*
 * Turns a small picture, read from a chosen file or taken from the clipboard, into text shown in
 * the report field. Both routes clear the report first and then fill it with the converted text or
 * an error line. The file route runs through RunWithProgress while m_reading points at a
 * DecodeCancel on FromFile's stack; done() and the destructor use that pointer to end the read. It
 * must therefore be null whenever no read is under way. The clipboard route has no progress window
 * and finishes within Paste.
 */
#include "dialogs/garmintools/DlgGarminTypImageImporter.h"

#include "controls/qt/WorkWithProgress.h"
#include "dialogs/garmintools/TypPictureFromImage.h"
#include "garmintools/maptools/TypImageConverter.h"
#include "garmintools/maptools/TypPictureFile.h"
#include "platform/files/PathBytes.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

CDlgGarminTypImageImporter::CDlgGarminTypImageImporter(QWidget* parent, Profile& profile)
    : CResizableDialog(parent), m_profile(profile)
{
    setObjectName(QStringLiteral("DlgGarminTypImageImporter"));
    setWindowTitle(QStringLiteral("Garmin Typ Image Importer"));
    m_report = new QPlainTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed pitch together with no wrapping keeps the columns of the converted text aligned.
    m_report->setFont(FixedPitchFont(QFont(QStringLiteral("Courier"))));
    auto* paste = new QPushButton(QStringLiteral("&Paste"), this);
    auto* fromFile = new QPushButton(QStringLiteral("From &File..."), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    paste->setObjectName(QStringLiteral("1018"));
    fromFile->setObjectName(QStringLiteral("1019"));
    help->setObjectName(QStringLiteral("1020"));
    done->setObjectName(QStringLiteral("1"));
    done->setDefault(true);
    auto* grid = new QGridLayout(this);
    // The report spans rows 0 to 3; the stretch on row 2 pushes Help down to the report's lower
    // edge, with Done on a row of its own below.
    grid->addWidget(m_report, 0, 0, 4, 1);
    grid->addWidget(fromFile, 0, 1);
    grid->addWidget(paste, 1, 1);
    grid->setRowStretch(2, 1);
    grid->addWidget(help, 3, 1, Qt::AlignBottom);
    grid->addWidget(done, 4, 1);
    resize(560, 420);

    // A cancelled file dialog gives a null string, so FromFile sees an empty path and reports that
    // nothing was selected.
    promptImagePath = [this]() {
        return PathFromQString(QFileDialog::getOpenFileName(this, QStringLiteral("Load Image"), QString(),
            QStringLiteral("All Files (*)")));
    };
    connect(fromFile, &QPushButton::clicked, this, &CDlgGarminTypImageImporter::FromFile);
    connect(paste, &QPushButton::clicked, this, &CDlgGarminTypImageImporter::Paste);
    connect(help, &QPushButton::clicked, this, &CDlgGarminTypImageImporter::ShowHelp);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

CDlgGarminTypImageImporter::~CDlgGarminTypImageImporter()
{
    // A file still being read is given up (FromFile returns at once).
    if (m_reading != nullptr)
        m_reading->Cancel();
}

void CDlgGarminTypImageImporter::done(int result)
{
    // The window goes now: the read must not hold its caller, who waits for
    // the window's end, until the decoder's time is up.
    if (m_reading != nullptr)
        m_reading->Cancel();
    // m_reading stays set here; FromFile clears it once RunWithProgress has returned, so IsReading
    // can still be true just after closing.
    CResizableDialog::done(result);
}

bool CDlgGarminTypImageImporter::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    EnableStateSaving(m_profile, L"Appearance\\DlgGarminTypImageImporter", false);
    return true;
}

// Replaces the whole report, which is why Show(L"") at the start of a command wipes the previous
// result.
void CDlgGarminTypImageImporter::Show(const std::wstring& report) { m_report->setPlainText(ToQString(report)); }

void CDlgGarminTypImageImporter::FromFile()
{
    Show(L"");
    const std::wstring path = promptImagePath ? promptImagePath() : std::wstring();
    if (path.empty()) {
        Show(L"Error: No image file selected.");
        return;
    }
    // The picture decoder reads the file off the window's thread (the
    // format from the content first, then from the name); Cancel ends it.
    TypPictureFile file;
    DecodeCancel cancel;
    bool cancelled = false;
    // The dialog can be destroyed before RunWithProgress returns. The QPointer then turns null,
    // and it has to be tested before any member is touched.
    const QPointer<CDlgGarminTypImageImporter> self(this);
    m_reading = &cancel;
    // Both callbacks work on FromFile's locals by reference and use no member, so they do not
    // depend on the dialog still existing.
    const bool finished = RunWithProgress(
        {this, FromQString(windowTitle()), path, &m_profile, progressDelayMs},
        [&] { file = TypPictureFile::Read(WideToPath(path), &cancel); },
        [&] {
            cancelled = true;
            cancel.Cancel();
        });
    if (self.isNull())
        return; // the window went while the file was read
    // Cleared ahead of every later return, because cancel dies with this call and the pointer
    // would otherwise dangle.
    m_reading = nullptr;
    if (cancelled)
        return;
    if (!finished) {
        // The read ended by an exception, which tells nothing the user could use.
        Show(TypPictureFile::LoadError(path));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result of the read is not tested here: whatever Read returned, picture or failure,
    // Report supplies the text for it.
    const std::wstring report = file.Report(path);
    QApplication::restoreOverrideCursor();
    Show(report);
}

void CDlgGarminTypImageImporter::Paste()
{
    Show(L"");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    TypPicture picture;
    std::wstring cause;
    // A null clipboard object is treated like a clipboard without a picture.
    switch (data != nullptr ? TypPictureFromClipboard(*data, picture, cause) : ClipboardPicture::None) {
    case ClipboardPicture::None:
        Show(L"Error: Clipboard does not contain a valid bitmap format.");
        return;
    case ClipboardPicture::Unreadable:
        // The cause, where the decoder told one, on the line below.
        Show(L"Error: Unable to import image from clipboard." + (cause.empty() ? std::wstring() : L"\n" + cause));
        return;
    case ClipboardPicture::Read:
        break;
    }
    std::wstring report = L"Paste image from clipboard.\n";
    // The report already holds its heading when Convert receives it; picture is moved from and
    // must not be used afterwards.
    TypImageConverter::Convert(std::move(picture), report);
    Show(report);
}

void CDlgGarminTypImageImporter::ShowHelp()
{
    Show(L"The " + FromQString(windowTitle()) +
        L" allows the import of an image from file or clipboard\ninto a format used in MapTk project files.\n\n"
        L"MapTk is a 3rd party product containing tools to deal with Garmin maps.\n"
        L"Among other things MapTk contains a Garmin typ file creator.\n");
}
