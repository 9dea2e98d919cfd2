// The whole program: a fault onset's row is on the disk at once, with its
// exact count, whatever the log's length and however the display ends.
// cabdisplay on an X server of its own against mvbsim, a log of 400 MB that
// the display's counts file does not describe (written by the test), read
// by the display at its start; the file shim preloaded into the display
// reads it slowly (a log out of the page cache), so that the onset comes
// while it is read. The display is killed 1 s after the pop-up shows, or
// its window is closed 0.5 s after: the row is in the log with the count
// that follows the fault's last whole row, the log's last row torn.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ProgramSupport.h"
#include "TestSupport.h"
#include "WindowPictures.h"

namespace {

using testsupport::WaitFor;
using testsupport::WriteWholeFile;

const char kWheels[] = "BOGIE1WHEELDIAMval1=1050\nBOGIE2WHEELDIAMval2=1050\nBOGIE3WHEELDIAMval3=1050\n"
                       "BOGIE4WHEELDIAMval4=1050\nBOGIE5WHEELDIAMval5=1050\nBOGIE6WHEELDIAMval6=1050\n";
const char kSpeed[] = "ActualSpeedVal=0.600000";
const char kLookUp[] =
    "\"F0107P2\",\"SS07 : BUR_2\",\"Auxiliary converter 2 out of service\",\"BUR 2 output over-current.\"\n";

// Row n as the display writes them, for one of 30 faults of priority 1.
std::string Row(long n, const std::string& label, long count)
{
    return "\"" + std::to_string(n % 30000) + "\" \" " + label + "\" \" 1\" \" SS 01 \" \" 2025-03-0" +
           std::to_string(1 + n % 9) + "  10:" + std::to_string(10 + n % 50) + ":00\" \" Main breaker tripped " +
           std::to_string(n) + "\" \" " + std::to_string(count) + "\"\n";
}

std::string RowOf(long n) { return Row(n, "F01" + std::to_string(10 + n % 30) + "P1", n % 200 + 1); }

long long SizeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The last line of a file (of a few hundred bytes at most).
std::string LastLine(const std::string& path)
{
    const long long size = SizeOf(path);
    const std::string tail = testsupport::ReadPart(path, static_cast<std::uint64_t>(std::max(0LL, size - 400)), 400);
    const std::string::size_type start = tail.rfind('\n', tail.size() >= 2 ? tail.size() - 2 : 0);
    return tail.substr(start == std::string::npos ? 0 : start + 1);
}

class FaultRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Start()) << "no X server";
        work_ = dir_.path() + "/work";
        ::mkdir(work_.c_str(), 0755);
        ::mkdir(Work("media").c_str(), 0755);
        WriteWholeFile(Work("wheeldiameteroutput.txt"), kWheels);
        WriteWholeFile(Work("ActualSpeedVal.txt"), kSpeed);
        WriteWholeFile(Work("LookUpError.csv"), kLookUp);
        ASSERT_TRUE(testsupport::CopyFolder(CABDISPLAY_IMAGE_DIR, Work("Images")));
    }
    void TearDown() override
    {
        testsupport::StopProgram(display_);
        testsupport::StopProgram(sim_);
        if (keypad_ >= 0) ::close(keypad_);
    }
    std::string Out(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string Work(const std::string& name) const { return work_ + "/" + name; }
    std::string LogPath() const { return Work("DiagnosticsData.csv"); }

    // A log of real rows, about `bytes` long, a megabyte at a time, then
    // `tail`.
    void WriteLog(std::uint64_t bytes, const std::string& tail)
    {
        std::string block;
        long perBlock = 0;
        while (block.size() < (1u << 20)) block += RowOf(++perBlock);
        const int fd = ::open(LogPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        for (std::uint64_t written = 0; written + block.size() <= bytes; written += block.size()) {
            ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
            if ((written >> 20) % 16 == 15) ::fdatasync(fd);  // never hundreds of megabytes unwritten
        }
        ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
        ::fdatasync(fd);
        ::close(fd);
    }

    // mvbsim with the fault F0107P2 from 3 s after the display's first poll
    // (stretched like the deadlines: the window is up before).
    void StartSim()
    {
        const std::string at = std::to_string(testsupport::Scaled(3000));
        WriteWholeFile(Out("scenario.scn"),
                       "0 port 300 0 0x8000\n" + at + " port 1010 4 0x100\n" + at + " port 1804 0 20107\n");
        sim_ = testsupport::StartProgram({MVBSIM_BIN, "--socket", Out("sim.sock"), "--log", Out("port301.log"),
                                          "--scenario", Out("scenario.scn")},
                                         {}, Out("mvbsim.out"), dir_.path());
        ASSERT_TRUE(WaitFor([this] { return testsupport::ReadPart(Out("mvbsim.out"), 0, 1 << 16).find("listening") !=
                                            std::string::npos; },
                            5000));
    }

    // The display, its log read at 40 MB a second (10 s for the log;
    // slower as the deadlines are stretched, so that the read still runs
    // when the fault comes).
    void StartDisplay()
    {
        keypad_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(keypad_, 0);
        ASSERT_EQ(0, ::grantpt(keypad_));
        ASSERT_EQ(0, ::unlockpt(keypad_));
        char* real = ::realpath(LogPath().c_str(), nullptr);
        const std::string log = real ? real : LogPath();
        std::free(real);
        const char* asan = std::getenv("ASAN_OPTIONS");
        display_ = testsupport::StartProgram(
            {CABDISPLAY_BIN},
            {"CABDISPLAY_MVB=sim:" + Out("sim.sock"), std::string("CABDISPLAY_KEYPAD=") + ::ptsname(keypad_),
             "CABDISPLAY_MEDIA=" + Work("media"), "G_DEBUG=fatal-criticals", std::string("LD_PRELOAD=") + FILE_SHIM,
             "CABTEST_SLOW_READ_FILE=" + log, "CABTEST_SLOW_READ_BYTES_PER_SECOND=" + std::to_string((40 << 20) / testsupport::TimeFactor()),
             std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"},
            Out("cabdisplay.out"), work_);
        keys_.reset(new testsupport::ScreenKeys(display_, keypad_, Out("cabdisplay.out")));
    }

    // The display up on its main screen, then the fault's pop-up: the time
    // it showed.
    std::chrono::steady_clock::time_point PopupShown()
    {
        EXPECT_TRUE(keys_->Settle());
        EXPECT_TRUE(keys_->AwaitAnotherScreen(15000)) << "the fault pop-up did not come";
        return std::chrono::steady_clock::now();
    }

    std::string Output() const { return testsupport::ReadPart(Out("cabdisplay.out"), 0, 1 << 20); }

    testsupport::TempWorkDir dir_;
    testsupport::PrivateXServer x_;
    std::string work_;
    pid_t sim_ = -1, display_ = -1;
    int keypad_ = -1;
    std::unique_ptr<testsupport::ScreenKeys> keys_;
};

// A 400 MB log whose last rows hold the fault's last count, then a row torn
// by a power cut; an onset 3 s after the start, while the display still
// reads the log: killed 1 s after the pop-up, the log holds the onset's row
// with the next count; a second start (the counts file removed: the log is
// read again) whose window is closed 0.5 s after the pop-up ends as the
// display ends, its row on the disk too.
TEST_F(FaultRows, AnOnsetsRowIsOnTheDiskWhenTheDisplayEndsRightAfterThePopup)
{
    const std::string torn = "\"99\" \" F0107P2\" \" 2\" \" SS 07 \" \" 2025-03-01  10:";
    std::string tail = Row(900001, "F0107P2", 57);
    for (long n = 900002; n <= 900100; ++n) tail += RowOf(n);
    WriteLog(400ull << 20, tail + torn);
    ASSERT_FALSE(HasFailure());

    struct End {
        const char* name;
        long afterMs;
        int count;
    };
    for (const End& end : {End{"killed", 1000, 58}, End{"window closed", 500, 59}}) {
        SCOPED_TRACE(end.name);
        ::remove(Work("DiagnosticsData.counts").c_str());
        const long long before = SizeOf(LogPath());
        StartSim();
        StartDisplay();
        const auto shown = PopupShown();
        ASSERT_FALSE(HasFailure());
        std::this_thread::sleep_for(std::chrono::milliseconds(end.afterMs) - (std::chrono::steady_clock::now() - shown));
        // The log was still being read: the counts file holds no counts yet.
        const std::string counts = testsupport::ReadPart(Work("DiagnosticsData.counts"), 0, 1 << 20);
        EXPECT_EQ(counts.find("\nlog "), std::string::npos) << "the read of the log had ended: " << counts;
        int status = -1;
        if (end.count == 58) {
            ::kill(display_, SIGKILL);
            ::waitpid(display_, &status, 0);
        } else {
            ASSERT_TRUE(testsupport::CloseWindow(display_));
            ASSERT_TRUE(WaitFor([&] { return ::waitpid(display_, &status, WNOHANG) == display_; }, 10000))
                << "the display did not end";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        display_ = -1;
        ::close(keypad_);
        keypad_ = -1;
        testsupport::StopProgram(sim_);
        sim_ = -1;
        ::remove(Out("sim.sock").c_str());
        std::printf("%s %ld ms after the pop-up\n", end.name, end.afterMs);
        ASSERT_GT(SizeOf(LogPath()), before) << "no row for the onset";
        const std::string row = LastLine(LogPath());
        EXPECT_EQ(row.substr(0, 4), "\"1\" ") << row;
        EXPECT_NE(row.find("\" \" F0107P2\" \" 2\" \" SS 07 \" \" "), std::string::npos) << row;
        EXPECT_EQ(row.substr(row.size() - 6), "\" " + std::to_string(end.count) + "\"\n") << row;
        const std::string output = Output();
        for (const char* bad : {"CRITICAL", "Aborted", "runtime error", "Sanitizer", "ERROR IN OPENING FILE"}) {
            const std::string::size_type at = output.find(bad);
            EXPECT_EQ(at, std::string::npos) << bad << ":\n" << output.substr(at == std::string::npos ? 0 : at, 6000);
        }
    }
}

}  // namespace
