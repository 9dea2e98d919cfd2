// Each fault onset's row reaches the log exactly once: a row that waited in
// the counts file when the display ended is known as written by its exact
// text beyond where the file says the log ended, whatever was written after
// it; a counts file that cannot be kept changes nothing within the run; a
// counts file of another log hands over nothing; an empty log's counts file
// is the display's own; an edit in place with the log's times put back is
// seen; a row the log refuses waits and goes out once it takes rows again;
// a copy onto a stick waits for a row that waits for the log's read; and
// the look-up table's lines are read in whatever form each has.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "DataLog.h"
#include "DiagnosticModes.h"
#include "FaultLog.h"
#include "LogCounts.h"
#include "PanelFixture.h"
#include "WarningPopup.h"

namespace {

const char* const kLog = "DiagnosticsData.csv";
const char* const kCounts = "DiagnosticsData.counts";

const char* const kTable =
    "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check the relay\"\n"
    "\"F0202P2\",\"SS12 : X\",\"Msg\",\"Long\"\n";

using paneltest::Row;

// A log whose only row of F0101P1 (count 41) lies further back than an
// onset reads from the end; its last row is F0202P2's (count 17).
std::string LongLog()
{
    std::string log = Row(1, "F0101P1", "1", "SS 01 ", "M", 41);
    for (long n = 2; log.size() < faultlog::LogCounts::kBackBytes + (1 << 20); ++n)
        log += Row(n, "F0303P3", "3", "SS 03 ", "Filler row " + std::to_string(n), 5);
    return log + Row(99999, "F0202P2", "2", "SS 12 ", "Msg", 17);
}

// Fields 2 to 7 of the log's rows of the label, in order.
std::vector<std::string> RowsOf(const std::string& log, const std::string& label)
{
    std::vector<std::string> rows;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\" \" " + label + "\"") != std::string::npos) rows.push_back(line.substr(line.find("\" \" ")));
    return rows;
}

std::string Tail(const std::string& label, const std::string& priority, const std::string& ss,
                 const std::string& message, long count)
{
    std::string row = Row(0, label, priority, ss, message, count);
    row.pop_back();
    return row.substr(row.find("\" \" "));
}

void AwaitRead(faultlog::LogCounts& counts)
{
    EXPECT_TRUE(testsupport::WaitFor([&] {
        testsupport::DrainEvents();
        return !counts.Reading();
    }, 20000)) << "the log is still being read";
}

class WaitingRows : public paneltest::WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        dir.WriteFile("LookUpError.csv", kTable);
    }
    static void Fault(WarningPopup& popup, unsigned short code) { popup.UpdateFaultMessage1(code, "", ""); }
    std::string Log() const { return dir.ReadFile(kLog); }
};

// The display ended (killed) while the onset's row waited for the log's
// read: the counts file holds it. The next start wrote it, and another
// onset's row after it, but could not keep the counts file (a full disk, a
// folder that takes no new file): the start after that finds it in the log
// by its text, count included, beyond where the counts file says the log
// ended, and does not write it again. Where it had not reached the log, it
// goes out then, once.
struct Left {
    const char* name;
    bool written;  // the row reached the log before the display ended
};

class LeftByAKill : public WaitingRows, public ::testing::WithParamInterface<Left> {};

TEST_P(LeftByAKill, TheWaitingRowIsWrittenOnce)
{
    const std::string before = LongLog();
    dir.WriteFile(kLog, before);
    std::string kept;  // the counts file as the kill left it
    {
        WarningPopup first;
        ASSERT_TRUE(first.Counts.Reading());
        Fault(first, 10101);
        ASSERT_EQ(first.RowsWaiting(), 1u);
        EXPECT_TRUE(first.RowsWaitForTheRead());
        kept = dir.ReadFile(kCounts);
        ASSERT_NE(kept.find("\nwaiting "), std::string::npos) << kept;
    }
    if (GetParam().written) {
        WarningPopup second;
        AwaitRead(second.Counts);
        EXPECT_EQ(second.RowsWaiting(), 0u);
        Fault(second, 20202);
        EXPECT_EQ(RowsOf(Log(), "F0101P1").size(), 2u);
    }
    dir.WriteFile(kCounts, kept);  // not kept since: as the kill left it
    {
        WarningPopup third;
        AwaitRead(third.Counts);
        EXPECT_EQ(third.RowsWaiting(), 0u);
        Fault(third, 10101);
    }
    EXPECT_EQ(RowsOf(Log(), "F0101P1"),
              (std::vector<std::string>{Tail("F0101P1", "1", "SS 01 ", "M", 41),
                                        Tail("F0101P1", "1", "SS 01 ", "Main breaker tripped", 42),
                                        Tail("F0101P1", "1", "SS 01 ", "Main breaker tripped", 43)}));
    EXPECT_EQ(RowsOf(Log(), "F0202P2").size(), GetParam().written ? 2u : 1u);
    EXPECT_EQ(Log().compare(0, before.size(), before), 0) << "the log's rows before stay";
}

