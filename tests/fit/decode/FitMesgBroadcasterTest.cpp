/*
 * Feeds hand-built messages and whole FIT files to a broadcaster and checks which listeners are
 * called, in what order and with what content. The listeners are small structs that append to a
 * log shared by reference, or keep their own list or counters, so a test can compare the sequence
 * of calls with an expected one. A listener has to be registered before the broadcast it is meant
 * to see. Several tests call back into the broadcaster from inside a listener, because the typed
 * message handed out must survive that. The last two go through DecodeFitStream, which drives the
 * same broadcaster from a stream.
 */
#include "fit/decode/FitMesgBroadcaster.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fit/codec/FitException.h"
#include "fit/decode/FitDecodeStream.h"
#include "support/fit/codec/FitFileBytes.h"

namespace {

// Writes down who was called with what, in order.
struct Log {
    std::vector<std::string> calls;
    // Addresses of the messages handed over. They are compared with one another and not
    // dereferenced, so it does not matter that the messages may be gone by then.
    std::vector<const void*> seen;
};

struct Generic : fit::MesgListener {
    Log& log;
    explicit Generic(Log& l) : log(l) {}
    void OnMesg(const fit::Mesg& mesg) override
    {
        log.calls.push_back("generic " + std::to_string(mesg.GetNum()));
    }
};

// The name tells two instances apart when both write to the same log, which is how the order
// between listeners becomes visible.
struct Records : fit::RecordMesgListener {
    Log& log;
    std::string name;
    Records(Log& l, std::string n) : log(l), name(std::move(n)) {}
    void OnMesg(fit::RecordMesg& mesg) override
    {
        log.calls.push_back(name + " " + std::to_string(mesg.GetHeartRate()));
    }
};

struct FileIds : fit::FileIdMesgListener {
    Log& log;
    explicit FileIds(Log& l) : log(l) {}
    void OnMesg(fit::FileIdMesg& mesg) override
    {
        log.calls.push_back("file_id");
        log.seen.push_back(&mesg);
    }
};

struct Laps : fit::LapMesgListener {
    std::vector<std::uint8_t> groups;
    void OnMesg(fit::LapMesg& mesg) override
    {
        // Through the event interface, as the import reads it.
        fit::MesgWithEvent& withEvent = mesg;
        groups.push_back(withEvent.GetEventGroup());
    }
};

// Without a cadence the field is not set at all, and GetCadence then gives 255, the invalid value
// of an 8-bit field. That is why the tests below expect texts such as "91/255".
fit::RecordMesg Record(std::uint8_t heartRate, bool withCadence)
{
    fit::RecordMesg record;
    record.SetHeartRate(heartRate);
    if (withCadence)
        record.SetCadence(80);
    return record;
}

TEST(FitMesgBroadcaster, HandsRecordsToTheirListenersInOrderThenBuffersThem)
{
    // Writes into the calls of the shared log instead of a list of its own, so its place after the
    // plain listeners can be checked too.
    struct Buffered : fit::RecordMesgListener {
        std::vector<std::string>& calls;
        explicit Buffered(std::vector<std::string>& c) : calls(c) {}
        void OnMesg(fit::RecordMesg& mesg) override
        {
            calls.push_back("buffered " + std::to_string(mesg.GetHeartRate()) + " "
                            + std::to_string(mesg.GetCadence()));
        }
    };
    Log log;
    Generic generic(log);
    Records first(log, "first");
    Records second(log, "second");
    Buffered buffered(log.calls);
    fit::MesgBroadcaster broadcaster;
    // "second" is registered before "first" on purpose: the expected order is the order of
    // registration. The generic listener is registered between them and still comes first, so
    // generic listeners run ahead of typed ones.
    broadcaster.AddListener(second);
    broadcaster.AddListener(static_cast<fit::MesgListener&>(generic));
    broadcaster.AddListener(first);
    broadcaster.AddBufferedRecordListener(buffered);

    broadcaster.OnMesg(Record(100, true));
    broadcaster.OnMesg(Record(101, false));
    // The second record had no cadence: the buffered one keeps the first's.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"generic 20", "second 100", "first 100",
                                                   "buffered 100 80", "generic 20", "second 101",
                                                   "first 101", "buffered 101 80"}));
}

