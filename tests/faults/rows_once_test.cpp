// The whole program: each fault onset has exactly one row in the log,
// whatever the disk, the counts file or the look-up table's form.
// cabdisplay on an X server of its own against mvbsim, which raises fault
// F0107P2 (code 20107) 3 s after the display's first poll in each run; the
// file shim preloaded into the display reads the log slowly where a run
// must find the log's read still going at the onset (its row then waits in
// the counts file). Full disks, folders that take no new file and logs that
// take no row are mounted in a mount name space of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "LineClock.h"
#include "LogRun.h"
#include "ProgramSupport.h"
#include "TestSupport.h"
#include "TimeBound.h"
#include "WindowPictures.h"

namespace {

using namespace logrun;
using testsupport::ReadWholeFile;
using testsupport::WaitFor;
using testsupport::WriteWholeFile;

const std::string kCountsName = "DiagnosticsData.counts";
const std::string kFaultRow = "\" \" F0107P2\" \" 2\" \" SS 07 \" \" ";

// A fault at `at` ms after the display's first poll, gone 1.5 s later.
struct Onset {
    int at;
    unsigned short code;
};

class RowsOnce : public LogRun {
protected:
    void TearDown() override
    {
        LogRun::TearDown();
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount) ::umount2(mount->c_str(), MNT_DETACH);
    }

    // mvbsim raising each fault in turn (and recording the frames it
    // receives, with their times, where `frames`).
    void StartSim(const std::vector<Onset>& onsets = {{3000, 20107}}, bool frames = false)
    {
        std::string scenario = "0 port 300 0 0x8000\n0 port 1010 4 0x100\n";
        for (const Onset& onset : onsets) {
            scenario += std::to_string(testsupport::Scaled(onset.at)) + " port 1804 0 " +
                        std::to_string(onset.code) + "\n";
            scenario += std::to_string(testsupport::Scaled(onset.at + 1500)) + " port 1804 0 0\n";
        }
        if (frames)
            StartSimWith(scenario, {"--frames", Out("frames.txt"), "--frames-times"});
        else
            StartSimWith(scenario);
    }

    // Run `run` of the display: its output in run<n>.out; with the log read
    // at 1 MB a second (a log out of the page cache), or as the disk goes;
    // `more` settings of the tests' library.
    void StartRun(int run, bool slowRead = false, const std::vector<std::string>& more = {})
    {
        output_ = "run" + std::to_string(run) + ".out";
        std::vector<std::string> shim = more;
        if (slowRead)
            shim.insert(shim.end(), {"CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()),
                                     "CABTEST_SLOW_READ_BYTES_PER_SECOND=" +
                                         std::to_string((1 << 20) / testsupport::TimeFactor())});
        StartDisplayWith(shim, output_);
        ASSERT_TRUE(keys_->Settle());
    }
    void AwaitPopup() { ASSERT_TRUE(keys_->AwaitAnotherScreen(15000)) << "the fault pop-up did not come"; }

    // The display killed, or its window closed; mvbsim stopped.
    void EndRun(bool kill)
    {
        int status = -1;
        if (kill) {
            ::kill(display_, SIGKILL);
            ::waitpid(display_, &status, 0);
        } else {
            EXPECT_TRUE(testsupport::CloseWindow(display_));
            EXPECT_TRUE(WaitFor([&] { return ::waitpid(display_, &status, WNOHANG) == display_; }, 10000))
                << "the display did not end";
        }
        display_ = -1;
        keys_.reset();
        ::close(keypad_);
        keypad_ = -1;
        testsupport::StopProgram(sim_);
        sim_ = -1;
    }
    std::string Output() const { return testsupport::ReadPart(Out(output_), 0, 1 << 20); }
    // The display's lines about its files (not its trace lines).
    std::string FileLines() const
    {
        std::istringstream lines(Output());
        std::string found;
        for (std::string line; std::getline(lines, line);)
            if (line.find("Diagnostics") != std::string::npos || line.find("LookUp") != std::string::npos ||
                line.find("ERROR") != std::string::npos || line.find("Error") != std::string::npos)
                found += line + "\n";
        return found;
    }
    bool Prints(const std::string& line, int ms = 15000) const
    {
        return WaitFor([&] { return Output().find(line) != std::string::npos; }, ms);
    }

    // The counts of the label's rows after the log's first `from` bytes.
    std::vector<int> CountsOf(const std::string& label, std::uint64_t from = 0) const
    {
        std::vector<int> counts;
        std::istringstream lines(testsupport::ReadPart(LogPath(), from, 64 << 20));
        for (std::string line; std::getline(lines, line);)
            if (line.find("\" \" " + label + "\" \" ") != std::string::npos)
                counts.push_back(std::atoi(line.substr(line.rfind("\" ") + 2).c_str()));
        return counts;
    }

    // A log whose only row of F0107P2 (count 16) lies far further back than
    // an onset reads from the log's end, ending in one more page's room
    // (where a full disk still takes a few rows). Its size.
    long long WriteLongLog()
    {
        std::string log = Row(1, "F0107P2", 16);
        for (long n = 2; log.size() < (6u << 20); ++n) log += RowOf(n);
        while (log.size() % 4096 != 100) log += RowOf(7);
        WriteWholeFile(LogPath(), log);
        return static_cast<long long>(log.size());
    }

