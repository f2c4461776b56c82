#include "fit/decode/FitMesgBroadcaster.h"

#include "fit/mesg/FitLengthMesg.h"
#include "fit/mesg/FitSegmentLapMesg.h"

namespace fit {

template <typename Typed, typename Listener>
Typed MesgBroadcaster::dispatch(const Mesg& mesg, const std::vector<Listener*>& listeners)
{
    Typed typed(mesg);
    for (Listener* listener : listeners)
        listener->OnMesg(typed);
    return typed;
}

void MesgBroadcaster::OnMesg(const Mesg& mesg)
{
    for (MesgListener* listener : mesgListeners_)
        listener->OnMesg(mesg);

    // Each typed copy lives for this call only.
    switch (mesg.GetNum()) {
    case FileIdMesg::MesgNum:
        dispatch<FileIdMesg>(mesg, fileId_);
        break;
    case ActivityMesg::MesgNum: {
        ActivityMesg typed = dispatch<ActivityMesg>(mesg, activity_);
        withEvent_.OnMesg(typed);
        break;
    }
    case SessionMesg::MesgNum: {
        SessionMesg typed = dispatch<SessionMesg>(mesg, session_);
        withEvent_.OnMesg(typed);
        break;
    }
    case LapMesg::MesgNum: {
        LapMesg typed = dispatch<LapMesg>(mesg, lap_);
        withEvent_.OnMesg(typed);
        break;
    }
    case EventMesg::MesgNum: {
        EventMesg typed = dispatch<EventMesg>(mesg, event_);
        withEvent_.OnMesg(typed);
        break;
    }
    case LengthMesg::MesgNum: {
        LengthMesg typed(mesg);
        withEvent_.OnMesg(typed);
        break;
    }
    case SegmentLapMesg::MesgNum: {
        SegmentLapMesg typed(mesg);
        withEvent_.OnMesg(typed);
        break;
    }
    case RecordMesg::MesgNum: {
        RecordMesg typed = dispatch<RecordMesg>(mesg, record_);
        bufferedRecords_.OnMesg(typed);
        break;
    }
    case DeviceInfoMesg::MesgNum:
        dispatch<DeviceInfoMesg>(mesg, deviceInfo_);
        break;
    case CourseMesg::MesgNum:
        dispatch<CourseMesg>(mesg, course_);
        break;
    case CoursePointMesg::MesgNum:
        dispatch<CoursePointMesg>(mesg, coursePoint_);
        break;
    default:
        // The other profile messages have no typed listeners here.
        break;
    }
}

void MesgBroadcaster::OnMesgDefinition(const MesgDefinition& definition)
{
    for (MesgDefinitionListener* listener : definitionListeners_)
        listener->OnMesgDefinition(definition);
}

void MesgBroadcaster::BufferedRecordMesgBroadcaster::OnMesg(RecordMesg& mesg)
{
    if (listeners_.empty())
        return;
    record_.SetFields(mesg);
    for (RecordMesgListener* listener : listeners_)
        listener->OnMesg(record_);
}

} // namespace fit
