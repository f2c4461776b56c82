#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <string_view>

#include "fit/codec/FitProtocol.h"
#include "fit/decode/FitListeners.h"
#include "fit/encode/FitValidator.h"
#include "fit/mesg/FitMesgDefinition.h"

namespace fit {

// Writes a FIT file: a 14-byte header, the records of the messages it is
// given and the file CRC. A definition record goes ahead of a message
// whenever the last definition of its local number cannot lay it out;
// messages that the protocol version does not allow are dropped silently.
//
// Each record is built in memory first and written whole, or not at all
// when the message cannot be laid out (a present field without bytes), so
// the data size in the header always counts exactly the bytes written.
class Encode : public MesgListener, public MesgDefinitionListener {
public:
    static constexpr std::uint8_t HeaderSize = 14;

    // versionKey: a key of FitProtocolVersions. Writing the header throws
    // std::out_of_range for any other key.
    explicit Encode(int versionKey = FitProtocolV2);

    // Writes the header (data size 0) at the start of the stream, which must
    // be seekable, readable and writable; the stream is not owned.
    void Open(std::iostream& stream);
    void Write(const Mesg& mesg);
    void WriteMesgDefinition(const MesgDefinition& definition);
    // Rewrites the header with the final data size and appends the CRC of
    // everything before it. False without Open, or when the stream could
    // not take or give back every byte. The stream stays open.
    bool Close();

    void OnMesg(const Mesg& mesg) override { Write(mesg); }
    void OnMesgDefinition(const MesgDefinition& definition) override
    {
        WriteMesgDefinition(definition);
    }

    std::uint32_t GetDataSize() const { return dataSize_; }

private:
    void writeFileHeader();
    bool writeRecord(std::string_view bytes);
    void startRecord();
    std::string_view recordBytes();

    std::array<MesgDefinition, MesgDefinition::MaxLocalNum + 1> definitions_;
    std::uint32_t dataSize_ = 0;
    std::iostream* stream_ = nullptr;
    // Each record is built here whole before it is written (reused: a new
    // string stream per record costs more than the record).
    std::ostringstream record_;
    int versionKey_;
    ProtocolValidator validator_;
    bool failed_ = false;
};

} // namespace fit