    // A mount name space of the test's own, then the working directory on a
    // small file system there (of `megabytes`), holding the same files (the
    // pictures stay outside, linked).
    void WorkOnSmallFileSystem(int megabytes = 16)
    {
        const std::string refused = testsupport::EnterMountNamespace();
        ASSERT_EQ("", refused) << "a full disk needs a small file system of the test's own, in a mount name "
                                  "space that the kernel does not give this user here";
        ASSERT_EQ(0, ::rename(Work("Images").c_str(), Out("Images").c_str()));
        std::vector<std::pair<std::string, std::string>> kept;
        for (const char* name : {"wheeldiameteroutput.txt", "ActualSpeedVal.txt", "LookUpError.csv"})
            kept.emplace_back(name, ReadWholeFile(Work(name)));
        ASSERT_EQ(0, ::mount("cabrows", work_.c_str(), "tmpfs", 0, ("size=" + std::to_string(megabytes) + "m").c_str()))
            << std::strerror(errno);
        mounts_.push_back(work_);
        for (const auto& file : kept) WriteWholeFile(Work(file.first), file.second);
        ::mkdir(Work("media").c_str(), 0755);
        ASSERT_EQ(0, ::symlink(Out("Images").c_str(), Work("Images").c_str()));
    }
    // The disk full to the last page (the log's last page keeps its room),
    // or to its last byte (a log whose last page is full takes no row).
    void FillDisk(bool lastByte = false)
    {
        const int fd = ::open(Work("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        while (lastByte && ::write(fd, "x", 1) == 1) {
        }
        ::close(fd);
    }
    // The working directory takes no new file; the log still takes rows.
    void NoNewFile()
    {
        const std::string refused = testsupport::EnterMountNamespace();
        ASSERT_EQ("", refused) << "a read-only folder with a writable log in it needs a mount name space of the "
                                  "test's own, which the kernel does not give this user here";
        mounts_.push_back(work_);
        ASSERT_EQ("", testsupport::BindMount(work_, true));
        // The log's own mount, made from the read-only one, writable again.
        mounts_.push_back(LogPath());
        ASSERT_EQ("", testsupport::BindMount(LogPath(), false));
        ASSERT_LT(::open(Work("probe").c_str(), O_WRONLY | O_CREAT, 0644), 0) << "the folder still takes files";
    }
    void Unmount()
    {
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount)
            ASSERT_EQ(0, ::umount2(mount->c_str(), MNT_DETACH)) << *mount << ": " << std::strerror(errno);
        mounts_.clear();
    }
    // The log alone read-only (it takes no row; the folder takes files).
    void LogReadOnly(bool readOnly)
    {
        if (!mounts_.empty()) {
            ASSERT_EQ("", testsupport::RemountBound(LogPath(), readOnly));
            return;
        }
        const std::string refused = testsupport::EnterMountNamespace();
        ASSERT_EQ("", refused) << "a read-only log needs a mount name space of the test's own";
        mounts_.push_back(LogPath());
        ASSERT_EQ("", testsupport::BindMount(LogPath(), readOnly));
    }

    std::vector<std::string> mounts_;
    std::string output_ = "cabdisplay.out";
};

// The display killed while an onset's row waits for the log's read (kept in
// the counts file); the next start writes it, and the next onset's row, but
// cannot keep the counts file: a full disk (the log's last page still has
// room), or a folder that takes no new file. With room again, the third
// start writes neither again: one row for each onset, counts consecutive.
enum class Refused { FullDisk, NoNewFile };

class RowsOnceRefused : public RowsOnce, public ::testing::WithParamInterface<Refused> {};

TEST_P(RowsOnceRefused, EachOnsetHasOneRow)
{
    const bool full = GetParam() == Refused::FullDisk;
    if (full) WorkOnSmallFileSystem();
    ASSERT_FALSE(HasFatalFailure());
    const long long before = WriteLongLog();

    StartSim();
    StartRun(1, true);
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(Work(kCountsName)).find("\nwaiting ") != std::string::npos; },
                        5000))
        << "the onset's row does not wait in the counts file";
    EndRun(true);
    ASSERT_EQ(SizeOf(LogPath()), before) << "the row did not wait";

    if (full) FillDisk(); else NoNewFile();
    ASSERT_FALSE(HasFatalFailure());
    const std::string kept = ReadWholeFile(Work(kCountsName));
    StartSim();
    StartRun(2);
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2", before).size() == 2; }, 15000))
        << "the waiting row and the onset's row: " << testsupport::ReadPart(LogPath(), before, 4096) << Output();
    EXPECT_TRUE(Prints(full ? "DiagnosticsData.counts: not kept: No space left on device (free room on its disk)\n"
                            : "DiagnosticsData.counts: not kept: Read-only file system (make the working directory "
                              "writable by the display's user)\n"))
        << Output();
    EXPECT_EQ(testsupport::CountOf(Output(), "DiagnosticsData.counts: not kept"), 1u) << Output();
    EndRun(true);
    EXPECT_EQ(ReadWholeFile(Work(kCountsName)), kept) << "the counts file was replaced";

    if (full) ASSERT_EQ(0, ::remove(Work("filler").c_str())); else Unmount();
    StartSim();
    StartRun(3);
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2", before).size() >= 3; }, 15000));
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{16, 17, 18, 19}));
}

INSTANTIATE_TEST_SUITE_P(Disk, RowsOnceRefused, ::testing::Values(Refused::FullDisk, Refused::NoNewFile),
                         [](const auto& info) { return info.param == Refused::FullDisk ? "FullDisk" : "NoNewFile"; });

// A counts file copied in from another working folder, holding a row that
// waited there: no row of it is written here, the file is named once, and
// the onset here counts from this log.
TEST_F(RowsOnce, ACountsFileFromAnotherFolderWritesNoRow)
{
    WriteLongLog();
    StartSim();
    StartRun(1, true);
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(Work(kCountsName)).find("\nwaiting ") != std::string::npos; },
                        5000));
    EndRun(true);
    const std::string copied = ReadWholeFile(Work(kCountsName));
    // This folder's own log, another file.
    const std::string here = Row(1, "F0107P2", 5) + RowOf(2);
    WriteWholeFile(Work("here.csv"), here);
    ASSERT_EQ(0, ::rename(Work("here.csv").c_str(), LogPath().c_str()));
    WriteWholeFile(Work(kCountsName), copied);

    StartSim({{6000, 20107}});
    StartRun(2);
    ASSERT_TRUE(Prints("DiagnosticsData.counts: of another log, not used: the log is read whole\n"));
    EXPECT_EQ(ReadWholeFile(LogPath()), here) << "a row of an onset that never happened here";
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 2; }, 10000));
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{5, 6}));
    EXPECT_EQ(testsupport::CountOf(Output(), "DiagnosticsData.counts: of another"), 1u) << Output();
}

