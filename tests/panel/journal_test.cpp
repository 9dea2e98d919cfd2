// The counts file as the journal of the rows that wait: each row appended
// with a check of the file's text (the file is not written whole again for
// it), within a bound that the next start reads, the rows past it named;
// an append cut short, a file changed by hand; the files of the versions
// before, whose waiting rows are written once; a log that cannot be read
// gives no count; a backlog goes out in appends of a batch of rows each, an
// iteration of the main loop apart.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <glib.h>
#include <gtkmm/main.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FaultLog.h"
#include "LogCounts.h"
#include "PanelFixture.h"
#include "WarningPopup.h"

namespace {

const char* const kLog = "DiagnosticsData.csv";
const char* const kCounts = "DiagnosticsData.counts";

using paneltest::Row;

// A row as it waits: count 0, no line feed.
std::string Waiting(const std::string& label, const std::string& priority, const std::string& ss,
                    const std::string& message)
{
    std::string row = Row(0, label, priority, ss, message, 0);
    row.pop_back();
    return row;
}

const std::string kMain = "Main breaker tripped";

// The counts of the label's rows in the log, in order.
std::vector<int> CountsOf(const std::string& log, const std::string& label)
{
    std::vector<int> counts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\" \" " + label + "\" \" ") != std::string::npos)
            counts.push_back(std::atoi(line.substr(line.rfind("\" ") + 2).c_str()));
    return counts;
}

std::vector<int> OneTo(int last)
{
    std::vector<int> counts;
    for (int i = 1; i <= last; ++i) counts.push_back(i);
    return counts;
}

std::time_t onsetTime = paneltest::kFaultTime;

class Journal : public paneltest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        dir.WriteFile("LookUpError.csv", "\"F0101P1\",\"SS01 : MAIN_POWER\",\"" + kMain + "\",\"Check the relay\"\n"
                                         "\"F0202P2\",\"SS12 : X\",\"Msg\",\"Long\"\n");
    }
    static void Fault(WarningPopup& popup, unsigned short code) { popup.UpdateFaultMessage1(code, "", ""); }
    std::string Log() const { return dir.ReadFile(kLog); }
    static struct stat Stat(const char* path)
    {
        struct stat st {};
        ::stat(path, &st);
        return st;
    }
    // The main loop until no row waits.
    static bool AwaitRows(WarningPopup& popup)
    {
        return testsupport::WaitFor([&] {
            testsupport::DrainEvents();
            return popup.RowsWaiting() == 0;
        }, 20000);
    }
};

