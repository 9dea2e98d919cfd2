// The whole program with a long diagnostics log: cabdisplay on an X server
// of its own against mvbsim, a pseudo-terminal keypad, a log of real rows
// written by the test (and removed with its folder). The display goes on
// polling the bus and answering keys while it copies the log onto a stick,
// reads it whole or pages through it; a log longer than any earlier limit is
// counted, shown and copied whole; a row is on the disk when its onset is
// done. A preloaded library of the tests (file_shim.cpp) slows the stick and
// records the syncs; the program itself has no such seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "KeyCodes.h"
#include "LineClock.h"
#include "LogRun.h"
#include "ProgramSupport.h"
#include "TestSupport.h"
#include "TimeBound.h"
#include "WindowPictures.h"

namespace {

using namespace logrun;
using logrun::LineClock;
using testsupport::WaitedForAProcessorMs;
using testsupport::Scaled;
using testsupport::WaitFor;
using testsupport::WriteWholeFile;

constexpr unsigned char kUp = BusKeyUp, kDown = BusKeyDown, kF1 = BusKeyF1, kF3 = BusKeyF3;

// How much longer the table's rebuild holds the main loop than here. The
// sanitizer tree records a stack at every allocation, and a rebuild makes
// some thousand: there one page holds the main loop for seconds, and the
// bounds on pauses and pictures are those that a whole read or a copy on
// the main loop would still break.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRebuildSlowness = 5;
#else
constexpr int kRebuildSlowness = 1;
#endif


// Files the tests look at are read up to this many bytes: far more than a
// program's output, its records or a settings file hold.
constexpr std::size_t kReadLimit = 64 << 20;

// At most `size` bytes of a file from `offset` ("" when it cannot be read).
std::string ReadPart(const std::string& path, std::uint64_t offset = 0, std::size_t size = kReadLimit)
{
    return testsupport::ReadPart(path, offset, size);
}


// The last line of a file (of a few hundred bytes at most).
std::string LastLine(const std::string& path)
{
    const long long size = SizeOf(path);
    const std::string tail = ReadPart(path, static_cast<std::uint64_t>(std::max(0LL, size - 400)), 400);
    const std::string::size_type start = tail.rfind('\n', tail.size() >= 2 ? tail.size() - 2 : 0);
    return tail.substr(start == std::string::npos ? 0 : start + 1);
}

// Two files hold the same bytes, compared a megabyte at a time.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b)
{
    const long long size = SizeOf(a);
    if (size < 0 || size != SizeOf(b))
        return ::testing::AssertionFailure() << a << " has " << size << " bytes, " << b << " " << SizeOf(b);
    for (long long at = 0; at < size; at += 1 << 20)
        if (ReadPart(a, static_cast<std::uint64_t>(at), 1 << 20) != ReadPart(b, static_cast<std::uint64_t>(at), 1 << 20))
            return ::testing::AssertionFailure() << a << " and " << b << " differ in the megabyte at " << at;
    return ::testing::AssertionSuccess();
}

// The file's pages out of the page cache: the next read goes to the disk.
void DropFromCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ::fdatasync(fd);
    EXPECT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);
}


// A field of /proc/<pid>/status in kB (-1 when there is none).
long StatusKb(pid_t pid, const std::string& field)
{
    std::istringstream status(ReadPart("/proc/" + std::to_string(pid) + "/status", 0, 64 << 10));
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size(), field) == 0) return std::atol(line.c_str() + field.size());
    return -1;
}

class LongLog : public logrun::LogRun {
protected:
    void SetUp() override
    {
        LogRun::SetUp();
        ::mkdir(Work("media/STICK").c_str(), 0755);
    }
    std::string OnStick() const { return Work("media/STICK/" + kLogName); }

    // mvbsim with the scenario's events, recording the frames it receives.
    void StartSim(const std::string& events = "")
    {
        std::ostringstream scenario;
        scenario << "0 port 300 0 0x8000\n";
        for (int word = 2; word < 8; ++word) scenario << "0 port 300 " << word << " 1050\n";
        scenario << events;
        StartSimWith(scenario.str(), {"--frames", Out("frames.txt"), "--frames-times"});
    }

    // The display, with the tests' library preloaded and its settings.
    void StartDisplay(const std::vector<std::string>& shim = {}) { StartDisplayWith(shim); }
    testsupport::ScreenKeys& Keys() { return *keys_; }

