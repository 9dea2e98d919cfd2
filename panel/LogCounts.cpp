#include "LogCounts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace faultlog {

const char* const kCountsFile = "DiagnosticsData.counts";

std::uint32_t Crc32(const char* data, std::size_t size, std::uint32_t crc)
{
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameFile(const struct stat& a, const struct stat& b)
{
    return SameInode(a, b) && a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim) &&
           SameTime(a.st_ctim, b.st_ctim);
}

// What a time stamp step may be: two seconds on FAT and on ext4 with small
// inodes (no nanoseconds at all), one clock tick of an older kernel else.
constexpr long kCoarseStepNs = 2000000000L;
constexpr long kFineStepNs = 100000000L;

long long Ns(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

timespec Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// True when no change after `seen` can leave the file's times as they are:
// both are older than `seen` by more than a step of the file system's clock.
bool Settled(const struct stat& file, const timespec& seen)
{
    const bool coarse = file.st_mtim.tv_nsec == 0 && file.st_ctim.tv_nsec == 0;
    const long long limit = Ns(seen) - (coarse ? kCoarseStepNs : kFineStepNs);
    return Ns(file.st_mtim) < limit && Ns(file.st_ctim) < limit;
}

// FNV-1a: the last row's bytes, as the counts file ties itself to them.
std::uint64_t Hash(const char* data, std::size_t size)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// `size` bytes of the log at `offset`; false when they cannot be read (or
// the log is not the file `inode`, or shorter); `failed` (when given) tells
// a read the disk refused (an I/O error) from bytes that are not there.
bool ReadAt(const std::string& path, const struct stat& inode, std::uint64_t offset, std::uint64_t size,
            std::string& bytes, bool* failed = nullptr)
{
    if (failed) *failed = false;
    fileio::Reader file;
    if (!file.Open(path, UINT64_MAX).ok() || !SameInode(file.Opened(), inode)) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.fd(), &bytes[got], bytes.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && failed) *failed = true;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the log holds the bytes the counts file was tied to.
enum class Tie { Holds, Differs, Unreadable };

// The file `inode` holds the line of `size` bytes at `offset` with that
// hash, line feeds before (unless it starts the file) and after.
Tie LineAt(const std::string& path, const struct stat& inode, std::uint64_t offset, std::uint64_t size,
           std::uint64_t hash)
{
    const std::uint64_t before = offset > 0 ? 1 : 0;
    std::string bytes;
    bool failed = false;
    if (!ReadAt(path, inode, offset - before, size + before + 1, bytes, &failed))
        return failed ? Tie::Unreadable : Tie::Differs;
    return (before == 0 || bytes.front() == '\n') && bytes.back() == '\n' &&
                   Hash(bytes.data() + before, static_cast<std::size_t>(size)) == hash
               ? Tie::Holds
               : Tie::Differs;
}

// The file `inode` holds `size` bytes at `offset` with that hash.
Tie StretchAt(const std::string& path, const struct stat& inode, std::uint64_t offset, std::uint64_t size,
              std::uint64_t hash)
{
    std::string bytes;
    bool failed = false;
    if (!ReadAt(path, inode, offset, size, bytes, &failed)) return failed ? Tie::Unreadable : Tie::Differs;
    return Hash(bytes.data(), bytes.size()) == hash ? Tie::Holds : Tie::Differs;
}

// Every fault label in the line: 'F', four digits, 'P', a digit.
void LabelsOf(const char* line, std::size_t size, std::vector<std::string>& labels)
{
    labels.clear();
    for (std::size_t at = FindFaultLabel(line, size); at != std::string::npos; at = FindFaultLabel(line, size, at + 1))
        labels.emplace_back(line + at, 7);
}

// True when the line is the row's exact text (its first field, the run's
// own number, let be) with the count it would have had after the counts.
bool IsRowOf(const char* line, std::size_t size, const RowText& row, const std::map<std::string, LastCount>& counts)
{
    if (size < row.label.size() + row.time.size() ||
        std::search(line, line + size, row.time.begin(), row.time.end()) == line + size)
        return false;
    std::string fields[7];
    if (!RowFields(std::string(line, size), fields)) return false;
    const auto last = counts.find(row.label);
    const int count = NextCount(last == counts.end() ? LastCount() : last->second);
    return fields[1] == row.label && fields[2] == row.priority && fields[3] == row.subsystem &&
           fields[4] == row.time && fields[5] == row.message && fields[6] == std::to_string(count);
}

// Lines of the log as the counts take them: a whole row sets the count of
// every fault label it contains to its count.
class LineScanner {
public:
    explicit LineScanner(std::map<std::string, LastCount>& counts) : counts_(counts) {}

    void ScanLine(const char* line, std::size_t size)
    {
        int count = 0;
        if (std::memchr(line, 'F', size) == nullptr || !WholeRowCount(line, size, count)) return;
        LabelsOf(line, size, labels_);
        for (const std::string& label : labels_) counts_[label] = LastCount{true, count};
    }

private:
    std::map<std::string, LastCount>& counts_;
    std::vector<std::string> labels_;
};

// Reads the log from scan.from to scan.to on top of what the scan holds: the
// counts, the rows' marks (a row that does not start where the line before
// it ended follows a damaged line; a blank line is one) and the last line.
void ScanLog(const std::string& path, LogCounts::Scan& scan, const std::atomic<bool>* stop)
{
    LineScanner scanner(scan.counts);
    std::uint64_t next = scan.from;  // where the next row starts when nothing lies between
    RowText row;                     // the row looked for now: scan.find's target-th
    std::size_t target = SIZE_MAX;
    scan.outcome = fileio::ReadLinesBetween(path, scan.from, scan.to, kLogLimits, [&](const char* line, std::size_t size,
                                                                                     std::uint64_t offset) {
        if (stop && *stop) return false;
        scan.anyLine = true;
        scan.lastLine = offset;
        scan.lastLineSize = size;
        if (IsBlankLine(line, size)) {
            ++scan.blank;
            return true;
        }
        if (scan.marks) scan.rows.Add(offset, offset != next);
        next = offset + size + 1;
        if (scan.find && scan.found < scan.find->size() && offset >= scan.findFrom) {
            if (target != scan.found) {
                std::string fields[7];
                RowFields((*scan.find)[scan.found], fields);
                row = RowText{fields[1], fields[2], fields[3], fields[4], fields[5]};
                target = scan.found;
            }
            if (IsRowOf(line, size, row, scan.counts)) ++scan.found;
        }
        scanner.ScanLine(line, size);
        return true;
    }, &scan.read);
    const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(scan.read.after.st_size), scan.to);
    scan.damagedTail = end > next;
    std::string last;
    if (scan.outcome.ok() && !scan.read.stopped && scan.anyLine) {
        scan.anyLine = ReadAt(path, scan.read.before, scan.lastLine, scan.lastLineSize, last);
        scan.lastLineHash = Hash(last.data(), last.size());
    }
}

