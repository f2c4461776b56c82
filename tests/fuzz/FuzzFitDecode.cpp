// The FIT decoder on any bytes, as the import runs it: the header probe, the
// whole-file check, then the decode into a broadcaster with typed listeners.
// Nothing but fit::RuntimeException may leave the decoder, and the check
// and the decode agree: a file the check refuses does not decode, and a
// file the check accepts fails to decode only by ending inside a file.
#include "FuzzTarget.h"

#include "fit/codec/FitException.h"
#include "fit/decode/FitDecodeStream.h"
#include "fit/decode/FitDecoder.h"
#include "fit/decode/FitMesgBroadcaster.h"

#include <sstream>
#include <string>

namespace {

// Reads what the import reads of each message.
struct Reader : fit::RecordMesgListener, fit::LapMesgListener, fit::SessionMesgListener,
                fit::EventMesgListener, fit::DeviceInfoMesgListener, fit::CoursePointMesgListener,
                fit::FileIdMesgListener, fit::MesgListener {
    std::uint64_t sum = 0;
    void OnMesg(fit::RecordMesg& mesg) override
    {
        sum += static_cast<std::uint64_t>(mesg.GetPositionLat()) + mesg.GetTimestamp()
               + static_cast<std::uint64_t>(mesg.GetAltitude() == mesg.GetAltitude());
    }
    void OnMesg(fit::LapMesg& mesg) override { sum += mesg.GetEventGroup() + mesg.GetTimestamp(); }
    void OnMesg(fit::SessionMesg& mesg) override { sum += mesg.GetEvent(); }
    void OnMesg(fit::EventMesg& mesg) override { sum += mesg.GetEventType(); }
    void OnMesg(fit::DeviceInfoMesg& mesg) override { sum += mesg.GetProductName().size(); }
    void OnMesg(fit::CoursePointMesg& mesg) override { sum += mesg.GetName().size(); }
    void OnMesg(fit::FileIdMesg& mesg) override { sum += mesg.GetType(); }
    void OnMesg(const fit::Mesg& mesg) override
    {
        for (const fit::DeveloperField& field : mesg.GetDeveloperFields())
            sum += field.GetName().size() + field.GetNumValues();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    FitDecoder probe;
    (void)probe.HasFitHeader(in);
    const bool valid = probe.ValidateFile(in);

    Reader reader;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::LapMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::SessionMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::EventMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::DeviceInfoMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::CoursePointMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::FileIdMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::MesgListener&>(reader));
    std::string error;
    try {
        DecodeFitStream(broadcaster, in);
    } catch (const fit::RuntimeException& e) {
        error = e.what();
    }
    KV_FUZZ_CHECK(valid || !error.empty());
    KV_FUZZ_CHECK(!valid || error.empty()
                  || error.rfind("FIT decode error: Unexpected end of input stream", 0) == 0);
    return 0;
}
