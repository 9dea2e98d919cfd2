// The whole program through faults that leave the device's reply stream out
// of step with the display's commands: a reply late by a few give-up times,
// a reply in two parts, a stray byte, a link closed in the middle of a reply,
// a device that forgets its configuration when the link is opened again, no
// link at all for the first 3 s; and on a line of 87 us a byte, stray bytes
// ahead of a reply whose last bytes trail, a reply sent twice, data words
// like port 301's configuration word, a read's or a put's byte lost, stray
// bytes ahead of three checks, thirteen double faults (a stray byte ahead
// of 1715's reply, the next reply a byte short), a device configuration
// changed in place, a device that restarts behind the link. A marker on
// every polled port (see Markers): the inching request goes off within
// 200 ms of the vehicle's withdrawing its permission, and after each fault
// port 301 word 0 bit 0, the inching request, follows only ports 1215 and
// 1715, the wheel-diameter file is rewritten only with port 300's own
// words, and port 301 carries the display's words (a put that lost a byte
// within about half a second); a link opened again, and a device that lost
// its configuration, get the whole start-up configuration again; the device
// is never configured again for a check answered out of step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "BusLinkRun.h"
#include "PortTable.h"
#include "ProgramSupport.h"
#include "ReplyStreamFaults.h"
#include "TestSupport.h"
#include "TimeBound.h"

