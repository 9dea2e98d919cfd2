/*
 * Reads regular files by name, relative to a folder descriptor, and refuses links, folders, pipes,
 * devices, sockets and files larger than a byte limit. Reader::Open looks at the named entry
 * without following links, opens it without blocking, and checks that the open descriptor is the
 * same regular file before any byte is read; each reader below opens through it first. The line
 * readers split bytes at line feeds and pass each line, without its feed, to a callback along with
 * its start offset. They stop when the callback returns false, and they count lines longer than
 * the limit as damaged instead of passing them on.
 */
#include "FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace fileio {

namespace {

// Two stats name the same file when their device and inode match; comparing the name's stat with
// the open descriptor's shows whether the name was swapped between the look and the open.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Bytes asked of each read: the line readers' buffers have this size, and ReadAll grows its string
// by at most this much once past the size seen at open.
constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

// Retries only a read that a signal interrupted; an error (with errno set), end of file as 0, or a
// short count goes back to the caller as it is.
ssize_t ReadSome(int fd, char* data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// The old descriptor is closed first, and the new one is kept only once every check has passed, so
// on any refusal fd_ stays closed.
Outcome Reader::Open(const char* path, std::uint64_t byteLimit, int at)
{
    fd_.Close();
    struct stat named {};
    // Looks at the entry itself relative to `at`, so a symbolic link shows up as a link and is
    // refused by its kind.
    if (::fstatat(at, path, &named, AT_SYMLINK_NOFOLLOW) != 0) return Outcome::FromErrno(errno);
    const Refusal kind = RefusalForKind(named.st_mode);
    if (kind != Refusal::None) return Outcome::Because(kind);
    // Refuses a file that is too large before opening it at all.
    if (static_cast<std::uint64_t>(named.st_size) > byteLimit) return Outcome::Because(Refusal::TooLarge, byteLimit);
    // Neither a link nor a wait: should a pipe or device take the name now,
    // the open returns at once and the check below refuses it.
    Descriptor fd(::openat(at, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.open()) return Outcome::FromErrno(errno);
    if (::fstat(fd.get(), &opened_) != 0) return Outcome::FromErrno(errno);
    // Another kind or another inode under the name since the look means the name was replaced in
    // between.
    if (!S_ISREG(opened_.st_mode) || !SameFile(named, opened_)) return Outcome::Because(Refusal::Swapped);
    // Checked again on the open file, because the same inode may have grown since the look.
    if (static_cast<std::uint64_t>(opened_.st_size) > byteLimit) return Outcome::Because(Refusal::TooLarge, byteLimit);
    fd_.Reset(fd.Release());
    return Outcome();
}

// Reads bytes [from, to) and passes each line to `line` with the file offset where it starts;
// `from` is taken as the start of a line. A stop by the callback ends the read early with an ok
// outcome, while a read error or an offset past limits.bytes ends it with that outcome. The counts
// and the stats before and after go to `read` when it is given.
Outcome ReadLinesBetween(const std::string& path, std::uint64_t from, std::uint64_t to, const LineLimits& limits,
                         const PlacedLineFunction& line, LinesRead* read, int at)
{
    LinesRead seen;
    Reader file;
    Outcome outcome = file.Open(path, limits.bytes, at);
    if (!outcome.ok()) return outcome;
    seen.before = file.Opened();
    // A seek past the end succeeds; the first read then returns 0 and no line is read.
    if (from > 0 && ::lseek(file.fd(), static_cast<off_t>(from), SEEK_SET) < 0) return Outcome::FromErrno(errno);

    std::vector<char> buffer(kReadChunk);
    std::string partial;          // a line that goes on past the bytes read so far
    bool damaged = false;         // ... too long: skipped up to its line feed
    std::uint64_t total = from;   // where the bytes read next lie in the file
    // The offset of the line being gathered; it moves to just past each line feed.
    std::uint64_t lineStart = from;
    // Starts as a line feed, so a read that yields no byte counts as ending in one.
    char last = '\n';
    for (;;) {
        // Never asks past `to`; once total reaches `to`, want is 0 and the loop ends as at end of
        // file. Example: to = 100000 and total = 65536 give want = 34464.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to > total ? to - total : 0));
        const ssize_t n = want == 0 ? 0 : ReadSome(file.fd(), buffer.data(), want);
        if (n < 0) {
            outcome = Outcome::FromErrno(errno);
            break;
        }
        if (n == 0) break;
        const std::uint64_t chunkStart = total;
        total += static_cast<std::uint64_t>(n);
        // The limit counts file offsets, not bytes read: with from = 1000 and limits.bytes = 1500,
        // a 600-byte chunk ends at 1600, so the read stops with TooLarge and none of that chunk's
        // lines are passed on.
        if (total > limits.bytes) {
            outcome = Outcome::Because(Refusal::TooLarge, limits.bytes);
            break;
        }
        last = buffer[static_cast<std::size_t>(n) - 1];
        const char* at = buffer.data();
        const char* end = at + n;
        while (at < end && !seen.stopped) {
            const char* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* stop = feed ? feed : end;
            const std::size_t size = static_cast<std::size_t>(stop - at);
            // The limit covers the whole line across chunks: with limits.line = 10, 8 bytes held
            // in partial plus 5 more before the feed make 13, so the line turns damaged and its
            // bytes are dropped.
            if (!damaged && partial.size() + size > limits.line) {
                damaged = true;
                partial.clear();
            }
            // With no feed left in the chunk, the line goes on in the next read, so its bytes wait
            // in partial unless the line is already damaged.
            if (!feed) {
                if (!damaged) partial.append(at, size);
                break;
            }
            if (damaged) {
                ++seen.damaged;
                damaged = false;
            } else if (partial.empty()) {
                // A line that lies wholly in the buffer is passed straight from it, without a
                // copy.
                ++seen.lines;
                seen.stopped = !line(at, size, lineStart);
            } else {
                partial.append(at, size);
                ++seen.lines;
                seen.stopped = !line(partial.data(), partial.size(), lineStart);
                partial.clear();
            }
            at = feed + 1;
            // The next line starts right after this feed, at its offset in the file.
            lineStart = chunkStart + static_cast<std::uint64_t>(at - buffer.data());
        }
        if (seen.stopped) break;
    }
    if (outcome.ok() && !seen.stopped) {
        // A last line without a line feed is a line too.
        if (damaged) {
            ++seen.damaged;
        } else if (!partial.empty()) {
            ++seen.lines;
            seen.stopped = !line(partial.data(), partial.size(), lineStart);
        }
        // Set only when the read ran to its end; after a stop or an error it keeps LinesRead's
        // default.
        seen.endsWithLineFeed = last == '\n';
    }
    // When this fstat fails, `after` repeats `before`, so a caller comparing the two sees no
    // change.
    if (::fstat(file.fd(), &seen.after) != 0) seen.after = seen.before;
    if (read) *read = seen;
    return outcome;
}

Outcome ReadLinesFrom(const std::string& path, std::uint64_t from, const LineLimits& limits,
                      const PlacedLineFunction& line, LinesRead* read, int at)
{
    // Has no upper offset, so it reads to the end of the file, still within limits.bytes.
    return ReadLinesBetween(path, from, std::numeric_limits<std::uint64_t>::max(), limits, line, read, at);
}

// Walks from the file's end towards `downTo`, passing lines last first, each with its start
// offset; `downTo` is taken as the start of a line. At most `budget` bytes are read. When the
// budget runs out first, the partly gathered line is neither passed nor counted, and reachedBottom
// stays false.
Outcome ReadLinesBackward(const std::string& path, std::uint64_t downTo, std::size_t lineLimit, std::uint64_t budget,
                          const PlacedLineFunction& line, LinesReadBack* read, int at)
{
    LinesReadBack seen;
    Reader file;
    Outcome outcome = file.Open(path, std::numeric_limits<std::uint64_t>::max(), at);
    if (!outcome.ok()) return outcome;
    seen.opened = file.Opened();
    const std::uint64_t size = static_cast<std::uint64_t>(seen.opened.st_size);
    // Nothing lies between downTo and the end, so the bottom counts as reached with no line read.
    if (downTo >= size) {
        seen.reachedBottom = true;
        if (read) *read = seen;
        return outcome;
    }
    std::vector<char> buffer(kReadChunk);
    // The line being gathered: its bytes read so far, in reading order.
    std::string partial;
    bool damaged = false;
    std::uint64_t position = size;  // the bytes before this are not read yet
    bool last = true;               // the chunk at the file's end comes next
    while (!seen.stopped) {
        if (position == downTo) {
            // What is gathered is the line that starts at downTo.
            if (damaged) {
                ++seen.damaged;
            } else {
                ++seen.lines;
                seen.stopped = !line(partial.data(), partial.size(), downTo);
            }
            // A stop by the callback on the bottom line leaves reachedBottom false.
            seen.reachedBottom = !seen.stopped;
            break;
        }
        if (seen.bytes >= budget) break;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>({buffer.size(), position - downTo, budget - seen.bytes}));
        const std::uint64_t chunkStart = position - want;
        std::size_t got = 0;
        // Cleared so that a pread returning 0 on a file that shrank is told apart from an error
        // and reported as EIO.
        errno = 0;
        while (got < want) {
            const ssize_t n = ::pread(file.fd(), buffer.data() + got, want - got, static_cast<off_t>(chunkStart + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // an error, or shorter now
            got += static_cast<std::size_t>(n);
        }
        if (got < want) {
            outcome = Outcome::FromErrno(errno != 0 ? errno : EIO);
            break;
        }
        seen.bytes += want;
        position = chunkStart;
        // From the chunk's end towards its start: each line feed ends the
        // line before it, and the line after it is whole.
        std::size_t end = want;  // the bytes of the chunk not yet taken
        if (last) {
            last = false;
            // Example: for "a\nb\n" with downTo = 2, the one chunk is "b\n"; this drops its feed,
            // no feed is left, "b" waits in partial, and position reaching 2 passes it with offset
            // 2.
            if (buffer[end - 1] == '\n') --end;  // the last line's own line feed
        }
        while (!seen.stopped) {
            const char* feed = end > 0 ? static_cast<const char*>(::memrchr(buffer.data(), '\n', end)) : nullptr;
            // `from` is the first byte after the feed, or the chunk's start when no feed is left;
            // the bytes from there to `end` are put in front of partial, because lines are
            // gathered back to front.
            const std::size_t from = feed ? static_cast<std::size_t>(feed - buffer.data()) + 1 : 0;
            const std::size_t bytes = end - from;
            if (!damaged && partial.size() + bytes > lineLimit) {
                damaged = true;
                partial.clear();
            }
            if (!damaged) partial.insert(0, buffer.data() + from, bytes);
            if (!feed) break;
            if (damaged) {
                ++seen.damaged;
            } else {
                ++seen.lines;
                // The line begins right after the feed, at file offset chunkStart + from.
                seen.stopped = !line(partial.data(), partial.size(), chunkStart + from);
            }
            partial.clear();
            damaged = false;
            // Skips the feed itself; with the feed at index 0, end becomes 0 and the next search
            // finds nothing.
            end = from - 1;
        }
    }
    if (read) *read = seen;
    return outcome;
}

Outcome ReadLines(const std::string& path, const LineLimits& limits, const LineFunction& line, LinesRead* read,
                  int at)
{
    // Drops the offset for callers that want only the text.
    return ReadLinesFrom(path, 0, limits, [&line](const char* text, std::size_t size, std::uint64_t) {
        return line(text, size);
    }, read, at);
}

// Fills `buffer` with the whole file and sets `length`. A file longer than `capacity`, at open or
// by growing while it is read, is refused with TooLarge, and `length` then holds the bytes read.
Outcome ReadInto(const char* path, char* buffer, std::size_t capacity, std::size_t& length)
{
    length = 0;
    Reader file;
    const Outcome outcome = file.Open(path, capacity);
    if (!outcome.ok()) return outcome;
    for (;;) {
        char probe;
        // One byte past the capacity tells a file that grew past it.
        const bool full = length == capacity;
        const ssize_t n = full ? ReadSome(file.fd(), &probe, 1) : ReadSome(file.fd(), buffer + length, capacity - length);
        if (n < 0) return Outcome::FromErrno(errno);
        // End of file within capacity, which includes a file of exactly `capacity` bytes.
        if (n == 0) return Outcome();
        if (full) return Outcome::Because(Refusal::TooLarge, capacity);
        length += static_cast<std::size_t>(n);
    }
}

// Turns an ok outcome that has damaged or blank lines into DamagedLines: `error` carries the total
// and `limit` the line limit. Counts are clamped to 2^30 so they fit an int; 3 damaged and 2 blank
// give error 5 and blank 2. A failed outcome is returned unchanged.
Outcome ToReport(const Outcome& outcome, const LinesRead& read, const LineLimits& limits, unsigned long blank)
{
    if (!outcome.ok() || read.damaged + blank == 0) return outcome;
    Outcome damaged{Refusal::DamagedLines, static_cast<int>(std::min<unsigned long>(read.damaged + blank, 1u << 30)),
                    limits.line};
    damaged.blank = static_cast<int>(std::min<unsigned long>(blank, 1u << 30));
    return damaged;
}

Outcome ReadAll(const std::string& path, std::uint64_t byteLimit, std::string& bytes, struct stat* opened, int at)
{
    bytes.clear();
    Reader file;
    const Outcome outcome = file.Open(path, byteLimit, at);
    if (!outcome.ok()) return outcome;
    if (opened) *opened = file.Opened();
    // Sized from the stat at open, which already passed the byte limit.
    bytes.resize(static_cast<std::size_t>(file.Opened().st_size));
    std::size_t length = 0;
    for (;;) {
        if (length == bytes.size()) {
            // The file may have grown since it was opened: room for more,
            // up to one byte past the limit.
            if (length > byteLimit) {
                bytes.clear();
                return Outcome::Because(Refusal::TooLarge, byteLimit);
            }
            // Grows by up to a chunk but never beyond byteLimit + 1 bytes, so reading one byte
            // more than the limit proves the file grew past it. Example: byteLimit = 100 and
            // length = 90 give room 11.
            const std::size_t room = static_cast<std::size_t>(
                std::min<std::uint64_t>(byteLimit + 1 - length, kReadChunk));
            bytes.resize(length + room);
        }
        const ssize_t n = ReadSome(file.fd(), &bytes[length], bytes.size() - length);
        if (n < 0) {
            bytes.clear();
            return Outcome::FromErrno(errno);
        }
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    if (length > byteLimit) {
        bytes.clear();
        return Outcome::Because(Refusal::TooLarge, byteLimit);
    }
    bytes.resize(length);
    return Outcome();
}

}  // namespace fileio
