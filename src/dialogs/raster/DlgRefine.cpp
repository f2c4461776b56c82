/*
 * Lets the user choose where points for refining a calibration come from, loads them and turns
 * them into reference points. On OK, accept has the chosen source function fill a ProjectContent,
 * Collect appends one ReferencePoint per position to points, and limit takes the number typed. The
 * caller finds both in the dialog afterwards. Choice and limit are read from the profile in the
 * constructor and written back in the destructor, so the profile must outlive the dialog.
 */
#include "dialogs/raster/DlgRefine.h"

#include "app/profile/Profile.h"
#include "geo/model/ProjectContent.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>
#include <string>

namespace {

constexpr wchar_t kSection[] = L"Appearance\\DlgRefine";

const char kExplanation[] =
    "To refine the map calibration waypoints, routes or tracks could be loaded into your image.\n"
    "Move the blue, invalid reference points to the right position within the image to get them valid. "
    "Once you have re-positioned some of the key points remove left points by pressing 'Clean up' button.\n"
    "The maximum number of points can be limited not to confuse the calibration.";

ReferencePoint PositionPoint(const Waypoint& w, std::int64_t sequence)
{
    ReferencePoint p;
    p.latitude = w.lat;
    p.longitude = w.lon;
    p.sequence = sequence;
    return p;
}

} // namespace

CDlgRefine::CDlgRefine(QWidget* parent, Profile& profile, Sources sources)
    : QDialog(parent), profile_(profile), sources_(std::move(sources))
{
    setWindowTitle(tr("Refine map calibration"));
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(QString::fromUtf8(kExplanation));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    file_ = new QRadioButton(tr("&Load waypoint, route or track from file"));
    clipboard_ = new QRadioButton(tr("&Paste waypoint, route or track from clipboard"));
    gps_ = new QRadioButton(tr("&Use current position from GPS device"));
    gps_->setEnabled(false);
    for (QRadioButton* r : {file_, clipboard_, gps_})
        layout->addWidget(r);
    auto* limitRow = new QHBoxLayout;
    auto* limitLabel = new QLabel(tr("&Limit (0 = no limit):"));
    limitEdit_ = new QLineEdit;
    limitEdit_->setValidator(new QIntValidator(0, INT_MAX, limitEdit_));
    limitLabel->setBuddy(limitEdit_);
    limitRow->addWidget(limitLabel);
    limitRow->addWidget(limitEdit_);
    layout->addLayout(limitRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgRefine::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgRefine::reject);

    // The GPS source is never offered, whatever was stored.
    if (profile_.GetProfileInt(kSection, L"RefineType", kFromFile) == kFromClipboard)
        clipboard_->setChecked(true);
    else
        file_->setChecked(true);
    limitEdit_->setText(QString::number(profile_.GetProfileInt(kSection, L"RefineLimit", 0)));
}

// Runs after Cancel as well as after OK, so the last choice is remembered either way. The controls
// can still be read here, since Qt deletes child widgets only after this body.
CDlgRefine::~CDlgRefine()
{
    profile_.WriteProfileInt(kSection, L"RefineType", clipboard_->isChecked() ? kFromClipboard : kFromFile);
    profile_.WriteProfileInt(kSection, L"RefineLimit", limitEdit_->text().toInt());
}

// Waypoints get sequence 0; route and track points get rising numbers, with one left out after
// each route and each track. Counting from 0, a route of 3 points gets 1, 2 and 3, then 4 is
// skipped and the next route begins at 5. The segments of one track follow on without a gap.
void CDlgRefine::Collect(const ProjectContent& content)
{
    for (std::size_t i = 0; i < content.waypoints.size(); ++i)
        points.push_back(PositionPoint(*content.waypoints[i], 0));
    for (std::size_t r = 0; r < content.routes.size(); ++r) {
        const Route& route = *content.routes[r];
        for (std::size_t i = 0; i < route.size(); ++i)
            points.push_back(PositionPoint(*route[i], ++sequence_));
        ++sequence_;
    }
    for (std::size_t t = 0; t < content.tracks.size(); ++t) {
        const Track& track = *content.tracks[t];
        for (std::size_t s = 0; s < track.size(); ++s) {
            const TrkSeg& segment = *track[s];
            for (std::size_t i = 0; i < segment.size(); ++i)
                points.push_back(PositionPoint(*segment[i], ++sequence_));
        }
        ++sequence_;
    }
}

void CDlgRefine::accept()
{
    const auto& source = clipboard_->isChecked() ? sources_.paste : sources_.loadFile;
    ProjectContent content;
    // A source that is not set or returns false leaves the dialog open and points untouched.
    if (!source || !source(this, content))
        return;
    Collect(content);
    // Nothing is cut to the limit here: the collected points are all kept, and the limit goes
    // along for the caller. An empty field gives 0, no limit.
    limit = limitEdit_->text().toInt();
    QDialog::accept();
}
