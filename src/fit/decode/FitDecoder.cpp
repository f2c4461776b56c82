/*
 * Turns a stream of FIT files into calls for definitions and messages. DecodeStream takes file
 * after file through continueDecoding, which tries a whole data record first, then a run of field
 * bytes, then a single byte in the state machine of DecodeByte. All three ways share state_,
 * bytesLeft_, crc_ and the timestamp and must leave them alike. A definition fills a local slot,
 * and the first data record that uses it resolves the slot against the profile and plans a byte
 * layout if the definition allows one. HasFitHeader and ValidateFile run the same state machine
 * with checkOnly_ set.
 */
#include "fit/decode/FitDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <optional>
#include <utility>

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitCrc.h"
#include "fit/codec/FitException.h"
#include "fit/codec/FitProtocol.h"
#include "fit/mesg/FitDeveloperDescriptions.h"
#include "fit/profile/FitProfile.h"

namespace {

constexpr std::uint16_t FieldDescriptionNum = 206;
constexpr std::uint16_t DeveloperDataIdNum = 207;
constexpr std::uint16_t RecordNum = 20;
constexpr std::uint8_t TimestampFieldNum = 253;
// A component with this number has no target: its bits are counted and skipped.
constexpr std::uint8_t NoComponentTarget = 255;
// The header up to and including its signature; header errors are raised once this many bytes are
// read.
constexpr std::size_t HeaderMandatoryBytes = 12;
constexpr std::size_t BufferSize = 64 * 1024;
// Enough for any file header (its size is one byte).
constexpr std::size_t HeaderProbeSize = 512;

const char* const Prefix = "FIT decode error: ";

// v truncated toward zero to 32 bits, wrapping like an integer would; 0 for a
// value no integer holds.
std::uint32_t truncateToUint32(double v)
{
    // Converting a double outside the range of int64 is undefined, and 9.2e18 lies just below
    // 2^63.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    // By way of the signed type, so that -1.5 becomes -1 and then 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
}

// The number of the profile row index of mesg when readField does nothing
// for the entry but read one element of that row: the entry declares the
// row's own type in its width, its bytes need no swapping, and the row is
// neither the timestamp nor accumulated (which readField keeps track of).
std::optional<std::uint8_t> plainRowNum(const fit::ProfileMesg* mesg, std::uint16_t index,
                                        const fit::FieldDefinition& entry, std::uint8_t architecture)
{
    if (mesg == nullptr || index >= mesg->numFields)
        return std::nullopt;
    const fit::ProfileField& row = mesg->fields[index];
    const std::uint8_t type = entry.GetType();
    if (type != row.type || (type & fit::BaseTypeNumMask) >= fit::NumBaseTypes
        || type == fit::BaseType::String)
        return std::nullopt;
    const std::uint8_t size = fit::BaseTypeSize(type);
    // The size must match exactly: 4 bytes of a 2-byte type are an array of two, which readField
    // has to handle.
    if (size == 0 || entry.GetSize() != size || (architecture == 1 && (type & 0x80) != 0))
        return std::nullopt;
    if (row.num == TimestampFieldNum || row.isAccumulated)
        return std::nullopt;
    return row.num;
}

// Picks the branch in componentValue. Any type but these three, floating point included, takes the
// unsigned one.
bool isSignedType(std::uint8_t type)
{
    return type == fit::BaseType::Sint8 || type == fit::BaseType::Sint16
           || type == fit::BaseType::Sint32;
}

// The integer types of up to 32 bits, whose values a field reads and stores
// as whole numbers.
bool isSmallInteger(std::uint8_t type)
{
    switch (type) {
    case fit::BaseType::Enum: case fit::BaseType::Sint8: case fit::BaseType::Uint8:
    case fit::BaseType::Uint8z: case fit::BaseType::Byte: case fit::BaseType::Sint16:
    case fit::BaseType::Uint16: case fit::BaseType::Uint16z: case fit::BaseType::Sint32:
    case fit::BaseType::Uint32: case fit::BaseType::Uint32z:
        return true;
    default:
        return false;
    }
}

} // namespace

FitDecoder::FitDecoder() : buffer_(BufferSize)
{
    // Each slot's definition gets its number once, here; the state machine later sets only message
    // number and fields.
    for (std::size_t i = 0; i < NumLocalMesgs; ++i)
        locals_[i].definition.SetLocalNum(static_cast<std::uint8_t>(i));
}

const fit::MesgDefinition& FitDecoder::GetDefinition(std::uint8_t localNum) const
{
    // A number past the last slot wraps round instead of reading behind the array.
    return locals_[localNum % NumLocalMesgs].definition;
}

// Does not return. DecodeStream lets the exception pass to its caller, while HasFitHeader and
// ValidateFile turn it into false.
void FitDecoder::fail(const std::string& text) const
{
    throw fit::RuntimeException(Prefix + text);
}

std::string FitDecoder::at() const
{
    return std::to_string(currentByteOffset_);
}

// Equal indexes mean that the buffer is used up, so the next step has to fill it.
void FitDecoder::resetBuffer()
{
    byteIndex_ = 0;
    bytesRead_ = 0;
}

void FitDecoder::resetForFile(std::istream* in, bool rewind)
{
    state_ = State::FileHeader;
    headerOffset_ = 0;
    // A placeholder until the header size is known. The first byte brings it to 2, which triggers
    // neither end test in DecodeByte, and decodeHeaderByte then sets the real count.
    bytesLeft_ = 3;
    crc_ = 0;
    headerError_.clear();
    lastTimeOffset_ = 0;
    // After a rewind the buffered bytes no longer match the stream position and are dropped.
    // Without one they are kept, since they may already hold the start of the next file.
    if (in != nullptr && rewind) {
        in->clear();
        in->seekg(0, std::ios::beg);
        resetBuffer();
    }
    // A read that met the end of the stream leaves its flags set, and fillBuffer reads only from a
    // stream that is good.
    if (in != nullptr)
        in->clear();
}

std::size_t FitDecoder::fillBuffer(std::size_t limit)
{
    byteIndex_ = 0;
    bytesRead_ = 0;
    if (stream_ == nullptr || !stream_->good())
        return 0;
    stream_->read(buffer_.data(), static_cast<std::streamsize>(std::min(limit, buffer_.size())));
    // At the end of the stream a read fails but still delivers gcount() bytes. These are used, and
    // the call after that returns 0 because the stream is no longer good.
    bytesRead_ = static_cast<std::size_t>(std::max<std::streamsize>(stream_->gcount(), 0));
    return bytesRead_;
}

bool FitDecoder::HasFitHeader(std::istream& in)
{
    stream_ = &in;
    checkOnly_ = true;
    bool result = false;
    resetForFile(&in, true);
    try {
        bool done = false;
        // The answer is yes as soon as the state machine leaves FileHeader, so with a 14-byte
        // header after byte 14. A stream that ends earlier leaves result false.
        while (!done && state_ == State::FileHeader && fillBuffer(HeaderProbeSize) > 0) {
            for (; byteIndex_ < bytesRead_; ++byteIndex_) {
                const int r = DecodeByte(static_cast<std::uint8_t>(buffer_[byteIndex_]));
                if (r != Continue) {
                    result = false;
                    done = true;
                    break;
                }
                if (state_ != State::FileHeader) {
                    result = true;
                    done = true;
                    break;
                }
            }
        }
    } catch (const fit::RuntimeException&) {
        result = false;
    }
    // Done after success and failure alike, so that the caller finds the stream at its first byte
    // again.
    resetForFile(&in, true);
    stream_ = nullptr;
    checkOnly_ = false;
    return result;
}