// A quoted table with one line added in each other form: each fault its row
// with its texts; a line that cannot be read named once with its number.
TEST_F(RowsOnce, ATableInMixedFormsGivesEachFaultItsRow)
{
    WriteWholeFile(Work("LookUpError.csv"),
                   std::string(kLookUp) +
                       "F0202P1,SS02 : DOOR,Door open,Close it\n"
                       "F0303P1;SS03 : BRAKE;Brake pipe low;Check\n"
                       "F0404P1\tSS04 : AUX\tAux off\tReset\n"
                       "F1005P1,SS05 : UNIT,\"Message, of F1005P1\",Detail\n"
                       "F1006P1 | SS06 | no separator the display reads\n");
    StartSim({{3000, 20107}, {6000, 10202}, {9000, 10303}, {12000, 10404}, {15000, 11005}, {18000, 11006}});
    StartRun(1);
    for (const char* label : {"F0107P2", "F0202P1", "F0303P1", "F0404P1", "F1005P1"})
        ASSERT_TRUE(WaitFor([&] { return CountsOf(label).size() == 1; }, 20000)) << label << " has no row";
    ASSERT_TRUE(Prints("LookUpError.csv: line 6 not read: its first field is no fault label\n", 10000)) << Output();
    EndRun(false);
    const std::string log = ReadWholeFile(LogPath());
    for (const char* texts : {"\" \" F0202P1\" \" 1\" \" SS 02 \" \" ", "\" Door open\" \" 1\"",
                              "\" \" F0303P1\" \" 1\" \" SS 03 \" \" ", "\" Brake pipe low\" \" 1\"",
                              "\" \" F0404P1\" \" 1\" \" SS 04 \" \" ", "\" Aux off\" \" 1\"",
                              "\" \" F1005P1\" \" 1\" \" SS 05 \" \" ", "\" Message, of F1005P1\" \" 1\""})
        EXPECT_NE(log.find(texts), std::string::npos) << texts << "\n" << log;
    EXPECT_EQ(log.find("F1006P1"), std::string::npos);
    EXPECT_EQ(testsupport::CountOf(Output(), "not read: its first field"), 1u) << Output();
}

// A count edited in place by hand (the same length, not in the last row),
// the log's times put back: the next start counts on from the edited count.
TEST_F(RowsOnce, ACountEditedInPlaceWithTheTimesPutBackIsFollowed)
{
    WriteWholeFile(Work("LookUpError.csv"), std::string(kLookUp) + "\"F0110P1\",\"SS01 : MAIN\",\"Main\",\"x\"\n");
    WriteWholeFile(LogPath(), Row(1, "F0107P2", 30) + Row(2, "F0110P1", 7));
    StartSim({{3000, 20107}, {6000, 10110}});
    StartRun(1);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 2 && CountsOf("F0110P1").size() == 2; }, 15000));
    EndRun(false);
    ASSERT_EQ(CountsOf("F0107P2"), (std::vector<int>{30, 31}));
    struct stat saved {};
    ASSERT_EQ(0, ::stat(LogPath().c_str(), &saved));
    std::string log = ReadWholeFile(LogPath());
    const std::string::size_type at = log.rfind("\" 31\"");
    ASSERT_NE(at, std::string::npos);
    ::usleep(50000);  // the change time moves on
    const int fd = ::open(LogPath().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(5, ::pwrite(fd, "\" 41\"", 5, static_cast<off_t>(at)));
    ::close(fd);
    const timespec times[2] = {saved.st_atim, saved.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, LogPath().c_str(), times, 0));

    StartSim();
    StartRun(2);
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 3; }, 10000));
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{30, 41, 42}));
}

// An empty log that takes no row (read-only): the onset's row waits, kept in
// the counts file, named once with the mend; the display killed so. The
// next start, the log writable again, takes that counts file (of an empty
// log) as its own and writes the row once; then, the log read-only while
// the display runs, the next onset's row waits and goes out once the log
// takes rows again, said once.
TEST_F(RowsOnce, ALogThatRefusesTheRowGetsItOnceItTakesRowsAgain)
{
    WriteWholeFile(LogPath(), "");
    LogReadOnly(true);
    ASSERT_FALSE(HasFatalFailure());
    StartSim();
    StartRun(1);
    AwaitPopup();
    const std::string refused = "DiagnosticsData.csv: not written: Read-only file system: fault rows wait until it "
                                "takes them (make DiagnosticsData.csv writable by the display's user)\n";
    EXPECT_TRUE(Prints(refused)) << Output();
    ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(Work(kCountsName)).find("\nwaiting ") != std::string::npos; },
                        5000));
    EXPECT_NE(ReadWholeFile(Work(kCountsName)).find("\nlog "), std::string::npos) << "the empty log's counts";
    EndRun(true);
    EXPECT_EQ(SizeOf(LogPath()), 0);

    LogReadOnly(false);
    StartSim({{3000, 20107}, {8000, 20107}});
    StartRun(2);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 1; }, 10000)) << "the waiting row";
    AwaitPopup();
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 2; }, 10000));
    LogReadOnly(true);
    EXPECT_TRUE(Prints(refused, 20000)) << Output();
    LogReadOnly(false);
    EXPECT_TRUE(Prints("DiagnosticsData.csv: 1 waiting fault row written\n", 20000)) << Output();
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{1, 2, 3}));
    const std::string output = ReadWholeFile(Out("run2.out"));
    EXPECT_EQ(output.find("damaged"), std::string::npos) << output;
    EXPECT_EQ(testsupport::CountOf(output, refused), 1u) << output;
}

