// Cost of the bus link: one 100 ms poll and the whole start-up, against the
// device model in this program (CABDISPLAY_MVB=model) and over the socket
// link to mvbsim.
#include "KeypadLine.h"
#include "MueDevice.h"
#include "PortTable.h"
#include "RegisterAccess.h"
#include "RegisterBackends.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The start-up prints its lines; keep them out of the results.
class QuietStdout {
public:
    QuietStdout() : saved_(::dup(1))
    {
        std::fflush(stdout);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
private:
    int saved_;
};

// A pseudo-terminal standing in for the keypad line.
class Keypad {
public:
    Keypad()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        ::setenv("CABDISPLAY_KEYPAD", ::ptsname(master_), 1);
    }
    ~Keypad() { ::close(master_); }
private:
    int master_;
};

// mvbsim on a socket in a private directory, for the lifetime of the object.
// With a scenario (its text), on a line of paceUs a byte (0: each reply at
// once).
class Simulator {
public:
    explicit Simulator(const std::string& scenario = "", unsigned paceUs = 0)
    {
        char dir[] = "/tmp/bench-bus-XXXXXX";
        dir_ = ::mkdtemp(dir);
        socket_ = dir_ + "/mvb.sock";
        const std::string ready = dir_ + "/mvbsim.out", scenarioPath = dir_ + "/scenario.scn";
        if (!scenario.empty())
            std::ofstream(scenarioPath) << scenario;
        std::vector<std::string> args = {MVBSIM_PROGRAM, "--socket", socket_, "--log", "/dev/null"};
        if (!scenario.empty())
            args.insert(args.end(), {"--scenario", scenarioPath});
        if (paceUs)
            args.insert(args.end(), {"--pace-us", std::to_string(paceUs)});
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!std::freopen(ready.c_str(), "w", stdout))
                ::_exit(126);
            ::execv(MVBSIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        for (int round = 0; round < 500 && !Listening(ready); ++round)
            ::usleep(10000);
        ::setenv("CABDISPLAY_MVB", ("sim:" + socket_).c_str(), 1);
    }
    ~Simulator()
    {
        reg_close();
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::unlink((dir_ + "/mvbsim.out").c_str());
        ::unlink((dir_ + "/scenario.scn").c_str());
        ::rmdir(dir_.c_str());
    }
private:
    static bool Listening(const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "r");
        char line[128] = {};
        const bool up = f && std::fgets(line, sizeof line, f) && std::string(line).find("listening") != std::string::npos;
        if (f)
            std::fclose(f);
        return up;
    }
    std::string dir_, socket_;
    pid_t pid_ = -1;
};

void StartUp()
{
    QuietStdout quiet;
    Cmain();
}

// The line closed as the program closes it at its end, so that the next
// start-up opens it again (a terminal is opened for the display alone).
void CloseLine()
{
    CloseKeypadLine();
}

// The bytes one healthy poll moves through the data register: commands out,
// replies in (counters of the in-process poll).
void CountOnePoll(benchmark::State& state)
{
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    device.ClearFrames();
    device.SetRecordFrames(true);
    FetchMVBData();
    device.SetRecordFrames(false);
    double out = 0, in = 0;
    for (const mue_sim::MueDevice::Frame& frame : device.Frames()) {
        out += static_cast<double>(frame.size());
        in += static_cast<double>(mue_sim::ReplyLength(frame[0]));
    }
    state.counters["commands"] = static_cast<double>(device.Frames().size());
    state.counters["bytes_out"] = out;
    state.counters["bytes_in"] = in;
    device.ClearFrames();
}

void BM_PollInProcess(benchmark::State& state)
{
    ::setenv("CABDISPLAY_MVB", "model", 1);
    Keypad keypad;
    mue_sim::InProcessDevice().Reset();
    mue_sim::InProcessDevice().SetRecordFrames(false);
    StartUp();
    FetchMVBData();  // the first poll proves the stream
    for (auto _ : state)
        FetchMVBData();
    CountOnePoll(state);
    CloseLine();
    reg_close();
}

void BM_StartUpInProcess(benchmark::State& state)
{
    ::setenv("CABDISPLAY_MVB", "model", 1);
    Keypad keypad;
    mue_sim::InProcessDevice().Reset();
    mue_sim::InProcessDevice().SetRecordFrames(false);
    for (auto _ : state) {
        StartUp();
        CloseLine();
    }
    reg_close();
}

