/*
 * Opens a terminal device in raw mode and moves bytes through it with bounded waits. The
 * descriptor is non-blocking throughout: Read waits in poll before it reads, while Write writes
 * first and polls only when the driver takes no more. Open stores the descriptor only after the
 * settings and the rate were accepted, so an open port is a configured one. Failures leave their
 * cause in lastErrno_, which a later success of Read or Write does not clear.
 */
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The arbitrary-rate ioctls cannot share a file with <termios.h>.
bool SetArbitrarySerialRate(int fd, unsigned baud);
unsigned GetSerialOutputRate(int fd);

namespace {

struct RateCode {
    unsigned baud;
    speed_t code;
};

// Rates found here are set through termios; others, such as 250000, go to SetArbitrarySerialRate.
constexpr RateCode kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

bool FindRateCode(unsigned baud, speed_t& code)
{
    for (const RateCode& rate : kRates) {
        if (rate.baud == baud) {
            code = rate.code;
            return true;
        }
    }
    return false;
}

} // namespace

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(const std::string& path, unsigned baud)
{
    Close();
    lastErrno_ = 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastErrno_ = errno;
        return false;
    }
    // The cause is saved before ::close, which may change errno.
    auto fail = [&] {
        lastErrno_ = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return false;
    };
    termios settings{};
    if (baud == 0 || tcgetattr(fd, &settings) != 0)
        return fail();
    cfmakeraw(&settings);
    // Clears the old character size, parity, second stop bit and hardware flow control; CLOCAL
    // then ignores the modem lines and CREAD turns the receiver on.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Reads never block here: waiting is done by poll with the caller's time-out.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    speed_t code = B0;
    const bool standard = FindRateCode(baud, code);
    if (standard && (cfsetispeed(&settings, code) != 0 || cfsetospeed(&settings, code) != 0))
        return fail();
    errno = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return fail();
    // Must come after tcsetattr: the call reads the driver's settings back and changes only the
    // rate, so the raw mode just set is kept.
    if (!standard && !SetArbitrarySerialRate(fd, baud))
        return fail();
    fd_ = fd;
    return true;
}

void SerialPort::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ssize_t SerialPort::Read(char* buffer, std::size_t size, int timeoutMs)
{
    if (fd_ < 0) {
        lastErrno_ = EBADF;
        return -1;
    }
    for (;;) {
        pollfd wait{fd_, POLLIN, 0};
        // A negative time-out would make poll wait without limit, so it counts as 0, a mere check.
        const int ready = ::poll(&wait, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;  // a signal does not end the wait early; the time-out bounds it again
            lastErrno_ = errno;
            return -1;
        }
        if (ready == 0)
            return 0;
        const ssize_t got = ::read(fd_, buffer, size);
        if (got > 0)
            return got;
        // Another reader may have taken the input, or a signal came in; the wait starts again with
        // the full time-out.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Readable but nothing to read: the other side has gone.
        lastErrno_ = got < 0 ? errno : EIO;
        return -1;
    }
}

bool SerialPort::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd wait{fd_, POLLOUT, 0};
                // The output buffer is full. Each such wait lasts at most a second, and running
                // out of it fails the write, possibly after part of the data went out.
                if (::poll(&wait, 1, 1000) <= 0) {
                    // A time-out of poll sets no errno, so the EAGAIN of the write is still there.
                    lastErrno_ = errno != 0 ? errno : EAGAIN;
                    return false;
                }
                continue;
            }
            lastErrno_ = errno;
            return false;
        }
        // The driver may take only a part: of 100 bytes with 60 taken, the next round sends the
        // other 40.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

unsigned SerialPort::GetRate(int fd)
{
    return GetSerialOutputRate(fd);
}