bool FitDecoder::ValidateFile(std::istream& in)
{
    stream_ = &in;
    // No error depends on field values: the check builds no messages.
    checkOnly_ = true;
    bool result = true;
    resetForFile(&in, true);
    std::uint64_t bufferStart = 0;  // offset of the buffer's first byte
    try {
        // bufferStart advances by the old bytesRead_ before fillBuffer replaces it.
        for (; fillBuffer() > 0; bufferStart += bytesRead_) {
            while (byteIndex_ < bytesRead_) {
                // A run of whole data records, added to the CRC in one step.
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
                const std::size_t runStart = byteIndex_;
                while (const std::size_t whole =
                           skipWholeRecord(bytes + byteIndex_, bytesRead_ - byteIndex_))
                    byteIndex_ += whole;
                // skipWholeRecord counts bytes down but leaves the CRC alone, so the run is added
                // here. That has to come before skipRun and DecodeByte, which both continue crc_
                // with the bytes behind the run.
                crc_ = fit::FitCrc16Update(crc_, bytes + runStart, byteIndex_ - runStart);
                if (byteIndex_ >= bytesRead_)
                    break;
                // Jumps inside a record that the buffer cuts in two. The last byte of the record
                // is left to DecodeByte, which ends it.
                byteIndex_ += skipRun(bytesRead_ - byteIndex_);
                if (byteIndex_ >= bytesRead_)
                    break;
                // The next file may begin in the same buffer, so the reset leaves stream and
                // buffer where they are.
                if (DecodeByte(static_cast<std::uint8_t>(buffer_[byteIndex_])) == EndOfFile)
                    resetForFile(&in, false);
                ++byteIndex_;
            }
        }
        currentByteOffset_ = bufferStart;
    } catch (const fit::RuntimeException&) {
        // byteIndex_ still stands on the byte that failed, which makes this its offset in the
        // stream.
        currentByteOffset_ = bufferStart + byteIndex_;
        result = false;
    }
    resetForFile(&in, true);
    stream_ = nullptr;
    checkOnly_ = false;
    return result;
}

bool FitDecoder::DecodeStream(std::istream& in, fit::MesgListener* mesgListener,
                              fit::MesgDefinitionListener* definitionListener,
                              fit::DeveloperFieldDescriptionListener* descriptionListener)
{
    stream_ = &in;
    mesgListener_ = mesgListener;
    definitionListener_ = definitionListener;
    descriptionListener_ = descriptionListener;
    currentByteOffset_ = 0;
    // Emptied per stream and not per file: a later file of the same stream still finds the
    // developers of an earlier one.
    developers_.clear();
    descriptions_.clear();
    resetBuffer();

    // seekg does nothing on a stream that has failed, so old flags go first.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    // A stream that cannot tell its length is read until it ends between
    // two files.
    const std::uint64_t length = end >= 0 ? static_cast<std::uint64_t>(end) : UINT64_MAX;

    bool result = true;
    // currentByteOffset_ runs on across files. Bytes left over after one file's CRC are therefore
    // read as the header of another.
    while (result && currentByteOffset_ < length) {
        if (end < 0 && byteIndex_ >= bytesRead_ && (fillBuffer() == 0))
            break;
        resetForFile(&in, false);
        result = continueDecoding();
    }
    stream_ = nullptr;
    mesgListener_ = nullptr;
    definitionListener_ = nullptr;
    descriptionListener_ = nullptr;
    return result;
}

bool FitDecoder::continueDecoding()
{
    for (;;) {
        // The way out without an exception is EndOfFile below, so running dry here means that the
        // file is cut short.
        if (byteIndex_ >= bytesRead_ && fillBuffer() == 0)
            fail("Unexpected end of input stream at byte: " + at());
        while (byteIndex_ < bytesRead_) {
            // Whole data records, else whole fields, at once where they lie
            // in the buffer; DecodeByte for everything else, with the same
            // outcome.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data()) + byteIndex_;
            const std::size_t available = bytesRead_ - byteIndex_;
            // Zero means that the record cannot be taken whole, and then nothing has been consumed
            // or changed.
            if (const std::size_t whole = decodeWholeRecord(bytes, available)) {
                byteIndex_ += whole;
                currentByteOffset_ += whole;
                handleMesg();
                continue;
            }
            std::size_t used = 0;
            int r = takeFieldBytes(bytes, available, used);
            if (used == 0) {
                r = DecodeByte(static_cast<std::uint8_t>(buffer_[byteIndex_]));
                used = 1;
            }
            // Advanced only after the byte was handled, so that an error raised in DecodeByte
            // names the offset of the byte in hand.
            byteIndex_ += used;
            currentByteOffset_ += used;
            if (r == MesgComplete)
                handleMesg();
            else if (r == DefinitionComplete && definitionListener_ != nullptr)
                definitionListener_->OnMesgDefinition(locals_[localMesgIndex_].definition);
            else if (r == EndOfFile)
                return true;
        }
    }
}

void FitDecoder::handleMesg()
{
    // Developer data is taken in before the listener is called, so that definitions further on in
    // the stream can refer to it.
    if (mesg_.GetNum() == DeveloperDataIdNum) {
        auto developer = std::make_shared<const fit::DeveloperDataId>(fit::MakeDeveloperDataId(mesg_));
        const std::uint8_t index = developer->developerDataIndex;
        developers_[index] = std::move(developer);
        // A new id for an index forgets the field descriptions given under the old one. It also
        // creates the map entry that the branch below looks for.
        descriptions_[index].clear();
    } else if (mesg_.GetNum() == FieldDescriptionNum) {
        auto description =
            std::make_shared<const fit::FieldDescription>(fit::MakeFieldDescription(mesg_));
        const auto map = descriptions_.find(description->developerDataIndex);
        // A description whose developer index has not been announced is not stored. A second one
        // for the same field number replaces the first.
        if (map != descriptions_.end()) {
            map->second[description->fieldDefinitionNumber] = description;
            if (descriptionListener_ != nullptr) {
                const auto developer = developers_.find(description->developerDataIndex);
                const fit::DeveloperDataId none;
                descriptionListener_->OnDeveloperFieldDescription(fit::DeveloperFieldDescription(
                    *description, developer != developers_.end() && developer->second != nullptr
                                      ? *developer->second
                                      : none));
            }
        }
    }
    // The message is only lent: mesg_ is reset for the next data record, so a listener has to copy
    // what it wants to keep.
    if (mesgListener_ != nullptr)
        mesgListener_->OnLentMesg(mesg_);
}

