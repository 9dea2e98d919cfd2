// The whole program on a cab whose wall clock is wrong: cabdisplay against
// mvbsim with a preloaded shim that moves the clock the program sees a day
// back (a clock never set, behind the pictures' change times) or a day
// ahead, while the kernel stamps the files by the true time, and notes each
// open of a picture. The displays run side by side with the clock a day
// back, right and a day ahead, a wheel-slip lamp on the main screen going
// on and off five times a second, and three pictures of the main screen
// damaged (a PNG cut in its data, a JPEG cut in its data, an empty PNG).
// In each run every picture is read as often as in the others (once for
// each size it is shown at), nothing is read again while the lamp goes on
// and off, each damaged picture is named missing once, and no critical comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ProgramSupport.h"
#include "TestSupport.h"

namespace {

using testsupport::Scaled;
using testsupport::WriteWholeFile;

constexpr long kDay = 86400;

// Files the tests look at are read up to this many bytes: far more than a
// program's output, its records or a settings file hold.
constexpr std::size_t kReadLimit = 64 << 20;

// At most `size` bytes of a file from `offset` ("" when it cannot be read).
std::string ReadPart(const std::string& path, std::uint64_t offset = 0, std::size_t size = kReadLimit)
{
    return testsupport::ReadPart(path, offset, size);
}

// The damaged pictures: the first bytes up to the middle of their picture
// data, or none.
struct Damage {
    const char* picture;
    const char* dataMark;  // null: an empty file
};

const Damage kDamaged[] = {
    {"CircularGauge.png", "IDAT"},
    {"Panto1Down.jpg", "\xFF\xDA"},
    {"BatteryIcon.png", nullptr},
};

std::string Damaged(const std::string& whole, const Damage& damage)
{
    if (!damage.dataMark) return "";
    const std::size_t data = whole.find(damage.dataMark);
    if (data == std::string::npos) {
        ADD_FAILURE() << damage.picture << " holds no picture data";
        return "";
    }
    return whole.substr(0, data + (whole.size() - data) / 2);
}

// The wheel-slip lamp (port 101 word 14 bit 9) on and off every 200 ms.
std::string Scenario()
{
    std::ostringstream scenario;
    for (int ms = 0; ms < 300000; ms += 100)
        scenario << ms << " port 101 14 " << (ms % 200 == 0 ? "0x200" : "0") << "\n";
    return scenario.str();
}

// How often each picture was opened, from the shim's notes.
std::map<std::string, int> CountOpens(const std::string& notes)
{
    std::map<std::string, int> opens;
    std::istringstream lines(notes);
    std::string line;
    while (std::getline(lines, line))
        ++opens[line];
    return opens;
}

int Total(const std::map<std::string, int>& opens)
{
    int total = 0;
    for (const auto& picture : opens)
        total += picture.second;
    return total;
}

// One display with its clock moved by `shift` seconds, in a folder of its own.
class ShiftedRun {
public:
    explicit ShiftedRun(long shift) : shift_(shift)
    {
        ::mkdir(Work("").c_str(), 0755);
        ::mkdir(Work("media").c_str(), 0755);
        if (!testsupport::CopyFolder(CABDISPLAY_IMAGE_DIR, Work("Images")))
            ADD_FAILURE() << "pictures not copied";
        for (const Damage& damage : kDamaged) {
            const std::string path = Work("Images/") + damage.picture;
            WriteWholeFile(path, Damaged(ReadPart(path), damage));
        }
    }
    ~ShiftedRun()
    {
        Stop();
        if (keypad_ >= 0) ::close(keypad_);
    }
    ShiftedRun(const ShiftedRun&) = delete;
    ShiftedRun& operator=(const ShiftedRun&) = delete;

    std::string Work(const std::string& name) const { return dir_.path() + "/work/" + name; }
    std::string Out(const std::string& name) const { return dir_.path() + "/" + name; }
    long shift() const { return shift_; }

