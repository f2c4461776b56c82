#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fit/codec/FitDeveloperFieldDefinition.h"
#include "fit/decode/FitAccumulator.h"
#include "fit/decode/FitListeners.h"
#include "fit/mesg/FitMesg.h"
#include "fit/mesg/FitMesgDefinition.h"

// Reads FIT files, or several of them stored one after another, one byte at
// a time: the header, the definition and data records and the file CRC.
// Each complete data record becomes a fit::Mesg with its timestamp rebuilt
// from compressed headers, packed fields expanded into their components,
// running totals for accumulated fields and developer fields with their
// descriptions.
//
// Every decoding error is a fit::RuntimeException whose text begins "FIT
// decode error: ". The bytes are untrusted: no field is read beyond its
// bytes, memory grows only with what the file holds, and every decode ends
// when the bytes do.
class FitDecoder {
public:
    enum Result : int {
        Continue = 0,           // byte taken, nothing complete
        MesgComplete = 1,       // GetMesg is a whole message
        DefinitionComplete = 2, // the definition of the current local number is whole
        EndOfFile = 3,          // the last CRC byte was taken and the CRC is right
    };

    static constexpr std::size_t NumLocalMesgs = 16;

    FitDecoder();

    // Whether the stream begins with a complete header that raises no error.
    // Reads from the start and rewinds; never throws a decoding error.
    bool HasFitHeader(std::istream& in);
    // Whether the whole stream decodes without error, listeners aside. A
    // stream that ends inside a file is not an error here. Rewinds before and
    // after; never throws a decoding error.
    bool ValidateFile(std::istream& in);
    // Decodes the stream from its start, file after file, and hands every
    // message (lent: fit::MesgListener::OnLentMesg) and definition to the
    // listeners (any may be null). Definitions,
    // running totals, the timestamp and developer descriptions carry over
    // from one file to the next. True, also for an empty stream; throws
    // fit::RuntimeException on an error, also when the stream ends inside a
    // file.
    bool DecodeStream(std::istream& in, fit::MesgListener* mesgListener,
                      fit::MesgDefinitionListener* definitionListener,
                      fit::DeveloperFieldDescriptionListener* descriptionListener = nullptr);

    // Where the last ValidateFile or DecodeStream stopped: the offset from
    // the start of the stream of the byte it failed on, or its end.
    std::uint64_t GetByteOffset() const { return currentByteOffset_; }

    // One byte of the current file; a Result.
    int DecodeByte(std::uint8_t byte);

    // The last message begun; whole after MesgComplete.
    const fit::Mesg& GetMesg() const { return mesg_; }
    const fit::MesgDefinition& GetDefinition(std::uint8_t localNum) const;
    std::uint8_t GetLocalMesgIndex() const { return localMesgIndex_; }

private:
    enum class State : std::uint8_t {
        FileHeader,
        RecordHeader,
        Reserved,
        Architecture,
        MesgNum0,
        MesgNum1,
        NumFields,
        FieldNum,
        FieldSize,
        FieldType,
        NumDevFields,
        DevFieldNum,
        DevFieldSize,
        DevFieldIndex,
        FieldData,
        DevFieldData,
        FileEnd,
        SkipData,  // the bytes of a data record, counted only (checkOnly_)
    };

    // A field entry of a laid-out record (see Local::layout).
    struct LaidOutEntry {
        std::uint64_t invalid;   // the type's invalid value, as a number
        std::uint16_t offset;    // in the message's byte area
        std::uint16_t firstStep; // its components in Local::steps
        std::uint16_t numSteps;
        std::uint8_t size;
        std::uint8_t slot;
        std::uint8_t num;
        bool isSigned;
        bool timestamp;          // sets the running timestamp
        bool accumulated;        // sets the running total of its field
    };
    // One component of a laid-out entry: the bits it takes and the field
    // they become.
    struct ComponentStep {
        std::uint64_t invalid;   // the target type's invalid value, as a number
        double componentScale;
        double componentOffset;
        double rowScale;         // the target row's
        double rowOffset;
        std::uint32_t mask;      // of bits
        std::uint16_t bitOffset;
        std::uint16_t areaOffset; // the target's bytes in the area
        std::uint8_t bits;
        std::uint8_t targetNum;
        std::uint8_t size;       // of the target's type
        std::uint8_t slot;
        bool accumulate;
        bool isSigned;           // the target's type is signed
        bool inField;            // the bits lie within the entry's element
    };

    // A local definition with what the data records need of the profile,
    // looked up once when the definition is complete.
    struct Local {
        fit::MesgDefinition definition;
        std::uint8_t architecture = 0;
        bool resolved = false;
        std::size_t profileIndex = 0;            // fit::Profile::NumMesgs when unknown
        std::vector<std::uint16_t> fieldIndexes; // per field entry, NoFieldIndex when unknown
        // Per field entry: the row's number when the entry is read as one
        // element of its row and nothing else (see plainRowNum), else NotPlain.
        std::vector<std::uint16_t> plainNums;
        // Rows of component targets by field number, found when first needed.
        std::array<std::uint16_t, 256> targetIndexes{};
        bool sized = false;
        std::uint32_t recordSize = 0;            // bytes of a data record
        // The usual record planned once: every field a single number of
        // its row's own type, no subfields, no developer fields, components
        // into fields of their own. Its records are kept as one byte area
        // (the record as read behind a compressed timestamp, then the
        // component targets) and nothing is built per field. Null when the
        // records take the general way, field by field.
        std::shared_ptr<const fit::MesgLayout> layout;
        bool timestampSlot = false;              // slot 0 takes a compressed timestamp
        std::vector<LaidOutEntry> entries;
        std::vector<ComponentStep> steps;
    };
    static constexpr std::uint16_t TargetNotLookedUp = 0xFFFE;
    static constexpr std::uint16_t NotPlain = 0xFFFF;

