// The display's bus poll on a serial line of 87 us a byte, against the
// device model inside this program, on the model's own clock: the clock
// moves only as the driver works the registers (a microsecond an access)
// and as it waits (as long as it asks), so the figures are the same on a
// loaded machine and ten minutes of polls take seconds. Prints, for the
// paced line: the polls the list takes, what a healthy poll moves, the
// double fault (a stray byte ahead of 1715's reply, a byte of a later reply
// lost) struck 13 times, a put of port 301 that loses its letter where its
// data form a device configuration of 0, and random mixes of the line's
// faults (mvbsim's mix) over simulated minutes. A program, not a test.
//
//   bench_bus_line [MINUTES [PER_MILLE...]]   (default: 10 minutes, mixes of 10 and 30 per mille)
//
// Every polled port publishes new words every 100 ms (each word tells its
// port, its index and when it was published), so that after every poll
// each buffer shows whose words it holds and how old they are: its own
// port's of some time ("fresh" up to that time), its own with one byte
// changed on the line (which no check of the protocol can see), or
// anything else (another port's, or shifted: what the proof must never let
// through).
#include "MueAccess.h"
#include "MueChannel.h"
#include "MueDevice.h"
#include "MvbApp.h"
#include "PortTable.h"
#include "RegisterAccess.h"
#include "RegisterBackends.h"
#include "Scenario.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const unsigned kLineByteUs = 87;
const long long kPollUs = 100000;

// --- the model's clock, behind the register hooks ---

long long nowUs = 0;

long long ClockUs() { return nowUs; }
long long ClockMs() { return nowUs / 1000; }
time_t ClockSeconds(time_t* out)
{
    const time_t seconds = static_cast<time_t>(nowUs / 1000000);
    if (out)
        *out = seconds;
    return seconds;
}

unsigned char In(unsigned short port)
{
    ++nowUs;
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    if (port == cch_reg_stat)
        return device.ReadStatus();
    return port == cch_reg_data ? device.ReadData() : 0xFF;
}

// The inching permission of 1215 and 1715 (word 0 bit 14) as the vehicle
// gives it: -1 as the markers have it, 0 withdrawn, 1 allowed; withdrawn at
// withdrawAtUs (-1: not), and when port 301's request went off.
int inchingOverride = -1;
long long withdrawAtUs = -1, requestOffUs = -1;
void PublishInching();

// When the device's configuration last stopped being the display's, and
// when it was the display's again; how often it was lost.
long long configLostAt = -1, configBackAt = -1;
unsigned long configLosses = 0;

// The words of the display's last put of port 301, as it wrote them.
unsigned short lastPut[16] = {};
std::vector<unsigned char> writing;  // the command being written
std::size_t writingLength = 0;

void Track(unsigned char value)
{
    if (writing.empty()) {
        writingLength = mue_sim::CommandLength(value);
        if (writingLength == 0)
            return;
    }
    writing.push_back(value);
    if (writing.size() < writingLength)
        return;
    if (writing[0] == 'P' && writing[1] == 0x01 && writing[2] == 0x2D)
        for (int w = 0; w < 16; ++w)
            lastPut[w] = static_cast<unsigned short>(writing[3 + 2 * w] << 8 | writing[4 + 2 * w]);
    writing.clear();
}

void Out(unsigned char value, unsigned short port)
{
    ++nowUs;
    if (port != cch_reg_data)
        return;
    if (withdrawAtUs >= 0 && nowUs >= withdrawAtUs) {
        inchingOverride = 0;
        PublishInching();
        withdrawAtUs = -1;
    }
    Track(value);
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    const bool before = device.DeviceConfig() == 0xD099;
    device.WriteData(value);
    const bool after = device.DeviceConfig() == 0xD099;
    if (before && !after) {
        configLostAt = nowUs;
        ++configLosses;
    }
    if (!before && after)
        configBackAt = nowUs;
}

bool Wait(unsigned char, long microseconds)
{
    nowUs += microseconds;
    return true;
}

// --- what every polled port publishes ---