INSTANTIATE_TEST_SUITE_P(Table, LeftByAKill, ::testing::Values(Left{"WrittenAndFollowed", true},
                                                                 Left{"NotWritten", false}),
                         testsupport::CaseName());

// A row of the log that another hand appended after the log the counts
// file describes, alike in every field to a row that waited there but for
// its count (the waiting row would have counted 6 there; it says 9): it is
// another onset's row, so the waiting row goes out, once, after it.
TEST_F(WaitingRows, ARowAlikeButForItsCountIsAnotherOnsets)
{
    const std::string before = Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 5);
    dir.WriteFile(kLog, before);
    std::string waiting = Row(0, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 0);
    waiting.pop_back();
    {
        faultlog::LogCounts counts(kLog, faultlog::LogCounts::Watching::Changes, kCounts);
        counts.Start();
        ASSERT_TRUE(counts.Save({waiting}).ok());
    }
    ASSERT_NE(dir.ReadFile(kCounts).find("\nlog "), std::string::npos) << dir.ReadFile(kCounts);
    const std::string alike = Row(7, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 9);
    ASSERT_TRUE(faultlog::AppendRow(kLog, alike));
    WarningPopup popup;
    EXPECT_TRUE(testsupport::WaitFor([&] {
        testsupport::DrainEvents();
        return popup.RowsWaiting() == 0;
    }, 10000));
    EXPECT_EQ(Log(), before + alike + Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 10));
}

// A run whose counts file cannot be replaced (a folder stands under its
// name) writes every row once, with consecutive counts, and says once that
// the counts file is not kept and why.
TEST_F(WaitingRows, ACountsFileNotKeptChangesNothingWithinTheRun)
{
    ASSERT_EQ(::mkdir(kCounts, 0755), 0);
    dir.WriteFile(std::string(kCounts) + "/inside", "x");
    testing::internal::CaptureStdout();
    {
        WarningPopup popup;
        for (int i = 0; i < 3; ++i) Fault(popup, 10101);
        Fault(popup, 20202);
        Fault(popup, 10101);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testsupport::CountOf(out, "DiagnosticsData.counts: not kept: Is a directory (make "
                                        "DiagnosticsData.counts a plain file writable by the display's user)\n"),
              1u)
        << out;
    std::vector<std::string> counts;
    for (const std::string& row : RowsOf(Log(), "F0101P1")) counts.push_back(row.substr(row.rfind("\" ") + 2));
    EXPECT_EQ(counts, (std::vector<std::string>{"1\"", "2\"", "3\"", "4\""}));
    EXPECT_EQ(RowsOf(Log(), "F0202P2").size(), 1u);
}

// A counts file copied in from another working folder, holding a row that
// waited there: named once, none of it used; the onset here counts from
// this log alone.
TEST_F(WaitingRows, ACountsFileOfAnotherLogHandsOverNothing)
{
    dir.WriteFile(kLog, LongLog());
    std::string copied;
    {
        WarningPopup there;
        Fault(there, 10101);
        ASSERT_EQ(there.RowsWaiting(), 1u);
        copied = dir.ReadFile(kCounts);
    }
    const std::string here = Row(1, "F0202P2", "2", "SS 12 ", "Msg", 5);
    dir.WriteFile("here.csv", here);
    ASSERT_EQ(std::rename("here.csv", kLog), 0);
    dir.WriteFile(kCounts, copied);
    testing::internal::CaptureStdout();
    {
        WarningPopup popup;
        AwaitRead(popup.Counts);
        EXPECT_EQ(popup.RowsWaiting(), 0u);
        EXPECT_EQ(Log(), here) << "no row of an onset that never happened here";
        Fault(popup, 10101);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testsupport::CountOf(out, "DiagnosticsData.counts: of another log, not used: the log is read whole\n"),
              1u)
        << out;
    EXPECT_EQ(RowsOf(Log(), "F0101P1"),
              (std::vector<std::string>{Tail("F0101P1", "1", "SS 01 ", "Main breaker tripped", 1)}));
}

