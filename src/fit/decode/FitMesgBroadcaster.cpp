#include "fit/decode/FitMesgBroadcaster.h"

#include "fit/mesg/FitLengthMesg.h"
#include "fit/mesg/FitSegmentLapMesg.h"

#include <utility>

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
    TimestampCorrelationMesg timestampCorrelation;
};

namespace {

// Puts a message into a typed copy for its listeners: a copy of a message
// seen read-only; the storage itself of a lent message, which goes back to
// its owner when the listeners are done, also when one of them throws.
class Handover {
public:
    Handover(Mesg& typed, const Mesg& mesg) : typed_(typed) { typed_ = mesg; }
    Handover(Mesg& typed, Mesg& lent) : typed_(typed), lent_(&lent) { swap(typed_, *lent_); }
    ~Handover()
    {
        if (lent_ != nullptr)
            swap(typed_, *lent_);
    }
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;

private:
    Mesg& typed_;
    Mesg* lent_ = nullptr;
};

// Hands the message over as the typed copy to every listener, then to then
// while the copy still holds it.
template <typename Typed, typename Source, typename Listener, typename Then>
void deliver(Typed& typed, Source& mesg, const std::vector<Listener*>& listeners, Then&& then)
{
    const Handover handover(typed, mesg);
    for (Listener* listener : listeners)
        listener->OnMesg(typed);
    then(typed);
}

template <typename Typed, typename Source, typename Listener>
void deliver(Typed& typed, Source& mesg, const std::vector<Listener*>& listeners)
{
    deliver(typed, mesg, listeners, [](Typed&) {});
}

} // namespace

MesgBroadcaster::MesgBroadcaster() : copies_(std::make_unique<TypedCopies>())
{
}

MesgBroadcaster::~MesgBroadcaster() = default;

void MesgBroadcaster::OnMesg(const Mesg& mesg)
{
    broadcast(mesg);
}

void MesgBroadcaster::OnLentMesg(Mesg& mesg)
{
    broadcast(mesg);
}

template <typename Source>
void MesgBroadcaster::broadcast(Source& mesg)
{
    for (MesgListener* listener : mesgListeners_)
        listener->OnMesg(mesg);

    if (dispatching_) {
        // Copies, also of a lent message: the outer call's typed copy may
        // hold a lent message already.
        TypedCopies fresh;
        dispatch(static_cast<const Mesg&>(mesg), fresh);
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

template <typename Source>
void MesgBroadcaster::dispatch(Source& mesg, TypedCopies& copies)
{
    const auto withEvent = [this](MesgWithEvent& typed) { withEvent_.OnMesg(typed); };
    const std::vector<MesgWithEventListener*> none;
    switch (mesg.GetNum()) {
    case FileIdMesg::MesgNum:
        deliver(copies.fileId, mesg, fileId_);
        break;
    case ActivityMesg::MesgNum:
        deliver(copies.activity, mesg, activity_, withEvent);
        break;
    case SessionMesg::MesgNum:
        deliver(copies.session, mesg, session_, withEvent);
        break;
    case LapMesg::MesgNum:
        deliver(copies.lap, mesg, lap_, withEvent);
        break;
    case EventMesg::MesgNum:
        deliver(copies.event, mesg, event_, withEvent);
        break;
    case LengthMesg::MesgNum:
        deliver(copies.length, mesg, none, withEvent);
        break;
    case SegmentLapMesg::MesgNum:
        deliver(copies.segmentLap, mesg, none, withEvent);
        break;
    case RecordMesg::MesgNum:
        deliver(copies.record, mesg, record_,
                [this](RecordMesg& typed) { bufferedRecords_.OnMesg(typed); });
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
    case TimestampCorrelationMesg::MesgNum:
        deliver(copies.timestampCorrelation, mesg, timestampCorrelation_);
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