// Any label: the log read whole, line by line; a whole row that contains
// the label sets the count.
fileio::Outcome FindByReading(const std::string& path, const std::string& label, LastCount& last)
{
    fileio::LinesRead read;
    const fileio::Outcome outcome = fileio::ReadLines(path, kLogLimits, [&](const char* text, std::size_t size) {
        int count = 0;
        if (WholeRowCount(text, size, count) && std::string(text, size).find(label) != std::string::npos)
            last = LastCount{true, count};
        return true;
    }, &read);
    return fileio::ToReport(outcome, read, kLogLimits);
}

// The counts file's first line, and the most of it that is read. Files of
// the versions before (2: no check of its text; 1: no change time and no
// "seen" line) are read too.
const char kCountsHeader[] = "cabdisplay diagnostics counts 3";
const char kCountsHeader2[] = "cabdisplay diagnostics counts 2";
const char kCountsHeader1[] = "cabdisplay diagnostics counts 1";
// How much of the log's end the counts file ties itself to when it holds no
// counts.
constexpr std::uint64_t kTailBytes = 4096;
const fileio::LineLimits kCountsLimits = {LogCounts::kCountsBytes, (256 << 10) + 64};

std::string CheckLine(std::uint32_t crc)
{
    char line[24];
    std::snprintf(line, sizeof line, "check %08x\n", crc);
    return line;
}

}  // namespace

void CountRow(const char* line, std::size_t size, std::map<std::string, LastCount>& counts)
{
    LineScanner(counts).ScanLine(line, size);
}

int CountBefore(const LastCount& last)
{
    return !last.found || last.value == 200 ? 0 : last.value;
}

int NextCount(const LastCount& last)
{
    const int value = CountBefore(last);
    return value < INT_MAX ? value + 1 : 1;
}

// ------------------------------------------------------------------ marks

void RowMarks::Add(std::uint64_t offset, bool afterDamage)
{
    const bool damage = afterDamage && damageMarks_ < kMaxDamageMarks;
    if (marks_.empty() || damage || rows_ - marks_.back().row >= stride_) {
        marks_.push_back(Mark{rows_, offset, damage});
        if (damage) ++damageMarks_;
        if (marks_.size() - damageMarks_ > kMaxMarks) Thin();
    }
    ++rows_;
}

// Every other mark goes (never one after a damaged line): between two marks
// lie fewer than one and a half times the new stride.
void RowMarks::Thin()
{
    stride_ *= 2;
    std::vector<Mark> kept;
    kept.reserve(marks_.size() / 2 + damageMarks_ + 1);
    for (const Mark& mark : marks_)
        if (kept.empty() || mark.afterDamage || mark.row - kept.back().row >= stride_) kept.push_back(mark);
    marks_.swap(kept);
}

std::size_t RowMarks::Before(std::uint64_t row) const
{
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), row,
                                        [](std::uint64_t r, const Mark& mark) { return r < mark.row; });
    return after == marks_.begin() ? 0 : static_cast<std::size_t>(after - marks_.begin()) - 1;
}

// ----------------------------------------------------------------- counts

LogCounts::LogCounts() : LogCounts(kLogFile, Watching::Changes, kCountsFile) {}

LogCounts::LogCounts(std::string path, Watching watching, std::string countsPath)
    : path_(std::move(path)), watching_(watching), countsPath_(std::move(countsPath))
{
}

bool LogCounts::Trusted(const struct stat& now) const
{
    if (!known_.valid || known_.missing || !SameFile(known_.file, now)) return false;
    return known_.watched || Settled(known_.file, known_.seen);
}

// The log is the file the counts know, grown: same inode, longer, and its
// last line where it was, with the same bytes.
bool LogCounts::TieHolds(const struct stat& now) const
{
    if (!known_.valid || known_.missing || known_.failed || !S_ISREG(now.st_mode) || !SameInode(known_.file, now) ||
        now.st_size <= known_.file.st_size || !known_.endsWithLineFeed || known_.damagedTail)
        return false;
    if (known_.file.st_size == 0) return true;
    return known_.tie && known_.tieOffset + known_.tieSize + 1 == static_cast<std::uint64_t>(known_.file.st_size) &&
           LineAt(path_, now, known_.tieOffset, known_.tieSize, known_.tieHash) == Tie::Holds;
}

void LogCounts::Forget()
{
    known_ = Known();
    counts_.clear();
    rows_ = RowMarks();
}

// From now on the kernel reports what happens to the log; the watch sees
// a change made while the log is read.
void LogCounts::StartWatch()
{
    known_.watched = watching_ == Watching::Changes && watch_.Watch(path_);
}

