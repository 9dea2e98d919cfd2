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
// process holds it. A name that cannot be held for another cause is let go:
// the display runs as before.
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
    if (::listen(listener, 8) == 0)
        g_unix_fd_add_full(G_PRIORITY_LOW, listener, G_IO_IN, &Answer, nullptr, nullptr);
    return true;
}

long long MsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
}

// The display holding `name`, as far as it can be learnt within kAskMs:
// its process (from the kernel) and its working directory (its answer).
std::string Holder(const std::string& name)
{
    const auto start = std::chrono::steady_clock::now();
    sockaddr_un address;
    const socklen_t length = Address(name, address);
    while (MsSince(start) < kAskMs) {
        const int link = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (link < 0)
            break;
        if (::connect(link, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            // Held a moment before it listens, or too many asking at once.
            ::close(link);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        ucred peer = {};
        socklen_t size = sizeof peer;
        const long pid = ::getsockopt(link, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.pid : 0;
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
        const std::size_t end = folder.find('\n');
        const std::string process = pid > 0 ? "process " + std::to_string(pid) : "its process not known here";
        return end == std::string::npos ? process + ", its working directory not said"
                                        : process + ", working directory " + folder.substr(0, end);
    }
    return "it does not say which";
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

std::string HoldDeviceAndKeypad(bool deviceReachable, bool& another)
{
    another = false;
    answer = WorkingFolder();
    std::string identity, shown;
    if (deviceReachable && reg_shared_device(identity, shown) && !Hold(HeldName("mvb", identity))) {
        another = true;
        return "MVB device " + shown + ": another display drives it (" + Holder(HeldName("mvb", identity)) +
               "): end that display first, or set CABDISPLAY_MVB to a device of this display's own";
    }
    const char* keypad = KeypadLinePath();
    if (KeypadIdentity(keypad, identity) && !Hold(HeldName("keypad", identity))) {
        another = true;
        return std::string(keypad) + ": another display reads this keypad line (" +
               Holder(HeldName("keypad", identity)) +
               "): end that display first, or set CABDISPLAY_KEYPAD to a keypad line of this display's own";
    }
    return "";
}

}  // namespace devicehold
