/*
 * Sets up a bench for the bus-link runs and judges what they leave behind. SetUp fills a working
 * directory with the wheel-diameter, speed and fault-lookup files and the images. The tests then
 * call StartSim, StartDisplay, WaitForScenarioStart (which fixes started_, the anchor of
 * AtScenario), WaitForWindow and the key writes, in that order. The checks read mvbsim's port 301
 * log and its frames record back from files. TearDown stops both programs and fails the run if the
 * display printed "CRITICAL" or "Sanitizer". ProcessorWaits samples processor waits on its own
 * thread, guarded by a mutex.
 */
#include "BusLinkRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ProgramSupport.h"
#include "TimeBound.h"

namespace buslink {

using testsupport::WaitFor;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string WheelFile(int diameter)
{
    std::string text;
    // Six lines, one per bogie; WheelFile(1050) starts with "BOGIE1WHEELDIAMval1=1050".
    for (int bogie = 1; bogie <= 6; ++bogie)
        text += "BOGIE" + std::to_string(bogie) + "WHEELDIAMval" + std::to_string(bogie) + "=" +
                std::to_string(diameter) + "\n";
    return text;
}

const char kLookUp[] =
    "\"F0107P2\",\"SS07 : BUR_2\",\"Auxiliary converter 2 out of service\",\"BUR 2 output over-current.\"\n";

// Each line is "0 port P W V", set at scenario time 0. A port listed twice in mvb_poll_ports is
// written once, from its first entry.
std::string Markers(unsigned short inching, bool word15LikeTheCheck)
{
    std::ostringstream scenario;
    std::set<unsigned short> done;
    for (const MvbPort& entry : mvb_poll_ports) {
        if (!done.insert(entry.port).second)
            continue;
        // entry.size is halved to get the word count.
        for (unsigned w = 0; w < entry.size / 2u; ++w) {
            unsigned value = entry.port;
            // The later rules override this default; for example, port 500 word 0 becomes
            // 0xC000|500 = 0xC1F4.
            if (w == 0)
                value = 0xC000 | entry.port;
            if (entry.port == 300 && w == 0)
                value = 0x8000;
            // 1050 matches WheelFile(1050) from SetUp, so the display has nothing new to write
            // unless another port's data lands in port 300's buffer.
            if (entry.port == 300 && w >= 2 && w <= 7)
                value = 1050;
            if ((entry.port == 1215 || entry.port == 1715) && w == 0)
                value = inching;
            if (entry.port == 1804 && w == 0)
                value = 0;
            scenario << "0 port " << entry.port << " " << w << " " << value << "\n";
        }
        // Written even when word 15 lies past the port's own words.
        if (word15LikeTheCheck)
            scenario << "0 port " << entry.port << " 15 0xC12D\n";
    }
    return scenario.str();
}

void BusLinkRun::SetUp()
{
    ASSERT_TRUE(x_.Start()) << "no X server";
    // work_ becomes the display's working directory in StartDisplay, so the files below are found
    // there.
    work_ = dir_.path() + "/work";
    ::mkdir(work_.c_str(), 0755);
    ::mkdir(Work("media").c_str(), 0755);
    dir_.WriteFile(Work("wheeldiameteroutput.txt"), WheelFile(1050));
    dir_.WriteFile(Work("ActualSpeedVal.txt"), "ActualSpeedVal=0.600000");
    dir_.WriteFile(Work("LookUpError.csv"), kLookUp);
    ASSERT_TRUE(testsupport::CopyFolder(CABDISPLAY_IMAGE_DIR, Work("Images")));
}

void BusLinkRun::TearDown()
{
    // Both programs are stopped before their output is read, so the checks below see the whole of
    // it.
    testsupport::StopProgram(display_);
    testsupport::StopProgram(sim_);
    for (int keypad : keypads_)
        ::close(keypad);
    const std::string output = DisplaySaid();
    EXPECT_EQ(std::string::npos, output.find("CRITICAL")) << Tail(output);
    EXPECT_EQ(std::string::npos, output.find("Sanitizer")) << Tail(output);
}

void BusLinkRun::StartSim(const std::string& scenario, const std::vector<std::string>& extra)
{
    dir_.WriteFile(Out("scenario.scn"), scenario);
    std::vector<std::string> args = {MVBSIM_BIN, "--socket", Out("sim.sock"), "--log", Out("port301.log"),
                                     "--scenario", Out("scenario.scn")};
    args.insert(args.end(), extra.begin(), extra.end());
    sim_ = testsupport::StartProgram(args, {}, Out("mvbsim.out"), dir_.path());
    // Fatal if mvbsim has not printed "listening" within 5000 ms; its output is attached.
    ASSERT_TRUE(WaitFor([this] { return SimSaid("listening") > 0; }, 5000)) << Read(Out("mvbsim.out"));
}

std::size_t BusLinkRun::SimSaid(const std::string& words) const
{
    return testsupport::CountOf(Read(Out("mvbsim.out")), words);
}

std::string BusLinkRun::NewKeypad()
{
    const int keypad = testsupport::OpenKeypadTerminal(O_CLOEXEC);  // the display holds only the line side
    EXPECT_GE(keypad, 0);
    keypads_.push_back(keypad);
    // ptsname gives the path of the line side, which is handed to the display through
    // CABDISPLAY_KEYPAD.
    return ::ptsname(keypad);
}

void BusLinkRun::StartDisplay(const std::string& bus, std::string keypad)
{
    if (keypad.empty())
        keypad = NewKeypad();
    std::vector<std::string> env = {"CABDISPLAY_KEYPAD=" + keypad, "CABDISPLAY_MEDIA=" + Work("media"),
                                    "G_DEBUG=fatal-criticals"};
    // "unset" leaves CABDISPLAY_MVB out of the environment altogether.
    if (bus != "unset")
        env.push_back("CABDISPLAY_MVB=" + bus);
    display_ = testsupport::StartProgram({CABDISPLAY_BIN}, env, Out("cabdisplay.out"), work_);
}

void BusLinkRun::WaitForWindow()
{
    // The window counts as up only once it reports 800x600.
    ASSERT_TRUE(WaitFor([this] { return testsupport::WindowSize(display_) == "800x600"; }, 15000))
        << Tail(DisplaySaid());
}

void BusLinkRun::Write(const std::vector<unsigned char>& keys)
{
    // The bytes must go out in a single write of their full length; a short write fails the test.
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), ::write(keypads_.back(), keys.data(), keys.size()));
}

