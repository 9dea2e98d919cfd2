// The keypad's serial line: opened once at start (bringing the bus up on the
// way), read without waiting at the end of every bus poll, opened again when
// it is lost. Key bytes wait in order until the decode tick hands them on.
#include "KeypadLine.h"

#include "MvbApp.h"
#include "PortTable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long long MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int fd = -1;
struct termios newtio;
unsigned char bufkey[255];
unsigned char KeySelected = 0;
long long (*keypad_clock_ms)() = &MonotonicMs;

namespace {

// The key bytes behind KeySelected, oldest first, in a ring.
unsigned char waiting[keypad_queue_size - 1];
int waitingFirst = 0, waitingCount = 0;

std::string linePath;        // the line Cmain opened
bool lineLost = false;       // it was lost and is not open again yet
long long nextOpenAt = 0;    // keypad clock: the next try to open it again

const char kVariable[] = "CABDISPLAY_KEYPAD";
const char kDefaultLine[] = "/dev/ttyS1";

// Opens the line without blocking (whatever the path names, a FIFO without a
// writer or a plain file, a read returns at once); -1 when it cannot be. A
// terminal is the display's alone while it has it open: no other program
// opens it then and takes key bytes from it (but one with the right to
// administer the machine).
int OpenLine(const char* path)
{
    const int line = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line >= 0 && ::isatty(line) == 1)
        ::ioctl(line, TIOCEXCL);
    return line;
}

// A terminal gets the line settings, after its unread bytes are discarded.
void ApplySettings(int line, const char* path)
{
    ::tcflush(line, TCIFLUSH);
    if (::tcsetattr(line, TCSANOW, &newtio) != 0)
        std::printf("%s: line settings not applied: %s\n", path, std::strerror(errno));
}

// The read took no more bytes than the queue has room for.
void Queue(const unsigned char* bytes, long count)
{
    for (long i = 0; i < count; ++i) {
        const unsigned char key = bytes[i];
        if (key == 0)
            continue;  // no key
        if (KeySelected == 0)
            KeySelected = key;
        else if (waitingCount < keypad_queue_size - 1)
            waiting[(waitingFirst + waitingCount++) % (keypad_queue_size - 1)] = key;
    }
}

// The other side of a terminal or pipe has gone: it reads as the end of the
// data, as a terminal with nothing waiting does too, so the line is asked.
bool HungUp(int line)
{
    pollfd p = {line, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void LoseLine(const char* reason)
{
    // Others may open the line again (the display too, once it is back).
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
    lineLost = true;
    nextOpenAt = keypad_clock_ms() + keypad_reopen_ms;
    std::printf("%s: keypad line lost (%s): opened again every %ld s\n", linePath.c_str(), reason,
                keypad_reopen_ms / 1000);
    std::fflush(stdout);
}

void OpenAgain()
{
    const long long now = keypad_clock_ms();
    if (now < nextOpenAt)
        return;
    nextOpenAt = now + keypad_reopen_ms;
    const int line = OpenLine(linePath.c_str());
    if (line < 0)
        return;
    if (::isatty(line) == 1)
        ApplySettings(line, linePath.c_str());
    fd = line;
    lineLost = false;
    std::printf("%s: keypad line open again\n", linePath.c_str());
    std::fflush(stdout);
}

}  // namespace

const char* KeypadLinePath()
{
    const char* path = std::getenv(kVariable);
    return (path && *path) ? path : kDefaultLine;
}

std::string KeypadLineMend(const char* path, int error)
{
    const std::string line = std::string(path) + ": ";
    const std::string reason = std::strerror(error);
    const std::string setIt =
        std::string("set ") + kVariable + " to the keypad's serial line (the default is " + kDefaultLine + ")";
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return line + "no keypad line there (" + reason + "): " + setIt;
    case EACCES:
    case EPERM: {
        struct stat entry;
        const group* owners = ::stat(path, &entry) == 0 ? ::getgrgid(entry.st_gid) : nullptr;
        const std::string group = owners ? std::string("\"") + owners->gr_name + "\"" : "of the device";
        return line + "the keypad line may not be opened by this user (" + reason + "): add the user to the group " +
               group + ", or give the line to the user by a udev rule";
    }
    case EISDIR:
        return line + "a folder, not a keypad line: " + setIt;
    case ENXIO:
    case ENODEV:
    case EIO:
        // /dev/tty without a controlling terminal, a serial port without its hardware.
        return line + "a terminal that cannot be opened (" + reason + "): " + setIt + ", one with the keypad behind it";
    case EBUSY:
        return line + "another program has the keypad line for itself alone (" + reason +
               "): end it (a display that was killed leaves the line so while another program, such as mvbsim, "
               "keeps it open)";
    default:
        return line + "the keypad line cannot be opened (" + reason + "): " + setIt;
    }
}

int Cmain()
{
    linePath = KeypadLinePath();
    const char* path = linePath.c_str();
    lineLost = false;
    DropPendingKeys();
    fd = OpenLine(path);
    if (fd < 0) {
        const int error = errno;
        std::fprintf(stderr, "%s\n", KeypadLineMend(path, error).c_str());
        errno = error;
        std::perror(path);
        std::exit(-1);
    }
    const bool terminal = ::isatty(fd) == 1;
    if (terminal)
        ::tcgetattr(fd, &newtio);
    std::memset(&newtio, 0, sizeof newtio);
    newtio.c_cflag = B4800 | CS8 | CREAD | CLOCAL | CRTSCTS;
    newtio.c_iflag = IGNPAR;
    init_mvb_app();
    if (terminal)
        ApplySettings(fd, path);
    else
        std::printf("%s: not a terminal, read without line settings\n", path);
    std::fflush(stdout);
    MVB_Init_list();
    mvb_poll_reset();  // the poll starts from what the start-up left
    return 0;
}

namespace {

// Key bytes the queue can take now, KeySelected included.
std::size_t Room()
{
    return static_cast<std::size_t>((KeySelected == 0 ? 1 : 0) + (keypad_queue_size - 1 - waitingCount));
}

}  // namespace

void ReadKeypadLine()
{
    if (fd < 0) {
        if (lineLost)
            OpenAgain();
        return;
    }
    // Only as many bytes as the queue has room for: the rest wait in the line.
    const std::size_t room = std::min(Room(), sizeof bufkey);
    if (room == 0)
        return;
    const ssize_t count = ::read(fd, bufkey, room);
    if (count > 0) {
        Queue(bufkey, count);
    } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        LoseLine(std::strerror(errno));
    } else if (count == 0 && HungUp(fd)) {
        LoseLine("closed by the other side");
    }
}

void CloseKeypadLine()
{
    if (fd < 0)
        return;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
}

unsigned char TakeKeySelected()
{
    const unsigned char key = KeySelected;
    if (waitingCount > 0) {
        KeySelected = waiting[waitingFirst];
        waitingFirst = (waitingFirst + 1) % (keypad_queue_size - 1);
        --waitingCount;
    } else {
        KeySelected = 0;
    }
    return key;
}

void DropPendingKeys()
{
    KeySelected = 0;
    waitingFirst = waitingCount = 0;
}
