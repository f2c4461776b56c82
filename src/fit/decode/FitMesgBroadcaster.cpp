#include "fit/decode/FitMesgBroadcaster.h"

#include "fit/mesg/FitLengthMesg.h"
#include "fit/mesg/FitSegmentLapMesg.h"

namespace fit {

struct MesgBroadcaster::TypedCopies {
    FileIdMesg fileId;
    ActivityMesg activity;
    SessionMesg session;
    LapMesg lap;
    EventMesg event;
    LengthMesg length;
    SegmentLapMesg segmentLap;
    RecordMesg record;
    DeviceInfoMesg deviceInfo;
    CourseMesg course;
    CoursePointMesg coursePoint;
};

namespace {

// The message copied into the typed copy and handed to every listener.
template <typename Typed, typename Listener>
Typed& deliver(Typed& typed, const Mesg& mesg, const std::vector<Listener*>& listeners)
{
    static_cast<Mesg&>(typed) = mesg;
    for (Listener* listener : listeners)
        listener->OnMesg(typed);
    return typed;
}

} // namespace

MesgBroadcaster::MesgBroadcaster() : copies_(std::make_unique<TypedCopies>())
{
}

MesgBroadcaster::~MesgBroadcaster() = default;

void MesgBroadcaster::OnMesg(const Mesg& mesg)
{
    for (MesgListener* listener : mesgListeners_)
        listener->OnMesg(mesg);

    if (dispatching_) {
        TypedCopies fresh;
        dispatch(mesg, fresh);
        return;
    }
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    } guard(dispatching_);
    dispatch(mesg, *copies_);
}

void MesgBroadcaster::dispatch(const Mesg& mesg, TypedCopies& copies)
{
    switch (mesg.GetNum()) {
    case FileIdMesg::MesgNum:
        deliver(copies.fileId, mesg, fileId_);
        break;
    case ActivityMesg::MesgNum:
        withEvent_.OnMesg(deliver(copies.activity, mesg, activity_));
        break;
    case SessionMesg::MesgNum:
        withEvent_.OnMesg(deliver(copies.session, mesg, session_));
        break;
    case LapMesg::MesgNum:
        withEvent_.OnMesg(deliver(copies.lap, mesg, lap_));
        break;
    case EventMesg::MesgNum:
        withEvent_.OnMesg(deliver(copies.event, mesg, event_));
        break;
    case LengthMesg::MesgNum:
        static_cast<Mesg&>(copies.length) = mesg;
        withEvent_.OnMesg(copies.length);
        break;
    case SegmentLapMesg::MesgNum:
        static_cast<Mesg&>(copies.segmentLap) = mesg;
        withEvent_.OnMesg(copies.segmentLap);
        break;
    case RecordMesg::MesgNum:
        bufferedRecords_.OnMesg(deliver(copies.record, mesg, record_));
        break;
    case DeviceInfoMesg::MesgNum:
        deliver(copies.deviceInfo, mesg, deviceInfo_);
        break;
    case CourseMesg::MesgNum:
        deliver(copies.course, mesg, course_);
        break;
    case CoursePointMesg::MesgNum:
        deliver(copies.coursePoint, mesg, coursePoint_);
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