LogCounts::State LogCounts::Check(bool wantMarks)
{
    if (reading_.Running()) return State::Reading;
    struct stat now {};
    if (::lstat(path_.c_str(), &now) != 0) {
        lastRead_ = fileio::Outcome::FromErrno(errno);
        Forget();
        StartWatch();  // the file's creation by the display's own row is its own
        known_.valid = known_.missing = known_.marks = true;
        known_.seen = Now();
        return State::Unreadable;
    }
    const bool changed = known_.watched && watch_.Changed();
    if (!changed && known_.failed && SameFile(known_.file, now)) return State::Unreadable;  // as it was
    if (!changed && Trusted(now)) {
        if (!wantMarks || known_.marks) return State::Known;
        return Read(now, 0, ReadFor::Marks);  // the counts stay known meanwhile
    }
    // Grown by another hand: only what it appended is read.
    if (S_ISREG(now.st_mode) && TieHolds(now)) {
        StartWatch();
        return Read(now, static_cast<std::uint64_t>(known_.file.st_size), ReadFor::Counts);
    }
    Forget();
    StartWatch();
    return Read(now, 0, ReadFor::Counts);
}

// Reads the log from `from` (on top of the counts and marks of the bytes
// before it) up to its length now: at once when that is short, else in the
// background.
LogCounts::State LogCounts::Read(const struct stat& looked, std::uint64_t from, ReadFor why)
{
    auto scan = std::make_shared<Scan>();
    scan->from = from;
    scan->to = S_ISREG(looked.st_mode) ? static_cast<std::uint64_t>(looked.st_size) : UINT64_MAX;
    scan->marks = from == 0 || known_.marks;
    if (!resolved_ && why == ReadFor::Counts && from <= loadedFrom_) {
        scan->find = loaded_;  // (shared, not copied)
        scan->findFrom = loadedFrom_;
    }
    if (from > 0) {
        scan->counts = counts_;
        if (scan->marks) scan->rows = rows_;
    }
    if (!S_ISREG(looked.st_mode) || scan->to - from <= inlineBytes_) {
        ScanLog(path_, *scan, nullptr);
        return Install(*scan, looked) ? State::Known : State::Unreadable;
    }
    readFor_ = why;
    readFrom_ = from;
    appendedWhileReading_ = failedWhileReading_ = changedWhileReading_ = false;
    ++readNumber_;
    const std::string path = path_;
    reading_.Start([scan, path](const std::atomic<bool>& stop) { ScanLog(path, *scan, &stop); },
                   [this, scan, looked] {
                       Install(*scan, looked);
                       read_.emit();
                   });
    return State::Reading;
}

bool LogCounts::Install(Scan& scan, const struct stat& looked)
{
    ReadEnded();
    lastRead_ = fileio::ToReport(scan.outcome, scan.read, kLogLimits, scan.blank);
    if (!scan.outcome.ok() || scan.read.stopped) {
        Forget();
        known_.failed = true;
        known_.file = looked;
        return false;
    }
    ++(scan.from == 0 ? wholeReads_ : partReads_);
    counts_.swap(scan.counts);
    rows_ = std::move(scan.rows);
    // The file as read up to `to`: the same inode all along, nobody else's
    // change meanwhile (the display's own rows after `to` are read next; an
    // append of its own that failed left the bytes as they were).
    const std::uint64_t before = static_cast<std::uint64_t>(scan.read.before.st_size);
    const std::uint64_t after = static_cast<std::uint64_t>(scan.read.after.st_size);
    const bool ownOnly = (appendedWhileReading_ || failedWhileReading_) && SameInode(scan.read.before, scan.read.after) &&
                         after >= scan.to;
    known_.valid = (SameFile(scan.read.before, scan.read.after) || ownOnly) && !changedWhileReading_ &&
                   !(known_.watched && watch_.Changed());
    if (!resolved_ && scan.find && !scan.find->empty() && known_.valid) {
        resolved_ = true;
        loadedFound_ = scan.found;
        loaded_.reset();
    }
    known_.missing = false;
    known_.failed = false;
    known_.marks = scan.marks;
    known_.file = scan.read.before;
    if (ownOnly && after == scan.to && before == scan.to) {
        // Only appends of its own that failed: the bytes as read. One that
        // failed after the read's last look moved the times once more, and
        // the watch says nobody else did: the file as it is now.
        known_.file = scan.read.after;
        if (known_.watched) TakeTimesOfAFailedAppend();
    } else if (ownOnly || before > scan.to) {
        // Read up to `to`: a look finds it grown, and reads what follows.
        known_.file.st_size = static_cast<off_t>(scan.to);
        known_.file.st_mtim = known_.file.st_ctim = timespec{0, 0};
    }
    known_.seen = Now();
    known_.endsWithLineFeed = scan.read.endsWithLineFeed;
    known_.damagedTail = scan.damagedTail;
    known_.tie = scan.anyLine;
    known_.tieOffset = scan.lastLine;
    known_.tieSize = scan.lastLineSize;
    known_.tieHash = scan.lastLineHash;
    appendedWhileReading_ = failedWhileReading_ = changedWhileReading_ = false;
    return true;
}

// What held only while a read ran goes with its end.
void LogCounts::ReadEnded()
{
    ++readNumber_;
    ownWhileReading_.clear();
    lookedUp_.clear();
    lookedInVain_.clear();
    lookNext_.clear();
}

// Another hand changed the log while it was read: what the counts held
// before is not used, nor what was found meanwhile.
void LogCounts::ChangedWhileReading()
{
    changedWhileReading_ = true;
    known_.valid = false;
    counts_.clear();
    readFrom_ = 0;
    ++readNumber_;
    ownWhileReading_.clear();
    lookedUp_.clear();
    lookedInVain_.clear();
}