// The typed copy is reused from message to message: it must hold exactly
// the current message (no field of the one before), also when a listener
// hands another message to the same broadcaster while it reads its own.
TEST(FitMesgBroadcaster, GivesEachListenerCallExactlyItsOwnMessage)
{
    // Broadcasts again from inside its own callback. The text is taken once before and once after
    // the inner broadcast, so a typed copy overwritten by the inner message would show in the
    // "out" line.
    struct Nesting : fit::RecordMesgListener {
        fit::MesgBroadcaster* broadcaster = nullptr;
        std::vector<std::string> calls;
        void OnMesg(fit::RecordMesg& mesg) override
        {
            const std::string seen = std::to_string(mesg.GetHeartRate()) + "/"
                                     + std::to_string(mesg.GetCadence());
            calls.push_back("in " + seen);
            // The inner message has heart rate 120, which does not meet this condition, so the
            // nesting ends after one level.
            if (mesg.GetHeartRate() == 100)
                broadcaster->OnMesg(Record(120, false));
            // Read from the message again, not from the text above: after the inner broadcast it
            // must still say 100/80 and not 120/255.
            calls.push_back("out " + std::to_string(mesg.GetHeartRate()) + "/"
                            + std::to_string(mesg.GetCadence()));
        }
    };
    Nesting nesting;
    fit::MesgBroadcaster broadcaster;
    nesting.broadcaster = &broadcaster;
    broadcaster.AddListener(nesting);

    broadcaster.OnMesg(Record(90, true));
    // Follows a message with cadence 80 and has none itself. "in 91/80" would mean that a field of
    // the message before had stayed in the reused copy.
    broadcaster.OnMesg(Record(91, false));
    broadcaster.OnMesg(Record(100, true));
    EXPECT_EQ(nesting.calls,
              (std::vector<std::string>{"in 90/80", "out 90/80", "in 91/255", "out 91/255",
                                        "in 100/80", "in 120/255", "out 120/255", "out 100/80"}));
}

// A lent message is handed to the typed listeners as its own storage: they
// see exactly it, a message broadcast while they read it does not touch it,
// and its owner gets it back whole, also when a listener throws.
TEST(FitMesgBroadcaster, GivesALentMessageBackWholeAfterItsListeners)
{
    // Lends a second message while the first is still lent, and throws on a chosen heart rate, to
    // cover both ways in which giving the storage back could go wrong.
    struct Lending : fit::RecordMesgListener {
        fit::MesgBroadcaster* broadcaster = nullptr;
        std::vector<std::string> calls;
        void OnMesg(fit::RecordMesg& mesg) override
        {
            calls.push_back("in " + std::to_string(mesg.GetHeartRate()) + "/"
                            + std::to_string(mesg.GetCadence()));
            if (mesg.GetHeartRate() == 100) {
                fit::RecordMesg nested = Record(120, false);
                broadcaster->OnLentMesg(nested);
                // The inner message must be back with its owner as soon as the inner call returns,
                // while the outer one is still being read.
                EXPECT_EQ(nested.GetHeartRate(), 120);
            }
            // Comes after the "in" entry and before the "out" entry, so heart rate 130 leaves just
            // "in 130/80" in the list.
            if (mesg.GetHeartRate() == 130)
                throw fit::RuntimeException("listener failed");
            calls.push_back("out " + std::to_string(mesg.GetHeartRate()) + "/"
                            + std::to_string(mesg.GetCadence()));
        }
    };
    Log log;
    Generic generic(log);
    Lending lending;
    fit::MesgBroadcaster broadcaster;
    lending.broadcaster = &broadcaster;
    broadcaster.AddListener(static_cast<fit::MesgListener&>(generic));
    broadcaster.AddListener(lending);

    // The braces deduce pairs of int and bool, hence the cast to the 8-bit heart rate below.
    for (const auto& [heartRate, withCadence] :
         {std::pair{90, true}, std::pair{91, false}, std::pair{100, true}}) {
        fit::RecordMesg record = Record(static_cast<std::uint8_t>(heartRate), withCadence);
        broadcaster.OnLentMesg(record);
        EXPECT_EQ(record.GetHeartRate(), heartRate);
        // The field count catches what the heart rate alone would not: a record that came back
        // with a field too many or too few. Heart rate and cadence make 2, heart rate alone 1.
        EXPECT_EQ(record.GetNumFields(), withCadence ? 2U : 1U);
    }
    fit::RecordMesg failing = Record(130, true);
    EXPECT_THROW(broadcaster.OnLentMesg(failing), fit::RuntimeException);
    EXPECT_EQ(failing.GetHeartRate(), 130);
    EXPECT_EQ(failing.GetCadence(), 80);
    // The typed copy did not keep the failed message either.
    fit::RecordMesg after = Record(140, false);
    // Sent through the same broadcaster after the exception. It must arrive as 140/255; a cadence
    // of 80 here would come from the failed record.
    broadcaster.OnLentMesg(after);

    EXPECT_EQ(lending.calls,
              (std::vector<std::string>{"in 90/80", "out 90/80", "in 91/255", "out 91/255",
                                        "in 100/80", "in 120/255", "out 120/255", "out 100/80",
                                        "in 130/80", "in 140/255", "out 140/255"}));
    // Six entries: the three of the loop, the nested 120, the failing 130 and the 140 after it.
    // The generic listener sees the failing one as well, since it is called before the typed
    // listener that throws.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"generic 20", "generic 20", "generic 20",
                                                   "generic 20", "generic 20", "generic 20"}));
}

