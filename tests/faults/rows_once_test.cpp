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
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        WriteWholeFile(Out("scenario.scn"), scenario);
        ::remove(Out("sim.sock").c_str());
        sim_ = testsupport::StartProgram({MVBSIM_BIN, "--socket", Out("sim.sock"), "--log", Out("port301.log"),
                                          "--scenario", Out("scenario.scn")},
                                         {}, Out("mvbsim.out"), dir_.path());
        ASSERT_TRUE(WaitFor([this] { return testsupport::ReadPart(Out("mvbsim.out"), 0, 1 << 16).find("listening") !=
                                            std::string::npos; },
                            5000));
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
        ASSERT_EQ(0, ::mount(work_.c_str(), work_.c_str(), nullptr, MS_BIND, nullptr)) << std::strerror(errno);
        mounts_.push_back(work_);
        ASSERT_EQ(0, ::mount(nullptr, work_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr))
            << std::strerror(errno);
        // The log's own mount, made from the read-only one, writable again.
        ASSERT_EQ(0, ::mount(LogPath().c_str(), LogPath().c_str(), nullptr, MS_BIND, nullptr)) << std::strerror(errno);
        mounts_.push_back(LogPath());
        ASSERT_EQ(0, ::mount(nullptr, LogPath().c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr)) << std::strerror(errno);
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
        if (mounts_.empty()) {
            const std::string refused = testsupport::EnterMountNamespace();
            ASSERT_EQ("", refused) << "a read-only log needs a mount name space of the test's own";
            ASSERT_EQ(0, ::mount(LogPath().c_str(), LogPath().c_str(), nullptr, MS_BIND, nullptr))
                << std::strerror(errno);
            mounts_.push_back(LogPath());
        }
        ASSERT_EQ(0, ::mount(nullptr, LogPath().c_str(), nullptr,
                             MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0), nullptr))
            << std::strerror(errno);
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

}  // namespace
