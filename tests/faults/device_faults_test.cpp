// The device model's fault modes that the whole-program fault runs use: no
// card (registers stuck at 0xFF, commands lost), garbage replies, a reply
// late, in two parts, followed by a stray byte or cut off with the link, and
// a device that forgets its configuration on a new link; and the same
// faults as mvbsim sends them over its socket.
#include <gtest/gtest.h>

#include "MueDevice.h"
#include "ProgramSupport.h"
#include "Scenario.h"
#include "TestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using mue_sim::MueDevice;

// Get port data of port 1010, the reply bytes as they come.
std::vector<unsigned char> GetPort1010(MueDevice& device)
{
    const unsigned char command[] = {'G', 0x03, 0xF2};
    device.Feed(command, sizeof command);
    std::vector<unsigned char> reply(64);
    reply.resize(device.TakeReply(reply.data(), reply.size()));
    return reply;
}

TEST(DeviceFaults, NoCardReadsFFEverywhereAndLosesCommands)
{
    MueDevice device;
    ASSERT_TRUE(mvbsim::ApplyFault("no-card", device.faults));
    EXPECT_EQ(0xFF, device.ReadStatus());
    const unsigned char put[] = {'H', 0x83, 0xF2};
    device.Feed(put, sizeof put);
    EXPECT_FALSE(device.PortConfigured(1010));
    EXPECT_EQ(std::vector<unsigned char>(35, 0xFF), GetPort1010(device));
    EXPECT_EQ(1u, device.PortReads()) << "a scenario's clock still starts";
    EXPECT_EQ(0xFF, device.ReadData());
}

TEST(DeviceFaults, GarbageKeepsTheReplyLengthButNotItsBytes)
{
    MueDevice good, bad;
    good.SetSinkWord(1010, 0, 0x1234);
    bad.SetSinkWord(1010, 0, 0x1234);
    ASSERT_TRUE(mvbsim::ApplyFault("garbage", bad.faults));
    const std::vector<unsigned char> expected = GetPort1010(good), garbage = GetPort1010(bad);
    ASSERT_EQ(35u, garbage.size());
    EXPECT_NE(expected, garbage);
    EXPECT_NE(garbage, GetPort1010(bad)) << "each reply its own garbage";
}

TEST(DeviceFaults, SlowDeviceSendsEachReplyItsDelayAfterTheCommand)
{
    MueDevice device;
    device.faults.replyDelayMs = 10000;
    const unsigned char command[] = {'G', 0x03, 0xF2};
    device.Feed(command, sizeof command);
    unsigned char reply[64];
    EXPECT_EQ(0u, device.TakeReply(reply, sizeof reply)) << "not before its time";
    EXPECT_EQ(0x60, device.ReadStatus());
    EXPECT_EQ(0xFF, device.ReadData());
    EXPECT_GT(device.NextReplyInMs(), 9000);
    EXPECT_LE(device.NextReplyInMs(), 10000);
    device.DropReplies();
    EXPECT_EQ(-1, device.NextReplyInMs()) << "a link that is gone is owed nothing";

    device.faults.replyDelayMs = 30;
    const auto sent = std::chrono::steady_clock::now();
    device.Feed(command, sizeof command);
    ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 2000));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(30));
    EXPECT_EQ(0, device.NextReplyInMs());
    EXPECT_EQ(mue_sim::ReplyLength('G'), device.TakeReply(reply, sizeof reply)) << "the whole reply at once";
}

TEST(DeviceFaults, ScenarioNamesTheNewFaults)
{
    mvbsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(mvbsim::ParseScenario("0 fault no-card\n100 fault garbage\n200 fault none\n", scenario, error))
        << error;
    ASSERT_EQ(3u, scenario.events.size());
    EXPECT_EQ("no-card", scenario.events[0].fault);
}

typedef std::vector<unsigned char> Bytes;
typedef std::chrono::steady_clock Clock;

const Bytes kGet1010 = {'G', 0x03, 0xF2};
const Bytes kConfig1010 = {'I', 0x03, 0xF2};
const Bytes kSink1010 = {'H', 0x33, 0xF2};  // a 16-byte sink at 1010

using testsupport::MsSince;

// What the device sends by now.
Bytes Sent(MueDevice& device)
{
    Bytes bytes(256);
    bytes.resize(device.TakeReply(bytes.data(), bytes.size()));
    return bytes;
}

// The reply of a healthy device to the same commands.
Bytes Healthy(const std::vector<Bytes>& commands)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    device.Feed(kSink1010.data(), kSink1010.size());
    for (const Bytes& command : commands)
        device.Feed(command.data(), command.size());
    return Sent(device);
}

// A fault that strikes the next reply once: what comes of a get-port-data
// at once, and of the rest (and after how long; -1: never); the bytes
// nobody asked for ahead of it, and whether it comes twice.
struct OnceFault {
    const char* name;
    const char* fault;  // as --fault or a scenario's fault line names it
    std::size_t atOnce;
    long restAfterMs;
    std::size_t rest;
    Bytes before;
    bool twice;
};

class OnceFaultOnTheModel : public ::testing::TestWithParam<OnceFault> {};

