// Preloaded into the display by the long-log tests (LD_PRELOAD), never part
// of the program: a slow USB stick, and a record of the display's syncs.
//   CABTEST_SLOW_FOLDER=<folder> CABTEST_SLOW_BYTES_PER_SECOND=<n>
//       every write into a file below the folder first sleeps as long as a
//       stick writing n bytes a second would take for it;
//   CABTEST_SYNC_RECORD=<file>
//       every fsync and fdatasync adds "<call> <path> <size>" to the file:
//       what was synced, and how long the file was then;
//   CABTEST_SLOW_READ_FILE=<file> CABTEST_SLOW_READ_BYTES_PER_SECOND=<n>
//       every read(2) and pread(2) of that file first sleeps as long as a
//       disk reading n bytes a second would take for it (a long log out of
//       the page cache, a slow card);
//   CABTEST_READ_ERROR_FROM=<offset> (with CABTEST_SLOW_READ_FILE)
//       a read of that file's bytes from the offset on fails with EIO (a
//       disk that cannot read part of it; appends still go).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Settings {
    std::string slowFolder;
    double bytesPerSecond = 0;
    std::string record;
    std::string slowRead;
    double readBytesPerSecond = 0;
    long long readErrorFrom = -1;
};

const Settings& TheSettings()
{
    static const Settings settings = [] {
        Settings s;
        if (const char* folder = std::getenv("CABTEST_SLOW_FOLDER")) s.slowFolder = folder;
        if (const char* rate = std::getenv("CABTEST_SLOW_BYTES_PER_SECOND")) s.bytesPerSecond = std::atof(rate);
        if (const char* record = std::getenv("CABTEST_SYNC_RECORD")) s.record = record;
        if (const char* file = std::getenv("CABTEST_SLOW_READ_FILE")) s.slowRead = file;
        if (const char* rate = std::getenv("CABTEST_SLOW_READ_BYTES_PER_SECOND")) s.readBytesPerSecond = std::atof(rate);
        if (const char* from = std::getenv("CABTEST_READ_ERROR_FROM")) s.readErrorFrom = std::atoll(from);
        return s;
    }();
    return settings;
}

// The path an open descriptor names ("" when it names none).
std::string PathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

void Sleep(double seconds)
{
    timespec left{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void Record(const char* call, int fd)
{
    const Settings& settings = TheSettings();
    if (settings.record.empty()) return;
    const int saved = errno;
    struct stat st {};
    ::fstat(fd, &st);
    char line[4200];
    const int n = std::snprintf(line, sizeof line, "%s %s %lld\n", call, PathOf(fd).c_str(),
                                static_cast<long long>(st.st_size));
    const int out = ::open(settings.record.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out >= 0 && n > 0) {
        if (::syscall(SYS_write, out, line, static_cast<std::size_t>(n)) < 0) {
            // the record is the test's; nothing more to do
        }
        ::close(out);
    }
    errno = saved;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write next = Next<Write>("write");
    const Settings& settings = TheSettings();
    if (!settings.slowFolder.empty() && settings.bytesPerSecond > 0) {
        const std::string path = PathOf(fd);
        if (path.compare(0, settings.slowFolder.size() + 1, settings.slowFolder + "/") == 0)
            Sleep(static_cast<double>(size) / settings.bytesPerSecond);
    }
    return next(fd, data, size);
}

namespace {

// A read of `size` bytes of the chosen file at `offset`: slowed, and false
// where it reaches the bytes that cannot be read.
bool ReadOfChosen(int fd, size_t size, long long offset)
{
    const Settings& settings = TheSettings();
    if (settings.slowRead.empty() || PathOf(fd) != settings.slowRead) return true;
    if (settings.readBytesPerSecond > 0) Sleep(static_cast<double>(size) / settings.readBytesPerSecond);
    if (settings.readErrorFrom >= 0 && offset + static_cast<long long>(size) > settings.readErrorFrom) {
        errno = EIO;
        return false;
    }
    return true;
}

bool Chosen() { return !TheSettings().slowRead.empty(); }

}  // namespace

extern "C" ssize_t read(int fd, void* data, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = Next<Read>("read");
    if (Chosen() && !ReadOfChosen(fd, size, static_cast<long long>(::lseek(fd, 0, SEEK_CUR)))) return -1;
    return next(fd, data, size);
}

// pread under the C library's own names (the headers may name it pread64):
// pread's offset is that of a long, pread64's 64 bits wide.
extern "C" ssize_t cabtest_pread(int fd, void* data, size_t size, long offset) __asm__("pread");
extern "C" ssize_t cabtest_pread64(int fd, void* data, size_t size, long long offset) __asm__("pread64");

extern "C" ssize_t cabtest_pread(int fd, void* data, size_t size, long offset)
{
    using Pread = ssize_t (*)(int, void*, size_t, long);
    static const Pread next = Next<Pread>("pread");
    if (Chosen() && !ReadOfChosen(fd, size, offset)) return -1;
    return next(fd, data, size, offset);
}

extern "C" ssize_t cabtest_pread64(int fd, void* data, size_t size, long long offset)
{
    using Pread = ssize_t (*)(int, void*, size_t, long long);
    static const Pread next = Next<Pread>("pread64");
    if (Chosen() && !ReadOfChosen(fd, size, offset)) return -1;
    return next(fd, data, size, offset);
}

extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static const Sync next = Next<Sync>("fsync");
    Record("fsync", fd);
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    using Sync = int (*)(int);
    static const Sync next = Next<Sync>("fdatasync");
    Record("fdatasync", fd);
    return next(fd);
}
