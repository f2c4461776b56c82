#pragma once

// A new project document for the benchmarks that build windows: a profile of
// its own in a temporary folder (written first by prepare, when given), the
// Qt document interface, and tracks of generated points.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/Track.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

struct BenchDocument {
    QTemporaryDir dir;
    Profile profile;
    std::unique_ptr<QtDocUi> ui;
    std::unique_ptr<CAppDoc> doc;

    explicit BenchDocument(const std::function<void(Profile&)>& prepare = {})
    {
        profile.UseIniFile((dir.path() + QStringLiteral("/bench.ini")).toStdString());
        if (prepare)
            prepare(profile);
        ui = std::make_unique<QtDocUi>(profile);
        doc = std::make_unique<CAppDoc>(profile, *ui);
        doc->OnNewDocument();
    }

    // Appends a track of one segment whose point i fill sets.
    Track* AddTrack(const std::wstring& name, int points, const std::function<void(Waypoint&, int)>& fill)
    {
        auto track = std::make_unique<Track>();
        track->name = name;
        auto* segment = new TrkSeg;
        segment->reserve(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i) {
            auto* p = new Waypoint;
            fill(*p, i);
            segment->Append(p);
        }
        track->Append(segment);
        Track* raw = track.get();
        doc->GetProject().tracks.Append(std::move(track));
        return raw;
    }
};