// An onset while the log is read in the background: the counts are known
// when only the marks are read; else from the display's own rows appended
// meanwhile, or from a look back from the log's end to the label's last
// whole row, or to where the read began (what lies before is counted
// already), made on a thread of its own: until it has ended, the count is
// not known.
LogCounts::State LogCounts::LookupWhileReading(const std::string& label, LastCount& last)
{
    struct stat now {};
    if (::lstat(path_.c_str(), &now) != 0) {
        lastRead_ = fileio::Outcome::FromErrno(errno);
        return State::Unreadable;
    }
    if (readFor_ == ReadFor::Marks && known_.valid) {
        if (!(known_.watched && watch_.Changed()) && Trusted(now)) {
            const auto found = counts_.find(label);
            if (found != counts_.end()) last = found->second;
            return State::Known;
        }
        // Changed under the display: what the read counted is not used,
        // nor the counts of before.
        ChangedWhileReading();
    }
    for (const auto* settled : {&ownWhileReading_, &lookedUp_}) {
        const auto found = settled->find(label);
        if (found != settled->end()) {
            last = found->second;
            return State::Known;
        }
    }
    if (lookedInVain_.count(label) == 0) LookBack(label);
    return State::Reading;
}

// A look back from the log's end for the label's last whole row (with those
// asked for meanwhile), on a thread of its own.
void LogCounts::LookBack(const std::string& label)
{
    if (lookingFor_.count(label) == 0) lookNext_.insert(label);
    if (looking_.Running()) return;
    struct Look {
        std::vector<std::string> labels;
        std::uint64_t downTo = 0;
        std::map<std::string, LastCount> found;
        fileio::Outcome outcome;
        fileio::LinesReadBack back;
    };
    auto look = std::make_shared<Look>();
    look->labels.assign(lookNext_.begin(), lookNext_.end());
    look->downTo = readFrom_;
    lookingFor_.swap(lookNext_);
    lookNext_.clear();
    const std::string path = path_;
    const unsigned long number = readNumber_;
    looking_.Start([look, path](const std::atomic<bool>& stop) {
        look->outcome = fileio::ReadLinesBackward(path, look->downTo, kLogLimits.line, kBackBytes,
                                                  [&](const char* line, std::size_t size, std::uint64_t) {
            int count = 0;
            if (stop || !WholeRowCount(line, size, count)) return !stop;
            for (const std::string& label : look->labels)
                if (look->found.count(label) == 0 &&
                    std::search(line, line + size, label.begin(), label.end()) != line + size)
                    look->found[label] = LastCount{true, count};
            return look->found.size() < look->labels.size();
        }, &look->back);
    }, [this, look, number] {
        if (number == readNumber_ && reading_.Running()) {
            const bool bottom = look->outcome.ok() && look->back.reachedBottom && (look->downTo == 0 || known_.valid);
            for (const std::string& label : look->labels) {
                const auto found = look->found.find(label);
                if (found != look->found.end()) {
                    lookedUp_[label] = found->second;
                } else if (bottom) {
                    // Not in what was read since: as the counts of before say.
                    const auto before = counts_.find(label);
                    lookedUp_[label] = look->downTo > 0 && before != counts_.end() ? before->second : LastCount();
                } else {
                    lookedInVain_.insert(label);  // its row waits for the read
                }
            }
        }
        lookingFor_.clear();
        for (auto next = lookNext_.begin(); next != lookNext_.end();)
            next = lookedUp_.count(*next) > 0 || lookedInVain_.count(*next) > 0 ? lookNext_.erase(next) : ++next;
        if (!lookNext_.empty() && reading_.Running()) {
            const std::string next = *lookNext_.begin();
            LookBack(next);
        } else {
            lookNext_.clear();
        }
        read_.emit();
    });
}

LogCounts::State LogCounts::Lookup(const std::string& label, LastCount& last)
{
    last = LastCount();
    if (!IsFaultLabel(label)) {
        lastRead_ = FindByReading(path_, label, last);
        return lastRead_.ok() || lastRead_.refusal == fileio::Refusal::DamagedLines ? State::Known
                                                                                   : State::Unreadable;
    }
    if (reading_.Running()) return LookupWhileReading(label, last);
    const State state = Check(false);
    if (state == State::Reading) return LookupWhileReading(label, last);
    if (state != State::Known) return state;
    const auto found = counts_.find(label);
    if (found != counts_.end()) last = found->second;
    return State::Known;
}

LogCounts::State LogCounts::Rows(std::uint64_t& rows)
{
    const State state = Check(true);
    rows = state == State::Known ? rows_.Rows() : 0;
    return state;
}

bool LogCounts::ReadRows(std::uint64_t first, std::uint64_t count, const RowFunction& row)
{
    if (reading_.Running() || known_.missing || !known_.marks) return false;
    const std::vector<RowMarks::Mark>& marks = rows_.Marks();
    if (first >= rows_.Rows() || count == 0) return true;
    // From the mark before the first row, one stretch between two marks
    // at a time: what lies between a stretch's last row and the next mark
    // (a damaged line) is never read.
    std::size_t mark = rows_.Before(first);
    std::uint64_t at = marks[mark].row;
    for (; count > 0 && mark < marks.size(); ++mark) {
        const std::uint64_t end = mark + 1 < marks.size() ? marks[mark + 1].row : rows_.Rows();
        fileio::LinesRead read;
        const fileio::Outcome outcome = fileio::ReadLinesFrom(
            path_, marks[mark].offset, kLogLimits, [&](const char* text, std::size_t size, std::uint64_t) {
                if (IsBlankLine(text, size)) return true;  // no row
                if (at >= first) {
                    row(text, size);
                    --count;
                }
                ++at;
                return at < end && count > 0;
            }, &read);
        if (!outcome.ok() || !SameInode(read.before, known_.file) || (at < end && count > 0)) {
            Forget();  // not the log the rows were counted in: read again next time
            return false;
        }
    }
    return true;
}

