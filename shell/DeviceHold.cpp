#include "DeviceHold.h"

#include "KeypadLine.h"
#include "RegisterAccess.h"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace devicehold {

namespace {

// How long a display asks the one holding a thing who it is.
const int kAskMs = 2000;

// This display's working directory, as it answers.
std::string answer;

std::string WorkingFolder()
{
    char* cwd = ::getcwd(nullptr, 0);
    const std::string folder = cwd ? cwd : ".";
    std::free(cwd);
    return folder;
}

socklen_t Address(const std::string& name, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A leading zero byte: the abstract space, no file.
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// One display asks: it gets the working directory, and the link is closed.
gboolean Answer(gint listener, GIOCondition, gpointer)
{
    const int asker = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (asker >= 0) {
        const std::string line = answer + "\n";
        (void)::send(asker, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::close(asker);
    }
    return G_SOURCE_CONTINUE;
}

// Holds `name` for the program's life: true once held, false when another
// process holds it. A name that cannot be held for another cause is let go
// (a name bound without listening would look to the next display like a
// name held by something else): the display runs as before.
bool Hold(const std::string& name)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return true;
    sockaddr_un address;
    const socklen_t length = Address(name, address);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(listener);
        return error != EADDRINUSE;
    }
    if (::listen(listener, 8) != 0) {
        ::close(listener);
        return true;
    }
    g_unix_fd_add_full(G_PRIORITY_LOW, listener, G_IO_IN, &Answer, nullptr, nullptr);
    return true;
}

long long MsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
}

// The effective user of a running process, as its status says; -1 when it
// cannot be read.
long EffectiveUser(const std::string& process)
{
    std::FILE* status = std::fopen((process + "/status").c_str(), "re");
    if (!status)
        return -1;
    char line[256];
    long real = -1, effective = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Uid: %ld %ld", &real, &effective) == 2)
            break;
    std::fclose(status);
    return effective;
}

// Whether the process runs this very program (the same file, where this
// display may look), as the user the kernel named: a process id ended and
// used again by a display does not speak for what held the name before.
bool RunsThisProgram(pid_t pid, uid_t user)
{
    if (pid <= 0 || pid == ::getpid())
        return false;
    const std::string process = "/proc/" + std::to_string(pid);
    struct stat self, other;
    if (::stat("/proc/self/exe", &self) != 0 || ::stat((process + "/exe").c_str(), &other) != 0 ||
        self.st_dev != other.st_dev || self.st_ino != other.st_ino)
        return false;
    return EffectiveUser(process) == static_cast<long>(user);
}

// Whether the holder the kernel names may be a display of this cab: one of
// this display's own user, of the superuser, or running this very program
// (a user of the cab's group). Any other local user can bind the names too:
// a holder of theirs is not obeyed.
bool MayBeADisplay(const ucred& holder)
{
    return holder.uid == ::geteuid() || holder.uid == 0 || RunsThisProgram(holder.pid, holder.uid);
}

// One thing a display holds, as its lines name it.
struct Thing {
    std::string name;     // held under this name
    std::string subject;  // the line's start: "MVB device sim:/x", "/dev/ttyS1"
    std::string heldBy;   // before "held by ...": "", "keypad line "
    std::string another;  // a display holds it: what that display does
    std::string mend;     // ... and how to start this one
};

