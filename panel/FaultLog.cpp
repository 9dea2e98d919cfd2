/*
 * Reads and writes the fault CSV files: a look-up table that maps fault labels to texts, and the
 * diagnostics log, whose rows are seven quoted fields. A table is pulled through TableBytes in 64
 * KiB chunks under a byte limit. TableSplitter then cuts it into records, allowing a line break
 * only inside a quoted cell, and hands each record to a callback that ReadLookUpLine can split
 * into four fields. LogRow builds log rows, and WholeRowCount and RowFields check and split them.
 * The remaining functions are small text helpers: fault labels, trimming, UTF-8-aware cutting,
 * counts, and advice texts for files that can't be read or written.
 */
#include "FaultLog.h"

#include "CompSupport.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <utility>

namespace faultlog {

const char* const kLookUpFile = "LookUpError.csv";
const char* const kLogFile = "DiagnosticsData.csv";
// The look-up table may hold 4 MiB (4 << 20 bytes) in all, and both files allow 256 KiB per line.
// The log has no total limit.
const fileio::LineLimits kLookUpLimits = {4 << 20, 256 << 10};
const fileio::LineLimits kLogLimits = {std::numeric_limits<std::uint64_t>::max(), 256 << 10};

// Two texts and the row's short fields: a counter of 6 characters, the
// label, the priority, "SS ", a time of up to 79, a count of up to 10, and
// 27 bytes of quotes, blanks and the line feed.
static_assert(2 * kLookUpTextLimit + 6 + 7 + 5 + 3 + 79 + 10 + 27 <= 256 << 10,
              "a log row must fit the log's line limit");

namespace {
std::time_t SystemClock() { return std::time(nullptr); }
}  // namespace

// Clock is a replaceable pointer that defaults to std::time.
ClockFunction Clock = &SystemClock;

std::string FaultLabel(unsigned short code)
{
    char label[16];
    // The four low decimal digits follow F and the ten-thousands follow P. For example, 12345
    // gives "F2345P1" and 65535 gives "F5535P6".
    std::snprintf(label, sizeof label, "F%04dP%d", code % 10000, code / 10000);
    return label;
}

std::vector<std::string> LookUpTokens(const std::string& line)
{
    std::vector<std::string> kept;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type quote = line.find('"', start);
        const std::string token = line.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
        // Splitting at every quote, the line "F0001P1","Text" yields "", F0001P1, ",", Text, "",
        // of which only F0001P1 and Text are kept.
        if (!token.empty() && token != "," && token != " " && token.compare(0, 2, ",,") != 0)
            kept.push_back(token);
        if (quote == std::string::npos) break;
        start = quote + 1;
    }
    return kept;
}

namespace {

// The seven bytes at `f` are a label: 'F', four digits, 'P', a digit.
bool LabelAt(const char* f)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The caller must make sure seven bytes are readable at f.
    return f[0] == 'F' && digit(f[1]) && digit(f[2]) && digit(f[3]) && digit(f[4]) && f[5] == 'P' && digit(f[6]);
}

}  // namespace

bool IsFaultLabel(const std::string& label)
{
    return label.size() == 7 && LabelAt(label.data());
}

std::size_t FindFaultLabel(const char* line, std::size_t size, std::size_t from)
{
    for (std::size_t at = from; at + 7 <= size; ++at) {
        // The search covers only the positions where a whole 7-byte label can still start. For
        // example, size 10 from 0 searches positions 0..3.
        const char* f = static_cast<const char*>(std::memchr(line + at, 'F', size - 7 - at + 1));
        if (!f) break;
        at = static_cast<std::size_t>(f - line);
        // A hit that is not a label leaves at on that F, and the loop's ++at moves past it.
        if (LabelAt(f)) return at;
    }
    return std::string::npos;
}

namespace {

bool OnlyOf(const std::string& text, std::string::size_type from, std::string::size_type to, const char* bytes)
{
    // find_first_not_of gives npos when every byte matches, which is never less than to.
    return text.find_first_not_of(bytes, from) >= to;
}

}  // namespace