// A log that takes no row (a folder under its name, which cannot be read
// either): every onset's row waits, appended to the counts file with the
// check of the file up to it; the file is written whole only the first
// time. Past the bound of what the rows may take, each onset's row is
// named (label and onset time) and not kept: the file stays within what a
// start reads. The next start, the log a file again, writes every row kept,
// once, counts consecutive.
TEST_F(Journal, WaitingRowsKeepTheCountsFilesBound)
{
    // Rows of some 100 KB each: about 130 fill the bound.
    dir.WriteFile("LookUpError.csv", "\"F0101P1\",\"SS01 : MAIN_POWER\",\"" + std::string(100000, 'M') + "\",\"x\"\n");
    ASSERT_EQ(::mkdir(kLog, 0755), 0);
    std::size_t kept = 0, dropped = 0;
    const std::string droppedLine = "DiagnosticsData.csv: 1 waiting fault row dropped (the rows waiting fill "
                                    "DiagnosticsData.counts to its bound of 13 MB): F0101P1 2024-05-06  14:03:59\n";
    {
        WarningPopup popup;
        testing::internal::CaptureStdout();
        Fault(popup, 10101);
        const struct stat first = Stat(kCounts);
        ASSERT_GT(first.st_size, 100000);
        off_t size = first.st_size;
        for (int onset = 2; dropped < 3 && onset < 400; ++onset) {
            Fault(popup, 10101);
            const struct stat now = Stat(kCounts);
            EXPECT_EQ(now.st_ino, first.st_ino) << "the counts file written whole again at onset " << onset;
            EXPECT_LE(now.st_size, faultlog::LogCounts::kCountsBytes);
            if (now.st_size == size) ++dropped;
            size = now.st_size;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        kept = popup.RowsWaiting();
        EXPECT_EQ(dropped, 3u);
        EXPECT_GT(kept, 120u);
        EXPECT_EQ(testsupport::CountOf(out, droppedLine), dropped) << out.substr(0, 2000);
        EXPECT_EQ(testsupport::CountOf(out, "fault rows that wait are in memory only"), 0u);
    }
    ASSERT_EQ(::rmdir(kLog), 0);
    testing::internal::CaptureStdout();
    WarningPopup next;
    EXPECT_TRUE(AwaitRows(next));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("dropped"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(CountsOf(Log(), "F0101P1"), OneTo(static_cast<int>(kept)));
    EXPECT_EQ(dir.ReadFile(kCounts).find("waiting"), std::string::npos);
}

// What a power cut may leave at the counts file's end (part of a row's
// append, its check missing) is not used, a row there named; a check line
// that does not hold (a file changed by hand) makes the whole file damaged,
// its rows named.
TEST_F(Journal, AnAppendCutShortOrAChangedCheckIsNotUsed)
{
    ASSERT_EQ(::mkdir(kLog, 0755), 0);
    {
        WarningPopup popup;
        Fault(popup, 10101);
        Fault(popup, 20202);
    }
    ASSERT_EQ(::rmdir(kLog), 0);
    const std::string journal = dir.ReadFile(kCounts);
    ASSERT_EQ(testsupport::CountOf(journal, "\ncheck "), 2u) << journal;
    const std::string third = Waiting("F0101P1", "1", "SS 01 ", "Third onset");
    const std::string cutShort = "DiagnosticsData.csv: 1 waiting fault row dropped (DiagnosticsData.counts ends in a "
                                 "write cut short): F0101P1 2024-05-06  14:03:59\n";
    const std::string damaged = "DiagnosticsData.counts: damaged, not used: the log is read whole\n"
                                "DiagnosticsData.csv: 3 waiting fault rows dropped (DiagnosticsData.counts is "
                                "damaged): F0101P1 2024-05-06  14:03:59, F0202P2 2024-05-06  14:03:59, "
                                "F0101P1 2024-05-06  14:03:59\n";
    const struct {
        const char* name;
        std::string counts;
        std::string said;
        std::size_t rows;  // written
    } cases[] = {
        {"part of a row", journal + "waiting " + third.substr(0, 30), "", 2},
        {"a row, no check", journal + "waiting " + third + "\n", cutShort, 2},
        {"a row, part of its check", journal + "waiting " + third + "\nchec", cutShort, 2},
        {"zero bytes", journal + std::string(300, '\0'), "", 2},
        {"a row, a wrong check", journal + "waiting " + third + "\ncheck 0badc0de\n", damaged, 0},
        {"a line added after the check", journal + "count F0101P1 99\n", "DiagnosticsData.counts: damaged, not used: "
                                                                          "the log is read whole\nDiagnosticsData.csv: "
                                                                          "2 waiting fault rows dropped "
                                                                          "(DiagnosticsData.counts is damaged): F0101P1 "
                                                                          "2024-05-06  14:03:59, F0202P2 2024-05-06  "
                                                                          "14:03:59\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::remove(kLog);
        dir.WriteFile(kCounts, c.counts);
        testing::internal::CaptureStdout();
        {
            WarningPopup popup;
            EXPECT_TRUE(AwaitRows(popup));
        }
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.said.empty())
            EXPECT_EQ(out.find("DiagnosticsData.c"), std::string::npos) << out;
        else
            EXPECT_EQ(testsupport::CountOf(out, c.said), 1u) << out;
        EXPECT_EQ(CountsOf(Log(), "F0101P1").size() + CountsOf(Log(), "F0202P2").size(), c.rows) << Log();
    }
}

// The counts files that versions before this one left with rows waiting:
// their rows go out once, with counts that follow the log's. A file of the
// version before last written while the log was read names no log: its
// rows are looked for in the whole log by their exact texts and counts
// (those found reached it before the display ended). One with a "log" line
// (either version) is used where its tie holds.
struct Former {
    const char* name;
    int version;
    bool logLine;
    bool firstWritten;  // the first waiting row reached the log before the end
};

class FormerCountsFile : public Journal, public ::testing::WithParamInterface<Former> {};

TEST_P(FormerCountsFile, WritesItsWaitingRowsOnce)
{
    const Former& c = GetParam();
    std::string log = Row(1, "F0101P1", "1", "SS 01 ", "Old", 41) + Row(2, "F0303P3", "3", "SS 03 ", "Other", 7);
    const std::string w1 = Waiting("F0101P1", "1", "SS 01 ", kMain), w2 = Waiting("F0202P2", "2", "SS 12 ", "Msg");
    dir.WriteFile(kLog, log);
    std::string counts = "cabdisplay diagnostics counts " + std::to_string(c.version) + "\n";
    if (c.logLine) {
        const struct stat st = Stat(kLog);
        const std::string last = Row(2, "F0303P3", "3", "SS 03 ", "Other", 7);
        counts += "log " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                  std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + " " +
                  std::to_string(log.size() - last.size()) + " " + std::to_string(last.size() - 1) + " " +
                  std::to_string(testsupport::CountsTieHash(last.substr(0, last.size() - 1)));
        if (c.version == 2)
            counts += " " + std::to_string(st.st_ctim.tv_sec) + " " + std::to_string(st.st_ctim.tv_nsec);
        counts += "\ncount F0101P1 41\ncount F0303P3 7\n";
    }
    counts += "waiting " + w1 + "\nwaiting " + w2 + "\nend\n";
    dir.WriteFile(kCounts, counts);
    const std::string r1 = Row(3, "F0101P1", "1", "SS 01 ", kMain, 42);
    if (c.firstWritten) {
        log += r1;
        ASSERT_TRUE(faultlog::AppendRow(kLog, r1));
    }
    testing::internal::CaptureStdout();
    {
        WarningPopup popup;
        EXPECT_TRUE(AwaitRows(popup));
    }
    {
        WarningPopup again;  // nothing waits any more
        EXPECT_TRUE(AwaitRows(again));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("not used"), std::string::npos) << out;
    EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
    const std::string written = Log().substr(log.size());
    std::string expected;
    if (!c.firstWritten) expected += Row(1, "F0101P1", "1", "SS 01 ", kMain, 42);
    expected += Row(c.firstWritten ? 1 : 2, "F0202P2", "2", "SS 12 ", "Msg", 1);
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, FormerCountsFile,
                         ::testing::Values(Former{"Version1WhileTheLogWasRead", 1, false, false},
                                           Former{"Version1WhileTheLogWasReadOneWritten", 1, false, true},
                                           Former{"Version1TiedByItsLogLine", 1, true, false},
                                           Former{"Version2TiedByItsLogLine", 2, true, false},
                                           Former{"Version2TiedByItsLogLineOneWritten", 2, true, true}),
                         testsupport::CaseName());

// A log that cannot be read from 3 MB on (a disk error) but takes appends:
// an onset's count is not known, so its row waits (never written with a
// guessed count), said once with the reason and the mend, and the log is
// not read again while it stays as it is; a start meanwhile keeps the rows
// waiting. The next start, the log readable, writes them with their counts.
TEST_F(Journal, ALogThatCannotBeReadGivesNoCount)
{
    std::string log = Row(1, "F0303P3", "3", "SS 03 ", "Filler", 1);
    for (long n = 2; log.size() < (4u << 20); ++n) log += Row(n, "F0303P3", "3", "SS 03 ", "Filler", n % 200 + 1);
    log += Row(50000, "F0101P1", "1", "SS 01 ", "Old", 50);
    for (long n = 50001; log.size() < (8u << 20); ++n) log += Row(n, "F0303P3", "3", "SS 03 ", "Filler", n % 200 + 1);
    dir.WriteFile(kLog, log);
    faultlog::Clock = [] { return ++onsetTime; };  // each onset a second of its own
    {
        // The counts file tied to the log's last row, at its end.
        WarningPopup first;
        Fault(first, 10101);
        EXPECT_TRUE(AwaitRows(first));
        log = Log();
        ASSERT_EQ(CountsOf(log, "F0101P1"), (std::vector<int>{50, 51}));
    }
    const unsigned retry = WarningPopup::RetryAfterMs;
    WarningPopup::RetryAfterMs = 20;
    {
        paneltest::SlowRead error(kLog, 0, 3 << 20);
        testing::internal::CaptureStdout();
        WarningPopup popup;
        Fault(popup, 10101);
        testsupport::WaitFor([&] {
            testsupport::DrainEvents();
            return false;
        }, 300);  // the read and the look back fail; tried again meanwhile
        Fault(popup, 10101);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(popup.RowsWaiting(), 2u);
        EXPECT_EQ(Stat(kLog).st_size, static_cast<off_t>(log.size())) << "a row with a guessed count";
        EXPECT_EQ(testsupport::CountOf(out, "DiagnosticsData.csv: not read: Input/output error: fault rows wait until "
                                            "it can be read (check its disk)\n"),
                  1u)
            << out;
        EXPECT_EQ(popup.Counts.WholeReads(), 0u);
        EXPECT_NE(dir.ReadFile(kCounts).find("\nwaiting "), std::string::npos);
        EXPECT_NE(dir.ReadFile(kCounts).find("\nlog "), std::string::npos) << "still tied to the log's last row";
    }
    {
        // A start while the disk still cannot read the log's end, where the
        // counts file is tied: the file is not called another log's, its
        // rows wait on.
        paneltest::SlowRead error(kLog, 0, 3 << 20);
        testing::internal::CaptureStdout();
        WarningPopup again;
        testsupport::WaitFor([&] {
            testsupport::DrainEvents();
            return false;
        }, 300);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(again.RowsWaiting(), 2u);
        EXPECT_EQ(out.find("not used"), std::string::npos) << out;
        EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
        EXPECT_EQ(Stat(kLog).st_size, static_cast<off_t>(log.size()));
    }
    WarningPopup::RetryAfterMs = retry;
    EXPECT_TRUE(Log() == log) << "the log as it was";
    WarningPopup next;
    EXPECT_TRUE(AwaitRows(next));
    EXPECT_EQ(CountsOf(Log(), "F0101P1"), (std::vector<int>{50, 51, 52, 53}));
}

// An append that fails while the log is read (a file size limit, as a disk
// full to its last byte: its first bytes go, then it is cut back) leaves
// the log's bytes as they were: the read's end counts it as it read it, and
// the tries every few seconds read nothing of it again.
TEST_F(Journal, AFailedAppendDuringTheReadMakesNoSecondRead)
{
    std::string log;
    for (long n = 1; log.size() < (2u << 20); ++n) log += Row(n, "F0303P3", "3", "SS 03 ", "Filler", n % 200 + 1);
    log += Row(30000, "F0101P1", "1", "SS 01 ", "Old", 9);
    dir.WriteFile(kLog, log);
    const unsigned retry = WarningPopup::RetryAfterMs;
    WarningPopup::RetryAfterMs = 20;
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    {
        std::unique_ptr<paneltest::SlowRead> slow(new paneltest::SlowRead(kLog, 4 << 20));  // half a second
        WarningPopup popup;
        testing::internal::CaptureStdout();  // (into a new file, far below the limit)
        struct rlimit small = old;
        small.rlim_cur = log.size() + 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Fault(popup, 10101);
        EXPECT_TRUE(popup.Counts.Reading());
        testsupport::WaitFor([&] {
            testsupport::DrainEvents();
            return false;
        }, 1500);  // the read ends; tried again meanwhile
        ::setrlimit(RLIMIT_FSIZE, &old);
        slow.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(popup.Counts.Reading());
        EXPECT_EQ(popup.Counts.WholeReads(), 1u) << out;
        EXPECT_EQ(popup.RowsWaiting(), 1u);
        EXPECT_TRUE(AwaitRows(popup));
        EXPECT_EQ(popup.Counts.WholeReads(), 1u);
    }
    ::signal(SIGXFSZ, oldHandler);
    WarningPopup::RetryAfterMs = retry;
    EXPECT_EQ(CountsOf(Log(), "F0101P1"), (std::vector<int>{9, 10}));
}

// An append of its own that fails after the read's last look at the log,
// before the read's end reaches the main loop (here: the loop not run
// meanwhile), moves the log's times once more; nobody else's change: the
// counts are the log's, and it is not read whole again.
TEST_F(Journal, AFailedAppendAfterTheReadsLastLookMakesNoSecondRead)
{
    std::string log;
    for (long n = 1; log.size() < (1u << 20); ++n) log += Row(n, "F0303P3", "3", "SS 03 ", "Filler", n % 200 + 1);
    log += Row(30000, "F0101P1", "1", "SS 01 ", "Old", 9);
    dir.WriteFile(kLog, log);
    faultlog::LogCounts counts(kLog, faultlog::LogCounts::Watching::Changes, kCounts);
    counts.Start();
    faultlog::LastCount last;
    counts.Lookup("F0202P2", last);
    ASSERT_TRUE(counts.Reading());
    usleep(500 * 1000);  // the read ends on its thread; its end waits for the loop
    const int fd = ::open(kLog, O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\"30001\" \"", 9), 9);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(log.size())), 0);
    ::close(fd);
    counts.NotAppended();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        testsupport::DrainEvents();
        return !counts.Reading();
    }, 10000));
    EXPECT_EQ(counts.Lookup("F0101P1", last), faultlog::LogCounts::State::Known);
    EXPECT_EQ(last.value, 9);
    EXPECT_EQ(counts.WholeReads(), 1u);
    EXPECT_EQ(counts.PartReads(), 0u);
}

