// The whole program on a bench of its own for the bus-link runs: cabdisplay
// on an X server of its own against mvbsim, with a pseudo-terminal keypad, a
// marker on every polled port, mvbsim's log of port 301 and its record of
// the frames it received.
#ifndef CABDISPLAY_TESTS_FAULTS_BUSLINKRUN_H
#define CABDISPLAY_TESTS_FAULTS_BUSLINKRUN_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "KeyCodes.h"
#include "PortTable.h"
#include "TestSupport.h"
#include "WindowPictures.h"

namespace buslink {

// The keypad bytes the tests write.
constexpr unsigned char kLeft = BusKeyLeft, kRight = BusKeyRight, kHome = BusKeyHome;

typedef std::chrono::steady_clock Clock;

void Sleep(int ms);

// The wheel-diameter file with every bogie at `diameter`.
std::string WheelFile(int diameter);

extern const char kLookUp[];

// A marker on every polled port, so that a buffer holding another port's
// data shows: each word holds its port's number; word 0 of every port has
// bits 15 and 14 set, except where the display acts on them: port 300
// (bit 15 alone: wheel diameters valid, words 2-7 the stored 1050), 1215 and
// 1715 (bit 14 is the inching enable, `inching`), 1804 (the fault code, 0).
// Another port's word 0 in 1215's buffer would send the inching request;
// another port's data in 300's would rewrite the wheel-diameter file. With
// word15LikeTheCheck word 15 of every port's data area (past the end of a
// short port too) is 0xC12D, port 301's configuration word.
std::string Markers(unsigned short inching, bool word15LikeTheCheck = false);

// One change of port 301 word 0 in mvbsim's log: when (scenario ms) and the
// new value.
struct Word0Change {
    unsigned long ms;
    unsigned value;
};

// Files the programs write are read up to these sizes.
constexpr std::size_t kOutputBound = 16u << 20;
constexpr std::size_t kFramesBound = 256u << 20;

class BusLinkRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Out(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string Work(const std::string& name) const { return work_ + "/" + name; }
    static std::string Tail(const std::string& text) { return text.size() > 3000 ? text.substr(text.size() - 3000) : text; }
    std::string Read(const std::string& path) const { return testsupport::ReadFileHead(path, kOutputBound); }

    // mvbsim with the scenario, its log of port 301 in port301.log; waits
    // until it listens.
    void StartSim(const std::string& scenario, const std::vector<std::string>& extra = {});
    std::size_t SimSaid(const std::string& words) const;
    // mvbsim's record of the frames (with --frames Out("frames.txt")).
    std::string Frames() const { return testsupport::ReadFileHead(Out("frames.txt"), kFramesBound); }

    // A new pseudo-terminal; the path of its line side.
    std::string NewKeypad();

    // The display on the bus `bus`, its keypad line at `keypad` (a new
    // pseudo-terminal when empty).
    void StartDisplay(const std::string& bus, std::string keypad = "");
    void StartDisplayOnSim(const std::string& keypad = "") { StartDisplay("sim:" + Out("sim.sock"), keypad); }
    void WaitForWindow();
    std::string DisplaySaid() const { return Read(Out("cabdisplay.out")); }

    // Key bytes in one write on the newest keypad.
    void Write(const std::vector<unsigned char>& keys);
    // The keys of the newest keypad, judged by the window.
    testsupport::ScreenKeys& Keys();

    std::vector<Word0Change> Word0Changes() const;
    // Port 301 word 0 bit 0 (the inching request) at a scenario time.
    bool InchingRequestAt(unsigned long ms) const;
    bool InchingRequestSetBetween(unsigned long from, unsigned long to) const;
    // The longest time from `fromMs` on (scenario time) that port 301 carried
    // words other than the inching screen's (word 0: bit 0 alone, the
    // request; word 1: 6, the speed 0.6 km/h; words 2-15: 0), by mvbsim's
    // log; still so at its end: until `endMs`.
    unsigned long Port301WrongForMs(unsigned long fromMs, unsigned long endMs) const;

    // Five lefts in one write to the inching screen, where inching is
    // allowed: the request goes out before the scenario forbids it at
    // inchingOff. Then, until half a second before inchingOn, the
    // wheel-diameter file is never rewritten, and the request goes off
    // within offWithinMs of inchingOff and never goes out again: nothing of
    // another port's data.
    void ToTheInchingScreen(unsigned long inchingOff);
    void ExpectNothingOfAnotherPort(unsigned long inchingOff, unsigned long inchingOn, int offWithinMs);

    // The runs through a fault on the inching screen. Their scenario: the
    // marker words with inching allowed, not allowed from inchingOff, the
    // fault's lines, allowed again at inchingOn with new wheel diameters
    // (1060) on port 300.
    static std::string InchingScenario(unsigned long inchingOff, const std::string& fault, unsigned long inchingOn,
                                       bool word15LikeTheCheck = false);
    // From the display's first poll: to the inching screen, then nothing of
    // another port's data until inchingOn (both above).
    void InchingUntilAllowedAgain(unsigned long inchingOff, unsigned long inchingOn,
                                  int offWithinMs = testsupport::Scaled(1000));
    // From inchingOn: the request goes out again and port 300's diameters
    // reach the file (how long each took printed under `name`).
    void ExpectTheBusFollowedAgain(const char* name, unsigned long inchingOn);

    // Wall-clock time at a scenario time (the scenario clock starts at the
    // display's first poll, which mvbsim says).
    Clock::time_point AtScenario(unsigned long ms) const { return started_ + std::chrono::milliseconds(ms); }
    void WaitForScenarioStart();

    testsupport::PrivateXServer x_;
    std::unique_ptr<testsupport::ScreenKeys> keys_;
    int keysOf_ = -1;
    testsupport::TempWorkDir dir_;
    std::string work_;
    pid_t sim_ = -1, display_ = -1;
    std::vector<int> keypads_;
    Clock::time_point started_;
};

// --- mvbsim's record of the frames ---

// One line of a frames record written with --frames-times: the monotonic
// time (ms, the test's steady clock) at which mvbsim received the frame, and
// the frame ("50 01 2D ..."), or "open" / "closed" for the link.
struct TimedFrame {
    double ms;
    std::string frame;
};
std::vector<TimedFrame> TimedFrames(const std::string& frames);
typedef std::vector<TimedFrame> Poll;

// The frames mvbsim received, split into the polls (each begins with the
// put of port 301) after the start-up, which ends with the last
// configuration of a table port before the first port read (the driver's
// proofs and seals of the reply stream configure addresses outside the
// table in the polls too). The link's lines are left out.
std::vector<Poll> Polls(const std::vector<TimedFrame>& frames);

// The reads of polled ports ("47 .." but port 301's read-back) of a poll.
std::size_t PortReads(const Poll& poll);

// A steady-clock time as the frames record gives it.
double FramesMs(Clock::time_point time);

// That wait, sampled every few milliseconds on a thread of its own, to take
// it out of the pauses timed from the frames record.
class ProcessorWaits {
public:
    explicit ProcessorWaits(std::vector<pid_t> programs);
    ~ProcessorWaits();
    ProcessorWaits(const ProcessorWaits&) = delete;
    ProcessorWaits& operator=(const ProcessorWaits&) = delete;
    // The wait between two times of the frames record.
    double Between(double fromMs, double toMs) const;

private:
    double At(double ms) const;
    struct Sample {
        double ms, waited;
    };
    std::vector<pid_t> programs_;
    std::vector<Sample> samples_;
    mutable std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The put-port-configuration frame of a table port ("48 hh ll").
std::string ConfigFrame(const MvbPort& entry);

// What of the whole start-up configuration ('C' 0xD099 and the
// configuration of the 120 table ports) the frames from `from` on lack,
// named; empty when they hold it all. `doneMs`: the time of the frame that
// completed it.
std::vector<std::string> MissingConfiguration(const std::vector<TimedFrame>& frames, std::size_t from,
                                              double* doneMs = nullptr);

}  // namespace buslink

#endif