// A command without a reply leaves the fault armed; the next reply gets it,
// the one after is whole and at once again; healthy bytes but for the stray
// one, in order.
TEST_P(OnceFaultOnTheModel, StrikesTheNextReplyOnce)
{
    const OnceFault& c = GetParam();
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    device.Feed(kSink1010.data(), kSink1010.size());
    device.Feed(kConfig1010.data(), kConfig1010.size());
    Sent(device);
    ASSERT_TRUE(mvbsim::ApplyFault(c.fault, device.faults));
    device.Feed(kSink1010.data(), kSink1010.size());
    const Clock::time_point sent = Clock::now();
    device.Feed(kGet1010.data(), kGet1010.size());
    Bytes got = Sent(device);
    EXPECT_EQ(c.atOnce, got.size());
    if (c.restAfterMs < 0) {
        EXPECT_TRUE(device.ReplyCut()) << "the rest never comes: the link is to be closed";
        EXPECT_FALSE(device.ReplyWaiting());
        device.DropReplies();
        EXPECT_FALSE(device.ReplyCut());
        EXPECT_EQ(-1, device.NextReplyInMs());
    } else if (c.rest > 0) {
        EXPECT_FALSE(device.ReplyCut());
        EXPECT_GT(device.NextReplyInMs(), c.restAfterMs / 2);
        EXPECT_LE(device.NextReplyInMs(), c.restAfterMs);
        ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 5000));
        EXPECT_GE(MsSince(sent), c.restAfterMs);
        const Bytes rest = Sent(device);
        EXPECT_EQ(c.rest, rest.size());
        got.insert(got.end(), rest.begin(), rest.end());
    }
    Bytes expected = Healthy({kGet1010});
    if (c.twice)
        expected.insert(expected.end(), expected.begin(), expected.end());
    expected.insert(expected.begin(), c.before.begin(), c.before.end());
    if (c.restAfterMs < 0)
        expected.resize(c.atOnce);
    if (std::string(c.fault) == "stray") {
        expected.push_back(MueDevice::kStrayByte);
        EXPECT_NE(0x00, MueDevice::kStrayByte);
        EXPECT_NE(0xFF, MueDevice::kStrayByte);
    }
    EXPECT_EQ(expected, got);
    device.Feed(kGet1010.data(), kGet1010.size());
    EXPECT_EQ(Healthy({kGet1010}), Sent(device)) << "once only";
}

const OnceFault kOnceFaults[] = {
    {"Late", "late:300", 0, 300, 35, {}, false},
    {"Split", "split:200", 17, 200, 18, {}, false},
    {"Stray", "stray", 36, 0, 0, {}, false},
    {"CloseMidReply", "close-mid-reply", 17, -1, 0, {}, false},
    {"Twice", "twice", 70, 0, 0, {}, true},
    {"LastBytesTrailing", "trail:200", 33, 200, 2, {}, false},
    {"LastFourBytesTrailing", "trail:200:4", 31, 200, 4, {}, false},
    {"StrayBytesBefore", "stray-before:C12D", 37, 0, 0, {0xC1, 0x2D}, false},
    // The last reply to a get-port-config: the sink configured at 1010.
    {"ProofLookAlikeBefore", "stray-before:echo", 37, 0, 0, {0x33, 0xF2}, false},
};

INSTANTIATE_TEST_SUITE_P(DeviceFaults, OnceFaultOnTheModel, ::testing::ValuesIn(kOnceFaults), testsupport::CaseName());

// A device clock of the test's own, in microseconds.
long long testUs = 0;
long long TestUs() { return testUs; }

// A paced line: each reply byte one byte time after the one before was
// taken, the first one byte time after its command; the status register
// shows one byte at a time.
TEST(DeviceFaults, PacedLineGivesOneByteAtATime)
{
    MueDevice device;
    device.SetClock(&TestUs);
    testUs = 1000;
    device.SetSinkWord(1010, 0, 0x1234);
    device.Feed(kSink1010.data(), kSink1010.size());
    device.faults.paceUs = 87;
    device.Feed(kGet1010.data(), kGet1010.size());
    EXPECT_EQ(0x60, device.ReadStatus()) << "not before a byte time";
    EXPECT_EQ(87, device.NextReplyInUs());
    Bytes got;
    for (int i = 0; i < 35; ++i) {
        testUs += 86;
        EXPECT_FALSE(device.ReplyWaiting()) << i;
        testUs += 1;
        ASSERT_EQ(0x61, device.ReadStatus()) << i;
        got.push_back(device.ReadData());
        EXPECT_FALSE(device.ReplyWaiting()) << "one byte at a time: " << i;
    }
    EXPECT_EQ(Healthy({kGet1010}), got);
    EXPECT_EQ(-1, device.NextReplyInUs());
    // A reader that takes its bytes late gets the next one a byte time
    // after it took the last, not at once.
    device.Feed(kGet1010.data(), kGet1010.size());
    testUs += 10000;
    EXPECT_EQ(0xC0, device.ReadData()) << "the status byte";
    EXPECT_FALSE(device.ReplyWaiting());
    testUs += 87;
    EXPECT_EQ(0x12, device.ReadData()) << "the first data byte";
}

// Every reply's last bytes trail the rest of it by the time given, counted
// from when the rest was taken; once faults strike on top.
TEST(DeviceFaults, TrailingBytesComeThatLongAfterTheRestWasTaken)
{
    MueDevice device;
    device.SetClock(&TestUs);
    testUs = 1000;
    device.SetSinkWord(1010, 0, 0x1234);
    device.Feed(kSink1010.data(), kSink1010.size());
    ASSERT_TRUE(mvbsim::ApplyFault("trailing:5:3", device.faults));
    for (int reply = 0; reply < 2; ++reply) {
        device.Feed(kGet1010.data(), kGet1010.size());
        Bytes got = Sent(device);
        EXPECT_EQ(32u, got.size()) << reply;
        testUs += 4999;
        EXPECT_TRUE(Sent(device).empty()) << reply;
        testUs += 1;
        const Bytes rest = Sent(device);
        EXPECT_EQ(3u, rest.size()) << reply;
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(Healthy({kGet1010}), got) << reply;
    }
    device.Feed(kConfig1010.data(), kConfig1010.size());
    EXPECT_EQ(1u, Sent(device).size()) << "of a two-byte reply only the last";
}