// The kill cycle: the display started and killed (SIGKILL) at a random
// moment, again and again, with a full disk at every third start (the log's
// last page keeping room for a few rows), a read-only log at one start in
// six and a log the disk cannot read to its end at another; at every other
// start without a full disk the counts file is gone, so that the log (6 MB,
// read at 2 MB a second) is still being read at the onsets. Each start raises a rare fault (a label
// of its own, whose only row lies at the log's start: its row waits for the
// read) and 2.5 s later a frequent one (F0110P1, its last row near the
// log's end). At the end a last start writes what still waits. Every onset
// whose pop-up was seen has exactly one row; none has two; each label's
// counts follow one another. CABTEST_KILL_CYCLES starts (3 by default),
// CABTEST_KILL_SEED the random moments.
TEST_F(RowsOnce, KillCycle)
{
    const char* cyclesText = std::getenv("CABTEST_KILL_CYCLES");
    const char* seedText = std::getenv("CABTEST_KILL_SEED");
    const int cycles = cyclesText ? std::max(1, std::atoi(cyclesText)) : 3;
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : static_cast<unsigned>(std::random_device{}());
    std::mt19937 random(seed);
    std::printf("kill cycle: %d starts, seed %u\n", cycles, seed);
    WorkOnSmallFileSystem();
    ASSERT_FALSE(HasFatalFailure());
    auto rare = [](int cycle) {
        char label[8];
        std::snprintf(label, sizeof label, "F02%02dP1", 10 + cycle % 60);
        return std::string(label);
    };
    std::string table = kLookUp;
    table += "\"F0110P1\",\"SS01 : MAIN\",\"Main breaker tripped\",\"Check\"\n";
    std::string log;
    for (int i = 0; i < 60; ++i) {
        table += "\"" + rare(i) + "\",\"SS02 : RARE\",\"Rare fault " + std::to_string(i) + "\",\"x\"\n";
        log += Row(i + 1, rare(i), 5);
    }
    WriteWholeFile(Work("LookUpError.csv"), table);
    for (long n = 61; log.size() < (6u << 20); ++n) log += RowOf(n);
    WriteWholeFile(LogPath(), log);
    const std::uint64_t first = log.size();
    long another = 0;  // another hand's rows, F0198P1

    struct Shown {
        std::string label;
        std::time_t from, to;  // the start's wall clock
        bool seen;
    };
    std::vector<Shown> onsets;
    int full = 0, kills = 0, readOnly = 0, readError = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("start " + std::to_string(cycle + 1));
        const bool diskFull = cycle % 3 == 2;
        const bool logReadOnly = cycle % 6 == 1, logUnreadable = cycle % 6 == 0;
        std::vector<std::string> shim = {"TZ=UTC0", "CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()),
                                         "CABTEST_SLOW_READ_BYTES_PER_SECOND=" +
                                             std::to_string((2 << 20) / testsupport::TimeFactor())};
        if (logReadOnly) {
            // The log takes no row (its rows wait in the counts file).
            mounts_.push_back(LogPath());
            ASSERT_EQ("", testsupport::BindMount(LogPath(), true));
            ++readOnly;
        } else if (logUnreadable) {
            // The disk cannot read the log's last half megabyte, where the
            // counts file is tied and the looks back start: counts are not
            // known, the rows wait.
            shim.push_back("CABTEST_READ_ERROR_FROM=" + std::to_string(SizeOf(LogPath()) - (512 << 10)));
            ++readError;
        }
        if (diskFull) {
            // Rows of another hand until the log's last page has room for a few.
            std::string more;
            for (long n = 1; (SizeOf(LogPath()) + static_cast<long long>(more.size())) % 4096 > 400 ||
                             (SizeOf(LogPath()) + static_cast<long long>(more.size())) % 4096 < 100;
                 ++n)
                more += Row(n, "F0198P1", ++another % 200 + 1);
            std::ofstream(LogPath(), std::ios::app | std::ios::binary) << more;
            FillDisk();
            ++full;
        } else if (cycle % 2 == 0) {
            ::remove(Work(kCountsName).c_str());
        }
        const int at = 4000 + static_cast<int>(random() % 1000);
        StartSim({{at, static_cast<unsigned short>(10000 + std::atoi(rare(cycle).substr(1, 4).c_str()))},
                  {at + 2500, 10110}});
        output_ = "cycle" + std::to_string(cycle) + ".out";
        StartDisplayWith(shim, output_);
        // (its onsets come 4 s after the first poll at the soonest)
        const std::time_t from = std::time(nullptr) + 3;
        const auto killAt = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(testsupport::Scaled(1000 + static_cast<int>(random() % 9000)));
        auto left = [&] {
            return static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now())
                       .count()));
        };
        bool seen[2] = {false, false};
        if (keys_->Settle(std::max(1, left()))) {
            const testsupport::Picture mainScreen = keys_->Current();
            for (bool& shown : seen) {
                if (left() == 0 || !keys_->AwaitAnotherScreen(std::max(1, left()))) break;
                shown = true;
                if (left() == 0 || !keys_->AwaitScreen(mainScreen, std::max(1, left()))) break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(left()));
        EndRun(true);
        ++kills;
        const std::time_t to = std::time(nullptr);
        onsets.push_back(Shown{rare(cycle), from, to, seen[0]});
        onsets.push_back(Shown{"F0110P1", from, to, seen[1]});
        if (diskFull) {
            ASSERT_EQ(0, ::remove(Work("filler").c_str()));
        }
        if (logReadOnly) {
            ASSERT_EQ(0, ::umount2(LogPath().c_str(), MNT_DETACH)) << std::strerror(errno);
            mounts_.pop_back();
        }
    }
    // The last start: what waits goes out.
    StartSim({});
    output_ = "last.out";
    StartDisplayWith({"TZ=UTC0"}, output_);
    ASSERT_TRUE(keys_->Settle());
    std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::Scaled(3000)));
    EndRun(false);

    // The rows after the log's first rows, by label: onset times, and each
    // count the one after the label's last.
    std::map<std::string, std::vector<std::pair<std::time_t, int>>> rows;
    std::map<std::string, int> counts;
    std::istringstream lines(ReadWholeFile(LogPath()));
    long wholeRows = 0, lineCount = 0;
    std::uint64_t at = 0;
    for (std::string line; std::getline(lines, line); at += line.size() + 1) {
        ++lineCount;
        std::vector<std::string> fields;
        for (std::string::size_type at = line.find('"'); at != std::string::npos;) {
            const std::string::size_type end = line.find('"', at + 1);
            if (end == std::string::npos) break;
            fields.push_back(line.substr(at + 1, end - at - 1));
            at = line.find('"', end + 1);
        }
        ASSERT_EQ(fields.size(), 7u) << "not a whole row, line " << lineCount << ": " << line;
        ++wholeRows;
        const std::string label = fields[1].substr(1);
        const int count = std::atoi(fields[6].c_str());
        const auto last = counts.find(label);
        if (at >= first && label != "F0198P1") {
            EXPECT_EQ(count, last == counts.end() ? 1 : last->second % 200 + 1)
                << label << ": the count of line " << lineCount << " does not follow its last";
        }
        counts[label] = count;
        if (at < first) continue;
        std::tm when{};
        if (::strptime(fields[4].c_str() + 1, "%Y-%m-%d  %H:%M:%S", &when))
            rows[label].emplace_back(::timegm(&when), count);
    }
    int seen = 0, rowsOfOnsets = 0;
    for (const Shown& onset : onsets) {
        int found = 0;
        for (const auto& row : rows[onset.label])
            if (row.first >= onset.from && row.first <= onset.to) ++found;
        rowsOfOnsets += found;
        seen += onset.seen ? 1 : 0;
        if (onset.seen)
            EXPECT_EQ(found, 1) << onset.label << " shown between " << onset.from << " and " << onset.to;
        else
            EXPECT_LE(found, 1) << onset.label << " between " << onset.from << " and " << onset.to;
    }
    std::printf("kill cycle: %d kills (%d with a full disk, %d with a read-only log, %d with a log the disk cannot "
                "read to its end), %zu onsets raised, %d pop-ups seen, %d rows of them, %ld whole rows, no torn row\n",
                kills, full, readOnly, readError, onsets.size(), seen, rowsOfOnsets, wholeRows);
}