int FitDecoder::DecodeByte(std::uint8_t byte)
{
    // bytesLeft_ includes the two CRC bytes. When it drops to 1 the byte in hand is the first of
    // them, and by then the last record must be complete; when it drops to 0 the file is over.
    if (bytesLeft_ != 0) {
        crc_ = fit::FitCrc16Update(crc_, byte);
        --bytesLeft_;
        if (bytesLeft_ == 1) {
            if (state_ == State::RecordHeader)
                return Continue;
            fail("Decoder not in correct state after last data byte in file. Check message "
                 "definitions. Error at byte: "
                 + at());
        }
        if (bytesLeft_ == 0) {
            // Running the CRC over the data and then over its own two stored bytes leaves 0 when
            // they match.
            if (crc_ != 0)
                fail("File CRC failed. Error at byte: " + at());
            return EndOfFile;
        }
    }

    switch (state_) {
    case State::FileHeader:
        return decodeHeaderByte(byte);
    case State::RecordHeader:
        return decodeRecordHeader(byte);
    case State::Reserved:
        // A new definition replaces the slot's old one, so the cached lookups and the record size
        // must go with it. The value of this byte is ignored.
        locals_[localMesgIndex_].definition.ClearFields();
        locals_[localMesgIndex_].resolved = false;
        locals_[localMesgIndex_].sized = false;
        state_ = State::Architecture;
        return Continue;
    case State::Architecture:
        locals_[localMesgIndex_].architecture = byte;
        state_ = State::MesgNum0;
        return Continue;
    case State::MesgNum0:
        // Half the number for now; the next byte completes it.
        locals_[localMesgIndex_].definition.SetNum(byte);
        state_ = State::MesgNum1;
        return Continue;
    case State::MesgNum1: {
        Local& local = locals_[localMesgIndex_];
        std::uint16_t num = static_cast<std::uint16_t>(local.definition.GetNum() | (byte << 8));
        // The number was put together as little-endian. Bytes 00 14 give 0x1400, which is swapped
        // to 0x0014 = 20 for architecture 1. An unknown architecture is refused here, before any
        // field depends on it.
        if (local.architecture == 1)
            num = static_cast<std::uint16_t>((num << 8) | (num >> 8));
        else if (local.architecture != 0)
            fail("Architecture " + std::to_string(local.architecture)
                 + " not supported. Error at byte: " + at());
        local.definition.SetNum(num);
        state_ = State::NumFields;
        return Continue;
    }
    case State::NumFields:
        fieldCount_ = byte;
        fieldIndex_ = 0;
        if (fieldCount_ != 0) {
            state_ = State::FieldNum;
            return Continue;
        }
        return endOfFieldEntries();
    case State::FieldNum:
        // Size and type are filled in by the next two states, which find the entry through
        // fieldIndex_.
        locals_[localMesgIndex_].definition.AddField(fit::FieldDefinition(byte, 0, 0));
        state_ = State::FieldSize;
        return Continue;
    case State::FieldSize:
        // decodeFieldByte stores a byte before it counts down, so a size of 0 would wrap the
        // counter.
        if (byte == 0)
            fail("Invalid Field Size 0. Error at byte: " + at());
        locals_[localMesgIndex_].definition.GetFieldByIndex(fieldIndex_)->SetSize(byte);
        state_ = State::FieldType;
        return Continue;
    case State::FieldType:
        locals_[localMesgIndex_].definition.GetFieldByIndex(fieldIndex_)->SetType(byte);
        ++fieldIndex_;
        if (fieldIndex_ < fieldCount_) {
            state_ = State::FieldNum;
            return Continue;
        }
        return endOfFieldEntries();
    case State::NumDevFields:
        fieldCount_ = byte;
        fieldIndex_ = 0;
        if (fieldCount_ != 0) {
            state_ = State::DevFieldNum;
            return Continue;
        }
        state_ = State::RecordHeader;
        return DefinitionComplete;
    case State::DevFieldNum:
        // Number and size are held back until the developer index arrives, as the description is
        // looked up by index and number together.
        devFieldNum_ = byte;
        state_ = State::DevFieldSize;
        return Continue;
    case State::DevFieldSize:
        if (byte == 0)
            fail("Invalid Developer Field Size 0. Error at byte: " + at());
        devFieldSize_ = byte;
        state_ = State::DevFieldIndex;
        return Continue;
    case State::DevFieldIndex:
        addDevFieldDefinition(devFieldNum_, devFieldSize_, byte);
        ++fieldIndex_;
        if (fieldIndex_ < fieldCount_) {
            state_ = State::DevFieldNum;
            return Continue;
        }
        state_ = State::RecordHeader;
        return DefinitionComplete;
    case State::FieldData:
        return decodeFieldByte(byte);
    case State::DevFieldData:
        return decodeDevFieldByte(byte);
    case State::FileEnd:
        return Continue;
    case State::SkipData:
        // beginData enters this state only with at least one byte to skip, so the count cannot
        // wrap.
        if (--recordBytesLeft_ != 0)
            return Continue;
        state_ = State::RecordHeader;
        return MesgComplete;
    }
    return Continue;
}

