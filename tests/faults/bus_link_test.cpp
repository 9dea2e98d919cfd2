// The bus link and the keypad line through device faults, the whole program:
// cabdisplay on an X server of its own against mvbsim, with a
// pseudo-terminal keypad. After a device that took no bytes or answered
// later than a transfer's time-out is healthy again, every buffer holds its
// own port's data; a slow device has every port read, never holds the main
// loop more than 100 ms and loses no key of a burst; a closed link is
// opened again, a dead one costs no processor time; every key byte counts; a
// keypad line that goes away is found again; and without a named bus the
// program does not start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BusLinkRun.h"
#include "ProgramSupport.h"
#include "PortTable.h"
#include "TestSupport.h"
#include "TimeBound.h"
#include "WindowPictures.h"

namespace {

using namespace buslink;
using testsupport::Scaled;
using testsupport::WaitFor;

// --- the reply stream back in step ---

struct Recovery {
    const char* name;
    const char* faultOn;   // scenario lines, after "<ms> "
    const char* faultOff;
};

class RecoveryRun : public BusLinkRun, public ::testing::WithParamInterface<Recovery> {};

// On the inching screen with inching allowed, then not allowed; the device
// fails for 5 s (far longer than a reply is waited for) and is healthy again; until inching is allowed once more the
// request never goes out and the wheel-diameter file is never rewritten, and
// once it is allowed, and port 300 brings new diameters, both follow.
TEST_P(RecoveryRun, EveryBufferHoldsItsOwnPortAfterTheDeviceIsHealthyAgain)
{
    const Recovery& recovery = GetParam();
    // Healthy again, the device is tried within a retry interval (5 s) and
    // its 6 s late replies have all come within 6 s.
    const unsigned long inchingOff = Scaled(4000), faultOn = inchingOff + 1000, faultOff = faultOn + 5000,
                        inchingOn = faultOff + 7000 + Scaled(1000);
    StartSim(InchingScenario(inchingOff,
                             std::to_string(faultOn) + " " + recovery.faultOn + "\n" + std::to_string(faultOff) + " " +
                                 recovery.faultOff + "\n",
                             inchingOn));
    StartDisplayOnSim();
    InchingUntilAllowedAgain(inchingOff, inchingOn);
    if (HasFatalFailure())
        return;
    EXPECT_NE(std::string::npos, DisplaySaid().find("MVB reply stream out of step")) << "the fault was seen";
    EXPECT_NE(std::string::npos, DisplaySaid().find("MVB reply stream in step again")) << Tail(DisplaySaid());

    ExpectTheBusFollowedAgain(recovery.name, inchingOn);
}

const Recovery kRecoveries[] = {
    {"NeverTakesThenHealthy", "fault never-takes", "fault none"},
    {"SixSecondsLateThenHealthy", "delay 6000", "delay 0"},
};

INSTANTIATE_TEST_SUITE_P(Device, RecoveryRun, ::testing::ValuesIn(kRecoveries), testsupport::CaseName());

// --- a slow device ---

// Each command answered 5 ms late: a poll reads as far as its budget goes
// (port 301's ports every poll, then the list), the next one writes port
// 301 and goes on, so every port is read within 6 s and the fault code
// comes in time.
TEST_F(BusLinkRun, DeviceAnsweringEachCommandFiveMsLateHasEveryPortRead)
{
    const unsigned long faultAt = 2000;
    StartSim(std::to_string(faultAt) + " port 1804 0 20107\n",
             {"--reply-delay", "5", "--frames", Out("frames.txt"), "--frames-times"});
    StartDisplayOnSim();
    WaitForScenarioStart();
    WaitForWindow();
    // Port 301 goes out every poll: the longest time without one.
    std::size_t writes = 0;
    Clock::time_point lastWrite = Clock::now();
    long longestGapMs = 0;
    bool logged = false;
    long faultAfterMs = -1;
    while (Clock::now() < AtScenario(faultAt + Scaled(5000))) {
        const std::size_t now = testsupport::CountOf(Frames(), "50 01 2D");
        if (now > writes) {
            if (writes > 0)
                longestGapMs = std::max<long>(longestGapMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 Clock::now() - lastWrite).count());
            writes = now;
            lastWrite = Clock::now();
        }
        if (!logged && Read(Work("DiagnosticsData.csv")).find("F0107P2") != std::string::npos) {
            logged = true;
            faultAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - AtScenario(faultAt))
                               .count();
        }
        Sleep(20);
    }
    std::printf("port 301 at most %ld ms apart; fault pop-up %ld ms after the fault code\n", longestGapMs,
                faultAfterMs);
    EXPECT_TRUE(logged) << "the fault pop-up of port 1804 (its log row)";
    EXPECT_TIME_LE(faultAfterMs, Scaled(3000)) << "the fault pop-up";
    EXPECT_TIME_LE(longestGapMs, Scaled(1000)) << "port 301 missed";
    EXPECT_GT(writes, 5u);
    EXPECT_EQ(std::string::npos, DisplaySaid().find("TIMEOUT")) << "no poll failed";

    // Every polled port is read within 5 s all along: from the first poll,
    // between two reads of it, and up to the last poll.
    const std::vector<Poll> polls = Polls(TimedFrames(Frames()));
    ASSERT_GE(polls.size(), 4u);
    const double from = polls.front().front().ms, to = polls.back().front().ms;
    ASSERT_GT(to - from, 5000.0) << "polls for " << to - from << " ms only";
    std::map<std::string, double> lastRead;
    for (const MvbPort& entry : mvb_poll_ports) {
        char frame[16];
        std::snprintf(frame, sizeof frame, "47 %02X %02X", entry.port >> 8, entry.port & 0xFF);
        lastRead[frame] = from;
    }
    double longest = 0;
    std::string slowest;
    auto Reads = [&](const std::string& port, double at) {
        if (at - lastRead[port] > longest) {
            longest = at - lastRead[port];
            slowest = port;
        }
        lastRead[port] = at;
    };
    std::size_t reads = 0;
    for (const Poll& poll : polls)
        for (const TimedFrame& frame : poll)
            if (frame.frame.compare(0, 3, "47 ") == 0 && lastRead.count(frame.frame.substr(0, 8))) {
                ++reads;
                Reads(frame.frame.substr(0, 8), frame.ms);
            }
    for (const auto& port : std::map<std::string, double>(lastRead))
        Reads(port.first, to);
    std::printf("%zu polls in %.1f s, %.1f port reads a poll; each port read at most %.0f ms after the last "
                "(\"%s\")\n",
                polls.size(), (to - from) / 1000, static_cast<double>(reads) / static_cast<double>(polls.size()),
                longest, slowest.c_str());
    EXPECT_TIME_LE(longest, Scaled(6000)) << "\"" << slowest << "\" unread that long";
}

