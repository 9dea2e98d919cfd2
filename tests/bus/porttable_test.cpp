// The port table, the port list run and the 100 ms poll: ports, sizes and
// orders, frames of a poll, byte order into the buffers, and what failed
// exchanges leave behind.
#include "BusFixture.h"
#include "KeypadLine.h"
#include "MueCommands.h"
#include "PortTable.h"
#include "Scenario.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// "100 to 110" ranges as the port lists are written down.
std::vector<unsigned short> Ports(const std::string& list)
{
    std::vector<unsigned short> ports;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        unsigned first = 0, last = 0;
        if (std::sscanf(item.c_str(), "%u to %u", &first, &last) != 2)
            last = first;
        for (unsigned p = first; p <= last; ++p)
            ports.push_back(static_cast<unsigned short>(p));
    }
    return ports;
}

const char kConfigurationOrder[] =
    "1010, 1000, 1020, 1030, 1035, 1040, 1045, 1046, 1047, 1050, 1060, 1070, 1, 4, 5, 7, 8, 1500, 1510, 1520, 1530, "
    "1535, 1540, 1545, 1546, 1547, 1550, 1560, 1570, 701, 704, 705, 707, 708, 100 to 110, 200 to 210, 271, 272, 46, "
    "1100, 1105, 1110, 1115, 1195, 1600, 1605, 1610, 1695, 1200, 1205, 1210, 1216, 1220, 1295, 1700, 1705, 1710, "
    "1720, 1795, 2000, 2010, 2025, 2095, 3900, 2100, 2110, 2120, 2195, 2125, 3950, 2200, 2210, 2220, 2225, 2295, "
    "4000, 1302, 1304, 1305, 1310, 1311, 1312, 1395, 1800, 1804, 1895, 3005, 3010, 3015, 3300, 1215, 1715, 301, 300, "
    "160, 161, 170, 260, 261, 270";
const char kPollOrder[] =
    "300, 46, 1010, 1000, 1020, 1030, 1035, 1040, 1046, 1047, 1050, 1045, 1060, 1070, 1200, 1210, 1216, 1295, 1220, "
    "1100, 1105, 1110, 1115, 1195, 1302, 1304, 1305, 1310, 1311, 1312, 1395, 3005, 1500, 1510, 1520, 1530, 1535, "
    "1540, 1545, 1546, 1547, 1550, 1560, 1570, 100 to 110, 160, 161, 170, 200 to 210, 260, 261, 270, 1600, 1605, "
    "1610, 1695, 1700, 1705, 1710, 1720, 1795, 2000, 2010, 2025, 2095, 3900, 2100, 2110, 2120, 2125, 2195, 3950, "
    "2200, 2210, 2220, 2225, 2295, 4000, 1800, 1804, 1895, 3005, 3010, 3015, 3300, 1715, 1215";

// Sizes in bytes of the ports that are not 32 bytes long.
const std::map<unsigned short, unsigned short> kShortPorts = {
    {1010, 16}, {1000, 16}, {1035, 16}, {1045, 8},  {1050, 16}, {1060, 2},  {1070, 8},  {1, 16},    {5, 8},
    {8, 16},    {1500, 16}, {1510, 16}, {1535, 16}, {1545, 8},  {1550, 16}, {1560, 2},  {1570, 8},  {701, 16},
    {705, 8},   {708, 16},  {106, 8},   {206, 8},   {271, 8},   {272, 16},  {1100, 8},  {1105, 4},  {1115, 2},
    {1195, 8},  {1600, 4},  {1605, 4},  {1695, 16}, {1200, 16}, {1210, 2},  {1220, 2},  {1295, 8},  {1215, 4},
    {1205, 2},  {1700, 4},  {1705, 2},  {1710, 2},  {1720, 16}, {1795, 8},  {1715, 4},  {2000, 4},  {2010, 8},
    {2095, 4},  {3900, 16}, {2100, 4},  {2110, 16}, {2120, 2},  {2195, 8},  {3950, 16}, {2200, 4},  {2210, 16},
    {2220, 4},  {2295, 8},  {4000, 16}, {1302, 8},  {1304, 8},  {1305, 8},  {1395, 4},  {1800, 8},  {1804, 4},
    {1895, 4},  {3005, 4},  {3010, 8},  {3015, 2},
};
const std::set<unsigned short> kConfiguredOnly = {1, 4, 5, 7, 8, 701, 704, 705, 707, 708, 271, 272, 1205};

unsigned short SizeOf(unsigned short port)
{
    auto found = kShortPorts.find(port);
    return found == kShortPorts.end() ? 32 : found->second;
}

// A value that tells port and word apart, with distinct high and low bytes.
// Word 15 (of the 32-byte ports) 0xC12D in both values, as port 301's
// configuration word reads back; set by a case, cleared for every case.
bool word15LikeTheCheck = false;

unsigned short Pattern(unsigned port, unsigned word)
{
    if (word == 15 && word15LikeTheCheck)
        return 0xC12D;
    return static_cast<unsigned short>(((port & 0xFF) << 8) | (0x10 + word));
}

class PortTableTest : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        fd = keypad_.OpenLine();
        bufkey[0] = 0;
        KeySelected = 0;
        ClearBuffers(0);
    }
    // Every polled port published with Pattern.
    static void PublishAll()
    {
        for (const MvbPort& entry : mvb_poll_ports)
            for (unsigned w = 0; w < entry.size / 2u; ++w)
                Device().SetSinkWord(entry.port, w, Pattern(entry.port, w));
        PublishWord15();
    }
    // With word15LikeTheCheck, word 15 of every port's data area is 0xC12D,
    // past the end of a short port too (the reply carries all 32 bytes).
    static void PublishWord15()
    {
        if (word15LikeTheCheck)
            for (const MvbPort& entry : mvb_poll_ports)
                Device().SetSinkWord(entry.port, 15, 0xC12D);
    }
    static void ClearBuffers(unsigned short value)
    {
        for (const MvbPort& entry : mvb_config_ports)
            if (entry.buffer)
                std::fill(entry.buffer, entry.buffer + entry.size / 2, value);
    }
    static int PollIndex(unsigned short port, bool last)
    {
        int found = -1;
        for (int i = 0; i < mvb_poll_read_count; ++i)
            if (mvb_poll_ports[i].port == port && (found < 0 || last))
                found = i;
        return found;
    }
    PtyPair keypad_;
};

// The first port whose buffer holds a word other than 0; 0 when none.
unsigned short FirstPortNotZero()
{
    for (const MvbPort& entry : mvb_config_ports)
        for (int w = 0; entry.buffer && w < entry.size / 2; ++w)
            if (entry.buffer[w] != 0)
                return entry.port;
    return 0;
}

// The buffers as the program starts, before any case has run (the fixture
// clears them for every case).
const unsigned short kFirstPortNotZeroAtStart = FirstPortNotZero();

TEST_F(PortTableTest, EveryBufferStartsAtZero)
{
    EXPECT_EQ(0, kFirstPortNotZeroAtStart);
}

TEST_F(PortTableTest, ConfigurationTableHasTheHundredTwentyPorts)
{
    const std::vector<unsigned short> order = Ports(kConfigurationOrder);
    ASSERT_EQ(120u, order.size());
    std::set<const unsigned short*> buffers;
    for (int i = 0; i < mvb_config_port_count; ++i) {
        const MvbPort& entry = mvb_config_ports[i];
        EXPECT_EQ(order[i], entry.port) << "position " << i;
        EXPECT_EQ(SizeOf(entry.port), entry.size) << entry.port;
        EXPECT_EQ(kConfiguredOnly.count(entry.port) == 1, entry.buffer == nullptr) << entry.port;
        if (entry.buffer) {
            EXPECT_TRUE(buffers.insert(entry.buffer).second) << entry.port << " shares a buffer";
        }
        const unsigned short word = mvb_port_config_word(entry);
        EXPECT_EQ(entry.port == 301, (word & mue_pd_full_port_config_src) != 0) << entry.port;
        EXPECT_EQ(fc_from_portsize(entry.size), (word & mue_pd_full_port_config_fc_mask) >> 12) << entry.port;
        EXPECT_EQ(entry.port, word & mue_pd_full_port_config_la_mask);
    }
    EXPECT_EQ(107u, buffers.size());
    const struct { unsigned short port; const unsigned short* buffer; } named[] = {
        {301, DDU_301}, {170, TC1_DDU_170}, {270, TC2_DDU_270}, {46, ZBV1_0046}, {1215, HBB1_1215}};
    for (const auto& n : named)
        for (const MvbPort& entry : mvb_config_ports) {
            if (entry.port == n.port) {
                EXPECT_EQ(n.buffer, entry.buffer) << n.port;
            }
        }
}

TEST_F(PortTableTest, PollTableReadsTheHundredSixSinksInOrder)
{
    const std::vector<unsigned short> order = Ports(kPollOrder);
    ASSERT_EQ(107u, order.size());
    std::map<unsigned short, const unsigned short*> configured;
    for (const MvbPort& entry : mvb_config_ports)
        configured[entry.port] = entry.buffer;
    std::set<unsigned short> polled;
    for (int i = 0; i < mvb_poll_read_count; ++i) {
        const MvbPort& entry = mvb_poll_ports[i];
        EXPECT_EQ(order[i], entry.port) << "position " << i;
        EXPECT_EQ(configured.at(entry.port), entry.buffer) << entry.port;
        EXPECT_EQ(SizeOf(entry.port), entry.size) << entry.port;
        polled.insert(entry.port);
    }
    EXPECT_EQ(106u, polled.size());
    EXPECT_EQ(0u, polled.count(301));
    for (unsigned short port : kConfiguredOnly)
        EXPECT_EQ(0u, polled.count(port)) << port;
    // 3005 is read twice: once among the FLG1 ports, once among the DIA ports.
    ASSERT_GE(PollIndex(3005, false), 0);
    EXPECT_LT(PollIndex(3005, false), PollIndex(3005, true));
}

TEST_F(PortTableTest, SizeWithoutCodeGivesAFieldOfOnes)
{
    // fc_from_portsize gives -1 above 32 bytes; the word is built without
    // shifting a negative number.
    const MvbPort oversize = {1234, nullptr, 33};
    EXPECT_EQ(0x7000 | 1234, mvb_port_config_word(oversize));
    const MvbPort source = {301, nullptr, 64};
    EXPECT_EQ(0xF000 | 301, mvb_port_config_word(source));
}

TEST_F(PortTableTest, PortListConfiguresEachPortThenClearsIt)
{
    MVB_Init_list();
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(240u, frames.size());
    for (int i = 0; i < mvb_config_port_count; ++i) {
        const MvbPort& entry = mvb_config_ports[i];
        const unsigned short word = mvb_port_config_word(entry);
        EXPECT_EQ(Bytes({'H', static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word & 0xFF)}),
                  frames[2 * i]);
        Bytes clear = {'P', static_cast<unsigned char>(entry.port >> 8), static_cast<unsigned char>(entry.port & 0xFF)};
        clear.resize(35, 0);
        EXPECT_EQ(clear, frames[2 * i + 1]);
    }
    const struct { unsigned short port; unsigned short config; } words[] = {
        {301, 0xC12D}, {1115, 0x045B}, {1020, 0x43FC}, {1, 0x3001}, {3005, 0x1BBD}, {1045, 0x2415}};
    for (const auto& w : words)
        EXPECT_EQ(w.config, Device().PortConfig(w.port)) << w.port;
}

TEST_F(PortTableTest, FailingPortDoesNotStopTheList)
{
    JumpClock::Use();
    BlockedDevice::Install(0);  // the first port's configuration is not taken
    testing::internal::CaptureStdout();
    MVB_Init_list();
    EXPECT_EQ(kTimeoutLine, testing::internal::GetCapturedStdout());
    EXPECT_EQ(238u, TakeFrames().size());
    EXPECT_FALSE(Device().PortConfigured(1010));
    EXPECT_TRUE(Device().PortConfigured(270));
}

TEST_F(PortTableTest, SilentDeviceEndsTheListAfterTwoTimeOuts)
{
    JumpClock::Use();
    Device().faults.noReply = false;
    Device().faults.neverTakesBytes = true;
    testing::internal::CaptureStdout();
    MVB_Init_list();
    EXPECT_EQ(kTimeoutLine + kTimeoutLine, testing::internal::GetCapturedStdout());
    Device().faults.neverTakesBytes = false;
    EXPECT_FALSE(Device().PortConfigured(1000));
    EXPECT_FALSE(Device().PortConfigured(270));
}


// --- the poll ---

const unsigned short kStart = 0x5A5A;  // what the buffers hold before a case

// A second value for every word, published once a fault has begun, so that
// data taken after it show.
unsigned short PatternB(unsigned port, unsigned word)
{
    if (word == 15 && word15LikeTheCheck)
        return 0xC12D;
    return static_cast<unsigned short>(((port & 0xFF) << 8) | (0x40 + word));
}

