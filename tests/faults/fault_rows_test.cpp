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

#include "LogRun.h"
#include "ProgramSupport.h"
#include "TestSupport.h"
#include "WindowPictures.h"

namespace {

using namespace logrun;
using testsupport::WaitFor;
using testsupport::WriteWholeFile;

// The last line of a file (of a few hundred bytes at most).
std::string LastLine(const std::string& path)
{
    const long long size = SizeOf(path);
    const std::string tail = testsupport::ReadPart(path, static_cast<std::uint64_t>(std::max(0LL, size - 400)), 400);
    const std::string::size_type start = tail.rfind('\n', tail.size() >= 2 ? tail.size() - 2 : 0);
    return tail.substr(start == std::string::npos ? 0 : start + 1);
}

class FaultRows : public logrun::LogRun {
protected:
    // mvbsim with the fault F0107P2 from 3 s after the display's first poll
    // (stretched like the deadlines: the window is up before).
    void StartSim()
    {
        const std::string at = std::to_string(testsupport::Scaled(3000));
        StartSimWith("0 port 300 0 0x8000\n" + at + " port 1010 4 0x100\n" + at + " port 1804 0 20107\n");
    }

    // The display, its log read at 40 MB a second (10 s for the log;
    // slower as the deadlines are stretched, so that the read still runs
    // when the fault comes).
    void StartDisplay()
    {
        StartDisplayWith({"CABTEST_SLOW_READ_FILE=" + RealPath(LogPath()),
                          "CABTEST_SLOW_READ_BYTES_PER_SECOND=" +
                              std::to_string((40 << 20) / testsupport::TimeFactor())});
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