// The display's own counts file of an empty log is used as it is: not
// called damaged, and the log not read again.
TEST_F(WaitingRows, AnEmptyLogsCountsFileIsTheDisplaysOwn)
{
    dir.WriteFile(kLog, "");
    {
        faultlog::LogCounts first(kLog, faultlog::LogCounts::Watching::Changes, kCounts);
        first.Start();
        ASSERT_TRUE(first.Save({}).ok());
    }
    ASSERT_NE(dir.ReadFile(kCounts).find("\nlog "), std::string::npos) << dir.ReadFile(kCounts);
    testing::internal::CaptureStdout();
    faultlog::LogCounts counts(kLog, faultlog::LogCounts::Watching::Changes, kCounts);
    EXPECT_TRUE(counts.Start().empty());
    faultlog::LastCount last;
    EXPECT_TRUE(counts.Find("F0101P1", last));
    EXPECT_FALSE(last.found);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(counts.WholeReads() + counts.PartReads(), 0u);
}

// A count edited in place (the same length, not in the last row) with the
// log's modification time put back: the change time tells, and the next
// count follows the edited one.
TEST_F(WaitingRows, AnEditInPlaceWithTheTimesPutBackIsSeen)
{
    {
        WarningPopup popup;
        for (int i = 0; i < 3; ++i) Fault(popup, 10101);
        Fault(popup, 20202);  // the last row: as it was
    }
    struct stat saved {};
    ASSERT_EQ(::stat(kLog, &saved), 0);
    const std::string log = Log();
    const std::string::size_type at = log.rfind("\" 3\"");
    ASSERT_NE(at, std::string::npos);
    // Written until the change time differs (a file system's clock may
    // step in ticks).
    struct stat edited {};
    for (int attempt = 0; attempt < 300; ++attempt) {
        const int fd = ::open(kLog, O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "\" 9\"", 4, static_cast<off_t>(at)), 4);
        ::close(fd);
        const timespec times[2] = {saved.st_atim, saved.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, kLog, times, 0), 0);
        ASSERT_EQ(::stat(kLog, &edited), 0);
        if (edited.st_ctim.tv_sec != saved.st_ctim.tv_sec || edited.st_ctim.tv_nsec != saved.st_ctim.tv_nsec) break;
        ::usleep(10000);
    }
    ASSERT_EQ(edited.st_size, saved.st_size);
    ASSERT_EQ(edited.st_mtim.tv_nsec, saved.st_mtim.tv_nsec);
    ASSERT_EQ(edited.st_mtim.tv_sec, saved.st_mtim.tv_sec);
    WarningPopup popup;
    Fault(popup, 10101);
    EXPECT_EQ(popup.CountText, "10");
}

// A log that cannot take the row: something else under its name (a
// folder: the log cannot be read either, so the row's count is not known),
// or a log that refuses its bytes (a file size limit, as a full disk). The
// row waits, kept in the counts file, named once with the mend; the onsets
// after it wait behind it; tried again meanwhile, the log is not read again
// (a failed append leaves its bytes as they were); once the log takes rows
// again they go out in order, with their counts, said once.
struct Refusing {
    const char* name;
    bool folder;
    std::string line;  // the refusal, said once
    std::string atOnset;  // the display's own line at each onset
};

class RowsTheLogRefuses : public WaitingRows, public ::testing::WithParamInterface<Refusing> {};