int FitDecoder::decodeHeaderByte(std::uint8_t byte)
{
    const std::size_t index = headerOffset_++;
    switch (index) {
    case 0:
        if (byte >= HeaderMandatoryBytes) {
            headerSize_ = byte;
            // For a 14-byte header this is 16. The 13 bytes that follow bring it to 3, so neither
            // end test in DecodeByte fires inside the header.
            bytesLeft_ = std::uint64_t{byte} + 2;
        } else {
            headerError_ = "File header size invalid.  File is not FIT. Error at byte : " + at();
            // Still count the mandatory bytes, so that the error is raised
            // after them and not mistaken for the end of the file.
            bytesLeft_ = HeaderMandatoryBytes + 2;
        }
        break;
    case 1: {
        const std::uint8_t supported =
            fit::FitVersionMajor(fit::FitProtocolVersions().at(fit::FitProtocolV2));
        // Only the major version counts: 0x2F is accepted because its high nibble is 2, and 0x30
        // is refused.
        if ((byte & 0xF0) > (supported << 4))
            headerError_ = "Protocol version " + std::to_string(byte >> 4) + "."
                           + std::to_string(byte & 0x0F) + " not supported.  Must be "
                           + std::to_string(supported) + ".15 or earlier.";
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7:
        if (index == 4)
            dataSize_ = 0;
        // Least significant byte first: 10 27 00 00 gives 0x2710 = 10000 bytes of data.
        dataSize_ |= std::uint32_t{byte} << (8 * (index - 4));
        if (index == 7 && dataSize_ == 0)
            headerError_ = "File Size is 0. Error at byte : " + at();
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        if (byte != static_cast<std::uint8_t>(".FIT"[index - 8]))
            headerError_ =
                "File header signature mismatch.  File is not FIT. Error at byte : " + at();
        break;
    default:
        break;
    }
    // Errors are collected until the signature has been read, and a later one replaces an earlier
    // one. A file that is not FIT at all is thus reported by its signature and not by a chance
    // version number.
    if (index == HeaderMandatoryBytes - 1 && !headerError_.empty())
        fail(headerError_);
    // Header bytes behind the signature are read and ignored. From here bytesLeft_ covers the data
    // and the CRC; crc_ runs on, since the file CRC includes the header.
    if (headerSize_ != 0 && headerOffset_ == headerSize_ && index >= HeaderMandatoryBytes - 1) {
        bytesLeft_ = std::uint64_t{dataSize_} + 2;
        state_ = State::RecordHeader;
    }
    return Continue;
}

int FitDecoder::decodeRecordHeader(std::uint8_t byte)
{
    fieldIndex_ = 0;
    fieldBytesLeft_ = 0;
    if (bytesLeft_ < 2) {
        state_ = State::FileEnd;
        return Continue;
    }
    const bool compressedTimestamp = (byte & 0x80) != 0;
    if (!compressedTimestamp && (byte & 0x40) != 0) {
        localMesgIndex_ = byte & 0x0F;
        // Remembered until the field entries are through, when endOfFieldEntries decides whether
        // developer entries follow.
        hasDevData_ = (byte & 0x20) != 0;
        state_ = State::Reserved;
        return Continue;
    }
    if (compressedTimestamp) {
        const std::uint8_t timeOffset = byte & 0x1F;
        // The header carries the low five bits of the time. From offset 30 to offset 2 is (2 - 30)
        // & 0x1F = 4 seconds, so a wrap past 31 still moves the time forward.
        timestamp_ += (timeOffset - lastTimeOffset_) & 0x1F;
        lastTimeOffset_ = timeOffset;
        // Two bits are left for the slot in this kind of header, so it reaches slots 0 to 3 only.
        localMesgIndex_ = (byte >> 5) & 0x03;
    } else {
        localMesgIndex_ = byte & 0x0F;
    }
    Local& local = locals_[localMesgIndex_];
    if (local.definition.GetNum() == fit::MesgDefinition::NoMesgNum)
        fail("Missing FIT message definition for local message number "
             + std::to_string(localMesgIndex_) + ". Error at byte: " + at());
    // The check needs sizes but no profile, and so leaves the slot unresolved and the message
    // alone.
    if (checkOnly_)
        return beginData();
    // Looked up with the first data record and kept until the slot is defined again.
    if (!local.resolved)
        resolve(local);
    mesg_.ResetToIndex(local.profileIndex);
    // present_ says which field numbers mesg_ holds, so the two are reset together and before the
    // timestamp is added.
    present_.fill(0);
    mesg_.SetLocalNum(localMesgIndex_);
    if (compressedTimestamp)
        addCompressedTimestamp();
    return beginData();
}

void FitDecoder::addCompressedTimestamp()
{
    // The record's timestamp field, whatever the message (as the SDK does).
    static const fit::Field prototype(RecordNum, TimestampFieldNum);
    // The static prototype is shared, so the value goes into a copy.
    fit::Field timestamp = prototype;
    timestamp.SetUINT32Value(timestamp_);
    addField(std::move(timestamp));
}

int FitDecoder::endOfFieldEntries()
{
    if (hasDevData_) {
        state_ = State::NumDevFields;
        return Continue;
    }
    state_ = State::RecordHeader;
    return DefinitionComplete;
}

int FitDecoder::beginData()
{
    Local& local = locals_[localMesgIndex_];
    const fit::MesgDefinition& definition = local.definition;
    if (checkOnly_) {
        // Added up once per definition. skipWholeRecord relies on the same size, which is why the
        // first data record of a definition goes through the state machine.
        if (!local.sized) {
            local.recordSize = 0;
            for (const fit::FieldDefinition& field : definition.GetFields())
                local.recordSize += field.GetSize();
            for (const fit::DeveloperFieldDefinition& field : definition.GetDevFields())
                local.recordSize += field.GetSize();
            local.sized = true;
        }
        // With no data bytes the record ends with its header; SkipData would wait for a byte that
        // does not belong to it.
        if (local.recordSize == 0) {
            state_ = State::RecordHeader;
            return MesgComplete;
        }
        recordBytesLeft_ = local.recordSize;
        state_ = State::SkipData;
        return Continue;
    }
    // Each state here expects at least one byte, so a record without fields goes straight on to
    // its developer fields or ends.
    if (definition.GetNumFields() > 0) {
        state_ = State::FieldData;
        return Continue;
    }
    if (definition.GetNumDevFields() > 0) {
        state_ = State::DevFieldData;
        return Continue;
    }
    state_ = State::RecordHeader;
    return MesgComplete;
}

void FitDecoder::resolve(Local& local)
{
    const fit::ProfileMesg* mesg = fit::Profile::GetMesg(local.definition.GetNum());
    // NumMesgs, one past the last valid index, stands for a message the profile does not know.
    local.profileIndex =
        mesg != nullptr ? static_cast<std::size_t>(mesg - fit::Profile::Mesgs) : fit::Profile::NumMesgs;
    local.fieldIndexes.clear();
    local.plainNums.clear();
    local.recordSize = 0;
    for (const fit::FieldDefinition& entry : local.definition.GetFields()) {
        const std::uint16_t index = fit::Profile::GetFieldIndex(mesg, entry.GetNum());
        // fieldIndexes and plainNums run parallel to the definition's entries, so each entry
        // pushes exactly one value to both.
        local.fieldIndexes.push_back(index);
        const std::optional<std::uint8_t> plain = plainRowNum(mesg, index, entry, local.architecture);
        local.plainNums.push_back(plain ? *plain : NotPlain);
        local.recordSize += entry.GetSize();
    }
    for (const fit::DeveloperFieldDefinition& entry : local.definition.GetDevFields())
        local.recordSize += entry.GetSize();
    local.sized = true;
    // Filled on demand by targetIndex, as most definitions need few targets or none.
    local.targetIndexes.fill(TargetNotLookedUp);
    planLayout(local);
    local.resolved = true;
}

void FitDecoder::planLayout(Local& local)
{
    // The steps of readField and expandComponents that records of this
    // definition can take, decided once; anything else leaves the records
    // to the general way.
    local.layout.reset();
    // Everything from an earlier definition of the slot is dropped first. Each early return below
    // then leaves layout null, which sends the records the general way whatever entries and steps
    // were already gathered.
    local.timestampSlot = false;
    local.entries.clear();
    local.steps.clear();
    // The record's bytes are copied as they lie and read as little-endian, so big-endian
    // definitions are out.
    if (local.profileIndex >= fit::Profile::NumMesgs || local.architecture != 0
        || local.definition.GetNumDevFields() != 0 || local.definition.GetNumFields() == 0)
        return;
    const fit::ProfileMesg* mesg = &fit::Profile::Mesgs[local.profileIndex];
    const std::vector<fit::FieldDefinition>& fields = local.definition.GetFields();
    auto layout = std::make_shared<fit::MesgLayout>();
    // Slot 0 takes a compressed timestamp (the record's timestamp field, as
    // addCompressedTimestamp adds it) unless an entry is the timestamp.
    constexpr std::size_t AreaBase = 4;
    // If an entry is the timestamp, no slot is set aside for the compressed one. A compressed
    // header on such a definition goes the general way.
    const bool timestampEntry = local.definition.GetField(TimestampFieldNum) != nullptr;
    if (!timestampEntry) {
        const fit::ProfileMesg* record = fit::Profile::GetMesg(RecordNum);
        if (!layout->AddSlot(record, fit::Profile::GetFieldIndex(record, TimestampFieldNum), 0))
            return;
        local.timestampSlot = true;
    }
    // Entries of 4, 2 and 1 bytes lie at 4, 8 and 10, and the first component target follows at
    // 11. The first four bytes are kept free for the compressed timestamp even if it has no slot.
    std::size_t offset = AreaBase;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const fit::FieldDefinition& entry = fields[i];
        const std::uint8_t type = entry.GetType();
        const std::uint8_t size = entry.GetSize();
        const std::uint16_t index = local.fieldIndexes[i];
        const std::size_t at = offset;
        // Advanced before any entry is passed over, so that offsets keep matching the record as it
        // was copied.
        offset += size;
        // Entries readField passes over.
        if ((type & fit::BaseTypeNumMask) >= fit::NumBaseTypes || index >= mesg->numFields)
            continue;
        const fit::ProfileField& row = mesg->fields[index];
        // What remains are single elements in the profile's own type. Arrays, strings, differing
        // types and subfields need the choices that readField and expandComponents make per
        // record.
        if (type != row.type || type == fit::BaseType::String || fit::BaseTypeSize(type) != size
            || row.numSubFields != 0 || (row.num == TimestampFieldNum && size != 4)
            || (row.isAccumulated && !isSmallInteger(type)))
            return;
        const std::size_t slot = layout->slots.size();
        if (!layout->AddSlot(mesg, index, at))
            return;  // a second entry of the number, or too many
        LaidOutEntry laid{};
        // Kept as a number, so that the decoder tests for an invalid value with one comparison.
        laid.invalid = fit::LoadLittleEndian(fit::BaseTypeInvalidBytes(type), size);
        laid.offset = static_cast<std::uint16_t>(at);
        laid.size = size;
        laid.slot = static_cast<std::uint8_t>(slot);
        laid.num = row.num;
        laid.isSigned = isSignedType(type);
        laid.timestamp = row.num == TimestampFieldNum;
        laid.accumulated = row.isAccumulated;
        local.entries.push_back(laid);
    }
    // The component targets behind the record's bytes, each a field of its
    // own that nothing else fills: a target that is an entry, a second
    // target of a number, a target with components or subfields of its own
    // or one that is not a small integer leaves the records to the general
    // way.
    std::size_t areaEnd = AreaBase + local.recordSize;
    // An entry that was passed over has no slot, yet its bytes are copied with the rest, so the
    // area must hold the whole record.
    layout->areaSize = std::max(layout->areaSize, areaEnd);
    // A second pass, because AddSlot can only tell that a target is also an entry once all entries
    // have their slots.
    for (LaidOutEntry& laid : local.entries) {
        const fit::ProfileField& row = mesg->fields[layout->slots[laid.slot].row];
        laid.firstStep = static_cast<std::uint16_t>(local.steps.size());
        std::uint32_t bitOffset = 0;
        for (std::uint16_t c = 0; c < row.numComponents; ++c) {
            const fit::ProfileComponent& component = row.components[c];
            // Steps store the bit offset in 16 bits. A skipped component still moves the offset on
            // for those behind it.
            if (component.num == NoComponentTarget || bitOffset > 0xFFFF) {
                bitOffset += component.bits;
                continue;
            }
            const std::uint16_t targetIndex = fit::Profile::GetFieldIndex(mesg, component.num);
            if (targetIndex >= mesg->numFields)
                return;
            const fit::ProfileField& target = mesg->fields[targetIndex];
            if (target.numComponents != 0 || target.numSubFields != 0 || !isSmallInteger(target.type))
                return;
            const std::size_t slot = layout->slots.size();
            if (!layout->AddSlot(mesg, targetIndex, areaEnd))
                return;
            ComponentStep step{};
            step.componentScale = component.scale;
            step.componentOffset = component.offset;
            step.rowScale = target.scale;
            step.rowOffset = target.offset;
            step.bitOffset = static_cast<std::uint16_t>(bitOffset);
            step.areaOffset = static_cast<std::uint16_t>(areaEnd);
            step.bits = component.bits;
            // All its bits inside the element, as FieldBits asks.
            step.inField = component.bits <= 32
                           && (component.bits == 0 || bitOffset + component.bits <= 8u * laid.size);
            // Shifting by 32 is undefined, so the full width gets its mask directly.
            step.mask = component.bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << component.bits) - 1;
            step.targetNum = component.num;
            step.slot = static_cast<std::uint8_t>(slot);
            step.accumulate = component.accumulate;
            step.isSigned = isSignedType(target.type);
            step.size = fit::BaseTypeSize(target.type);
            step.invalid = fit::LoadLittleEndian(fit::BaseTypeInvalidBytes(target.type), step.size);
            local.steps.push_back(step);
            areaEnd += fit::BaseTypeSize(target.type);
            bitOffset += component.bits;
        }
        laid.numSteps = static_cast<std::uint16_t>(local.steps.size() - laid.firstStep);
    }
    // Set last, once everything has found its place; a layout that is not null means that entries
    // and steps are complete.
    local.layout = std::move(layout);
}