// A command byte lost on the way: the device takes the next byte written in
// its place, of the next command (to a port) at the byte given, its last
// without one; the letter spares other commands to that port.
TEST(DeviceFaults, LostCommandByteIsReplacedByTheNextByteWritten)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    ASSERT_TRUE(mvbsim::ApplyFault("lose@1010", device.faults));
    device.Feed(kConfig1010.data(), kConfig1010.size());
    EXPECT_EQ(2u, Sent(device).size()) << "not a read of 1010: its bytes all arrive";
    device.Feed(kGet1010.data(), kGet1010.size());
    EXPECT_TRUE(Sent(device).empty()) << "the device waits for the lost byte";
    EXPECT_FALSE(device.faults.OnceArmed());
    const Bytes next = {'G', 0x00, 0x2E};
    device.Feed(next.data(), next.size());
    ASSERT_EQ(2u, device.Frames().size());
    EXPECT_EQ(Bytes({'G', 0x03, 'G'}), device.Frames().back()) << "completed by the next letter";
    EXPECT_EQ(35u, Sent(device).size()) << "one reply; the rest of the next command is idle noise";

    // A put of port 301 that loses its first data byte: its words shifted,
    // the next byte written last.
    ASSERT_TRUE(mvbsim::ApplyFault("lose:3@P301", device.faults));
    EXPECT_EQ('P', device.faults.onceLetter);
    Bytes put = {'P', 0x01, 0x2D};
    for (int i = 0; i < 32; ++i)
        put.push_back(static_cast<unsigned char>(0x10 + i));
    device.Feed(put.data(), put.size());
    device.Feed(next.data(), 1);
    EXPECT_EQ(0x1112, device.PortWord(301, 0));
    EXPECT_EQ(0x2F47, device.PortWord(301, 15));

    ASSERT_TRUE(mvbsim::ApplyFault("lose:0", device.faults));
    device.Feed(kConfig1010.data(), kConfig1010.size());
    EXPECT_TRUE(Sent(device).empty()) << "its letter lost: the rest is idle noise";
}