TEST_P(RowsTheLogRefuses, GoOutOnceItTakesRowsAgain)
{
    const unsigned retry = WarningPopup::RetryAfterMs;
    WarningPopup::RetryAfterMs = 20;
    std::string before;
    for (long n = 1; n <= 200; ++n) before += Row(n, "F0303P3", "3", "SS 03 ", "Filler", n % 200 + 1);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    if (!GetParam().folder) dir.WriteFile(kLog, before);
    WarningPopup popup;
    std::string expected = GetParam().folder ? "" : before;
    // Twice: the refusal is said again once the log has taken rows between.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        testing::internal::CaptureStdout();  // (into a new file, far below the limit)
        if (GetParam().folder) {
            if (round > 0) {
                ASSERT_EQ(std::rename(kLog, "kept.csv"), 0);
            }
            ASSERT_EQ(::mkdir(kLog, 0755), 0);
        } else {
            struct rlimit small = old;
            small.rlim_cur = static_cast<rlim_t>(Log().size()) + 10;  // the counts file stays below it
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const std::string refused = Log();
        Fault(popup, 10101);
        Fault(popup, 20202);
        Fault(popup, 10101);
        EXPECT_EQ(popup.RowsWaiting(), 3u);
        EXPECT_FALSE(popup.RowsWaitForTheRead());
        EXPECT_EQ(testsupport::CountOf(dir.ReadFile(kCounts), "\nwaiting \"0\" \" F0"), 3u) << dir.ReadFile(kCounts);
        testsupport::WaitFor([] {
            testsupport::DrainEvents();
            return false;
        }, 200);  // tried again meanwhile: said no more, read no more
        EXPECT_EQ(popup.RowsWaiting(), 3u);
        if (GetParam().folder) {
            ASSERT_EQ(::rmdir(kLog), 0);
            if (round > 0) {
                ASSERT_EQ(std::rename("kept.csv", kLog), 0);
            }
        } else {
            EXPECT_EQ(Log(), refused) << "the log as it was";
            ::setrlimit(RLIMIT_FSIZE, &old);
        }
        EXPECT_TRUE(testsupport::WaitFor([&] {
            testsupport::DrainEvents();
            return popup.RowsWaiting() == 0;
        }, 5000)) << "the rows did not go out";
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testsupport::CountOf(out, GetParam().line), 1u) << out;
        EXPECT_EQ(testsupport::CountOf(out, GetParam().atOnset), 3u) << "the display's own line at each onset\n" << out;
        EXPECT_EQ(testsupport::CountOf(out, "DiagnosticsData.csv: 3 waiting fault rows written\n"), 1u) << out;
        const int n = 3 * round;
        expected += Row(n + 1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 2 * round + 1) +
                    Row(n + 2, "F0202P2", "2", "SS 12 ", "Msg", round + 1) +
                    Row(n + 3, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 2 * round + 2);
        EXPECT_EQ(Log(), expected);
        EXPECT_EQ(dir.ReadFile(kCounts).find("waiting"), std::string::npos);
    }
    ::signal(SIGXFSZ, oldHandler);
    WarningPopup::RetryAfterMs = retry;
    if (!GetParam().folder) {
        EXPECT_LE(popup.Counts.WholeReads(), 1u) << "the log read again after a failed append";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowsTheLogRefuses,
    ::testing::Values(Refusing{"AFolderUnderItsName", true,
                               "DiagnosticsData.csv: not read: a folder, not a file: fault rows wait until it can be "
                               "read (make DiagnosticsData.csv a plain file writable by the display's user)\n",
                               "Error Opening Diagnostic Data File\n"},
                      Refusing{"ALogThatTakesNoByte", false,
                               "DiagnosticsData.csv: not written: File too large: fault rows wait until it takes them "
                               "(check its disk)\n",
                               "ERROR IN OPENING FILE\n"}),
    testsupport::CaseName());

// f1 while an onset's row waits for the log's read: the copy waits for the
// row ("Download Running..." meanwhile) and the stick's log holds it.
TEST_F(WaitingRows, ACopyTakenWhileARowWaitsHoldsIt)
{
    ::setenv("CABDISPLAY_MEDIA", (dir.path() + "/media").c_str(), 1);
    ASSERT_EQ(::mkdir("media", 0755), 0);
    ASSERT_EQ(::mkdir("media/STICK", 0755), 0);
    dir.WriteFile(kLog, LongLog());
    WarningPopup popup;
    DataLog copy;
    Fault(popup, 10101);
    ASSERT_TRUE(popup.RowsWaitForTheRead());
    store->FunctionKeyMode = FunctionKeyCopy;
    copy.findUsb();
    EXPECT_EQ(store->UsbCopyStatus, 3);
    EXPECT_TRUE(copy.Copying());
    EXPECT_TRUE(testsupport::WaitFor([&] {
        testsupport::DrainEvents();
        return !copy.Copying();
    }, 20000));
    ::unsetenv("CABDISPLAY_MEDIA");
    EXPECT_EQ(store->UsbCopyStatus, 2);
    const std::string stick = dir.ReadFile("media/STICK/DiagnosticsData.csv");
    EXPECT_TRUE(stick == Log()) << "the stick's log is not the log";
    EXPECT_EQ(RowsOf(stick, "F0101P1").size(), 2u) << "the waiting row went with the copy";
}