unsigned Hash(unsigned x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Word w of a port published at epoch e (one epoch: 100 ms). The bits that
// decide port 301 (the inching permission, the cab-2 key, the wheel
// diameters and their valid bit) stay as in epoch 0, as a vehicle's do: a
// port's buffer takes a change of them only as two reads agree.
unsigned short Marker(unsigned port, unsigned w, long long e)
{
    const auto at = [port, w](long long epoch) {
        return static_cast<unsigned short>(Hash((port << 20) ^ (w << 16) ^ static_cast<unsigned>(epoch) ^ 0x5bd1e995u));
    };
    unsigned short deciding = 0;
    for (const MvbDecidingField& field : mvb_deciding_fields)
        if (field.port == port && w >= field.firstWord && w <= field.lastWord)
            deciding = static_cast<unsigned short>(deciding | (field.mask ? field.mask : 0xFFFF));
    unsigned short word = static_cast<unsigned short>((at(e) & ~deciding) | (at(0) & deciding));
    if ((port == 1215 || port == 1715) && w == 0 && inchingOverride >= 0)
        word = static_cast<unsigned short>((word & ~0x4000) | (inchingOverride ? 0x4000 : 0));
    return word;
}

// One entry a buffer (port 3005 is read twice a poll into one).
std::vector<MvbPort> Buffers()
{
    std::vector<MvbPort> buffers;
    for (const MvbPort& entry : mvb_poll_ports)
        if (std::none_of(buffers.begin(), buffers.end(), [&](const MvbPort& b) { return b.buffer == entry.buffer; }))
            buffers.push_back(entry);
    return buffers;
}

long long publishedEpoch = 0;

void PublishInching()
{
    if (inchingOverride < 0)
        return;
    for (unsigned short port : {1215, 1715})
        mue_sim::InProcessDevice().SetSinkWord(port, 0, Marker(port, 0, publishedEpoch));
}

void Publish(long long epoch)
{
    publishedEpoch = epoch;
    for (const MvbPort& entry : Buffers())
        for (unsigned w = 0; w < entry.size / 2u; ++w)
            mue_sim::InProcessDevice().SetSinkWord(entry.port, w, Marker(entry.port, w, epoch));
    PublishInching();
}

// --- port 301: the words a display's decode tick would leave ---

unsigned rng = 12345;
unsigned Draw(unsigned range)
{
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng % range;
}

// Inching request and motor isolation bits, the inching speed, six wheel
// diameters (1016..1097 mm, some of whose bytes are command letters), a
// locomotive number, a trip reset count.
void NewPort301Words()
{
    std::fill(DDU_301, DDU_301 + 16, 0);
    DDU_301[0] = static_cast<unsigned short>(Draw(2) | (Draw(2) << 3) | (Draw(2) << 15));
    DDU_301[1] = static_cast<unsigned short>(5 + Draw(11));
    for (int i = 2; i < 8; ++i)
        DDU_301[i] = static_cast<unsigned short>(1016 + Draw(82));
    DDU_301[8] = static_cast<unsigned short>(30000 + Draw(10000));
    DDU_301[10] = static_cast<unsigned short>(Draw(100));
}

// Port 301 as the device holds it: the words of the display's last put;
// the display's words now.
bool Port301As(const unsigned short* words)
{
    for (unsigned w = 0; w < 16; ++w)
        if (mue_sim::InProcessDevice().PortWord(301, w) != words[w])
            return false;
    return true;
}

// --- standard output of the poll, counted ---

class Captured {
public:
    Captured()
    {
        std::fflush(stdout);
        saved_ = ::dup(1);
        char path[] = "/tmp/bench-bus-line-XXXXXX";
        file_ = ::mkstemp(path);
        ::unlink(path);
        ::dup2(file_, 1);
    }
    ~Captured() { Restore(); }
    std::string Restore()
    {
        if (saved_ < 0)
            return text_;
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
        saved_ = -1;
        ::lseek(file_, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(file_, buffer, sizeof buffer)) > 0)
            text_.append(buffer, static_cast<std::size_t>(n));
        ::close(file_);
        return text_;
    }

private:
    int saved_ = -1, file_ = -1;
    std::string text_;
};