    bool Start()
    {
        WriteWholeFile(Out("scenario.scn"), Scenario());
        sim_ = testsupport::StartProgram({MVBSIM_BIN, "--socket", Out("sim.sock"), "--log", Out("port301.log"),
                                          "--scenario", Out("scenario.scn")},
                                         {}, Out("mvbsim.out"), dir_.path());
        if (!testsupport::WaitFor(
                [this] { return ReadPart(Out("mvbsim.out")).find("listening") != std::string::npos; }, 5000))
            return false;
        keypad_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (keypad_ < 0 || ::grantpt(keypad_) != 0 || ::unlockpt(keypad_) != 0)
            return false;
        const char* asan = std::getenv("ASAN_OPTIONS");
        display_ = testsupport::StartProgram(
            {CABDISPLAY_BIN},
            {"CABDISPLAY_MVB=sim:" + Out("sim.sock"), std::string("CABDISPLAY_KEYPAD=") + ::ptsname(keypad_),
             "CABDISPLAY_MEDIA=" + Work("media"), "G_DEBUG=fatal-criticals",
             std::string("LD_PRELOAD=") + CLOCK_SHIFT_PRELOAD, "CABDISPLAY_TEST_CLOCK_SHIFT=" + std::to_string(shift_),
             "CABDISPLAY_TEST_OPEN_LOG=" + Out("opens.txt"),
             // The shim comes before the sanitizers' runtime in the program.
             std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"},
            Out("cabdisplay.out"), Work(""));
        return display_ > 0;
    }

    bool WindowUp() const { return testsupport::WindowSize(display_) == "800x600"; }
    bool Running() { return display_ > 0 && ::waitpid(display_, &status_, WNOHANG) == 0; }
    std::map<std::string, int> Opens() const { return CountOpens(ReadPart(Out("opens.txt"))); }
    std::string Output() const { return ReadPart(Out("cabdisplay.out")); }

    void Stop()
    {
        testsupport::StopProgram(display_);
        display_ = -1;
        testsupport::StopProgram(sim_);
        sim_ = -1;
    }

private:
    long shift_;
    testsupport::TempWorkDir dir_;
    pid_t sim_ = -1, display_ = -1;
    int keypad_ = -1, status_ = 0;
};

std::string Named(long shift)
{
    return shift < 0 ? "a day back" : shift > 0 ? "a day ahead" : "right";
}

TEST(ClockWrong, EachPictureIsReadOnceWhateverTheClockSays)
{
    std::vector<std::unique_ptr<ShiftedRun>> runs;
    for (long shift : {-kDay, 0L, kDay})
        runs.emplace_back(new ShiftedRun(shift));
    for (auto& run : runs)
        ASSERT_TRUE(run->Start()) << Named(run->shift());
    for (auto& run : runs)
        ASSERT_TRUE(testsupport::WaitFor([&run] { return run->WindowUp(); }, 20000))
            << "the window did not come up, the clock " << Named(run->shift()) << "\n"
            << run->Output().substr(0, 3000);

    // The start-up's reads are over once no picture has been read for a
    // second (the lamp goes on and off meanwhile).
    std::map<ShiftedRun*, std::pair<int, int>> quiet;  // opens seen, polls since they last grew
    testsupport::WaitFor([&] {
        bool all = true;
        for (auto& run : runs) {
            auto& seen = quiet[run.get()];
            const int now = Total(run->Opens());
            seen.second = now == seen.first ? seen.second + 1 : 0;
            seen.first = now;
            all = all && seen.second >= 20;
        }
        return all;
    }, 20000);
    std::map<ShiftedRun*, std::map<std::string, int>> started;
    for (auto& run : runs)
        started[run.get()] = run->Opens();
    ::sleep(5);  // 25 times on and off
    for (auto& run : runs) {
        EXPECT_TRUE(run->Running()) << Named(run->shift());
        run->Stop();
    }

    const std::map<std::string, int> right = runs[1]->Opens();
    for (auto& run : runs) {
        SCOPED_TRACE("the clock " + Named(run->shift()));
        const std::map<std::string, int> opens = run->Opens();
        std::printf("the clock %-11s: %3d opens of %2zu pictures at start, %3d in the next 5 s\n",
                    Named(run->shift()).c_str(), Total(started[run.get()]), opens.size(),
                    Total(opens) - Total(started[run.get()]));
        EXPECT_EQ(Total(opens), Total(started[run.get()])) << "pictures read again while the lamp went on and off";
        std::string differs;
        for (const auto& picture : opens)
            if (right.count(picture.first) == 0 || right.at(picture.first) != picture.second)
                differs += "\n" + picture.first + ": " + std::to_string(picture.second) + " opens, with the clock right " +
                           std::to_string(right.count(picture.first) ? right.at(picture.first) : 0);
        EXPECT_EQ(opens.size(), right.size());
        EXPECT_EQ(differs, "") << "each picture read as often as with the clock right";
        const std::string output = run->Output();
        for (const Damage& damage : kDamaged)
            EXPECT_EQ(testsupport::CountOf(output, std::string("Picture missing: ./Images/") + damage.picture + "\n"),
                      1u)
                << damage.picture;
        for (const char* bad : {"CRITICAL", "Aborted", "runtime error", "Sanitizer"})
            EXPECT_EQ(output.find(bad), std::string::npos) << bad << "\n" << output.substr(0, 3000);
    }
    EXPECT_GT(right.size(), 40u) << "the pictures of the main screen and its neighbours";
}

}  // namespace
