// What the display keeps of the diagnostics log between fault onsets: the
// occurrence count of each fault and where the log's rows start. The log
// grows for the life of the locomotive, and an onset's row never waits for
// a read of it:
// - the counts live in a small file of the display's own beside the log
//   ("DiagnosticsData.counts", replaced whole the safe way after each row),
//   tied to the log by its inode, length, time and last row; at start it is
//   checked against the log, and only rows another hand appended since are
//   read (the rows the display appends itself are noted as written). Rows
//   that wait for their count or for a log that takes them are appended to
//   it, each with a check of the file's text up to there, so that a row
//   costs the same however many wait; what they may take of it is bounded;
// - a log the counts file does not describe (replaced, edited, the first
//   start) is read at start, on a thread of its own when it is longer than
//   a few milliseconds' read; an onset meanwhile has the log read from its
//   end, back to its last whole row of the fault (a few megabytes at most),
//   on another thread: the count is unknown ("reading") until that look, or
//   where it does not settle it the read, has ended;
// - the log is read again whenever it may not be the file the display last
//   read or wrote: another file, another size, other times, or a change the
//   kernel reports (a watch on the file and its name). Without a watch, a
//   state whose times are not older than the file system can tell apart is
//   not trusted either (a same-size change within that step leaves size and
//   times alike).
// Counts come from whole rows only: seven quoted fields, the line ending in
// a quote. The rows' marks, for the diagnostics screen's pages, come from a
// read of the whole log, made when the screen first asks for them.
#ifndef CABDISPLAY_PANEL_LOGCOUNTS_H
#define CABDISPLAY_PANEL_LOGCOUNTS_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sigc++/signal.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Background.h"
#include "ChangeWatch.h"
#include "FaultLog.h"
#include "FileIo.h"

namespace faultlog {

// The display's own file of the log's counts, beside the log.
extern const char* const kCountsFile;  // "DiagnosticsData.counts"

// CRC-32 (as zlib's crc32) of the bytes, going on from `crc` (0 to start):
// the counts file's check of its own text.
std::uint32_t Crc32(const char* data, std::size_t size, std::uint32_t crc = 0);

// What the log says about a label: whether a whole row contains it, and the
// count of the last such row (a count too long for an int is 0).
struct LastCount {
    bool found = false;
    int value = 0;
};

// The count a fault's next row follows: its last one, or 0 after none and
// after 200 (the count starts again).
int CountBefore(const LastCount& last);
// The count of a fault's next row after its last one: 1 after none, after
// 200 or after a count that cannot grow.
int NextCount(const LastCount& last);

// A line of the log as the counts take it: a whole row sets the count of
// every fault label it contains to its own.
void CountRow(const char* line, std::size_t size, std::map<std::string, LastCount>& counts);

// A row as it waits for its count: the row's fields 2 to 6.
struct RowText {
    std::string label, priority, subsystem, time, message;
};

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
    // Known: counts (or rows) are the log's. Unreadable: the log is
    // missing, not a plain file, or refused (LastRead() says why). Reading:
    // a read runs in the background and the answer waits for it;
    // signal_read() tells when it has ended.
    enum class State { Known, Unreadable, Reading };

    // The counts of "DiagnosticsData.csv", kept in "DiagnosticsData.counts".
    LogCounts();
    // Of another log file; its counts kept in `countsPath` (none when empty).
    explicit LogCounts(std::string path, Watching watching = Watching::Changes, std::string countsPath = "");
    LogCounts(const LogCounts&) = delete;
    LogCounts& operator=(const LogCounts&) = delete;

    // At program start: what earlier replaces of the counts file left is
    // removed, the file is read, its checks and its tie to the log looked
    // at (one damaged, changed by hand or of another log is named and not
    // used at all, its rows named; one whose tie the disk cannot read is
    // the log's as far as can be told), and a read of what it does not
    // describe starts now. The rows it holds that waited when the display
    // ended, oldest first, each a row with count 0; Written() tells how
    // many of them reached the log all the same.
    std::vector<std::string> Start();