std::size_t Count(const std::string& text, const char* words)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1))
        ++count;
    return count;
}

// --- a run: the start-up, then polls every 100 ms of the model's clock ---

struct Figures {
    long polls = 0;
    unsigned long foreign = 0, changed = 0;  // buffer checks: not its own port's words / one byte changed
    std::string firstForeign;
    double stalestMs = 0, medianWorstMs = 0;  // the longest time a buffer went without new words
    long long port301WrongUs = 0, port301LongestUs = 0, port301LongestAfterLostPutUs = 0;
    long long port301BehindUs = 0, port301BehindLongestUs = 0;  // the device not yet holding the display's words
    long long configWrongUs = 0, configLongestUs = 0;
    long long longestPollUs = 0;
    std::string lines;
};

class Run {
public:
    explicit Run(unsigned paceUs)
    {
        ::setenv("CABDISPLAY_MVB", "model", 1);
        mue_sim::MueDevice& device = mue_sim::InProcessDevice();
        device.Reset();
        device.SetRecordFrames(false);
        nowUs = 1000000;
        device.SetClock(&ClockUs);
        cch_clock_ms = &ClockMs;
        cch_clock = &ClockSeconds;
        reg_install_hooks(&In, &Out, &Wait);
        device.faults.paceUs = paceUs;
        for (const MvbPort& entry : mvb_config_ports)
            if (entry.buffer)
                std::fill_n(entry.buffer, entry.size / 2, 0);
        rng = 12345;
        NewPort301Words();
        std::copy(DDU_301, DDU_301 + 16, lastPut);
        writing.clear();
        buffers_ = Buffers();
        epoch_ = nowUs / kPollUs;
        Publish(epoch_);
        {
            Captured quiet;
            init_mvb_app();
            MVB_Init_list();
            mvb_poll_reset();
        }
        matched_.assign(buffers_.size(), -1);
        worst_.assign(buffers_.size(), 0);
    }
    ~Run()
    {
        reg_close();
        reg_install_hooks(nullptr, nullptr);
    }

    // One poll at the next 100 ms, the buffers checked after it.
    void Poll()
    {
        const long long start = nowUs;
        if (nowUs / kPollUs != epoch_) {
            epoch_ = nowUs / kPollUs;
            Publish(epoch_);
        }
        {
            Captured lines;
            read_mvb_vars();
            figures_.lines += lines.Restore();
        }
        ++figures_.polls;
        figures_.longestPollUs = std::max(figures_.longestPollUs, nowUs - start);
        Check();
        nowUs = std::max(nowUs, start + kPollUs);
    }

