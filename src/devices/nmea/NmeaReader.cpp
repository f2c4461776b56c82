#include "devices/nmea/NmeaReader.h"

#include "devices/nmea/NmeaSentences.h"
#include "filters/core/FilterTime.h"
#include "geo/base/WorldPosition.h"
#include "platform/files/PathBytes.h"
#include "platform/serial/SerialDevices.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Reads of a file and of a port take what is there, up to a block.
constexpr std::size_t kBlockSize = 64 * 1024;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The whole field as one finite decimal number, read without the locale.
bool ParseNumber(const char* field, double& value)
{
    const char* end = field + std::strlen(field);
    if (field == end)
        return false;
    double parsed = 0.0;
    const auto result = std::from_chars(field, end, parsed, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Two digits at text.
bool TwoDigits(const char* text, unsigned& value)
{
    if (!IsDigit(text[0]) || !IsDigit(text[1]))
        return false;
    value = static_cast<unsigned>(text[0] - '0') * 10 + static_cast<unsigned>(text[1] - '0');
    return true;
}

// "hhmmss" with an optional decimal fraction of the second.
bool ParseTimeOfDay(const char* field, unsigned& hours, unsigned& minutes, unsigned& seconds, double& fraction)
{
    if (!TwoDigits(field, hours) || !TwoDigits(field + 2, minutes) || !TwoDigits(field + 4, seconds))
        return false;
    if (hours > 23 || minutes > 59 || seconds > 60)
        return false;
    fraction = 0.0;
    const char* rest = field + 6;
    if (*rest == '\0')
        return true;
    if (*rest != '.')
        return false;
    double scale = 0.1;
    for (++rest; IsDigit(*rest); ++rest, scale /= 10)
        fraction += (*rest - '0') * scale;
    return *rest == '\0';
}

// A day of a month 1-12; February has 29 days.
bool IsDayOfMonth(unsigned day, unsigned month)
{
    static constexpr unsigned DaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth[month - 1];
}

// "ddmmyy": day, month 1-12 and the two-digit year.
bool ParseDate(const char* field, unsigned& day, unsigned& month, unsigned& year)
{
    if (!TwoDigits(field, day) || !TwoDigits(field + 2, month) || !TwoDigits(field + 4, year) || field[6] != '\0')
        return false;
    return IsDayOfMonth(day, month);
}

// The whole field as a number of at most that many digits, one at least.
bool SmallNumber(const char* field, std::size_t digits, unsigned& value)
{
    value = 0;
    std::size_t count = 0;
    for (; IsDigit(*field); ++field, ++count) {
        if (count == digits)
            return false;
        value = value * 10 + static_cast<unsigned>(*field - '0');
    }
    return count > 0 && *field == '\0';
}

// One character of UTF-16 text as a byte: itself within ASCII, else DEL,
// which no sentence holds.
char Utf16Byte(unsigned char first, unsigned char second, bool bigEndian)
{
    const unsigned high = bigEndian ? first : second;
    const unsigned low = bigEndian ? second : first;
    return high == 0 && low < 0x80 ? static_cast<char>(low) : '\x7F';
}

} // namespace

NmeaReader::NmeaReader()
{
    Close();
}

NmeaReader::~NmeaReader()
{
    Close();
}

void NmeaReader::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    port_.Close();
    if (log_) {
        std::fclose(log_);
        log_ = nullptr;
    }
    source_ = Source::None;
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = end_ = 0;
    passed_ = 0;
    text_ = Text::Bytes;
    started_ = false;
    oddByte_ = -1;
    body_[0] = '\0';
    fieldCount_ = 0;
    serial_ = false;
    values_.Clear();
}