void FitDecoder::decodeLaidOutRecord(Local& local, const std::uint8_t* data, bool compressedTimestamp)
{
    // What readField, addCompressedTimestamp and expandComponents do for
    // the record, step for step, into the message's byte area.
    mesg_.ResetToLayout(local.profileIndex, localMesgIndex_, local.layout);
    std::uint8_t* area = mesg_.LayoutArea();
    // One bit per slot; slot 0 is the compressed timestamp whenever one is given.
    std::uint64_t present = 0;
    if (compressedTimestamp) {
        fit::StoreLittleEndian(area, 4, timestamp_);
        present = 1;
    }
    // Four bytes in, where planLayout placed the entries. The sum of all entry sizes is copied, so
    // unknown entries travel along unread.
    std::memcpy(area + 4, data, local.recordSize);
    const std::uint16_t mesgNum = local.definition.GetNum();
    // Component targets are never entries and their running totals are
    // their own, so each entry is expanded right after it is read.
    for (const LaidOutEntry& laid : local.entries) {
        const std::uint64_t value = fit::LoadLittleEndian(area + laid.offset, laid.size);
        // Done before the invalid test, as readField also takes over the time before it decides
        // whether the field stays.
        if (laid.timestamp) {
            timestamp_ = static_cast<std::uint32_t>(value);
            lastTimeOffset_ = static_cast<std::uint8_t>(timestamp_ & 0x1F);
        }
        // The slot's bit stays clear, so the field counts as absent and its components are not
        // expanded.
        if (value == laid.invalid)
            continue;
        present |= std::uint64_t{1} << laid.slot;
        if (laid.accumulated) {
            // The element as a signed or unsigned integer, cut to 32 bits.
            std::uint64_t total = value;
            // Extends the sign: the 2-byte value 0xFFFE has bit 15 set and becomes ...FFFE, which
            // is -2 once cut to 32 bits. Eight-byte values are left out because shifting by 64 is
            // undefined.
            if (laid.isSigned && laid.size < 8 && ((value >> (8 * laid.size - 1)) & 1) != 0)
                total |= ~std::uint64_t{0} << (8 * laid.size);
            accumulator_.Set(mesgNum, laid.num, static_cast<std::uint32_t>(total));
        }
        for (std::uint16_t k = 0; k < laid.numSteps; ++k) {
            const ComponentStep& step = local.steps[laid.firstStep + k];
            // The bits from the element already read (what FieldBits gives).
            std::optional<std::uint32_t> bits;
            // Without all its bits a component has no value: 12 bits at offset 8 would need 20 of
            // the 16 in a 2-byte element.
            if (step.inField)
                bits = static_cast<std::uint32_t>(step.bits == 0 ? 0 : (value >> step.bitOffset) & step.mask);
            const std::optional<double> component = componentValue(
                bits, mesgNum, step.targetNum, step.bits, step.isSigned, step.accumulate);
            // A missing component ends the expansion of this entry, just as expandFieldComponents
            // returns; the other entries go on.
            if (!component)
                break;
            // Back to the physical value, then into the target's units. With scales 100 and 1000
            // and no offsets, 1500 becomes 15 and then 15000.
            const double raw =
                ((*component / step.componentScale) - step.componentOffset + step.rowOffset) * step.rowScale;
            // What SetRawValue stores in the target's type.
            std::uint64_t stored = 0;
            // A result that does not fit the target is stored as its invalid value, and the slot
            // is still marked as present.
            if (!fit::RoundedIntegerBits(raw, step.size, step.isSigned, stored))
                stored = step.invalid;
            fit::StoreLittleEndian(area + step.areaOffset, step.size, stored);
            present |= std::uint64_t{1} << step.slot;
        }
    }
    mesg_.SetSlotsPresent(present);
}

