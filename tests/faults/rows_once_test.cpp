// The whole program: each fault onset has exactly one row in the log,
// whatever the disk, the counts file or the look-up table's form.
// cabdisplay on an X server of its own against mvbsim, which raises fault
// F0107P2 (code 20107) 3 s after the display's first poll in each run; the
// file shim preloaded into the display reads the log slowly where a run
// must find the log's read still going at the onset (its row then waits in
// the counts file). Full disks, folders that take no new file and logs that
// take no row are mounted in a mount name space of the test's own.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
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

#include "LogRun.h"
#include "ProgramSupport.h"
#include "TestSupport.h"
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

    // mvbsim raising each fault in turn.
    void StartSim(const std::vector<Onset>& onsets = {{3000, 20107}})
    {
        std::string scenario = "0 port 300 0 0x8000\n0 port 1010 4 0x100\n";
        for (const Onset& onset : onsets) {
            scenario += std::to_string(testsupport::Scaled(onset.at)) + " port 1804 0 " +
                        std::to_string(onset.code) + "\n";
            scenario += std::to_string(testsupport::Scaled(onset.at + 1500)) + " port 1804 0 0\n";
        }
        StartSimWith(scenario);
    }

    // Run `run` of the display: its output in run<n>.out; with the log read
    // at 1 MB a second (a log out of the page cache), or as the disk goes.
    void StartRun(int run, bool slowRead = false)
    {
        output_ = "run" + std::to_string(run) + ".out";
        std::vector<std::string> shim;
        if (slowRead)
            shim = {"CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()),
                    "CABTEST_SLOW_READ_BYTES_PER_SECOND=" + std::to_string((1 << 20) / testsupport::TimeFactor())};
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
    // small file system there, holding the same files (the pictures stay
    // outside, linked).
    void WorkOnSmallFileSystem()
    {
        const std::string refused = testsupport::EnterMountNamespace();
        ASSERT_EQ("", refused) << "a full disk needs a small file system of the test's own, in a mount name "
                                  "space that the kernel does not give this user here";
        ASSERT_EQ(0, ::rename(Work("Images").c_str(), Out("Images").c_str()));
        std::vector<std::pair<std::string, std::string>> kept;
        for (const char* name : {"wheeldiameteroutput.txt", "ActualSpeedVal.txt", "LookUpError.csv"})
            kept.emplace_back(name, ReadWholeFile(Work(name)));
        ASSERT_EQ(0, ::mount("cabrows", work_.c_str(), "tmpfs", 0, "size=16m")) << std::strerror(errno);
        mounts_.push_back(work_);
        for (const auto& file : kept) WriteWholeFile(Work(file.first), file.second);
        ::mkdir(Work("media").c_str(), 0755);
        ASSERT_EQ(0, ::symlink(Out("Images").c_str(), Work("Images").c_str()));
    }
    // The disk full to the last page (the log's last page keeps its room).
    void FillDisk()
    {
        std::ofstream filler(Work("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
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
// last page keeping room for a few rows); at every other start without it
// the counts file is gone, so that the log (6 MB, read at 2 MB a second) is
// still being read at the onsets. Each start raises a rare fault (a label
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
    int full = 0, kills = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("start " + std::to_string(cycle + 1));
        const bool diskFull = cycle % 3 == 2;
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
        StartDisplayWith({"TZ=UTC0", "CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()),
                          "CABTEST_SLOW_READ_BYTES_PER_SECOND=" + std::to_string((2 << 20) / testsupport::TimeFactor())},
                         output_);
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
    std::printf("kill cycle: %d kills (%d with a full disk), %zu onsets raised, %d pop-ups seen, %d rows of them, "
                "%ld whole rows, no torn row\n",
                kills, full, onsets.size(), seen, rowsOfOnsets, wholeRows);
}

}  // namespace
