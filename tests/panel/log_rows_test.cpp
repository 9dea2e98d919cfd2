// The log of any length: the rows' marks stay few, a page of rows is read
// alone (never the log up to it, nor a damaged stretch before it) and
// agrees with a whole read, also after another hand cut, rewrote or
// replaced the log; a long log is read in the background and the
// onsets meanwhile get their rows afterwards, in order, with exact counts;
// the diagnostics screen reads through the pop-up's counts; a look-up text
// is bounded so that its row stays a line; an empty look-up table is named
// once and its faults still get rows.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "DiagnosticScreen.h"
#include "FaultLog.h"
#include "LogCounts.h"
#include "PanelFixture.h"
#include "WarningPopup.h"

namespace {

const char* const kLog = "DiagnosticsData.csv";

// Row n (from 1) as the display writes them, fault F01<n % 30>P1.
std::string Row(long n, const std::string& label = "", long count = -1)
{
    const std::string l = label.empty() ? "F01" + std::to_string(10 + n % 30) + "P1" : label;
    return "\"" + std::to_string(n % 30000) + "\" \" " + l + "\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" Row " +
           std::to_string(n) + "\" \" " + std::to_string(count < 0 ? n % 200 + 1 : count) + "\"\n";
}

std::string Rows(long from, long to)
{
    std::string text;
    for (long n = from; n <= to; ++n) text += Row(n);
    return text;
}

// Bytes the process (or this thread alone) has read through read(2) and
// pread(2) so far.
long long BytesRead(const char* of = "/proc/self/io")
{
    std::ifstream io(of);
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// The rows a whole read hands over (lines longer than the limit skipped, and
// lines of no byte but quotes, blanks and control bytes, which the table
// would show blank), of a log of at most 64 MB.
std::vector<std::string> WholeRead(const std::string& path)
{
    std::vector<std::string> lines;
    const fileio::LineLimits limits{64 << 20, faultlog::kLogLimits.line};
    fileio::ReadLines(path, limits, [&](const char* text, std::size_t size) {
        const std::string line(text, size);
        bool blank = true;
        for (unsigned char c : line) blank = blank && (c == '"' || c <= ' ' || c == 0x7F);
        if (!blank) lines.push_back(line);
        return true;
    });
    return lines;
}

// The main loop runs until the counts' read in the background has ended.
void AwaitRead(faultlog::LogCounts& counts)
{
    EXPECT_TRUE(testsupport::WaitFor([&] {
        testsupport::DrainEvents();
        return !counts.Reading();
    }, 20000)) << "the log is still being read";
}

// ----------------------------------------------------------------- marks

TEST(RowMarks, StayFewForAnyNumberOfRows)
{
    faultlog::RowMarks marks;
    const std::uint64_t rows = 3000000;
    for (std::uint64_t n = 0; n < rows; ++n) marks.Add(n * 100, n == 2500000);
    EXPECT_EQ(marks.Rows(), rows);
    EXPECT_LE(marks.Marks().size(), faultlog::RowMarks::kMaxMarks + 1);
    EXPECT_EQ(marks.Stride(), 64u);
    std::uint64_t longest = 0;
    bool damageMark = false;
    for (std::size_t i = 0; i < marks.Marks().size(); ++i) {
        const faultlog::RowMarks::Mark& mark = marks.Marks()[i];
        EXPECT_EQ(mark.offset, mark.row * 100);
        const std::uint64_t next = i + 1 < marks.Marks().size() ? marks.Marks()[i + 1].row : rows;
        longest = std::max(longest, next - mark.row);
        damageMark = damageMark || (mark.row == 2500000 && mark.afterDamage);
    }
    EXPECT_LE(longest, marks.Stride() * 3 / 2) << "rows between two marks";
    EXPECT_TRUE(damageMark) << "the row after a damaged line keeps its mark";
    for (std::uint64_t row : {0ull, 1ull, 63ull, 64ull, 1234567ull, 2499999ull, 2500000ull, 2999999ull}) {
        const faultlog::RowMarks::Mark& mark = marks.Marks()[marks.Before(row)];
        EXPECT_LE(mark.row, row);
        EXPECT_LT(row - mark.row, marks.Stride() * 3 / 2) << row;
    }
}

// ------------------------------------------------------------ page reads

class LogRows : public paneltest::WidgetFixture {
protected:
    // Every window of `count` rows as ReadRows gives it agrees with a whole read.
    void ExpectWindowsAgree(faultlog::LogCounts& counts, std::uint64_t count)
    {
        std::uint64_t rows = 0;
        faultlog::LogCounts::State state = faultlog::LogCounts::State::Reading;
        testsupport::WaitFor([&] {  // (a long log is read in the background)
            testsupport::DrainEvents();
            return (state = counts.Rows(rows)) != faultlog::LogCounts::State::Reading;
        }, 20000);
        ASSERT_EQ(state, faultlog::LogCounts::State::Known);
        const std::vector<std::string> whole = WholeRead(kLog);
        ASSERT_EQ(rows, whole.size());
        for (std::uint64_t first = 0; first <= rows; first += first < 40 ? 1 : 37) {
            std::vector<std::string> window;
            ASSERT_TRUE(counts.ReadRows(first, count, [&](const char* text, std::size_t size) {
                window.emplace_back(text, size);
            })) << first;
            const std::uint64_t end = std::min<std::uint64_t>(rows, first + count);
            ASSERT_EQ(window, std::vector<std::string>(whole.begin() + first, whole.begin() + end)) << first;
        }
    }
};

struct LogShape {
    const char* name;
    std::string log;
};

class RowsOfAnyLog : public LogRows, public ::testing::WithParamInterface<LogShape> {};

TEST_P(RowsOfAnyLog, AgreeWithAWholeRead)
{
    dir.WriteFile(kLog, GetParam().log);
    faultlog::LogCounts counts(kLog);
    ExpectWindowsAgree(counts, 15);
    // The display's own rows, noted as written, are read the same way.
    for (long n = 1; n <= 40; ++n) {
        const std::string row = Row(90000 + n);
        ASSERT_TRUE(faultlog::AppendRow(kLog, row));
        counts.Appended(row);
    }
    ExpectWindowsAgree(counts, 15);
    EXPECT_EQ(counts.WholeReads(), 1u);
}

const std::string kZeros(300 << 10, '\0');  // longer than a line may be

INSTANTIATE_TEST_SUITE_P(Table, RowsOfAnyLog, ::testing::Values(
    LogShape{"Empty", ""},
    LogShape{"OneRow", Row(1)},
    LogShape{"Fifteen", Rows(1, 15)},
    LogShape{"Seventeen", Rows(1, 17)},
    LogShape{"FiveHundred", Rows(1, 500)},
    LogShape{"TornLastRow", Rows(1, 100) + "\"101\" \" F0101P1\" \" 1"},
    LogShape{"EmptyLines", Rows(1, 20) + "\n\n" + Rows(21, 40)},
    LogShape{"BlankLines", Rows(1, 20) + std::string(10000, '\0') + "\n" + Rows(21, 40) + " \" \"\t\n\r\n" +
                               Rows(41, 60)},
    LogShape{"BlankLastLine", Rows(1, 20) + std::string(100, '\0')},
    LogShape{"DamagedStretches", Rows(1, 30) + kZeros + "\n" + Rows(31, 33) + kZeros + "\n" + kZeros + "\n" +
                                     Rows(34, 80)},
    LogShape{"DamagedTail", Rows(1, 50) + kZeros},
    LogShape{"OnlyDamaged", kZeros}),
    testsupport::CaseName());

// Changes another hand makes to the log after its rows were counted.
void CutTo(std::size_t size) { ASSERT_EQ(::truncate(kLog, static_cast<off_t>(size)), 0); }
void WriteAt(std::size_t at, const std::string& bytes)
{
    const int fd = ::open(kLog, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct HandChange {
    const char* name;
    void (*change)();
    bool appendedOnly;  // only the rows appended are read, not the log whole
};

class RowsAfterAHandChange : public LogRows, public ::testing::WithParamInterface<HandChange> {};

// The log changed by another hand after the table read its rows: the next
// look reads it whole once more (only the rows appended, when that is all),
// and every page agrees with a whole read.
TEST_P(RowsAfterAHandChange, AgreeWithAWholeRead)
{
    dir.WriteFile(kLog, Rows(1, 100));
    faultlog::LogCounts counts(kLog);
    ExpectWindowsAgree(counts, 15);
    GetParam().change();
    ExpectWindowsAgree(counts, 15);
    EXPECT_EQ(counts.WholeReads(), GetParam().appendedOnly ? 1u : 2u);
    EXPECT_EQ(counts.PartReads(), GetParam().appendedOnly ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, RowsAfterAHandChange, ::testing::Values(
    HandChange{"CutShort", [] { CutTo(Rows(1, 50).size()); }, false},
    HandChange{"CutInsideARow", [] { CutTo(Rows(1, 60).size() + 20); }, false},
    HandChange{"Emptied", [] { CutTo(0); }, false},
    HandChange{"AppendedTo", [] { WriteAt(Rows(1, 100).size(), Rows(101, 120)); }, true},
    // The last row changed and rows appended: its bytes tie the counts no more.
    HandChange{"LastRowChangedAndAppendedTo", [] { WriteAt(Rows(1, 99).size(), Row(14) + Rows(101, 120)); }, false},
    // Row 41 becomes row 14, of the same length, at once: the file's size
    // and perhaps its times are as they were.
    HandChange{"RewrittenInPlace", [] { WriteAt(Rows(1, 40).size(), Row(14)); }, false},
    HandChange{"CutAndWrittenBackToItsSize", [] {
        CutTo(0);
        WriteAt(0, Rows(1, 40) + Row(14) + Rows(42, 100));
    }, false},
    HandChange{"ReplacedByRename", [] {
        std::ofstream("new.csv") << Rows(201, 230);
        ASSERT_EQ(std::rename("new.csv", kLog), 0);
    }, false}),
    testsupport::CaseName());

// A page reads its own rows and the few since their mark: never the log up
// to them, nor a damaged stretch before them; the same for any length.
TEST_F(LogRows, APageReadsOnlyItsOwnRows)
{
    // The stretch lies between rows that no mark every 16 rows would part.
    const std::string stretch(8 << 20, '\0');
    dir.WriteFile(kLog, Rows(1, 20005) + stretch + "\n" + Rows(20006, 20015) + stretch);
    faultlog::LogCounts counts(kLog);
    std::uint64_t rows = 0;
    ASSERT_EQ(counts.Rows(rows), faultlog::LogCounts::State::Reading);
    AwaitRead(counts);
    ASSERT_EQ(counts.Rows(rows), faultlog::LogCounts::State::Known);
    ASSERT_EQ(rows, 20015u);
    for (std::uint64_t first : {19995ull, 10000ull, 0ull}) {
        std::vector<std::string> page;
        const long long before = BytesRead();
        ASSERT_TRUE(counts.ReadRows(first, 15, [&](const char* text, std::size_t size) {
            page.emplace_back(text, size);
        }));
        const long long read = BytesRead() - before;
        ASSERT_EQ(page.size(), 15u);
        EXPECT_EQ(page.front() + "\n", Row(static_cast<long>(first) + 1));
        EXPECT_LT(read, 256 << 10) << "bytes read for the page from row " << first;
    }
    EXPECT_EQ(counts.WholeReads(), 1u);
}

// ------------------------------------------------ reads in the background

class PopupOnLongLog : public LogRows {
protected:
    void SetUp() override
    {
        LogRows::SetUp();
        dir.WriteFile("LookUpError.csv",
                      "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check the relay\"\n"
                      "\"F0202P2\",\"SS12 : X\",\"Msg\",\"Long\"\n");
        // Every log is read in the background here, as a long one is.
        popup.Counts.ReadInBackgroundAbove(0);
    }
    std::string Log() const { return dir.ReadFile(kLog); }
    void Fault(unsigned short code) { popup.UpdateFaultMessage1(code, "", ""); }

    WarningPopup popup;
};

// Onsets while the log is being read: the pop-up and the store at once;
// the rows, each with its exact count, as soon as a look back from the
// log's end (on a thread of its own) has found their faults' last rows,
// before the read (of a log out of the page cache) has ended. The main
// loop reads nothing of the log meanwhile.
TEST_F(PopupOnLongLog, OnsetsDuringTheReadGetTheirRowsOnceALookBackHasCounted)
{
    const std::string filler = Rows(1, 100000);  // some 9 MB read at 10 MB/s
    const std::string before = filler + Rows(100001, 100300) + Row(100301, "F0101P1", 7) +
                               Row(100302, "F0202P2", 200) + Rows(100303, 100400);
    dir.WriteFile(kLog, before);
    std::unique_ptr<paneltest::SlowRead> slow(new paneltest::SlowRead(kLog, 10 << 20));
    const long long read = BytesRead("/proc/thread-self/io");
    Fault(10101);
    EXPECT_TRUE(popup.Counts.Reading());
    EXPECT_EQ(popup.MessageRowLabel.get_text(), "Main breaker tripped");
    EXPECT_EQ(store->CurrentFaultMessage, "Main breaker tripped");
    Fault(20202);
    Fault(10101);
    EXPECT_EQ(popup.RowsWaiting(), 3u) << "their counts wait for the look back";
    EXPECT_LT(BytesRead("/proc/thread-self/io") - read, 64 << 10) << "bytes read on the main loop at the onsets";
    const std::string rows =
        "\"1\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" Main breaker tripped\" \" 8\"\n"
        "\"2\" \" F0202P2\" \" 2\" \" SS 12 \" \" 2024-05-06  14:03:59\" \" Msg\" \" 1\"\n"
        "\"3\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" Main breaker tripped\" \" 9\"\n";
    EXPECT_TRUE(testsupport::WaitFor([&] {
        testsupport::DrainEvents();
        return popup.RowsWaiting() == 0;
    }, 20000));
    EXPECT_TRUE(popup.Counts.Reading()) << "the read ended before the look back did";
    slow.reset();
    EXPECT_TRUE(Log() == before + rows) << "the rows before the read has ended";
    AwaitRead(popup.Counts);
    EXPECT_TRUE(Log() == before + rows);
    EXPECT_EQ(popup.LogLineCounter, 3);
    // The rows written meanwhile are read as rows appended (a short read,
    // at once): the next onset reads nothing whole.
    popup.Counts.ReadInBackgroundAbove(faultlog::LogCounts::kInlineBytes);
    Fault(20202);
    EXPECT_FALSE(popup.Counts.Reading());
    EXPECT_EQ(popup.Counts.WholeReads(), 1u);
    EXPECT_EQ(popup.Counts.PartReads(), 1u);
    EXPECT_EQ(Log().substr(Log().size() - 5), "\" 2\"\n");
}

// A log whose last rows do not settle a count (the fault's last row lies
// further back than an onset reads): that onset's row, and those after it,
// wait for the read, on the disk in the counts file; then they go out in
// order with their exact counts. A display that ends meanwhile leaves them
// there, and the next start writes them, once.
TEST_F(PopupOnLongLog, ARowWhoseCountIsNotKnownYetWaitsOnTheDisk)
{
    std::string before = Row(1, "F0101P1", 41);
    long n = 2;
    while (before.size() < faultlog::LogCounts::kBackBytes + (12 << 20)) before += Row(n++, "F0303P3", 5);
    before += Row(n, "F0202P2", 17);
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart ? "the display ended before the read did" : "the read ended");
        dir.WriteFile(kLog, before);
        ::remove(faultlog::kCountsFile);
        // Out of the page cache: the read takes 1.6 s, a look back 0.4 s.
        std::unique_ptr<paneltest::SlowRead> slow(new paneltest::SlowRead(kLog, 10 << 20));
        std::unique_ptr<WarningPopup> first(new WarningPopup);
        first->Counts.ReadInBackgroundAbove(0);
        first->UpdateFaultMessage1(20202, "", "");  // settled from the log's end
        first->UpdateFaultMessage1(10101, "", "");  // not settled there: waits
        first->UpdateFaultMessage1(20202, "", "");  // waits behind it
        EXPECT_EQ(first->RowsWaiting(), 3u);
        EXPECT_TRUE(testsupport::WaitFor([&] {
            testsupport::DrainEvents();
            return !first->Counts.LookingBack() && first->RowsWaiting() < 3;
        }, 20000));
        ASSERT_TRUE(first->Counts.Reading()) << "the read ended before the looks back did";
        slow.reset();
        const std::string settled =
            "\"1\" \" F0202P2\" \" 2\" \" SS 12 \" \" 2024-05-06  14:03:59\" \" Msg\" \" 18\"\n";
        EXPECT_TRUE(Log() == before + settled);
        EXPECT_EQ(first->RowsWaiting(), 2u);
        // Each onset's row appended to the counts file as it came to wait;
        // the first one, written since, stays there until no row waits (the
        // next start finds it in the log by its text).
        const std::string counts = dir.ReadFile(faultlog::kCountsFile);
        EXPECT_EQ(testsupport::CountOf(counts, "\nwaiting \"0\" \" F0101P1\""), 1u) << counts;
        EXPECT_EQ(testsupport::CountOf(counts, "\nwaiting \"0\" \" F0202P2\""), 2u) << counts;
        EXPECT_EQ(testsupport::CountOf(counts, "\ncheck "), 3u) << counts;
        if (restart) {
            first.reset();  // its read stops, its rows stay in the counts file
            EXPECT_TRUE(Log() == before + settled);
            WarningPopup second;
            AwaitRead(second.Counts);
            EXPECT_EQ(second.RowsWaiting(), 0u);
        } else {
            AwaitRead(first->Counts);
        }
        // The waiting rows, each once, in order (their first field is the
        // running number of the run that wrote them).
        const std::string log = Log();
        ASSERT_GT(log.size(), before.size() + settled.size());
        std::istringstream after(log.substr(before.size() + settled.size()));
        std::vector<std::string> tails;
        for (std::string line; std::getline(after, line);) tails.push_back(line.substr(line.find("\" \" ")));
        EXPECT_EQ(tails, (std::vector<std::string>{
                             "\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" Main breaker tripped\" \" 42\"",
                             "\" \" F0202P2\" \" 2\" \" SS 12 \" \" 2024-05-06  14:03:59\" \" Msg\" \" 19\""}));
        EXPECT_EQ(dir.ReadFile(faultlog::kCountsFile).find("waiting"), std::string::npos);
        // A counts file that names no log (the version before last wrote
        // such a file while the log was read): its rows, found in the log
        // by their exact texts and counts, are not written again.
        if (restart) {
            const std::string full = Log();
            dir.WriteFile(faultlog::kCountsFile, "cabdisplay diagnostics counts 1\n"
                                                 "waiting \"0\" \" F0101P1\" \" 1\" \" SS 01 \" \" 2024-05-06  14:03:59\" \" Main breaker tripped\" \" 0\"\n"
                                                 "waiting \"0\" \" F0202P2\" \" 2\" \" SS 12 \" \" 2024-05-06  14:03:59\" \" Msg\" \" 0\"\nend\n");
            WarningPopup third;
            AwaitRead(third.Counts);
            EXPECT_EQ(third.RowsWaiting(), 0u);
            EXPECT_TRUE(Log() == full);
        }
        popup.Counts.ReadInBackgroundAbove(0);
    }
}

// The table shares the pop-up's counts: one read for both, and the rows
// the pop-up appends are on the table's first page without another.
TEST_F(PopupOnLongLog, TheTableReadsThroughThePopupsCounts)
{
    dir.WriteFile(kLog, Rows(1, 100));
    DiagnosticScreen screen;
    screen.ReadFrom(popup.Counts);
    screen.TimerFunc();
    EXPECT_TRUE(screen.WaitingForTheLog());
    Fault(10101);  // waits for the same read
    AwaitRead(popup.Counts);
    EXPECT_FALSE(screen.WaitingForTheLog()) << "the read's end built the page";
    EXPECT_EQ(screen.Cells[14][1], " F0101P1");
    EXPECT_EQ(screen.Cells[14][0], "1");
    EXPECT_EQ(screen.Cells[0][5], " Row 87");
    Fault(20202);
    screen.TimerFunc();
    EXPECT_EQ(screen.Cells[14][1], " F0202P2");
    EXPECT_EQ(screen.Cells[13][1], " F0101P1");
    EXPECT_EQ(screen.Cells[0][5], " Row 88");
    EXPECT_EQ(popup.Counts.WholeReads(), 1u);
}

// ------------------------------------------------------- look-up texts

TEST_F(PopupOnLongLog, ALongLookUpTextStillGivesARowThatIsALine)
{
    popup.Counts.ReadInBackgroundAbove(faultlog::LogCounts::kInlineBytes);
    // A table line just within its limit; the message alone almost fills it.
    const std::string message(262100, 'M');
    dir.WriteFile("LookUpError.csv", "\"F0101P1\",\"SS07\",\"" + message + "\"\n");
    Fault(10101);
    Fault(10101);
    const std::vector<std::string> lines = WholeRead(kLog);
    ASSERT_EQ(lines.size(), 2u) << "both rows are lines the reader takes";
    for (const std::string& line : lines) EXPECT_LE(line.size(), faultlog::kLogLimits.line);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 4), "\" 2\"") << "the second onset counted the first";
    EXPECT_EQ(store->CurrentFaultMessage, message.substr(0, faultlog::kLookUpTextLimit));
}

TEST(CutText, NeverSplitsACharacter)
{
    EXPECT_EQ(faultlog::CutText("abc", 5), "abc");
    EXPECT_EQ(faultlog::CutText("abcdef", 3), "abc");
    EXPECT_EQ(faultlog::CutText("ab\xC3\xA4", 3), "ab");
    EXPECT_EQ(faultlog::CutText("a\xE2\x80\x98x", 3), "a");
    EXPECT_EQ(faultlog::CutText("\xFF\x80\x80\x80\x80", 4), "\xFF\x80\x80\x80");
}

// A table that holds no fault: named once, and every fault still gets its
// row, without texts.
TEST_F(PopupOnLongLog, AnEmptyTableIsNamedOnceAndFaultsStillGetRows)
{
    popup.Counts.ReadInBackgroundAbove(faultlog::LogCounts::kInlineBytes);
    const std::string line = "LookUpError.csv: empty, faults logged without their texts\n";
    for (const char* table : {"", "\xEF\xBB\xBF\n\n"}) {
        SCOPED_TRACE(table);
        std::remove(kLog);
        dir.WriteFile("LookUpError.csv", table);
        testing::internal::CaptureStdout();
        Fault(10101);
        Fault(20202);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testsupport::CountOf(out, line), 1u) << out;
        EXPECT_EQ(popup.CodeRowLabel.get_text(), "F0202P2 Slave");
        const std::vector<std::string> rows = WholeRead(kLog);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].substr(rows[1].find(" F0202P2")),
                  " F0202P2\" \" 2\" \" SS \" \" 2024-05-06  14:03:59\" \" \" \" 1\"");
        // Named again only after the table held faults in between.
        dir.WriteFile("LookUpError.csv", "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"x\"\n");
        Fault(10101);
    }
}

}  // namespace