testsupport::ScreenKeys& BusLinkRun::Keys()
{
    // Rebuilt when a newer keypad has been opened since the last call, so the keys always follow
    // keypads_.back().
    if (!keys_ || keysOf_ != keypads_.back()) {
        keys_.reset(new testsupport::ScreenKeys(display_, keypads_.back(), Out("cabdisplay.out")));
        keysOf_ = keypads_.back();
    }
    return *keys_;
}

std::vector<Word0Change> BusLinkRun::Word0Changes() const
{
    std::vector<Word0Change> changes;
    for (const testsupport::Port301Change& change : testsupport::Port301Changes(Read(Out("port301.log"))))
        if (change.word == 0)
            changes.push_back({change.ms, change.after});
    return changes;
}

bool BusLinkRun::InchingRequestAt(unsigned long ms) const
{
    bool set = false;
    // The last change at or before ms wins. With changes at 100 (value 1) and 300 (value 0), ms
    // 200 gives true and ms 300 gives false; before any change it is false.
    for (const Word0Change& change : Word0Changes())
        if (change.ms <= ms)
            set = change.value & 1u;
    return set;
}

bool BusLinkRun::InchingRequestSetBetween(unsigned long from, unsigned long to) const
{
    // Both bounds are exclusive.
    for (const Word0Change& change : Word0Changes())
        if (change.ms > from && change.ms < to && (change.value & 1u))
            return true;
    return false;
}