// A device that answers each command 5 ms late holds the main loop no more
// than 100 ms at a time: each tick of the poll begins with the put of port
// 301, and mvbsim notes when each frame comes. From a put to the last
// command of its tick the poll holds the main loop; from one put to the next
// runs one tick, 100 ms, and what held the main loop meanwhile (drawing the
// screens the keys lead to among it). Neither counts the time the kernel
// kept the display, mvbsim or the X server that draws for the display
// waiting for a processor. Key bytes written in one burst of 17 and of 100 all count, in
// order: 17 lefts from the main screen end on the screen one right of it,
// 100 on the screen eight right (18 screens round).
TEST_F(BusLinkRun, DeviceFiveMsLatePerCommandHoldsTheMainLoopAtMost100MsAndLosesNoKeyOfABurst)
{
    StartSim("", {"--reply-delay", "5", "--frames", Out("frames.txt"), "--frames-times"});
    StartDisplayOnSim();
    WaitForScenarioStart();
    WaitForWindow();
    const ProcessorWaits waits({display_, sim_, x_.pid()});

    // Every screen drawn once, round to the main screen again, before the
    // ticks are timed: a screen's first drawing reads its pictures.
    ASSERT_TRUE(Keys().Settle());
    std::vector<testsupport::Picture> screens = {Keys().Current()};  // main, then one right, two right ...
    for (int i = 1; i < 18; ++i) {
        ASSERT_TRUE(Keys().PressToAnotherScreen(kRight)) << "screen " << i;
        screens.push_back(Keys().Current());
    }
    ASSERT_TRUE(Keys().PressTo(kRight, screens[0])) << "18 screens round";
    const double from = FramesMs(Clock::now());
    Write(std::vector<unsigned char>(17, kLeft));
    EXPECT_TRUE(Keys().AwaitScreen(screens[1], 6000)) << "17 lefts in one write end one right of the main screen";
    ASSERT_TRUE(Keys().Settle());
    ASSERT_TRUE(Keys().PressTo(kHome, screens[0]));
    // 100 lefts pass the screen eight right five times on the way: the walk
    // ends where the window stays.
    Write(std::vector<unsigned char>(100, kLeft));
    const int stays = 1500;
    Clock::time_point since = Clock::now();
    bool shown = false;
    const bool ended = WaitFor([&] {
        const bool now = testsupport::Differing(testsupport::WindowPicture(display_), screens[8]) <
                         testsupport::kSameScreen;
        if (now && !shown)
            since = Clock::now();
        shown = now;
        return shown && Clock::now() - since >= std::chrono::milliseconds(Scaled(stays));
    }, 20000);
    EXPECT_TRUE(ended) << "100 lefts in one write end eight right of the main screen";

    // The ticks of the poll meanwhile.
    const double to = FramesMs(Clock::now());
    std::vector<Poll> polls;
    for (const Poll& poll : Polls(TimedFrames(Frames())))
        if (poll.front().ms >= from && poll.front().ms < to)
            polls.push_back(poll);
    ASSERT_GT(polls.size(), 50u);
    double longestHold = 0, longestGap = 0, holdWall = 0, gapWall = 0;
    for (std::size_t i = 0; i + 1 < polls.size(); ++i) {
        const double put = polls[i].front().ms, last = polls[i].back().ms, next = polls[i + 1].front().ms;
        const double hold = last - put - waits.Between(put, last), gap = next - put - waits.Between(put, next);
        if (hold > longestHold) {
            longestHold = hold;
            holdWall = last - put;
        }
        if (gap > longestGap) {
            longestGap = gap;
            gapWall = next - put;
        }
    }
    std::printf("%zu ticks: the poll held the main loop at most %.0f ms (%.0f ms on the wall clock); port 301 "
                "put at most %.0f ms after the last (%.0f ms on the wall clock)\n",
                polls.size(), longestHold, holdWall, longestGap, gapWall);
    EXPECT_TIME_LE(longestHold, Scaled(100)) << "the poll held the main loop";
    EXPECT_TIME_LE(longestGap, 100 + Scaled(100)) << "a tick of 100 ms and the main loop held more than 100 ms";
}

