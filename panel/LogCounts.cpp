#include "LogCounts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "FaultLog.h"

namespace faultlog {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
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

// Lines of the log as the whole-log count reads them: a line that contains
// fault labels sets their counts to the value of its last digit run.
class LineScanner {
public:
    explicit LineScanner(std::map<std::string, LastCount>& counts) : counts_(counts) {}

    void ScanLine(const char* line, std::size_t size)
    {
        labels_.clear();
        for (std::size_t at = 0; at + 7 <= size; ++at) {
            const char* f = static_cast<const char*>(std::memchr(line + at, 'F', size - 7 - at + 1));
            if (!f)
                break;
            at = f - line;
            if (f[5] == 'P' && IsDigit(f[1]) && IsDigit(f[2]) && IsDigit(f[3]) && IsDigit(f[4]) && IsDigit(f[6]))
                labels_.emplace_back(f, 7);
        }
        if (labels_.empty())
            return;
        // The last run of digits; a line with a label always has one.
        std::size_t last = size;
        while (last > 0 && !IsDigit(line[last - 1]))
            --last;
        std::size_t first = last;
        while (first > 0 && IsDigit(line[first - 1]))
            --first;
        long long value = 0;
        for (std::size_t i = first; i < last && value <= INT_MAX; ++i)
            value = value * 10 + (line[i] - '0');
        const LastCount count{true, value > INT_MAX ? 0 : static_cast<int>(value)};
        for (const std::string& label : labels_)
            counts_[label] = count;
    }

private:
    std::map<std::string, LastCount>& counts_;
    std::vector<std::string> labels_;
};

// The log read whole: the counts, and where each row starts. A row that
// does not start where the line before it ended follows a damaged line.
LogCounts::Scan ScanLog(const std::string& path, const std::atomic<bool>* stop)
{
    LogCounts::Scan scan;
    LineScanner scanner(scan.counts);
    std::uint64_t next = 0;  // where the next row starts when nothing lies between
    scan.outcome = fileio::ReadLinesFrom(path, 0, kLogLimits, [&](const char* line, std::size_t size,
                                                                  std::uint64_t offset) {
        if (stop && *stop)
            return false;
        scan.rows.Add(offset, offset != next);
        next = offset + size + 1;
        scanner.ScanLine(line, size);
        return true;
    }, &scan.read);
    scan.damagedTail = static_cast<std::uint64_t>(scan.read.after.st_size) > next;
    return scan;
}

// Any label: the log read whole, line by line; a line that contains the
// label and a digit run sets the count.
fileio::Outcome FindByReading(const std::string& path, const std::string& label, LastCount& last)
{
    std::string run;
    fileio::LinesRead read;
    const fileio::Outcome outcome = fileio::ReadLines(path, kLogLimits, [&](const char* text, std::size_t size) {
        const std::string line(text, size);
        if (line.find(label) != std::string::npos && LastDigitRun(line, run))
            last = LastCount{true, CountValue(run)};
        return true;
    }, &read);
    return fileio::ToReport(outcome, read, kLogLimits);
}

}  // namespace

bool IsFaultLabel(const std::string& label)
{
    if (label.size() != 7 || label[0] != 'F' || label[5] != 'P' || !IsDigit(label[6]))
        return false;
    for (int i = 1; i <= 4; ++i)
        if (!IsDigit(label[i]))
            return false;
    return true;
}

// ------------------------------------------------------------------ marks

void RowMarks::Add(std::uint64_t offset, bool afterDamage)
{
    const bool damage = afterDamage && damageMarks_ < kMaxDamageMarks;
    if (marks_.empty() || damage || rows_ - marks_.back().row >= stride_) {
        marks_.push_back(Mark{rows_, offset, damage});
        if (damage)
            ++damageMarks_;
        if (marks_.size() - damageMarks_ > kMaxMarks)
            Thin();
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
        if (kept.empty() || mark.afterDamage || mark.row - kept.back().row >= stride_)
            kept.push_back(mark);
    marks_.swap(kept);
}

std::size_t RowMarks::Before(std::uint64_t row) const
{
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), row,
                                        [](std::uint64_t r, const Mark& mark) { return r < mark.row; });
    return after == marks_.begin() ? 0 : static_cast<std::size_t>(after - marks_.begin()) - 1;
}

// ----------------------------------------------------------------- counts

LogCounts::LogCounts() : LogCounts(kLogFile) {}

LogCounts::LogCounts(std::string path, Watching watching) : path_(std::move(path)), watching_(watching) {}