    // The epoch each buffer's words were published at (-1: none yet, or
    // not its own).
    const std::vector<long long>& Matched() const { return matched_; }
    long long Epoch() const { return epoch_; }
    Figures& Result()
    {
        // Episodes still open end now.
        if (wrong301Since_ >= 0) {
            figures_.port301WrongUs += nowUs - wrong301Since_;
            figures_.port301LongestUs = std::max(figures_.port301LongestUs, nowUs - wrong301Since_);
            wrong301Since_ = nowUs;
        }
        if (behind301Since_ >= 0) {
            figures_.port301BehindUs += nowUs - behind301Since_;
            figures_.port301BehindLongestUs = std::max(figures_.port301BehindLongestUs, nowUs - behind301Since_);
            behind301Since_ = nowUs;
        }
        if (configSince_ >= 0) {
            figures_.configWrongUs += nowUs - configSince_;
            figures_.configLongestUs = std::max(figures_.configLongestUs, nowUs - configSince_);
            configSince_ = nowUs;
        }
        std::vector<long long> worst = worst_;
        std::sort(worst.begin(), worst.end());
        figures_.stalestMs = static_cast<double>(worst.back() * kPollUs) / 1000.0;
        figures_.medianWorstMs = static_cast<double>(worst[worst.size() / 2] * kPollUs) / 1000.0;
        return figures_;
    }
    // From now on each buffer counts as stale from the epoch it holds.
    void StartCounting()
    {
        firstEpoch_ = epoch_;
        std::fill(worst_.begin(), worst_.end(), 0);
    }

private:
    void Check()
    {
        for (std::size_t i = 0; i < buffers_.size(); ++i) {
            const MvbPort& entry = buffers_[i];
            const unsigned words = entry.size / 2u;
            long long found = -1;
            bool oneByte = false;
            const long long oldest = std::max<long long>(matched_[i] >= 0 ? matched_[i] : epoch_ - 3000, 0);
            for (long long e = epoch_; e >= oldest && found < 0; --e) {
                unsigned differing = 0;
                for (unsigned w = 0; w < words && differing < 2; ++w) {
                    const unsigned short want = Marker(entry.port, w, e), have = entry.buffer[w];
                    if (want != have)
                        differing += ((want ^ have) & 0xFF00) && ((want ^ have) & 0x00FF) ? 2 : 1;
                }
                if (differing == 0)
                    found = e;
                else if (differing == 1)
                    oneByte = true;
            }
            const bool zeros = std::all_of(entry.buffer, entry.buffer + words, [](unsigned short w) { return w == 0; });
            if (found >= 0) {
                matched_[i] = std::max(matched_[i], found);
            } else if (oneByte) {
                ++figures_.changed;
            } else if (!(zeros && matched_[i] < 0)) {
                if (figures_.firstForeign.empty()) {
                    char text[96];
                    std::snprintf(text, sizeof text, "port %u word 0 0x%04X after poll %ld", entry.port,
                                  entry.buffer[0], figures_.polls);
                    figures_.firstForeign = text;
                }
                ++figures_.foreign;
            }
            if (matched_[i] >= 0)
                worst_[i] = std::max(worst_[i], epoch_ - std::max(matched_[i], firstEpoch_));
        }
        mue_sim::MueDevice& device = mue_sim::InProcessDevice();
        Episode(!Port301As(lastPut), wrong301Since_, figures_.port301WrongUs, figures_.port301LongestUs,
                &figures_.port301LongestAfterLostPutUs, device.LastPutByteLostUs());
        Episode(!Port301As(DDU_301), behind301Since_, figures_.port301BehindUs, figures_.port301BehindLongestUs,
                nullptr, -1);
        Episode(device.DeviceConfig() != 0xD099, configSince_, figures_.configWrongUs, figures_.configLongestUs,
                nullptr, -1);
    }
    void Episode(bool wrong, long long& since, long long& total, long long& longest, long long* afterLostPut,
                 long long lostPutAt)
    {
        if (wrong && since < 0)
            since = nowUs;
        if (!wrong && since >= 0) {
            const long long length = nowUs - since;
            total += length;
            const bool lostPut = lostPutAt >= 0 && lostPutAt >= since - 200000;
            if (afterLostPut && lostPut)
                *afterLostPut = std::max(*afterLostPut, length);
            else
                longest = std::max(longest, length);
            since = -1;
        }
    }

    std::vector<MvbPort> buffers_;
    std::vector<long long> matched_, worst_;
    long long epoch_ = 0, firstEpoch_ = 0, wrong301Since_ = -1, behind301Since_ = -1, configSince_ = -1;
    Figures figures_;
};

// Polls until the stream is in step and every buffer holds its port's
// words (at most 20 s).
bool Settle(Run& run)
{
    for (int i = 0; i < 200; ++i) {
        run.Poll();
        if (mvb_poll_link() == MvbLink::InStep &&
            std::all_of(run.Matched().begin(), run.Matched().end(), [](long long e) { return e >= 0; }))
            return true;
    }
    return false;
}

// Polls from now until every buffer holds words published at or after now.
long PollsForTheList(Run& run, int most)
{
    const long long from = run.Epoch() + 1;
    for (long polls = 1; polls <= most; ++polls) {
        run.Poll();
        if (std::all_of(run.Matched().begin(), run.Matched().end(), [&](long long e) { return e >= from; }))
            return polls;
    }
    return -1;
}