// A reply byte lost or changed on the line, and the double fault: a stray
// byte ahead of one reply and a byte of a later reply lost, which cancel
// out (as many bytes come as the healthy replies have). Without a port the
// next reply is struck; with one, the next reply to that port's read; the
// replies after are whole again.
TEST(DeviceFaults, ReplyBytesLostChangedAndTheDoubleFault)
{
    const Bytes healthy = Healthy({kGet1010});
    const Bytes config = Healthy({kConfig1010});
    const auto erased = [](Bytes b, std::size_t at) { b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); return b; };
    const auto inverted = [](Bytes b, std::size_t at) { b[at] ^= 0xFF; return b; };
    const struct {
        const char* fault;
        std::vector<Bytes> commands;  // after the fault is armed
        Bytes expected;               // all the bytes they bring
    } cases[] = {
        {"drop:1", {kGet1010}, erased(healthy, 1)},
        {"drop", {kGet1010}, erased(healthy, 34)},
        {"drop:34@1010", {kConfig1010, kGet1010}, [&] { Bytes b = config; Bytes r = erased(healthy, 34);
                                                         b.insert(b.end(), r.begin(), r.end()); return b; }()},
        {"change:0", {kGet1010}, inverted(healthy, 0)},
        {"change", {kConfig1010}, inverted(config, 1)},
        {"double@1010", {kConfig1010, kGet1010, kConfig1010}, [&] {
             Bytes b = config;
             b.push_back(MueDevice::kStrayByte);
             b.insert(b.end(), healthy.begin(), healthy.end());
             b.push_back(config[0]);  // its last byte lost
             return b; }()},
        {"double:2", {kGet1010, kConfig1010, kConfig1010}, [&] {
             Bytes b = {MueDevice::kStrayByte};
             b.insert(b.end(), healthy.begin(), healthy.end());
             b.insert(b.end(), config.begin(), config.end());
             b.push_back(config[0]);
             return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        MueDevice device;
        device.SetSinkWord(1010, 0, 0x1234);
        device.Feed(kSink1010.data(), kSink1010.size());
        ASSERT_TRUE(mvbsim::ApplyFault(c.fault, device.faults));
        Bytes got;
        std::size_t healthyBytes = 0;
        for (const Bytes& command : c.commands) {
            device.Feed(command.data(), command.size());
            const Bytes reply = Sent(device);
            got.insert(got.end(), reply.begin(), reply.end());
            healthyBytes += mue_sim::ReplyLength(command[0]);
        }
        EXPECT_EQ(c.expected, got);
        EXPECT_FALSE(device.faults.OnceArmed());
        EXPECT_EQ(-1, device.faults.oncePort);
        if (std::string(c.fault).compare(0, 6, "double") == 0) {
            EXPECT_EQ(healthyBytes, got.size()) << "the two faults cancel out";
        }
        device.Feed(kGet1010.data(), kGet1010.size());
        EXPECT_EQ(healthy, Sent(device)) << "once only";
    }
}

// The random mix: about its share of commands struck, every kind drawn,
// the same run for the same seed and another for another seed; the
// device goes on answering whole replies once the mix is off.
TEST(DeviceFaults, RandomMixStrikesItsShareOfCommandsTheSameForTheSameSeed)
{
    const auto run = [](const char* mix, MueDevice::MixCounts* counts) {
        MueDevice device;
        device.SetClock(&TestUs);  // trailing bytes come as this clock moves, the same in every run
        testUs = 0;
        device.SetSinkWord(1010, 0, 0x1234);
        device.Feed(kSink1010.data(), kSink1010.size());
        EXPECT_TRUE(mvbsim::ApplyFault(mix, device.faults));
        Bytes all;
        for (int i = 0; i < 4000; ++i) {
            testUs += 20000;
            device.Feed((i % 2 ? kGet1010 : kConfig1010).data(), 3);
            const Bytes reply = Sent(device);
            all.insert(all.end(), reply.begin(), reply.end());
        }
        if (counts)
            *counts = device.Mixed();
        EXPECT_TRUE(mvbsim::ApplyFault("none", device.faults));
        device.DropReplies();
        for (int i = 0; i < 3; ++i)  // the parser back at a frame start
            device.Feed(kSink1010.data(), kSink1010.size());
        device.Feed(kGet1010.data(), kGet1010.size());
        EXPECT_EQ(Healthy({kGet1010}), Sent(device));
        return all;
    };
    MueDevice::MixCounts counts;
    const Bytes first = run("mix:50:7", &counts);
    EXPECT_GT(counts.Total(), 4000u * 50 / 1000 / 2);
    EXPECT_LT(counts.Total(), 4000u * 50 / 1000 * 2);
    for (unsigned long kind : {counts.commandByteLost, counts.replyByteLost, counts.replyByteChanged,
                               counts.strayAfter, counts.strayBefore, counts.trailing, counts.twice, counts.doubled})
        EXPECT_GT(kind, 0u);
    EXPECT_EQ(first, run("mix:50:7", nullptr)) << "the same seed, the same run";
    EXPECT_NE(first, run("mix:50:8", nullptr));
}

TEST(DeviceFaults, NamesOfTheLineFaults)
{
    MueDevice::Faults set;
    ASSERT_TRUE(mvbsim::ApplyFault("stray-before:0001FF@I301", set));
    EXPECT_EQ(Bytes({0x00, 0x01, 0xFF}), set.strayBefore);
    EXPECT_EQ(301, set.oncePort);
    EXPECT_EQ('I', set.onceLetter);
    ASSERT_TRUE(mvbsim::ApplyFault("stray-before:echo@0x3F2", set));
    EXPECT_TRUE(set.strayBeforeEcho);
    EXPECT_EQ(1010, set.oncePort);
    EXPECT_EQ('G', set.onceLetter);
    ASSERT_TRUE(mvbsim::ApplyFault("trail:10@1215", set));
    EXPECT_EQ(10u, set.trailOnceMs);
    EXPECT_EQ(2u, set.trailOnceBytes);
    ASSERT_TRUE(mvbsim::ApplyFault("trailing:10:34", set));
    EXPECT_EQ(10u, set.trailMs);
    EXPECT_EQ(34u, set.trailBytes);
    ASSERT_TRUE(mvbsim::ApplyFault("lose:34", set));
    EXPECT_EQ(34u, set.loseAt);
    EXPECT_EQ(-1, set.oncePort);
    set.paceUs = 87;
    ASSERT_TRUE(mvbsim::ApplyFault("none", set));
    EXPECT_FALSE(set.OnceArmed() || set.trailMs);
    EXPECT_EQ(87u, set.paceUs) << "the line's pace is not a fault";
    for (const char* bad : {"stray-before:", "stray-before:C1D", "stray-before:0102030405060708FF", "stray-before:XY",
                            "trail:0", "trail:10:0", "trail:10:35", "trailing:", "trailing:5:x", "twice:3",
                            "lose:35", "lose:1@1010", "lose@X1010", "stray@H301", "stray:1", "drop:35",
                            "change:x", "drop@P301", "double:0", "double:100", "double@P301", "mix:0", "mix:1001",
                            "mix:", "mix:5:x", "mix"})
        EXPECT_FALSE(mvbsim::ApplyFault(bad, set)) << bad;
    mvbsim::Scenario scenario;
    std::string error;
    mvbsim::ParseScenario("1 fault x", scenario, error);
    ASSERT_TRUE(mvbsim::ApplyFault("mix:30:5", set));
    EXPECT_EQ(30u, set.mixPermille);
    EXPECT_EQ(5u, set.mixSeed);
    ASSERT_TRUE(mvbsim::ApplyFault("double:3@1715", set));
    EXPECT_TRUE(set.doubleOnce);
    EXPECT_EQ(3u, set.doubleAfter);
    EXPECT_EQ(1715, set.oncePort);
    ASSERT_TRUE(mvbsim::ApplyFault("none", set));
    EXPECT_EQ(0u, set.mixPermille);
    ASSERT_TRUE(mvbsim::ApplyFault("pair:10:C5@1215", set));
    EXPECT_EQ(Bytes({0xC5}), set.strayBefore);
    EXPECT_TRUE(set.dropOnce);
    EXPECT_EQ(10u, set.dropAt);
    EXPECT_EQ(1215, set.oncePort);
    ASSERT_TRUE(mvbsim::ApplyFault("none", set));
    ASSERT_TRUE(mvbsim::ApplyFault("pair", set));
    EXPECT_EQ(Bytes({0xC5}), set.strayBefore) << "both sink bits set";
    EXPECT_EQ(1u, set.dropAt) << "the status byte lands in word 0";
    ASSERT_TRUE(mvbsim::ApplyFault("pair:5:C5@1715/2", set));
    EXPECT_EQ(1715, set.oncePort);
    EXPECT_EQ(1u, set.oncePass) << "one read of 1715 untouched, the second struck";
    ASSERT_TRUE(mvbsim::ApplyFault("pair:5:C5@1715", set));
    EXPECT_EQ(0u, set.oncePass) << "a fault armed again counts afresh";
    ASSERT_TRUE(mvbsim::ApplyFault("lose:1@H", set));
    EXPECT_EQ(MueDevice::Faults::kAnyPort, set.oncePort);
    EXPECT_EQ('H', set.onceLetter);
    EXPECT_EQ(1u, set.loseAt);
    ASSERT_TRUE(mvbsim::ApplyFault("lose:2@H1070", set));
    EXPECT_EQ(1070, set.oncePort);
    ASSERT_TRUE(mvbsim::ApplyFault("port-config:0x042E", set));
    EXPECT_EQ(0x042E, set.newPortConfig);
    EXPECT_TRUE(set.OnceArmed());
    ASSERT_TRUE(mvbsim::ApplyFault("none", set));
    EXPECT_EQ(-1, set.newPortConfig);
    for (const char* bad : {"pair:35", "pair:1:C5C5", "pair:1:X", "pair@P301", "pair@H", "drop@H", "lose:1@H1070",
                            "port-config:", "port-config:0x10000", "port-config", "pair@1715/0", "pair@1715/100",
                            "pair@1715/", "pair/2", "lose:3@P301/2", "lose:1@H/2", "lose@1715/2"})
        EXPECT_FALSE(mvbsim::ApplyFault(bad, set)) << bad;
    for (const char* name : {"twice", "trailing:", "trail:", "stray-before:", "echo", "lose[:", "drop[:", "change[:",
                             "double[:", "pair[:", "mix:", "@[G|I|P|H]", "@H", "/<K 1-99>", "port-config:"})
        EXPECT_NE(std::string::npos, error.find(name)) << error;
}

// The faults this display's poll must stand that strike inside one reply
// or one command: two faults inside one reply (a stray byte ahead of it and
// one of its bytes lost: as long as it should be, its first bytes a byte
// late); a put's data taken for a port configuration; a configure's high
// byte lost (the device takes its low byte and the next letter as the
// configuration word).
TEST(DeviceFaults, PairInsideOneReplyPortConfiguredAndLostHighByteOfAConfigure)
{
    MueDevice& device = mue_sim::InProcessDevice();
    device.Reset();
    device.SetSinkWord(1215, 0, 0x0000);
    device.SetSinkWord(1215, 1, 0x1234);
    ASSERT_TRUE(mvbsim::ApplyFault("pair:1:C5@1215", device.faults));
    const Bytes read = {'H', 0x14, 0xBF, 'G', 0x04, 0xBF};  // a 4-byte sink, read
    device.Feed(read.data(), read.size());
    Bytes reply(35);
    ASSERT_EQ(35u, device.TakeReply(reply.data(), reply.size())) << "as long as a reply";
    EXPECT_EQ(0xC5, reply[0]) << "the stray byte in the status byte's place";
    EXPECT_EQ(0xC0, reply[1]) << "the status byte in word 0's high byte: bit 14 set";
    EXPECT_EQ(0x00, reply[2]) << "word 0's low byte, its high byte lost";
    EXPECT_EQ(0x12, reply[3]);
    EXPECT_FALSE(device.faults.OnceArmed());

    ASSERT_TRUE(mvbsim::ApplyFault("port-config:0x042E", device.faults));
    const Bytes config = {'I', 0x04, 0x2E};
    device.Feed(config.data(), config.size());
    EXPECT_EQ(0x042E, device.PortConfig(1070)) << "before the next command";

    ASSERT_TRUE(mvbsim::ApplyFault("lose:1@H", device.faults));
    const Bytes configure = {'H', 0x05, 0xB3, 'I', 0x05, 0xB3};  // a fresh address, 0x5B3, read back
    device.Feed(configure.data(), configure.size());
    EXPECT_EQ(0xB349, device.PortConfig(0x349)) << "its low byte and the next letter: a source port at 0x349";
    EXPECT_FALSE(device.PortConfigured(0x5B3));
    EXPECT_FALSE(device.faults.OnceArmed());
}

// The replies after a late one wait behind it and come in order, and a
// reply delay the device has goes on.
TEST(DeviceFaults, RepliesAfterALateOneWaitBehindIt)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    device.faults.lateOnceMs = 300;
    device.Feed(kSink1010.data(), kSink1010.size());
    const Clock::time_point sent = Clock::now();
    for (const Bytes& command : {kGet1010, kConfig1010, kGet1010})
        device.Feed(command.data(), command.size());
    EXPECT_TRUE(Sent(device).empty()) << "nothing overtakes the late reply";
    EXPECT_EQ(0u, device.faults.lateOnceMs);
    ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 5000));
    EXPECT_GE(MsSince(sent), 300);
    EXPECT_EQ(Healthy({kGet1010, kConfig1010, kGet1010}), Sent(device)) << "all three, in order";

    device.faults.replyDelayMs = 50;
    device.faults.splitOnceMs = 100;
    const Clock::time_point slow = Clock::now();
    device.Feed(kConfig1010.data(), kConfig1010.size());
    ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 5000));
    EXPECT_GE(MsSince(slow), 50);
    EXPECT_EQ(1u, Sent(device).size());
    ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 5000));
    EXPECT_GE(MsSince(slow), 150) << "the second part after the first one's time";
    EXPECT_EQ(1u, Sent(device).size());
}

