// What the whole-program runs with a long diagnostics log share: cabdisplay
// on an X server of its own against mvbsim, a pseudo-terminal keypad, a
// working directory with its settings files, fault table and pictures, and
// a log of real rows written by the test (removed with its folder). The
// tests' library (file_shim.cpp) is preloaded into the display.
#ifndef CABDISPLAY_TESTS_LOGRUN_H
#define CABDISPLAY_TESTS_LOGRUN_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ProgramSupport.h"
#include "TestSupport.h"
#include "WindowPictures.h"

namespace logrun {

const char kWheels[] = "BOGIE1WHEELDIAMval1=1050\nBOGIE2WHEELDIAMval2=1050\nBOGIE3WHEELDIAMval3=1050\n"
                       "BOGIE4WHEELDIAMval4=1050\nBOGIE5WHEELDIAMval5=1050\nBOGIE6WHEELDIAMval6=1050\n";
const char kSpeed[] = "ActualSpeedVal=0.600000";
const char kLookUp[] =
    "\"F0107P2\",\"SS07 : BUR_2\",\"Auxiliary converter 2 out of service\",\"BUR 2 output over-current.\"\n";
const std::string kLogName = "DiagnosticsData.csv";

// Row n as the display writes them, for one of 30 faults of priority 1.
inline std::string Row(long n, const std::string& label, long count)
{
    return "\"" + std::to_string(n % 30000) + "\" \" " + label + "\" \" 1\" \" SS 01 \" \" 2025-03-0" +
           std::to_string(1 + n % 9) + "  10:" + std::to_string(10 + n % 50) + ":00\" \" Main breaker tripped " +
           std::to_string(n) + "\" \" " + std::to_string(count) + "\"\n";
}

inline std::string RowOf(long n) { return Row(n, "F01" + std::to_string(10 + n % 30) + "P1", n % 200 + 1); }

// The file's size; -1 when there is none.
inline long long SizeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

inline std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string result = real ? real : path;
    std::free(real);
    return result;
}

class LogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Start()) << "no X server";
        work_ = dir_.path() + "/work";
        ::mkdir(work_.c_str(), 0755);
        ::mkdir(Work("media").c_str(), 0755);
        testsupport::WriteWholeFile(Work("wheeldiameteroutput.txt"), kWheels);
        testsupport::WriteWholeFile(Work("ActualSpeedVal.txt"), kSpeed);
        testsupport::WriteWholeFile(Work("LookUpError.csv"), kLookUp);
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
    std::string LogPath() const { return Work(kLogName); }

    // A log of real rows, about `bytes` long, written a megabyte at a time
    // and on the disk as it goes (the tests beside this one never wait behind
    // hundreds of megabytes of its unwritten pages); `tail` goes last. The
    // number of rows.
    long WriteLog(std::uint64_t bytes, const std::string& tail = "", long tailRows = 0)
    {
        std::string block;
        long perBlock = 0;
        while (block.size() < (1u << 20)) block += RowOf(++perBlock);
        const int fd = ::open(LogPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        long rows = 0;
        for (std::uint64_t written = 0; written + block.size() <= bytes; written += block.size()) {
            EXPECT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
            rows += perBlock;
            if (rows % (16 * perBlock) == 0) ::fdatasync(fd);
        }
        EXPECT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
        ::fdatasync(fd);
        ::close(fd);
        return rows + tailRows;
    }

    // mvbsim playing `scenario` behind the display's socket, port 301's puts
    // in port301.log, with `more` of its options; back once it listens.
    void StartSimWith(const std::string& scenario, const std::vector<std::string>& more = {})
    {
        testsupport::WriteWholeFile(Out("scenario.scn"), scenario);
        ::remove(Out("sim.sock").c_str());
        std::vector<std::string> command = {MVBSIM_BIN, "--socket", Out("sim.sock"), "--log", Out("port301.log"),
                                            "--scenario", Out("scenario.scn")};
        command.insert(command.end(), more.begin(), more.end());
        sim_ = testsupport::StartProgram(command, {}, Out("mvbsim.out"), dir_.path());
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return testsupport::ReadPart(Out("mvbsim.out"), 0, 1 << 16).find("listening") != std::string::npos; },
            5000));
    }

    // The display against mvbsim's socket, its keypad a new pseudo-terminal,
    // the tests' library preloaded with its settings in `shim`, its
    // standard output in `output` (beside the working directory).
    void StartDisplayWith(const std::vector<std::string>& shim, const std::string& output = "cabdisplay.out")
    {
        keypad_ = testsupport::OpenKeypadTerminal();
        ASSERT_GE(keypad_, 0);
        std::vector<std::string> env = {"CABDISPLAY_MVB=sim:" + Out("sim.sock"),
                                        std::string("CABDISPLAY_KEYPAD=") + ::ptsname(keypad_),
                                        "CABDISPLAY_MEDIA=" + Work("media"), "G_DEBUG=fatal-criticals",
                                        std::string("LD_PRELOAD=") + FILE_SHIM};
        // A sanitized display would refuse a library loaded before its runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                      "verify_asan_link_order=0");
        env.insert(env.end(), shim.begin(), shim.end());
        display_ = testsupport::StartProgram({CABDISPLAY_BIN}, env, Out(output), work_);
        keys_.reset(new testsupport::ScreenKeys(display_, keypad_, Out(output)));
    }

    testsupport::TempWorkDir dir_;
    testsupport::PrivateXServer x_;
    std::string work_;
    pid_t sim_ = -1, display_ = -1;
    int keypad_ = -1;
    std::unique_ptr<testsupport::ScreenKeys> keys_;
};

}  // namespace logrun

#endif
