// The display's real poll, in this test program, against mvbsim over its
// socket, every 100 ms, through each fault that leaves the device's reply
// stream out of step (ReplyStreamFaults.h). Every polled port publishes
// words of its own, a first set from the start and a second once the fault
// is over. After every poll each buffer holds its own port's words, the
// newest it has had, or its start value (zeros) before its first good
// read: never another port's words, never a mix, never older words after
// newer ones, never zeros again. Once the fault is over every buffer takes
// the second set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "KeypadLine.h"
#include "PortTable.h"
#include "ProgramSupport.h"
#include "RegisterAccess.h"
#include "RegisterBackends.h"
#include "ReplyStreamFaults.h"
#include "TestSupport.h"
#include "TimeBound.h"

namespace {

using replystream::StreamFault;
using testsupport::Scaled;
typedef std::chrono::steady_clock Clock;

using testsupport::MsSince;

// Word 15 of every port's data area 0xC12D in both sets (a case's), as
// port 301's configuration word reads back.
bool word15LikeTheCheck = false;

// Word `word` of a port in the first or second set: no two ports, words or
// sets share one (ports are below 4096, words below 16), but word 15 of
// every port when it is like the check.
unsigned short Marker(unsigned port, unsigned word, int set)
{
    if (word == 15 && word15LikeTheCheck)
        return 0xC12D;
    const unsigned short first = static_cast<unsigned short>(word << 12 | port);
    return set == 1 ? first : static_cast<unsigned short>(~first);
}

// One entry a buffer (port 3005 is read twice a poll, into one buffer).
std::vector<MvbPort> Buffers()
{
    std::vector<MvbPort> buffers;
    for (const MvbPort& entry : mvb_poll_ports)
        if (std::none_of(buffers.begin(), buffers.end(), [&](const MvbPort& b) { return b.buffer == entry.buffer; }))
            buffers.push_back(entry);
    return buffers;
}

std::string SetOfMarkers(unsigned long at, int set)
{
    std::ostringstream lines;
    for (const MvbPort& entry : Buffers()) {
        for (unsigned w = 0; w < entry.size / 2u; ++w)
            lines << at << " port " << entry.port << " " << w << " " << Marker(entry.port, w, set) << "\n";
        if (word15LikeTheCheck)
            lines << at << " port " << entry.port << " 15 " << Marker(entry.port, 15, set) << "\n";
    }
    return lines.str();
}

// What a buffer holds, oldest first: its start value, its port's first
// set, the second set; anything else.
// One byte of a port's own words changed on the line (the mix's changed
// byte, which no check of the protocol can see): counted apart.
enum Content { Start = 0, FirstSet = 1, SecondSet = 2, Other = 3, OneByteChanged = 4 };

Content Of(const MvbPort& entry)
{
    const unsigned words = entry.size / 2u;
    if (std::all_of(entry.buffer, entry.buffer + words, [](unsigned short w) { return w == 0; }))
        return Start;
    for (int set = 1; set <= 2; ++set) {
        bool all = true;
        for (unsigned w = 0; w < words && all; ++w)
            all = entry.buffer[w] == Marker(entry.port, w, set);
        if (all)
            return static_cast<Content>(set);
    }
    for (int set = 1; set <= 2; ++set) {
        unsigned bytes = 0;
        for (unsigned w = 0; w < words; ++w) {
            const unsigned differ = entry.buffer[w] ^ Marker(entry.port, w, set);
            bytes += ((differ & 0xFF00) ? 1 : 0) + ((differ & 0x00FF) ? 1 : 0);
        }
        if (bytes == 1)
            return OneByteChanged;
    }
    return Other;
}

// A buffer's words, and whose words the first of them is.
std::string Describe(const MvbPort& entry)
{
    std::ostringstream text;
    for (unsigned w = 0; w < entry.size / 2u; ++w) {
        char word[8];
        std::snprintf(word, sizeof word, " %04X", entry.buffer[w]);
        text << word;
    }
    for (const MvbPort& other : Buffers())
        for (int set = 1; set <= 2; ++set)
            if (other.port != entry.port && entry.buffer[0] == Marker(other.port, 0, set))
                text << " (word 0 of port " << other.port << ")";
    return text.str();
}

class PollBuffers : public ::testing::TestWithParam<StreamFault> {
protected:
    void SetUp() override
    {
        mue_sim::AddRegisterBackends();
        keypad_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(keypad_, 0);
        ASSERT_EQ(0, ::grantpt(keypad_));
        ASSERT_EQ(0, ::unlockpt(keypad_));
        ::setenv("CABDISPLAY_KEYPAD", ::ptsname(keypad_), 1);
        ::setenv("CABDISPLAY_MVB", ("sim:" + Path("sim.sock")).c_str(), 1);
        for (const MvbPort& entry : Buffers())
            std::memset(entry.buffer, 0, entry.size);  // the start values
    }
    void TearDown() override
    {
        reg_close();
        if (::fd >= 0)
            ::close(::fd);  // the keypad line the start-up opened
        ::fd = -1;
        testsupport::StopProgram(sim_);
        if (keypad_ >= 0)
            ::close(keypad_);
        ::unsetenv("CABDISPLAY_KEYPAD");
        ::unsetenv("CABDISPLAY_MVB");
    }

    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string SimSays() const { return testsupport::ReadFileHead(Path("mvbsim.out"), 1 << 20); }