void PublishAllB()
{
    for (const MvbPort& entry : mvb_poll_ports)
        for (unsigned w = 0; w < entry.size / 2u; ++w)
            mue_sim::InProcessDevice().SetSinkWord(entry.port, w, PatternB(entry.port, w));
    if (word15LikeTheCheck)
        for (const MvbPort& entry : mvb_poll_ports)
            mue_sim::InProcessDevice().SetSinkWord(entry.port, 15, 0xC12D);
}

// Where a buffer holds a word that is neither the start value nor one of
// its own port's two values ("" when none).
std::string ForeignWord()
{
    for (const MvbPort& entry : mvb_poll_ports)
        for (unsigned w = 0; w < entry.size / 2u; ++w) {
            const unsigned short v = entry.buffer[w];
            if (v != kStart && v != Pattern(entry.port, w) && v != PatternB(entry.port, w)) {
                char text[80];
                std::snprintf(text, sizeof text, "port %u word %u holds 0x%04X", entry.port, w, v);
                return text;
            }
        }
    return "";
}

bool AllHold(unsigned short (*pattern)(unsigned, unsigned))
{
    for (const MvbPort& entry : mvb_poll_ports)
        for (unsigned w = 0; w < entry.size / 2u; ++w)
            if (entry.buffer[w] != pattern(entry.port, w))
                return false;
    return true;
}

// The same but for port 300, whose buffer takes new wheel diameters (words
// 2-7) only once two reads one after the other agree: a poll later; and
// with `inTurn` but for the ports read every third poll, which a poll reads
// only in their turn.
bool AllButTheDiametersHold(unsigned short (*pattern)(unsigned, unsigned), bool inTurn = false)
{
    for (int i = 0; i < mvb_poll_read_count; ++i) {
        const MvbPort& entry = mvb_poll_ports[i];
        const int often = mvb_often_read_of(i);
        if ((inTurn && often >= 0 && mvb_often_reads[often].everyPolls > 1) || entry.port == 300)
            continue;
        for (unsigned w = 0; w < entry.size / 2u; ++w)
            if (entry.buffer[w] != pattern(entry.port, w))
                return false;
    }
    return true;
}

// The ports of a poll that reads the whole list, in order: the list's (the
// ports read on their own left out), then those (every one of them due once
// the list is read whole).
std::vector<unsigned short> WholeListOrder()
{
    std::vector<unsigned short> order;
    for (int i = 0; i < mvb_poll_read_count; ++i)
        if (mvb_often_read_of(i) < 0)
            order.push_back(mvb_poll_ports[i].port);
    for (const MvbOftenRead& often : mvb_often_reads)
        order.push_back(mvb_poll_ports[often.read].port);
    return order;
}

Bytes Command(unsigned char letter, unsigned short field)
{
    return {letter, static_cast<unsigned char>(field >> 8), static_cast<unsigned char>(field & 0xFF)};
}

// The frames of one poll, sorted.
struct PollFrames {
    std::vector<Bytes> all;
    std::vector<unsigned short> reads;  // ports of the get-port-data commands of sinks, in order
    int readBacks = 0;                  // port 301's data read back
    int checks = 0;                     // configuration of port 301 read back
    std::vector<unsigned short> tableChecks;  // the table port each seal read back besides
    int configReads = 0;                // the device configuration read
    bool everyReadTailed = true;        // each get-port-data right followed by a read of the device configuration
    std::vector<unsigned short> proofPorts;  // the fresh addresses of the proofs and seals
    explicit PollFrames(const std::vector<Bytes>& frames) : all(frames)
    {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Bytes& f = frames[i];
            const unsigned short field = f.size() >= 3 ? static_cast<unsigned short>(f[1] << 8 | f[2]) : 0;
            if (f[0] == 'G' && (i + 1 == frames.size() || frames[i + 1] != Bytes({'S'})))
                everyReadTailed = false;
            if (f[0] == 'S')
                ++configReads;
            if (f[0] == 'G' && field == 301)
                ++readBacks;
            else if (f[0] == 'G')
                reads.push_back(field);
            else if (f[0] == 'I' && field == 301)
                ++checks;
            else if (f[0] == 'I' && i > 0 && frames[i - 1] == Bytes({'I', 0x01, 0x2D}))
                tableChecks.push_back(field);
            else if (f[0] == 'I')
                proofPorts.push_back(field);
        }
    }
};

// Two fresh port addresses configured as 2-byte sinks and read back, from
// frame `at` on: the echo of a proof or of a seal.
void ExpectEcho(const PollFrames& frames, std::size_t at, const char* what)
{
    ASSERT_LE(at + 4, frames.all.size()) << what;
    const unsigned short first = static_cast<unsigned short>(frames.all[at][1] << 8 | frames.all[at][2]);
    const unsigned short second = static_cast<unsigned short>(frames.all[at + 2][1] << 8 | frames.all[at + 2][2]);
    EXPECT_EQ(Command('H', first), frames.all[at]) << what;
    EXPECT_EQ(Command('I', first), frames.all[at + 1]) << what;
    EXPECT_EQ(Command('H', second), frames.all[at + 2]) << what;
    EXPECT_EQ(Command('I', second), frames.all[at + 3]) << what;
    EXPECT_NE(first, second) << what;
    for (unsigned short port : {first, second}) {
        EXPECT_NE(0, port) << what;
        EXPECT_FALSE(mvb_is_table_port(port)) << what << ": " << port;
        // Its high byte lost, the device takes the low byte and the next
        // letter ('I') for a configuration word: a sink, never a source.
        EXPECT_LT(port & 0xFF, 0x80) << what << ": " << port;
        for (unsigned byte : {static_cast<unsigned>(port >> 8), static_cast<unsigned>(port & 0xFF)})
            EXPECT_EQ(0u, mue_sim::CommandLength(static_cast<unsigned char>(byte)))
                << what << ": port " << port << " has a command letter in a byte";
    }
}

const char kOutOfStep[] = "MVB reply stream out of step: port data held until the device answers in step";
const char kInStepAgain[] = "MVB reply stream in step again";
const char kConfiguredAgain[] = "MVB device lost its configuration: configured again";

class PollTest : public PortTableTest {
protected:
    void SetUp() override
    {
        word15LikeTheCheck = false;
        PortTableTest::SetUp();
        // The poll's room for the ports read on their own follows the
        // reads' measured costs: on the model's clock, never the machine's
        // load.
        ModelClock::Use();
        MVB_Init_list();
        mue_app_put_own_config();  // the device configured as at start
        PublishAll();
        ClearBuffers(kStart);
        Device().ClearFrames();
    }
    // One poll; the lines it printed.
    std::string Poll()
    {
        testing::internal::CaptureStdout();
        FetchMVBData();
        return testing::internal::GetCapturedStdout();
    }
    // The display started again on a device just powered up, every port
    // published.
    void StartAgain()
    {
        mvb_poll_reset();
        Device().Reset();
        MVB_Init_list();
        mue_app_put_own_config();
        PublishAll();
    }
    // One poll on the model's clock, its lines added to `lines`, the clock
    // then set to the next poll's start; how long the poll held the caller.
    long long TimedPoll(std::string& lines)
    {
        const long long start = ModelClock::Us();
        lines += Poll();
        const long long took = ModelClock::Us() - start;
        ModelClock::nowUs = start + 100000;
        return took;
    }
};

TEST_F(PollTest, FirstPollProvesTheStreamThenEveryPollPutsReadsBackReadsAndSeals)
{
    Device().SetSinkWord(1020, 0, 0x1234);
    std::fill(DDU_301, DDU_301 + 16, 0);
    DDU_301[0] = 0xA1B2;
    DDU_301[15] = 0x0102;
    keypad_.Press({0x41, 0x42, 0x43});
    EXPECT_EQ("", Poll());

    const PollFrames first(TakeFrames());
    Bytes write = {'P', 0x01, 0x2D, 0xA1, 0xB2};
    write.resize(33, 0);
    write.insert(write.end(), {0x01, 0x02});
    // Every read (port 301's read-back and the list's 107) with the device
    // configuration read right behind it.
    const std::size_t total = 5 + 1 + 2 * (1 + mvb_poll_read_count) + 7;
    ASSERT_EQ(total, first.all.size());
    // The proof: the device configuration, and two port addresses the
    // display does not use, each configured as a 2-byte sink and read back;
    // then port 301 put and read back, the list, the ports read on their own,
    // and the seal: port 301's configuration, the first table port's and the
    // device configuration read back, and two fresh addresses more.
    EXPECT_EQ(Bytes({'S'}), first.all[0]) << "the proof reads the device configuration";
    ExpectEcho(first, 1, "the proof");
    EXPECT_EQ(write, first.all[5]) << "port 301 once the stream is proven";
    EXPECT_EQ(Command('G', 301), first.all[6]) << "port 301 read back at once";
    EXPECT_TRUE(first.everyReadTailed);
    EXPECT_EQ(1 + mvb_poll_read_count + 2, first.configReads) << "the reads', the proof's and the seal's";
    EXPECT_EQ(WholeListOrder(), first.reads);
    EXPECT_EQ(Command('I', 301), first.all[total - 7]) << "the reads end with a seal";
    EXPECT_EQ(Command('I', mvb_config_ports[0].port), first.all[total - 6]) << "the first table port's configuration";
    EXPECT_EQ(Bytes({'S'}), first.all[total - 5]) << "the seal reads the device configuration";
    ExpectEcho(first, total - 4, "the seal");
    ASSERT_EQ(4u, first.proofPorts.size());
    EXPECT_NE(first.proofPorts[0], first.proofPorts[2]) << "each echo of addresses of its own";
    EXPECT_NE(first.proofPorts[1], first.proofPorts[3]);

    EXPECT_EQ(0x1234, FLG1_1020[0]);  // the first bus byte is the word's high byte
    EXPECT_EQ(0x34, FLG1_1020[0] & 0xFF);
    for (const MvbPort& entry : mvb_poll_ports)
        for (unsigned w = (entry.port == 1020 ? 1 : 0); w < entry.size / 2u; ++w)
            if (entry.port != 300) {
                ASSERT_EQ(Pattern(entry.port, w), entry.buffer[w]) << entry.port << " word " << w;
            }
    for (unsigned w = 0; w < 16; ++w)
        EXPECT_EQ(kStart, DDU_300[w]) << "wheel diameters of one read: word " << w;
    for (unsigned char key : {0x41, 0x42, 0x43})
        EXPECT_EQ(key, TakeKeySelected());  // every byte of the read, in order
    EXPECT_EQ(0, TakeKeySelected());

    // In step: no proof; port 301 first, read back, the list and (the list
    // read whole within the poll) every port read on its own again, the
    // seal, which reads back the next table port.
    EXPECT_EQ("", Poll());
    const PollFrames second(TakeFrames());
    ASSERT_EQ(total - 5, second.all.size());
    EXPECT_TRUE(second.everyReadTailed);
    EXPECT_EQ(write, second.all[0]);
    EXPECT_EQ(1, second.readBacks);
    EXPECT_EQ(WholeListOrder(), second.reads);
    EXPECT_EQ(1, second.checks);
    EXPECT_EQ(std::vector<unsigned short>({mvb_config_ports[0].port, mvb_config_ports[1].port}),
              std::vector<unsigned short>({first.tableChecks.at(0), second.tableChecks.at(0)}));
    ExpectEcho(second, second.all.size() - 4, "the second seal");
    EXPECT_NE(first.proofPorts[2], second.proofPorts[0]);
    EXPECT_EQ(MvbLink::InStep, mvb_poll_link());
    for (unsigned w = 0; w < 16; ++w)
        EXPECT_EQ(Pattern(300, w), DDU_300[w]) << "port 300's diameters once two reads agree: word " << w;
}

TEST_F(PollTest, ShortPortFillsOnlyItsOwnWords)
{
    // Neighbouring buffers are not overwritten by a read of the port's full size.
    Poll();
    EXPECT_EQ(Pattern(1115, 0), STB1_1115[0]);
    EXPECT_EQ(Pattern(1020, 15), FLG1_1020[15]);
}

// The device model behind registers that spoil its reply stream once, when
// the device has answered `at` port reads: a stray byte after that reply, or
// one that comes just ahead of the next reply (after the driver has sent
// its next command), that reply and every one behind it held until the test's clock has moved
// on by holdMs, that reply lost, or that reply's second half held. From
// then on the device publishes PatternB. Whenever the driver begins a
// command, no buffer may hold a word of another port.
struct StreamFault {
    enum Kind { None, Stray, StrayAhead, Hold, Lose, Split, Garbage };
    static Kind kind;
    static unsigned long at;
    static long long holdMs;
    static bool fired, strayAhead;
    static std::deque<unsigned char> queue;
    static unsigned long long popped, heldFrom;  // bytes taken so far; the first held byte
    static long long releaseAt;
    static std::size_t pending;  // bytes of the command being written
    static std::string foreign;  // the first buffer seen holding another port's word
    static long long busyMs, busyUntil;  // after each command the device takes no bytes for busyMs