// With a port, the fault waits for a read of that port: the replies before
// it are whole and at once.
TEST(DeviceFaults, FaultOnAPortStrikesTheNextReadOfThatPort)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    ASSERT_TRUE(mvbsim::ApplyFault("split:100@1010", device.faults));
    device.Feed(kSink1010.data(), kSink1010.size());
    const Bytes other = {'G', 0x03, 0xF3};
    for (const Bytes& command : {other, kConfig1010})
        device.Feed(command.data(), command.size());
    EXPECT_EQ(Healthy({other, kConfig1010}), Sent(device)) << "a read of 1011 and a configuration read of 1010";
    device.Feed(kGet1010.data(), kGet1010.size());
    EXPECT_EQ(17u, Sent(device).size());
    ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 5000));
    EXPECT_EQ(18u, Sent(device).size());
    EXPECT_EQ(-1, device.faults.oncePort);
    device.Feed(other.data(), other.size());
    EXPECT_EQ(35u, Sent(device).size());
}

// "@PORT/K": the K-th read of that port after the fault is armed; the
// reads of it before, and every other reply, whole and at once.
TEST(DeviceFaults, FaultOnTheKthReadOfAPortLetsTheReadsBeforeItPass)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    device.Feed(kSink1010.data(), kSink1010.size());
    ASSERT_TRUE(mvbsim::ApplyFault("split:100@1010/3", device.faults));
    const Bytes other = {'G', 0x03, 0xF3};
    for (const Bytes& command : {kGet1010, other, kConfig1010, kGet1010})
        device.Feed(command.data(), command.size());
    EXPECT_EQ(Healthy({kGet1010, other, kConfig1010, kGet1010}), Sent(device)) << "two reads of 1010 untouched";
    EXPECT_TRUE(device.faults.OnceArmed());
    device.Feed(kGet1010.data(), kGet1010.size());
    EXPECT_EQ(17u, Sent(device).size()) << "the third read of 1010 split";
    ASSERT_TRUE(testsupport::WaitFor([&] { return device.ReplyWaiting(); }, 5000));
    EXPECT_EQ(18u, Sent(device).size());
    EXPECT_FALSE(device.faults.OnceArmed());
}