void Healthy()
{
    Run run(kLineByteUs);
    if (!Settle(run)) {
        std::printf("healthy line: the list never read\n");
        return;
    }
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    device.ClearFrames();
    device.SetRecordFrames(true);
    run.Poll();
    device.SetRecordFrames(false);
    std::size_t commands = device.Frames().size(), out = 0, in = 0;
    for (const mue_sim::MueDevice::Frame& frame : device.Frames()) {
        out += frame.size();
        in += mue_sim::ReplyLength(frame[0]);
    }
    long most = 0, total = 0;
    for (int i = 0; i < 10; ++i) {
        const long polls = PollsForTheList(run, 100);
        most = std::max(most, polls < 0 ? 1000 : polls);
        total += polls;
    }
    Figures& f = run.Result();
    std::printf("healthy line, 87 us a byte: every buffer new within %ld polls (%.1f on average); a poll moves %zu "
                "commands, %zu bytes out, %zu in; the longest poll %.1f ms\n",
                most, static_cast<double>(total) / 10, commands, out, in,
                static_cast<double>(f.longestPollUs) / 1000.0);
    // The ports read on their own: the longest time between two reads of
    // each, on the model's clock, over 300 polls.
    std::map<unsigned, long long> lastUs, longestUs;
    std::map<unsigned, unsigned long> seals;
    device.ClearFrames();
    device.SetRecordFrames(true);
    for (int i = 0; i < 300; ++i) {
        const long long start = nowUs;
        run.Poll();
        for (const mue_sim::MueDevice::Frame& frame : device.Frames())
            if (frame[0] == 'G' && frame.size() == 3) {
                const unsigned port = static_cast<unsigned>((frame[1] << 8 | frame[2]) & 0x0FFF);
                if (lastUs.count(port))
                    longestUs[port] = std::max(longestUs[port], start - lastUs[port]);
                lastUs[port] = start;
            }
        device.ClearFrames();
    }
    device.SetRecordFrames(false);
    long long listLongest = 0;
    for (const auto& port : longestUs)
        if (mvb_often_read_of(0) >= 0 && port.first != 301) {
            bool often = false;
            for (const MvbOftenRead& o : mvb_often_reads)
                often = often || mvb_poll_ports[o.read].port == port.first;
            if (!often)
                listLongest = std::max(listLongest, port.second);
        }
    std::printf("healthy line: the longest time between two reads of a port (polls 100 ms apart): 1215 %.0f ms, "
                "1715 %.0f ms, 1020 (the speed) %.0f ms, 1520 %.0f ms, 1040 (the brake pipe) %.0f ms, 300 %.0f ms, "
                "1010 %.0f ms; a port of the list %.0f ms\n",
                longestUs[1215] / 1000.0, longestUs[1715] / 1000.0, longestUs[1020] / 1000.0,
                longestUs[1520] / 1000.0, longestUs[1040] / 1000.0, longestUs[300] / 1000.0,
                longestUs[1010] / 1000.0, listLongest / 1000.0);
}

void Report(const char* name, Figures& f)
{
    std::printf("%s: %ld polls; a buffer after a poll holding words not its own port's: %lu times%s%s; with one "
                "byte changed on the line: %lu times; the longest a buffer went without new words %.1f s (the median buffer's longest %.1f s)\n",
                name, f.polls, f.foreign, f.firstForeign.empty() ? "" : ", first ", f.firstForeign.c_str(),
                f.changed, f.stalestMs / 1000, f.medianWorstMs / 1000);
    std::printf("%s: port 301 unlike the display's last put %.1f s in all, at most %.0f ms at a time but after a lost "
                "put byte (%.0f ms after one); behind the display's words at most %.0f ms; device configuration not "
                "0xD099 after a poll %.1f s in all, at most %.0f ms; the longest poll %.1f ms\n",
                name, static_cast<double>(f.port301WrongUs) / 1e6, static_cast<double>(f.port301LongestUs) / 1000,
                static_cast<double>(f.port301LongestAfterLostPutUs) / 1000,
                static_cast<double>(f.port301BehindLongestUs) / 1000, static_cast<double>(f.configWrongUs) / 1e6,
                static_cast<double>(f.configLongestUs) / 1000, static_cast<double>(f.longestPollUs) / 1000);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < f.lines.size();) {
        const std::size_t end = std::min(f.lines.find('\n', at), f.lines.size());
        lines += f.lines.find_first_not_of("\r", at) < end;
        at = end + 1;
    }
    const std::size_t known = Count(f.lines, "MVB reply stream") + Count(f.lines, "TIMEOUT") +
                              Count(f.lines, "configured again");
    std::printf("%s: lines: %zu out of step, %zu in step again, %zu TIMEOUT, %zu device configured again, %zu other\n",
                name, Count(f.lines, "MVB reply stream out of step"), Count(f.lines, "MVB reply stream in step again"),
                Count(f.lines, "TIMEOUT"), Count(f.lines, "configured again"), lines - known);
    std::map<std::string, int> device;
    for (std::size_t at = f.lines.find("MVB device"); at != std::string::npos; at = f.lines.find("MVB device", at + 1))
        ++device[f.lines.substr(at, f.lines.find('\n', at) - at)];
    for (const auto& line : device)
        std::printf("%s:   %d x \"%s\"\n", name, line.second, line.first.c_str());
}