    // A log of about `bytes` of rows, mvbsim, and the display with a stick
    // that takes `stickSeconds` for the log, settled on the main screen;
    // the log's rows.
    long StartWithALog(std::uint64_t bytes, long stickSeconds)
    {
        const long rows = WriteLog(bytes);
        StartSim();
        StartDisplay({"CABTEST_SLOW_FOLDER=" + RealPath(Work("media/STICK")),
                      "CABTEST_SLOW_BYTES_PER_SECOND=" + std::to_string(SizeOf(LogPath()) / stickSeconds)});
        return rows;
    }
    // The programs whose waits for a processor a pause does not count: the
    // display, mvbsim and the X server that draws for the display.
    std::vector<pid_t> Programs() const { return {display_, sim_, x_.pid()}; }
    // Window up and settled on the main screen, and port 301 put with
    // every poll (mvbsim's record of the frames it receives: "50 01 2D" is
    // the put of port 301, the first command of every poll); the time from
    // which the pauses of the poll count. The table's rebuilds are followed
    // in the display's output.
    LineClock::Time Settled()
    {
        EXPECT_TRUE(Keys().Settle());
        puts_.reset(new LineClock(Out("frames.txt"), "50 01 2D", Programs(), true));
        rebuilds_.reset(new LineClock(Out("cabdisplay.out"), "Timer Function Called", Programs()));
        EXPECT_TRUE(WaitFor([&] { return puts_->Count() >= 5; }, 5000)) << "port 301 is not put";
        return std::chrono::steady_clock::now();
    }
    // f3: the table over the main screen, with the page from `start` of
    // `rows` once the log is read.
    void OpenTheTable(long rows, long start)
    {
        ASSERT_TRUE(Keys().PressToAnotherScreen(kF3)) << "the table";
        ASSERT_TRUE(WaitFor([&] { return TableShows(rows, start); }, 60000)) << "no page of " << rows << " rows from "
                                                                             << start;
        ASSERT_TRUE(Keys().Settle());
    }
    // The longest pause of the poll from `from` on, printed.
    long LongestGap(LineClock::Time from) const
    {
        LineClock::Time at{};
        long wall = 0;
        const long gap = puts_->LongestGap(from, &at, &wall);
        std::printf("longest pause of the poll %ld ms (%ld ms on the wall clock), %ld ms after the first key\n", gap,
                    wall, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(at - from).count()));
        return gap;
    }
    // A page key to a change of the window; the ms from the key to the
    // table's rebuild for it (the key taken and answered; its picture
    // follows), without the time the display and mvbsim waited for a
    // processor meanwhile. `what` names the key in its failures, which end
    // the case (HasFatalFailure() after it).
    void PressToAPage(unsigned char key, long& answered, const std::string& what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Keys().Settle());  // the key goes at once then
        const LineClock::Time written = std::chrono::steady_clock::now();
        const double waited = WaitedForAProcessorMs(Programs());
        const ::testing::AssertionResult pressed = Keys().PressToAChange(key);
        LineClock::Seen rebuilt{};
        ASSERT_TRUE(rebuilds_->FirstFrom(written, rebuilt)) << "no rebuild of the table";
        answered = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(rebuilt.time - written).count()) -
                   static_cast<long>(rebuilt.waited - waited);
        std::printf("page key answered in %ld ms (on the window after %ld ms)\n", answered, Keys().LastAnswerMs());
        if (pressed) {
            ASSERT_TIME_LE(Keys().LastAnswerMs(), Scaled(1000 * kRebuildSlowness))
                << "ms until the page reached the window";
        }
        ASSERT_TRUE(pressed);
    }

    // The copy's new file on the stick: the export runs.
    bool Copying() const
    {
        bool found = false;
        if (DIR* d = ::opendir(Work("media/STICK").c_str())) {
            while (const dirent* e = ::readdir(d))
                found = found || std::strncmp(e->d_name, ".DiagnosticsData.csv.", 21) == 0;
            ::closedir(d);
        }
        return found;
    }
    // The export has ended with the log on the stick, as long as `size`.
    bool Copied(long long size) const { return !Copying() && SizeOf(OnStick()) == size; }

    std::string Output() const { return ReadPart(Out("cabdisplay.out")); }
    // The diagnostics table shows the page from row `start` of `rows`.
    bool TableShows(long rows, long start) const
    {
        return Output().find("FILE OPENED  " + std::to_string(rows) + "  " + std::to_string(start) + "\n") !=
               std::string::npos;
    }
    void ExpectCleanOutput() const
    {
        const std::string output = Output();
        for (const char* bad : {"CRITICAL", "Aborted", "runtime error", "Sanitizer", "bad_alloc"})
            EXPECT_EQ(output.find(bad), std::string::npos) << bad;
    }
    void SavePicture(const std::string& name) const
    {
        ::mkdir(CABDISPLAY_RENDERS, 0755);
        testsupport::SavePicture(Keys().Current(), std::string(CABDISPLAY_RENDERS) + "/" + name);
    }
    const testsupport::ScreenKeys& Keys() const { return *keys_; }

    std::unique_ptr<LineClock> puts_, rebuilds_;
};

