// The fault label, the fault look-up table "LookUpError.csv" and the
// diagnostics log "DiagnosticsData.csv": their formats and the small steps
// the fault pop-up and the diagnostics screen build on.
#ifndef CABDISPLAY_PANEL_FAULTLOG_H
#define CABDISPLAY_PANEL_FAULTLOG_H

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "FileIo.h"

namespace faultlog {

extern const char* const kLookUpFile;   // "LookUpError.csv"
extern const char* const kLogFile;      // "DiagnosticsData.csv"

// How much of each file the display reads. The table: some thousand faults
// of a few hundred bytes each fit in 4 MB. The log: all of it, however
// long it has grown (it is read by lines, holding one line at a time, and
// never whole on the main loop). A line of either: 256 KB, far above any
// fault text the pop-up can show; a longer one is damaged (a disk that
// lost power mid-write leaves runs of zero bytes) and skipped.
extern const fileio::LineLimits kLookUpLimits;
extern const fileio::LineLimits kLogLimits;

// A text of the table is kept up to this many bytes, so that a log row,
// which holds two of them (the subsystem number and the message) beside
// its short fields, always fits the log's line limit.
constexpr std::size_t kLookUpTextLimit = 120 << 10;

// The clock of the log's event time; tests replace it.
using ClockFunction = std::time_t (*)();
extern ClockFunction Clock;

// "F%04dP%d" from code % 10000 and code / 10000.
std::string FaultLabel(unsigned short code);

// The kept tokens of a look-up line: split at every double quote, dropping
// tokens that are empty, "," or " ", or begin with ",,".
std::vector<std::string> LookUpTokens(const std::string& line);

// A label as the fault pop-up makes them: 'F', four digits, 'P', a digit.
bool IsFaultLabel(const std::string& label);
// Where the first fault label at or after `from` starts in the line;
// std::string::npos when there is none.
std::size_t FindFaultLabel(const char* line, std::size_t size, std::size_t from = 0);

// A fault's line of the table in the quoted form: fields between double
// quotes, separated by commas (blanks beside them let be, commas after the
// last), the first field a fault label. A table saved unquoted, with ';'
// between its fields or in another encoding (UTF-16) has no such line.
bool InQuotedForm(const std::string& line);

// How a line of the table reads.
enum class LookUpLine {
    Fault,       // its first field is a fault label: its fields are read
    NoFault,     // no fault label in it at all (blank, a header, a note)
    Unreadable,  // a fault label in it, but not as its first field
};

// One line of the table in whatever form it was saved: fields separated by
// commas, ';' or tabs (the first separator after the first field tells
// which), each quoted or not ("" inside quotes is one quote; blanks beside
// a quoted field let be, an unquoted one's outer blanks dropped), forms
// mixed line by line in one table. For a fault's line, `fields` gets its
// first four fields (label, subsystem text, message, detail; missing ones
// empty). A quote left open runs to the line's end. A line end inside a
// quoted field (a cell with line breaks) becomes one blank.
LookUpLine ReadLookUpLine(const std::string& line, std::string (&fields)[4]);

// Called with each record of the table (its line ends gone, a line end
// inside a quoted field kept) and the number of the line it starts on;
// false stops the reading.
using LookUpRecordFunction = std::function<bool(const std::string& record, unsigned long line)>;

// Reads the table record by record, whatever its line ends: a line feed, a
// carriage return and line feed, or a carriage return alone (a spreadsheet's
// "CSV (Macintosh)"), mixed too. A quoted field may hold line ends (a cell
// with line breaks): the record goes on after them, unless the next line
// starts with a fault label as its first field (then the quote left open
// ends at its line's end). A UTF-8 byte-order mark before the first record
// is skipped. A record longer than the line limit is skipped (counted in
// `read` as a damaged line); the file is refused whole beyond its limit.
fileio::Outcome ReadLookUpTable(const std::string& path, const fileio::LineLimits& limits,
                                const LookUpRecordFunction& record, fileio::LinesRead* read = nullptr);
// The same over bytes held in memory.
void SplitLookUpTable(const std::string& bytes, std::size_t lineLimit, const LookUpRecordFunction& record);

// True when the line holds a fault label anywhere.
bool HoldsFaultLabel(const std::string& line);

// The text as a log row field may hold it: a double quote would end the
// field, so it becomes a single one.
std::string AsRowField(const std::string& text);

// Removes a UTF-8 byte-order mark (EF BB BF) from the start of the line, as
// editors write one at the start of a saved table.
void SkipByteOrderMark(std::string& line);

// The subsystem number of a subsystem text: from after its first "SS" up to
// the first ':' after it, or to the end; empty when there is no "SS".
std::string SubsystemNumber(const std::string& subsystemText);

// The text cut to at most `limit` bytes, never inside a UTF-8 character.
std::string CutText(const std::string& text, std::size_t limit);

// The last run of decimal digits in the line; false when it has none.
bool LastDigitRun(const std::string& line, std::string& run);

// A whole row of the log: seven fields between double quotes, blanks (or
// commas) between them, the line ending in the last quote (a carriage return after
// it let be). A row torn by a power cut, or a damaged line, is none. Its
// count: field 7's digits (blanks before them), as CountValue() reads them;
// false for any other line, or a field 7 that is no number.
bool WholeRowCount(const char* line, std::size_t size, int& count);

// A line that the diagnostics table would show as a blank row: no byte but
// quotes, blanks, control bytes (zero bytes) at all. A damaged line.
bool IsBlankLine(const char* line, std::size_t size);

// The seven fields of a whole row (fields 2 to 7 without their leading
// blank); false for any other line.
bool RowFields(const std::string& line, std::string (&fields)[7]);

// A digit run as a count; a run that does not fit an int counts as 0.
int CountValue(const std::string& digits);

// Local time as the log writes it: "%Y-%m-%d  %H:%M:%S".
std::string EventTimeText(std::time_t when);

// One log row, line feed included: "c" "f2" "f3" ... with one blank after
// each separating quote pair.
std::string LogRow(const std::string& counter, const std::string (&fields)[6]);

// What mends a write of `file` refused for this reason: "free room on its
// disk", "make <file> writable by the display's user" (or the folder, where
// the write makes a new file there), "make <file> a plain file writable by
// the display's user", "check its disk".
std::string WriteMend(const fileio::Outcome& refused, const std::string& file, const std::string& folder = "");

// What mends a read of `file` refused for this reason: "make <file>
// readable by the display's user", "make <file> a plain file writable by
// the display's user", "check its disk".
std::string ReadMend(const fileio::Outcome& refused, const std::string& file);

// A waiting row (a whole row) named as the lines name it: its label and
// onset time, "F0107P2 2025-03-01  10:10:00".
std::string RowName(const std::string& row);
// Prints one line naming the waiting rows that will never reach the log,
// and why: "DiagnosticsData.csv: 2 waiting fault rows dropped (<why>):
// F0107P2 2025-03-01  10:10:00, F0110P1 2025-03-01  10:10:03". Nothing for
// no rows.
void NameDroppedRows(const std::vector<std::string>& rows, const std::string& why);

// Appends the row to the log file `path` as the file layer does (a regular
// file only, created when missing, a line feed first after a torn line, cut
// back on failure). False when it was refused or failed.
bool AppendRow(const std::string& path, const std::string& row);

}  // namespace faultlog

#endif
