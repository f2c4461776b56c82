#pragma once

#include <string>

#include "fit/decode/FitListeners.h"
#include "fit/filter/FitClock.h"

class ProjectContent;
class Track;
class TrkSeg;

// Turns the messages of FIT course files into project content: a track of
// one segment per course message, course point and lap waypoints (when those
// interfaces are registered). Acts only after a file_id of type course.
// Times are read by the file's clock (a clock of its own, without
// correlation, when none is given).
class FitCourseListener : public fit::FileIdMesgListener,
                          public fit::CourseMesgListener,
                          public fit::RecordMesgListener,
                          public fit::CoursePointMesgListener,
                          public fit::LapMesgListener {
public:
    explicit FitCourseListener(ProjectContent* content, const FitClock* clock = nullptr);

    void OnMesg(fit::FileIdMesg& mesg) override;
    void OnMesg(fit::CourseMesg& mesg) override;
    void OnMesg(fit::RecordMesg& mesg) override;
    void OnMesg(fit::CoursePointMesg& mesg) override;
    void OnMesg(fit::LapMesg& mesg) override;

private:
    bool accepted_ = false;
    ProjectContent* content_;
    FitClock ownClock_;
    const FitClock* clock_;
    Track* track_ = nullptr;     // owned by the content
    TrkSeg* segment_ = nullptr;  // owned by the track
    long lapCount_ = 0;
    std::wstring courseName_;
};
