// The arbitrary-rate settings of Linux terminals (termios2 with BOTHER):
// their structure and ioctls come from the kernel's headers, which clash
// with the C library's <termios.h>, so they live in a file of their own.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetArbitrarySerialRate(int fd, unsigned baud)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

unsigned GetSerialOutputRate(int fd)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return settings.c_ospeed;
}