TEST(DeviceFaults, ForgottenConfigurationAnswersNothingOfTheBusUntilConfiguredAgain)
{
    MueDevice device;
    ASSERT_TRUE(mvbsim::ApplyFault("forget-on-reopen", device.faults));
    device.SetSinkWord(1010, 0, 0x1234);
    const Bytes commands[] = {kSink1010, {'H', 0x81, 0x2D}, {'C', 0xD0, 0x99}, {'A', 0x12, 0x34}};
    for (const Bytes& command : commands)
        device.Feed(command.data(), command.size());
    Bytes put301 = {'P', 0x01, 0x2D, 0xAB, 0xCD};
    put301.resize(35, 0);
    device.Feed(put301.data(), put301.size());
    const Bytes healthy = Healthy({kGet1010});
    device.Feed(kGet1010.data(), kGet1010.size());
    ASSERT_EQ(healthy, Sent(device));
    const unsigned char half[] = {'G', 0x03};  // a command cut off with the old link
    device.Feed(half, sizeof half);

    device.ForgetConfiguration();
    EXPECT_FALSE(device.PortConfigured(1010));
    EXPECT_FALSE(device.PortConfigured(301));
    EXPECT_EQ(0, device.DeviceConfig());
    EXPECT_EQ(0, device.BaConfig());
    EXPECT_EQ(0, device.PortWord(301, 0)) << "data memory forgotten";
    device.Feed(kConfig1010.data(), kConfig1010.size());  // a whole command: the half one is gone
    EXPECT_EQ(Bytes({0x00, 0x00}), Sent(device)) << "get-port-config of a port not configured";
    device.Feed(kGet1010.data(), kGet1010.size());
    Bytes nothing(35, 0x00);
    nothing[33] = nothing[34] = 0xFF;  // never refreshed
    EXPECT_EQ(nothing, Sent(device)) << "the published word is not answered while the port is not configured";

    device.Feed(kSink1010.data(), kSink1010.size());
    device.Feed(kGet1010.data(), kGet1010.size());
    EXPECT_EQ(healthy, Sent(device)) << "the bus kept publishing: configured again, the port answers it";
}

// Before the next command: its device configuration changed in place (as
// a command's lost byte may make it), or the device restarted behind the
// link: configuration forgotten, a port not configured answers nothing of
// the bus, the command itself carried out.
TEST(DeviceFaults, DeviceConfigurationChangedOrTheDeviceRestartedBeforeTheNextCommand)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    const Bytes own = {'C', 0xD0, 0x99};
    for (const Bytes& command : {kSink1010, own})
        device.Feed(command.data(), command.size());
    ASSERT_TRUE(mvbsim::ApplyFault("device-config:0x0043", device.faults));
    EXPECT_EQ(0xD099, device.DeviceConfig()) << "not before the next command";
    device.Feed(kConfig1010.data(), kConfig1010.size());
    EXPECT_EQ(0x0043, device.DeviceConfig());
    EXPECT_EQ(Bytes({0x33, 0xF2}), Sent(device)) << "the ports as they were";
    EXPECT_FALSE(device.faults.OnceArmed());

    ASSERT_TRUE(mvbsim::ApplyFault("restart", device.faults));
    device.Feed(kGet1010.data(), kGet1010.size());
    Bytes nothing(35, 0x00);
    nothing[33] = nothing[34] = 0xFF;
    EXPECT_EQ(nothing, Sent(device));
    EXPECT_EQ(0, device.DeviceConfig());
    EXPECT_FALSE(device.PortConfigured(1010));
    EXPECT_TRUE(device.faults.forgetOnReopen);
    EXPECT_FALSE(device.faults.OnceArmed());
    for (const char* bad : {"device-config:", "device-config:0x10000", "device-config:x", "restart:1"})
        EXPECT_FALSE(mvbsim::ApplyFault(bad, device.faults)) << bad;
}

TEST(DeviceFaults, WithoutTheForgetFaultAPortNotConfiguredStillAnswersThePublishedWords)
{
    MueDevice device;
    device.SetSinkWord(1010, 0, 0x1234);
    device.Feed(kGet1010.data(), kGet1010.size());
    const Bytes reply = Sent(device);
    ASSERT_EQ(35u, reply.size());
    EXPECT_EQ(0x12, reply[1]);
    EXPECT_EQ(0x34, reply[2]);
    EXPECT_EQ(0x00, reply[33]) << "fresh";
}

