#pragma once

// A new project document for the benchmarks that build windows: a profile of
// its own in a temporary folder (written first by prepare, when given), the
// Qt document interface, and tracks of generated points.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/Track.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>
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

// The CPU time the calling thread has used, milliseconds: what the window's
// thread spends on one slice of an action (a wait in between costs nothing).
inline double ThreadCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// The window-thread slices of one action: each call of Run, and each event
// handled while waiting for the action to be done, is a slice of its own.
struct WindowSlices {
    double longest = 0.0; // ms
    double total = 0.0;   // ms
    std::vector<double> each; // ms, in order

    void Run(const std::function<void()>& slice)
    {
        const double start = ThreadCpuMs();
        slice();
        Add(ThreadCpuMs() - start);
    }
    // Handles events, one wake-up at a time, until done answers true.
    void WaitFor(const std::function<bool()>& done)
    {
        while (!done())
            Run([] { QApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    }
    void Add(double ms)
    {
        each.push_back(ms);
        longest = std::max(longest, ms);
        total += ms;
    }
};

// Writes the slices of one action to stderr: "select 1000000: 12.1 130.2 3.0".
inline void PrintSlices(const char* action, std::int64_t points, const WindowSlices& slices)
{
    std::fprintf(stderr, "%s %lld:", action, static_cast<long long>(points));
    for (double ms : slices.each)
        std::fprintf(stderr, " %.1f", ms);
    std::fprintf(stderr, "\n");
}

// The slices of every run of one action in a benchmark: each run is printed;
// the longest slice of all and the mean sum per run become its counters.
struct ActionSlices {
    const char* action;
    std::int64_t points;
    WindowSlices all;

    void Measure(const std::function<void(WindowSlices&)>& run)
    {
        WindowSlices slices;
        run(slices);
        PrintSlices(action, points, slices);
        all.longest = std::max(all.longest, slices.longest);
        all.total += slices.total;
    }
    void Report(benchmark::State& state) const
    {
        const double runs = static_cast<double>(state.iterations());
        state.counters["longest_ms"] = all.longest;
        state.counters["total_ms"] = runs > 0 ? all.total / runs : 0.0;
    }
};

// Selects the waypoint list and then the item in every run of the
// benchmark: the slices of the item's selection until pending answers false,
// and the paint after.
inline ActionSlices MeasureSelections(benchmark::State& state, CAppDoc& doc, const MetaItem& item,
                                      const std::function<bool()>& pending)
{
    const MetaItem list = MetaItem::WaypointList(&doc.GetProject().waypoints);
    ActionSlices select{"select", state.range(0), {}};
    for (auto _ : state) {
        state.PauseTiming();
        doc.SelectItem(list, nullptr);
        QApplication::processEvents();
        state.ResumeTiming();
        select.Measure([&](WindowSlices& slices) {
            slices.Run([&] { doc.SelectItem(item, nullptr); });
            slices.WaitFor([&] { return !pending(); });
            slices.Run([] { QApplication::processEvents(); }); // the paint
        });
    }
    return select;
}