std::uint16_t FitDecoder::targetIndex(std::uint8_t fieldNum)
{
    Local& local = locals_[localMesgIndex_];
    std::uint16_t& index = local.targetIndexes[fieldNum];
    // Looked up once per definition and field number; later records of the definition read the
    // stored index.
    if (index == TargetNotLookedUp) {
        index = fit::Profile::GetFieldIndex(local.profileIndex < fit::Profile::NumMesgs
                                 ? &fit::Profile::Mesgs[local.profileIndex]
                                 : nullptr,
                             fieldNum);
    }
    return index;
}

std::size_t FitDecoder::skipRun(std::size_t available)
{
    // Bytes inside a data record that neither end it nor reach the file
    // CRC: only the CRC needs them.
    if (state_ != State::SkipData || recordBytesLeft_ < 2 || bytesLeft_ < 3)
        return 0;
    // With 40 bytes of the record left, 100 in the buffer and 500 in the file, this takes 39. One
    // record byte stays for DecodeByte to end the record. If the file's data runs out first, the
    // next byte is the first CRC byte, where DecodeByte raises the error.
    const std::size_t n = std::min<std::uint64_t>(
        {std::uint64_t{recordBytesLeft_} - 1, std::uint64_t{available}, bytesLeft_ - 2});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data() + byteIndex_);
    crc_ = fit::FitCrc16Update(crc_, bytes, n);
    recordBytesLeft_ -= static_cast<std::uint32_t>(n);
    bytesLeft_ -= n;
    return n;
}

FitDecoder::Local* FitDecoder::takeWholeDataRecord(const std::uint8_t* bytes, std::size_t available,
                                                   bool resolved, std::size_t& total)
{
    // A data record that lies wholly in the buffer and ends before the file
    // CRC: its bytes are counted in one step, and byte by byte they would
    // end the same way.
    if (state_ != State::RecordHeader || available == 0)
        return nullptr;
    const std::uint8_t header = bytes[0];
    // Bit 6 without bit 7 marks a definition, which only the state machine handles.
    if ((header & 0xC0) == 0x40)
        return nullptr;
    Local& local = locals_[(header & 0x80) != 0 ? (header >> 5) & 0x03 : header & 0x0F];
    // recordSize can be relied on only once the slot is sized, and decoding needs the profile
    // lookups as well. The first data record of a definition therefore goes byte by byte and
    // prepares the slot.
    if (!(resolved ? local.resolved : local.sized)
        || local.definition.GetNum() == fit::MesgDefinition::NoMesgNum)
        return nullptr;
    total = std::size_t{1} + local.recordSize;
    // With 20 data bytes the record takes 21, and at least 23 must be left so that the CRC stays
    // outside. On refusal nothing has been changed.
    if (available < total || bytesLeft_ < std::uint64_t{total} + 2)
        return nullptr;
    // The caller adds the bytes to the CRC.
    bytesLeft_ -= total;
    return &local;
}

std::size_t FitDecoder::skipWholeRecord(const std::uint8_t* bytes, std::size_t available)
{
    std::size_t total = 0;
    // state_ stays RecordHeader, so the caller can go on with the next record at once.
    return takeWholeDataRecord(bytes, available, false, total) != nullptr ? total : 0;
}

std::size_t FitDecoder::decodeWholeRecord(const std::uint8_t* bytes, std::size_t available)
{
    // The same steps as byte by byte, without the state machine.
    std::size_t total = 0;
    Local* found = checkOnly_ ? nullptr : takeWholeDataRecord(bytes, available, true, total);
    if (found == nullptr)
        return 0;
    // Needed here because takeWholeDataRecord has already counted the bytes down without touching
    // the CRC.
    crc_ = fit::FitCrc16Update(crc_, bytes, total);
    Local& local = *found;
    const std::uint8_t header = bytes[0];
    const bool compressedTimestamp = (header & 0x80) != 0;
    const auto localNum = static_cast<std::uint8_t>(&local - locals_.data());
    fieldIndex_ = 0;
    fieldBytesLeft_ = 0;
    if (compressedTimestamp) {
        const std::uint8_t timeOffset = header & 0x1F;
        // The same step as in decodeRecordHeader; both must move the time alike, since records of
        // one file may take either way.
        timestamp_ += (timeOffset - lastTimeOffset_) & 0x1F;
        lastTimeOffset_ = timeOffset;
    }
    localMesgIndex_ = localNum;
    // A layout without a timestamp slot has no place for the compressed time, so such records are
    // built field by field.
    if (local.layout != nullptr && (!compressedTimestamp || local.timestampSlot)) {
        decodeLaidOutRecord(local, bytes + 1, compressedTimestamp);
        state_ = State::RecordHeader;
        return total;
    }
    mesg_.ResetToIndex(local.profileIndex);
    present_.fill(0);
    mesg_.SetLocalNum(localNum);
    // Added ahead of the entries, so a timestamp entry in the same record counts as a duplicate
    // and the compressed one stays.
    if (compressedTimestamp)
        addCompressedTimestamp();

    const std::uint8_t* data = bytes + 1;
    const std::vector<fit::FieldDefinition>& fields = local.definition.GetFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const fit::FieldDefinition& entry = fields[i];
        if (const std::uint16_t num = local.plainNums[i]; num != NotPlain)
            readPlainField(local.fieldIndexes[i], static_cast<std::uint8_t>(num), entry.GetSize(), data);
        else if ((entry.GetType() & fit::BaseTypeNumMask) < fit::NumBaseTypes)
            readField(entry, local.fieldIndexes[i], data);
        // Moves on for entries that were passed over too, or the following ones would be read from
        // the wrong bytes.
        data += entry.GetSize();
    }
    // Byte by byte, a record without fields does not reach the expansion either.
    if (!fields.empty())
        expandComponents();
    for (const fit::DeveloperFieldDefinition& entry : local.definition.GetDevFields()) {
        readDevField(entry, data);
        data += entry.GetSize();
    }
    state_ = State::RecordHeader;
    return total;
}

void FitDecoder::swapToLittleEndian(std::uint8_t type, std::uint8_t size)
{
    if ((type & 0x80) == 0 || locals_[localMesgIndex_].architecture != 1)
        return;
    const std::uint8_t width = fit::BaseTypeSize(type);
    if (width < 2)
        return;
    // Each element is reversed on its own: 00 01 00 02 of a 2-byte type becomes 01 00 02 00. Bytes
    // at the end that do not fill an element stay as they are.
    for (std::size_t start = 0; start + width <= size; start += width)
        std::reverse(fieldData_.begin() + static_cast<std::ptrdiff_t>(start),
                     fieldData_.begin() + static_cast<std::ptrdiff_t>(start + width));
}

int FitDecoder::decodeFieldByte(std::uint8_t byte)
{
    // Zero means that the previous field is finished and this byte opens the one at fieldIndex_.
    if (fieldBytesLeft_ == 0) {
        fieldDataIndex_ = 0;
        fieldBytesLeft_ = locals_[localMesgIndex_].definition.GetFields()[fieldIndex_].GetSize();
    }
    fieldData_[fieldDataIndex_++] = byte;
    --fieldBytesLeft_;
    return fieldBytesLeft_ != 0 ? Continue : fieldComplete();
}