bool InQuotedForm(const std::string& line)
{
    std::vector<std::string::size_type> quotes;
    for (std::string::size_type at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1))
        quotes.push_back(at);
    // An odd count means an unclosed quote.
    if (quotes.size() < 2 || quotes.size() % 2 != 0) return false;
    if (!OnlyOf(line, 0, quotes.front(), " \t")) return false;
    if (!OnlyOf(line, quotes.back() + 1, line.size(), ", \t\r")) return false;
    for (std::size_t i = 1; i + 1 < quotes.size(); i += 2) {
        // Between a field's closing quote and the next one's opening quote.
        const std::string::size_type from = quotes[i] + 1, to = quotes[i + 1];
        // Each gap between fields must contain a comma and nothing else but blanks. So "F0001P1",
        // "x" passes, while "F0001P1" "x" fails.
        if (!OnlyOf(line, from, to, ", \t") || line.find(',', from) >= to) return false;
    }
    return IsFaultLabel(line.substr(quotes[0] + 1, quotes[1] - quotes[0] - 1));
}

namespace {

bool IsBlank(char c) { return c == ' '; }

// An unquoted field's text without its outer blanks.
std::string Trimmed(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::string::size_type last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Reads one field from `at` up to the separator (or, where none is known
// yet, any of the three), leaving `at` on the separator or the line's end.
std::string ReadField(const std::string& line, std::size_t& at, char separator)
{
    const char* const anySeparator = ",;\t";
    std::size_t start = at;
    while (start < line.size() && (IsBlank(line[start]) || (line[start] == '\t' && separator != '\t'))) ++start;
    auto isSeparator = [&](char c) {
        // The check on '\0' matters because strchr would otherwise match a NUL byte against the
        // string's terminator.
        return separator ? c == separator : std::strchr(anySeparator, c) != nullptr && c != '\0';
    };
    if (start < line.size() && line[start] == '"') {
        std::string text;
        std::size_t i = start + 1;
        for (; i < line.size(); ++i) {
            if (line[i] != '"') {
                text += line[i];
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                text += '"';
                ++i;
            } else {
                break;  // its closing quote
            }
        }
        // After the closing quote: blanks, then the separator; anything else
        // belongs to the field still.
        std::size_t after = i < line.size() ? i + 1 : i;
        std::size_t end = after;
        while (end < line.size() && !isSeparator(line[end])) ++end;
        const std::string rest = line.substr(after, end - after);
        // Text after the closing quote is appended unless it is only blanks. So "ab"c , reads as
        // "abc ".
        if (rest.find_first_not_of(" \t") != std::string::npos) text += rest;
        at = end;
        return text;
    }
    std::size_t end = start;
    while (end < line.size() && !isSeparator(line[end])) ++end;
    at = end;
    return Trimmed(line.substr(start, end - start));
}

}  // namespace

LookUpLine ReadLookUpLine(const std::string& text, std::string (&fields)[4])
{
    for (std::string& field : fields) field.clear();
    std::string line = text;
    // A CRLF line keeps a CR at its end, and the CR is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t at = 0;
    const std::string label = Trimmed(ReadField(line, at, '\0'));
    // A line with a label somewhere other than its first field is Unreadable; a line with no label
    // at all is NoFault.
    if (!IsFaultLabel(label)) return HoldsFaultLabel(line) ? LookUpLine::Unreadable : LookUpLine::NoFault;
    fields[0] = label;
    // A label alone on the line is a fault whose other three fields stay empty.
    if (at >= line.size()) return LookUpLine::Fault;
    // The byte where the first field stopped becomes the separator for the rest of the line. For
    // example, F0001P1;Pump;Stopped uses ';'.
    const char separator = line[at];
    // Fields after the fourth are ignored.
    for (int field = 1; field < 4 && at < line.size(); ++field) {
        ++at;  // past the separator
        fields[field] = ReadField(line, at, separator);
        // A cell with line breaks: each a blank (a row is one line).
        for (std::string::size_type end = fields[field].find_first_of("\r\n"); end != std::string::npos;
             end = fields[field].find_first_of("\r\n", end)) {
            // A CRLF pair is replaced by one blank, not two.
            const std::string::size_type size = fields[field].compare(end, 2, "\r\n") == 0 ? 2 : 1;
            fields[field].replace(end, size, " ");
        }
    }
    return LookUpLine::Fault;
}

namespace {

// The table's bytes, read a chunk at a time as the splitter asks for them.
class TableBytes {
public:
    // Fills up to `size` bytes: how many, 0 at the end, -1 on an error (errno).
    using Fill = std::function<ssize_t(char* data, std::size_t size)>;
    TableBytes(Fill fill, std::uint64_t limit) : fill_(std::move(fill)), limit_(limit) {}

    // At least `n` bytes ahead, unless the end (or an error) comes first.
    bool Ahead(std::size_t n)
    {
        while (buffer_.size() - at_ < n && !ended_) {
            // Consumed bytes are dropped once more than 1 MiB has been taken, so the buffer
            // doesn't keep the whole file.
            if (at_ > (1u << 20)) {
                buffer_.erase(0, at_);
                at_ = 0;
            }
            const std::size_t had = buffer_.size();
            buffer_.resize(had + kChunk);
            const ssize_t got = fill_(&buffer_[had], kChunk);
            // The buffer shrinks back to the bytes actually got. An error or the end (0) adds
            // nothing.
            buffer_.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
            if (got < 0) outcome_ = fileio::Outcome::FromErrno(errno);
            if (got <= 0) ended_ = true;
            total_ += got > 0 ? static_cast<std::uint64_t>(got) : 0;
            // Counts every byte filled, so a file over the limit ends the read with TooLarge.
            if (total_ > limit_) {
                outcome_ = fileio::Outcome::Because(fileio::Refusal::TooLarge, limit_);
                ended_ = true;
            }
        }
        // After an error this is false even if bytes remain buffered, which stops the splitter.
        return outcome_.ok() && buffer_.size() - at_ >= n;
    }
    // Peek and Take don't check bounds; callers must first have Ahead return true.
    char Peek(std::size_t ahead = 0) const { return buffer_[at_ + ahead]; }
    char Take() { return buffer_[at_++]; }
    const fileio::Outcome& outcome() const { return outcome_; }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    Fill fill_;
    std::uint64_t limit_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::uint64_t total_ = 0;
    bool ended_ = false;
    fileio::Outcome outcome_;
};

// Splits the table into records as ReadLookUpLine reads their fields: a
// separator is a comma, ';' or tab until the first one of the record tells
// which; a field that starts with a quote (after blanks) is quoted up to
// its closing quote ("" inside is one quote), and only there may a line end
// stand inside the record.
class TableSplitter {
public:
    TableSplitter(TableBytes& bytes, std::size_t lineLimit, const LookUpRecordFunction& record)
        : bytes_(bytes), limit_(lineLimit), record_(record)
    {
    }

    void Run(fileio::LinesRead& read)
    {
        // A UTF-8 byte order mark at the start is skipped.
        if (bytes_.Ahead(3) && bytes_.Peek(0) == '\xEF' && bytes_.Peek(1) == '\xBB' && bytes_.Peek(2) == '\xBF')
            for (int i = 0; i < 3; ++i) bytes_.Take();
        while (bytes_.Ahead(1)) {
            text_.clear();
            tooLong_ = false;
            state_ = State::FieldStart;
            separator_ = '\0';
            // Keeps the line number the record starts on, which the callback receives.
            const unsigned long first = line_;
            bool ended = false;
            while (!ended && bytes_.Ahead(1)) {
                const char c = bytes_.Take();
                // CR, LF and CRLF each end one line, and none of them reach Step.
                if (c == '\r' || c == '\n') {
                    if (c == '\r' && bytes_.Ahead(1) && bytes_.Peek() == '\n') bytes_.Take();
                    ++line_;
                    // An open quote carries the record onto the next line, unless that line starts
                    // with a fault label, which closes the record.
                    if (state_ == State::Quoted && !NextLineIsAFaults())
                        Add('\n');  // a line break inside the cell
                    else
                        ended = true;
                    continue;
                }
                Add(c);
                Step(c);
            }
            // On a read error or TooLarge, the record being read is not handed on.
            if (!bytes_.outcome().ok()) return;
            if (tooLong_) {
                // A record over the line limit is only counted as damaged; its bytes were still
                // consumed.
                ++read.damaged;
                continue;
            }
            // An empty line is handed on as an empty record.
            ++read.lines;
            if (!record_(text_, first)) {
                // A callback returning false stops the read and sets stopped.
                read.stopped = true;
                return;
            }
        }
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteSeen, AfterQuote };

    bool IsSeparator(char c) const { return separator_ ? c == separator_ : c == ',' || c == ';' || c == '\t'; }
    void Separated(char c)
    {
        if (!separator_) separator_ = c;
        state_ = State::FieldStart;
    }
    void Step(char c)
    {
        switch (state_) {
        case State::FieldStart:
            // Blanks, and tabs that aren't the separator, before a field don't decide its kind.
            if (c == ' ' || (c == '\t' && separator_ != '\t')) return;
            if (c == '"') state_ = State::Quoted;
            else if (IsSeparator(c)) Separated(c);
            else state_ = State::Unquoted;
            return;
        case State::Unquoted:
        case State::AfterQuote:
            if (IsSeparator(c)) Separated(c);
            return;
        case State::Quoted:
            if (c == '"') state_ = State::QuoteSeen;
            return;
        case State::QuoteSeen:
            if (c == '"') state_ = State::Quoted;
            else if (IsSeparator(c)) Separated(c);
            else state_ = State::AfterQuote;
            return;
        }
    }
    void Add(char c)
    {
        if (tooLong_) return;
        // Text reaches the limit only when the next byte comes, so a record of exactly limit bytes
        // is kept.
        if (text_.size() == limit_) {
            tooLong_ = true;
            text_.clear();
            return;
        }
        text_ += c;
    }
    // The line that follows starts with a fault label as its first field:
    // the quote left open on the line before ends there.
    bool NextLineIsAFaults()
    {
        const std::size_t kLook = 32;
        // Looks at up to 32 bytes without consuming them.
        bytes_.Ahead(kLook);
        std::string next;
        for (std::size_t i = 0; i < kLook && bytes_.Ahead(i + 1); ++i) next += bytes_.Peek(i);
        std::size_t at = next.find_first_not_of(" \t");
        if (at == std::string::npos) return false;
        const bool quoted = next[at] == '"';
        if (quoted) ++at;
        if (at + 7 > next.size() || !IsFaultLabel(next.substr(at, 7))) return false;
        at += 7;
        if (quoted) {
            if (at >= next.size() || next[at] != '"') return false;
            ++at;
        }
        while (at < next.size() && next[at] == ' ') ++at;
        // For example, a next line of "F0003P2";... or F0003P2,... counts as a label line.
        return at == next.size() || std::strchr(",;\t\r\n", next[at]) != nullptr;
    }

    TableBytes& bytes_;
    std::size_t limit_;
    const LookUpRecordFunction& record_;
    std::string text_;
    bool tooLong_ = false;
    State state_ = State::FieldStart;
    char separator_ = '\0';
    // Lines are numbered from 1.
    unsigned long line_ = 1;
};

}  // namespace

fileio::Outcome ReadLookUpTable(const std::string& path, const fileio::LineLimits& limits,
                                const LookUpRecordFunction& record, fileio::LinesRead* read)
{
    fileio::LinesRead seen;
    fileio::Reader file;
    const fileio::Outcome opened = file.Open(path, limits.bytes);
    if (!opened.ok()) return opened;
    // The file's status at open is stored as before.
    seen.before = file.Opened();
    TableBytes bytes([&file](char* data, std::size_t size) { return fileio::ReadSome(file.fd(), data, size); },
                     limits.bytes);
    TableSplitter(bytes, limits.line, record).Run(seen);
    // If fstat fails, after is copied from before, so the two never differ because of the failed
    // call.
    if (::fstat(file.fd(), &seen.after) != 0) seen.after = seen.before;
    if (read) *read = seen;
    // A read error or TooLarge shows up here even though the open succeeded. A stop by the
    // callback appears only in read->stopped.
    return bytes.outcome();
}

void SplitLookUpTable(const std::string& table, std::size_t lineLimit, const LookUpRecordFunction& record)
{
    std::size_t at = 0;
    TableBytes bytes([&](char* data, std::size_t size) {
        // Copies from the string, returning 0 once it is used up, which ends the splitter.
        const std::size_t n = std::min(size, table.size() - at);
        std::memcpy(data, table.data() + at, n);
        at += n;
        return static_cast<ssize_t>(n);
    }, UINT64_MAX);
    fileio::LinesRead read;
    TableSplitter(bytes, lineLimit, record).Run(read);
}

bool HoldsFaultLabel(const std::string& line)
{
    return FindFaultLabel(line.data(), line.size()) != std::string::npos;
}

std::string AsRowField(const std::string& text)
{
    std::string row = text;
    for (char& c : row)
        if (c == '"') c = '\'';
    return row;
}

void SkipByteOrderMark(std::string& line)
{
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
}

std::string SubsystemNumber(const std::string& subsystemText)
{
    const std::string::size_type ss = subsystemText.find("SS");
    if (ss == std::string::npos) return std::string();
    const std::string::size_type from = ss + 2;
    const std::string::size_type colon = subsystemText.find(':', from);
    // "SS12: Brakes" gives "12". Without a colon, the rest of the text is returned; without "SS",
    // an empty string.
    return subsystemText.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
}

std::string CutText(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Back to the start of the character the cut would split (at most three
    // continuation bytes of 10xxxxxx before it).
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = limit;  // not UTF-8 there: bytes
    return text.substr(0, end);
}

bool LastDigitRun(const std::string& line, std::string& run)
{
    const std::string::size_type last = line.find_last_of("0123456789");
    if (last == std::string::npos) return false;
    const std::string::size_type before = line.find_last_not_of("0123456789", last);
    const std::string::size_type first = before == std::string::npos ? 0 : before + 1;
    // "ab 12x34 " gives "34".
    run = line.substr(first, last - first + 1);
    return true;
}

bool WholeRowCount(const char* line, std::size_t size, int& count)
{
    // A trailing CR from a CRLF line is ignored.
    if (size > 0 && line[size - 1] == '\r') --size;
    if (size < 2 || line[0] != '"' || line[size - 1] != '"') return false;
    // The quotes: 14, the first and the last at the line's ends; blanks
    // (or a spreadsheet's commas) alone between a field's end and the next
    // one's start.
    std::size_t quotes = 0, field7 = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (line[i] != '"') continue;
        ++quotes;
        if (quotes > 14) return false;
        if (quotes % 2 == 1 && quotes > 1) {
            for (std::size_t j = i; j-- > 0 && line[j] != '"';)
                if (line[j] != ' ' && line[j] != ',' && line[j] != '\t') return false;
        }
        // field7 is the byte after the 13th quote, where the seventh (count) field's text starts.
        if (quotes == 13) field7 = i + 1;
    }
    if (quotes != 14) return false;
    std::size_t at = field7;
    const std::size_t end = size - 1;
    while (at < end && line[at] == ' ') ++at;
    // A count field that is blank or empty makes the row not whole.
    if (at == end) return false;
    std::string digits;
    for (; at < end; ++at) {
        if (line[at] < '0' || line[at] > '9') return false;
        digits += line[at];
    }
    // For a row ending " 3", the blank is skipped and count becomes 3. A count above INT_MAX
    // becomes 0.
    count = CountValue(digits);
    return true;
}

bool IsBlankLine(const char* line, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // A line of only quotes, blanks, control bytes or DEL counts as blank.
        if (c != '"' && c > ' ' && c != 0x7F) return false;
    }
    return true;
}

bool RowFields(const std::string& line, std::string (&fields)[7])
{
    int count = 0;
    // Only rows that pass WholeRowCount are split.
    if (!WholeRowCount(line.data(), line.size(), count)) return false;
    std::size_t field = 0;
    bool inside = false;
    for (auto& text : fields) text.clear();
    for (char c : line) {
        if (c == '"') {
            if (inside) ++field;
            inside = !inside;
        } else if (inside && field < 7) {
            fields[field] += c;
        }
    }
    for (std::size_t i = 1; i < 7; ++i)
        if (!fields[i].empty() && fields[i][0] == ' ') fields[i].erase(0, 1);
    return true;
}

int CountValue(const std::string& digits)
{
    long long value = 0;
    for (char c : digits) {
        // Empty text gives 0, as does any non-digit. "2147483648" exceeds INT_MAX and also gives
        // 0.
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return 0;
    }
    return static_cast<int>(value);
}

std::string EventTimeText(std::time_t when)
{
    char text[80] = "";
    std::tm local{};
    // If LocalTime fails, the result is empty text.
    if (compsupport::LocalTime(when, local)) std::strftime(text, sizeof text, "%Y-%m-%d  %H:%M:%S", &local);
    return text;
}

std::string LogRow(const std::string& counter, const std::string (&fields)[6])
{
    std::string row = "\"" + counter;
    // The counter "5" and six fields produce "5" " a" " b" ... with a closing quote and a line
    // feed.
    for (const std::string& field : fields) row += "\" \" " + field;
    row += "\"\n";
    return row;
}

std::string WriteMend(const fileio::Outcome& refused, const std::string& file, const std::string& folder)
{
    const std::string writable = " writable by the display's user";
    switch (refused.refusal) {
    case fileio::Refusal::Failed:
        // A full disk or quota asks for room. Permission errors name the folder when one is given,
        // otherwise the file.
        if (refused.error == ENOSPC || refused.error == EDQUOT) return "free room on its disk";
        if (refused.error == EACCES || refused.error == EPERM || refused.error == EROFS)
            return "make " + (folder.empty() ? file : folder) + writable;
        if (refused.error == EISDIR) return "make " + file + " a plain file" + writable;
        return "check its disk";
    case fileio::Refusal::Missing:
        return "make " + (folder.empty() ? file : folder) + writable;
    default:
        return "make " + file + " a plain file" + writable;
    }
}

std::string ReadMend(const fileio::Outcome& refused, const std::string& file)
{
    if (refused.refusal == fileio::Refusal::Failed) {
        if (refused.error == EACCES || refused.error == EPERM) return "make " + file + " readable by the display's user";
        return "check its disk";
    }
    return "make " + file + " a plain file writable by the display's user";
}

std::string RowName(const std::string& row)
{
    std::string fields[7];
    if (!RowFields(row, fields)) return row.substr(0, 40);
    // A well-formed row is named by its second and fifth fields; other rows by their first 40
    // bytes.
    return fields[1] + " " + fields[4];
}

void NameDroppedRows(const std::vector<std::string>& rows, const std::string& why)
{
    // Nothing is printed when no rows were dropped.
    if (rows.empty()) return;
    std::string names;
    for (const std::string& row : rows) names += (names.empty() ? "" : ", ") + RowName(row);
    std::cout << kLogFile << ": " << rows.size() << (rows.size() == 1 ? " waiting fault row" : " waiting fault rows")
              << " dropped (" << why << "): " << names << std::endl;
}

bool AppendRow(const std::string& path, const std::string& row)
{
    return fileio::AppendRow(path, row).ok();
}

}  // namespace faultlog