// A 127 MB log out of the page cache: f3 reads it whole, ten page keys page
// it, f1 copies it onto the stick (which takes 6 s, stretched like the
// deadlines: the key that must come during the copy is as much slower)
// while a page key is answered; the poll never pauses for as long as two
// periods.
TEST_F(LongLog, A127MBLogNeverHoldsThePoll)
{
    const long rows = StartWithALog(127ull << 20, 6L * testsupport::TimeFactor());
    const long long size = SizeOf(LogPath());
    const LineClock::Time from = Settled();
    ASSERT_FALSE(HasFailure());

    DropFromCache(LogPath());
    OpenTheTable(rows, rows - 15);
    for (int page = 2; page <= 4; ++page) ASSERT_TRUE(Keys().PressToAChange(kDown)) << "to page " << page;

    DropFromCache(LogPath());
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(Keys().PressTaken(kF1));
    ASSERT_TRUE(WaitFor([this] { return Copying(); }, 5000)) << "the copy did not start";
    long answered = 0;
    PressToAPage(kDown, answered, "a page key during the copy");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Copying()) << "the copy ended before the key was answered: slow the stick more";
    for (unsigned char key : {kDown, kDown, kUp, kUp, kUp, kDown})
        EXPECT_TRUE(Keys().PressToAChange(key)) << "page key " << unsigned(key);
    EXPECT_TRUE(TableShows(rows, rows - 15 * 5)) << "page 5 at the end";
    SavePicture("long-log-127MB-page-5.png");
    ASSERT_TRUE(WaitFor([&] { return Copied(size); }, 30000)) << "the copy did not end";
    std::printf("%lld bytes copied onto the stick in %ld ms from f1\n", size,
                static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed)
                        .count()));
    EXPECT_TRUE(SameBytes(LogPath(), OnStick()));

    const long gap = LongestGap(from);
    std::printf("a key during the copy answered in %ld ms\n", answered);
    EXPECT_TIME_LE(answered, Scaled(300)) << "ms from the key to its answer during the copy";
    EXPECT_TIME_LT(gap, Scaled(200 * kRebuildSlowness)) << "ms between two puts of port 301";
    ExpectCleanOutput();
}

// A stick that takes 30 s for the copy: the keys are answered all along,
// the poll goes on, a second f1 starts nothing, and the copy arrives whole.
TEST_F(LongLog, ASlowStickNeverHoldsTheKeys)
{
    const long rows = StartWithALog(8ull << 20, 30);
    const long long size = SizeOf(LogPath());
    Settled();
    ASSERT_FALSE(HasFailure());
    OpenTheTable(rows, rows - 15);
    const LineClock::Time from = std::chrono::steady_clock::now();  // the copy's time

    ASSERT_TRUE(Keys().PressTaken(kF1));
    ASSERT_TRUE(WaitFor([this] { return Copying(); }, 5000)) << "the copy did not start";
    long slowest = 0;
    int answers = 0;
    bool down = true, again = false;
    while (Copying()) {
        ::usleep(1000 * 1000);
        if (!Copying()) break;
        if (!again && answers == 2) {
            ASSERT_TRUE(Keys().PressTaken(kF1)) << "f1 again";
            again = true;
            continue;
        }
        long answered = 0;
        PressToAPage(down ? kDown : kUp, answered, "key " + std::to_string(answers + 1) + " during the copy");
        if (HasFatalFailure()) return;
        slowest = std::max(slowest, answered);
        ++answers;
        down = !down;
    }
    ASSERT_TRUE(WaitFor([&] { return Copied(size); }, 10000)) << "the copy did not end";
    EXPECT_TRUE(SameBytes(LogPath(), OnStick()));
    EXPECT_TRUE(again);
    EXPECT_GE(answers, 3) << "keys answered during the copy";
    EXPECT_EQ(testsupport::CountOf(Output(), "cp DiagnosticsData.csv "), 1u) << "one copy only";

    const long gap = LongestGap(from);
    std::printf("%d keys during a 30 s copy, the slowest answered in %ld ms\n", answers, slowest);
    EXPECT_TIME_LE(slowest, Scaled(300)) << "ms from a key to its answer during the copy";
    EXPECT_TIME_LT(gap, Scaled(200 * kRebuildSlowness)) << "ms between two puts of port 301";
    ExpectCleanOutput();
}