unsigned long BusLinkRun::Port301WrongForMs(unsigned long fromMs, unsigned long endMs) const
{
    // All words start at zero, which counts as wrong because words[1] is not 6.
    unsigned words[16] = {};
    const auto wrong = [&words] {
        // Any bit of word 0 other than bit 0 is wrong.
        if (words[0] & ~1u || words[1] != 6)
            return true;
        for (int w = 2; w < 16; ++w)
            if (words[w] != 0)
                return true;
        return false;
    };
    unsigned long longest = 0, since = fromMs;
    bool was = false, counting = false;
    for (const testsupport::Port301Change& change : testsupport::Port301Changes(Read(Out("port301.log")))) {
        // Changes before fromMs only update words. The state is judged once, before the first
        // change at or after fromMs is applied, so a wrong stretch can start at fromMs itself.
        if (change.ms >= fromMs && !counting) {
            counting = true;
            was = wrong();  // as the words stood at fromMs
        }
        if (change.word < 16)
            words[change.word] = change.after;
        if (!counting)
            continue;
        const bool now = wrong();
        // Example with fromMs 1000: the words are wrong at 1000 and word 1 becomes 6 at 1200, so
        // longest is 200.
        if (now && !was)
            since = change.ms;
        if (!now && was)
            longest = std::max(longest, change.ms - since);
        was = now;
    }
    // With no change after fromMs, the state after the whole log is judged, counted from fromMs.
    if (!counting)
        was = wrong();
    // A stretch still open at the end of the log runs until endMs.
    if (was)
        longest = std::max(longest, endMs > since ? endMs - since : 0);
    return longest;
}

void BusLinkRun::ToTheInchingScreen(unsigned long inchingOff)
{
    Write({kLeft, kLeft, kLeft, kLeft, kLeft});
    // ~0ul takes every logged change into account.
    ASSERT_TRUE(testsupport::WaitFor([this] { return InchingRequestAt(~0ul); }, 5000))
        << "not on the inching screen: " << Read(Out("port301.log"));
    // The request must have gone out before the scenario withdraws the permission at inchingOff.
    ASSERT_LT(Clock::now(), AtScenario(inchingOff)) << "the display came up too late for the scenario";
}

void BusLinkRun::ExpectNothingOfAnotherPort(unsigned long inchingOff, unsigned long inchingOn, int offWithinMs)
{
    struct stat wheels;
    ASSERT_EQ(0, ::stat(Work("wheeldiameteroutput.txt").c_str(), &wheels));
    // Both stat calls bracket the time up to 500 ms before inchingOn; an equal mtime shows the
    // file was not rewritten in between.
    std::this_thread::sleep_until(AtScenario(inchingOn - 500));
    struct stat still;
    ASSERT_EQ(0, ::stat(Work("wheeldiameteroutput.txt").c_str(), &still));
    EXPECT_EQ(WheelFile(1050), Read(Work("wheeldiameteroutput.txt")));
    EXPECT_TRUE(wheels.st_mtim.tv_sec == still.st_mtim.tv_sec && wheels.st_mtim.tv_nsec == still.st_mtim.tv_nsec)
        << "the wheel-diameter file was rewritten: port 300's buffer held another port's data";
    // The request goes off once 1215 and 1715 withdraw the permission, and
    // never goes out again until they give it again.
    unsigned long offAt = ~0ul;
    // Takes the first change at or after inchingOff that clears bit 0.
    for (const Word0Change& change : Word0Changes())
        if (change.ms >= inchingOff && !(change.value & 1u) && offAt == ~0ul)
            offAt = change.ms;
    ASSERT_NE(~0ul, offAt) << "the inching request never went off:\n" << Read(Out("port301.log"));
    std::printf("inching request off %lu ms after 1215 and 1715 withdrew the permission\n", offAt - inchingOff);
    EXPECT_TIME_LE(offAt - inchingOff, static_cast<unsigned long>(offWithinMs))
        << "the inching request stayed on after the permission was withdrawn";
    EXPECT_FALSE(InchingRequestSetBetween(offAt, inchingOn))
        << "the inching request went out while 1215 and 1715 did not allow it:\n" << Read(Out("port301.log"));
    EXPECT_FALSE(InchingRequestAt(inchingOn - 1)) << Read(Out("port301.log"));
}