namespace {

using namespace buslink;
using replystream::StreamFault;
using testsupport::Scaled;
using testsupport::WaitFor;

using testsupport::MsSince;

class ReplyStreamRun : public BusLinkRun, public ::testing::WithParamInterface<StreamFault> {};

// On the inching screen with inching allowed, then not allowed; the fault
// strikes; until inching is allowed once more the request never goes out and
// the wheel-diameter file is never rewritten; once it is allowed, and port
// 300 brings new diameters, both follow.
TEST_P(ReplyStreamRun, PortThreeHundredOneCarriesNoBitOfAnotherPortsData)
{
    const StreamFault& fault = GetParam();
    const unsigned long inchingOff = Scaled(4000), faultAt = inchingOff + 1000,
                        inchingOn = faultAt + fault.lateMs + Scaled(4000);
    const std::string scenario =
        InchingScenario(inchingOff, replystream::FaultLines(faultAt, fault.events), inchingOn, fault.word15LikeTheCheck);
    std::vector<std::string> sim = {"--frames", Out("frames.txt"), "--frames-times"};
    const std::vector<std::string> options = replystream::SimOptions(fault);
    sim.insert(sim.end(), options.begin(), options.end());

    if (fault.simAfterMs) {
        // No link: the display comes up and keeps trying.
        StartDisplayOnSim();
        const Clock::time_point displayStarted = Clock::now();
        WaitForWindow();
        std::this_thread::sleep_until(displayStarted + std::chrono::milliseconds(fault.simAfterMs));
        StartSim(scenario, sim);
        const Clock::time_point listening = Clock::now();
        ASSERT_TRUE(WaitFor([this] { return SimSaid("display connected") > 0; },
                            static_cast<int>(mvb_poll_retry_seconds * 1000 + 1500)))
            << Read(Out("mvbsim.out")) << Tail(DisplaySaid());
        const double seconds = MsSince(listening) / 1000.0;
        std::printf("%s: the display connected %.1f s after mvbsim listened\n", fault.name, seconds);
        EXPECT_TIME_LE(seconds, mvb_poll_retry_seconds + 1.5 * testsupport::TimeFactor()) << "connected";
    } else {
        StartSim(scenario, sim);
        StartDisplayOnSim();
    }
    // Ports 1215 and 1715 are read in every poll: the request goes off with
    // the next poll, or the one after, however long the list takes.
    InchingUntilAllowedAgain(inchingOff, inchingOn, Scaled(200));
    if (HasFatalFailure())
        return;
    // Port 301 carries the display's words: a put that lost a byte is read
    // back unlike the put and put again once the stream is proven.
    const unsigned long wrongMs = Port301WrongForMs(inchingOff, inchingOn);
    std::printf("%s: port 301 not the display's words for %lu ms\n", fault.name, wrongMs);
    if (fault.strikesThePut) {
        // A lost put byte costs a give-up (300 ms) and the poll that brings
        // it; in a random mix a second fault can strike the recovery and
        // cost another give-up.
        const bool mix = std::string(fault.events).find("mix:") != std::string::npos;
        EXPECT_TIME_LE(wrongMs, static_cast<unsigned long>(Scaled(mix ? 1000 : 600)))
            << Read(Out("port301.log"));
        if (std::string(fault.events).find("@P301") != std::string::npos) {
            EXPECT_GT(wrongMs, 0ul) << "the put's byte was never lost";
        }
    } else {
        EXPECT_EQ(0ul, wrongMs) << Read(Out("port301.log"));
    }
    // The bus is read again: the request follows 1215, the file port 300.
    ExpectTheBusFollowedAgain(fault.name, inchingOn);
    const std::string said = DisplaySaid();
    if (*fault.says) {
        EXPECT_NE(std::string::npos, said.find(fault.says)) << Tail(said);
    }
    EXPECT_EQ(fault.configuredAgain, said.find("MVB device lost its configuration") != std::string::npos)
        << Tail(said);
    if (fault.simAfterMs) {
        EXPECT_EQ(std::string::npos, said.find("open again")) << "a link never open before: " << Tail(said);
    }
    if (std::string(fault.events).find("@I301") != std::string::npos) {
        // Each seal that failed put the read cursor back: after the proof
        // and port 301's put, the list goes on from the first port that
        // seal covered.
        const std::vector<TimedFrame> frames = TimedFrames(Frames());
        std::vector<std::string> seq;
        for (const TimedFrame& frame : frames)
            if (frame.frame != "open" && frame.frame != "closed")
                seq.push_back(frame.frame.substr(0, 8));
        std::size_t failed = 0;
        std::string firstAfterPut;
        for (std::size_t i = 0; i + 7 < seq.size(); ++i) {
            if (seq[i] == "50 01 2D" && seq[i + 1] == "47 01 2D" && seq[i + 2] == "53")
                firstAfterPut = seq[i + 3];
            const bool seal = seq[i] == "49 01 2D" && seq[i + 1].substr(0, 2) == "49" && seq[i + 2] == "53";
            if (!seal || seq[i + 7] != "53" || firstAfterPut.empty())
                continue;  // a seal followed by a proof: it failed
            const std::string covered = firstAfterPut;
            for (std::size_t j = i + 7; j + 3 < seq.size(); ++j)
                if (seq[j] == "50 01 2D" && seq[j + 1] == "47 01 2D" && seq[j + 2] == "53") {
                    EXPECT_EQ(covered, seq[j + 3]) << "the read cursor after a failed seal";
                    ++failed;
                    break;
                }
        }
        EXPECT_GE(failed, 3u) << "the three seals failed";
    }

    if (!fault.reopens)
        return;
    // The link opened after the fault gets the whole start-up configuration.
    const std::vector<TimedFrame> frames = TimedFrames(Frames());
    std::size_t opens = 0, lastOpen = 0;
    double closedMs = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].frame == "open") {
            ++opens;
            lastOpen = i;
        } else if (frames[i].frame == "closed" && closedMs < 0) {
            closedMs = frames[i].ms;
        }
    }
    ASSERT_GE(opens, fault.simAfterMs ? 1u : 2u) << "the link was not opened again after the fault";
    double configuredMs = -1;
    const std::vector<std::string> missing = MissingConfiguration(frames, lastOpen + 1, &configuredMs);
    std::string named;
    for (std::size_t i = 0; i < missing.size() && i < 8; ++i)
        named += " \"" + missing[i] + "\"";
    EXPECT_TRUE(missing.empty()) << "after the link opened, " << missing.size()
                                 << " frames of the configuration never came:" << named;
    if (!fault.simAfterMs)
        std::printf("%s: link opened again %.0f ms after it closed\n", fault.name, frames[lastOpen].ms - closedMs);
    if (missing.empty())
        std::printf("%s: configured %.0f ms after the link opened\n", fault.name, configuredMs - frames[lastOpen].ms);
}