bool NmeaReader::OpenFile(const wchar_t* path)
{
    Close();
    if (!path || !*path)
        return false;
    fd_ = ::open(WideToPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        return false;
    struct stat info {};
    // A pipe or device would make a read wait without end.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    source_ = Source::File;
    buffer_.resize(kBlockSize);
    return true;
}

bool NmeaReader::OpenComPort(int port, unsigned baud, int timeoutMs, const wchar_t* logPath)
{
    Close();
    if (port < 1)
        return false;
    const std::string path = ResolveSerialPort(static_cast<unsigned>(port));
    if (path.empty())
        return false;
    return OpenDevice(path, baud, timeoutMs, logPath);
}

bool NmeaReader::OpenDevice(const std::string& path, unsigned baud, int timeoutMs, const wchar_t* logPath)
{
    Close();
    if (!port_.Open(path, baud))
        return false;
    source_ = Source::Port;
    serial_ = true;
    timeoutMs_ = timeoutMs < 0 ? 0 : timeoutMs;
    buffer_.resize(kBlockSize);
    if (logPath && *logPath)
        log_ = std::fopen(WideToPath(logPath).c_str(), "abe");
    return true;
}

void NmeaReader::OpenBytes(std::string_view bytes)
{
    Close();
    source_ = Source::Bytes;
    buffer_.assign(bytes.begin(), bytes.end());
    end_ = buffer_.size();
    DetectUtf16();
}

void NmeaReader::DetectUtf16()
{
    started_ = true;
    if (end_ - pos_ < 2)
        return;
    const auto first = static_cast<unsigned char>(buffer_[pos_]);
    const auto second = static_cast<unsigned char>(buffer_[pos_ + 1]);
    if (first == 0xFF && second == 0xFE)
        text_ = Text::Utf16Le;
    else if (first == 0xFE && second == 0xFF)
        text_ = Text::Utf16Be;
    else
        return;
    // The mark is no text.
    NarrowUtf16(pos_ + 2);
}

void NmeaReader::NarrowUtf16(std::size_t begin)
{
    const bool bigEndian = text_ == Text::Utf16Be;
    const std::size_t units = (end_ - begin) / 2;
    if ((end_ - begin) % 2 != 0)
        oddByte_ = static_cast<unsigned char>(buffer_[end_ - 1]);
    for (std::size_t i = 0; i < units; ++i) {
        buffer_[pos_ + i] = Utf16Byte(static_cast<unsigned char>(buffer_[begin + 2 * i]),
                                      static_cast<unsigned char>(buffer_[begin + 2 * i + 1]), bigEndian);
    }
    end_ = pos_ + units;
}

bool NmeaReader::ReadFile()
{
    for (;;) {
        // Of UTF-16 text, the half character of the last block leads this one.
        std::size_t size = 0;
        if (oddByte_ >= 0) {
            buffer_[size++] = static_cast<char>(oddByte_);
            oddByte_ = -1;
        }
        ssize_t got = 0;
        do {
            got = ::read(fd_, buffer_.data() + size, buffer_.size() - size);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        pos_ = 0;
        end_ = size + static_cast<std::size_t>(got);
        if (!started_)
            DetectUtf16();
        else if (text_ != Text::Bytes)
            NarrowUtf16(0);
        // Only the mark or half a character: read on.
        if (end_ > 0)
            return true;
    }
}

bool NmeaReader::Refill()
{
    passed_ += end_;
    pos_ = end_ = 0;
    ssize_t got = 0;
    switch (source_) {
    case Source::File:
        return ReadFile();
    case Source::Port:
        got = port_.Read(buffer_.data(), buffer_.size(), timeoutMs_);
        break;
    case Source::Bytes:
    case Source::None:
        return false;
    }
    if (got <= 0)
        return false;
    end_ = static_cast<std::size_t>(got);
    return true;
}

bool NmeaReader::ReadSentence(std::string* copy)
{
    return ReadNext(copy) == ReadResult::Sentence;
}

NmeaReader::ReadResult NmeaReader::ReadNext(std::string* copy)
{
    body_[0] = '\0';
    fieldCount_ = 0;
    // A copy never keeps an earlier sentence: only a body is handed out.
    if (copy)
        copy->clear();
    if (source_ == Source::None)
        return ReadResult::End;
    unsigned char c = 0;

    // Hunt for the start.
    for (std::size_t skipped = 0;; ++skipped) {
        if (!NextByte(c))
            return ReadResult::End;
        if (c == '$')
            break;
        if (skipped == MaxBody)
            return ReadResult::BadSentence;
    }

    // The body, up to '*'. A '$' starts the next sentence: it stays unread.
    std::size_t length = 0;
    unsigned checksum = 0;
    for (;;) {
        if (!NextByte(c))
            return ReadResult::End;
        if (c == '*')
            break;
        if (c == '$') {
            --pos_;
            return ReadResult::BadSentence;
        }
        if (c < 0x20 || c == 0x7F || length == MaxBody)
            return ReadResult::BadSentence;
        body_[length++] = static_cast<char>(c);
        checksum ^= c;
    }
    body_[length] = '\0';

    // Two hexadecimal digits and the line end.
    unsigned given = 0;
    for (int digit = 0; digit < 2; ++digit) {
        if (!NextByte(c)) {
            body_[0] = '\0';
            return ReadResult::End;
        }
        const unsigned value = HexDigitValue(c);
        if (value > 15) {
            if (c == '$')
                --pos_;
            body_[0] = '\0';
            return ReadResult::BadSentence;
        }
        given = given * 16 + value;
    }
    if (given != checksum) {
        body_[0] = '\0';
        return ReadResult::BadSentence;
    }
    // The end of the input also ends the last line.
    if (NextByte(c) && c != '\r' && c != '\n') {
        if (c == '$')
            --pos_;
        body_[0] = '\0';
        return ReadResult::BadSentence;
    }
    HandOut(copy, checksum);
    return ReadResult::Sentence;
}

void NmeaReader::HandOut(std::string* copy, unsigned checksum)
{
    if (body_[0] == '\0' || (!copy && !log_))
        return;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(MaxBody + 8);
    text += '$';
    text += body_.data();
    text += '*';
    text += Hex[checksum >> 4];
    text += Hex[checksum & 0xF];
    text += "\r\n";
    if (log_)
        std::fwrite(text.data(), 1, text.size(), log_);
    if (copy)
        *copy = std::move(text);
}

bool NmeaReader::ParseSentence()
{
    if (!serial_)
        values_.Clear();
    fieldCount_ = 0;
    char* p = body_.data();
    fields_[fieldCount_++] = p;
    for (; *p != '\0'; ++p) {
        if (*p != ',')
            continue;
        if (fieldCount_ == MaxFields)
            return false;
        *p = '\0';
        fields_[fieldCount_++] = p + 1;
    }
    // The address is a two-letter talker and the type; a maker's own
    // sentences start with 'P' and are neither RMC nor GGA, whatever
    // their name ends with.
    if (fieldCount_ < 2 || std::strlen(fields_[0]) != 5 || fields_[0][0] == 'P')
        return false;
    const std::string_view type(fields_[0] + 2, 3);
    if (type == "RMC" && fieldCount_ >= 12) {
        ParseRmc();
        return true;
    }
    if (type == "GGA" && fieldCount_ >= 15) {
        ParseGga();
        return true;
    }
    // The time zone fields behind the year say nothing about UTC.
    if (type == "ZDA" && fieldCount_ >= 5)
        ParseZda();
    return false;
}

namespace {

// Four fields: latitude, N or S, longitude, E or W. Both coordinates are
// set, or neither.
void ParsePosition(const char* const* fields, NmeaValue& latitude, NmeaValue& longitude)
{
    double lat = 0.0;
    double lon = 0.0;
    if (!ParseNumber(fields[0], lat) || !ParseNumber(fields[2], lon))
        return;
    const char ns = fields[1][0];
    const char ew = fields[3][0];
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return;
    if (!NmeaToDegrees(lat, lat) || !NmeaToDegrees(lon, lon))
        return;
    if (ns == 'S')
        lat = -lat;
    if (ew == 'W')
        lon = -lon;
    if (!IsWorldPosition(lat, lon))
        return;
    latitude.Set(lat);
    longitude.Set(lon);
}

} // namespace

void NmeaReader::ParseRmc()
{
    if (serial_) {
        values_.timeOfDay.Clear();
        values_.latitude.Clear();
        values_.longitude.Clear();
        values_.course.Clear();
        values_.speed.Clear();
        values_.dateTime.Clear();
    }
    ParsePosition(&fields_[3], values_.latitude, values_.longitude);
    // A speed below 0 or a course outside 0-360 degrees is no reading,
    // whatever the checksum says.
    double number = 0.0;
    if (ParseNumber(fields_[7], number) && number >= 0.0)
        values_.speed.Set(number * 1.852);
    if (ParseNumber(fields_[8], number) && number >= 0.0 && number <= 360.0)
        values_.course.Set(number);
    unsigned day = 0;
    unsigned month = 0;
    unsigned year = 0;
    const bool dated = ParseDate(fields_[9], day, month, year);
    TakeTime(fields_[1], dated ? (year < 70 ? 2000 + year : 1900 + year) : 0, month, day);
}

void NmeaReader::ParseGga()
{
    if (serial_) {
        values_.timeOfDay.Clear();
        values_.latitude.Clear();
        values_.longitude.Clear();
        values_.satellites.Clear();
        values_.altitude.Clear();
        values_.dateTime.Clear();
    }
    TakeTime(fields_[1], 0, 0, 0);
    ParsePosition(&fields_[2], values_.latitude, values_.longitude);
    // The field has two digits; a larger count is no reading.
    const char* count = fields_[7];
    if (IsDigit(*count)) {
        unsigned satellites = 0;
        for (; IsDigit(*count) && satellites <= MaxSatellites; ++count)
            satellites = satellites * 10 + static_cast<unsigned>(*count - '0');
        if (satellites <= MaxSatellites)
            values_.satellites.Set(satellites);
    }
    double altitude = 0.0;
    if (fields_[10][0] == 'M' && ParseNumber(fields_[9], altitude))
        values_.altitude.Set(altitude);
}

void NmeaReader::ParseZda()
{
    if (serial_) {
        values_.timeOfDay.Clear();
        values_.dateTime.Clear();
    }
    // Day and month of one or two digits, a year of four from 1970 on.
    unsigned day = 0;
    unsigned month = 0;
    unsigned year = 0;
    const bool dated = SmallNumber(fields_[2], 2, day) && SmallNumber(fields_[3], 2, month) &&
                       SmallNumber(fields_[4], 4, year) && year >= 1970 && IsDayOfMonth(day, month);
    TakeTime(fields_[1], dated ? year : 0, month, day);
}

void NmeaReader::TakeTime(const char* field, unsigned year, unsigned month, unsigned day)
{
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
    double fraction = 0.0;
    if (!ParseTimeOfDay(field, hours, minutes, seconds, fraction))
        return;
    values_.timeOfDay.Set(hours * 3600.0 + minutes * 60.0 + seconds + fraction);
    if (year == 0)
        return;
    // The fraction of the second is dropped.
    std::tm fields{};
    fields.tm_sec = static_cast<int>(seconds);
    fields.tm_min = static_cast<int>(minutes);
    fields.tm_hour = static_cast<int>(hours);
    fields.tm_mday = static_cast<int>(day);
    fields.tm_mon = static_cast<int>(month) - 1;
    fields.tm_year = static_cast<int>(year) - 1900;
    std::int64_t time = 0;
    if (MakeUtcTime(&time, &fields))
        values_.dateTime.Set(static_cast<double>(time));
}

bool NmeaReader::GetFileDate(std::tm& utc) const
{
    struct stat info {};
    if (source_ != Source::File || ::fstat(fd_, &info) != 0)
        return false;
    const std::int64_t seconds = info.st_mtime;
    return UtcTimeToTm(&utc, &seconds);
}