int FitDecoder::fieldComplete()
{
    const Local& local = locals_[localMesgIndex_];
    const fit::FieldDefinition& entry = local.definition.GetFields()[fieldIndex_];
    // An entry of unknown type has had its bytes taken all the same, so the record stays in step.
    if (!checkOnly_ && (entry.GetType() & fit::BaseTypeNumMask) < fit::NumBaseTypes)
        readField(entry, local.fieldIndexes[fieldIndex_], fieldData_.data());
    ++fieldIndex_;
    if (fieldIndex_ < local.definition.GetNumFields())
        return Continue;

    // Waits for the last field, because the subfield that applies may depend on a field further on
    // in the record.
    if (!checkOnly_)
        expandComponents();
    if (local.definition.GetNumDevFields() > 0) {
        // The same counters now run over the developer entries.
        fieldIndex_ = 0;
        fieldBytesLeft_ = 0;
        state_ = State::DevFieldData;
        return Continue;
    }
    state_ = State::RecordHeader;
    return MesgComplete;
}

int FitDecoder::takeFieldBytes(const std::uint8_t* bytes, std::size_t available, std::size_t& used)
{
    used = 0;
    // Only bytes that can neither reach the file CRC nor be its first byte.
    if (state_ != State::FieldData || bytesLeft_ < 3 || available == 0)
        return Continue;
    if (fieldBytesLeft_ == 0) {
        fieldDataIndex_ = 0;
        fieldBytesLeft_ = locals_[localMesgIndex_].definition.GetFields()[fieldIndex_].GetSize();
    }
    // At most the rest of one field. Keeping two bytes back leaves the CRC to DecodeByte, which
    // also raises the error when a field would reach into it.
    const std::size_t n = std::min<std::uint64_t>(
        {std::uint64_t{fieldBytesLeft_}, std::uint64_t{available}, bytesLeft_ - 2});
    crc_ = fit::FitCrc16Update(crc_, bytes, n);
    std::memcpy(fieldData_.data() + fieldDataIndex_, bytes, n);
    fieldDataIndex_ = static_cast<std::uint8_t>(fieldDataIndex_ + n);
    fieldBytesLeft_ = static_cast<std::uint8_t>(fieldBytesLeft_ - n);
    bytesLeft_ -= n;
    used = n;
    // A field that the buffer cuts in two stays in fieldData_ and goes on with the next fill.
    return fieldBytesLeft_ != 0 ? Continue : fieldComplete();
}

void FitDecoder::readField(const fit::FieldDefinition& entry, std::uint16_t fieldIndex,
                           const std::uint8_t* bytes)
{
    const fit::ProfileMesg* profileMesg = mesg_.GetProfileMesg();
    if (profileMesg == nullptr || fieldIndex >= profileMesg->numFields)
        return;
    const fit::ProfileField& row = profileMesg->fields[fieldIndex];
    const std::uint8_t size = entry.GetSize();
    // Swapping works in place on fieldData_, so bytes that still lie in the stream buffer are
    // copied there first.
    if (locals_[localMesgIndex_].architecture == 1 && (entry.GetType() & 0x80) != 0) {
        if (bytes != fieldData_.data())
            std::memcpy(fieldData_.data(), bytes, size);
        swapToLittleEndian(entry.GetType(), size);
        bytes = fieldData_.data();
    }
    bool narrower = false;
    if (entry.GetType() != row.type) {
        const std::uint8_t entrySize = fit::BaseTypeSize(entry.GetType());
        const std::uint8_t profileSize = fit::BaseTypeSize(row.type);
        // A value wider than the profile's type is dropped. A narrower one is kept and read in its
        // own type, such as a 1-byte entry for a 2-byte row.
        if (entrySize > profileSize)
            return;
        narrower = entrySize < profileSize;
    }
    // Built in place at the end of the message; taken away again when it
    // holds no value or its number is already there (the first one stays).
    const bool duplicate = isPresent(row.num);
    fit::Field& field = mesg_.AppendFieldByIndex(fieldIndex);
    if (narrower)
        field.SetBaseType(entry.GetType());
    field.Read(bytes, size);

    const std::uint16_t mesgNum = row.num == TimestampFieldNum || row.isAccumulated
                                      ? locals_[localMesgIndex_].definition.GetNum()
                                      : 0;
    // Done even if the field is a duplicate and removed below: a full timestamp resets the base
    // for later compressed headers.
    if (entry.GetNum() == TimestampFieldNum) {
        timestamp_ = field.GetUINT32Value(0);
        lastTimeOffset_ = static_cast<std::uint8_t>(timestamp_ & 0x1F);
    }
    if (row.isAccumulated) {
        const std::vector<fit::Field>& others = mesg_.GetFields();
        const std::size_t otherCount = others.size() - 1;  // not the field itself
        // Component values counted later must go on from this full value, so it becomes the
        // running total. If a field read earlier in the record has an accumulating component aimed
        // here, the value is first put into that component's units: 15000 at scale 1000 is 15, and
        // 1500 at a component scale of 100.
        for (std::uint8_t i = 0; i < field.GetNumValues(); ++i) {
            double value = field.GetRawValue(i);
            for (std::size_t o = 0; o < otherCount; ++o) {
                const fit::Field& other = others[o];
                for (std::uint16_t c = 0; c < other.GetNumComponents(); ++c) {
                    const fit::ProfileComponent* component = other.GetComponent(c);
                    if (component != nullptr && component->num == field.GetNum()
                        && component->accumulate)
                        value = ((value / field.GetScale()) - field.GetOffset() + component->offset)
                                * component->scale;
                }
            }
            // Each element overwrites the one before, so the last one stands as the total.
            accumulator_.Set(mesgNum, field.GetNum(), truncateToUint32(value));
        }
    }
    if (duplicate || field.GetNumValues() == 0)
        mesg_.RemoveLastField();
    else
        markPresent(row.num);
}

void FitDecoder::addField(fit::Field&& field)
{
    const std::uint8_t num = field.GetNum();
    // The first field of a number stays and a later one is dropped, as in readField.
    if (isPresent(num))
        return;
    mesg_.AddField(std::move(field));
    markPresent(num);
}

void FitDecoder::readDevField(const fit::DeveloperFieldDefinition& entry, const std::uint8_t* bytes)
{
    const std::uint8_t type = entry.GetType();
    if ((type & fit::BaseTypeNumMask) >= fit::NumBaseTypes)
        return;
    // memcpy must not be given overlapping ranges, and byte by byte the data is already in place.
    if (bytes != fieldData_.data())
        std::memcpy(fieldData_.data(), bytes, entry.GetSize());
    swapToLittleEndian(type, entry.GetSize());
    fit::DeveloperField field(entry);
    field.Read(fieldData_.data(), entry.GetSize());
    mesg_.AddDeveloperField(field);
}

std::optional<double> FitDecoder::componentValue(std::optional<std::uint32_t> bits,
                                               std::uint16_t mesgNum, std::uint8_t targetNum,
                                               std::uint8_t bitCount, bool isSigned, bool accumulate)
{
    // As GetBitsSigned and GetBits read them: bits that are not there, or
    // all set, are the invalid value.
    if (isSigned) {
        // Missing bits count as the invalid value. Otherwise the top bit of the component is its
        // sign: 12 bits of 0xFFE mean -2.
        const std::int32_t v = bits ? fit::SignExtendBits(*bits, bitCount) : 0x7FFFFFFF;
        if (v == 0x7FFFFFFF)
            return std::nullopt;
        if (accumulate)
            accumulator_.Accumulate(mesgNum, targetNum, static_cast<std::uint32_t>(v), bitCount);
        return v;
    }
    std::uint32_t v = bits.value_or(0xFFFFFFFF);
    if (v == 0xFFFFFFFF)
        return std::nullopt;
    // Changes the running total, so it must run exactly once per component and in record order; an
    // invalid value has returned above and leaves the total alone. In 12 bits, going from 4090 to
    // 10 adds (10 - 4090) & 0xFFF = 16.
    if (accumulate)
        v = accumulator_.Accumulate(mesgNum, targetNum, v, bitCount);
    return v;
}