INSTANTIATE_TEST_SUITE_P(Device, ReplyStreamRun, ::testing::ValuesIn(replystream::kStreamFaults),
                         testsupport::CaseName());

// The whole program on a line of 87 us a byte (mvbsim's --pace-us 87),
// over the bench's socket.
class PacedLineRun : public BusLinkRun {
protected:
    void StartPaced(const std::string& scenario)
    {
        StartSim(scenario, {"--frames", Out("frames.txt"), "--frames-times", "--pace-us", "87"});
        StartDisplayOnSim();
        WaitForScenarioStart();
        WaitForWindow();
    }
};

// From the main screen to the wheel-diameter screen, then 8316 on the
// password keypad from its first cell and "OK".
const std::vector<unsigned char> kToTheWheelScreenUnlocked = {
    BusKeyLeft,  BusKeyLeft,  BusKeyEnter, BusKeyDown, BusKeyDown,  BusKeyRight, BusKeyEnter,
    BusKeyUp,    BusKeyUp,    BusKeyRight, BusKeyEnter, BusKeyLeft, BusKeyLeft,  BusKeyEnter,
    BusKeyDown,  BusKeyRight, BusKeyRight, BusKeyEnter, BusKeyDown, BusKeyDown,  BusKeyEnter};

// Forty pairs of faults inside one reply of port 300 (a byte with both sink
// bits ahead of its reply, one of its bytes lost: as long as it should be,
// its first words a byte late), 300 ms apart, while port 300 publishes six
// wheel diameters and the wheel-diameter screen, unlocked, sends the
// store's on port 301 and writes them to the file on every tick: the file
// never holds a diameter outside 1016..1097 nor port 301 carries one, and
// port 300's own diameters still come (1060 at the end). (Port 300 is read
// every third poll: pairs 300 ms apart may strike two of its reads one
// after the other alike, which then agree; the decode tick's range check
// keeps what they bring out.)
TEST_F(PacedLineRun, TwoFaultsInsideOneReplyOfPort300NeverReachTheFileOrPort301)
{
    const unsigned long faultAt = Scaled(6000), newAt = faultAt + 12000 + 1500;
    std::ostringstream scenario;
    scenario << Markers(0x4000);
    for (int pair = 0; pair < 40; ++pair)
        scenario << faultAt + 300 * pair << " fault pair:" << 17 + pair % 18 << ":C5@300\n";
    for (int w = 2; w <= 7; ++w)
        scenario << newAt << " port 300 " << w << " 1060\n";
    StartPaced(scenario.str());
    ASSERT_TRUE(Keys().Settle());
    ASSERT_TRUE(Keys().Write(kToTheWheelScreenUnlocked));
    const auto sending = [this] {
        for (const testsupport::Port301Change& change : testsupport::Port301Changes(Read(Out("port301.log"))))
            if (change.word == 2 && change.after == 1050)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(sending, 8000)) << "on the wheel-diameter screen, unlocked: " << Read(Out("port301.log"));
    ASSERT_LT(Clock::now(), AtScenario(faultAt)) << "the display came up too late for the scenario";
    std::set<std::string> files;
    while (Clock::now() < AtScenario(newAt + 3000)) {
        files.insert(Read(Work("wheeldiameteroutput.txt")));
        Sleep(20);
    }
    unsigned long sentDiameters = 0;
    for (const testsupport::Port301Change& change : testsupport::Port301Changes(Read(Out("port301.log"))))
        if (change.word >= 2 && change.word <= 7) {
            EXPECT_TRUE(change.after >= 1016 && change.after <= 1097)
                << change.ms << " ms: port 301 word " << change.word << " " << change.after;
            ++sentDiameters;
        }
    EXPECT_GE(sentDiameters, 6u) << "the wheel-diameter screen sends the store's diameters";
    for (const std::string& file : files)
        EXPECT_TRUE(file == WheelFile(1050) || file == WheelFile(1060) || file.empty()) << file;
    EXPECT_EQ(WheelFile(1060), Read(Work("wheeldiameteroutput.txt"))) << "port 300's own diameters still come";
    // Two reads one after the other struck alike (a pair every 300 ms, port
    // 300 read every third poll) agree: the decode tick refuses the
    // diameters they bring, said once an episode.
    const std::size_t refused = testsupport::CountOf(DisplaySaid(), "MVB port 300 wheel diameters");
    std::printf("40 pairs inside one reply of port 300: %zu versions of the file seen, %lu diameters sent, %zu sets "
                "refused by the decode tick\n",
                files.size(), sentDiameters, refused);
}