// The double fault at port 1715, 13 times a second apart.
void DoubleFault()
{
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    run.StartCounting();
    long longestBack = 0;
    for (int event = 0; event < 13; ++event) {
        mvbsim::ApplyFault("double@1715", mue_sim::InProcessDevice().faults);
        int polls = 0;
        while (mue_sim::InProcessDevice().faults.OnceArmed() && polls++ < 100)
            run.Poll();
        const long back = PollsForTheList(run, 200);
        longestBack = std::max(longestBack, back < 0 ? 1000 : back);
        while (run.Result().polls % 10)
            run.Poll();
    }
    Figures& f = run.Result();
    Report("double fault at 1715, 13 events", f);
    std::printf("double fault at 1715, 13 events: every buffer new again within %ld polls after each\n", longestBack);
}

// A put of port 301 whose letter is lost: its data bytes are taken as
// commands, among them 43 00 00 (a wheel diameter of 1091 mm, 0x0443, and
// a locomotive number of 0): a device configuration of 0.
void LostPutLetter()
{
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    std::fill(DDU_301, DDU_301 + 16, 0);
    for (int i = 2; i < 7; ++i)
        DDU_301[i] = 1050;
    DDU_301[7] = 1091;
    run.Poll();
    run.Poll();
    // The next command is that poll's put of port 301.
    mvbsim::ApplyFault("lose:0", mue_sim::InProcessDevice().faults);
    configLostAt = configBackAt = -1;
    for (int i = 0; i < 100 && (configLostAt < 0 || configBackAt < configLostAt); ++i)
        run.Poll();
    Figures& f = run.Result();
    if (configLostAt < 0)
        std::printf("lost put letter: the device configuration was never lost\n");
    else if (configBackAt < configLostAt)
        std::printf("lost put letter: device configuration 0x%04X, not the display's, 10 s later\n",
                    mue_sim::InProcessDevice().DeviceConfig());
    else
        std::printf("lost put letter: the device holds the display's configuration again %.1f ms after it lost it\n",
                    static_cast<double>(configBackAt - configLostAt) / 1000);
    std::printf("lost put letter: lines: %s", f.lines.empty() ? "none\n" : "\n");
    std::fputs(f.lines.c_str(), stdout);
}

// The decode tick's inching request (port 301 word 0 bit 0) from the
// buffers of 1215 and 1715, as the inching screen sends it.
void DecodeInchingRequest()
{
    const bool allowed = (HBB1_1215[0] >> 14 & 1) || (HBB2_1715[0] >> 14 & 1);
    DDU_301[0] = static_cast<unsigned short>((DDU_301[0] & ~1u) | (allowed ? 1u : 0u));
}

