#include "FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/random.h>

namespace fileio {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Outcome Failure(int error) { return Outcome{Refusal::Failed, error != 0 ? error : EIO, 0}; }

// The blocks of a copy.
constexpr std::size_t kCopyChunk = 64 * 1024;

// True when the file is empty or its last byte is a line feed.
bool EndsWithLineFeed(int fd, off_t size)
{
    if (size == 0) return true;
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

// Opens the regular file for the append: the one that was looked at, or a
// new one when there was none. A name that changes kind between the look
// and the open is looked at once more.
Outcome OpenForAppend(const std::string& path, Descriptor& fd, Appended& done)
{
    const int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0) {
            const Refusal kind = RefusalForKind(named.st_mode);
            if (kind != Refusal::None) return Outcome::Because(kind);
            fd.Reset(::open(path.c_str(), flags));
            if (!fd.open() && errno == ENOENT) continue;
            if (!fd.open()) return Outcome::FromErrno(errno);
            if (::fstat(fd.get(), &done.before) != 0) return Failure(errno);
            if (!S_ISREG(done.before.st_mode) || !SameFile(named, done.before)) return Outcome::Because(Refusal::Swapped);
            return Outcome();
        }
        if (errno != ENOENT) return Outcome::FromErrno(errno);
        fd.Reset(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644));
        if (!fd.open() && errno == EEXIST) continue;
        if (!fd.open()) return Outcome::FromErrno(errno);
        if (::fstat(fd.get(), &done.before) != 0) return Failure(errno);
        done.created = true;
        return Outcome();
    }
    return Outcome::Because(Refusal::Swapped);
}

// Cuts the file back after a close that reported a lost write: opened
// again the same careful way, and only when it is still that file.
void CutBack(const std::string& path, const struct stat& file)
{
    struct stat named {}, opened {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || !SameFile(named, file)) return;
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.open() && ::fstat(fd.get(), &opened) == 0 && SameFile(opened, file) &&
        ::ftruncate(fd.get(), file.st_size) != 0) {
        // nothing more can be done
    }
}

// Removes the file at `path` when it is still that file.
void RemoveIfStill(const std::string& path, const struct stat& file)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && SameFile(named, file))
        ::unlink(path.c_str());
}

// Syncs the folder, whose entries then survive a power cut (a file system
// that cannot sync a folder says so with EINVAL; that is accepted).
Outcome SyncFolder(const std::string& path)
{
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!folder.open()) return Failure(errno);
    if (::fsync(folder.get()) != 0 && errno != EINVAL) return Failure(errno);
    return Outcome();
}

// 16 hexadecimal digits nobody can foretell.
std::string RandomSuffix()
{
    static std::atomic<unsigned long> counter{0};  // the copy's thread names files too
    unsigned long long value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // Without the kernel's random numbers: time, process and a counter.
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        value = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^ static_cast<unsigned long long>(now.tv_sec) ^
                (static_cast<unsigned long long>(::getpid()) << 40) ^
                (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ull);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string suffix(16, '0');
    for (char& digit : suffix) {
        digit = kHex[value & 0xF];
        value >>= 4;
    }
    return suffix;
}

// A new file in the folder that did not exist before: never an existing
// file, link or pipe. Its name goes to `temporary`.
int CreateTemporary(int folder, const std::string& name, std::string& temporary)
{
    const int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = "." + name + "." + RandomSuffix();
        const int fd = ::openat(folder, temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsSuffixCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.'; }

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size, WriteFunction write)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// The append of AppendRow and AppendIfStill: to the file that `open` gives.
// On a failure the file is cut back to its size before only where bytes of
// the append reached it (a write that took nothing leaves the file and its
// times as they were: nothing of it changed); `appended` then tells the
// file before and after.
Outcome AppendTo(const std::string& path, const std::string& row, const std::function<Outcome(Descriptor&, Appended&)>& open,
                 Appended* appended, WriteFunction write)
{
    Appended done;
    Descriptor fd;
    const Outcome opened = open(fd, done);
    if (!opened.ok()) return opened;
    if (done.created) {
        // The new name lives in the folder: on the disk before any row is.
        const Outcome synced = SyncFolder(FolderOf(path));
        if (!synced.ok()) {
            fd.Close();
            RemoveIfStill(path, done.before);
            return synced;
        }
    }
    done.lineFeedAdded = !EndsWithLineFeed(fd.get(), done.before.st_size);
    const std::string bytes = done.lineFeedAdded ? "\n" + row : row;
    errno = 0;
    if (!WriteAll(fd.get(), bytes.data(), bytes.size(), write) || (::fdatasync(fd.get()) != 0 && errno != EINVAL)) {
        const int error = errno;
        struct stat now {};
        if ((::fstat(fd.get(), &now) != 0 || now.st_size != done.before.st_size) &&
            ::ftruncate(fd.get(), done.before.st_size) != 0) {
            // nothing more can be done
        }
        if (::fstat(fd.get(), &done.after) != 0) done.after = done.before;
        if (appended) *appended = done;
        return Failure(error);
    }
    if (::fstat(fd.get(), &done.after) != 0) done.after = done.before;
    if (!fd.Close()) {
        const int error = errno;
        CutBack(path, done.before);
        if (appended) *appended = done;
        return Failure(error);
    }
    if (appended) *appended = done;
    return Outcome();
}

}  // namespace