// A quoted table with lines added by hand in each other form: each fault
// gets its row with its texts; a line that cannot be read is named once,
// with its number.
TEST_F(WaitingRows, EveryFormOfATablesLineGivesItsFaultARow)
{
    dir.WriteFile("LookUpError.csv",
                  "Label,Subsystem,Message,Detail\n"
                  "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker tripped\",\"Check the relay\"\n"
                  "F0202P2,SS12 : X,Msg,Long\n"
                  "F0303P3;SS03 : BRAKE;Brake pipe low;Check\n"
                  "F0404P4\tSS04 : AUX\tAux off\tReset\n"
                  "F1005P1,SS05 : UNIT,\"Message, of F1005P1\",Detail\n"
                  "\"F1006P1\" ; \"SS06 : CAB\" ; \"Say \"\"stop\"\"\" ; \"D\"\r\n"
                  "Fault F1007P1 | SS07 | x\n");
    WarningPopup popup;
    testing::internal::CaptureStdout();
    for (unsigned short code : {10101, 20202, 30303, 40404, 11005, 11006}) Fault(popup, code);
    EXPECT_EQ(popup.MessageRowLabel.get_text(), "Say \"stop\"") << "the pop-up shows the table's text";
    Fault(popup, 11007);
    Fault(popup, 11007);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Log(), Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 1) +
                         Row(2, "F0202P2", "2", "SS 12 ", "Msg", 1) +
                         Row(3, "F0303P3", "3", "SS 03 ", "Brake pipe low", 1) +
                         Row(4, "F0404P4", "4", "SS 04 ", "Aux off", 1) +
                         Row(5, "F1005P1", "1", "SS 05 ", "Message, of F1005P1", 1) +
                         Row(6, "F1006P1", "1", "SS 06 ", "Say 'stop'", 1));
    EXPECT_EQ(testsupport::CountOf(out, "LookUpError.csv: line"), 1u) << out;
    EXPECT_EQ(testsupport::CountOf(out, "LookUpError.csv: line 8 not read: its first field is no fault label\n"), 1u);
    EXPECT_EQ(popup.CodeRowLabel.get_text(), "F1007P1");
}

// A table saved with any line ends (a spreadsheet's "CSV (Macintosh)"
// ends its lines in a carriage return alone), and a message cell holding
// line breaks: each fault gets its row with its whole texts.
struct LineEnds {
    const char* name;
    std::string end[3];  // after the header, the first fault, the second
};

class TableLineEnds : public WaitingRows, public ::testing::WithParamInterface<LineEnds> {};

TEST_P(TableLineEnds, EachFaultGetsItsRow)
{
    const LineEnds& c = GetParam();
    dir.WriteFile("LookUpError.csv", "Label,Subsystem,Message,Detail" + c.end[0] +
                                         "\"F0101P1\",\"SS01 : MAIN_POWER\",\"Main breaker\ntripped\",\"Check\"" +
                                         c.end[1] + "F0202P2,SS12 : X,\"Two\r\nlines\",Long" + c.end[2] +
                                         "F0303P3;SS03 : BRAKE;Brake pipe low;Check");
    WarningPopup popup;
    testing::internal::CaptureStdout();
    for (unsigned short code : {10101, 20202, 30303}) Fault(popup, code);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Log(), Row(1, "F0101P1", "1", "SS 01 ", "Main breaker tripped", 1) +
                         Row(2, "F0202P2", "2", "SS 12 ", "Two lines", 1) +
                         Row(3, "F0303P3", "3", "SS 03 ", "Brake pipe low", 1));
    EXPECT_EQ(out.find("LookUpError.csv"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Table, TableLineEnds,
                         ::testing::Values(LineEnds{"LineFeeds", {"\n", "\n", "\n"}},
                                           LineEnds{"CrLf", {"\r\n", "\r\n", "\r\n"}},
                                           LineEnds{"CarriageReturnsAlone", {"\r", "\r", "\r"}},
                                           LineEnds{"Mixed", {"\r", "\r\n", "\n"}}),
                         testsupport::CaseName());

}  // namespace