// ------------------------------------------------------- the journal's limits

// A counts file of the version before (2: no check of its text) tied to
// the log as it is, without counts, its rows waiting beyond the log's end.
std::string CountsOfTheVersionBefore(const std::string& logPath, const std::vector<std::string>& waiting)
{
    struct stat st {};
    ::stat(logPath.c_str(), &st);
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size), tail = std::min<std::uint64_t>(size, 4096);
    std::string text = "cabdisplay diagnostics counts 2\nseen " + std::to_string(st.st_ino) + " " +
                       std::to_string(size) + " " + std::to_string(size) + " " + std::to_string(size - tail) + " " +
                       std::to_string(tail) + " " +
                       std::to_string(testsupport::CountsTieHash(testsupport::ReadPart(logPath, size - tail, tail))) + "\n";
    for (const std::string& row : waiting) text += "waiting " + row + "\n";
    return text + "end\n";
}

// A row as it waits in the counts file: count 0, no line feed.
std::string WaitingRow(const std::string& label, const std::string& priority, const std::string& ss,
                       const std::string& time, const std::string& message)
{
    return "\"0\" \" " + label + "\" \" " + priority + "\" \" " + ss + "\" \" " + time + "\" \" " + message + "\" \" 0\"";
}

// The bound of the counts file: with the log read-only, the rows waiting
// (kept by a version before, some 12.9 MB of rows of 100 KB) and the
// onsets' come near what the rows may take (13 MB); the first onset's row
// is kept, each one past the bound is named with its label and onset time
// and not kept; the file never grows past what a start reads (16 MB). The
// next start, the log writable, writes every row kept, once, in order.
TEST_F(RowsOnce, TheCountsFileKeepsItsBound)
{
    const std::string message(100000, 'M');
    WriteWholeFile(Work("LookUpError.csv"), "\"F0107P2\",\"SS07 : BUR_2\",\"" + message + "\",\"x\"\n");
    const std::string before = Row(1, "F0107P2", 5) + RowOf(2) + RowOf(3);
    WriteWholeFile(LogPath(), before);
    // Rows waiting until one more of an onset's fits, not two.
    const std::uint64_t bound = 13 << 20, onsetRow = WaitingRow("F0107P2", "2", "SS 07 ", "2025-01-01  10:00:00", message).size() + 24;
    std::vector<std::string> waiting;
    std::uint64_t bytes = 0;
    for (int n = 0; bytes + onsetRow * 2 <= bound; ++n) {
        char time[32];
        std::snprintf(time, sizeof time, "2025-01-01  10:%02d:%02d", n / 60 % 60, n % 60);
        waiting.push_back(WaitingRow("F0107P2", "2", "SS 07 ", time, message));
        bytes += waiting.back().size() + 24;
    }
    WriteWholeFile(Work(kCountsName), CountsOfTheVersionBefore(LogPath(), waiting));
    LogReadOnly(true);
    ASSERT_FALSE(HasFatalFailure());
    StartSim({{3000, 20107}, {5000, 20107}, {7000, 20107}});
    StartRun(1);
    const std::string dropped = "DiagnosticsData.csv: 1 waiting fault row dropped (the rows waiting fill "
                                "DiagnosticsData.counts to its bound of 13 MB): F0107P2 ";
    EXPECT_TRUE(WaitFor([&] { return testsupport::CountOf(Output(), dropped) == 2; }, 20000)) << Output().substr(0, 4000);
    EndRun(true);
    EXPECT_LE(SizeOf(Work(kCountsName)), 16 << 20);
    EXPECT_EQ(testsupport::CountOf(ReadWholeFile(Work(kCountsName)), "\nwaiting "), waiting.size() + 1);
    EXPECT_EQ(SizeOf(LogPath()), static_cast<long long>(before.size()));

    LogReadOnly(false);
    StartSim({});
    StartRun(2);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == waiting.size() + 2; }, 30000))
        << CountsOf("F0107P2").size();
    EndRun(false);
    std::vector<int> expected;
    for (std::size_t i = 0; i < waiting.size() + 2; ++i) expected.push_back(static_cast<int>(5 + i) % 200);
    expected.front() = 5;
    for (int& count : expected)
        if (count == 0) count = 200;
    EXPECT_EQ(CountsOf("F0107P2"), expected);
    EXPECT_EQ(Output().find("dropped"), std::string::npos) << Output().substr(0, 4000);
}