    static void Install(Kind k, unsigned long reads, long long ms)
    {
        kind = k;
        at = reads;
        holdMs = ms;
        fired = strayAhead = false;
        queue.clear();
        popped = 0;
        heldFrom = ~0ull;
        releaseAt = 0;
        pending = 0;
        foreign.clear();
        busyMs = busyUntil = 0;
        reg_install_hooks(&In, &Out, &ClockedWait::Wait);
        ASSERT_EQ(0, mue_cch_init(0));
    }
    static void Fire()
    {
        fired = true;
        PublishAllB();
        const unsigned long long end = popped + queue.size();  // the reply of read `at` is the last one pulled
        switch (kind) {
        case Stray: queue.push_back(0x5A); break;
        case StrayAhead: strayAhead = true; break;
        case Hold: heldFrom = end - 35; releaseAt = ManualClockMs::now + holdMs; break;
        case Lose: queue.erase(queue.end() - 35, queue.end()); break;
        case Split: heldFrom = end - 17; releaseAt = ManualClockMs::now + holdMs; break;
        case Garbage: mue_sim::InProcessDevice().faults.garbage = true; break;
        case None: break;
        }
    }
    static void Pull()
    {
        mue_sim::MueDevice& device = mue_sim::InProcessDevice();
        if (strayAhead && device.ReplyWaiting()) {
            queue.push_back(0x5A);
            strayAhead = false;
        }
        while (device.ReplyWaiting())
            queue.push_back(device.ReadData());
        if (kind != None && !fired && device.PortReads() >= at)
            Fire();
    }
    static bool Readable()
    {
        return !queue.empty() && (popped < heldFrom || ManualClockMs::now >= releaseAt);
    }
    static unsigned char In(unsigned short port)
    {
        Pull();
        if (port == cch_reg_stat) {
            const unsigned char takes = ManualClockMs::now >= busyUntil ? 0x60 : 0x00;
            return static_cast<unsigned char>((mue_sim::InProcessDevice().ReadStatus() & takes) |
                                              (Readable() ? 0x01 : 0x00));
        }
        if (!Readable())
            return 0xFF;
        const unsigned char byte = queue.front();
        queue.pop_front();
        ++popped;
        return byte;
    }
    static void Out(unsigned char value, unsigned short port)
    {
        if (port != cch_reg_data)
            return;
        if (pending == 0) {
            pending = mue_sim::CommandLength(value);
            if (foreign.empty())
                foreign = ForeignWord();
        }
        if (pending > 0 && --pending == 0)
            busyUntil = ManualClockMs::now + busyMs;
        mue_sim::InProcessDevice().WriteData(value);
        Pull();
    }
};
StreamFault::Kind StreamFault::kind = StreamFault::None;
unsigned long StreamFault::at = 0;
long long StreamFault::holdMs = 0;
bool StreamFault::fired = false, StreamFault::strayAhead = false;
std::deque<unsigned char> StreamFault::queue;
unsigned long long StreamFault::popped = 0, StreamFault::heldFrom = 0;
long long StreamFault::releaseAt = 0;
std::size_t StreamFault::pending = 0;
long long StreamFault::busyMs = 0, StreamFault::busyUntil = 0;
std::string StreamFault::foreign;

struct StreamCase {
    const char* name;
    StreamFault::Kind kind;
    long long holdMs;
    bool outOfStep;  // the stream goes out of step (a proof is needed)
};

class ReplyStreamTest : public PollTest, public ::testing::WithParamInterface<StreamCase> {};

// After each fault every buffer holds its own port's data (old or new),
// never another port's; the data after the fault reach every buffer; the
// lines say when the stream was out of step and in step again.
TEST_P(ReplyStreamTest, EveryBufferHoldsItsOwnPortWhateverTheStreamDoes)
{
    const StreamCase& c = GetParam();
    ManualClockMs::now = 1000;
    cch_clock_ms = &ManualClockMs::Now;
    ClockedWait::Use(1);
    StreamFault::Install(c.kind, mvb_poll_read_count + 40, c.holdMs);
    std::string lines;
    const int polls = static_cast<int>((c.holdMs + 15000) / 100);
    int pollsToB = -1;
    for (int poll = 0; poll < polls && pollsToB < 0; ++poll) {
        const long long start = ManualClockMs::now;
        lines += Poll();
        ASSERT_EQ("", StreamFault::foreign) << c.name << ", poll " << poll;
        ASSERT_EQ("", ForeignWord()) << c.name << ", poll " << poll;
        EXPECT_LE(ManualClockMs::now - start, mvb_poll_budget_ms + 2) << c.name << ": the poll held the loop";
        if (StreamFault::fired && AllHold(&PatternB))
            pollsToB = poll;
        ManualClockMs::now = start + 100;
        TakeFrames();
    }
    EXPECT_TRUE(StreamFault::fired) << c.name;
    EXPECT_GE(pollsToB, 0) << c.name << ": the data after the fault never reached every buffer\n" << lines;
    EXPECT_EQ(c.outOfStep, lines.find(kOutOfStep) != std::string::npos) << c.name << "\n" << lines;
    EXPECT_EQ(c.outOfStep, lines.find(kInStepAgain) != std::string::npos) << c.name << "\n" << lines;
    EXPECT_EQ(MvbLink::InStep, mvb_poll_link()) << c.name;
    std::printf("%s: every buffer new %d polls after the fault's poll\n", c.name, pollsToB - 1);
}

const StreamCase kStreamCases[] = {
    {"StrayByteAfterAReply", StreamFault::Stray, 0, true},
    {"StrayByteAheadOfAReply", StreamFault::StrayAhead, 0, true},
    {"ReplyTwoHundredMsLate", StreamFault::Hold, 200, false},
    {"ReplyTwoSecondsLate", StreamFault::Hold, 2000, true},
    {"ReplySixSecondsLate", StreamFault::Hold, 6000, true},
    {"ReplyEightSecondsLate", StreamFault::Hold, 8000, true},
    {"ReplyThirtySecondsLate", StreamFault::Hold, 30000, true},
    {"ReplyLost", StreamFault::Lose, 0, true},
    {"ReplyInTwoPartsThreeMsApart", StreamFault::Split, 3, false},
    {"ReplyInTwoPartsAPollApart", StreamFault::Split, 150, false},
};

INSTANTIATE_TEST_SUITE_P(Poll, ReplyStreamTest, ::testing::ValuesIn(kStreamCases), testsupport::CaseName());

// Replies that are noise never prove the stream: no buffer changes, the
// bytes dropped in one poll are bounded, and once the device answers
// properly again the stream is proven within one retry interval.
TEST_F(PollTest, NoiseNeverProvesTheStream)
{
    ManualClockMs::now = 1000;
    cch_clock_ms = &ManualClockMs::Now;
    ClockedWait::Use(1);
    StreamFault::Install(StreamFault::Garbage, mvb_poll_read_count + 40, 0);
    std::string lines;
    for (int poll = 0; poll < 100; ++poll) {
        const unsigned long long before = StreamFault::popped;
        lines += Poll();
        ASSERT_EQ("", StreamFault::foreign) << "poll " << poll;
        ASSERT_EQ("", ForeignWord()) << "poll " << poll;
        EXPECT_LE(StreamFault::popped - before, 4096u + 35u * mvb_poll_read_count) << "poll " << poll;
        ManualClockMs::now += 100;
    }
    EXPECT_EQ(1u, testsupport::CountOf(lines, kOutOfStep)) << lines;
    EXPECT_EQ(std::string::npos, lines.find(kInStepAgain)) << lines;
    EXPECT_FALSE(AllHold(&PatternB));
    Device().faults.garbage = false;
    for (int poll = 0; poll < (mvb_poll_retry_seconds * 1000 + 500) / 100 && !AllHold(&PatternB); ++poll) {
        lines += Poll();
        ManualClockMs::now += 100;
    }
    EXPECT_TRUE(AllHold(&PatternB));
    EXPECT_NE(std::string::npos, lines.find(kInStepAgain)) << lines;
}

// A status register stuck at "ready" with every data byte 0xFF (no card):
// the poll drops a bounded number of bytes and takes no data.
TEST_F(PollTest, StatusStuckAtReadyCostsABoundedDrainAndNoData)
{
    ManualClockMs::now = 1000;
    cch_clock_ms = &ManualClockMs::Now;
    ClockedWait::Use(1);
    FakeRegisters::Install(0xFF);
    for (int poll = 0; poll < 20; ++poll) {
        const int before = FakeRegisters::dataReads;
        Poll();
        EXPECT_LE(FakeRegisters::dataReads - before, 4096) << poll;
        ManualClockMs::now += 100;
    }
    EXPECT_TRUE(AllHold([](unsigned, unsigned) { return kStart; }));
}

// A device that answers every command late, on a clock that moves only as
// it carries out commands (a read and the device configuration behind it:
// two): each poll lasts its budget and at most a read and a seal more,
// takes the reply still owed first, proves the stream in the first poll,
// then puts port 301 before anything else (unless the poll before it could
// only put it, and read nothing after it: with 20 ms a command, the put and
// its read-back fill a poll, every other poll), and goes on where the last
// one stopped; every port is read within a few polls (port 300's wheel
// diameters a poll after its first read, once a second agrees). A device
// that slow (a read costs a fifth of the budget or more) reads one port of
// those read on their own a poll besides the list: its list takes longer.
TEST_F(PollTest, SlowDeviceIsReadAsFarAsEachBudgetGoes)
{
    const struct { long long costMs; int mostPolls, mostWithoutPut; } cases[] = {
        {0, 2, 0}, {1, 7, 1}, {5, 35, 1}, {20, 200, 100}};
    for (const auto& c : cases) {
        mvb_poll_reset();
        ClearBuffers(kStart);
        Device().ClearFrames();
        CommandClock::Use(c.costMs);
        int polls = 0, withoutPut = 0;
        bool readAfterPut = true;
        while (!AllHold(&Pattern) && polls < 200) {
            const long long start = CommandClock::Now();
            keypad_.Press({0x31});
            EXPECT_EQ("", Poll()) << c.costMs;
            ++polls;
            // The budget, and the read and the seal under way then (two
            // commands and seven).
            EXPECT_LE(CommandClock::Now() - start, mvb_poll_budget_ms + 9 * c.costMs) << c.costMs;
            const PollFrames frames(TakeFrames());
            const std::size_t proof = polls == 1 ? 5 : 0;
            ASSERT_LT(proof, frames.all.size());
            if (readAfterPut) {
                EXPECT_EQ('P', frames.all[proof][0]) << c.costMs << ": port 301 first, after the proof";
                EXPECT_EQ(1, frames.readBacks) << c.costMs;
            } else {
                EXPECT_EQ(0, frames.readBacks) << c.costMs << ": the poll after a put alone reads on";
                ++withoutPut;
            }
            // A read or a seal after the poll's last put.
            for (auto f = frames.all.rbegin(); f != frames.all.rend(); ++f) {
                const bool put = (*f)[0] == 'P', readBack = (*f)[0] == 'G' && *f == Command('G', 301);
                if (put || ((*f)[0] == 'G' && !readBack) || *f == Command('I', 301)) {
                    readAfterPut = !put;
                    break;
                }
            }
            EXPECT_EQ(0x31, TakeKeySelected()) << c.costMs;  // the keypad is read in every poll
        }
        EXPECT_TRUE(AllHold(&Pattern)) << c.costMs;
        EXPECT_LE(polls, c.mostPolls) << c.costMs;
        EXPECT_LE(withoutPut, c.mostWithoutPut) << c.costMs;
        std::printf("each command %lld ms late: every port read in %d polls, %d of them without port 301\n",
                    c.costMs, polls, withoutPut);
    }
}