std::string BusLinkRun::InchingScenario(unsigned long inchingOff, const std::string& fault, unsigned long inchingOn,
                                        bool word15LikeTheCheck)
{
    std::ostringstream scenario;
    // With inchingOff 2000, the scenario holds "2000 port 1215 0 0". The fault text is inserted
    // verbatim, so it must end with a newline. Only 1215 is re-enabled at inchingOn.
    scenario << Markers(0x4000, word15LikeTheCheck) << inchingOff << " port 1215 0 0\n" << inchingOff << " port 1715 0 0\n" << fault
             << inchingOn << " port 1215 0 0x4000\n";
    for (int w = 2; w <= 7; ++w)
        scenario << inchingOn << " port 300 " << w << " 1060\n";
    return scenario.str();
}

void BusLinkRun::InchingUntilAllowedAgain(unsigned long inchingOff, unsigned long inchingOn, int offWithinMs)
{
    WaitForScenarioStart();
    WaitForWindow();
    ToTheInchingScreen(inchingOff);
    // An ASSERT failure inside a helper only returns from that helper, so the failure is checked
    // here before going on.
    if (HasFatalFailure())
        return;
    ExpectNothingOfAnotherPort(inchingOff, inchingOn, offWithinMs);
}

void BusLinkRun::ExpectTheBusFollowedAgain(const char* name, unsigned long inchingOn)
{
    std::this_thread::sleep_until(AtScenario(inchingOn));
    // Both timings printed below are measured from this wall-clock moment.
    const Clock::time_point allowed = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return InchingRequestAt(~0ul); }, 8000)) << "inching allowed again: the request goes out";
    const long requestAfter = testsupport::MsSince(allowed);
    // The file must become exactly WheelFile(1060), the diameters port 300 carries from inchingOn.
    EXPECT_TRUE(WaitFor([&] { return Read(Work("wheeldiameteroutput.txt")) == WheelFile(1060); }, 8000))
        << Read(Work("wheeldiameteroutput.txt"));
    std::printf("%s: inching request %ld ms after 1215 allowed it, wheel diameters of port 300 on file %ld ms after "
                "it brought them\n",
                name, requestAfter, testsupport::MsSince(allowed));
}

void BusLinkRun::WaitForScenarioStart()
{
    ASSERT_TRUE(WaitFor([this] { return SimSaid("scenario started") > 0; }, 15000)) << Read(Out("mvbsim.out"));
    // Taken once mvbsim reports "scenario started"; AtScenario adds scenario milliseconds to this
    // time.
    started_ = Clock::now();
}

namespace {

bool Starts(const std::string& line, const char* start) { return line.compare(0, std::strlen(start), start) == 0; }

// The port a put-port-configuration frame configures ("48 hh ll": the low
// 12 bits of the word); -1 for any other frame.
int ConfiguredPort(const std::string& frame)
{
    unsigned high = 0, low = 0;
    if (!Starts(frame, "48 ") || std::sscanf(frame.c_str(), "48 %x %x", &high, &low) != 2)
        return -1;
    // "48 C1 2D" gives 0xC12D & 0x0FFF = 0x12D = 301.
    return static_cast<int>((high << 8 | low) & 0x0FFF);
}

}  // namespace

std::vector<TimedFrame> TimedFrames(const std::string& frames)
{
    std::vector<TimedFrame> timed;
    std::istringstream in(frames);
    for (std::string line; std::getline(in, line);) {
        // Lines without a space are skipped. The time is parsed by strtod from the start of the
        // line, and the frame is the rest after the first blank.
        const std::string::size_type blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        timed.push_back({std::strtod(line.c_str(), nullptr), line.substr(blank + 1)});
    }
    return timed;
}

