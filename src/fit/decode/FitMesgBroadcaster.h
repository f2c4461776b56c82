#pragma once

#include <memory>
#include <vector>

#include "fit/decode/FitListeners.h"
#include "fit/mesg/FitRecordMesg.h"

namespace fit {

// Takes what a decoder reads and hands each message, as its typed class, to
// the listeners registered for that message, in registration order. The
// broadcaster does not own its listeners; a listener registered twice is
// called twice.
class MesgBroadcaster : public MesgListener, public MesgDefinitionListener {
public:
    MesgBroadcaster();
    ~MesgBroadcaster() override;
    MesgBroadcaster(const MesgBroadcaster&) = delete;
    MesgBroadcaster& operator=(const MesgBroadcaster&) = delete;

    void AddListener(MesgListener& listener) { mesgListeners_.push_back(&listener); }
    void AddListener(MesgDefinitionListener& listener) { definitionListeners_.push_back(&listener); }
    void AddListener(FileIdMesgListener& listener) { fileId_.push_back(&listener); }
    void AddListener(ActivityMesgListener& listener) { activity_.push_back(&listener); }
    void AddListener(SessionMesgListener& listener) { session_.push_back(&listener); }
    void AddListener(LapMesgListener& listener) { lap_.push_back(&listener); }
    void AddListener(RecordMesgListener& listener) { record_.push_back(&listener); }
    void AddListener(EventMesgListener& listener) { event_.push_back(&listener); }
    void AddListener(DeviceInfoMesgListener& listener) { deviceInfo_.push_back(&listener); }
    void AddListener(CourseMesgListener& listener) { course_.push_back(&listener); }
    void AddListener(CoursePointMesgListener& listener) { coursePoint_.push_back(&listener); }
    void AddListener(TimestampCorrelationMesgListener& listener)
    {
        timestampCorrelation_.push_back(&listener);
    }

    // Generic listeners first, then one copy of the message as its typed
    // class for the typed listeners of its number. Exceptions of listeners
    // pass through. The typed copies are kept and overwritten by the next
    // message of their kind, which saves building and freeing one per
    // message; a listener must not keep references to them. A lent message
    // (the decoder lends each one) is its own typed copy: its storage is
    // swapped into the typed copy for the listeners and back afterwards.
    void OnMesg(const Mesg& mesg) override;
    // The same without the copy: the lent message itself is the typed
    // message for the call.
    void OnLentMesg(Mesg& mesg) override;
    void OnMesgDefinition(const MesgDefinition& definition) override;

    // Listeners of the buffered record: every record merged into one, each
    // field of a record replacing the field of that number, fields a record
    // lacks keeping their last value. Records are merged only while someone
    // listens.
    void AddBufferedRecordListener(RecordMesgListener& listener)
    {
        bufferedRecords_.AddListener(listener);
    }

private:
    // Receives the messages that carry an event; does nothing with them.
    class MesgWithEventBroadcaster : public MesgWithEventListener {
    public:
        void OnMesg(MesgWithEvent&) override {}
    };

    class BufferedRecordMesgBroadcaster : public RecordMesgListener {
    public:
        void OnMesg(RecordMesg& mesg) override;
        void AddListener(RecordMesgListener& listener) { listeners_.push_back(&listener); }

    private:
        RecordMesg record_;
        std::vector<RecordMesgListener*> listeners_;
    };

    // One typed copy per message kind with listeners.
    struct TypedCopies;

    // Source is const Mesg (copied into the typed copy) or Mesg (lent).
    template <typename Source>
    void broadcast(Source& mesg);
    template <typename Source>
    void dispatch(Source& mesg, TypedCopies& copies);

    std::vector<MesgListener*> mesgListeners_;
    std::vector<MesgDefinitionListener*> definitionListeners_;
    std::vector<FileIdMesgListener*> fileId_;
    std::vector<ActivityMesgListener*> activity_;
    std::vector<SessionMesgListener*> session_;
    std::vector<LapMesgListener*> lap_;
    std::vector<RecordMesgListener*> record_;
    std::vector<EventMesgListener*> event_;
    std::vector<DeviceInfoMesgListener*> deviceInfo_;
    std::vector<CourseMesgListener*> course_;
    std::vector<CoursePointMesgListener*> coursePoint_;
    std::vector<TimestampCorrelationMesgListener*> timestampCorrelation_;
    MesgWithEventBroadcaster withEvent_;
    BufferedRecordMesgBroadcaster bufferedRecords_;
    std::unique_ptr<TypedCopies> copies_;
    // A listener that hands a message to this broadcaster again gets fresh
    // copies, so the outer call's copy stays intact.
    bool dispatching_ = false;
};

} // namespace fit