// A 300 MB log, longer than any earlier limit: the next onset counts from
// its last row of that fault, f3 shows the newest row first, f1 copies it
// whole.
TEST_F(LongLog, A300MBLogIsCountedShownAndCopiedWhole)
{
    std::string tail = Row(900001, "F0107P2", 57);
    for (long n = 900002; n <= 900100; ++n) tail += RowOf(n);
    const long rows = WriteLog(300ull << 20, tail, 100);
    const long long before = SizeOf(LogPath());
    StartSim("4000 port 1010 4 0x100\n4000 port 1804 0 20107\n5000 port 1804 0 0\n");
    StartDisplay();
    ASSERT_TRUE(Keys().Settle());
    const testsupport::Picture mainScreen = Keys().Current();
    ASSERT_TRUE(Keys().AwaitAnotherScreen(15000)) << "the fault pop-up did not come";
    ASSERT_TRUE(Keys().AwaitScreen(mainScreen)) << "the fault pop-up did not go";

    // The onset's row once the log is read: the count goes on from 57.
    ASSERT_TRUE(WaitFor([&] { return SizeOf(LogPath()) > before; }, 60000)) << "no row for the onset";
    const std::string row = LastLine(LogPath());
    EXPECT_NE(row.find("\" \" F0107P2\" \" 2\" \" SS 07 \" \" "), std::string::npos) << row;
    EXPECT_EQ(row.substr(row.size() - 6), "\" 58\"\n") << row;

    ASSERT_TRUE(Keys().Settle());
    ASSERT_TRUE(Keys().PressToAnotherScreen(kF3)) << "the table";
    EXPECT_TRUE(WaitFor([&] { return TableShows(rows + 1, rows + 1 - 15); }, 10000))
        << "the page of the newest row, of " << rows + 1;
    ASSERT_TRUE(Keys().Settle());
    SavePicture("long-log-300MB-newest.png");

    const long long size = SizeOf(LogPath());
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(Keys().PressTaken(kF1));
    ASSERT_TRUE(WaitFor([&] { return Copied(size); }, 60000)) << "the copy did not end";
    std::printf("%lld bytes copied onto the stick in %ld ms from f1\n", size,
                static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed)
                        .count()));
    EXPECT_TRUE(SameBytes(LogPath(), OnStick()));

    // Read whole, paged and copied, the log never came into the display's
    // memory: its peak stays that of a display with a short log.
    const long peakKb = StatusKb(display_, "VmHWM:");
    std::printf("resident memory of the display at its peak %.1f MB (a log of %.1f MB)\n", peakKb / 1024.0,
                size / 1048576.0);
    ASSERT_GT(peakKb, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer's shadow and quarantine make the figure say
    // little there.)
    EXPECT_LT(peakKb, 128 * 1024) << "kB resident at the peak";
#endif
    ExpectCleanOutput();
}

// The display is killed right after an onset: the row is in the log, and
// it was synced (fdatasync) after it was written, the new log's folder
// before that.
TEST_F(LongLog, ARowIsOnTheDiskOnceItsOnsetIsDone)
{
    StartSim("4000 port 1010 4 0x100\n4000 port 1804 0 20107\n");
    StartDisplay({"CABTEST_SYNC_RECORD=" + Out("syncs.txt")});
    ASSERT_TRUE(Keys().Settle());
    ASSERT_TRUE(Keys().AwaitAnotherScreen(15000)) << "the fault pop-up did not come";
    ::kill(display_, SIGKILL);
    ::waitpid(display_, nullptr, 0);
    display_ = -1;

    const std::string log = ReadPart(LogPath(), 0, 4096);
    EXPECT_NE(log.find("\"1\" \" F0107P2\" \" 2\" \" SS 07 \" \" "), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() >= 5 ? log.size() - 5 : 0), "\" 1\"\n") << log;
    // The record: the folder synced once the log was made, then the log
    // synced with the row in it.
    std::istringstream syncs(ReadPart(Out("syncs.txt"), 0, 1 << 20));
    std::vector<std::string> lines;
    for (std::string line; std::getline(syncs, line);) lines.push_back(line);
    const std::string logSynced = "fdatasync " + RealPath(LogPath()) + " " + std::to_string(log.size());
    const auto synced = std::find(lines.begin(), lines.end(), logSynced);
    ASSERT_NE(synced, lines.end()) << "no " << logSynced << " in\n" << ReadPart(Out("syncs.txt"), 0, 4096);
    ASSERT_NE(synced, lines.begin());
    const std::string folderSynced = "fsync " + RealPath(work_) + " ";
    EXPECT_EQ((synced - 1)->compare(0, folderSynced.size(), folderSynced), 0)
        << "the folder before the row: " << *(synced - 1);
}

}  // namespace