TEST(DeviceFaults, ScenarioLinesAndFaultNamesOfTheReplyStreamFaults)
{
    mvbsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(mvbsim::ParseScenario("10 late 6000\n20 split 0x14\n30 stray\n40 close-mid-reply\n"
                                      "50 fault forget-on-reopen\n60 fault late:30000\n70 late 8000 1020\n"
                                      "80 stray 0x3FC\n",
                                      scenario, error))
        << error;
    const char* faults[] = {"late:6000",  "split:20",        "stray",      "close-mid-reply",
                            "forget-on-reopen", "late:30000", "late:8000@1020", "stray@1020"};
    ASSERT_EQ(8u, scenario.events.size());
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(mvbsim::Event::Fault, scenario.events[i].kind) << i;
        EXPECT_EQ(faults[i], scenario.events[i].fault) << i;
    }

    MueDevice::Faults set;
    set.replyDelayMs = 5;
    for (const char* name : faults)
        ASSERT_TRUE(mvbsim::ApplyFault(name, set)) << name;
    EXPECT_EQ(8000u, set.lateOnceMs);
    EXPECT_EQ(20u, set.splitOnceMs);
    EXPECT_EQ(1020, set.oncePort);
    EXPECT_TRUE(set.strayOnce && set.cutOnce && set.forgetOnReopen);
    ASSERT_TRUE(mvbsim::ApplyFault("none", set));
    EXPECT_TRUE(!set.lateOnceMs && !set.splitOnceMs && !set.strayOnce && !set.cutOnce && !set.forgetOnReopen &&
                set.oncePort == -1)
        << "none ends the armed faults too";
    EXPECT_EQ(5u, set.replyDelayMs);

    const struct { const char* text; const char* error; } bad[] = {
        {"10 late", "line 1: late needs <milliseconds 1-600000>"},
        {"10 late 0", "line 1: late needs"},
        {"10 late 600001", "line 1: late needs"},
        {"10 split 5 ms", "line 1: split needs <milliseconds 1-600000> [<port 0-4095>]"},
        {"10 late 5 4096", "line 1: late needs"},
        {"10 stray 1 2", "line 1: stray takes [<port 0-4095>]"},
        {"10 close-mid-reply now", "line 1: close-mid-reply takes [<port 0-4095>]"},
        {"10 fault stray@", "line 1: fault needs"},
        {"10 fault none@1", "line 1: fault needs"},
        {"10 fault late:0", "line 1: fault needs one of none,"},
        {"10 fault split:x", "line 1: fault needs"},
        {"10 fault forget", "line 1: fault needs"},
        {"10 jam", "line 1: unknown event \"jam\" (port, key, fault, delay, late, split, stray, close, close-mid-reply)"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(mvbsim::ParseScenario(c.text, scenario, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " -> " << error;
    }
    mvbsim::ParseScenario("1 fault x", scenario, error);
    for (const char* name : {"forget-on-reopen", "stray", "close-mid-reply", "late:<ms 1-600000>", "split:<ms 1-600000>",
                             "@[G|I|P|H]<port 0-4095>"})
        EXPECT_NE(std::string::npos, error.find(name)) << error;
}

// --- the same faults from mvbsim, over its socket ---

class MvbsimSocket : public ::testing::Test {
protected:
    void TearDown() override
    {
        Close();
        testsupport::StopProgram(sim_);
    }
    void Start(const std::string& scenario, const std::vector<std::string>& extra = {})
    {
        dir_.WriteFile(dir_.path() + "/scenario.scn", scenario);
        std::vector<std::string> args = {MVBSIM_BIN, "--socket", Path("sim.sock"), "--scenario", Path("scenario.scn"),
                                         "--frames", Path("frames.txt"), "--frames-times", "--log", Path("port301.log")};
        args.insert(args.end(), extra.begin(), extra.end());
        ::unlink(Path("mvbsim.out").c_str());  // not the words of an mvbsim before
        sim_ = testsupport::StartProgram(args, {}, Path("mvbsim.out"), dir_.path());
        ASSERT_TRUE(testsupport::WaitFor([this] { return Said("listening"); }, 5000)) << dir_.ReadFile(Path("mvbsim.out"));
    }
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    bool Said(const std::string& words) const { return dir_.ReadFile(Path("mvbsim.out")).find(words) != std::string::npos; }

    void Connect()
    {
        Close();
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address;
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, Path("sim.sock").c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(0, ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address)) << std::strerror(errno);
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void Send(const Bytes& command)
    {
        ASSERT_EQ(static_cast<ssize_t>(command.size()), ::send(fd_, command.data(), command.size(), MSG_NOSIGNAL));
    }
    // A reply as the link brings it, in bursts (the bytes one read of the
    // socket takes): up to `count` bytes in all, until the link closes or
    // nothing more comes for `quietMs`.
    struct Burst {
        Bytes bytes;
        long atMs;  // after the command
    };
    std::vector<Burst> Receive(std::size_t count, int quietMs, bool& closed)
    {
        std::vector<Burst> bursts;
        closed = false;
        const Clock::time_point sent = Clock::now();
        for (std::size_t got = 0; got < count;) {
            pollfd p = {fd_, POLLIN, 0};
            if (::poll(&p, 1, testsupport::Scaled(quietMs)) <= 0)
                break;
            unsigned char bytes[128];
            const ssize_t n = ::recv(fd_, bytes, sizeof bytes, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            bursts.push_back({Bytes(bytes, bytes + n), MsSince(sent)});
            got += static_cast<std::size_t>(n);
        }
        return bursts;
    }
    // The first get-port-data starts the scenario's clock: then its events
    // at 0 ms are in force.
    void StartTheClock()
    {
        Send({'G', 0x00, 0x00});
        bool closed = false;
        ASSERT_EQ(35u, Joined(Receive(35, 2000, closed)).size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    static Bytes Joined(const std::vector<Burst>& bursts)
    {
        Bytes all;
        for (const Burst& burst : bursts)
            all.insert(all.end(), burst.bytes.begin(), burst.bytes.end());
        return all;
    }

    testsupport::TempWorkDir dir_;
    pid_t sim_ = -1;
    int fd_ = -1;
};

// A fault at 0 ms strikes the reply to the first command after the
// scenario's start.
TEST_F(MvbsimSocket, ReplyStreamFaultsArriveAsTheyAreNamed)
{
    const struct {
        const char* event;
        std::size_t firstBurst;  // bytes of the first burst
        long restAfterMs;        // the rest comes at least this long after the first burst; -1: the link closes
        std::size_t total;
        Bytes before;            // bytes nobody asked for ahead of the reply
    } cases[] = {
        {"late 300", 35, 0, 35, {}},
        {"split 200", 17, 200, 35, {}},
        {"stray", 36, 0, 36, {}},
        {"close-mid-reply", 17, -1, 17, {}},
        {"fault twice", 70, 0, 70, {}},
        {"fault trail:200", 33, 200, 35, {}},
        {"fault stray-before:C12D", 37, 0, 37, {0xC1, 0x2D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        Start(std::string("0 port 1010 0 0x1234\n0 ") + c.event + "\n");
        Connect();
        Send(kSink1010);
        StartTheClock();
        Send(kGet1010);
        bool closed = false;
        // A link that closes is seen closed; any other brings no byte more.
        const std::vector<Burst> bursts = Receive(c.restAfterMs < 0 ? c.total + 1 : c.total, 1000, closed);
        ASSERT_FALSE(bursts.empty());
        if (!closed) {
            EXPECT_TRUE(Receive(1, 150, closed).empty()) << "a byte more";
        }
        EXPECT_EQ(c.firstBurst, bursts[0].bytes.size());
        if (c.restAfterMs > 0) {
            ASSERT_EQ(2u, bursts.size()) << "the reply in two bursts that arrive apart";
            // From the command: the first burst leaves after the command came,
            // so the rest cannot come sooner; the first burst's own reading
            // may come late on a busy machine, so the gap between the two
            // readings proves nothing.
            EXPECT_GE(bursts[1].atMs, c.restAfterMs - 1);
        } else if (std::string(c.event) == "late 300") {
            EXPECT_GE(bursts[0].atMs, 299);
        }
        EXPECT_EQ(c.restAfterMs < 0, closed);
        Bytes expected = Healthy({kGet1010});
        if (c.total == 70)
            expected = Healthy({kGet1010, kGet1010});
        expected.insert(expected.begin(), c.before.begin(), c.before.end());
        if (c.restAfterMs < 0)
            expected.resize(c.firstBurst);
        if (c.total == 36)
            expected.push_back(MueDevice::kStrayByte);
        EXPECT_EQ(expected, Joined(bursts));
        if (c.restAfterMs < 0) {
            EXPECT_TRUE(testsupport::WaitFor([this] { return Said("link closed mid-reply"); }, 2000));
        }
        Close();
        testsupport::StopProgram(sim_);
        sim_ = -1;
    }
}

// --pace-us: the reply leaves a byte at a time, each a byte time after the
// one before: however the test program is kept waiting, no byte comes
// sooner than that; the bytes are the healthy reply's.
TEST_F(MvbsimSocket, PacedLineSendsOneByteAtATime)
{
    Start("0 port 1010 0 0x1234\n", {"--pace-us", "2000"});
    Connect();
    Send(kSink1010);
    StartTheClock();
    Send(kGet1010);
    bool closed = false;
    const std::vector<Burst> bursts = Receive(35, 1000, closed);
    EXPECT_EQ(Healthy({kGet1010}), Joined(bursts));
    std::size_t got = 0;
    for (const Burst& burst : bursts) {
        got += burst.bytes.size();
        EXPECT_LE(got, static_cast<std::size_t>(burst.atMs / 2 + 1)) << "bytes faster than 2 ms apart";
    }
    ASSERT_FALSE(bursts.empty());
    EXPECT_GE(bursts.back().atMs, 35 * 2 - 1) << "35 bytes take 35 byte times";
    for (const char* bad : {"x", "100001", ""}) {
        const pid_t sim = testsupport::StartProgram({MVBSIM_BIN, "--socket", Path("bad.sock"), "--pace-us", bad}, {},
                                                    Path("bad.out"), dir_.path());
        int status = -1;
        EXPECT_TRUE(testsupport::WaitFor([&] { return ::waitpid(sim, &status, WNOHANG) == sim; }, 5000)) << bad;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad << ": " << status;
    }
}

TEST_F(MvbsimSocket, DeviceForgetsItsConfigurationOnANewLink)
{
    Start("0 port 1010 0 0x1234\n", {"--fault", "forget-on-reopen"});
    Connect();
    StartTheClock();
    Send(kSink1010);
    Send(kConfig1010);
    bool closed = false;
    EXPECT_EQ(Bytes({0x33, 0xF2}), Joined(Receive(2, 2000, closed)));
    Send(kGet1010);
    EXPECT_EQ(Healthy({kGet1010}), Joined(Receive(35, 2000, closed)));

    Connect();  // the link opened again
    Send(kConfig1010);
    EXPECT_EQ(Bytes({0x00, 0x00}), Joined(Receive(2, 2000, closed)));
    Send(kGet1010);
    Bytes nothing(35, 0x00);
    nothing[33] = nothing[34] = 0xFF;
    EXPECT_EQ(nothing, Joined(Receive(35, 2000, closed)));
    Send(kSink1010);
    Send(kGet1010);
    EXPECT_EQ(Healthy({kGet1010}), Joined(Receive(35, 2000, closed)));

    // The frames file with its times: the link's openings and closings
    // between the commands, in order.
    Close();
    ASSERT_TRUE(testsupport::WaitFor([this] {
        const std::string frames = dir_.ReadFile(Path("frames.txt"));
        return testsupport::CountOf(frames, " closed\n") == 2;
    }, 2000)) << dir_.ReadFile(Path("frames.txt"));
    std::istringstream frames(dir_.ReadFile(Path("frames.txt")));
    std::vector<std::string> lines;
    double last = 0;
    for (std::string line; std::getline(frames, line);) {
        double ms = 0;
        char rest[128] = {};
        ASSERT_EQ(2, std::sscanf(line.c_str(), "%lf %127[^\n]", &ms, rest)) << line;
        EXPECT_GE(ms, last) << line;
        last = ms;
        lines.push_back(rest);
    }
    const std::vector<std::string> expected = {"open",     "47 00 00", "48 33 F2", "49 03 F2", "47 03 F2", "closed",
                                               "open",     "49 03 F2", "47 03 F2", "48 33 F2", "47 03 F2", "closed"};
    EXPECT_EQ(expected, lines);
}

}  // namespace