    [[noreturn]] void fail(const std::string& text) const;
    std::string at() const;
    void resetForFile(std::istream* in, bool rewind);
    void resetBuffer();
    std::size_t fillBuffer(std::size_t limit = SIZE_MAX);
    bool continueDecoding();
    void handleMesg();

    int decodeHeaderByte(std::uint8_t byte);
    int decodeRecordHeader(std::uint8_t byte);
    int endOfFieldEntries();
    int beginData();
    void resolve(Local& local);
    void planLayout(Local& local);
    void decodeLaidOutRecord(Local& local, const std::uint8_t* data, bool compressedTimestamp);
    std::uint16_t targetIndex(std::uint8_t fieldNum);
    std::size_t skipRun(std::size_t available);
    std::size_t decodeWholeRecord(const std::uint8_t* bytes, std::size_t available);
    Local* takeWholeDataRecord(const std::uint8_t* bytes, std::size_t available, bool resolved,
                               std::size_t& total);
    std::size_t skipWholeRecord(const std::uint8_t* bytes, std::size_t available);
    int takeFieldBytes(const std::uint8_t* bytes, std::size_t available, std::size_t& used);
    int fieldComplete();
    int decodeFieldByte(std::uint8_t byte);
    int decodeDevFieldByte(std::uint8_t byte);
    void swapToLittleEndian(std::uint8_t type, std::uint8_t size);
    void readField(const fit::FieldDefinition& entry, std::uint16_t fieldIndex,
                   const std::uint8_t* bytes);
    // readField for an entry of Local::plainNums.
    void readPlainField(std::uint16_t fieldIndex, std::uint8_t num, std::uint8_t size,
                        const std::uint8_t* bytes)
    {
        if (isPresent(num))
            return;
        fit::Field& field = mesg_.AppendFieldByIndex(fieldIndex);
        field.Read(bytes, size);
        if (field.GetNumValues() == 0)
            mesg_.RemoveLastField();
        else
            markPresent(num);
    }
    void readDevField(const fit::DeveloperFieldDefinition& entry, const std::uint8_t* bytes);
    void addCompressedTimestamp();
    // Appends the field unless one of its number is there (Mesg::AddField).
    void addField(fit::Field&& field);
    bool isPresent(std::uint8_t num) const { return (present_[num >> 6] >> (num & 63)) & 1; }
    void markPresent(std::uint8_t num) { present_[num >> 6] |= std::uint64_t{1} << (num & 63); }
    void expandComponents();
    // The value of a component's bits (a running total when it
    // accumulates); none when they are invalid, which ends the expansion of
    // the field.
    std::optional<double> componentValue(std::optional<std::uint32_t> bits, std::uint16_t mesgNum,
                                         std::uint8_t targetNum, std::uint8_t bitCount, bool isSigned,
                                         bool accumulate);
    void expandFieldComponents(std::size_t containingIndex, const fit::ProfileComponent* components,
                               std::uint16_t count);
    void addDevFieldDefinition(std::uint8_t num, std::uint8_t size, std::uint8_t developerIndex);

    State state_ = State::FileHeader;
    bool hasDevData_ = false;
    std::uint8_t headerOffset_ = 0;
    std::uint8_t headerSize_ = 0;
    std::uint32_t dataSize_ = 0;
    // Wide enough that a data size near 2^32 plus the CRC does not wrap.
    std::uint64_t bytesLeft_ = 3;
    std::uint16_t crc_ = 0;
    fit::Mesg mesg_;
    // The field numbers mesg_ holds, so that building it needs no search.
    std::array<std::uint64_t, 4> present_{};
    std::uint8_t localMesgIndex_ = 0;
    std::array<Local, NumLocalMesgs> locals_;
    std::uint8_t fieldCount_ = 0;
    std::uint8_t fieldIndex_ = 0;
    std::uint8_t fieldDataIndex_ = 0;
    std::uint8_t fieldBytesLeft_ = 0;
    std::uint8_t devFieldNum_ = 0;
    std::uint8_t devFieldSize_ = 0;
    std::array<std::uint8_t, 255> fieldData_{};
    std::uint8_t lastTimeOffset_ = 0;
    std::uint32_t timestamp_ = 0;
    FitAccumulator accumulator_;
    std::istream* stream_ = nullptr;
    fit::MesgListener* mesgListener_ = nullptr;
    fit::MesgDefinitionListener* definitionListener_ = nullptr;
    fit::DeveloperFieldDescriptionListener* descriptionListener_ = nullptr;
    std::string headerError_;
    // Structure and CRC only: no messages are built (the whole-file check).
    bool checkOnly_ = false;
    std::uint32_t recordBytesLeft_ = 0;
    std::uint64_t currentByteOffset_ = 0;

    // The developers and descriptions a file announced, shared read-only with
    // every definition that uses them. A description map exists for an index
    // once its developer_data_id came.
    using Descriptions = std::unordered_map<std::uint8_t, std::shared_ptr<const fit::FieldDescription>>;
    std::unordered_map<std::uint8_t, std::shared_ptr<const fit::DeveloperDataId>> developers_;
    std::unordered_map<std::uint8_t, Descriptions> descriptions_;

    std::size_t byteIndex_ = 0;
    std::size_t bytesRead_ = 0;
    // Big enough that nearly every record lies wholly inside it and is
    // decoded in one step.
    std::vector<char> buffer_;
};
