#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fit/decode/FitListeners.h"
#include "fit/filter/FitClock.h"

class ProjectContent;
class Track;
class TrkSeg;
class Waypoint;

// Turns the messages of FIT activity files into project content: a track per
// session whose segments end at timer stops, track points from the records,
// lap waypoints (when the lap interface is registered) and notes on the
// session and the devices. Acts only after a file_id of type activity. Times
// are read by the file's clock (a clock of its own, without correlation,
// when none is given).
class FitActivityListener : public fit::FileIdMesgListener,
                            public fit::ActivityMesgListener,
                            public fit::SessionMesgListener,
                            public fit::LapMesgListener,
                            public fit::RecordMesgListener,
                            public fit::EventMesgListener,
                            public fit::DeviceInfoMesgListener {
public:
    FitActivityListener(ProjectContent* content, bool indoorSupport, const FitClock* clock = nullptr);
    ~FitActivityListener() override;
    FitActivityListener(const FitActivityListener&) = delete;
    FitActivityListener& operator=(const FitActivityListener&) = delete;

    void OnMesg(fit::FileIdMesg& mesg) override;
    void OnMesg(fit::ActivityMesg& mesg) override;
    void OnMesg(fit::SessionMesg& mesg) override;
    void OnMesg(fit::LapMesg& mesg) override;
    void OnMesg(fit::RecordMesg& mesg) override;
    void OnMesg(fit::EventMesg& mesg) override;
    void OnMesg(fit::DeviceInfoMesg& mesg) override;

    // After a whole decode: the points recorded after the last session (a
    // device that stopped before writing its session) become a track named
    // by the time of its first timed point.
    void Finish();

    // The device lines of a track comment, in a fixed field order; empty
    // without device texts.
    std::wstring BuildDeviceNote() const;

private:
    void StartNewSegment();
    void PlaceIndoorSegment(TrkSeg& segment);
    std::int64_t FirstPointTime() const;

    bool accepted_ = false;
    ProjectContent* content_;
    FitClock ownClock_;
    const FitClock* clock_;
    std::unique_ptr<Track> track_;
    std::unique_ptr<TrkSeg> segment_;
    long lapCount_ = 0;
    std::vector<Waypoint*> pendingLaps_;
    bool indoorSupport_;
    std::map<std::uint8_t, std::map<int, std::wstring>> deviceTexts_;
};