bool LogCounts::Trusted(const struct stat& now) const
{
    if (!known_.valid || known_.missing || !SameFile(known_.file, now))
        return false;
    return known_.watched || Settled(known_.file, known_.seen);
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

LogCounts::State LogCounts::Check()
{
    if (reading_.Running())
        return State::Reading;
    struct stat now {};
    if (::lstat(path_.c_str(), &now) != 0) {
        lastRead_ = fileio::Outcome::FromErrno(errno);
        Forget();
        StartWatch();  // the file's creation by the display's own row is its own
        known_.valid = known_.missing = true;
        known_.seen = Now();
        return State::Unreadable;
    }
    const bool changed = known_.watched && watch_.Changed();
    if (!changed && known_.failed && SameFile(known_.file, now))
        return State::Unreadable;  // as it was when it could not be read
    if (!changed && Trusted(now))
        return State::Known;
    Forget();
    StartWatch();
    if (S_ISREG(now.st_mode) && static_cast<std::uint64_t>(now.st_size) > inlineBytes_) {
        StartReading(now);
        return State::Reading;
    }
    Scan scan = ScanLog(path_, nullptr);
    return Install(scan, now) ? State::Known : State::Unreadable;
}

void LogCounts::StartReading(const struct stat& looked)
{
    auto scan = std::make_shared<Scan>();
    const std::string path = path_;
    appendedWhileReading_ = false;
    reading_.Start([scan, path](const std::atomic<bool>& stop) { *scan = ScanLog(path, &stop); },
                   [this, scan, looked] {
                       Install(*scan, looked);
                       read_.emit();
                   });
}

bool LogCounts::Install(Scan& scan, const struct stat& looked)
{
    lastRead_ = fileio::ToReport(scan.outcome, scan.read, kLogLimits);
    if (!scan.outcome.ok() || scan.read.stopped) {
        counts_.clear();
        rows_ = RowMarks();
        known_.valid = false;
        known_.failed = true;
        known_.file = looked;
        return false;
    }
    ++wholeReads_;
    counts_.swap(scan.counts);
    rows_ = std::move(scan.rows);
    // A file that changed while it was read is read again next time.
    known_.valid = SameFile(scan.read.before, scan.read.after) && !appendedWhileReading_ &&
                   !(known_.watched && watch_.Changed());
    known_.failed = false;
    known_.file = scan.read.after;
    known_.seen = Now();
    known_.endsWithLineFeed = scan.read.endsWithLineFeed;
    known_.damagedTail = scan.damagedTail;
    return true;
}

LogCounts::State LogCounts::Lookup(const std::string& label, LastCount& last)
{
    last = LastCount();
    if (!IsFaultLabel(label)) {
        lastRead_ = FindByReading(path_, label, last);
        return lastRead_.ok() || lastRead_.refusal == fileio::Refusal::DamagedLines ? State::Known
                                                                                   : State::Unreadable;
    }
    const State state = Check();
    if (state != State::Known)
        return state;
    const auto found = counts_.find(label);
    if (found != counts_.end())
        last = found->second;
    return State::Known;
}

LogCounts::State LogCounts::Rows(std::uint64_t& rows)
{
    const State state = Check();
    rows = state == State::Known ? rows_.Rows() : 0;
    return state;
}

bool LogCounts::ReadRows(std::uint64_t first, std::uint64_t count, const RowFunction& row)
{
    if (reading_.Running() || known_.missing)
        return false;
    const std::vector<RowMarks::Mark>& marks = rows_.Marks();
    if (first >= rows_.Rows() || count == 0)
        return true;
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
                if (at >= first) {
                    row(text, size);
                    --count;
                }
                ++at;
                return at < end && count > 0;
            }, &read);
        const bool same = read.before.st_dev == known_.file.st_dev && read.before.st_ino == known_.file.st_ino;
        if (!outcome.ok() || !same || (at < end && count > 0)) {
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
        return;
    }
    struct stat now {};
    const bool readable = ::lstat(path_.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    off_t expected = static_cast<off_t>(row.size());
    std::uint64_t start = 0;  // where the row starts
    bool ours = readable && known_.valid;
    if (ours && !known_.missing) {
        start = static_cast<std::uint64_t>(known_.file.st_size) + (known_.endsWithLineFeed ? 0 : 1);
        expected += static_cast<off_t>(start);
        ours = now.st_dev == known_.file.st_dev && now.st_ino == known_.file.st_ino;
    }
    // Only the display's own append since it last looked: nobody else's.
    if (ours && known_.watched)
        ours = !watch_.ChangedBesidesOwnAppend();
    if (!ours || now.st_size != expected) {
        Forget();  // someone else wrote too: read it whole next time
        return;
    }
    // Its lines as a whole read would take them.
    LineScanner scanner(counts_);
    for (std::string::size_type from = 0; from < row.size();) {
        std::string::size_type feed = row.find('\n', from);
        if (feed == std::string::npos)
            feed = row.size();
        const std::size_t size = feed - from;
        if (size > kLogLimits.line) {
            known_.damagedTail = true;
        } else {
            rows_.Add(start + from, known_.damagedTail);
            known_.damagedTail = false;
            scanner.ScanLine(row.data() + from, size);
        }
        from = feed + 1;
    }
    if (known_.missing && known_.watched)
        StartWatch();  // the new file itself
    known_.missing = false;
    known_.file = now;
    known_.seen = Now();
    known_.endsWithLineFeed = row.empty() || row.back() == '\n';
}

}  // namespace faultlog
