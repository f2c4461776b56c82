/*
 * Converts a map item to an OpenStreetMap document and lets the user edit, copy or save the text.
 * Reset runs the conversion and fills both the document view and the report; the constructor calls
 * it last, once the views exist. From then on the document view holds the working text: Copy and
 * Save read it, not the conversion result. The clipboard, the file prompt and help are reached
 * through callable members that are set in the constructor and tested before use.
 */
#include "dialogs/osm/DlgOsmXmlWizard.h"

#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/FilePrompt.h"
#include "filters/osm/OsmXmlExport.h"
#include "geo/base/StringTable.h"
#include "geo/base/TextConvert.h"
#include "platform/files/AtomicFile.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <cstring>

namespace {
// Pairs of a label and a pattern separated by bars; the double bar ends the list.
constexpr const wchar_t* kFilter = L"OpenStreetMap (*.osm)|*.osm|all files(*.*)|*.*||";
} // namespace

CDlgOsmXmlWizard::CDlgOsmXmlWizard(QWidget* parent, const MetaItem& item, Profile& profile)
    : CResizableDialog(parent), m_item(item), m_profile(profile)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    setObjectName(QStringLiteral("OsmXmlWizard"));
    setWindowTitle(QStringLiteral("Osm XML Wizard"));
    m_document = new QPlainTextEdit(this);
    // Control numbers serve as object names, and OnInitDialog finds the help button by its number,
    // so the names must stay as they are.
    m_document->setObjectName(QStringLiteral("1086"));
    // Read-only until Reset has put a document in.
    m_document->setReadOnly(true);
    m_document->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_document->setFont(FixedPitchFont(QFont(QStringLiteral("Courier"))));
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("1157"));
    m_report->setReadOnly(true);
    // Caps the report at seven line heights, for example 7 * 16 = 112 pixels, so that extra height
    // goes to the document.
    m_report->setMaximumHeight(m_report->fontMetrics().lineSpacing() * 7);

    // Auto-default is off for the buttons made here, so that Done stays the default whichever of
    // them has the focus.
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* help = button("?", 1020);
    QPushButton* copy = button("&Copy", 1057);
    QPushButton* reset = button("&Reset", 1058);
    QPushButton* save = button("&Save...", 1056);
    QPushButton* done = button("&Done", 1);
    done->setDefault(true);

    auto* grid = new QGridLayout(this);
    // The document spans rows 0 to 4 beside the buttons. Row 3 is empty and takes the spare
    // height, which pushes Save to the lower end of the document.
    grid->addWidget(m_document, 0, 0, 5, 1);
    grid->addWidget(help, 0, 1);
    grid->addWidget(copy, 1, 1);
    grid->addWidget(reset, 2, 1);
    grid->setRowStretch(3, 1);
    grid->addWidget(save, 4, 1, Qt::AlignBottom);
    grid->addWidget(m_report, 5, 0);
    grid->addWidget(done, 5, 1, Qt::AlignBottom);
    grid->setColumnStretch(0, 1);
    resize(720, 520);

    // Returns false when there is no clipboard.
    copyText = [](const std::wstring& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr)
            return false;
        clipboard->setText(ToQString(text));
        return true;
    };
    // An empty path means that there is nothing to save. The flags ask before an existing file is
    // replaced and require the folder to exist.
    promptSavePath = [this]() {
        return PromptForFileName(m_profile, false, IDS_EXPORT_MAP, L"osm", nullptr,
                                 OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kFilter, nullptr, this,
                                 L"MapOsmExportDir", 0);
    };

    // "?" opens the topic F1 opens.
    showHelp = []() { RequestHelp(kHelpContextBase + DialogId); };
    // showHelp is tested at the click and not when connecting, so the button follows its value at
    // that moment.
    connect(help, &QPushButton::clicked, this, [this]() {
        if (showHelp)
            showHelp();
    });
    connect(copy, &QPushButton::clicked, this, &CDlgOsmXmlWizard::Copy);
    connect(reset, &QPushButton::clicked, this, &CDlgOsmXmlWizard::Reset);
    connect(save, &QPushButton::clicked, this, &CDlgOsmXmlWizard::Save);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // Must stay after the views are created, since it writes to both.
    Reset();
}

bool CDlgOsmXmlWizard::OnInitDialog()
{
    // The base class is initialised before the help button and state saving are set up.
    CResizableDialog::OnInitDialog();
    // "?" asks the help system, when the program has one.
    if (QPushButton* help = findChild<QPushButton*>(QStringLiteral("1020")); help != nullptr)
        help->setEnabled(static_cast<bool>(showHelp));
    EnableStateSaving(m_profile, L"Appearance\\OsmXmlWizard", true);
    return true;
}

void CDlgOsmXmlWizard::Reset()
{
    OsmXmlExport::Result result;
    // A failed conversion does not end the method: whatever document the result holds is shown,
    // and the flag goes to the report. Replacing the text drops the user's edits and the view's
    // undo history, so they cannot be brought back.
    const bool converted = OsmXmlExport::Convert(m_item, result);
    // The view holds the document as Unicode text, so that what is saved is
    // exactly what is shown and edited, whatever characters it holds.
    m_document->setPlainText(ToQString(Utf8ToWide(result.document)));
    m_document->setReadOnly(false);
    m_document->moveCursor(QTextCursor::Start);
    m_document->setFocus();
    m_report->setPlainText(ToQString(OsmXmlExport::Report(m_item, result, converted)));
    // Back to the start, so that the first lines of the report are in view.
    m_report->moveCursor(QTextCursor::Start);
    m_report->ensureCursorVisible();
}

void CDlgOsmXmlWizard::Copy()
{
    // Copies the whole document with its edits, whatever part is selected. The result of copyText
    // is not used.
    if (copyText)
        copyText(FromQString(m_document->toPlainText()));
}

void CDlgOsmXmlWizard::Save()
{
    if (!promptSavePath)
        return;
    const std::wstring path = promptSavePath();
    // A cancelled prompt ends here without a message.
    if (path.empty())
        return;
    const std::wstring caption = FromQString(windowTitle());
    // Each way out must restore the cursor once, and before a message box opens, or the wait
    // cursor would stay over the box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AtomicFile file;
    if (!file.Open(WideToUtf8(path))) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(this, L"Unable to open file.", caption, MessageIcon::Warning);
        return;
    }
    // The edited text is turned back into UTF-8, the encoding Reset decoded it from. The stream is
    // not tested here; the result of Commit decides whether the save succeeded.
    file.Stream() << WideToUtf8(FromQString(m_document->toPlainText()));
    const bool written = file.Commit();
    const int error = file.GetLastErrno();
    QApplication::restoreOverrideCursor();
    if (!written) {
        // An error number of 0 would give a text that reports success, so a failure without a
        // number is shown as an input/output error.
        std::wstring text = Utf8ToWide(std::strerror(error != 0 ? error : EIO));
        // Limits the message to 255 characters: a text of 300 loses its last 45.
        if (text.size() > 255)
            text.resize(255);
        ShowMessageBox(this, text, caption, MessageIcon::Warning);
    }
}