    // How many of the rows Start() gave (the oldest ones) are in the log:
    // each found by its exact text, count included, beyond the length of
    // the log the counts file recorded. Known once a read of the log has
    // settled it; Reading meanwhile (signal_read() tells when it ends);
    // Unreadable while the log cannot be read.
    State Written(std::size_t& found);

    // The last count of the label, when it is known. Labels of another
    // shape are looked for by reading the log whole, at once.
    State Lookup(const std::string& label, LastCount& last);
    // The same, true only when known.
    bool Find(const std::string& label, LastCount& last) { return Lookup(label, last) == State::Known; }
    // The number of rows, when known (their marks read first).
    State Rows(std::uint64_t& rows);

    // Hands the rows from `first` (0 the oldest) on, at most `count`, to
    // `row`, oldest first, reading only them (and the few before them since
    // their mark). Only right after Rows() said Known; false when the log is
    // no longer the file the rows were counted in.
    using RowFunction = std::function<void(const char* row, std::size_t size)>;
    bool ReadRows(std::uint64_t first, std::uint64_t count, const RowFunction& row);

    // What the last read of the log has to report: why it was refused, the
    // damaged lines it skipped, or that it did well.
    const fileio::Outcome& LastRead() const { return lastRead_; }

    // The display appended this row (or rows; line feed included) to the
    // log; a file that does not end in a line feed got one first.
    void Appended(const std::string& row);
    // The display's append failed, the log cut back to what it held: its
    // bytes are as they were (its times not), and it is not read again for
    // that.
    void NotAppended();

    // Replaces the counts file whole: the log it belongs to, the counts
    // when they are the log's, and the rows still waiting (rows with count
    // 0, oldest first) as far as the file's bound lets them. Without a
    // counts file, nothing; the same content as the file holds, not again.
    // A file that cannot be written is named once ("not kept").
    fileio::Outcome Save(const std::deque<std::string>& waiting);

    // The rows waiting, oldest first (count 0), the first `kept` of them in
    // the counts file already: the others are appended to it (the file
    // replaced whole where it is not the one the display wrote last, or
    // where their appends would pass its bound); with no row waiting, the
    // file is replaced by the counts alone. How many of the rows the file
    // holds now (fewer where it could not be written: the others are in
    // memory only, which its "not kept" line then says).
    std::size_t Keep(const std::deque<std::string>& waiting, std::size_t kept);
    // The bytes a waiting row takes in the counts file, and how many all the
    // rows waiting may take: the file, with its counts (at most some 3 MB
    // for every label there can be), stays within what a start reads.
    static std::uint64_t KeptBytes(const std::string& row) { return row.size() + 24; }
    static constexpr std::uint64_t kWaitingBytes = 13 << 20;
    static constexpr std::uint64_t kCountsBytes = 16 << 20;

    // Emitted on the main loop when a read in the background has ended, and
    // when a look back from the log's end has.
    sigc::signal<void>& signal_read() { return read_; }
    bool Reading() const { return reading_.Running(); }
    bool LookingBack() const { return looking_.Running(); }
    // Logs (or parts) larger than this are read in the background; others at once.
    void ReadInBackgroundAbove(std::uint64_t bytes) { inlineBytes_ = bytes; }
    static constexpr std::uint64_t kInlineBytes = 64 << 10;
    // How much of the log a look reads back from its end while the counts
    // are being read.
    static constexpr std::uint64_t kBackBytes = 4 << 20;

    // Times the log was read whole, times only its rows after those the
    // counts knew were read, and the rows' marks (for the tests and
    // benchmarks).
    unsigned long WholeReads() const { return wholeReads_; }
    unsigned long PartReads() const { return partReads_; }
    const RowMarks& Marks() const { return rows_; }