// --- a closed link ---

TEST_F(BusLinkRun, ClosedLinkIsOpenedAgainWithinOneRetryIntervalAndCostsNoProcessorMeanwhile)
{
    const unsigned long closeAt = 2000;
    StartSim(std::to_string(closeAt) + " close\n", {"--frames", Out("frames.txt")});
    StartDisplayOnSim();
    WaitForScenarioStart();
    WaitForWindow();
    std::this_thread::sleep_until(AtScenario(closeAt));
    const double cpuBefore = testsupport::CpuSeconds(display_);
    const Clock::time_point closed = Clock::now();
    ASSERT_TRUE(WaitFor([this] { return SimSaid("display connected") >= 2; },
                        static_cast<int>(mvb_poll_retry_seconds * 1000 + 1500)))
        << Read(Out("mvbsim.out")) << Tail(DisplaySaid());
    const double seconds = std::chrono::duration<double>(Clock::now() - closed).count();
    const double cpu = testsupport::CpuSeconds(display_) - cpuBefore;
    std::printf("link opened again %.1f s after it closed; the display used %.2f %% of a processor meanwhile\n",
                seconds, 100.0 * cpu / seconds);
    EXPECT_LT(cpu / seconds, 0.05);
    EXPECT_TIME_LE(seconds, mvb_poll_retry_seconds + 1.5 * testsupport::TimeFactor()) << "opened again";
    // Polls go on over the new link.
    const std::size_t writes = testsupport::CountOf(Frames(), "50 01 2D");
    EXPECT_TRUE(WaitFor([&] { return testsupport::CountOf(Frames(), "50 01 2D") > writes + 5; },
                        3000));
    EXPECT_EQ(1u, testsupport::CountOf(DisplaySaid(), "TIMEOUT")) << "one failed poll";
}

