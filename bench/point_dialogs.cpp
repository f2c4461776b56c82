// The point dialog's speed, wall-clock milliseconds:
//   open:        the waypoint dialog from construction until it is shown, the
//                first time (its 221 symbol pictures are cut then);
//   multi-open:  Edit Multiple Points on N selected track points, from the
//                document's call until the dialog is shown;
//   multi-apply: the same dialog with "Elevation" ticked and 500 typed, from
//                OK until the document has written the N points (one command).
//
// Usage: point_dialogs [--points N]   (N defaults to 100,000)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "app/doc/AppDoc.h"
#include "app/docapi/UpdateHint.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "dialogs/items/DlgWptEdit.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Calls action with the next point dialog once it is shown (its event loop runs).
void WhenShown(const std::function<void(CDlgWptEdit&)>& action)
{
    QTimer::singleShot(0, [action]() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<CDlgWptEdit*>(top); dialog != nullptr && dialog->isVisible()) {
                action(*dialog);
                return;
            }
        }
        std::fprintf(stderr, "point_dialogs: no dialog shown\n");
        std::exit(2);
    });
}

} // namespace

int main(int argc, char** argv)
{
    int points = 100000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--points") == 0 && i + 1 < argc) {
            points = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: point_dialogs [--points N]\n");
            return 1;
        }
    }
    if (points < 2) {
        std::fprintf(stderr, "point_dialogs: --points needs at least 2\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    Profile profile;
    profile.UseIniFile((dir.path() + QStringLiteral("/bench.ini")).toStdString());
    QMainWindow window;
    window.show();
    QtDocUi ui(profile);
    ui.SetMainWindow(&window);
    CAppDoc doc(profile, ui);
    ui.SetDocument(&doc);
    doc.OnNewDocument();

    // open: the waypoint dialog, cold.
    {
        Waypoint point;
        point.lat = 47.5;
        point.lon = 8.25;
        const Clock::time_point start = Clock::now();
        Clock::time_point shown;
        CDlgWptEdit dialog(&window, L"", point, L"", L"", 0, 0x7FF, &profile);
        WhenShown([&](CDlgWptEdit& d) {
            shown = Clock::now();
            d.reject();
        });
        dialog.exec();
        std::printf("open: %.1f ms\n", Ms(start, shown));
    }

    // A track of one segment with the given number of points.
    auto track = std::make_unique<Track>();
    track->name = L"Long track";
    auto* segment = new TrkSeg;
    segment->reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        auto* p = new Waypoint;
        p->lat = 47.0 + i * 0.00001;
        p->lon = 8.0 + 0.01 * std::sin(i / 500.0);
        p->elevation = 500.0 + 300.0 * std::sin(i / 7000.0);
        p->time = 1600000000 + i;
        segment->Append(p);
    }
    track->Append(segment);
    Track* raw = track.get();
    doc.GetProject().tracks.Append(std::move(track));
    doc.UpdateAllViews(nullptr, HintCode::All, nullptr);

    ItemPointSelections selection;
    selection.push_back({MetaItem::TrackSegment((*raw)[0], raw),
                         IndexSet::FromRange(0, static_cast<IndexSet::Index>(points))});
    const Clock::time_point start = Clock::now();
    Clock::time_point shown;
    Clock::time_point accepted;
    WhenShown([&](CDlgWptEdit& dialog) {
        shown = Clock::now();
        dialog.GetCheckBox(3)->setChecked(true);
        static_cast<QLineEdit*>(dialog.GetFieldControl(3))->setText(QStringLiteral("500"));
        accepted = Clock::now();
        dialog.accept();
    });
    const bool applied = doc.EditPointsProperties(selection);
    const Clock::time_point done = Clock::now();
    if (!applied || (*raw)[0]->GetCount() != static_cast<std::size_t>(points) ||
        (*(*raw)[0])[static_cast<std::size_t>(points - 1)]->elevation != 500.0) {
        std::fprintf(stderr, "point_dialogs: the edit did not reach the points\n");
        return 2;
    }
    std::printf("multi-open: %.1f ms\n", Ms(start, shown));
    std::printf("multi-apply: %.1f ms\n", Ms(accepted, done));
    return 0;
}