// The device model answering late, on its own clock: a poll holds the
// caller for its budget at most (and the few commands under way then)
// whatever the delay. A reply later than the budget but within the give-up
// time is taken by a later poll, in step, with no line; one later than that
// is given up, and no buffer ever takes another port's data. Each reply
// 10 ms late: two reads of the list a poll and one of port 301's ports,
// every port read within 8 s.
TEST_F(PollTest, LateRepliesHoldEachPollForItsBudgetOnly)
{
    ModelClock::Use();
    Poll();
    TakeFrames();
    const struct { unsigned delayMs; bool givenUp; } cases[] = {{10, false}, {250, false}, {2000, true}};
    for (const auto& c : cases) {
        Device().faults.replyDelayMs = c.delayMs;
        PublishAllB();
        const MvbPort& next = mvb_poll_ports[mvb_poll_next_read];
        const long long begun = ModelClock::Ms();
        long long longest = 0;
        std::string lines;
        while (!AllHold(&PatternB) && ModelClock::Ms() - begun < 8000) {
            const long long start = ModelClock::Us();
            lines += Poll();
            longest = std::max(longest, ModelClock::Us() - start);
            ASSERT_EQ("", ForeignWord()) << c.delayMs;
            ModelClock::nowUs = start + 100000;
        }
        if (c.givenUp) {
            EXPECT_NE(std::string::npos, lines.find(kOutOfStep)) << c.delayMs;
            EXPECT_EQ(PatternB(next.port, 0) == next.buffer[0], false) << c.delayMs << ": nothing taken";
        } else {
            EXPECT_EQ("", lines) << c.delayMs;
            // Each reply 250 ms late: the next port and the seal after it
            // within 8 s.
            EXPECT_EQ(PatternB(next.port, 0), next.buffer[0]) << c.delayMs;
        }
        if (c.delayMs < mvb_poll_budget_ms) {
            EXPECT_TRUE(AllHold(&PatternB)) << c.delayMs;
        }
        EXPECT_LE(longest, (mvb_poll_budget_ms + 2) * 1000) << c.delayMs;
        std::printf("replies %u ms late: the longest poll %.1f ms on the model's clock\n", c.delayMs,
                    static_cast<double>(longest) / 1000);
        Device().faults.replyDelayMs = 0;
        PublishAll();
        for (int poll = 0; poll < 100 && !AllHold(&Pattern); ++poll) {
            lines = Poll();
            ModelClock::nowUs += 100000;
        }
        ASSERT_TRUE(AllHold(&Pattern)) << c.delayMs << lines;
    }
}

// A device that has lost its configuration (restarted behind the link)
// answers the seal with another word for port 301's configuration: after
// two such seals, each proven in step, it is configured again as at start,
// over as many polls as the budget needs, and read. Port 301 is configured
// with the words the display sends, never zeros.
TEST_F(PollTest, DeviceThatLostItsConfigurationIsConfiguredAgain)
{
    const unsigned short settings[16] = {0x0002, 6, 1050, 1050, 1050, 1050, 1050, 1050, 30001};
    std::copy(settings, settings + 16, DDU_301);
    Poll();
    Device().Reset();
    PublishAllB();
    CommandClock::Use(1);  // about fifty commands a poll
    std::string lines;
    int polls = 0;
    while (!AllHold(&PatternB) && polls < 400) {
        const long long start = CommandClock::Now();
        lines += Poll();
        ++polls;
        EXPECT_LE(CommandClock::Now() - start, mvb_poll_budget_ms + 8);
        ASSERT_EQ("", ForeignWord());
    }
    EXPECT_TRUE(AllHold(&PatternB));
    EXPECT_GT(polls, 4096 / 52) << "the port reset alone takes that many polls";
    EXPECT_EQ(1u, testsupport::CountOf(lines, kConfiguredAgain)) << lines;
    EXPECT_NE(std::string::npos, lines.find("MVB Initialized")) << lines;
    EXPECT_EQ(std::string::npos, lines.find(kOutOfStep)) << "the seals were in step all along:\n" << lines;
    for (const MvbPort& entry : mvb_config_ports)
        EXPECT_EQ(mvb_port_config_word(entry), Device().PortConfig(entry.port)) << entry.port;
    EXPECT_EQ(0xD099, Device().DeviceConfig());
    Bytes put = Command('P', 301);
    for (unsigned short word : settings)
        put.insert(put.end(), {static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word & 0xFF)});
    int puts = 0;
    for (const Bytes& frame : TakeFrames())
        if (frame[0] == 'P' && frame[1] == 0x01 && frame[2] == 0x2D) {
            EXPECT_EQ(put, frame) << "port 301 put with other words";
            ++puts;
        }
    EXPECT_GE(puts, 4) << "the configuration's two and the polls' before and after it";
}

// A device that after each command takes no bytes for 2 ms: nearly every
// poll's budget ends while a command waits to go out. The configuration
// goes on where it stopped, poll after poll; the bus never rests.
TEST_F(PollTest, DeviceSlowToTakeBytesIsConfiguredOverManyPolls)
{
    ManualClockMs::now = 1000;
    cch_clock_ms = &ManualClockMs::Now;
    ClockedWait::Use(1);
    StreamFault::Install(StreamFault::None, 0, 0);
    StreamFault::busyMs = 2;
    Poll();
    ManualClockMs::now += 100;
    Device().Reset();
    PublishAllB();
    std::string lines;
    int polls = 0;
    for (; polls < 1000 && !AllHold(&PatternB); ++polls) {
        lines += Poll();
        ManualClockMs::now += 100;
    }
    EXPECT_TRUE(AllHold(&PatternB)) << lines;
    EXPECT_EQ(std::string::npos, lines.find("TIMEOUT")) << lines;
    EXPECT_EQ(1u, testsupport::CountOf(lines, kConfiguredAgain)) << lines;
    EXPECT_EQ(0xD099, Device().DeviceConfig());
    std::printf("a device busy 2 ms after each command: configured and read again in %d polls\n", polls);
}

// The seal's last reply sent twice: armed as the driver writes the last
// byte of the seal's second fresh address read (after its table port's). Whether any buffer held
// the words published since (PatternB) when the next command began.
struct SealSentTwice {
    static Bytes command;
    static std::size_t length;
    static int echoes;  // configurations read back since port 301's (a table port's, two fresh addresses)
    static bool on, armed, takenBeforeNext;
    static std::vector<Bytes> afterSeal;  // the commands after that seal
    static void Out(unsigned char value, unsigned short port)
    {
        if (port == cch_reg_data) {
            if (command.empty()) {
                length = mue_sim::CommandLength(value);
                if (length > 0 && armed && afterSeal.empty())
                    takenBeforeNext = AnyHolds(&PatternB);
            }
            if (length > 0)
                command.push_back(value);
            if (command.size() == 3 && command[0] == 'I') {
                const unsigned address = static_cast<unsigned>(command[1] << 8 | command[2]);
                echoes = address == 301 ? 0 : echoes + 1;
                if (echoes == 3 && on) {
                    mue_sim::InProcessDevice().faults.twiceOnce = true;
                    on = false;
                    armed = true;
                    command.clear();
                    ModelClock::Out(value, port);
                    return;
                }
            }
            if (command.size() == length) {
                if (armed)
                    afterSeal.push_back(command);
                command.clear();
            }
        }
        ModelClock::Out(value, port);
    }
    static bool AnyHolds(unsigned short (*pattern)(unsigned, unsigned))
    {
        for (const MvbPort& entry : mvb_poll_ports)
            if (entry.buffer[0] == pattern(entry.port, 0))
                return true;
        return false;
    }
};
Bytes SealSentTwice::command;
std::size_t SealSentTwice::length = 0;
int SealSentTwice::echoes = 0;
bool SealSentTwice::on = false, SealSentTwice::armed = false, SealSentTwice::takenBeforeNext = false;
std::vector<Bytes> SealSentTwice::afterSeal;

// A byte that follows the seal's reply, right where it belongs and with the
// echo of its addresses, within two byte times: the data it seals are not
// taken, the stream is out of step, and the read cursor goes back to the
// first port the seal covered: a proof, and the list read again whole in
// the same poll.
TEST_F(PollTest, AByteAfterTheSealsReplyTakesNothing)
{
    SealSentTwice::command.clear();
    SealSentTwice::afterSeal.clear();
    SealSentTwice::on = SealSentTwice::armed = SealSentTwice::takenBeforeNext = false;
    ModelClock::Use(&SealSentTwice::Out);
    EXPECT_EQ("", Poll());
    ASSERT_TRUE(AllButTheDiametersHold(&Pattern));
    PublishAllB();
    SealSentTwice::on = true;
    const std::string lines = Poll();
    EXPECT_FALSE(SealSentTwice::on || Device().faults.twiceOnce) << "the seal's last reply was sent twice";
    EXPECT_FALSE(SealSentTwice::takenBeforeNext) << "the data of the seal with a byte after it were taken";
    EXPECT_EQ(std::string(kOutOfStep) + "\n" + kInStepAgain + "\n", lines);
    const PollFrames after(SealSentTwice::afterSeal);
    ASSERT_FALSE(after.all.empty());
    EXPECT_EQ(Bytes({'S'}), after.all[0]) << "a proof first";
    EXPECT_EQ(WholeListOrder(), after.reads) << "the list again from its first port";
    EXPECT_TRUE(AllButTheDiametersHold(&PatternB));
    Poll();
    EXPECT_TRUE(AllHold(&PatternB)) << "port 300's diameters once two reads agree";
}

// DDU_301 asking for inching while the vehicle allows none (1215 and 1715
// word 0 bit 14 clear in every pattern here): port 301 never carries the
// request, neither in the polls' puts nor in its data when the device is
// configured again after a restart; the rest of word 0 goes out.
TEST_F(PollTest, PortThreeHundredOneNeverCarriesAnInchingRequestTheVehicleDoesNotAllow)
{
    DDU_301[0] = 0x0083;
    Poll();
    Device().Reset();
    PublishAllB();
    CommandClock::Use(1);
    int polls = 0;
    while (!AllHold(&PatternB) && polls++ < 400)
        Poll();
    ASSERT_TRUE(AllHold(&PatternB));
    Poll();
    int puts = 0;
    for (const Bytes& frame : TakeFrames())
        if (frame[0] == 'P' && frame[1] == 0x01 && frame[2] == 0x2D) {
            EXPECT_EQ(0x0082, frame[3] << 8 | frame[4]) << "port 301 word 0, put " << puts;
            ++puts;
        }
    EXPECT_GE(puts, 4) << "the configuration's two and the polls' before and after it";
    EXPECT_EQ(0x0082, Device().PortWord(301, 0));
}

// The words port 301 carries in these runs: motor 1 isolated, an inching
// speed of 0.6 km/h, six wheel diameters, a locomotive number (the inching
// request goes out only while the vehicle allows inching).
const unsigned short kPort301[16] = {0x0002, 6, 1050, 1050, 1050, 1050, 1050, 1050, 30001};

bool Port301AsPut()
{
    for (unsigned w = 0; w < 16; ++w)
        if (mue_sim::InProcessDevice().PortWord(301, w) != DDU_301[w])
            return false;
    return true;
}

// One byte of the next put of port 301 changed on its way to the device
// (bits flipped on the line): the stream stays in step, only what the
// device holds differs.
struct PutChanged {
    static bool on;
    static std::size_t at;  // bytes of the put of port 301 being written; 0: none
    static void Out(unsigned char value, unsigned short port)
    {
        if (port == cch_reg_data) {
            if (at == 0 && value == 'P')
                at = 1;
            else if (at > 0 && ++at == 35)
                at = 0;
            if (on && at == 6) {  // word 1's low byte
                value ^= 0x5A;
                on = false;
            }
        }
        ModelClock::Out(value, port);
    }
};
bool PutChanged::on = false;
std::size_t PutChanged::at = 0;

// Port 301 read back unlike the put: put again at once, in the same poll,
// once a proof has shown the stream in step; the data go on.
TEST_F(PollTest, PortThreeHundredOneTakenWrongIsPutAgainAtOnce)
{
    std::copy(kPort301, kPort301 + 16, DDU_301);
    PutChanged::on = false;
    PutChanged::at = 0;
    ModelClock::Use(&PutChanged::Out);
    EXPECT_EQ("", Poll());
    ASSERT_TRUE(Port301AsPut());
    TakeFrames();
    PutChanged::on = true;
    PublishAllB();
    const std::string lines = Poll();
    EXPECT_FALSE(PutChanged::on);
    EXPECT_TRUE(Port301AsPut()) << "port 301 as the device holds it, after the poll";
    EXPECT_EQ(std::string(kOutOfStep) + "\n" + kInStepAgain + "\n", lines);
    const PollFrames frames(TakeFrames());
    EXPECT_EQ(2, frames.readBacks) << "put, read back, a proof, put and read back again";
    EXPECT_EQ(2u + 2, frames.proofPorts.size()) << "a proof and the seal";
    EXPECT_TRUE(AllButTheDiametersHold(&PatternB, true)) << "the list read in the same poll";
}

// When each put of port 301 began, on the model's clock.
struct PutTimes {
    static std::vector<long long> us;
    static std::size_t pending;
    static void Out(unsigned char value, unsigned short port)
    {
        if (port == cch_reg_data) {
            if (pending == 0) {
                pending = mue_sim::CommandLength(value);
                if (value == 'P')
                    us.push_back(ModelClock::Us());
            }
            if (pending > 0)
                --pending;
        }
        ModelClock::Out(value, port);
    }
};
std::vector<long long> PutTimes::us;
std::size_t PutTimes::pending = 0;