TEST(FitMesgBroadcaster, CallsATwiceRegisteredListenerTwiceWithOneCopy)
{
    Log log;
    FileIds fileIds(log);
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(fileIds);
    broadcaster.AddListener(fileIds);
    broadcaster.OnMesg(fit::FileIdMesg());
    ASSERT_EQ(log.calls.size(), 2u);
    // Both calls got the same object, so the typed message is made once per broadcast and not once
    // per registration.
    EXPECT_EQ(log.seen[0], log.seen[1]);
}

TEST(FitMesgBroadcaster, GivesLapsWithTheirOwnEventGroupField)
{
    Laps laps;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(laps);
    fit::LapMesg lap;
    // Set by its number, 26, and read back in Laps through MesgWithEvent. The value 7 arrives only
    // if the lap answers GetEventGroup from its own field number, even when called through the
    // base.
    lap.SetFieldUINT8Value(26, 7);
    broadcaster.OnMesg(lap);
    EXPECT_EQ(laps.groups, std::vector<std::uint8_t>{7});
}

TEST(FitMesgBroadcaster, GivesMessagesWithoutTypedClassOnlyToGenericListeners)
{
    Log log;
    Generic generic(log);
    Records records(log, "record");
    FileIds fileIds(log);
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(static_cast<fit::MesgListener&>(generic));
    broadcaster.AddListener(records);
    broadcaster.AddListener(fileIds);
    // 0xFF00 is 65280, yet the expected entry below is 65535 (0xFFFF), the invalid message number.
    // The message still reaches the generic listener.
    broadcaster.OnMesg(fit::Mesg(0xFF00));  // a maker's own message
    broadcaster.OnMesg(fit::Mesg(23));      // device_info, nobody listens
    EXPECT_EQ(log.calls, (std::vector<std::string>{"generic 65535", "generic 23"}));
}

// Implements two typed interfaces in one object. It converts to either base, so the tests cast it
// to name the AddListener overload they mean, and register it once for each interface.
struct Count : fit::RecordMesgListener, fit::FileIdMesgListener {
    int records = 0;
    int fileIds = 0;
    void OnMesg(fit::RecordMesg&) override { ++records; }
    void OnMesg(fit::FileIdMesg&) override { ++fileIds; }
};

TEST(FitDecodeStream, DecodesFromTheFirstByteOfAStreamLeftAtItsEnd)
{
    std::istringstream in(kvtest::ReadFitFile("fit/data/plain.fit"));
    // An earlier reader took every byte: eofbit and failbit are set.
    for (char c = 0; in.get(c);) {
    }
    // Makes sure the stream really is in the bad state before the decoder gets it. With these
    // flags set a plain read would deliver nothing, so the counts below also show that decoding
    // resets them and goes back to the first byte.
    ASSERT_TRUE(in.eof() && in.fail());
    Count count;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(count));
    broadcaster.AddListener(static_cast<fit::FileIdMesgListener&>(count));
    EXPECT_TRUE(DecodeFitStream(broadcaster, in));
    EXPECT_EQ(count.records, 6);
    EXPECT_EQ(count.fileIds, 1);
}

TEST(FitDecodeStream, PassesTheDecoderErrorAfterWhatWasDelivered)
{
    std::istringstream in(kvtest::ReadFitFile("fit/data/cut.fit"));
    Count count;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(count));
    EXPECT_THROW(DecodeFitStream(broadcaster, in), fit::RuntimeException);
    // Records decoded ahead of the error have already been handed over when the exception arrives;
    // a caller that catches it keeps them.
    EXPECT_GT(count.records, 0);
}

} // namespace