// A log that cannot be read from 3 MB on (a disk error; it still takes
// appends): the onset's count is not known, so its row waits, said once
// with the reason and the mend; no row with a guessed count. The next
// start, the log readable again, writes it with its count.
TEST_F(RowsOnce, ALogThatCannotBeReadGetsNoGuessedCount)
{
    std::string log = RowOf(1);
    for (long n = 2; log.size() < (5u << 20); ++n) log += RowOf(n);
    log += Row(1, "F0107P2", 50);
    for (long n = 2; log.size() < (8u << 20); ++n) log += RowOf(n);
    WriteWholeFile(LogPath(), log);
    StartSim({{3000, 20107}, {6000, 20107}});
    StartRun(1, false, {"CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()), "CABTEST_READ_ERROR_FROM=" + std::to_string(3 << 20)});
    const std::string line = "DiagnosticsData.csv: not read: Input/output error: fault rows wait until it can be read "
                             "(check its disk)\n";
    EXPECT_TRUE(Prints(line)) << Output();
    AwaitPopup();
    EXPECT_TRUE(WaitFor([&] { return testsupport::CountOf(ReadWholeFile(Work(kCountsName)), "\nwaiting ") == 2; }, 15000))
        << ReadWholeFile(Work(kCountsName));
    EndRun(true);
    EXPECT_EQ(SizeOf(LogPath()), static_cast<long long>(log.size())) << "a row with a guessed count";
    EXPECT_EQ(testsupport::CountOf(Output(), line), 1u) << Output();

    StartSim({});
    StartRun(2);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 3; }, 15000));
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{50, 51, 52}));
}

// Counts files of the versions before, holding rows that waited: those of
// the version before last written while the log was read name no log (its
// rows are looked for in the whole log); each row goes out once, counted
// on from the log.
struct FormerFile {
    const char* name;
    bool firstWritten;  // the first row reached the log before the display ended
};

class FormerCountsFile : public RowsOnce, public ::testing::WithParamInterface<FormerFile> {};

TEST_P(FormerCountsFile, ItsRowsAreWrittenOnce)
{
    WriteWholeFile(Work("LookUpError.csv"), std::string(kLookUp) + "\"F0110P1\",\"SS01 : MAIN\",\"Main\",\"x\"\n");
    std::string log = Row(1, "F0107P2", 16) + RowOf(2) + Row(3, "F0110P1", 7) + RowOf(4);
    const std::string first = WaitingRow("F0107P2", "2", "SS 07 ", "2025-01-02  10:00:00", "Auxiliary converter 2 out of service");
    const std::string second = WaitingRow("F0110P1", "1", "SS 01 ", "2025-01-02  10:00:05", "Main");
    if (GetParam().firstWritten) log += "\"5\"" + first.substr(3, first.size() - 6) + " 17\"\n";
    WriteWholeFile(LogPath(), log);
    WriteWholeFile(Work(kCountsName),
                   "cabdisplay diagnostics counts 1\nwaiting " + first + "\nwaiting " + second + "\nend\n");
    StartSim({});
    StartRun(1);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0110P1").size() == 2; }, 15000)) << Output();
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{16, 17}));
    EXPECT_EQ(CountsOf("F0110P1"), (std::vector<int>{7, 8}));
    EXPECT_EQ(Output().find("not used"), std::string::npos) << Output();
    EXPECT_EQ(ReadWholeFile(Work(kCountsName)).find("waiting"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Version1, FormerCountsFile,
                         ::testing::Values(FormerFile{"WhileTheLogWasRead", false},
                                           FormerFile{"OneRowWrittenAlready", true}),
                         testsupport::CaseName());

// A table saved with carriage returns alone ending its lines (a
// spreadsheet's "CSV (Macintosh)"), or with line ends mixed and a message
// cell holding line breaks: each fault gets its row with its texts.
struct TableForm {
    const char* name;
    std::string table;
};

class TableForms : public RowsOnce, public ::testing::WithParamInterface<TableForm> {};

TEST_P(TableForms, EachFaultGetsItsRow)
{
    WriteWholeFile(Work("LookUpError.csv"), GetParam().table);
    StartSim({{3000, 20107}, {6000, 10202}, {9000, 10303}});
    StartRun(1);
    for (const char* label : {"F0107P2", "F0202P1", "F0303P1"})
        ASSERT_TRUE(WaitFor([&] { return CountsOf(label).size() == 1; }, 20000)) << label << " has no row\n" << Output();
    EndRun(false);
    const std::string log = ReadWholeFile(LogPath());
    for (const char* texts : {"\" \" F0107P2\" \" 2\" \" SS 07 \" \" ", "\" Auxiliary converter 2 out of service\" \" 1\"",
                              "\" \" F0202P1\" \" 1\" \" SS 02 \" \" ", "\" Door open on the left side\" \" 1\"",
                              "\" \" F0303P1\" \" 1\" \" SS 03 \" \" ", "\" Brake pipe low\" \" 1\""})
        EXPECT_NE(log.find(texts), std::string::npos) << texts << "\n" << log;
    EXPECT_EQ(Output().find("LookUpError.csv"), std::string::npos) << Output();
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, TableForms,
    ::testing::Values(
        TableForm{"CarriageReturnsAlone",
                  "\"F0107P2\",\"SS07 : BUR_2\",\"Auxiliary converter 2 out of service\",\"x\"\r"
                  "\"F0202P1\",\"SS02 : DOOR\",\"Door open on the left side\",\"Close it\"\r"
                  "F0303P1,SS03 : BRAKE,Brake pipe low,Check\r"},
        TableForm{"MixedWithLineBreaksInACell",
                  "Label,Subsystem,Message,Detail\r\n"
                  "\"F0107P2\",\"SS07 : BUR_2\",\"Auxiliary converter 2 out of service\",\"x\"\r"
                  "F0202P1;SS02 : DOOR;\"Door open\r\non the\nleft side\";\"Close\rit\"\n"
                  "F0303P1,SS03 : BRAKE,Brake pipe low,Check"}),
    testsupport::CaseName());

// A counts file changed by hand (a count made 99, its check not made
// again): named damaged once, not used; the next onset counts on from the
// log. A waiting row added by hand after its last check is not written
// (named).
TEST_F(RowsOnce, ACountsFileChangedByHandIsNotUsed)
{
    WriteWholeFile(LogPath(), Row(1, "F0107P2", 16) + RowOf(2));
    StartSim();
    StartRun(1);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 2; }, 15000));
    EndRun(false);
    std::string counts = ReadWholeFile(Work(kCountsName));
    ASSERT_NE(counts.find("\ncount F0107P2 17\n"), std::string::npos) << counts;
    counts.replace(counts.find("\ncount F0107P2 17\n"), 18, "\ncount F0107P2 99\n");
    WriteWholeFile(Work(kCountsName), counts);
    StartSim();
    StartRun(2);
    ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 3; }, 15000));
    EndRun(false);
    EXPECT_EQ(testsupport::CountOf(Output(), "DiagnosticsData.counts: damaged, not used: the log is read whole\n"), 1u)
        << Output();
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{16, 17, 18}));

    const std::string forged = WaitingRow("F0107P2", "2", "SS 07 ", "2025-01-03  10:00:00", "Forged");
    WriteWholeFile(Work(kCountsName), ReadWholeFile(Work(kCountsName)) + "waiting " + forged + "\n");
    StartSim({});
    StartRun(3);
    EXPECT_TRUE(Prints("DiagnosticsData.csv: 1 waiting fault row dropped (DiagnosticsData.counts ends in a write cut "
                       "short): F0107P2 2025-01-03  10:00:00\n"))
        << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::Scaled(1000)));
    EndRun(false);
    EXPECT_EQ(CountsOf("F0107P2"), (std::vector<int>{16, 17, 18})) << "a row of an onset that never happened";
}