// A backlog of waiting rows (here 3001, kept in the counts file while the
// display was off) goes out in appends of at most a batch of rows, each
// synced once, one an iteration of the main loop: the display goes on
// between them. Ended half-way, the next start writes the rest, once.
TEST_F(Journal, ABacklogGoesOutInBatches)
{
    const std::string before = Row(1, "F0101P1", "1", "SS 01 ", "Old", 198);
    dir.WriteFile(kLog, before);
    std::deque<std::string> waiting;
    for (int i = 0; i < 3001; ++i)
        waiting.push_back(i % 3 == 2 ? Waiting("F0202P2", "2", "SS 12 ", "Msg " + std::to_string(i))
                                     : Waiting("F0101P1", "1", "SS 01 ", "Row " + std::to_string(i)));
    {
        faultlog::LogCounts counts(kLog, faultlog::LogCounts::Watching::Changes, kCounts);
        counts.Start();
        ASSERT_TRUE(counts.Save(waiting).ok());
    }
    const std::size_t batch = WarningPopup::kBatchRows;
    std::size_t lines = 1;
    {
        WarningPopup popup;  // its first batch at once
        std::size_t written = testsupport::CountOf(Log(), "\n") - lines;
        EXPECT_GT(written, 0u);
        EXPECT_LE(written, batch) << "rows written at the start, before the main loop runs";
        lines += written;
        for (int iteration = 0; iteration < 2; ++iteration) {
            for (int spin = 0; spin < 2000 && testsupport::CountOf(Log(), "\n") == lines; ++spin) {
                if (!Gtk::Main::events_pending()) ::usleep(1000);
                Gtk::Main::iteration(false);
            }
            written = testsupport::CountOf(Log(), "\n") - lines;
            EXPECT_LE(written, batch) << "rows written in one iteration";
            lines += written;
        }
        EXPECT_GT(popup.RowsWaiting(), 0u);
    }
    WarningPopup next;
    EXPECT_TRUE(AwaitRows(next));
    const std::string log = Log();
    EXPECT_EQ(testsupport::CountOf(log, "\n"), 3002u);
    std::vector<int> first = CountsOf(log, "F0101P1");
    ASSERT_EQ(first.size(), 2002u);
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i], first[i - 1] % 200 + 1) << "row " << i;
    EXPECT_EQ(CountsOf(log, "F0202P2"), [] {
        std::vector<int> counts;
        for (int i = 0; i < 1000; ++i) counts.push_back(i % 200 + 1);
        return counts;
    }());
    EXPECT_EQ(dir.ReadFile(kCounts).find("waiting"), std::string::npos);
}

}  // namespace