// The last byte of a read lost on the way to the device: the letter of the
// device configuration read behind it completes it (a read of another
// port), so the reply the display waits for never comes whole; nothing
// else is sent until it is given up (not even port 301), then the
// clean-up and a proof follow. Port 301 misses about half a second.
TEST_F(PollTest, ALostCommandByteCostsPortThreeHundredOneAboutHalfASecond)
{
    std::copy(kPort301, kPort301 + 16, DDU_301);
    PutTimes::us.clear();
    PutTimes::pending = 0;
    ModelClock::Use(&PutTimes::Out);
    std::string lines = Poll();
    ASSERT_TRUE(mvbsim::ApplyFault("lose@1215", Device().faults));
    PublishAllB();
    TakeFrames();
    for (int poll = 0; poll < 20 && !AllHold(&PatternB); ++poll) {
        ModelClock::nowUs += 100000;
        lines += Poll();
        ASSERT_EQ("", ForeignWord()) << poll;
    }
    EXPECT_TRUE(AllHold(&PatternB)) << lines;
    EXPECT_EQ(kTimeoutLine + kOutOfStep + "\n" + kInStepAgain + "\n", lines);
    // What the device carried out after the read of 1215 that lost its last
    // byte: that read, completed by the letter behind it, then the proof;
    // nothing between.
    const std::vector<Bytes> frames = TakeFrames();
    const auto completed = std::find(frames.begin(), frames.end(), Command('G', 0x0400 | 'S'));
    ASSERT_NE(frames.end(), completed) << "the read completed by the next letter";
    ASSERT_LT(completed + 1, frames.end());
    EXPECT_EQ(Bytes({'S'}), *(completed + 1)) << "the proof right after it";
    ASSERT_LT(completed + 2, frames.end());
    EXPECT_EQ('H', (*(completed + 2))[0]) << "the proof right after it";
    long long longest = 0;
    for (std::size_t i = 1; i < PutTimes::us.size(); ++i)
        longest = std::max(longest, PutTimes::us[i] - PutTimes::us[i - 1]);
    EXPECT_LE(longest, 500000) << "port 301 missed";
    EXPECT_GE(longest, 1000ll * mvb_reply_give_up_ms) << "port 301 went out while the reply was owed";
    std::printf("a lost command byte: port 301 put %.0f ms after the put before it\n",
                static_cast<double>(longest) / 1000);
}

// --- the cab's way, as a serial line brings the replies ---

// The registers of the cab's way to the device played on the model's own
// clock: the model's reply bytes one at a time, one byte time (87 us at
// 115200 baud) after the one before was taken, each in the data register
// with the status register's bit 0 set until it is taken; or each reply
// whole at once. Whenever the driver begins a command, no buffer may hold a
// word not its own port's.
struct SerialLine {
    static std::size_t pending;  // bytes of the command being written
    static std::string foreign;  // the first buffer seen holding another port's word
    static void Install(unsigned byteUs)
    {
        pending = 0;
        foreign.clear();
        ModelClock::Use(&Out);
        mue_sim::InProcessDevice().faults.paceUs = byteUs;
    }
    static void Out(unsigned char value, unsigned short port)
    {
        if (port == cch_reg_data) {
            if (pending == 0) {
                pending = mue_sim::CommandLength(value);
                if (pending > 0 && foreign.empty())
                    foreign = ForeignWord();
            }
            if (pending > 0)
                --pending;
        }
        ModelClock::Out(value, port);
    }
};
std::size_t SerialLine::pending = 0;
std::string SerialLine::foreign;

// Faults of the device, mvbsim's names, armed together at each event.
struct LineFault {
    const char* name;
    const char* faults;         // blank-separated
    bool wordsLikeTheCheck;     // word 15 of every 32-byte port 0xC12D, as port 301's configuration reads
    bool strikesThePut;         // a byte of the put of port 301 is lost
    bool outOfStep;             // the stream goes out of step (the lines say so)
    unsigned byteUs;            // the line: 87 us a byte; 0: each reply whole at once (the list in one poll)
    int inARow = 1;             // replies the faults strike one after the other at each event
};

class SerialLineTest : public PollTest, public ::testing::WithParamInterface<LineFault> {};

// Three events of each fault on a line of 87 us a byte, the list read over
// several polls (or with replies at once, the list and its seal in one
// poll): no buffer ever takes a word of another port, none loses
// its words, port 301 is never configured again nor carries zeros (or, a
// byte of its put lost, carries DDU_301 again as soon as the stream is
// proven), and every buffer takes its port's new words soon after.
TEST_P(SerialLineTest, NoWordOfAnotherPortIsEverTaken)
{
    const LineFault& c = GetParam();
    std::copy(kPort301, kPort301 + 16, DDU_301);
    word15LikeTheCheck = c.wordsLikeTheCheck;
    PublishAll();
    SerialLine::Install(c.byteUs);
    std::string lines;
    long long longestUs = 0;
    int polls = 0, wrongPort301Polls = 0, mostWrongPort301Polls = 0;
    const auto poll = [&] {
        const long long start = ModelClock::Us();
        lines += Poll();
        longestUs = std::max(longestUs, ModelClock::Us() - start);
        ++polls;
        ModelClock::nowUs = std::max(ModelClock::nowUs, start + 100000);
        wrongPort301Polls = Port301AsPut() ? 0 : wrongPort301Polls + 1;
        mostWrongPort301Polls = std::max(mostWrongPort301Polls, wrongPort301Polls);
    };
    for (int i = 0; i < 20 && !AllHold(&Pattern); ++i)
        poll();
    ASSERT_TRUE(AllHold(&Pattern)) << "the list read\n" << lines;
    const int pollsForTheList = polls;
    std::vector<int> recovered;
    const auto arm = [&c] {
        std::istringstream names(c.faults);
        for (std::string name; names >> name;)
            ASSERT_TRUE(mvbsim::ApplyFault(name, Device().faults)) << name;
    };
    for (int event = 0; event < 3; ++event) {
        arm();
        event % 2 ? PublishAll() : PublishAllB();
        unsigned short (*const now)(unsigned, unsigned) = event % 2 ? &Pattern : &PatternB;
        int after = 0, struck = 1;
        for (; after < 400 && !(AllHold(now) && !Device().faults.OnceArmed()); ++after) {
            poll();
            if (!Device().faults.OnceArmed() && struck < c.inARow) {
                arm();
                ++struck;
            }
            ASSERT_EQ("", SerialLine::foreign) << c.name << ", event " << event << "\n" << lines;
            ASSERT_EQ("", ForeignWord()) << c.name << ", event " << event << "\n" << lines;
            if (!c.strikesThePut) {
                ASSERT_TRUE(Port301AsPut()) << c.name << ", event " << event << ": port 301 not as put";
            }
        }
        EXPECT_FALSE(Device().faults.OnceArmed()) << c.name << ", event " << event << ": the fault never struck";
        EXPECT_TRUE(AllHold(now)) << c.name << ", event " << event << ": the new words never came\n" << lines;
        recovered.push_back(after);
    }
    EXPECT_EQ(std::string::npos, lines.find(kConfiguredAgain)) << lines;
    EXPECT_EQ(std::string::npos, lines.find("configured")) << lines;
    EXPECT_EQ(c.outOfStep, lines.find(kOutOfStep) != std::string::npos) << lines;
    EXPECT_EQ(testsupport::CountOf(lines, kOutOfStep), testsupport::CountOf(lines, kInStepAgain)) << lines;
    // A lost command byte costs port 301 (and the data) until its reply is
    // given up, and the poll that ends in.
    EXPECT_LE(mostWrongPort301Polls, mvb_reply_give_up_ms / 100 + 2) << c.name;
    EXPECT_LE(longestUs, (mvb_poll_budget_ms + 5) * 1000) << c.name;
    std::printf("%s: the list in %d polls; after each event every buffer new in %d, %d and %d polls; port 301 "
                "not as put for %d polls at most; the longest poll %.1f ms on the model's clock\n",
                c.name, pollsForTheList, recovered[0], recovered[1], recovered[2], mostWrongPort301Polls,
                static_cast<double>(longestUs) / 1000);
}

const LineFault kLineFaults[] = {
    // Every reply's last two bytes 10 ms behind the rest, and two stray
    // bytes ahead of one reply to a read of 1215: the list read one reply
    // shifted, the surplus never waiting when a command goes out.
    {"StrayBytesAheadOfAReplyWhileRepliesTrail", "trailing:10 stray-before:C12D@1215", false, false, true, 87},
    {"TheSameWithDataWordsLikeTheCheck", "trailing:10 stray-before:C12D@1215", true, false, true, 87},
    {"ReplyLastBytesTrailing", "trail:10@1215", false, false, false, 87},
    {"ReplySentTwice", "twice@3300", false, false, true, 87},
    {"StrayByteAfterAReply", "stray@1020", false, false, true, 87},
    {"ReadsLastByteLost", "lose@1215", false, false, true, 87},
    {"PutsByteLost", "lose:3@P301", false, true, true, 87},
    // Three checks in a row with a stray byte (or a proof's look-alike)
    // ahead: out of step each time, never a lost configuration.
    {"StrayByteAheadOfThreeChecks", "stray-before:C1@I301", false, false, true, 87, 3},
    {"ProofLookAlikeAheadOfThreeChecks", "stray-before:echo@I301", false, false, true, 87, 3},
    // Replies whole at once but their last four bytes a millisecond behind,
    // four stray bytes ahead of the second last read of the list: the last
    // read shifted, the surplus never waiting when a command goes out, and
    // its word 15 (0xC12D) where port 301's configuration belongs in the
    // reply of the seal that ends the list.
    {"FourStrayBytesWhileFourTrailWithDataWordsLikeTheCheck", "trailing:1:4 stray-before:A5A5A5A5@1715", true, false,
     true, 0},
    {"ReplySentTwiceAtOnce", "twice@1715", false, false, true, 0},
    {"ReadsLastByteLostAtOnce", "lose@1215", false, false, true, 0},
    // Two faults that cancel out: a stray byte ahead of 1715's reply (its
    // status byte would land in word 0, where bit 14 allows inching) and
    // the last byte of the next reply lost, or of the second next: the
    // stream is back in step before the seal.
    {"DoubleFaultAt1715", "double@1715", false, false, true, 87},
    {"DoubleFaultTwoRepliesApart", "double:2@1020", false, false, true, 87},
    {"DoubleFaultAt1715AtOnce", "double@1715", false, false, true, 0},
    // A reply byte lost on the line: the reply never comes whole.
    {"ReplyByteLost", "drop:5@1020", false, false, true, 87},
    // A byte of the seal's reading of port 301's configuration changed: a
    // seal proven in step whose configuration is not port 301's; its data
    // are not taken, and one such seal is no lost configuration.
    {"ConfigurationByteChanged", "change@I301", false, false, false, 87},
};

INSTANTIATE_TEST_SUITE_P(Poll, SerialLineTest, ::testing::ValuesIn(kLineFaults), testsupport::CaseName());

// Polls on the line of 87 us a byte, on the model's clock, each 100 ms
// after the one before; the lines they printed.
std::string PacedPolls(int count, const std::function<bool()>& until = nullptr)
{
    std::string lines;
    for (int i = 0; i < count && !(until && until()); ++i) {
        const long long start = ModelClock::Us();
        testing::internal::CaptureStdout();
        FetchMVBData();
        lines += testing::internal::GetCapturedStdout();
        ModelClock::nowUs = std::max(ModelClock::nowUs, start + 100000);
    }
    return lines;
}

// The device's own configuration watched command by command: when it
// stopped being the display's, and when it was the display's again.
struct ConfigWatch {
    static long long lostAt, backAt;
    static void Out(unsigned char value, unsigned short port)
    {
        const bool before = mue_sim::InProcessDevice().DeviceConfig() == 0xD099;
        SerialLine::Out(value, port);
        const bool after = mue_sim::InProcessDevice().DeviceConfig() == 0xD099;
        if (before && !after)
            lostAt = ModelClock::Us();
        if (!before && after)
            backAt = ModelClock::Us();
    }
};
long long ConfigWatch::lostAt = -1, ConfigWatch::backAt = -1;

