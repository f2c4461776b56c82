/*
 * Writes messages to a seekable stream as a FIT file: header, records, then a CRC. Opening puts
 * down a header with the size known so far, each record is built in a memory buffer and appended
 * whole, and closing rewrites the header with the final size before reading everything back for
 * the CRC. The definitions last written, one per local number, decide whether a message needs a
 * new definition in front of it.
 */
#include "fit/encode/FitEncode.h"

#include <iostream>
#include <sstream>
#include <string>

#include "fit/codec/FitCrc.h"
#include "fit/mesg/FitMesg.h"
#include "fit/profile/FitProfile.h"

namespace fit {

Encode::Encode(int versionKey) : versionKey_(versionKey), validator_(versionKey)
{
    for (std::size_t i = 0; i < definitions_.size(); ++i)
        definitions_[i].SetLocalNum(static_cast<std::uint8_t>(i));
}

void Encode::writeFileHeader()
{
    if (stream_ == nullptr)
        return;
    std::uint8_t header[HeaderSize] = {
        HeaderSize,
        FitProtocolVersions().at(versionKey_),
        static_cast<std::uint8_t>(Profile::Version & 0xFF),
        static_cast<std::uint8_t>(Profile::Version >> 8),
        static_cast<std::uint8_t>(dataSize_),
        static_cast<std::uint8_t>(dataSize_ >> 8),
        static_cast<std::uint8_t>(dataSize_ >> 16),
        static_cast<std::uint8_t>(dataSize_ >> 24),
        '.',
        'F',
        'I',
        'T',
        0,
        0,
    };
    // Covers the 12 bytes before it; the file CRC later covers these two bytes as well.
    const std::uint16_t crc = FitCrc16(header, 12);
    header[12] = static_cast<std::uint8_t>(crc & 0xFF);
    header[13] = static_cast<std::uint8_t>(crc >> 8);
    stream_->seekp(0, std::ios::beg);
    stream_->write(reinterpret_cast<const char*>(header), HeaderSize);
    if (!stream_->good())
        failed_ = true;
}

void Encode::Open(std::iostream& stream)
{
    stream_ = &stream;
    failed_ = false;
    writeFileHeader();
}

bool Encode::writeRecord(std::string_view bytes)
{
    // Header writes leave the put position near the start, so each append seeks to the end first.
    stream_->seekp(0, std::ios::end);
    stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream_->good()) {
        failed_ = true;
        return false;
    }
    dataSize_ += static_cast<std::uint32_t>(bytes.size());
    return true;
}

void Encode::startRecord()
{
    // Resets only the stream's state flags; the old text stays and is overwritten from position 0.
    record_.clear();
    record_.seekp(0);
}

// The result points into the buffer of record_ and holds only until the next record is started. A
// failed tellp gives -1 and so an empty view.
std::string_view Encode::recordBytes()
{
    // The buffer keeps the longest record so far: only up to the put
    // position is this one.
    const std::streamoff end = record_.tellp();
    return record_.view().substr(0, end > 0 ? static_cast<std::size_t>(end) : 0);
}

void Encode::Write(const Mesg& mesg)
{
    const MesgDefinition definition(mesg);
    if (stream_ == nullptr || !validator_.ValidateMesg(mesg))
        return;
    MesgDefinition& stored = definitions_[mesg.GetLocalNum() & MesgDefinition::MaxLocalNum];
    const bool newDefinition = !stored.Supports(definition);
    if (newDefinition && !validator_.ValidateMesgDefn(definition))
        return;

    // Definition and message share one buffer, so a message that writes nothing leaves no lone
    // definition in the file.
    startRecord();
    if (newDefinition)
        definition.Write(record_);
    if (mesg.Write(record_, newDefinition ? &definition : &stored) == 0)
        return;
    // Remembered only once the bytes are written; otherwise later messages would rely on a
    // definition the file lacks.
    if (writeRecord(recordBytes()) && newDefinition)
        stored = definition;
}

void Encode::WriteMesgDefinition(const MesgDefinition& definition)
{
    if (stream_ == nullptr || !validator_.ValidateMesgDefn(definition))
        return;
    startRecord();
    definition.Write(record_);
    if (writeRecord(recordBytes()))
        definitions_[definition.GetLocalNum() & MesgDefinition::MaxLocalNum] = definition;
}

bool Encode::Close()
{
    if (stream_ == nullptr)
        return false;
    writeFileHeader();
    stream_->flush();
    stream_->seekg(0, std::ios::beg);
    std::uint16_t crc = 0;
    const std::uint64_t length = std::uint64_t{HeaderSize} + dataSize_;
    char block[4096];
    // With 5000 data bytes and a 14-byte header, length is 5014: one block of 4096, then one of
    // 918.
    for (std::uint64_t done = 0; done < length;) {
        const std::streamsize want =
            static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof block, length - done));
        stream_->read(block, want);
        if (stream_->gcount() != want)
            return false;
        crc = FitCrc16Update(crc, reinterpret_cast<const std::uint8_t*>(block),
                             static_cast<std::size_t>(want));
        done += static_cast<std::uint64_t>(want);
    }
    stream_->seekp(0, std::ios::end);
    const char bytes[2] = {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)};
    stream_->write(bytes, 2);
    stream_->flush();
    return !failed_ && stream_->good();
}

} // namespace fit