Outcome AppendRow(const std::string& path, const std::string& row, Appended* appended, WriteFunction write)
{
    return AppendTo(path, row, [&path](Descriptor& fd, Appended& done) { return OpenForAppend(path, fd, done); },
                    appended, write);
}

Outcome AppendIfStill(const std::string& path, const std::string& bytes, const struct stat& expected,
                      Appended* appended, WriteFunction write)
{
    return AppendTo(path, bytes, [&](Descriptor& fd, Appended& done) {
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0) return Outcome::FromErrno(errno);
        const Refusal kind = RefusalForKind(named.st_mode);
        if (kind != Refusal::None) return Outcome::Because(kind);
        fd.Reset(::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.open()) return Outcome::FromErrno(errno);
        if (::fstat(fd.get(), &done.before) != 0) return Failure(errno);
        if (!S_ISREG(done.before.st_mode) || !SameFile(named, done.before) || !SameFile(done.before, expected) ||
            done.before.st_size != expected.st_size)
            return Outcome::Because(Refusal::Swapped);
        return Outcome();
    }, appended, write);
}

namespace {

// A long copy sends each few megabytes to the disk as it goes, and waits
// for the step before: the unwritten pages of the copy stay few, so a log
// of any size never fills the memory with them, nor holds every other
// writer of the machine behind them, and the last sync is short. Where the
// file system cannot, the sync at the end still does it all.
class WriteBehind {
public:
    explicit WriteBehind(int fd) : fd_(fd) {}
    // The file holds its bytes up to `end`.
    void Wrote(std::uint64_t end)
    {
        if (end - started_ < kStep) return;
        Range(started_, end, SYNC_FILE_RANGE_WRITE);
        Range(waited_, started_, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        waited_ = started_;
        started_ = end;
    }

private:
    static constexpr std::uint64_t kStep = 4u << 20;
    void Range(std::uint64_t from, std::uint64_t to, unsigned flags) const
    {
        if (to > from &&
            ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from), flags) != 0) {
            // the sync at the end reports what fails
        }
    }
    int fd_;
    std::uint64_t waited_ = 0, started_ = 0;
};

}  // namespace

Outcome Replace(int folder, const std::string& name, const FillFunction& fill)
{
    std::string temporary;
    Descriptor file(CreateTemporary(folder, name, temporary));
    if (!file.open()) return Outcome::FromErrno(errno);
    errno = 0;
    bool written = fill(file.get()) && ::fsync(file.get()) == 0;
    int error = errno;
    if (!file.Close() && written) {
        written = false;
        error = errno;
    }
    if (written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return Failure(error);
    }
    // The rename lives in the folder: until the folder reaches the disk a
    // power cut can bring the old file back.
    if (::fsync(folder) != 0 && errno != EINVAL) return Failure(errno);
    return Outcome();
}

Outcome Replace(int folder, const std::string& name, const char* data, std::size_t size, WriteFunction write)
{
    return Replace(folder, name, [&](int fd) { return WriteAll(fd, data, size, write); });
}

Outcome Replace(int folder, const std::string& name, const Reader& source, WriteFunction write,
                const GoOnFunction& goOn)
{
    const std::uint64_t size = static_cast<std::uint64_t>(source.Opened().st_size);
    return Replace(folder, name, [&](int fd) {
        std::vector<char> buffer(kCopyChunk);
        WriteBehind behind(fd);
        for (std::uint64_t at = 0; at < size;) {
            if (goOn && !goOn()) {
                errno = ECANCELED;
                return false;
            }
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
            const ssize_t n = ::pread(source.fd(), buffer.data(), want, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;  // shorter now: what it still holds
            if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(n), write)) return false;
            at += static_cast<std::uint64_t>(n);
            behind.Wrote(at);
        }
        return true;
    });
}

Outcome Replace(const std::string& path, const char* data, std::size_t size)
{
    Descriptor folder;
    const Outcome opened = OpenFolder(FolderOf(path), folder, true);
    if (!opened.ok()) return opened;
    return Replace(folder.get(), NameOf(path), data, size);
}

bool IsOwnTemporary(const std::string& entry, const std::string& name)
{
    if (entry == name + ".tmp") return true;
    const std::string start = "." + name + ".";
    if (entry.size() <= start.size() || entry.compare(0, start.size(), start) != 0) return false;
    for (std::size_t i = start.size(); i < entry.size(); ++i)
        if (!IsSuffixCharacter(entry[i])) return false;
    return true;
}

std::size_t RemoveLeftovers(int folder, const std::string& name, std::size_t entryLimit)
{
    std::vector<std::string> names;
    ListFolder(folder, entryLimit, names);  // with too many entries: the first ones
    std::size_t removed = 0;
    for (const std::string& entry : names)
        if (IsOwnTemporary(entry, name) && ::unlinkat(folder, entry.c_str(), 0) == 0) ++removed;
    return removed;
}

}  // namespace fileio