// A put of port 301 whose letter is lost: its data bytes are taken for
// commands, among them 43 00 00 (a wheel diameter of 1091 mm, 0x0443,
// followed by a locomotive number of 0): the device configured to 0, silent
// on the bus. The configuration read behind port 301's read-back is not the
// display's, read so again by two proofs: the display's goes out at once,
// said in one line, within a poll; nothing read meanwhile is taken.
TEST_F(PollTest, ALostPutLetterThatConfiguresTheDeviceToZeroIsMendedAtOnce)
{
    std::fill(DDU_301, DDU_301 + 16, 0);
    std::fill(DDU_301 + 2, DDU_301 + 7, 1050);
    DDU_301[7] = 1091;
    SerialLine::Install(87);
    ModelClock::Use(&ConfigWatch::Out);
    ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
    ASSERT_TRUE(AllHold(&Pattern));
    ConfigWatch::lostAt = ConfigWatch::backAt = -1;
    PublishAllB();
    ASSERT_TRUE(mvbsim::ApplyFault("lose:0", Device().faults));  // the next command: the poll's put of 301
    const std::string lines = PacedPolls(20, [] { return ConfigWatch::backAt >= 0 && AllHold(&PatternB); });
    ASSERT_GE(ConfigWatch::lostAt, 0) << "the put's data never configured the device";
    ASSERT_GE(ConfigWatch::backAt, ConfigWatch::lostAt);
    EXPECT_LE(ConfigWatch::backAt - ConfigWatch::lostAt, 100000) << "within the poll";
    EXPECT_EQ("MVB device configuration read back 0x0000, not 0xD099: configured again\n", lines);
    EXPECT_EQ("", SerialLine::foreign);
    EXPECT_EQ(0xD099, Device().DeviceConfig());
    EXPECT_TRUE(AllHold(&PatternB));
    std::printf("a lost put letter: the device configured to 0 for %.1f ms\n",
                static_cast<double>(ConfigWatch::backAt - ConfigWatch::lostAt) / 1000);
}

// A device that restarts behind the link (its configuration forgotten, a
// port not configured answering zeros, status 0): the configuration read
// behind the reads is 0, the display's goes out again; port 301 reads back
// zeros, unlike the put (out of step once); then the seals say port 301's
// configuration is gone, twice, and the whole configuration goes out. No
// buffer ever takes the zeros read meanwhile.
TEST_F(PollTest, ADeviceThatRestartedAnswersZerosThatAreNeverTaken)
{
    SerialLine::Install(87);
    ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
    ASSERT_TRUE(AllHold(&Pattern));
    PublishAllB();
    ASSERT_TRUE(mvbsim::ApplyFault("restart", Device().faults));
    std::string lines;
    for (int poll = 0; poll < 300 && !AllHold(&PatternB); ++poll) {
        lines += PacedPolls(1);
        ASSERT_EQ("", ForeignWord()) << "poll " << poll << ": the zeros of a device without its configuration\n"
                                     << lines;
    }
    EXPECT_TRUE(AllHold(&PatternB)) << lines;
    EXPECT_EQ(std::string("MVB device configuration read back 0x0000, not 0xD099: configured again\n") + kOutOfStep +
                  "\nMVB Initialized.....................\r\n" + kConfiguredAgain + "\n" + kInStepAgain + "\n",
              lines);
    for (const MvbPort& entry : mvb_config_ports)
        EXPECT_EQ(mvb_port_config_word(entry), Device().PortConfig(entry.port)) << entry.port;
}

// A byte lost on its way while the device is configured again: the last
// byte of the display's device configuration (the letter of its read-back
// takes its place: address 0x53, the read-back never answered), or of port
// 1010's configuration (the letter of its data put takes its place); or
// the device configuration changed right after it was put. The read-back
// catches it; after the clean-up and a proof the same step goes out again:
// the device ends with the display's configuration, said once.
struct FaultInCommand {
    static Bytes prefix;  // the command's first bytes: the fault is armed then
    static const char* fault;
    static Bytes written;
    static std::size_t length;
    static void Out(unsigned char value, unsigned short port)
    {
        bool after = false;
        if (port == cch_reg_data) {
            if (written.empty())
                length = mue_sim::CommandLength(value);
            if (length > 0)
                written.push_back(value);
            if (!prefix.empty() && written == prefix) {
                after = written.size() == length;  // a whole command: armed once it is carried out
                if (!after)
                    Arm();
            }
            if (written.size() == length)
                written.clear();
        }
        SerialLine::Out(value, port);
        if (after)
            Arm();
    }
    static void Arm()
    {
        EXPECT_TRUE(mvbsim::ApplyFault(fault, mue_sim::InProcessDevice().faults));
        prefix.clear();
    }
};
Bytes FaultInCommand::prefix, FaultInCommand::written;
const char* FaultInCommand::fault = nullptr;
std::size_t FaultInCommand::length = 0;

