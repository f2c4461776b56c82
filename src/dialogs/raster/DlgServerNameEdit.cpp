/*
 * Edits a copy of a tile server's title and URL and lets the user try the URL before accepting it.
 * OK and the test button both read the fields through Validate, but only OK stores the result in
 * the dialog's entry. Test fills a local entry, fetches one tile under a progress window and then
 * either draws it in the preview or explains the failure, so a test followed by Cancel changes
 * nothing in the entry.
 */
#include "dialogs/raster/DlgServerNameEdit.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/UPDialog.h"
#include "dialogs/raster/TileCtrl.h"
#include "dialogs/raster/TilePicture.h"
#include "platform/qt/MessageBox.h"
#include "services/http/TransferFailure.h"
#include "services/tiles/TileClient.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The settings are kept by reference and read at each test, so they must outlive the dialog. The
// entry passed in is copied and the pointer is not kept.
CDlgServerNameEdit::CDlgServerNameEdit(QWidget* parent, const AppSettings& settings, const std::wstring& caption,
                                       const DownloadServer* entry)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("DlgServerNameEdit"));
    setWindowTitle(tr("Download Server"));
    if (!caption.empty())
        setWindowTitle(QString::fromStdWString(caption));
    if (entry)
        entry_ = *entry;

    auto* layout = new QGridLayout(this);
    auto* titleLabel = new QLabel(tr("T&itle"));
    title_ = new QLineEdit(QString::fromStdWString(entry_.title));
    title_->setAccessibleName(QStringLiteral("Title"));
    titleLabel->setBuddy(title_);
    auto* urlLabel = new QLabel(tr("&URL") + QStringLiteral("    ") + tr("placeholders: {{x}} {{y}} {{z}}"));
    url_ = new QLineEdit(QString::fromStdWString(entry_.url));
    url_->setAccessibleName(QStringLiteral("URL"));
    url_->setMinimumWidth(420);
    urlLabel->setBuddy(url_);
    preview_ = new CTileCtrl;
    preview_->setMinimumSize(280, 280);
    test_ = new QPushButton(tr("&Test"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in one
    // of the edits could start a download instead of pressing OK.
    test_->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    layout->addWidget(titleLabel, 0, 0, 1, 2);
    layout->addWidget(title_, 1, 0, 1, 2);
    layout->addWidget(urlLabel, 2, 0, 1, 2);
    layout->addWidget(url_, 3, 0, 1, 2);
    // The preview spans rows 4 and 5 and the button sits in row 4 only. Row 5 takes the spare
    // height, so the preview grows while the button stays at its top.
    layout->addWidget(preview_, 4, 0, 2, 1);
    layout->addWidget(test_, 4, 1, Qt::AlignTop);
    layout->addWidget(buttons, 6, 0, 1, 2);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(0, 1);

    connect(test_, &QPushButton::clicked, this, [this] { Test(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgServerNameEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgServerNameEdit::reject);
}

// Checks the title before the URL and reports only the first problem, then puts the focus in that
// field. The entry is written only when both are filled; on false it is exactly as it was passed
// in.
bool CDlgServerNameEdit::Validate(DownloadServer& entry)
{
    const std::wstring title = title_->text().toStdWString();
    const std::wstring url = url_->text().toStdWString();
    const wchar_t* problem = nullptr;
    QLineEdit* field = nullptr;
    if (title.empty()) {
        problem = L"The title must not be empty.";
        field = title_;
    } else if (url.empty()) {
        problem = L"The URL must not be empty.";
        field = url_;
    }
    if (problem) {
        ShowMessageBox(this, problem, windowTitle().toStdWString(), MessageIcon::Warning);
        field->setFocus();
        return false;
    }
    entry = {title, url};
    return true;
}

void CDlgServerNameEdit::accept()
{
    // The stored entry can be passed directly because Validate leaves it alone when it fails; the
    // dialog then stays open.
    if (Validate(entry_))
        QDialog::accept();
}

// Uses the fields as they stand, so a URL can be tried before it is accepted. The title has to be
// filled in as well, since Validate checks both.
bool CDlgServerNameEdit::Test()
{
    DownloadServer entry;
    if (!Validate(entry))
        return false;
    // The server may take up to its time-out: the tile is fetched on a
    // thread of its own under a progress window whose Cancel ends the wait,
    // after which nothing is said.
    std::shared_ptr<const TileImage> tile;
    std::wstring cause;
    // The tile and the cause are captured by reference and read only after RunCancellable has
    // returned true. A false return skips them and leaves the preview as it was.
    if (!RunCancellable(this, windowTitle().toStdWString(), [&](UPDialogProgress& progress) {
            progress.SendText(L"Downloading a test tile ...");
            ServiceOptions options = MakeServiceOptions(settings_, ServiceKind::Tiles);
            options.stop = [&progress] { return progress.IsCancelled(); };
            const std::unique_ptr<TileClient> client = MakeTileClient(entry.url, options);
            // In the usual web tile scheme zoom 0 is a single tile showing the whole world, so 0,
            // 0, 0 is the request that depends least on the area a server covers.
            if (!client->GetTile(tile, 0, 0, 0))
                cause = client->GetFailure();
        }))
        return false;
    // A failure says why after the message, and leaves no earlier tile in
    // the preview to be taken for this server's.
    std::wstring problem;
    // Whether there is a tile decides, not the return value of GetTile. A tile without width or
    // height counts as a failure too, so the code below has a real size to work with.
    if (tile == nullptr)
        problem = L"Unable to download a test tile." + CauseLine(cause);
    else if (tile->width == 0 || tile->height == 0)
        problem = L"The server returned an empty image.";
    if (!problem.empty()) {
        preview_->Clear();
        ShowMessageBox(this, problem, windowTitle().toStdWString(), MessageIcon::Warning);
        return false;
    }
    // The mosaic gets exactly the size of the tile, so the one tile placed at 0, 0 fills it: one
    // of 256 by 256 pixels makes a mosaic of 256 by 256.
    preview_->SetMosaic(tile->width, tile->height, 0.05, 20.0);
    preview_->AddTile(TilePicture(*tile), 0, 0);
    return true;
}