// ------------------------------------------------- the poll at a slow disk

// The poll at a slow disk (the log read at 25 MB/s, read(2) and pread(2)
// alike): while a long log is read at start with onsets whose counts a
// look back from its end settles or cannot; while a backlog of 20,001
// waiting rows goes out; while a disk full to its last byte takes no row
// with a long log. Each onset's row once with its count; the poll never
// pauses for more than 150 ms.
enum class SlowCase { LongLogRead, Backlog, FullDisk };

class RowsAtASlowDisk : public RowsOnce, public ::testing::WithParamInterface<SlowCase> {
protected:
    // A log of `bytes` of real rows, F0107P2's only row (count 16) first,
    // written a megabyte at a time, its size a whole number of pages.
    void WriteLongLog(std::uint64_t bytes)
    {
        const int fd = ::open(LogPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        std::string block = Row(1, "F0107P2", 16);
        long n = 2;
        std::uint64_t written = 0;
        while (written < bytes) {
            while (block.size() < (1u << 20)) block += RowOf(n++);
            ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
            written += block.size();
            block.clear();
        }
        // A last row as long as fills the page.
        std::string last = RowOf(n);
        const std::uint64_t page = 4096, end = written + last.size();
        const std::string pad((page - end % page) % page, 'x');
        last.insert(last.find("\" \" ", last.find("Main breaker")), pad);
        ASSERT_EQ(::write(fd, last.data(), last.size()), static_cast<ssize_t>(last.size()));
        ::fdatasync(fd);
        ::close(fd);
        ASSERT_EQ(SizeOf(LogPath()) % 4096, 0);
    }
    // The display with its log read at 25 MB/s and its syncs recorded, the
    // poll timed from mvbsim's record of the frames.
    void StartSlowRun(int run)
    {
        const int rate = (25 << 20) / testsupport::TimeFactor();
        StartRun(run, false,
                 {"CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()),
                  "CABTEST_SLOW_READ_BYTES_PER_SECOND=" + std::to_string(rate), "CABTEST_SYNC_RECORD=" + Out("syncs.txt")});
        puts_.reset(new logrun::LineClock(Out("frames.txt"), "50 01 2D", {display_, sim_, x_.pid()}, true));
        from_ = std::chrono::steady_clock::now();  // settled: the poll's pauses count from here
    }

    long LongestGap() const
    {
        logrun::LineClock::Time at{};
        long wall = 0;
        const long gap = puts_->LongestGap(from_, &at, &wall);
        logrun::LineClock::Seen first{};
        puts_->FirstFrom(from_, first);
        std::printf("longest pause of the poll %ld ms (%ld ms on the wall clock), %ld ms after its first put\n", gap,
                    wall, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(at - first.time).count()));
        return gap;
    }
    long long ReadBytes() const
    {
        std::istringstream io(testsupport::ReadPart("/proc/" + std::to_string(display_) + "/io", 0, 4096));
        std::string key;
        long long value = 0;
        while (io >> key >> value)
            if (key == "rchar:") return value;
        return -1;
    }
    // The log's syncs (each one append).
    std::size_t LogSyncs() const
    {
        return testsupport::CountOf(testsupport::ReadPart(Out("syncs.txt"), 0, 64 << 20), "fdatasync " + RealPath(LogPath()) + " ");
    }

    std::unique_ptr<logrun::LineClock> puts_;
    logrun::LineClock::Time from_;
};