void BM_PollSocket(benchmark::State& state)
{
    Simulator simulator;
    Keypad keypad;
    StartUp();
    for (auto _ : state)
        FetchMVBData();
    CloseLine();
}

void BM_StartUpSocket(benchmark::State& state)
{
    Simulator simulator;
    Keypad keypad;
    for (auto _ : state) {
        StartUp();
        CloseLine();
    }
}

// A word a port publishes, in the first set and in the second.
unsigned short Word(unsigned port, unsigned w, int set)
{
    const unsigned short first = static_cast<unsigned short>(w << 12 | port);
    return set == 1 ? first : static_cast<unsigned short>(first ^ 0x0FFF);
}

// Over the socket on a line of 87 us a byte, polls 100 ms apart (the
// cab's period, on the wall clock): every port publishes a first set of
// words, then at 3 s a second; the polls until every buffer holds the
// second set (polls_for_the_list), the longest time between two reads of
// the speed port 1020 and of 1215 (their buffers taking a word that changes
// every 100 ms), the longest poll.
void BM_ListOverPacedSocket(benchmark::State& state)
{
    std::ostringstream scenario;
    for (int set = 1; set <= 2; ++set)
        for (const MvbPort& entry : mvb_poll_ports)
            for (unsigned w = 0; w < entry.size / 2u; ++w)
                if (!(entry.port == 300 || ((entry.port == 1215 || entry.port == 1715) && w == 0)))
                    scenario << (set == 1 ? 0 : 3000) << " port " << entry.port << " " << w << " "
                             << Word(entry.port, w, set) << "\n";
    for (int ms = 0; ms < 30000; ms += 100)
        for (unsigned port : {1020, 1215})
            scenario << ms << " port " << port << " 1 " << ms / 100 << "\n";
    Simulator simulator(scenario.str(), 87);
    Keypad keypad;
    StartUp();
    typedef std::chrono::steady_clock Clock;
    for (auto _ : state) {
        const Clock::time_point begun = Clock::now();
        // The scenario's clock starts at the first poll: the second set
        // comes just before the 31st.
        const long fromSecond = 31;
        long polls = 0, longestMs = 0;
        std::map<unsigned, unsigned short> lastWord;
        std::map<unsigned, Clock::time_point> lastNew;
        std::map<unsigned, long> longestGapMs;
        while (polls < fromSecond + 200) {
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(100 * polls));
            const Clock::time_point start = Clock::now();
            FetchMVBData();
            ++polls;
            longestMs = std::max<long>(longestMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      Clock::now() - start).count());
            for (const auto& port : {std::make_pair(1020u, FLG1_1020[1]), std::make_pair(1215u, HBB1_1215[1])}) {
                if (lastWord.count(port.first) && lastWord[port.first] != port.second) {
                    if (lastNew.count(port.first))
                        longestGapMs[port.first] = std::max<long>(
                            longestGapMs[port.first],
                            std::chrono::duration_cast<std::chrono::milliseconds>(start - lastNew[port.first]).count());
                    lastNew[port.first] = start;
                }
                lastWord[port.first] = port.second;
            }
            bool all = polls >= fromSecond;
            for (const MvbPort& entry : mvb_poll_ports)
                for (unsigned w = 0; all && w < entry.size / 2u; ++w)
                    if (!(entry.port == 300 || ((entry.port == 1215 || entry.port == 1715) && w == 0) ||
                          ((entry.port == 1020 || entry.port == 1215) && w == 1)))
                        all = entry.buffer[w] == Word(entry.port, w, 2);
            if (all) {
                state.counters["polls_for_the_list"] = static_cast<double>(polls - fromSecond + 1);
                break;
            }
        }
        state.counters["longest_poll_ms"] = static_cast<double>(longestMs);
        state.counters["speed_port_gap_ms"] = static_cast<double>(longestGapMs[1020]);
        state.counters["inching_port_gap_ms"] = static_cast<double>(longestGapMs[1215]);
    }
    CloseLine();
}

}  // namespace

BENCHMARK(BM_PollInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollSocket)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpSocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOverPacedSocket)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    mue_sim::AddRegisterBackends();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
