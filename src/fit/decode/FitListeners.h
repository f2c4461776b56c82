#pragma once

#include "fit/codec/FitDeveloperFieldDefinition.h"
#include "fit/mesg/FitMesg.h"
#include "fit/mesg/FitMesgDefinition.h"
#include "fit/mesg/FitMesgWithEvent.h"
#include "fit/mesg/FitActivityMesg.h"
#include "fit/mesg/FitCourseMesg.h"
#include "fit/mesg/FitCoursePointMesg.h"
#include "fit/mesg/FitDeviceInfoMesg.h"
#include "fit/mesg/FitEventMesg.h"
#include "fit/mesg/FitFileIdMesg.h"
#include "fit/mesg/FitLapMesg.h"
#include "fit/mesg/FitRecordMesg.h"
#include "fit/mesg/FitSessionMesg.h"
#include "fit/mesg/FitTimestampCorrelationMesg.h"

// The receivers of what a decoder reads. A message or definition passed to
// a listener lives only for the call: a listener copies what it keeps.

namespace fit {

class MesgListener {
public:
    virtual ~MesgListener() = default;
    virtual void OnMesg(const Mesg& mesg) = 0;
    // A message lent for the call: the listener may take its storage for
    // the call if it puts it back, unchanged, before it returns. Saves a
    // listener that hands messages on a copy; by default it is OnMesg.
    virtual void OnLentMesg(Mesg& mesg) { OnMesg(mesg); }
};

class MesgDefinitionListener {
public:
    virtual ~MesgDefinitionListener() = default;
    virtual void OnMesgDefinition(const MesgDefinition& definition) = 0;
};

// Every field_description of a file together with its developer.
class DeveloperFieldDescriptionListener {
public:
    virtual ~DeveloperFieldDescriptionListener() = default;
    virtual void OnDeveloperFieldDescription(const DeveloperFieldDescription& description) = 0;
};

class MesgWithEventListener {
public:
    virtual ~MesgWithEventListener() = default;
    virtual void OnMesg(MesgWithEvent& mesg) = 0;
};

// The typed listeners of the messages that the import reads.
class FileIdMesgListener {
public:
    virtual ~FileIdMesgListener() = default;
    virtual void OnMesg(FileIdMesg& mesg) = 0;
};

class ActivityMesgListener {
public:
    virtual ~ActivityMesgListener() = default;
    virtual void OnMesg(ActivityMesg& mesg) = 0;
};

class SessionMesgListener {
public:
    virtual ~SessionMesgListener() = default;
    virtual void OnMesg(SessionMesg& mesg) = 0;
};

class LapMesgListener {
public:
    virtual ~LapMesgListener() = default;
    virtual void OnMesg(LapMesg& mesg) = 0;
};

class RecordMesgListener {
public:
    virtual ~RecordMesgListener() = default;
    virtual void OnMesg(RecordMesg& mesg) = 0;
};

class EventMesgListener {
public:
    virtual ~EventMesgListener() = default;
    virtual void OnMesg(EventMesg& mesg) = 0;
};

class DeviceInfoMesgListener {
public:
    virtual ~DeviceInfoMesgListener() = default;
    virtual void OnMesg(DeviceInfoMesg& mesg) = 0;
};

class CourseMesgListener {
public:
    virtual ~CourseMesgListener() = default;
    virtual void OnMesg(CourseMesg& mesg) = 0;
};

class CoursePointMesgListener {
public:
    virtual ~CoursePointMesgListener() = default;
    virtual void OnMesg(CoursePointMesg& mesg) = 0;
};

class TimestampCorrelationMesgListener {
public:
    virtual ~TimestampCorrelationMesgListener() = default;
    virtual void OnMesg(TimestampCorrelationMesg& mesg) = 0;
};

} // namespace fit