TEST_P(RowsAtASlowDisk, ThePollGoesOn)
{
    const char* megabytes = std::getenv("CABTEST_FULL_DISK_LOG_MB");
    const char* secondsText = std::getenv("CABTEST_FULL_DISK_SECONDS");
    WriteWholeFile(Work("LookUpError.csv"), std::string(kLookUp) + "\"F0110P1\",\"SS01 : MAIN\",\"Main\",\"x\"\n");
    switch (GetParam()) {
    case SlowCase::LongLogRead: {
        // 200 MB: read for 8 s; F0110P1's last row near its end (a look back
        // finds it: its row goes out at once), F0107P2's only row at its
        // start (its row waits for the read).
        WriteLongLog(200ull << 20);
        ASSERT_FALSE(HasFatalFailure());
        const std::uint64_t before = static_cast<std::uint64_t>(SizeOf(LogPath()));
        const std::vector<int> frequent = CountsOf("F0110P1", before - (1 << 20));
        ASSERT_FALSE(frequent.empty());
        StartSim({{2000, 10110}, {3600, 20107}}, true);
        StartSlowRun(1);
        ASSERT_TRUE(WaitFor([&] { return CountsOf("F0110P1", before).size() == 1; }, 20000)) << Output();
        const bool beforeTheRead = CountsOf("F0107P2", before).empty();
        ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2", before).size() == 1; }, 30000))
            << FileLines() << ReadWholeFile(Work(kCountsName)) << testsupport::ReadPart(LogPath(), before, 4096);
        const long gap = LongestGap();
        EndRun(false);
        EXPECT_TRUE(beforeTheRead) << "the row waited for the read was written before the read had ended";
        EXPECT_EQ(CountsOf("F0110P1", before), (std::vector<int>{frequent.back() % 200 + 1}));
        EXPECT_EQ(CountsOf("F0107P2", before), (std::vector<int>{17}));
        EXPECT_TIME_LE(gap, testsupport::Scaled(150)) << "ms between two puts of port 301";
        break;
    }
    case SlowCase::Backlog: {
        // 20,001 rows kept in the counts file while the log took none (here
        // by a version before); the log read-only at the start, writable
        // again once the display runs: the next try writes them.
        WriteWholeFile(LogPath(), Row(1, "F0107P2", 16) + Row(2, "F0110P1", 7));
        std::vector<std::string> waiting;
        for (int n = 0; n < 20001; ++n) {
            char time[32];
            std::snprintf(time, sizeof time, "2025-01-%02d  %02d:%02d:%02d", 1 + n / 86400, n / 3600 % 24, n / 60 % 60, n % 60);
            waiting.push_back(n % 2 ? WaitingRow("F0110P1", "1", "SS 01 ", time, "Main")
                                    : WaitingRow("F0107P2", "2", "SS 07 ", time, "Auxiliary converter 2 out of service"));
        }
        WriteWholeFile(Work(kCountsName), CountsOfTheVersionBefore(LogPath(), waiting));
        LogReadOnly(true);
        ASSERT_FALSE(HasFatalFailure());
        StartSim({}, true);
        StartSlowRun(1);
        ASSERT_TRUE(Prints("DiagnosticsData.csv: not written: Read-only file system")) << FileLines();
        LogReadOnly(false);
        const auto writable = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] { return CountsOf("F0107P2").size() == 10002; }, 60000)) << CountsOf("F0107P2").size();
        std::printf("20001 rows out %ld ms after the log took rows again (tried every 5 s)\n",
                    static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - writable).count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::Scaled(1000)));  // the poll after them
        const long gap = LongestGap();
        EndRun(false);
        const std::vector<int> counts = CountsOf("F0107P2");
        for (std::size_t i = 1; i < counts.size(); ++i) ASSERT_EQ(counts[i], counts[i - 1] % 200 + 1) << i;
        EXPECT_EQ(CountsOf("F0110P1").size(), 10001u);
        EXPECT_TRUE(Prints("DiagnosticsData.csv: 20001 waiting fault rows written\n")) << FileLines();
        std::printf("20001 rows written with %zu syncs of the log\n", LogSyncs());
        // A batch is at most 1,000 rows and ends after 20 ms of building,
        // so a slow machine makes more of them: their number is the
        // machine's speed (21 on a quiet one, 45 to 52 under the sanitizer,
        // whose time factor is 4), never near one a row.
        EXPECT_LE(LogSyncs(), 20001u / 50) << "one sync a batch, not one a row";
        EXPECT_TIME_LE(LogSyncs(), static_cast<std::size_t>(testsupport::Scaled(40)))
            << "syncs: batches of 1,000 rows where 20 ms builds them";
        EXPECT_TIME_LE(gap, testsupport::Scaled(150)) << "ms between two puts of port 301";
        break;
    }
    case SlowCase::FullDisk: {
        const int size = megabytes ? std::max(8, std::atoi(megabytes)) : 40;
        const int seconds = secondsText ? std::max(10, std::atoi(secondsText)) : 20;
        WorkOnSmallFileSystem(size + 8);
        ASSERT_FALSE(HasFatalFailure());
        WriteLongLog(static_cast<std::uint64_t>(size) << 20);
        ASSERT_FALSE(HasFatalFailure());
        const long long before = SizeOf(LogPath());
        FillDisk(true);
        StartSim({{3000, 20107}}, true);
        StartSlowRun(1);
        AwaitPopup();
        std::this_thread::sleep_for(std::chrono::seconds(seconds) - (std::chrono::steady_clock::now() - from_));
        // All the display read (the log, its pictures, fonts, ...) since it started.
        const long long read = ReadBytes();
        std::printf("a %lld MB log on a disk full to its last byte: the display read %.1f MB by %d s after it settled\n",
                    before >> 20, read / 1048576.0, seconds);
        EXPECT_EQ(SizeOf(LogPath()), before);
        EXPECT_TRUE(Prints("DiagnosticsData.csv: not written: No space left on device: fault rows wait in memory only "
                           "until it takes them, a stop loses them (free room on its disk)\n"))
            << Output();
        ASSERT_EQ(0, ::remove(Work("filler").c_str()));
        EXPECT_TRUE(Prints("DiagnosticsData.csv: 1 waiting fault row written\n", 8000)) << Output();
        const long gap = LongestGap();
        EndRun(false);
        EXPECT_LE(read, before + before / 8 + (16 << 20)) << "the log read more than once";
        EXPECT_EQ(CountsOf("F0107P2", static_cast<std::uint64_t>(before)), (std::vector<int>{17}));
        EXPECT_EQ(testsupport::CountOf(Output(), "DiagnosticsData.csv: not written"), 1u) << Output();
        EXPECT_TIME_LE(gap, testsupport::Scaled(150)) << "ms between two puts of port 301";
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(SlowDisk, RowsAtASlowDisk,
                         ::testing::Values(SlowCase::LongLogRead, SlowCase::Backlog, SlowCase::FullDisk),
                         [](const auto& info) {
                             return info.param == SlowCase::LongLogRead ? "WhileALongLogIsRead"
                                    : info.param == SlowCase::Backlog ? "WhileABacklogGoesOut"
                                                                      : "WithAFullDisk";
                         });

}  // namespace