std::vector<Poll> Polls(const std::vector<TimedFrame>& all)
{
    std::vector<TimedFrame> frames;
    for (const TimedFrame& frame : all)
        if (frame.frame != "open" && frame.frame != "closed")
            frames.push_back(frame);
    std::size_t firstRead = frames.size();
    // firstRead stays frames.size() when there is no read, and then every table-port configuration
    // counts.
    for (std::size_t i = 0; i < frames.size() && firstRead == frames.size(); ++i)
        if (Starts(frames[i].frame, "47 "))
            firstRead = i;
    std::size_t first = 0;
    for (std::size_t i = 0; i < firstRead; ++i) {
        const int port = ConfiguredPort(frames[i].frame);
        // first ends up just after the last table-port configuration before the first read;
        // configurations of other addresses are ignored.
        if (port >= 0 && mvb_is_table_port(static_cast<unsigned>(port)))
            first = i + 1;
    }
    if (first > 0 && ConfiguredPort(frames[first - 1].frame) == 301)
        ++first;  // its data put belongs to the start-up
    std::vector<Poll> polls;
    for (std::size_t i = first; i < frames.size(); ++i) {
        // Frames before the first port 301 put after start-up belong to no poll and are dropped.
        if (Starts(frames[i].frame, "50 01 2D"))
            polls.emplace_back();
        if (!polls.empty())
            polls.back().push_back(frames[i]);
    }
    return polls;
}

std::size_t PortReads(const Poll& poll)
{
    std::size_t reads = 0;
    for (const TimedFrame& frame : poll)
        reads += Starts(frame.frame, "47 ") && !Starts(frame.frame, "47 01 2D");
    return reads;
}

double FramesMs(Clock::time_point time)
{
    // Milliseconds since the steady clock's epoch, the same scale as the ms field of TimedFrame.
    return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

ProcessorWaits::ProcessorWaits(std::vector<pid_t> programs)
    : programs_(std::move(programs)), thread_([this] {
          while (!stop_) {
              // A sample is taken about every 5 ms until stop_ is set; each push is done under
              // mutex_ because Between reads concurrently.
              const Sample sample{FramesMs(Clock::now()), testsupport::WaitedForAProcessorMs(programs_)};
              {
                  std::lock_guard<std::mutex> lock(mutex_);
                  samples_.push_back(sample);
              }
              Sleep(5);
          }
      })
{
}

ProcessorWaits::~ProcessorWaits()
{
    // stop_ is set before the join so that the loop ends; the thread uses programs_ and samples_,
    // so it must finish before they are destroyed.
    stop_ = true;
    thread_.join();
}

// The caller must hold mutex_. Samples are appended in time order, so the last one at or before ms
// is returned, and 0 when ms precedes them all.
double ProcessorWaits::At(double ms) const
{
    double waited = 0;
    for (const Sample& sample : samples_) {
        if (sample.ms > ms)
            break;
        waited = sample.waited;
    }
    return waited;
}

double ProcessorWaits::Between(double fromMs, double toMs) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Clamped at 0 so that an empty or reversed range gives no negative wait.
    return std::max(0.0, At(toMs) - At(fromMs));
}

std::string ConfigFrame(const MvbPort& entry)
{
    const unsigned short word = mvb_port_config_word(entry);
    char frame[16];
    // Upper-case hex, so the result compares equal to the frames record's text, for example "48 C1
    // 2D".
    std::snprintf(frame, sizeof frame, "48 %02X %02X", word >> 8, word & 0xFF);
    return frame;
}

std::vector<std::string> MissingConfiguration(const std::vector<TimedFrame>& frames, std::size_t from, double* doneMs)
{
    std::set<std::string> wanted = {"43 D0 99"};
    for (const MvbPort& entry : mvb_config_ports)
        wanted.insert(ConfigFrame(entry));
    for (std::size_t i = from; i < frames.size() && !wanted.empty(); ++i)
        if (wanted.erase(frames[i].frame.substr(0, 8)) && wanted.empty() && doneMs)
            *doneMs = frames[i].ms;
    // The missing frames come out in the set's sorted order.
    return std::vector<std::string>(wanted.begin(), wanted.end());
}

}  // namespace buslink