    void StartSim(const std::string& scenario, const StreamFault& fault)
    {
        dir_.WriteFile(Path("scenario.scn"), scenario);
        std::vector<std::string> args = {MVBSIM_BIN, "--socket", Path("sim.sock"), "--scenario", Path("scenario.scn"),
                                         "--log", Path("port301.log")};
        const std::vector<std::string> options = replystream::SimOptions(fault);
        args.insert(args.end(), options.begin(), options.end());
        sim_ = testsupport::StartProgram(args, {}, Path("mvbsim.out"), dir_.path());
        ASSERT_TRUE(testsupport::WaitFor([this] { return SimSays().find("listening") != std::string::npos; }, 5000))
            << SimSays();
    }

    // The run through one fault (see EveryBufferHoldsItsOwnPortsLastGoodWords).
    void Run(const StreamFault& fault);

    testsupport::TempWorkDir dir_;
    int keypad_ = -1;
    pid_t sim_ = -1;
};

TEST_P(PollBuffers, EveryBufferHoldsItsOwnPortsLastGoodWords)
{
    Run(GetParam());
}

// A line that fails now and then, at random (mvbsim's mix: bytes lost on
// the way, reply bytes lost, changed, stray, trailing, replies sent twice,
// double faults), on a line of 87 us a byte: for CABDISPLAY_MIX_SECONDS (6
// unless set; a measurement runs it for minutes) at CABDISPLAY_MIX_PER_MILLE
// of the commands (30 unless set). No buffer ever holds words not its own
// port's (a byte changed in a port's data on the line, which no check can
// see, is counted apart and printed), and once the mix ends every buffer
// takes its port's new words.
TEST_F(PollBuffers, RandomMixOfTheLinesFaults)
{
    const char* seconds = std::getenv("CABDISPLAY_MIX_SECONDS");
    const char* permille = std::getenv("CABDISPLAY_MIX_PER_MILLE");
    const unsigned long mixMs = 1000ul * static_cast<unsigned long>(seconds ? std::atol(seconds) : 6);
    const std::string mix = "fault mix:" + std::to_string(permille ? std::atol(permille) : 30) + ":7;+" +
                            std::to_string(mixMs) + " fault none";
    const StreamFault fault = {"RandomMix", mix.c_str(), "", mixMs, false, 0, 87, false, true, ""};
    Run(fault);
}

void PollBuffers::Run(const StreamFault& fault)
{
    word15LikeTheCheck = fault.word15LikeTheCheck;
    const unsigned long faultAt = 2000, secondAt = faultAt + fault.lateMs + 2500;
    const std::string scenario =
        SetOfMarkers(0, 1) + SetOfMarkers(secondAt, 2) + replystream::FaultLines(faultAt, fault.events);
    if (!fault.simAfterMs)
        StartSim(scenario, fault);
    std::fflush(stdout);
    ASSERT_EQ(0, Cmain());

    const std::vector<MvbPort> buffers = Buffers();
    std::map<const unsigned short*, Content> newest;
    std::vector<std::string> wrong;
    std::size_t wrongCount = 0, changedCount = 0;
    unsigned long polls = 0;
    long longestPollMs = 0, connectedAfterMs = -1, secondAfterMs = -1;
    bool started = false;
    const Clock::time_point began = Clock::now();
    Clock::time_point listening{}, scenarioStart{};
    for (;;) {
        std::this_thread::sleep_until(began + std::chrono::milliseconds(100 * polls));
        if (fault.simAfterMs && sim_ < 0 && MsSince(began) >= static_cast<long>(fault.simAfterMs)) {
            StartSim(scenario, fault);
            listening = Clock::now();
        }
        const Clock::time_point poll = Clock::now();
        FetchMVBData();
        longestPollMs = std::max(longestPollMs, MsSince(poll));
        ++polls;
        const long scenarioMs = started ? MsSince(scenarioStart) : -1;
        bool allSecond = true;
        for (const MvbPort& entry : buffers) {
            const Content now = Of(entry);
            const Content before = newest.count(entry.buffer) ? newest[entry.buffer] : Start;
            changedCount += now == OneByteChanged ? 1 : 0;
            const char* what = now == Other                ? "holds words not its own:"
                               : now == Start && before > Start ? "lost its words:"
                               : now == FirstSet && before == SecondSet ? "holds older words after newer ones:"
                                                                        : nullptr;
            if (what && ++wrongCount <= 10) {
                std::ostringstream line;
                line << "poll " << polls << " (" << scenarioMs << " ms into the scenario): port " << entry.port
                     << " " << what << Describe(entry);
                wrong.push_back(line.str());
            }
            if (now != Other && now != OneByteChanged)
                newest[entry.buffer] = std::max(before, now);
            allSecond = allSecond && now == SecondSet;
        }
        if (sim_ >= 0 && connectedAfterMs < 0 && SimSays().find("display connected") != std::string::npos)
            connectedAfterMs = fault.simAfterMs ? MsSince(listening) : 0;
        if (!started && sim_ >= 0 && SimSays().find("scenario started") != std::string::npos) {
            started = true;
            scenarioStart = Clock::now();
        }
        if (started && allSecond && secondAfterMs < 0)
            secondAfterMs = MsSince(scenarioStart) - static_cast<long>(secondAt);
        if (secondAfterMs >= 0)
            break;
        if (started ? MsSince(scenarioStart) > static_cast<long>(secondAt) + Scaled(8000)
                    : MsSince(began) > static_cast<long>(fault.simAfterMs) + Scaled(15000))
            break;
    }

    std::size_t withSecond = 0;
    for (const MvbPort& entry : buffers)
        withSecond += Of(entry) == SecondSet;
    std::printf("%s: %lu polls, the longest %ld ms; %zu times a buffer out of place, %zu times one with a byte "
                "changed on the line; %zu of %zu buffers with the second set, all %ld ms after it was published\n",
                fault.name, polls, longestPollMs, wrongCount, changedCount, withSecond, buffers.size(), secondAfterMs);
    if (fault.simAfterMs) {
        std::printf("%s: the poll connected %ld ms after mvbsim listened\n", fault.name, connectedAfterMs);
        EXPECT_GE(connectedAfterMs, 0) << "the poll never connected";
        EXPECT_TIME_LE(connectedAfterMs, (mvb_poll_retry_seconds * 1000) + 1500 * testsupport::TimeFactor())
            << "connected";
    }
    ASSERT_TRUE(started) << "the poll never read a port of the device: " << SimSays();
    std::string lines;
    for (const std::string& line : wrong)
        lines += "\n  " + line;
    EXPECT_EQ(0u, wrongCount) << "buffers holding what their port never published:" << lines;
    EXPECT_EQ(buffers.size(), withSecond) << "once the fault was over, not every buffer took its port's new words";
}

INSTANTIATE_TEST_SUITE_P(ReplyStream, PollBuffers, ::testing::ValuesIn(replystream::kStreamFaults),
                         testsupport::CaseName());

}  // namespace