void LogCounts::Appended(const std::string& row)
{
    if (reading_.Running()) {
        appendedWhileReading_ = true;
        // Another hand wrote too: what the counts held before is not used.
        if (known_.watched && watch_.ChangedBesidesOwnAppend() && !changedWhileReading_) ChangedWhileReading();
        if (readFor_ != ReadFor::Marks || !known_.valid) {
            // The counts its rows give, newer than any the read or a look finds.
            if (!changedWhileReading_) {
                LineScanner own(ownWhileReading_);
                for (std::string::size_type from = 0; from < row.size();) {
                    std::string::size_type feed = row.find('\n', from);
                    if (feed == std::string::npos) feed = row.size();
                    if (feed - from <= kLogLimits.line) own.ScanLine(row.data() + from, feed - from);
                    from = feed + 1;
                }
            }
            return;
        }
        // Only the marks are read: the counts go on as below.
    }
    struct stat now {};
    const bool readable = ::lstat(path_.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    off_t expected = static_cast<off_t>(row.size());
    std::uint64_t start = 0;  // where the row starts
    bool ours = readable && known_.valid;
    if (ours && !known_.missing) {
        start = static_cast<std::uint64_t>(known_.file.st_size) + (known_.endsWithLineFeed ? 0 : 1);
        expected += static_cast<off_t>(start);
        ours = SameInode(now, known_.file);
    }
    // Only the display's own append since it last looked: nobody else's.
    if (ours && known_.watched && !reading_.Running()) ours = !watch_.ChangedBesidesOwnAppend();
    if (!ours || now.st_size != expected) {
        if (reading_.Running()) {
            ChangedWhileReading();
            return;
        }
        Forget();  // someone else wrote too: read it again next time
        return;
    }
    // Its lines as a read would take them.
    LineScanner scanner(counts_);
    for (std::string::size_type from = 0; from < row.size();) {
        std::string::size_type feed = row.find('\n', from);
        if (feed == std::string::npos) feed = row.size();
        const std::size_t size = feed - from;
        if (size > kLogLimits.line || IsBlankLine(row.data() + from, size)) {
            known_.damagedTail = true;
        } else {
            if (known_.marks) rows_.Add(start + from, known_.damagedTail);
            known_.damagedTail = false;
            scanner.ScanLine(row.data() + from, size);
        }
        if (size <= kLogLimits.line) {
            known_.tie = true;
            known_.tieOffset = start + from;
            known_.tieSize = size;
            known_.tieHash = Hash(row.data() + from, size);
        }
        from = feed + 1;
    }
    if (known_.missing && known_.watched) StartWatch();  // the new file itself
    known_.missing = false;
    known_.file = now;
    known_.seen = Now();
    known_.endsWithLineFeed = row.empty() || row.back() == '\n';
}

void LogCounts::NotAppended()
{
    if (reading_.Running()) {
        failedWhileReading_ = true;
        if (known_.watched && watch_.ChangedBesidesOwnAppend() && !changedWhileReading_) ChangedWhileReading();
        return;
    }
    if (known_.watched && watch_.ChangedBesidesOwnAppend()) {
        Forget();  // someone else wrote too: read it again next time
        return;
    }
    TakeTimesOfAFailedAppend();
}

void LogCounts::TakeTimesOfAFailedAppend()
{
    struct stat now {};
    if (!known_.valid || known_.missing || known_.failed || ::lstat(path_.c_str(), &now) != 0 ||
        !S_ISREG(now.st_mode) || !SameInode(now, known_.file) || now.st_size != known_.file.st_size)
        return;
    known_.file = now;
    known_.seen = Now();
}

// ------------------------------------------------------------ counts file

// The counts file:
//   cabdisplay diagnostics counts 3
//   log <inode> <length> <modified s> <ns> <last row's start> <its length> <its hash> <changed s> <ns>
//       (the counts below are those of the log's first <length> bytes), or
//   seen <inode> <length> <rows from> <tail's start> <its length> <its hash>
//       (the log as it was, without counts; the waiting rows lie beyond
//       its first <rows from> bytes), or "seen none" (no log);
//   count <label> <count>            (one line for each fault of the log)
//   waiting <row>                    (onsets waiting for their rows, oldest first)
//   check <crc>                      (CRC-32 of every byte before this line)
// and for each row that came to wait since it was written whole:
//   waiting <row>
//   check <crc>
// The waiting rows of a "log" line lie beyond its <length> bytes. What
// follows the last check line is an append cut short (a power cut): not
// used. The version before (2) ended in "end" without a check; the one
// before that (1) wrote "log" lines without the change time, no "seen", and
// no "log" line at all while its rows waited for the log's read.
namespace {

struct CountsText {
    int format = 0;  // 1, 2 or 3
    bool damaged = false;
    bool haveLog = false, haveSeen = false, seenNone = false, haveChange = false;
    unsigned long long inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0, changeSeconds = 0, changeNanoseconds = 0;
    unsigned long long tieOffset = 0, tieSize = 0, tieHash = 0, rowsFrom = 0;
    std::map<std::string, LastCount> counts;
    std::vector<std::string> rows;      // waiting, as used
    std::vector<std::string> cutShort;  // waiting rows after the last check: not used
    bool clean = false;                 // ends in its last check line
    std::uint32_t crc = 0;              // of all its bytes
};

bool WaitingRow(const std::string& line, std::string& row)
{
    row.clear();
    if (line.compare(0, 8, "waiting ") != 0 || line.size() <= 8) return false;
    std::string fields[7];
    if (!RowFields(line.substr(8), fields) || !IsFaultLabel(fields[1])) return false;
    row = line.substr(8);
    return true;
}

// A prefix of what an append writes ("waiting <row>" lines and a check
// line), as a power cut may leave it at the file's end, or zero bytes.
bool CutShortLine(const std::string& line, bool last)
{
    if (line.find_first_not_of('\0') == std::string::npos) return true;
    const std::string waiting = "waiting ", check = "check ";
    if (line.compare(0, waiting.size(), waiting) == 0 || waiting.compare(0, line.size(), line) == 0) return true;
    if (!last || line.size() >= 14) return false;
    return line.compare(0, check.size(), check) == 0 ? line.find_first_not_of("0123456789abcdef", 6) == std::string::npos
                                                     : check.compare(0, line.size(), line) == 0;
}

// Every waiting row a counts file holds, whatever else it holds (to name
// the rows of a damaged one).
std::vector<std::string> AllWaitingRows(const std::string& bytes)
{
    std::vector<std::string> rows;
    std::istringstream lines(bytes);
    std::string row;
    for (std::string line; std::getline(lines, line);)
        if (WaitingRow(line, row)) rows.push_back(row);
    return rows;
}

CountsText ParseCounts(const std::string& bytes)
{
    CountsText text;
    bool end = false;
    std::uint32_t crc = 0;
    // Format 3: what the last good check line covers.
    std::size_t checkedRows = 0, checkedEnd = 0;
    bool checked = false, countsDone = false;
    for (std::size_t at = 0; at < bytes.size() && !text.damaged;) {
        const std::size_t feed = bytes.find('\n', at);
        const bool terminated = feed != std::string::npos;
        const std::size_t next = terminated ? feed + 1 : bytes.size();
        const std::string line = bytes.substr(at, (terminated ? feed : bytes.size()) - at);
        const std::uint32_t before = crc;
        crc = Crc32(bytes.data() + at, next - at, crc);
        at = next;
        if (line.size() > kCountsLimits.line) {
            text.damaged = true;
            break;
        }
        if (text.format == 0) {
            text.format = line == kCountsHeader ? 3 : line == kCountsHeader2 ? 2 : line == kCountsHeader1 ? 1 : 0;
            text.damaged = text.format == 0;
            continue;
        }
        std::string row;
        WaitingRow(line, row);
        if (end) {
            text.damaged = true;
            break;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        const bool identity = text.haveLog || text.haveSeen;
        if (text.format == 3 && word == "check") {
            std::string value;
            words >> value;
            char expected[16];
            std::snprintf(expected, sizeof expected, "%08x", before);
            if (!terminated) break;  // cut short
            text.damaged = value != expected || !identity || line.size() != 14;
            checked = true;
            checkedRows = text.rows.size();
            checkedEnd = at;
            countsDone = true;
            continue;
        }
        if (word == "end" && text.format < 3) {
            end = true;
        } else if (word == "log" && !identity && !checked) {
            text.haveLog = static_cast<bool>(words >> text.inode >> text.size >> text.seconds >> text.nanoseconds >>
                                             text.tieOffset >> text.tieSize >> text.tieHash);
            text.haveChange =
                text.format > 1 && static_cast<bool>(words >> text.changeSeconds >> text.changeNanoseconds);
            text.damaged = !text.haveLog || (text.format > 1 && !text.haveChange) || text.size < 0 ||
                           (text.size == 0 ? text.tieOffset != 0 || text.tieSize != 0
                                           : text.tieOffset + text.tieSize + 1 != static_cast<unsigned long long>(text.size));
        } else if (word == "seen" && !identity && !checked && text.format > 1) {
            std::string first;
            words >> first;
            text.haveSeen = true;
            text.seenNone = first == "none";
            if (!text.seenNone) {
                std::istringstream numbers(first);
                text.damaged = !(numbers >> text.inode) ||
                               !(words >> text.size >> text.rowsFrom >> text.tieOffset >> text.tieSize >> text.tieHash) ||
                               text.size < 0 || text.rowsFrom > static_cast<unsigned long long>(text.size) ||
                               text.tieOffset + text.tieSize != static_cast<unsigned long long>(text.size) ||
                               text.tieSize > kTailBytes;
            }
        } else if (word == "count" && text.haveLog && text.rows.empty() && !countsDone) {
            std::string label, value;
            words >> label >> value;
            text.damaged = !IsFaultLabel(label) || value.empty() || value.size() > 10 ||
                           value.find_first_not_of("0123456789") != std::string::npos;
            if (!text.damaged) text.counts[label] = LastCount{true, CountValue(value)};
        } else if (word == "waiting" && !row.empty()) {
            text.rows.push_back(row);
        } else if (text.format < 3 || !checked) {
            text.damaged = true;
        } else {
            // After the last check: only the start of an append cut short.
            text.damaged = !CutShortLine(line, !terminated);
        }
        if (text.format == 3 && !identity && !text.haveLog && !text.haveSeen) text.damaged = true;
    }
    text.crc = crc;
    if (text.damaged || text.format == 0) {
        text.damaged = true;
        return text;
    }
    if (text.format < 3) {
        text.damaged = !end || (text.format == 2 && !text.haveLog && !text.haveSeen);
        text.clean = false;
        return text;
    }
    if (!checked) {
        text.damaged = true;
        return text;
    }
    text.cutShort.assign(text.rows.begin() + static_cast<std::ptrdiff_t>(checkedRows), text.rows.end());
    text.rows.resize(checkedRows);
    text.clean = checkedEnd == bytes.size();
    return text;
}

}  // namespace

// What the counts file holds before its waiting rows: the log it belongs
// to, and its counts where they are the log's.
std::string LogCounts::CountsBase()
{
    std::ostringstream text;
    text << kCountsHeader << "\n";
    const bool countsKnown = known_.valid && !known_.missing && !known_.failed && known_.endsWithLineFeed &&
                             !known_.damagedTail && (known_.tie || known_.file.st_size == 0) &&
                             (resolved_ || !loaded_ || loaded_->empty()) &&
                             // while the rows after the counts are read, the counts of before
                             !(reading_.Running() && readFor_ == ReadFor::Counts && readFrom_ == 0);
    if (countsKnown) {
        const bool tie = known_.file.st_size > 0;
        text << "log " << static_cast<unsigned long long>(known_.file.st_ino) << " "
             << static_cast<long long>(known_.file.st_size) << " " << static_cast<long long>(known_.file.st_mtim.tv_sec)
             << " " << known_.file.st_mtim.tv_nsec << " " << (tie ? known_.tieOffset : 0) << " "
             << (tie ? known_.tieSize : 0) << " " << (tie ? known_.tieHash : 0) << " "
             << static_cast<long long>(known_.file.st_ctim.tv_sec) << " " << known_.file.st_ctim.tv_nsec << "\n";
        for (const auto& count : counts_)
            if (count.second.found) text << "count " << count.first << " " << count.second.value << "\n";
    } else {
        // The log as it is now, tied by the bytes of its end.
        struct stat now {};
        if (::lstat(path_.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) {
            text << "seen none\n";
        } else {
            const std::uint64_t size = static_cast<std::uint64_t>(now.st_size);
            std::uint64_t tail = std::min(size, kTailBytes);
            std::string bytes;
            if (!ReadAt(path_, now, size - tail, tail, bytes)) tail = 0, bytes.clear();
            const std::uint64_t from = !resolved_ && loaded_ && !loaded_->empty() ? std::min(loadedFrom_, size) : size;
            text << "seen " << static_cast<unsigned long long>(now.st_ino) << " " << size << " " << from << " "
                 << size - tail << " " << tail << " " << Hash(bytes.data(), bytes.size()) << "\n";
        }
    }
    return text.str();
}

// The counts file written whole: its base, then as many of the waiting rows
// as its bound takes (`written`), then the check.
fileio::Outcome LogCounts::Rewrite(const std::deque<std::string>& waiting, std::size_t& written)
{
    std::string bytes = CountsBase();
    written = 0;
    for (const std::string& row : waiting) {
        if (bytes.size() + KeptBytes(row) > kCountsBytes) break;
        bytes += "waiting " + row + "\n";
        ++written;
    }
    const std::uint32_t rowsCrc = Crc32(bytes.data(), bytes.size());
    bytes += CheckLine(rowsCrc);
    const std::uint32_t crc = Crc32(bytes.data() + bytes.size() - 15, 15, rowsCrc);
    if (journal_.open && static_cast<std::uint64_t>(journal_.file.st_size) == bytes.size() && journal_.crc == crc) {
        struct stat now {};
        if (::lstat(countsPath_.c_str(), &now) == 0 && SameInode(now, journal_.file) && now.st_size == journal_.file.st_size)
            return fileio::Outcome();  // the file holds these bytes
    }
    const fileio::Outcome outcome = fileio::Replace(countsPath_, bytes.data(), bytes.size());
    journal_.open = false;
    struct stat now {};
    if (outcome.ok() && ::lstat(countsPath_.c_str(), &now) == 0 && static_cast<std::size_t>(now.st_size) == bytes.size()) {
        journal_.open = true;
        journal_.file = now;
        journal_.crc = crc;
    }
    return outcome;
}

// Says once that the counts file could not be written, and whether rows
// that wait are in memory only meanwhile.
void LogCounts::SayKept(const fileio::Outcome& outcome, bool memoryOnly)
{
    if (outcome.ok()) {
        fileio::Report(countsPath_, "not kept", outcome);
        memoryOnlySaid_ = false;
        return;
    }
    if (memoryOnly && !memoryOnlySaid_) fileio::Report(countsPath_, "not kept", fileio::Outcome());  // said anew
    memoryOnlySaid_ = memoryOnlySaid_ || memoryOnly;
    const std::string mend = " (" + WriteMend(outcome, countsPath_, "the working directory") + ")";
    fileio::Report(countsPath_, "not kept", outcome,
                   memoryOnlySaid_ ? ": fault rows that wait are in memory only, a stop loses them" + mend : mend);
}

fileio::Outcome LogCounts::Save(const std::deque<std::string>& waiting)
{
    if (countsPath_.empty()) return fileio::Outcome();
    std::size_t written = 0;
    const fileio::Outcome outcome = Rewrite(waiting, written);
    SayKept(outcome, !outcome.ok() && !waiting.empty());
    return outcome;
}

std::size_t LogCounts::Keep(const std::deque<std::string>& waiting, std::size_t kept)
{
    if (countsPath_.empty()) return waiting.size();
    kept = std::min(kept, waiting.size());
    if (waiting.empty()) {
        Save(waiting);
        return 0;
    }
    if (kept == waiting.size()) return kept;
    if (journal_.open) {
        // The new rows appended, with the check of the file up to them.
        std::string record;
        for (std::size_t i = kept; i < waiting.size(); ++i) record += "waiting " + waiting[i] + "\n";
        const std::uint32_t rowsCrc = Crc32(record.data(), record.size(), journal_.crc);
        record += CheckLine(rowsCrc);
        if (static_cast<std::uint64_t>(journal_.file.st_size) + record.size() <= kCountsBytes) {
            fileio::Appended appended;
            const fileio::Outcome outcome = fileio::AppendIfStill(countsPath_, record, journal_.file, &appended);
            if (outcome.ok()) {
                journal_.file = appended.after;
                journal_.crc = Crc32(record.data() + record.size() - 15, 15, rowsCrc);
                SayKept(outcome, false);
                return waiting.size();
            }
            const bool asItWas = SameInode(appended.after, journal_.file) && appended.after.st_size == journal_.file.st_size;
            if (outcome.refusal != fileio::Refusal::Swapped && outcome.refusal != fileio::Refusal::Missing && asItWas) {
                SayKept(outcome, true);
                return kept;
            }
        }
        // Not the file written last, or no room left in it for the rows
        // that went out meanwhile: written whole.
        journal_.open = false;
    }
    std::size_t written = 0;
    const fileio::Outcome outcome = Rewrite(waiting, written);
    SayKept(outcome, !outcome.ok() || written < waiting.size());
    return outcome.ok() ? written : kept;
}

// Reads the counts file. Nothing of it is used unless it is whole (its
// checks hold) and its first line after the header names this log: the
// same file (inode), at least as long, and the bytes it was tied to where
// they were. Then its waiting rows go to `waiting`, and its counts become
// the display's when the log is still the file they describe (or that file
// grown). A damaged file, or one of another log, is named and not used at
// all; the rows it held are named.
bool LogCounts::LoadCounts(std::vector<std::string>& waiting)
{
    std::string bytes;
    struct stat opened {};
    const fileio::Outcome outcome = fileio::ReadAll(countsPath_, kCountsLimits.bytes, bytes, &opened);
    if (!outcome.ok()) {
        fileio::Report(countsPath_, "not read", outcome);  // (a missing file is not named)
        return false;
    }
    CountsText text = ParseCounts(bytes);
    if (text.damaged) {
        std::cout << countsPath_ << ": damaged, not used: the log is read whole" << std::endl;
        NameDroppedRows(AllWaitingRows(bytes), countsPath_ + " is damaged");
        return false;
    }
    // The log it belongs to. A file of the version before last that waited
    // for the log's read names none: its rows are looked for in the whole log.
    struct stat now {};
    const bool present = ::lstat(path_.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    const bool untied = text.format == 1 && !text.haveLog;
    bool ours = untied;
    Tie tie = Tie::Holds;
    if (text.haveSeen && text.seenNone) {
        ours = !present;
    } else if (text.haveLog || text.haveSeen) {
        ours = present && static_cast<unsigned long long>(now.st_ino) == text.inode && now.st_size >= text.size;
        if (ours && (!text.haveLog || text.size > 0))
            tie = text.haveLog ? LineAt(path_, now, text.tieOffset, text.tieSize, text.tieHash)
                               : StretchAt(path_, now, text.tieOffset, text.tieSize, text.tieHash);
        ours = ours && tie != Tie::Differs;
    }
    if (!ours) {
        // (the version before last, without a log and without rows: nothing to name)
        if (text.haveLog || text.haveSeen || !text.rows.empty()) {
            std::cout << countsPath_ << ": of another log, not used: the log is read whole" << std::endl;
            std::vector<std::string> named = text.rows;
            named.insert(named.end(), text.cutShort.begin(), text.cutShort.end());
            NameDroppedRows(named, countsPath_ + " is of another log");
        }
        return false;
    }
    NameDroppedRows(text.cutShort, countsPath_ + " ends in a write cut short");
    if (text.clean) {
        journal_.open = true;
        journal_.file = opened;
        journal_.crc = text.crc;
    }
    // (written where there was no log: none of them is in one)
    resolved_ = text.rows.empty() || text.seenNone;
    loaded_.reset();
    if (!resolved_) loaded_ = std::make_shared<const std::vector<std::string>>(text.rows);
    waiting = std::move(text.rows);
    loadedFound_ = 0;
    loadedFrom_ = text.haveSeen ? text.rowsFrom : static_cast<std::uint64_t>(text.size);
    // Where the disk cannot read the bytes it is tied to, the file is the
    // log's as far as can be told (its inode, its length): its rows wait for
    // a read of the log, its counts are not used.
    if (!text.haveLog || tie == Tie::Unreadable) return true;
    // The counts: of the log's first `size` bytes; a log of that length
    // must have both its times as they were (an edit in place that put the
    // modification time back changes the change time).
    const bool grown = now.st_size > text.size;
    if (!grown && (!text.haveChange || now.st_mtim.tv_sec != text.seconds || now.st_mtim.tv_nsec != text.nanoseconds ||
                   now.st_ctim.tv_sec != text.changeSeconds || now.st_ctim.tv_nsec != text.changeNanoseconds))
        return true;
    Forget();
    known_.valid = true;
    known_.file = now;
    known_.file.st_size = static_cast<off_t>(text.size);
    if (grown) known_.file.st_mtim = known_.file.st_ctim = timespec{0, 0};
    known_.tie = text.size > 0;
    known_.tieOffset = text.size > 0 ? text.tieOffset : 0;
    known_.tieSize = text.size > 0 ? text.tieSize : 0;
    known_.tieHash = text.size > 0 ? text.tieHash : 0;
    known_.endsWithLineFeed = true;
    counts_ = text.counts;
    StartWatch();
    known_.seen = Now();
    // Nothing beyond the counts: the waiting rows are not in the log.
    if (!grown) {
        resolved_ = true;
        loaded_.reset();
    }
    return true;
}

LogCounts::State LogCounts::Written(std::size_t& found)
{
    found = 0;
    if (resolved_) {
        found = loadedFound_;
        return State::Known;
    }
    if (reading_.Running()) return State::Reading;
    State state = Check(false);
    if (state == State::Known && !resolved_) {
        // Counted without looking beyond where the rows may lie: read again.
        Forget();
        state = Check(false);
    }
    if (state == State::Unreadable && lastRead_.refusal == fileio::Refusal::Missing) {
        resolved_ = true;  // no log: none of them is in it
        loaded_.reset();
        loadedFound_ = 0;
    }
    if (resolved_) found = loadedFound_;
    return resolved_ ? State::Known : state;
}

std::vector<std::string> LogCounts::Start()
{
    std::vector<std::string> waiting;
    if (!countsPath_.empty()) {
        fileio::Descriptor folder;
        if (fileio::OpenFolder(fileio::FolderOf(countsPath_), folder, true).ok()) {
            const std::size_t left = fileio::RemoveLeftovers(folder.get(), fileio::NameOf(countsPath_), 4096);
            if (left > 0) std::cout << countsPath_ << ": " << left << " left by earlier writes removed" << std::endl;
        }
        LoadCounts(waiting);
    }
    // What the counts file does not describe is read from now on.
    if (!reading_.Running()) Check(false);
    return waiting;
}

}  // namespace faultlog