// --- the keypad ---

TEST_F(BusLinkRun, ThreeKeyBytesInOneWriteAreThreeKeys)
{
    StartSim("");
    StartDisplayOnSim();
    WaitForWindow();
    ASSERT_TRUE(Keys().Settle());
    const testsupport::Picture mainScreen = Keys().Current();
    // Screens 1, 2 and 3 one key at a time, then back to the main screen.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(Keys().PressToAnotherScreen(kRight)) << "screen " << i;
    const testsupport::Picture screen3 = Keys().Current();
    ASSERT_TRUE(Keys().PressTo(kHome, mainScreen));
    Write({kRight, kRight, kRight});
    EXPECT_TRUE(Keys().AwaitScreen(screen3)) << "three bytes in one write end on the screen three single keys reach";
}

TEST_F(BusLinkRun, KeypadLineReplacedAtTheSamePathGivesKeysAgain)
{
    const std::string link = Out("keypad");
    ASSERT_EQ(0, ::symlink(NewKeypad().c_str(), link.c_str()));
    StartSim("");
    StartDisplayOnSim(link);
    WaitForWindow();
    ASSERT_TRUE(Keys().Settle());
    ASSERT_TRUE(Keys().PressToAnotherScreen(kRight));
    // The keypad goes away; a new one comes at the same path.
    keys_.reset();
    ::close(keypads_.back());
    keypads_.pop_back();
    ASSERT_TRUE(WaitFor([this] { return DisplaySaid().find("keypad line lost") != std::string::npos; }, 3000))
        << Tail(DisplaySaid());
    ::unlink(link.c_str());
    ASSERT_EQ(0, ::symlink(NewKeypad().c_str(), link.c_str()));
    ASSERT_TRUE(WaitFor([this] { return DisplaySaid().find("keypad line open again") != std::string::npos; }, 5000))
        << Tail(DisplaySaid());
    ASSERT_TRUE(Keys().Settle());
    EXPECT_TRUE(Keys().PressToAnotherScreen(kRight)) << "keys from the new keypad";
    EXPECT_EQ(1u, testsupport::CountOf(DisplaySaid(), "keypad line lost"));
    EXPECT_EQ(1u, testsupport::CountOf(DisplaySaid(), "keypad line open again"));
}

// --- no bus named ---

TEST_F(BusLinkRun, WithoutANamedBusTheProgramDoesNotStart)
{
    for (const char* bus : {"unset", ""}) {
        StartDisplay(bus);
        int status = -1;
        ASSERT_TRUE(WaitFor([&] { return ::waitpid(display_, &status, WNOHANG) == display_; }, 5000)) << bus;
        display_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bus << ": status " << status;
        const std::string output = DisplaySaid();
        EXPECT_NE(std::string::npos, output.find("CABDISPLAY_MVB is not set: set it to ports (")) << output;
        EXPECT_NE(std::string::npos, output.find("sim:PATH (")) << output;
        EXPECT_NE(std::string::npos, output.find(" or model (")) << output;
        EXPECT_EQ(std::string::npos, output.find("Constructor")) << "no window was built: " << output;
        EXPECT_EQ(std::string::npos, output.find("MVB Initialized")) << output;
    }
}

}  // namespace