TEST_F(PollTest, AByteLostWhileTheDeviceIsConfiguredAgainIsCaughtAndMended)
{
    const struct {
        const char* name;
        Bytes prefix;
        const char* fault;
    } cases[] = {
        {"the device configuration", {'C', 0xD0}, "lose"},
        {"port 1010's configuration", {'H', 0x33}, "lose"},
        {"the device configuration changed", {'C', 0xD0, 0x99}, "device-config:0x1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        SerialLine::Install(87);
        FaultInCommand::written.clear();
        FaultInCommand::prefix.clear();
        FaultInCommand::fault = c.fault;
        ModelClock::Use(&FaultInCommand::Out);
        ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
        PublishAllB();
        ASSERT_TRUE(mvbsim::ApplyFault("restart", Device().faults));
        PacedPolls(1);  // the restart seen: the display's device configuration put again
        FaultInCommand::prefix = c.prefix;
        TakeFrames();
        std::string lines;
        for (int poll = 0; poll < 400 && !AllHold(&PatternB); ++poll) {
            lines += PacedPolls(1);
            ASSERT_EQ("", ForeignWord()) << poll;
        }
        EXPECT_TRUE(FaultInCommand::prefix.empty()) << "the fault never struck";
        EXPECT_TRUE(AllHold(&PatternB)) << lines;
        EXPECT_EQ(0xD099, Device().DeviceConfig());
        for (const MvbPort& entry : mvb_config_ports)
            EXPECT_EQ(mvb_port_config_word(entry), Device().PortConfig(entry.port)) << entry.port;
        EXPECT_EQ(1u, testsupport::CountOf(lines, "MVB device lost its configuration: configured again")) << lines;
        EXPECT_EQ(0u, testsupport::CountOf(lines, "MVB device configuration read back"))
            << "the configuration job left the device configured otherwise: " << lines;
        // The job ends with the display's configuration: no device
        // configuration goes out after its last read-back.
        const std::vector<Bytes> frames = TakeFrames();
        const auto last = std::find(frames.rbegin(), frames.rend(), Command('I', 270));
        ASSERT_NE(frames.rend(), last);
        EXPECT_EQ(last, std::find_if(frames.rbegin(), last, [](const Bytes& f) { return f[0] == 'C'; }))
            << "the device configured again after the job";
    }
}

// On the line of 87 us a byte, where the list takes a dozen polls or more,
// the ports read on their own are read as often as their turn comes, after
// the list's reads, and sealed within the poll: the inching permission
// (1715, 1215) in every poll, the last two reads; port 301's other ports
// and the main screen's (the speed, effort, battery and brake pipe of either
// cab) at least every third poll, two or three of them a poll. A word one
// of them publishes is in its buffer when the poll that read it ends. The
// list still goes round, every port within 15 polls (1.5 s). 40 polls: the
// list three times round.
TEST_F(PollTest, PortsReadOnTheirOwnAreTakenInTheirTurnsOnThePacedLine)
{
    const std::map<unsigned short, int> mostPollsApart = {{1215, 1}, {1715, 1}, {300, 3},  {1010, 3}, {1510, 3},
                                                          {1020, 3}, {1520, 3}, {1040, 3}, {1540, 3}};
    SerialLine::Install(87);
    ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
    ASSERT_TRUE(AllHold(&Pattern));
    TakeFrames();
    PublishAllB();
    int listPolls = -1, mostOfTheSeven = 0;
    std::map<unsigned short, int> lastRead, longestGap;
    bool diametersHeld = false;
    for (int polls = 0; polls < 40; ++polls) {
        for (const MvbOftenRead& often : mvb_often_reads) {
            const MvbPort& entry = mvb_poll_ports[often.read];
            Device().SetSinkWord(entry.port, 1, static_cast<unsigned short>(0x8000 | polls));
        }
        ASSERT_EQ("", PacedPolls(1));
        const PollFrames frames(TakeFrames());
        EXPECT_TRUE(frames.everyReadTailed);
        ASSERT_GE(frames.reads.size(), 2u);
        EXPECT_EQ(std::vector<unsigned short>({1715, 1215}),
                  std::vector<unsigned short>(frames.reads.end() - 2, frames.reads.end()))
            << "poll " << polls << ": the inching permission last";
        int ofTheSeven = 0;
        for (const MvbOftenRead& often : mvb_often_reads) {
            const MvbPort& entry = mvb_poll_ports[often.read];
            const long count = std::count(frames.reads.begin(), frames.reads.end(), entry.port);
            EXPECT_GE(1, count) << "poll " << polls << ": " << entry.port;
            ofTheSeven += often.everyPolls > 1 ? static_cast<int>(count) : 0;
            // Port 300's first read brings new diameters, which it takes
            // only once the next read, in the next poll, agrees.
            const bool held = entry.port == 300 && count == 1 && !lastRead.count(300) && !diametersHeld;
            diametersHeld = diametersHeld || held;
            if (held) {
                EXPECT_NE(0x8000 | polls, entry.buffer[1]) << "poll " << polls << ": port 300 kept its words";
                EXPECT_EQ(Pattern(300, 2), entry.buffer[2]) << "poll " << polls << ": port 300 kept its diameters";
            } else if (count == 1) {
                EXPECT_EQ(0x8000 | polls, entry.buffer[1]) << "poll " << polls << ": " << entry.port;
            }
            if (count == 1) {
                if (lastRead.count(entry.port))
                    longestGap[entry.port] = std::max(longestGap[entry.port], polls - lastRead[entry.port]);
                lastRead[entry.port] = polls;
            }
            Device().SetSinkWord(entry.port, 1, PatternB(entry.port, 1));
            entry.buffer[1] = PatternB(entry.port, 1);
        }
        mostOfTheSeven = std::max(mostOfTheSeven, ofTheSeven);
        if (listPolls < 0 && AllHold(&PatternB))
            listPolls = polls + 1;
    }
    EXPECT_GE(listPolls, 10) << "a list of a dozen polls or more";
    EXPECT_LE(listPolls, 15) << "every port within 1.5 s";
    // Two or three in their turns; one more in the poll that reads port
    // 300 again, or in one whose list was read whole.
    EXPECT_LE(mostOfTheSeven, 4) << "the seven read every third poll take turns";
    for (const auto& port : mostPollsApart)
        EXPECT_EQ(port.second, longestGap[port.first]) << port.first << ": read at least every " << port.second
                                                       << " polls";
    std::printf("the list in %d polls with the inching permission in each, port 300, 1010, 1510, 1020, 1520, 1040 "
                "and 1540 every %d polls at most, %d of them a poll\n",
                listPolls, longestGap[1020], mostOfTheSeven);
}

// On the line of 87 us a byte a poll reads a part of the list; a byte
// nobody asked for ahead of its seal's reply: the seal fails, and the read
// cursor goes back to the first port it covered: after the proof and port
// 301's put, the list goes on where that poll began, nothing skipped.
TEST_F(PollTest, ASealThatFailsPutsTheReadCursorBackToTheFirstPortItCovered)
{
    SerialLine::Install(87);
    ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
    PacedPolls(3);  // the list somewhere in its middle
    TakeFrames();
    ASSERT_TRUE(mvbsim::ApplyFault("stray-before:C1@I301", Device().faults));
    std::vector<Bytes> frames;
    for (int poll = 0; poll < 3; ++poll) {
        PacedPolls(1);
        const std::vector<Bytes> more = TakeFrames();
        frames.insert(frames.end(), more.begin(), more.end());
    }
    EXPECT_FALSE(Device().faults.OnceArmed());
    // The first read after each put (after port 301's read-back).
    std::vector<Bytes> firstReads;
    for (std::size_t i = 0; i + 3 < frames.size(); ++i)
        if (frames[i][0] == 'P' && frames[i + 1] == Command('G', 301))
            firstReads.push_back(frames[i + 3]);
    ASSERT_GE(firstReads.size(), 2u);
    EXPECT_EQ(firstReads[0], firstReads[1]) << "the list again from the first port the failed seal covered";
    EXPECT_NE(firstReads[1], firstReads.back()) << "and on from there";
}

// Two seals proven in step whose port 301 configuration is not the
// display's (a byte of it changed on the line) with a seal out of step
// between them (a byte nobody asked for ahead of its reply): not one after
// the other, so no lost configuration; one after the other, the device is
// configured again.
TEST_F(PollTest, OnlySealsOneAfterTheOtherCountAsALostConfiguration)
{
    const struct {
        const char* name;
        std::vector<const char*> faults;  // each armed once the one before has struck
        bool configured;
    } cases[] = {
        {"out of step between", {"change@I301", "stray-before:C1@I301", "change@I301"}, false},
        {"one after the other", {"change@I301", "change@I301"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mvb_poll_reset();
        SerialLine::Install(87);
        ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
        std::string lines;
        for (const char* fault : c.faults) {
            ASSERT_TRUE(mvbsim::ApplyFault(fault, Device().faults));
            lines += PacedPolls(20, [] { return !Device().faults.OnceArmed(); });
            ASSERT_FALSE(Device().faults.OnceArmed()) << fault;
        }
        lines += PacedPolls(200, [] { return mvb_poll_link() == MvbLink::InStep && AllHold(&Pattern); });
        EXPECT_EQ(c.configured, lines.find(kConfiguredAgain) != std::string::npos) << lines;
        EXPECT_EQ("", ForeignWord());
    }
}

// Every proof's and seal's port addresses: none of their bytes a command
// letter (a byte lost ahead of one would make the device take it for a
// command), none of the display's ports, none twice in a row, none whose
// configure makes a source port when its high byte is lost.
TEST_F(PollTest, ProofAndSealAddressesCarryNoCommandLetter)
{
    ModelClock::Use();
    std::set<unsigned> lows;
    for (int poll = 0; poll < 300; ++poll) {
        PacedPolls(1);
        const PollFrames frames(TakeFrames());
        for (std::size_t i = 0; i + 3 < frames.all.size(); ++i)
            if (frames.all[i][0] == 'H' && frames.all[i + 1][0] == 'I' && frames.all[i + 1][1] == frames.all[i][1] &&
                frames.all[i + 1][2] == frames.all[i][2]) {
                ExpectEcho(frames, i, "an echo");
                lows.insert(frames.all[i][2]);
                i += 3;
            }
    }
    EXPECT_GT(lows.size(), 100u) << "addresses drawn all over the low bytes below 0x80 (120 not letters)";
}

// The decode tick's rule for the inching request (port 301 word 0 bit 0),
// as it prepares port 301 for the next poll while the inching screen sends.
void DecodeInchingRequest()
{
    const bool allowed = (HBB1_1215[0] >> 14 & 1) || (HBB2_1715[0] >> 14 & 1);
    DDU_301[0] = static_cast<unsigned short>((DDU_301[0] & ~1u) | (allowed ? 1u : 0u));
}

// Two faults inside one reply on the line of 87 us a byte: a byte nobody
// asked for right ahead of a read's reply and one of its own bytes lost, so
// that it comes as long as it should and ends with the device
// configuration, its bytes up to the lost one a byte late (the status byte
// in word 0's high byte). 40 pairs at 1215, 40 at 1715 (whose word 0 bit 14
// allows inching; the vehicle never allows it here), each byte of the
// port's data and freshness lost in turn, the stray byte with both sink bits, one, or none; 40
// at port 300 while it publishes six wheel diameters. The inching
// permission never reaches a buffer, so port 301 never carries the inching
// request; port 300's buffer never holds other diameters than its own.
TEST_F(PollTest, TwoFaultsInsideOneReplyNeverActOnPortThreeHundredOne)
{
    std::copy(kPort301, kPort301 + 16, DDU_301);
    DDU_301[0] = 0;
    for (unsigned short port : {1215, 1715})
        Device().SetSinkWord(port, 0, 0x0011);
    Device().SetSinkWord(300, 0, 0x8000);
    for (unsigned w = 2; w <= 7; ++w)
        Device().SetSinkWord(300, w, 1050);
    SerialLine::Install(87);
    const auto poll = [] {
        PacedPolls(1);
        DecodeInchingRequest();
    };
    for (int i = 0; i < 20 && DDU_300[2] != 1050; ++i)
        poll();
    ASSERT_EQ(1050, DDU_300[2]);
    const unsigned char strays[] = {0xC5, 0xC0, 0xFF, 0x40, 0x80, 0xA5, 0x3C, 0xD0};
    int struck = 0, polls = 0, wrongPolls = 0;
    std::string first;
    for (unsigned short port : {1215, 1715, 300}) {
        for (int pair = 0; pair < 40; ++pair) {
            char fault[40];
            std::snprintf(fault, sizeof fault, "pair:%d:%02X@%u", 1 + pair % 34, strays[pair % 8], port);
            ASSERT_TRUE(mvbsim::ApplyFault(fault, Device().faults)) << fault;
            // Struck, then two polls with clean reads: the pairs never strike
            // two reads of the port one after the other.
            for (int n = 0, clean = 0; n < 40 && clean < 2; ++n) {
                clean += Device().faults.OnceArmed() ? 0 : 1;
                poll();
                ++polls;
                const bool inching = (HBB1_1215[0] | HBB2_1715[0]) & 0x4000;
                const bool diameters = !std::all_of(DDU_300 + 2, DDU_300 + 8, [](unsigned short d) { return d == 1050; });
                const bool request = Device().PortWord(301, 0) & 1;
                if (inching || diameters || request) {
                    ++wrongPolls;
                    if (first.empty())
                        first = std::string(fault) + (inching ? ": the inching permission taken" : "") +
                                (diameters ? ": port 300's diameters shifted" : "") +
                                (request ? ": port 301 put with the inching request" : "");
                }
            }
            struck += Device().faults.OnceArmed() ? 0 : 1;
            ASSERT_TRUE(mvbsim::ApplyFault("none", Device().faults));
        }
    }
    EXPECT_EQ(120, struck) << "every pair struck its read";
    EXPECT_EQ(0, wrongPolls) << first;
    std::printf("120 pairs inside one reply (40 each at 1215, 1715, 300) over %d polls: the inching permission, "
                "the request or another diameter after %d polls\n",
                polls, wrongPolls);
}

// Two pairs inside one reply of 1215 with a read of it between them that
// a seal out of step threw away (a byte nobody asked for ahead of the
// seal's reply): the two shifted reads are proven one after the other but
// are not two reads one after the other, so they do not agree; the
// inching permission is never taken.
struct PairAfterAFailedSeal {
    static int stage;  // 1: the first pair struck, the seal fault armed; 2: the second pair armed
    static void Out(unsigned char value, unsigned short port)
    {
        mue_sim::MueDevice& device = mue_sim::InProcessDevice();
        if (stage == 1 && !device.faults.OnceArmed()) {
            EXPECT_TRUE(mvbsim::ApplyFault("pair:6:C5@1215", device.faults));
            stage = 2;
        }
        SerialLine::Out(value, port);
    }
};
int PairAfterAFailedSeal::stage = 0;

TEST_F(PollTest, TwoPairsWithAReadThrownAwayBetweenThemDoNotAgree)
{
    for (unsigned short p : {1215, 1715})
        Device().SetSinkWord(p, 0, 0x0011);
    SerialLine::Install(87);
    ModelClock::Use(&PairAfterAFailedSeal::Out);
    PairAfterAFailedSeal::stage = 0;
    PacedPolls(20, [] { return AllHold(&Pattern); });
    for (int event = 0; event < 10; ++event) {
        ASSERT_TRUE(mvbsim::ApplyFault("pair:5:C5@1215", Device().faults));
        PacedPolls(10, [] { return !Device().faults.OnceArmed(); });
        ASSERT_FALSE(Device().faults.OnceArmed());
        ASSERT_TRUE(mvbsim::ApplyFault("stray-before:C1@I301", Device().faults));
        PairAfterAFailedSeal::stage = 1;
        std::string lines;
        for (int n = 0; n < 20 && (PairAfterAFailedSeal::stage < 2 || Device().faults.OnceArmed()); ++n) {
            lines += PacedPolls(1);
            ASSERT_FALSE(HBB1_1215[0] & 0x4000) << "event " << event << ": the inching permission taken";
        }
        ASSERT_EQ(2, PairAfterAFailedSeal::stage);
        ASSERT_FALSE(Device().faults.OnceArmed());
        EXPECT_NE(std::string::npos, lines.find(kOutOfStep)) << "the seal between them failed";
        for (int n = 0; n < 3; ++n) {
            PacedPolls(1);
            ASSERT_FALSE(HBB1_1215[0] & 0x4000) << "event " << event << ": the inching permission taken";
        }
        PairAfterAFailedSeal::stage = 0;
    }
}

// A read whose status byte has no sink bit brings no data of the bus (or a
// byte nobody asked for stands in its place, two faults inside the reply):
// its buffer keeps its words, and the list goes on. 20 such pairs at 1020,
// the stray byte without a sink bit: its buffer never shifted.
TEST_F(PollTest, AReadWhoseStatusHasNoSinkBitBringsNothing)
{
    SerialLine::Install(87);
    ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
    const unsigned char strays[] = {0x00, 0x3C, 0x15, 0x2A};
    for (int pair = 0; pair < 20; ++pair) {
        char fault[40];
        std::snprintf(fault, sizeof fault, "pair:%d:%02X@1020", 3 + pair, strays[pair % 4]);
        ASSERT_TRUE(mvbsim::ApplyFault(fault, Device().faults));
        for (int n = 0; n < 20 && Device().faults.OnceArmed(); ++n) {
            ASSERT_EQ("", PacedPolls(1));
            ASSERT_EQ("", ForeignWord()) << fault;
        }
        ASSERT_FALSE(Device().faults.OnceArmed()) << fault;
    }
    EXPECT_TRUE(AllHold(&Pattern));
}

// The vehicle withdraws the inching permission (1215 and 1715 word 0 bit
// 14 cleared) at a time of the test's choosing on the model's clock, a
// fault of the line armed with it (none: null); when port 301's inching
// request went off in the device.
struct Withdrawal {
    static long long atUs, offUs;  // -1: none pending, not yet off
    static const char* fault;
    static void Out(unsigned char value, unsigned short port)
    {
        if (atUs >= 0 && ModelClock::Us() >= atUs) {
            mue_sim::MueDevice& device = mue_sim::InProcessDevice();
            for (unsigned short p : {1215, 1715})
                device.SetSinkWord(p, 0, 0x0011);
            if (fault)
                mvbsim::ApplyFault(fault, device.faults);
            atUs = -1;
        }
        SerialLine::Out(value, port);
    }
};
long long Withdrawal::atUs = -1, Withdrawal::offUs = -1;
const char* Withdrawal::fault = nullptr;

// `count` withdrawals on the cab's line of 87 us a byte, the k-th `k *
// stepUs` later in the poll's period than the first (the decode tick runs
// after each poll, whatever its phase: it prepares port 301 for the next),
// each with `fault` armed: the ms until port 301's inching request went off
// after each, sorted.
std::vector<long long> WithdrawalTimes(int count, long long stepUs, const char* fault)
{
    std::copy(kPort301, kPort301 + 16, DDU_301);
    SerialLine::Install(87);
    ModelClock::Use(&Withdrawal::Out);
    Withdrawal::fault = fault;
    mue_sim::InProcessDevice().SetWordChangeObserver([](unsigned port, unsigned word, unsigned short before, unsigned short after) {
        if (port == 301 && word == 0 && (before & 1) && !(after & 1))
            Withdrawal::offUs = ModelClock::Us();
    });
    long long start = 0;
    const auto poll = [&start] {
        start = ModelClock::Us();
        PacedPolls(1);
        DecodeInchingRequest();
    };
    std::vector<long long> offMs;
    for (int k = 0; k < count; ++k) {
        for (unsigned short p : {1215, 1715})
            mue_sim::InProcessDevice().SetSinkWord(p, 0, 0x4011);
        for (int i = 0; i < 20 && !(mue_sim::InProcessDevice().PortWord(301, 0) & 1); ++i)
            poll();
        EXPECT_TRUE(mue_sim::InProcessDevice().PortWord(301, 0) & 1) << k << ": the request goes out once allowed";
        poll();
        Withdrawal::atUs = ModelClock::Us() + 100000 - (ModelClock::Us() - start) + k * stepUs + 137;
        Withdrawal::offUs = -1;
        const long long at = Withdrawal::atUs;
        for (int i = 0; i < 10 && Withdrawal::offUs < 0; ++i)
            poll();
        EXPECT_GE(Withdrawal::offUs, at) << k << ": the request never went off";
        if (Withdrawal::offUs < at)
            break;
        offMs.push_back((Withdrawal::offUs - at) / 1000);
    }
    mue_sim::InProcessDevice().SetWordChangeObserver(nullptr);
    Withdrawal::fault = nullptr;
    mvbsim::ApplyFault("none", mue_sim::InProcessDevice().faults);
    std::sort(offMs.begin(), offMs.end());
    return offMs;
}

// 100 withdrawals, each at another millisecond of the poll's period: port
// 301's inching request goes off within 200 ms of each; within 120 on the
// model's clock, as 1215 and 1715 are read last in every poll and sealed
// within it, and the seal that takes a withdrawal puts port 301 again at
// once (without it, the next poll's put: up to 161 ms).
TEST_F(PollTest, EveryWithdrawalOfTheInchingPermissionReachesPortThreeHundredOneWithin200Ms)
{
    const std::vector<long long> offMs = WithdrawalTimes(100, 1000, nullptr);
    ASSERT_EQ(100u, offMs.size());
    EXPECT_LE(offMs.back(), 120) << "the slowest of 100 withdrawals";
    std::printf("100 withdrawals on the model's clock: port 301's inching request off after %lld ms at least, %lld "
                "the median, %lld at 90 %%, %lld at most\n",
                offMs.front(), offMs[50], offMs[90], offMs.back());
}

// The read of 1215 after the withdrawal, or the seal's reply after it, held
// 30 ms by the line (a busy machine's late wake-up over the socket): it
// reaches the next poll, which takes it and seals it before its put, and
// that put already goes without the inching request, whatever the decode
// tick before it prepared: still within 200 ms of each withdrawal, none a
// poll later.
TEST_F(PollTest, AWithdrawalWhoseReadOrSealComesAfterThePollGoesWithTheNextPut)
{
    for (const char* fault : {"late:30@1215", "late:30@I301"}) {
        SCOPED_TRACE(fault);
        StartAgain();
        const std::vector<long long> offMs = WithdrawalTimes(25, 4000, fault);
        ASSERT_EQ(25u, offMs.size());
        EXPECT_LE(offMs.back(), 200) << "the slowest of 25 withdrawals";
        std::printf("25 withdrawals, %s: port 301's inching request off after %lld to %lld ms\n", fault,
                    offMs.front(), offMs.back());
    }
}

// Port 301 carrying a wheel diameter of 1096 mm (0x0448: the letter 'H')
// followed by one of 1070: the put's letter lost, the device takes those
// bytes for a configuration of port 1070 (0x042E, a 2-byte sink in place of
// 8). Port 301 is put again; the seals read back one table port each in
// turn, and the one that reads 1070 back otherwise configures it again at
// once, said in one line: within 15 s on the cab's line (120 ports, one a
// poll). The same for a port configured otherwise in place (port-config),
// and for one configured otherwise again right after it was configured
// again (said once all the same).
TEST_F(PollTest, APortReconfiguredByALostPutLetterIsConfiguredAgainWithinFifteenSeconds)
{
    const struct {
        const char* name;
        const char* fault;
        unsigned short port, wrong;
        int againAfterMend;
    } cases[] = {
        {"a lost put letter", "lose:0", 1070, 0x042E, 0},  // the next command: the poll's put of port 301
        {"port 1 configured in place", "port-config:0x0001", 1, 0x0001, 0},
        {"port 270 made a source", "port-config:0x810E", 270, 0x810E, 0},
        {"port 1 configured otherwise again", "port-config:0x0001", 1, 0x0001, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain();
        std::fill(DDU_301, DDU_301 + 16, 0);
        const unsigned short diameters[] = {0x0448, 1070, 1050, 1050, 1050, 1050};
        std::copy(diameters, diameters + 6, DDU_301 + 2);
        SerialLine::Install(87);
        ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
        const MvbPort* entry = nullptr;
        for (const MvbPort& e : mvb_config_ports)
            if (e.port == c.port)
                entry = &e;
        ASSERT_NE(nullptr, entry);
        const unsigned short right = mvb_port_config_word(*entry);
        ASSERT_EQ(right, Device().PortConfig(c.port));
        ASSERT_TRUE(mvbsim::ApplyFault(c.fault, Device().faults));
        PacedPolls(1);
        ASSERT_FALSE(Device().faults.OnceArmed());
        ASSERT_EQ(c.wrong, Device().PortConfig(c.port)) << "the device took the bytes for a configuration";
        const long long wrongFrom = ModelClock::Us();
        std::string lines;
        int again = c.againAfterMend;
        for (int poll = 0; poll < 200; ++poll) {
            lines += PacedPolls(1);
            if (Device().PortConfig(c.port) != right)
                continue;
            if (again == 0)
                break;
            ASSERT_TRUE(mvbsim::ApplyFault(c.fault, Device().faults));  // before the next seal reads it back
            --again;
        }
        EXPECT_EQ(right, Device().PortConfig(c.port));
        const double seconds = static_cast<double>(ModelClock::Us() - wrongFrom) / 1e6;
        EXPECT_LE(seconds, 15.0);
        lines += PacedPolls(130);  // a whole turn more: said once
        char line[96];
        std::snprintf(line, sizeof line, "MVB port %u configuration read back 0x%04X, not 0x%04X: configured again\n",
                      c.port, c.wrong, right);
        EXPECT_EQ(1u, testsupport::CountOf(lines, line)) << lines;
        EXPECT_EQ(std::string::npos, lines.find("lost its configuration")) << lines;
        for (const MvbPort& e : mvb_config_ports)
            EXPECT_EQ(mvb_port_config_word(e), Device().PortConfig(e.port)) << e.port;
        std::printf("%s: port %u configured again %.1f s after it was configured otherwise\n", c.name, c.port,
                    seconds);
    }
}

// The high byte of a proof's or a seal's configure lost, 60 times: the
// device takes the configure's low byte and the next letter ('I') for a
// configuration word, which never makes a source port (the display's
// device would send on the bus at an address not its own): no port but
// 301 is ever a source. The stream is proven again each time.
TEST_F(PollTest, ALostHighByteOfAProofsOrSealsConfigureNeverMakesASourcePort)
{
    SerialLine::Install(87);
    ASSERT_EQ("", PacedPolls(20, [] { return AllHold(&Pattern); }));
    std::string lines;
    for (int event = 0; event < 60; ++event) {
        ASSERT_TRUE(mvbsim::ApplyFault("lose:1@H", Device().faults));
        lines += PacedPolls(10, [] { return !Device().faults.OnceArmed(); });
        ASSERT_FALSE(Device().faults.OnceArmed()) << event;
        lines += PacedPolls(8);
        for (unsigned port = 0; port < mue_pd_full_port_number_max; ++port)
            ASSERT_TRUE(port == 301 || !(Device().PortConfig(port) & mue_pd_full_port_config_src))
                << "event " << event << ": port " << port << " a source, 0x" << std::hex << Device().PortConfig(port);
    }
    lines += PacedPolls(40, [] { return mvb_poll_link() == MvbLink::InStep && AllHold(&Pattern); });
    EXPECT_TRUE(AllHold(&Pattern)) << lines;
    EXPECT_EQ(std::string::npos, lines.find("configured again")) << lines;
}

// A device that stops taking bytes in the middle of a run, on the model's
// clock: the poll that finds it so says the time-out line and leaves it
// alone; the next polls do not touch it, it is tried again every 5 s (each
// try costs one budget), never said again; once it takes bytes it is read.
TEST_F(PollTest, ADeviceThatStopsTakingBytesIsTriedEveryRetryIntervalAndSaidOnce)
{
    ModelClock::Use();
    const auto pollOf = [this](std::string& lines) { return TimedPoll(lines); };
    std::string lines;
    for (int i = 0; i < 5; ++i)
        pollOf(lines);
    ASSERT_TRUE(AllButTheDiametersHold(&Pattern));
    ASSERT_EQ("", lines);
    Device().faults.neverTakesBytes = true;
    std::vector<long long> triedAtMs;
    const long long stoppedAt = ModelClock::Ms();
    for (int i = 0; i < 120; ++i)  // 12 s
        if (pollOf(lines) > 1000)
            triedAtMs.push_back(ModelClock::Ms() - 100 - stoppedAt);
    EXPECT_EQ(kTimeoutLine, lines) << "said once";
    ASSERT_EQ(3u, triedAtMs.size()) << "tried when it stopped, then every 5 s";
    EXPECT_EQ(0, triedAtMs[0]);
    for (int i = 1; i < 3; ++i) {  // the first poll at or after the retry time
        EXPECT_GE(triedAtMs[i] - triedAtMs[i - 1], mvb_poll_retry_seconds * 1000);
        EXPECT_LE(triedAtMs[i] - triedAtMs[i - 1], mvb_poll_retry_seconds * 1000 + 100);
    }
    Device().faults.neverTakesBytes = false;
    PublishAllB();
    lines.clear();
    for (int i = 0; i < 60 && !AllButTheDiametersHold(&PatternB); ++i)
        pollOf(lines);
    EXPECT_TRUE(AllButTheDiametersHold(&PatternB)) << "read again at the next try";
}

// A proof sent in a poll whose reply comes late (150 ms, after the next
// poll has begun): the poll that finds it left over takes what has come of
// it and returns at once, keeping the poll's budget for the main loop (it
// sends nothing while the proof is owed); the poll after takes the proof
// and reads again. The proof follows a seal out of step (a byte nobody
// asked for ahead of its reply); replies otherwise come at once.
struct LateProof {
    static int sAfterStray;  // commands 'S' begun since the stray byte struck
    static bool on;
    static std::size_t pending;
    static void Out(unsigned char value, unsigned short port)
    {
        if (port == cch_reg_data && on) {
            if (pending == 0) {
                pending = mue_sim::CommandLength(value);
                mue_sim::MueDevice& device = mue_sim::InProcessDevice();
                if (pending > 0 && value == 'S' && !device.faults.OnceArmed() && ++sAfterStray == 2) {
                    device.faults.lateOnceMs = 150;  // the proof's: the seal's own 'S' was the first
                    on = false;
                }
            }
            if (pending > 0)
                --pending;
        }
        ModelClock::Out(value, port);
    }
};
int LateProof::sAfterStray = 0;
bool LateProof::on = false;
std::size_t LateProof::pending = 0;

TEST_F(PollTest, AProofLeftOverFromAnEarlierPollIsNotWaitedFor)
{
    ModelClock::Use(&LateProof::Out);
    const auto poll = [this](std::string& lines) { return TimedPoll(lines); };
    std::string lines;
    poll(lines);
    poll(lines);
    ASSERT_EQ("", lines);
    PublishAllB();
    ASSERT_TRUE(mvbsim::ApplyFault("stray-before:C1@I301", Device().faults));
    LateProof::sAfterStray = 0;
    LateProof::pending = 0;
    LateProof::on = true;
    poll(lines);
    ASSERT_FALSE(LateProof::on) << "the proof went out in the poll of the seal out of step";
    ASSERT_EQ(MvbLink::Proving, mvb_poll_link());
    const long long leftOverUs = poll(lines);
    EXPECT_LE(leftOverUs, 1000) << "the poll with the proof left over returns at once";
    EXPECT_EQ(MvbLink::Proving, mvb_poll_link());
    poll(lines);
    EXPECT_EQ(MvbLink::InStep, mvb_poll_link());
    for (int i = 0; i < 3; ++i)
        poll(lines);
    EXPECT_TRUE(AllHold(&PatternB));
    EXPECT_EQ(std::string(kOutOfStep) + "\n" + kInStepAgain + "\n", lines);
    std::printf("a proof left over, its reply late: that poll held the caller %.3f ms\n",
                static_cast<double>(leftOverUs) / 1000);
}

}  // namespace

namespace {

class DeadDeviceTest : public PollTest {
protected:
    void SetUp() override
    {
        PollTest::SetUp();
        ManualClockMs::now = 1000;
        cch_clock_ms = &ManualClockMs::Now;
        ClockedWait::Use(1);
        StreamFault::Install(StreamFault::None, 0, 0);  // the model, its waits on the test's clock
    }
    // One poll with a key; the lines it printed. The clock moves 100 ms.
    std::string PollWithKey(unsigned char key)
    {
        keypad_.Press({key});
        const std::string lines = Poll();
        EXPECT_EQ(key, TakeKeySelected());  // the keypad is read on every poll
        ManualClockMs::now += 100;
        return lines;
    }
};

TEST_F(DeadDeviceTest, DeviceThatTakesNoBytesIsTriedOnlyOnceEveryRetryInterval)
{
    FakeRegisters::Install(0x00);  // no card answers
    const long long start = ManualClockMs::now;
    EXPECT_EQ(kTimeoutLine, PollWithKey(0x31));
    EXPECT_LE(ManualClockMs::now - start, 100 + mvb_poll_budget_ms + 1);
    int tries = 0;
    std::string lines;
    while (ManualClockMs::now < start + 2 * mvb_poll_retry_seconds * 1000 + 200) {
        const int before = FakeRegisters::statusReads;
        lines += PollWithKey(0x32);
        tries += FakeRegisters::statusReads > before;
    }
    EXPECT_EQ(2, tries) << "once every retry interval";
    EXPECT_EQ("", lines) << "one time-out line while the device stays silent";
}

TEST_F(DeadDeviceTest, DeviceThatTakesBytesAgainIsReadAtTheNextTry)
{
    Device().faults.neverTakesBytes = true;
    EXPECT_EQ(kTimeoutLine, PollWithKey(0x31));
    Device().faults.neverTakesBytes = false;
    Device().ClearFrames();
    EXPECT_EQ("", PollWithKey(0x32));
    EXPECT_EQ(0u, TakeFrames().size());
    while (!AllHold(&Pattern) && ManualClockMs::now < 1000 + mvb_poll_retry_seconds * 1000 + 500)
        EXPECT_EQ("", PollWithKey(0x33));
    EXPECT_TRUE(AllHold(&Pattern));
    EXPECT_EQ(MvbLink::InStep, mvb_poll_link());
}

}  // namespace