// Two faults inside one reply (pair:N:C5, both sink bits in the stray
// byte), 40 at 1215, 40 at 1715 (the vehicle never allows inching here)
// and 40 at 300, each with two polls of clean reads after it: puts of port
// 301 with the inching request; polls after which 300's buffer held other
// diameters than the vehicle's.
void PairsInsideOneReply()
{
    inchingOverride = 0;
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    DDU_301[0] = 0;
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    unsigned long requests = 0, shifted = 0, struck = 0;
    device.SetWordChangeObserver([&requests](unsigned port, unsigned word, unsigned short before, unsigned short after) {
        if (port == 301 && word == 0 && !(before & 1) && (after & 1))
            ++requests;
    });
    unsigned short diameters[6];
    for (int i = 0; i < 6; ++i)
        diameters[i] = Marker(300, 2 + static_cast<unsigned>(i), 0);
    for (unsigned short port : {1215, 1715, 300})
        for (int pair = 0; pair < 40; ++pair) {
            char fault[40];
            std::snprintf(fault, sizeof fault, "pair:%d:C5@%u", 1 + pair % 34, port);
            mvbsim::ApplyFault(fault, device.faults);
            for (int n = 0, clean = 0; n < 40 && clean < 2; ++n) {
                clean += device.faults.OnceArmed() ? 0 : 1;
                run.Poll();
                DecodeInchingRequest();
                shifted += std::equal(diameters, diameters + 6, DDU_300 + 2) ? 0 : 1;
            }
            struck += device.faults.OnceArmed() ? 0 : 1;
            mvbsim::ApplyFault("none", device.faults);
        }
    device.SetWordChangeObserver(nullptr);
    inchingOverride = -1;
    std::printf("pairs inside one reply (40 at 1215, 40 at 1715, 40 at 300; %lu struck): %lu puts of port 301 with "
                "the inching request the vehicle never allowed; port 300's buffer with other diameters after %lu "
                "polls\n",
                struck, requests, shifted);
}

// A put of port 301 whose letter is lost, its data 1096 mm (0x0448: 'H')
// and 1070 mm: the device takes them for a configuration of port 1070. The
// seals read one table port back each: when it is configured again.
void PutDataConfigureAPort()
{
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    std::fill(DDU_301, DDU_301 + 16, 0);
    DDU_301[2] = 1096;
    DDU_301[3] = 1070;
    for (int i = 4; i < 8; ++i)
        DDU_301[i] = 1050;
    run.Poll();
    run.Poll();
    mvbsim::ApplyFault("lose:0", device.faults);  // the next command: that poll's put of port 301
    run.Poll();
    const unsigned short wrong = device.PortConfig(1070);
    const long long from = nowUs;
    int polls = 0;
    while (device.PortConfig(1070) != 0x242E && polls++ < 300)
        run.Poll();
    Figures& f = run.Result();
    std::printf("a put's data configure port 1070 0x%04X: configured again %.1f s later (model clock); lines:\n%s",
                wrong, static_cast<double>(nowUs - from) / 1e6, f.lines.c_str());
}

// The high byte of a configure lost, 200 times (the proofs' and seals'
// fresh addresses): ports other than 301 made sources.
void LostHighByteOfAConfigure()
{
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    std::set<unsigned> sources;
    for (int event = 0; event < 200; ++event) {
        mvbsim::ApplyFault("lose:1@H", device.faults);
        for (int n = 0; n < 10 && device.faults.OnceArmed(); ++n)
            run.Poll();
        for (int n = 0; n < 5; ++n)
            run.Poll();
        for (unsigned port = 0; port < 4096; ++port)
            if (port != 301 && (device.PortConfig(port) & 0x8000))
                sources.insert(port);
    }
    std::printf("a configure's high byte lost 200 times: %zu ports other than 301 made sources\n", sources.size());
}

