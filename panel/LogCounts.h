// What the display keeps of the diagnostics log between fault onsets: the
// occurrence count of each fault and where the log's rows start. The log
// grows for the life of the locomotive; reading it whole at every onset or
// page held the main loop longer each year. It is read whole once, and
// again whenever it may not be the file the display last read or wrote:
// another file, another size, other times, or a change the kernel reports
// (a watch on the file and its name). Without a watch, a state whose times
// are not older than the file system can tell apart is not trusted either
// (a same-size change within that step leaves size and times alike). The
// rows the display appends itself are noted as they are written. A whole
// read of a log longer than a few thousand rows runs on a thread of its
// own; until it has ended the counts and rows are not known ("reading").
#ifndef CABDISPLAY_PANEL_LOGCOUNTS_H
#define CABDISPLAY_PANEL_LOGCOUNTS_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <sigc++/signal.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Background.h"
#include "ChangeWatch.h"
#include "FileIo.h"

namespace faultlog {

// What the log says about a label: whether a line contains it, and the value
// of the last run of digits on the last such line (a run too long for a
// count is 0).
struct LastCount {
    bool found = false;
    int value = 0;
};

// A label as the fault pop-up makes them: 'F', four digits, 'P', a digit.
bool IsFaultLabel(const std::string& label);

// Where the rows of the log start: a mark on the first row, on every row
// `Stride()` rows after the last mark, and on the first row after a damaged
// line, so that any row is read from the mark before it without reading
// the log up to it, nor a damaged stretch (the first 4096 of them). Once
// there are 65536 marks the stride doubles and every other mark goes: the
// memory stays bounded for a log of any length.
class RowMarks {
public:
    struct Mark {
        std::uint64_t row;     // from 0, the oldest
        std::uint64_t offset;  // where it starts in the file
        bool afterDamage;
    };
    static constexpr std::size_t kMaxMarks = 1 << 16;
    static constexpr std::size_t kMaxDamageMarks = 1 << 12;

    // The next row starts at `offset`; afterDamage: a damaged line lies
    // between it and the row before.
    void Add(std::uint64_t offset, bool afterDamage);
    std::uint64_t Rows() const { return rows_; }
    std::uint64_t Stride() const { return stride_; }
    const std::vector<Mark>& Marks() const { return marks_; }
    // The index of the last mark at or before the row (the row exists).
    std::size_t Before(std::uint64_t row) const;

private:
    void Thin();

    std::vector<Mark> marks_;
    std::uint64_t rows_ = 0;
    std::uint64_t stride_ = 16;
    std::size_t damageMarks_ = 0;
};

class LogCounts {
public:
    // Whether the kernel's change reports are used, or the file's times only.
    enum class Watching { Changes, TimesOnly };
    // Known: counts and rows are the log's. Unreadable: the log is missing,
    // not a plain file, or refused (LastRead() says why). Reading: a whole
    // read runs in the background; signal_read() tells when it has ended.
    enum class State { Known, Unreadable, Reading };

    // The counts of "DiagnosticsData.csv", or of another log file.
    LogCounts();
    explicit LogCounts(std::string path, Watching watching = Watching::Changes);
    LogCounts(const LogCounts&) = delete;
    LogCounts& operator=(const LogCounts&) = delete;

    // The last count of the label, when the counts are known. Labels of
    // another shape are looked for by reading the log whole, at once.
    State Lookup(const std::string& label, LastCount& last);
    // The same, true only when known.
    bool Find(const std::string& label, LastCount& last) { return Lookup(label, last) == State::Known; }
    // The number of rows, when known.
    State Rows(std::uint64_t& rows);

    // Hands the rows from `first` (0 the oldest) on, at most `count`, to
    // `row`, oldest first, reading only them (and the few before them since
    // their mark). Only right after Rows() said Known; false when the log is
    // no longer the file the rows were counted in.
    using RowFunction = std::function<void(const char* row, std::size_t size)>;
    bool ReadRows(std::uint64_t first, std::uint64_t count, const RowFunction& row);

    // What the last whole read of the log has to report: why it was
    // refused, the damaged lines it skipped, or that it did well.
    const fileio::Outcome& LastRead() const { return lastRead_; }

    // The display appended this row (line feed included) to the log; a
    // file that does not end in a line feed got one first.
    void Appended(const std::string& row);

    // Emitted on the main loop when a read in the background has ended.
    sigc::signal<void>& signal_read() { return read_; }
    bool Reading() const { return reading_.Running(); }
    // Logs larger than this are read in the background; others at once.
    void ReadInBackgroundAbove(std::uint64_t bytes) { inlineBytes_ = bytes; }
    static constexpr std::uint64_t kInlineBytes = 1 << 20;

    // Times the log was read whole, and the rows' marks (for the tests
    // and benchmarks).
    unsigned long WholeReads() const { return wholeReads_; }
    const RowMarks& Marks() const { return rows_; }

    // One whole read of a log: what it yields. Runs on any thread.
    struct Scan {
        fileio::Outcome outcome;
        fileio::LinesRead read;
        std::map<std::string, LastCount> counts;
        RowMarks rows;
        bool damagedTail = false;  // a damaged line after the last row
    };

private:
    // The file as the counts know it.
    struct Known {
        bool valid = false;    // the counts hold what the file holds
        bool missing = false;  // ... and that is nothing: there was no file
        bool failed = false;   // the file below could not be read
        bool watched = false;  // the watch has seen the file since
        struct stat file {};
        timespec seen {};      // when the file was last read or written
        bool endsWithLineFeed = true;
        bool damagedTail = false;
    };

    State Check();
    bool Trusted(const struct stat& now) const;
    void Forget();
    void StartWatch();
    void StartReading(const struct stat& looked);
    bool Install(Scan& scan, const struct stat& looked);

    std::string path_;
    Watching watching_;
    fileio::ChangeWatch watch_;
    Known known_;
    std::map<std::string, LastCount> counts_;
    RowMarks rows_;
    fileio::Outcome lastRead_;
    unsigned long wholeReads_ = 0;
    std::uint64_t inlineBytes_ = kInlineBytes;
    bool appendedWhileReading_ = false;
    sigc::signal<void> read_;
    Background reading_;  // last: stopped before the rest goes
};

}  // namespace faultlog

#endif