void FitDecoder::expandComponents()
{
    // Expansion may add fields, which are expanded in turn; at most one field
    // per number is added, so this ends.
    for (std::size_t i = 0; i < mesg_.GetNumFields(); ++i) {
        const fit::Field& field = *mesg_.GetFieldByIndex(i);
        if (field.GetNumComponents() == 0 && field.GetNumSubFields() == 0)
            continue;
        // The components of the subfield that applies take the place of the main field's own.
        const std::uint16_t sub = mesg_.GetActiveSubFieldIndexByFieldIndex(i);
        const fit::ProfileComponent* components = nullptr;
        std::uint16_t count = 0;
        if (sub == fit::Mesg::MainField) {
            count = field.GetNumComponents();
            components = count > 0 ? field.GetComponent(0) : nullptr;
        } else if (const fit::ProfileSubField* subField = field.GetSubField(sub)) {
            count = subField->numComponents;
            components = subField->components;
        }
        if (components != nullptr && count > 0)
            expandFieldComponents(i, components, count);
    }
}

void FitDecoder::expandFieldComponents(std::size_t containingIndex,
                                       const fit::ProfileComponent* components,
                                       std::uint16_t count)
{
    const std::uint16_t mesgNum = locals_[localMesgIndex_].definition.GetNum();
    const std::size_t profileIndex = locals_[localMesgIndex_].profileIndex;
    // The bits come from the field as it was before the expansion. Adding
    // fields may move the list, so the field is looked up by position
    // again; only a field whose components write into itself is copied.
    std::optional<fit::Field> copy;
    const std::uint8_t containingNum = mesg_.GetFieldByIndex(containingIndex)->GetNum();
    for (std::uint16_t c = 0; c < count; ++c) {
        // Such a component would change the bits that the following ones still have to read.
        if (components[c].num == containingNum) {
            copy.emplace(*mesg_.GetFieldByIndex(containingIndex));
            break;
        }
    }
    std::uint32_t bitOffset = 0;
    for (std::uint16_t c = 0; c < count; ++c) {
        const fit::ProfileComponent& component = components[c];
        // The offset is handed on in 16 bits, so components behind that limit are only counted.
        if (component.num == NoComponentTarget || bitOffset > 0xFFFF) {
            bitOffset += component.bits;
            continue;
        }
        // Looked up anew for each component, since the fields appended below may have moved the
        // list.
        const fit::Field& containing = copy ? *copy : *mesg_.GetFieldByIndex(containingIndex);
        const std::uint16_t rowIndex = targetIndex(component.num);
        const fit::ProfileMesg* profileMesg =
            profileIndex < fit::Profile::NumMesgs ? &fit::Profile::Mesgs[profileIndex] : nullptr;
        const fit::ProfileField* row = profileMesg != nullptr && rowIndex < profileMesg->numFields
                                           ? &profileMesg->fields[rowIndex]
                                           : nullptr;
        // What the target's profile row says, for the subfield that applies.
        const std::uint16_t sub = row != nullptr && row->numSubFields > 0
                                      ? mesg_.GetActiveSubFieldIndex(component.num)
                                      : fit::Mesg::MainField;
        const fit::ProfileSubField* subRow =
            row != nullptr && sub < row->numSubFields ? &row->subFields[sub] : nullptr;
        // The sign is the main field's, whichever subfield applies.
        const std::uint8_t targetType = row != nullptr ? row->type : fit::BaseType::Unknown;
        const std::optional<double> value = componentValue(
            containing.GetBitsIfPresent(static_cast<std::uint16_t>(bitOffset), component.bits),
            mesgNum, component.num, component.bits, isSignedType(targetType), component.accumulate);
        // The bits are used up or invalid, so the remaining components of this field are not
        // looked at. Targets already written stay.
        if (!value)
            return;

        double raw = 0;
        // A target with a single component of its own is expanded in a later round of
        // expandComponents, which reads its raw value in that component's units. The value is
        // therefore stored with that component's scale and offset.
        if (row != nullptr && row->numComponents == 1) {
            const fit::ProfileComponent& c0 = row->components[0];
            raw = ((*value / component.scale) - component.offset + c0.offset) * c0.scale;
        } else {
            // No profile field that a component targets packs two or more
            // components itself; such a target would take the value whole.
            const double offset = subRow != nullptr ? subRow->offset : row != nullptr ? row->offset : 0.0;
            const double scale = subRow != nullptr ? subRow->scale : row != nullptr ? row->scale : 1.0;
            raw = ((*value / component.scale) - component.offset + offset) * scale;
        }
        // A repeated target grows into an array: three components with the same number fill its
        // elements 0, 1 and 2. If the record sent the field itself, the new values go behind those
        // it has.
        if (isPresent(component.num)) {
            fit::Field* existing = mesg_.GetField(component.num);
            existing->SetRawValue(raw, existing->GetNumValues());
        } else if (row != nullptr) {
            mesg_.AppendFieldByIndex(rowIndex).SetRawValue(raw, 0);
            // Without the mark, the next component of the same number would append a second field
            // instead of a second element.
            markPresent(component.num);
        } else {
            // A target the profile does not know: a field without value.
            fit::Field target = fit::Field::FromIndex(profileIndex, rowIndex);
            target.SetRawValue(raw, 0);
            addField(std::move(target));
        }
        bitOffset += component.bits;
    }
}

int FitDecoder::decodeDevFieldByte(std::uint8_t byte)
{
    const Local& local = locals_[localMesgIndex_];
    // In this state fieldIndex_ counts developer entries; fieldComplete or the record header has
    // set it back to 0.
    const fit::DeveloperFieldDefinition& entry = *local.definition.GetDevFieldByIndex(fieldIndex_);
    if (fieldBytesLeft_ == 0) {
        fieldDataIndex_ = 0;
        fieldBytesLeft_ = entry.GetSize();
    }
    fieldData_[fieldDataIndex_++] = byte;
    --fieldBytesLeft_;
    if (fieldBytesLeft_ != 0)
        return Continue;

    // The bytes already lie in fieldData_, so readDevField skips its copy.
    if (!checkOnly_)
        readDevField(entry, fieldData_.data());
    ++fieldIndex_;
    if (fieldIndex_ < local.definition.GetNumDevFields())
        return Continue;
    state_ = State::RecordHeader;
    return MesgComplete;
}

void FitDecoder::addDevFieldDefinition(std::uint8_t num, std::uint8_t size,
                                       std::uint8_t developerIndex)
{
    fit::MesgDefinition& definition = locals_[localMesgIndex_].definition;
    const auto map = descriptions_.find(developerIndex);
    const auto developer = developers_.find(developerIndex);
    // Looked up while the definition is read, so the developer id and the description must come
    // earlier in the stream. A description that follows later does not change this entry.
    if (map != descriptions_.end() && developer != developers_.end()) {
        const auto description = map->second.find(num);
        if (description != map->second.end()) {
            definition.AddDevField(
                fit::DeveloperFieldDefinition(description->second, developer->second, size));
            return;
        }
    }
    // Without a description the entry keeps number, size and index, and the size is enough to take
    // its bytes out of each record.
    definition.AddDevField(fit::DeveloperFieldDefinition(num, size, developerIndex));
}