// 100 withdrawals of the inching permission, each at another millisecond
// of the poll's period (the decode tick after each poll): how long port
// 301 carried the inching request after each.
void Withdrawals()
{
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    device.SetWordChangeObserver([](unsigned port, unsigned word, unsigned short before, unsigned short after) {
        if (port == 301 && word == 0 && (before & 1) && !(after & 1))
            requestOffUs = nowUs;
    });
    std::vector<long long> offMs;
    for (int k = 0; k < 100; ++k) {
        inchingOverride = 1;
        PublishInching();
        for (int i = 0; i < 20 && !(device.PortWord(301, 0) & 1); ++i) {
            run.Poll();
            DecodeInchingRequest();
        }
        const long long start = nowUs;
        run.Poll();
        DecodeInchingRequest();
        withdrawAtUs = start + 100000 + k * 1000 + 137;
        requestOffUs = -1;
        const long long at = withdrawAtUs;
        for (int i = 0; i < 10 && requestOffUs < 0; ++i) {
            run.Poll();
            DecodeInchingRequest();
        }
        offMs.push_back(requestOffUs < 0 ? 100000 : (requestOffUs - at) / 1000);
    }
    inchingOverride = -1;
    device.SetWordChangeObserver(nullptr);
    std::sort(offMs.begin(), offMs.end());
    std::printf("100 withdrawals of the inching permission: port 301's request off after %lld ms at least, %lld the "
                "median, %lld at 90 %%, %lld at most (model clock)\n",
                offMs.front(), offMs[50], offMs[90], offMs.back());
}

// A device that answers each command 5 ms late (replies whole, no line
// pace): the polls the list takes; the polls without a put of port 301.
void SlowDevice()
{
    Run run(0);
    mue_sim::InProcessDevice().faults.replyDelayMs = 5;
    if (!Settle(run)) {
        std::printf("a device 5 ms late: the list never read\n");
        return;
    }
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    long most = 0;
    for (int i = 0; i < 5; ++i)
        most = std::max(most, PollsForTheList(run, 200));
    unsigned long puts = 0, polls = 0;
    device.SetRecordFrames(true);
    for (int i = 0; i < 100; ++i) {
        device.ClearFrames();
        run.Poll();
        ++polls;
        for (const mue_sim::MueDevice::Frame& frame : device.Frames())
            puts += frame[0] == 'P' && frame[1] == 0x01 && frame[2] == 0x2D ? 1 : 0;
    }
    device.SetRecordFrames(false);
    std::printf("a device that answers each command 5 ms late: every buffer new within %ld polls; port 301 put in "
                "%lu of %lu polls\n",
                most, puts, polls);
}

void Mix(double minutes, unsigned permille)
{
    Run run(kLineByteUs);
    if (!Settle(run))
        return;
    run.StartCounting();
    configLosses = 0;
    char fault[32];
    std::snprintf(fault, sizeof fault, "mix:%u:%u", permille, permille * 7 + 1);
    mvbsim::ApplyFault(fault, mue_sim::InProcessDevice().faults);
    const long polls = static_cast<long>(minutes * 600);
    for (long i = 0; i < polls; ++i) {
        if (i % 20 == 0)
            NewPort301Words();
        run.Poll();
    }
    char name[64];
    std::snprintf(name, sizeof name, "mix of %.1f %% for %.0f min", permille / 10.0, minutes);
    Report(name, run.Result());
    std::printf("%s: the device configuration lost %lu times\n", name, configLosses);
    const mue_sim::MueDevice::MixCounts& m = mue_sim::InProcessDevice().Mixed();
    std::printf("%s: faults: %lu command bytes lost (%lu of puts), %lu reply bytes lost, %lu changed, %lu stray after, "
                "%lu stray ahead, %lu trailing, %lu sent twice, %lu double\n",
                name, m.commandByteLost, m.putByteLost, m.replyByteLost, m.replyByteChanged, m.strayAfter,
                m.strayBefore, m.trailing, m.twice, m.doubled);
}

}  // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<unsigned> mixes;
    for (int i = 2; i < argc; ++i)
        mixes.push_back(static_cast<unsigned>(std::atoi(argv[i])));
    if (mixes.empty())
        mixes = {10, 30};
    mue_sim::AddRegisterBackends();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Healthy();
    DoubleFault();
    LostPutLetter();
    PairsInsideOneReply();
    PutDataConfigureAPort();
    LostHighByteOfAConfigure();
    Withdrawals();
    SlowDevice();
    for (unsigned permille : mixes)
        Mix(minutes, permille);
    return 0;
}
