#pragma once

#include "platform/serial/SerialPort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// One decoded value of a sentence and whether the sentence gave it.
struct NmeaValue {
    double value = 0.0;
    bool valid = false;

    void Set(double v)
    {
        value = v;
        valid = true;
    }
    void Clear() { *this = NmeaValue{}; }
};

// What the RMC and GGA sentences tell.
struct NmeaFixValues {
    NmeaValue timeOfDay;   // seconds since 00:00 UTC, fraction included (RMC, GGA)
    NmeaValue latitude;    // degrees, north positive (RMC, GGA)
    NmeaValue longitude;   // degrees, east positive (RMC, GGA)
    NmeaValue course;      // degrees as given, 0-360 (RMC)
    NmeaValue speed;       // km/h, not negative (RMC, given in knots)
    NmeaValue satellites;  // satellites in use, 0-99 (GGA)
    NmeaValue altitude;    // metres above mean sea level (GGA)
    NmeaValue dateTime;    // whole seconds since 1970-01-01 UTC (RMC, ZDA)

    void Clear() { *this = NmeaFixValues{}; }
};

// Reads NMEA 0183 sentences from a log file, a serial device or bytes in
// memory, checks their framing and checksum and decodes RMC and GGA
// sentences of any talker, and the date of ZDA sentences.
//
// A sentence is "$", a body of at most MaxBody printable characters, "*",
// two hexadecimal digits of the XOR of the body, and a line end: CR LF, LF
// or CR (or the end of the input). Input is read in blocks; a port is waited
// for at most the read time-out at a time. A file or bytes that begin with
// a UTF-16 byte-order mark are read as UTF-16 text, each character outside
// ASCII as a byte no sentence may hold.
class NmeaReader {
public:
    static constexpr std::size_t MaxBody = 511;
    static constexpr std::size_t MaxFields = 127;
    // The most satellites a GGA sentence can name.
    static constexpr unsigned MaxSatellites = 99;

    enum class ReadResult {
        Sentence,     // a well-framed sentence is in the buffer
        BadSentence,  // a framing or checksum fault, or MaxBody bytes without '$'; reading may go on
        End,          // end of the file, time-out or failure of the port, nothing open
    };

    NmeaReader();
    NmeaReader(const NmeaReader&) = delete;
    NmeaReader& operator=(const NmeaReader&) = delete;
    ~NmeaReader();

    // Closes the source and the log, empties the sentence and the values.
    void Close();

    // Opens an existing file for reading.
    bool OpenFile(const wchar_t* path);
    // Serial port n (from 1: the device ResolveSerialPort names) at the rate, 8N1,
    // waiting at most timeoutMs for input. When a log path is given, every
    // sentence read is appended to that file; a log that does not open does
    // not fail the call.
    bool OpenComPort(int port, unsigned baud, int timeoutMs, const wchar_t* logPath = nullptr);
    // The same for a device path (UTF-8).
    bool OpenDevice(const std::string& path, unsigned baud, int timeoutMs, const wchar_t* logPath = nullptr);
    // Reads from a copy of the bytes, as from a file.
    void OpenBytes(std::string_view bytes);

    // The next sentence, as ReadNext; true for a sentence.
    bool ReadSentence(std::string* copy = nullptr);
    // Hunts for and reads the next sentence. A fault ends at the byte that
    // shows it; a '$' that shows it is left for the next read, so the next
    // sentence is never lost. On a sentence with a body, copy (when given)
    // and the log receive it as "$body*cs\r\n" with lower-case digits; any
    // other result leaves copy empty.
    ReadResult ReadNext(std::string* copy = nullptr);

    // Splits the sentence into fields and decodes RMC and GGA into the
    // values. True for an RMC with at least 12 fields or a GGA with at least
    // 15, whatever the fields held; false for any other sentence, and for
    // more than MaxFields fields. From a file every parse starts from
    // cleared values; from a port an RMC keeps the satellites and altitude
    // and a GGA the course and speed of earlier sentences.
    //
    // A ZDA sentence (time, day, month, four-digit year) holds no fix: it
    // answers false, but sets the time of day and, with a valid date, the
    // date and time, as an RMC does; nothing else changes.
    bool ParseSentence();

    // Whether the last sentence read is one of that three-letter type
    // ("WPL", for instance) from any talker, before or after parsing.
    bool IsSentenceType(const char* type) const
    {
        // The address is five characters: a talker that is not 'P', and the type.
        const char* b = body_.data();
        return b[0] != 'P' && b[0] != '\0' && b[0] != ',' && b[1] != '\0' && b[1] != ',' && b[2] == type[0] &&
               b[3] == type[1] && b[4] == type[2] && (b[5] == ',' || b[5] == '\0');
    }

    // How far reading has come: the bytes read before the next one (of
    // UTF-16 text, the characters behind the byte-order mark).
    std::uint64_t Position() const { return passed_ + pos_; }

    // The last-write time of the open file, in UTC; false without a file.
    bool GetFileDate(std::tm& utc) const;

    const NmeaFixValues& GetValues() const { return values_; }
    // The body of the last sentence read (before parsing splits it).
    const char* GetBody() const { return body_.data(); }
    bool IsSerial() const { return serial_; }

private:
    // The next byte; false at the end of the input.
    bool NextByte(unsigned char& c)
    {
        if (pos_ == end_ && !Refill())
            return false;
        c = static_cast<unsigned char>(buffer_[pos_++]);
        return true;
    }
    // Out of line, so that the loops over the bytes stay small.
    [[gnu::noinline]] bool Refill();
    bool ReadFile();
    // Reads the input's first bytes as UTF-16 when they are a byte-order mark.
    void DetectUtf16();
    // The UTF-16 text from begin to the end of the block, each character as
    // a byte from pos_ on, in place; a last half character waits for the
    // next block.
    void NarrowUtf16(std::size_t begin);
    void HandOut(std::string* copy, unsigned checksum);
    void ParseRmc();
    void ParseGga();
    void ParseZda();
    // The time of day of the field, and with it the date and time of the
    // UTC date (year 0: none).
    void TakeTime(const char* field, unsigned year, unsigned month, unsigned day);

    enum class Source { None, File, Port, Bytes };
    enum class Text { Bytes, Utf16Le, Utf16Be };

    Source source_ = Source::None;
    int fd_ = -1;  // of a file
    SerialPort port_;
    int timeoutMs_ = 0;
    std::FILE* log_ = nullptr;
    std::vector<char> buffer_;  // input read ahead; the bytes of OpenBytes
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t passed_ = 0;  // bytes of the blocks before the buffer's
    bool serial_ = false;
    Text text_ = Text::Bytes;
    bool started_ = false;     // the first bytes of a file were read
    int oddByte_ = -1;         // of UTF-16 text: the half of a character read last
    std::array<char, MaxBody + 1> body_{};
    std::array<const char*, MaxFields> fields_{};
    std::size_t fieldCount_ = 0;
    NmeaFixValues values_;
};