// 100 withdrawals of the inching permission on the inching screen, each at
// another millisecond of the poll's period, a second apart (allowed again
// 400 ms after each): port 301's inching request goes off within 200 ms of
// each, by mvbsim's clock. That it is back on before the next withdrawal
// (two agreeing reads after the permission returns: about 350 ms under the
// sanitizer) is a time as well: on a loaded machine it can miss, and the
// withdrawal then measures nothing.
TEST_F(PacedLineRun, HundredWithdrawalsOfTheInchingPermissionEachReachPortThreeHundredOne)
{
    const unsigned long first = Scaled(6000);
    std::vector<unsigned long> withdrawals;
    std::ostringstream scenario;
    scenario << Markers(0x4000);
    for (int k = 0; k < 100; ++k) {
        const unsigned long at = first + 1000 * k + (37 * k) % 100;
        withdrawals.push_back(at);
        scenario << at << " port 1215 0 0\n" << at << " port 1715 0 0\n" << at + 400 << " port 1215 0 0x4000\n";
    }
    StartPaced(scenario.str());
    ToTheInchingScreen(first);
    if (HasFatalFailure())
        return;
    std::this_thread::sleep_until(AtScenario(withdrawals.back() + 1500));
    const std::vector<Word0Change> changes = Word0Changes();
    std::vector<long> offMs;
    for (std::size_t k = 0; k < withdrawals.size(); ++k) {
        const unsigned long at = withdrawals[k];
        if (k == 0) {
            EXPECT_TRUE(InchingRequestAt(at)) << "the request out before the first withdrawal";
        } else {
            const unsigned long allowed = withdrawals[k - 1] + 400;
            unsigned long onAt = ~0ul;
            for (const Word0Change& change : changes)
                if (change.ms >= allowed && (change.value & 1u)) {
                    onAt = change.ms;
                    break;
                }
            EXPECT_TIME_LT(onAt - allowed, at - allowed)
                << k << ": ms until the request was back on after the permission returned, against the ms until "
                << "the next withdrawal";
            if (onAt < at) {
                EXPECT_TRUE(InchingRequestAt(at)) << k << ": the request went off again before the withdrawal";
            }
        }
        long off = -1;
        for (const Word0Change& change : changes)
            if (change.ms >= at && !(change.value & 1u)) {
                off = static_cast<long>(change.ms - at);
                break;
            }
        ASSERT_GE(off, 0) << k << ": the request never went off";
        offMs.push_back(off);
    }
    std::vector<long> sorted = offMs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("100 withdrawals over the socket: port 301's inching request off after %ld ms at least, %ld the "
                "median, %ld at 90 %%, %ld at most; over 150 ms: %ld\n",
                sorted.front(), sorted[50], sorted[90], sorted.back(),
                static_cast<long>(std::count_if(sorted.begin(), sorted.end(), [](long ms) { return ms > 150; })));
    EXPECT_TIME_LE(sorted.back(), Scaled(200)) << "the slowest of 100 withdrawals";
}

}  // namespace