    // One read of a log from `from` up to `to`: what it yields, on top of
    // what it started with (the counts and marks of the bytes before
    // `from`). Runs on any thread.
    struct Scan {
        std::uint64_t from = 0, to = 0;
        bool marks = true;  // rows holds the marks of the bytes before `from`
        fileio::Outcome outcome;
        fileio::LinesRead read;
        std::map<std::string, LastCount> counts;
        RowMarks rows;
        unsigned long blank = 0;   // lines the table would show blank: skipped
        bool damagedTail = false;  // a damaged line after the last row
        bool anyLine = false;      // the last line, when there is one
        std::uint64_t lastLine = 0, lastLineSize = 0, lastLineHash = 0;
        // Rows looked for (rows with count 0), in order, among the whole rows
        // that start at or after `findFrom`, each with the count it would
        // have had there; `found`: how many of the first ones were.
        std::shared_ptr<const std::vector<std::string>> find;
        std::uint64_t findFrom = 0;
        std::size_t found = 0;
    };

private:
    // The file as the counts know it.
    struct Known {
        bool valid = false;    // the counts hold what the file's first file.st_size bytes hold
        bool missing = false;  // ... and that is nothing: there was no file
        bool failed = false;   // the file below could not be read
        bool watched = false;  // the watch has seen the file since
        bool marks = false;    // the rows' marks are known too
        struct stat file {};
        timespec seen {};      // when the file was last read or written
        bool endsWithLineFeed = true;
        bool damagedTail = false;
        // The last line: where it starts, its length and its bytes' hash.
        bool tie = false;
        std::uint64_t tieOffset = 0, tieSize = 0, tieHash = 0;
    };
    // What a read in the background is for: the counts, or only the marks
    // (the counts known meanwhile).
    enum class ReadFor { Counts, Marks };

    // The counts file as the display wrote it last: appends may follow.
    struct Journal {
        bool open = false;
        struct stat file {};   // its inode and size
        std::uint32_t crc = 0;  // of all its bytes
    };

    State Check(bool wantMarks);
    bool Trusted(const struct stat& now) const;
    bool TieHolds(const struct stat& now) const;
    void Forget();
    // The log the counts know, at the size they know, whose times only an
    // append of the display's own that failed moved: known as it is now.
    void TakeTimesOfAFailedAppend();
    void StartWatch();
    State Read(const struct stat& looked, std::uint64_t from, ReadFor why);
    bool Install(Scan& scan, const struct stat& looked);
    void ChangedWhileReading();
    void ReadEnded();
    State LookupWhileReading(const std::string& label, LastCount& last);
    void LookBack(const std::string& label);
    bool LoadCounts(std::vector<std::string>& waiting);
    std::string CountsBase();
    fileio::Outcome Rewrite(const std::deque<std::string>& waiting, std::size_t& written);
    void SayKept(const fileio::Outcome& outcome, bool memoryOnly);

    std::string path_;
    Watching watching_;
    std::string countsPath_;
    fileio::ChangeWatch watch_;
    Known known_;
    std::map<std::string, LastCount> counts_;
    RowMarks rows_;
    fileio::Outcome lastRead_;
    unsigned long wholeReads_ = 0, partReads_ = 0;
    std::uint64_t inlineBytes_ = kInlineBytes;
    // The read in the background: what for, from where, and what happened
    // to the log meanwhile.
    ReadFor readFor_ = ReadFor::Counts;
    std::uint64_t readFrom_ = 0;
    bool appendedWhileReading_ = false;
    bool failedWhileReading_ = false;  // an append of the display's own failed (and was cut back)
    bool changedWhileReading_ = false;
    unsigned long readNumber_ = 0;     // which read a look belongs to
    // Meanwhile: the counts the display's own rows gave, those looks back
    // from the log's end settled, the labels they looked for in vain (their
    // rows wait for the read), and those asked for while a look ran.
    std::map<std::string, LastCount> ownWhileReading_;
    std::map<std::string, LastCount> lookedUp_;
    std::set<std::string> lookedInVain_, lookNext_, lookingFor_;
    // The rows Start() gave: not in the log's first loadedFrom_ bytes; how
    // many of them a read found there, once it has (resolved_; they are let
    // go then).
    std::shared_ptr<const std::vector<std::string>> loaded_;
    std::uint64_t loadedFrom_ = 0;
    bool resolved_ = true;
    std::size_t loadedFound_ = 0;
    Journal journal_;
    bool memoryOnlySaid_ = false;
    sigc::signal<void> read_;
    Background looking_;
    Background reading_;  // last: stopped before the rest goes
};

}  // namespace faultlog

#endif