// What came of holding one thing: "" held; else the line, and whether a
// display holds it (the program then ends).
std::string Take(const Thing& thing, bool& display)
{
    display = false;
    const auto start = std::chrono::steady_clock::now();
    sockaddr_un address;
    const socklen_t length = Address(thing.name, address);
    while (MsSince(start) < kAskMs) {
        if (Hold(thing.name))
            return "";
        const int link = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (link < 0)
            break;
        if (::connect(link, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            // Bound a moment before it listens, too many asking at once, or
            // bound by something that never listens.
            ::close(link);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // The kernel took the connection: it names the process that listens.
        ucred holder = {};
        socklen_t size = sizeof holder;
        const bool named = ::getsockopt(link, SOL_SOCKET, SO_PEERCRED, &holder, &size) == 0;
        if (!named || !MayBeADisplay(holder)) {
            ::close(link);
            const std::string process = named && holder.pid > 0 ? "process " + std::to_string(holder.pid) : "a process";
            return thing.subject + ": " + thing.heldBy + "held by " + process +
                   (named ? " of user " + std::to_string(holder.uid) : " of a user not known") +
                   ", not a display of this cab: not obeyed; the display runs without holding it, so a second "
                   "display on it would not be stopped: end that process";
        }
        std::string folder;
        char bytes[4096];
        while (folder.find('\n') == std::string::npos && MsSince(start) < kAskMs) {
            pollfd wait = {link, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(kAskMs - MsSince(start))) <= 0)
                break;
            const ssize_t got = ::recv(link, bytes, sizeof bytes, 0);
            if (got <= 0)
                break;
            folder.append(bytes, static_cast<std::size_t>(got));
        }
        ::close(link);
        display = true;
        const std::size_t end = folder.find('\n');
        const std::string process =
            holder.pid > 0 ? "process " + std::to_string(holder.pid) : "its process not known here";
        const std::string said = end == std::string::npos ? ", its working directory not said"
                                                          : ", working directory " + folder.substr(0, end);
        return thing.subject + ": " + thing.another + " (" + process + said + "): " + thing.mend;
    }
    return thing.subject + ": " + thing.heldBy + "held by a process that accepts no connection within " +
           std::to_string(kAskMs / 1000) + " s, not a display of this cab: not obeyed; the display runs without "
           "holding it, so a second display on it would not be stopped: end the process holding @" + thing.name +
           " (as root, ss -xap names it)";
}

// The keypad line as the machine knows it: the terminal's device numbers
// (whatever name or link leads to it), else the file's. False when the
// path names nothing.
bool KeypadIdentity(const char* path, std::string& identity)
{
    struct stat line;
    if (::stat(path, &line) != 0)
        return false;
    char text[64];
    if (S_ISCHR(line.st_mode))
        std::snprintf(text, sizeof text, "char %u:%u", ::major(line.st_rdev), ::minor(line.st_rdev));
    else
        std::snprintf(text, sizeof text, "file %llu:%llu", static_cast<unsigned long long>(line.st_dev),
                      static_cast<unsigned long long>(line.st_ino));
    identity = text;
    return true;
}

}  // namespace

std::string HeldName(const std::string& kind, const std::string& identity)
{
    // FNV-1a over the identity, 64 bits.
    std::uint64_t digest = 14695981039346656037ull;
    for (unsigned char c : identity) {
        digest ^= c;
        digest *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return "cabdisplay/" + kind + "/" + text;
}

std::vector<std::string> HoldDeviceAndKeypad(bool deviceReachable, bool& another)
{
    another = false;
    answer = WorkingFolder();
    std::vector<Thing> things;
    std::string identity, shown;
    if (deviceReachable && reg_shared_device(identity, shown))
        things.push_back({HeldName("mvb", identity), "MVB device " + shown, "", "another display drives it",
                          "end that display first, or set CABDISPLAY_MVB to a device of this display's own"});
    const char* keypad = KeypadLinePath();
    if (KeypadIdentity(keypad, identity))
        things.push_back({HeldName("keypad", identity), keypad, "keypad line ",
                          "another display reads this keypad line",
                          "end that display first, or set CABDISPLAY_KEYPAD to a keypad line of this display's own"});
    std::vector<std::string> notes;
    for (const Thing& thing : things) {
        const std::string line = Take(thing, another);
        if (another)
            return {line};
        if (!line.empty())
            notes.push_back(line);
    }
    return notes;
}

}  // namespace devicehold
