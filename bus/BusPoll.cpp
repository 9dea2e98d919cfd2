// The bus side of the 100 ms poll: port 301 out and read back, the sinks
// read as far as the poll's budget goes, and port data taken only from a
// reply stream proven in step (see PortTable.h).
#include "PortTable.h"

#include "MueAccess.h"
#include "MueChannel.h"
#include "MueCommands.h"
#include "MvbApp.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

int mvb_poll_next_read = 0;

namespace {

const long long kRetryMs = mvb_poll_retry_seconds * 1000;
// Bytes a poll drops at most while it waits for a proof (a device that
// floods the link, or a status register stuck at "ready", costs no more).
const unsigned kMostDroppedBytes = 4096;
// The device configuration read behind every read: the end of its reply.
const unsigned kTailBytes = mue_sv_size_rx_get_device_config;
// A read's reply: the port's, then the device configuration.
const unsigned kReadBytes = mue_pd_full_size_rx_get_port_data + kTailBytes;
// The echo of two fresh port addresses: the end of a proof's and of a
// seal's reply.
const unsigned kEchoBytes = 4;
// A proof's reply: the device configuration, then the echo.
const unsigned kProofBytes = kTailBytes + kEchoBytes;
// A seal's reply: port 301's configuration word, one more table port's,
// the device configuration, the echo.
const unsigned kSealBytes = 2 * mue_pd_full_size_rx_get_port_config + kTailBytes + kEchoBytes;
// Seals proven in step one after the other whose port 301 configuration is
// gone, before the device is configured again.
const int kMismatchesBeforeConfiguring = 2;
// The look for bytes nobody asked for after a proof's or a seal's reply.
const long kQuietLookUs = 2 * mvb_line_byte_us;
// Reads a seal covers at most: the list and the ports read on their own.
const int kMostStaged = mvb_poll_read_count + mvb_often_read_count;

const char kLinkOpened[] = "MVB link open: device configured";
const char kLinkOpenedAgain[] = "MVB link open again: device configured again";
const char kLostConfiguration[] = "MVB device lost its configuration: configured again";
const char kUnprovenAtStart[] = "MVB device configuration not read back as sent at start: configured again";

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

long long Now()
{
    return cch_clock_ms();
}

unsigned short Word(const unsigned char* bytes)
{
    return static_cast<unsigned short>(bytes[0] << 8 | bytes[1]);
}

// The reply the poll waits for; one at a time, and nothing else is sent
// while it is owed.
struct Awaited {
    enum Kind { None, PortData, ReadBack, Seal, DeviceCheck, Proof, PortConfig, OwnConfig } kind = None;
    int read = 0;              // PortData: the index into mvb_poll_ports; Seal: into mvb_config_ports
    unsigned short expect = 0;  // PortConfig: the configuration word sent
    unsigned char bytes[kReadBytes] = {};
    unsigned length = 0, got = 0;
    long long sentAt = 0;
    long long begunAt = 0;   // PortData, Seal: when its commands began to go out
    unsigned long tick = 0;  // the poll that sent it
    unsigned long seq = 0;   // PortData of one of port 301's ports: which of its reads
    bool extra = false;      // PortData: a port read on its own before its turn
};

// A port's data read since the last seal, not yet in its buffer.
struct Staged {
    int read;
    unsigned long tick;  // the poll that read it
    unsigned long seq;   // one of port 301's ports: which of its reads
    bool extra;          // a port read on its own before its turn: its turn stays
    bool data;           // the port had data of the bus (a sink bit in the status)
    unsigned short words[mue_pd_full_port_size_max / 2];
};

// The start-up configuration, step by step.
enum class Step { Begin, Reset, FirstList, OwnConfig, SecondList, Done };

struct Poll {
    bool started = false;
    MvbLink link = MvbLink::Closed;
    Awaited awaited;
    Staged staged[kMostStaged];
    int stagedCount = 0;
    unsigned long tick = 0, stagedSince = 0;  // the poll that asked for the oldest of them
    int sealedCursor = 0;                      // the read cursor at the last seal: the first read staged since
    bool roundDone = false;                    // the list was read whole in this poll
    bool putDone = false;                      // port 301 put (and read back) since the poll or proof began
    bool readSincePut = false;                 // a read or seal went out since that put
    bool withdrawalPut = false;                // put again for a withdrawal: the next poll puts as ever
    // The ports read on their own: each read since that put; the poll in
    // which each is due again (its turn after the read a seal last took);
    // one to be read in the next poll (a deciding bit read otherwise than the
    // time before).
    bool oftenRead[mvb_often_read_count] = {};
    unsigned long oftenDueTick[mvb_often_read_count] = {};
    bool oftenConfirm[mvb_often_read_count] = {};
    int readsSincePut = 0, oftenReadsSincePut = 0;
    // Port 301's ports: the reads of each sent so far; the words of the last
    // proven read of each, whatever of them its buffer took, and which read
    // it was.
    unsigned long inputReads[mvb_port301_input_count] = {};
    unsigned short lastRead[mvb_port301_input_count][mue_pd_full_port_size_max / 2] = {};
    unsigned long lastReadSeq[mvb_port301_input_count] = {};
    unsigned short put[mue_pd_full_port_size_max / 2] = {};  // the words of that put
    int readBackMisses = 0;                    // read-backs of port 301 unlike the put, one after the other
    long long tickStart = 0;
    unsigned long ownReadsBegun = 0;           // the poll whose own reads began last (fast links)
    long readCostMs16 = 0;                     // what a read's reply takes, in sixteenths of a millisecond
    long pollCostMs16 = 0;                     // what a read takes the poll, its command's sending too
    long worstCostMs16 = 0, lastWorstCostMs16 = 0;  // the longest of those of this poll and of the one before
    long quickestCostMs16 = 0, lastQuickestCostMs16 = 0;  // the shortest (0: none yet)
    long sealCostMs16 = 0;                     // what a seal takes the poll
    unsigned dropped = 0;                      // bytes dropped in this poll
    bool tookBytes = false;                    // the device took a command, or sent a byte, in this poll
    long long retryAt = 0;                     // Closed, Resting: the next try
    bool configure = false;                    // the device needs the start-up configuration
    const char* configuredLine = nullptr;      // said once it has had it
    // The proof or seal on its way: the echo its reply ends with; the last
    // bytes received.
    unsigned char echo[kEchoBytes] = {};
    unsigned char window[kProofBytes] = {};
    unsigned windowFill = 0;
    unsigned short proofPorts[2] = {};
    bool cleanUpFirst = false;                 // the next proof follows a reply given up
    bool outOfStepUnsaid = false;              // a read's end was not the configuration: said once the proof tells why
    bool configSuspect = false;                // the last proof read a device configuration not the display's:
    unsigned short suspectConfig = 0;          // this one
    int configUnread = 0;                      // proofs one after the other whose reply lacked it
    int mismatches = 0;
    // The table port the seals read back: the next; one read back otherwise
    // and configured again (read back once more by the next seal, then the
    // turn goes on); each said once until it reads back as sent.
    int tableCursor = 0;
    int mendPort = -1;                         // configured again once no reply is owed
    bool mendChecked = false;
    bool tableSaid[mvb_config_port_count] = {};
    unsigned nonce = 0;
    bool wasOpen = false;                      // a link was open before
    // The configuration job.
    Step step = Step::Begin;
    unsigned cursor = 0;
    // Lines said in this episode.
    bool saidOutOfStep = false, saidTimeout = false, saidLinkDown = false, saidConfigWrong = false;
};

Poll poll;

// --- the port addresses the display does not use ---

unsigned NextNonce()
{
    poll.nonce ^= poll.nonce << 13;
    poll.nonce ^= poll.nonce >> 17;
    poll.nonce ^= poll.nonce << 5;
    return poll.nonce;
}

bool CommandLetter(unsigned byte)
{
    static const unsigned char kLetters[] = {
        mue_pd_command_put_port_config, mue_pd_command_get_port_config, mue_pd_command_put_port_data,
        mue_pd_command_get_port_data,   mue_sv_command_put_device_config, mue_sv_command_get_device_config,
        mue_sv_command_put_ba_config,   mue_sv_command_get_device_status};
    return std::find(std::begin(kLetters), std::end(kLetters), byte) != std::end(kLetters);
}

// A port address for a proof or a seal: not one of the display's, not 0,
// not one of the last one's, neither of its bytes a command letter (a byte
// lost ahead of it would make the device take it for a command), and its
// low byte below 0x80: the configure's high byte lost, the device takes the
// low byte and the next letter ('I') as a configuration word, whose source
// bit is then clear (a 0x?49 address, none of the display's, made a sink).
unsigned short ProofPort(unsigned short other)
{
    for (;;) {
        const unsigned address = NextNonce() % mue_pd_full_port_number_max;
        if (address != 0 && address != other && address != poll.proofPorts[0] && address != poll.proofPorts[1] &&
            (address & 0xFF) < 0x80 && !CommandLetter(address >> 8) && !CommandLetter(address & 0xFF) &&
            !mvb_is_table_port(address))
            return static_cast<unsigned short>(address);
    }
}

// The list's read at `read` or the next after it (from the start again
// past its end), the ports read on their own left out.
int ListRead(int read)
{
    for (int i = 0; i < mvb_poll_read_count; ++i) {
        const int at = (read + i) % mvb_poll_read_count;
        if (mvb_often_read_of(at) < 0)
            return at;
    }
    return 0;
}

// Which of port 301's ports an index of mvb_poll_ports is; -1: none.
int InputOf(int read)
{
    for (int i = 0; i < mvb_port301_input_count; ++i)
        if (mvb_poll_ports[mvb_port301_inputs[i]].buffer == mvb_poll_ports[read].buffer)
            return i;
    return -1;
}

// --- lines and state changes ---

void SayTimeout()
{
    if (poll.saidTimeout)
        return;
    cch_print_timeout_line();
    poll.saidTimeout = true;
}

void SayOutOfStep()
{
    poll.outOfStepUnsaid = false;
    if (poll.saidOutOfStep)
        return;
    Say("MVB reply stream out of step: port data held until the device answers in step");
    poll.saidOutOfStep = true;
}

// The device configuration read back, in step, is not the display's: the
// display's goes out at once, said once until a seal is proven again.
void MendDeviceConfig(unsigned short config)
{
    if (!poll.saidConfigWrong) {
        char line[128];
        std::snprintf(line, sizeof line, "MVB device configuration read back 0x%04X, not 0x%04X: configured again",
                      config, mvb_own_device_config);
        Say(line);
        poll.saidConfigWrong = true;
    }
    mue_app_put_own_config();
}

// Throws away what was read since the last seal: the read cursor goes back
// to the first port it covered.
void Forget()
{
    poll.awaited = Awaited();
    mvb_poll_next_read = poll.sealedCursor;
    poll.stagedCount = 0;
    poll.roundDone = false;
}

// A proof is sent next; after a reply given up, the clean-up first (the
// device's command parser back at a frame start). A configuration job under
// way goes on where it stopped once the stream is proven.
void EnterProving(bool cleanUpFirst)
{
    Forget();
    poll.link = MvbLink::Proving;
    poll.cleanUpFirst = poll.cleanUpFirst || cleanUpFirst;
    poll.putDone = false;
    poll.mismatches = 0;  // seals one after the other only
}

void OutOfStep(bool cleanUpFirst = false)
{
    if (poll.link == MvbLink::InStep)
        SayOutOfStep();
    EnterProving(cleanUpFirst);
}

void EnterConfiguring(const char* line)
{
    Forget();
    poll.link = MvbLink::Configuring;
    poll.configure = true;
    poll.configuredLine = line;
    poll.step = Step::Begin;
    poll.cursor = 0;
    poll.mismatches = 0;
    poll.readBackMisses = 0;
    poll.mendPort = -1;  // the whole configuration goes out
    poll.mendChecked = false;
}

void Rest()
{
    SayTimeout();
    Forget();
    poll.link = MvbLink::Resting;
    poll.retryAt = Now() + kRetryMs;
}

void LinkDown()
{
    Forget();
    poll.link = MvbLink::Closed;
    poll.retryAt = Now() + kRetryMs;
    if (!poll.saidLinkDown)
        Say(cch_link_open(bus_id) ? "MVB link lost: opened again every 5 s" : "MVB link not open: tried again every 5 s");
    poll.saidLinkDown = true;
}

// A link just opened, or opened again: the whole start-up configuration,
// said once it is done.
void LinkUp()
{
    const char* line = poll.wasOpen ? kLinkOpenedAgain : kLinkOpened;
    poll.wasOpen = true;
    poll.saidLinkDown = false;
    EnterConfiguring(line);
}

// Closed or resting: try again once the retry interval has passed.
void TryAgain()
{
    if (Now() < poll.retryAt)
        return;
    poll.retryAt = Now() + kRetryMs;
    if (!cch_link_open(bus_id)) {
        if (mue_acc_init(p_bus_ctrl) == mue_status_ok)
            LinkUp();
        return;
    }
    if (cch_link_lost(bus_id)) {
        if (cch_reopen_lost(bus_id))
            LinkUp();
        else if (poll.link != MvbLink::Closed)
            LinkDown();
        return;
    }
    if (poll.configure)
        EnterConfiguring(poll.configuredLine);
    else
        EnterProving(true);
}

// --- sending ---

// A command went out; or the link is gone; or the device took no bytes:
// in a poll in which it took some (or answered), the budget ended the wait
// and the poll ends there (what was not sent goes out with the next); in a
// poll in which it did neither, the bus rests.
bool Sent(int status)
{
    if (status == mue_status_ok) {
        poll.tookBytes = true;
        return true;
    }
    if (cch_link_lost(bus_id) || status == mue_status_no_access)
        LinkDown();
    else if (!poll.tookBytes)
        Rest();
    return false;
}

void Await(Awaited::Kind kind, unsigned length, int read = 0)
{
    poll.awaited = Awaited();
    poll.awaited.kind = kind;
    poll.awaited.length = length;
    poll.awaited.read = read;
    poll.awaited.sentAt = Now();
    poll.awaited.tick = poll.tick;
}

// Two fresh port addresses configured as 2-byte sinks (as the port reset
// leaves every address) and read back: the echo only a device that took
// each command in step gives, where it belongs.
int SendEcho()
{
    const unsigned short first = ProofPort(0);
    const unsigned short second = ProofPort(first);
    poll.proofPorts[0] = first;
    poll.proofPorts[1] = second;
    int st = mue_pd_full_put_port_config(p_bus_ctrl, first);
    if (!st) st = mue_pd_full_send_get_port_config(p_bus_ctrl, first);
    if (!st) st = mue_pd_full_put_port_config(p_bus_ctrl, second);
    if (!st) st = mue_pd_full_send_get_port_config(p_bus_ctrl, second);
    const unsigned char echo[kEchoBytes] = {static_cast<unsigned char>(first >> 8),
                                            static_cast<unsigned char>(first & 0xFF),
                                            static_cast<unsigned char>(second >> 8),
                                            static_cast<unsigned char>(second & 0xFF)};
    std::memcpy(poll.echo, echo, sizeof echo);
    poll.windowFill = 0;
    return st;
}

bool SendProof()
{
    if (poll.cleanUpFirst)
        mue_acc_clean_up(p_bus_ctrl);
    poll.cleanUpFirst = false;
    int st = mue_sv_send_get_device_config(p_bus_ctrl);
    if (!st) st = SendEcho();
    if (!Sent(st))
        return false;
    Await(Awaited::Proof, kProofBytes);
    return true;
}

// The table port whose configuration the next seal reads back (port 301's
// is read by every seal).
int SealTablePort()
{
    if (mvb_config_ports[poll.tableCursor].port == mvb_source_port)
        poll.tableCursor = (poll.tableCursor + 1) % mvb_config_port_count;
    return poll.tableCursor;
}

// The seal of the data read since the last one: port 301's configuration
// and one more table port's in turn, and the device configuration read
// back, then the echo. They reach their buffers only when its reply is
// exactly where it belongs and no byte follows it.
bool SendSeal()
{
    const long long begun = Now();
    const int table = SealTablePort();
    int st = mue_pd_full_send_get_port_config(p_bus_ctrl, mvb_source_port);
    if (!st) st = mue_pd_full_send_get_port_config(p_bus_ctrl, mvb_config_ports[table].port);
    if (!st) st = mue_sv_send_get_device_config(p_bus_ctrl);
    if (!st) st = SendEcho();
    if (!Sent(st))
        return false;
    poll.readSincePut = true;
    Await(Awaited::Seal, kSealBytes, table);
    poll.awaited.begunAt = begun;
    return true;
}

// A table port the seal read back otherwise than configured: configured
// again as at start (its data zeros), once no reply is owed.
bool SendMend()
{
    if (!Sent(mvb_init_table_port(mvb_config_ports[poll.mendPort])))
        return false;
    poll.mendPort = -1;
    return true;
}

bool OftenExtra(int i);

// A read, and the device configuration right behind it.
bool SendRead(int read)
{
    const long long begun = Now();
    int st = mue_pd_full_send_get_port_data(p_bus_ctrl, mvb_poll_ports[read].port);
    if (!st) st = mue_sv_send_get_device_config(p_bus_ctrl);
    if (!Sent(st))
        return false;
    poll.readSincePut = true;
    ++poll.readsSincePut;
    const int often = mvb_often_read_of(read);
    const bool extra = often >= 0 && OftenExtra(often);
    if (often >= 0) {
        poll.oftenRead[often] = true;
        ++poll.oftenReadsSincePut;
    }
    Await(Awaited::PortData, kReadBytes, read);
    poll.awaited.begunAt = begun;
    poll.awaited.extra = extra;
    const int input = InputOf(read);
    if (input >= 0)
        poll.awaited.seq = ++poll.inputReads[input];
    return true;
}

// Port 301 goes out first in every poll in step (and after every proof),
// once no reply is owed, and is read back at once: what the device holds is
// compared with what was put.
bool PutSourcePort()
{
    mvb_port301_words(poll.put);
    if (!Sent(mvb_write_port(mvb_source_port, sizeof poll.put, poll.put)))
        return false;
    poll.putDone = true;
    poll.readSincePut = false;
    poll.readsSincePut = poll.oftenReadsSincePut = 0;
    std::fill(std::begin(poll.oftenRead), std::end(poll.oftenRead), false);
    int st = mue_pd_full_send_get_port_data(p_bus_ctrl, mvb_source_port);
    if (!st) st = mue_sv_send_get_device_config(p_bus_ctrl);
    if (!Sent(st))
        return false;
    Await(Awaited::ReadBack, kReadBytes);
    return true;
}

// A table port's configuration, its data, and its configuration read back.
bool ConfigureTablePort(const MvbPort& entry)
{
    int st = mvb_init_table_port(entry);
    if (!st) st = mue_pd_full_send_get_port_config(p_bus_ctrl, entry.port);
    if (!Sent(st))
        return false;
    Await(Awaited::PortConfig, mue_pd_full_size_rx_get_port_config);
    poll.awaited.expect = mvb_port_config_word(entry);
    return true;
}

// The configuration job's next commands, as far as the budget goes; true
// when a reply is now awaited or the job is done. Every configuration is
// read back; one read back otherwise (or not answered) is sent again once
// a proof has shown the stream in step.
bool Configure()
{
    while (!cch_budget_spent()) {
        switch (poll.step) {
        case Step::Begin: {
            mue_acc_clean_up(p_bus_ctrl);
            sv_device_config_put = sv_device_config_get = mvb_check_value;
            int st = mue_sv_put_device_config(p_bus_ctrl, 0);
            if (!st) st = mue_sv_put_device_config(p_bus_ctrl, mvb_check_value);
            if (!st) st = mue_sv_send_get_device_config(p_bus_ctrl);
            if (!Sent(st))
                return false;
            Await(Awaited::DeviceCheck, mue_sv_size_rx_get_device_config);
            return true;
        }
        case Step::Reset:
            if (poll.cursor == mue_pd_full_port_number_max) {
                Say("MVB Initialized.....................\r");
                poll.step = Step::FirstList;
                poll.cursor = 0;
                break;
            }
            if (!Sent(mue_app_reset_ports(p_bus_ctrl, poll.cursor, poll.cursor + 1)))
                return false;
            ++poll.cursor;
            break;
        case Step::FirstList:
        case Step::SecondList:
            if (poll.cursor == static_cast<unsigned>(mvb_config_port_count)) {
                poll.step = poll.step == Step::FirstList ? Step::OwnConfig : Step::Done;
                poll.cursor = 0;
                break;
            }
            // Port 301 gets the words it sends (mvb_port301_words).
            return ConfigureTablePort(mvb_config_ports[poll.cursor]);
        case Step::OwnConfig: {
            int st = mue_app_put_own_config();
            if (!st) st = mue_sv_send_get_device_config(p_bus_ctrl);
            if (!Sent(st))
                return false;
            Await(Awaited::OwnConfig, mue_sv_size_rx_get_device_config);
            return true;
        }
        case Step::Done:
            poll.configure = false;
            mvb_configuration_unproven = false;
            if (poll.configuredLine)
                Say(poll.configuredLine);
            poll.configuredLine = nullptr;
            EnterProving(false);
            return true;
        }
    }
    return false;
}

// What took from `from` to `cameAt` (at most the budget), in sixteenths of
// a millisecond, taken into the running cost `cost16` (three quarters the
// costs before, a quarter this one); this one is returned.
long Average(long& cost16, long long from, long long cameAt)
{
    const long ms16 = static_cast<long>(std::min<long long>(cameAt - from, mvb_poll_budget_ms)) * 16;
    cost16 = cost16 ? (3 * cost16 + ms16) / 4 : ms16;
    return ms16;
}

// What one read's reply takes, as the reads of this link have taken, in
// sixteenths of a millisecond (at least one).
long ReadCost16()
{
    return std::max(1L, poll.readCostMs16);
}

// What one read takes the poll, its command's sending too.
long PollCost16()
{
    return std::max(1L, poll.pollCostMs16);
}

// A link on which a poll's budget holds this many reads or more (the
// cab's line: a dozen or more) reads each port read on its own as often as
// it is due, last, and leaves room for them and for the seal, whose reply
// then comes within the poll: the decode tick after it sees them. A slower
// one (a device that answers each command late) reads one of them a poll,
// the one most behind, and the list as far as the budget goes.
const long kReadsForEveryInput = 8;

// On such a link the replies to the poll's own reads and to the seal after
// them are waited for this much past the budget (at most), so that one
// read slower than those before it does not leave their data to the next
// poll; the room for them is kept from what the reads of this poll and of
// the last have taken.
const long kOwnReadsPastBudgetMs = 4;

// What the slowest read of this poll and of the last took (at least what
// one takes as a rule), in sixteenths of a millisecond.
long WorstCost16()
{
    return std::max({PollCost16(), poll.worstCostMs16, poll.lastWorstCostMs16});
}

// What a read takes on this link, as its quickest read of this poll and of
// the last shows, when that is less than the running cost: a busy machine
// that wakes late makes some reads slow, not the link, which stays one
// whose poll holds its own reads (a device that answers late is slow in
// every read).
long LinkCost16()
{
    long cost16 = PollCost16();
    for (long quickest16 : {poll.quickestCostMs16, poll.lastQuickestCostMs16})
        if (quickest16 > 0)
            cost16 = std::min(cost16, quickest16);
    return std::max(1L, cost16);
}

// The room a seal needs: the slowest read's, or more on a device slow to
// take commands (seven commands where a read has two), or what seals took.
long SealCost16()
{
    const long sending16 = std::max(0L, PollCost16() - ReadCost16());
    return std::max({WorstCost16(), sending16 * 7 / 2 + ReadCost16(), poll.sealCostMs16});
}

// A port read on its own is due in this poll: not read yet since the put,
// and its last read taken as long ago as its turn, or its deciding bits
// read otherwise than the time before.
bool OftenDue(int i)
{
    return !poll.oftenRead[i] && (poll.oftenConfirm[i] || poll.tick >= poll.oftenDueTick[i]);
}

// Not due, but the list was read whole in this poll: a link that fast reads
// every port in every poll, room left.
bool OftenExtra(int i)
{
    return !poll.oftenRead[i] && poll.roundDone && !OftenDue(i);
}

int OftenDueCount()
{
    int due = 0;
    for (int i = 0; i < mvb_often_read_count; ++i)
        due += OftenDue(i) ? 1 : 0;
    return due;
}

// The next of them to read in this poll, in table order, those read in
// every poll last (the inching permission): those due in every poll
// always; another due only while the poll has room for it, for those read
// in every poll still due and for the seal, give or take the clock's
// millisecond (else it waits for the next poll); one not due (the list
// read whole in this poll) only with room for the due ones too. -1: none.
int NextOftenDue(long left16)
{
    int everyPoll = 0, dueRest = 0;
    for (int i = 0; i < mvb_often_read_count; ++i) {
        const bool each = mvb_often_reads[i].everyPolls == 1;
        everyPoll += OftenDue(i) && each ? 1 : 0;
        dueRest += OftenDue(i) && !each ? 1 : 0;
    }
    const long block16 = (everyPoll + 1) * PollCost16() + SealCost16();
    for (int i = 0; i < mvb_often_read_count; ++i) {
        if (mvb_often_reads[i].everyPolls == 1)
            continue;
        if ((OftenDue(i) && left16 + 16 >= block16) ||
            (OftenExtra(i) && left16 >= block16 + dueRest * PollCost16()))
            return mvb_often_reads[i].read;
    }
    for (int i = 0; i < mvb_often_read_count; ++i)
        if (mvb_often_reads[i].everyPolls == 1 && OftenDue(i))
            return mvb_often_reads[i].read;
    return -1;
}

// Of the ports read on their own and not read since the put, the one most
// behind its turn.
int MostBehindOften()
{
    int most = -1;
    unsigned long mostBehind = 0;
    for (int i = 0; i < mvb_often_read_count; ++i) {
        const unsigned long every = static_cast<unsigned long>(mvb_often_reads[i].everyPolls);
        const unsigned long behind = (poll.tick + every - std::min(poll.oftenDueTick[i], poll.tick + every)) * 6 / every;
        if (!poll.oftenRead[i] && (most < 0 || behind > mostBehind)) {
            most = i;
            mostBehind = behind;
        }
    }
    return most < 0 ? -1 : mvb_often_reads[most].read;
}

// The next read of this poll; -1: none (the seal goes out).
int NextRead()
{
    if (cch_budget_spent() || poll.stagedCount >= kMostStaged)
        return -1;
    const bool fast = mvb_poll_budget_ms * 16 / LinkCost16() >= kReadsForEveryInput;
    const long left16 = static_cast<long>(poll.tickStart + mvb_poll_budget_ms - Now()) * 16;
    const bool list = !poll.roundDone && left16 > 0;
    if (!fast) {
        // Reads whose replies come within the budget: the seal goes out
        // at its end, its reply comes before the next poll.
        const int often = poll.readsSincePut > 0 && poll.oftenReadsSincePut == 0 ? MostBehindOften() : -1;
        if (often >= 0)
            return often;
        return list && (poll.readsSincePut == 0 || left16 >= ReadCost16()) ? mvb_poll_next_read : -1;
    }
    // The list while there is room for a read, the ports due and the seal;
    // then those ports (on, once begun); then the list as far as the room
    // goes.
    const int due = OftenDueCount();
    if (list && (poll.readsSincePut == 0 || left16 >= (due + 1) * PollCost16() + SealCost16()))
        return mvb_poll_next_read;
    const int often = NextOftenDue(left16);
    if (often >= 0) {
        poll.ownReadsBegun = poll.tick;
        return often;
    }
    if (list && left16 >= PollCost16() + SealCost16())
        return mvb_poll_next_read;
    return -1;
}

// The next command of this poll; false when the poll has nothing more to
// send (or cannot send). Called only while no reply is owed.
bool SendNext()
{
    switch (poll.link) {
    case MvbLink::Configuring:
        return Configure();
    case MvbLink::Proving:
        return !cch_budget_spent() && SendProof();
    case MvbLink::InStep:
        break;
    default:
        return false;
    }
    if (cch_byte_waiting(bus_id)) {  // bytes nobody asked for
        OutOfStep();
        return !cch_budget_spent() && SendProof();
    }
    if (poll.mendPort >= 0)
        return SendMend();
    // Data asked for in an earlier poll are sealed before more are read.
    if (poll.stagedCount > 0 && poll.stagedSince < poll.tick)
        return SendSeal();
    if (!poll.putDone)
        return PutSourcePort();
    const int read = NextRead();
    if (read >= 0)
        return SendRead(read);
    // What this poll read is sealed (its reply may come with the next poll).
    return poll.stagedCount > 0 && SendSeal();
}

// --- receiving ---

// The proof's bytes as they come: every byte before its echo is dropped;
// the window keeps the last ones (the device configuration ahead of the echo).
bool ProofCame(long long untilMs)
{
    while (poll.dropped < kMostDroppedBytes) {
        unsigned char byte = 0;
        if (cch_take_until(bus_id, 1, &byte, untilMs) == 0)
            return false;
        ++poll.dropped;
        poll.tookBytes = true;
        if (poll.windowFill == kProofBytes) {
            std::memmove(poll.window, poll.window + 1, kProofBytes - 1);
            --poll.windowFill;
        }
        poll.window[poll.windowFill++] = byte;
        if (poll.windowFill >= kEchoBytes &&
            std::memcmp(poll.window + poll.windowFill - kEchoBytes, poll.echo, kEchoBytes) == 0)
            return true;
    }
    return false;
}

enum class Reply { Came, Owed, GivenUp };

// The awaited reply's bytes, as far as the budget goes (see Received).
Reply Take(Awaited& a, long long giveUpAt)
{
    // A proof sent in an earlier poll is not waited for, only its bytes
    // taken; any other reply is waited for until it is given up, as far as
    // the budget goes.
    const long long until = a.kind == Awaited::Proof && a.sentAt < poll.tickStart ? 0 : giveUpAt;
    if (a.kind == Awaited::Proof) {
        if (ProofCame(until))
            return Reply::Came;
    } else {
        const unsigned taken = cch_take_until(bus_id, a.length - a.got, a.bytes + a.got, until);
        a.got += taken;
        poll.tookBytes = poll.tookBytes || taken > 0;
        if (a.got == a.length)
            return Reply::Came;
    }
    if (cch_link_lost(bus_id)) {  // as a wait on a link that is gone says it
        SayTimeout();
        LinkDown();
        return Reply::Owed;
    }
    if (Now() < giveUpAt)
        return Reply::Owed;
    SayTimeout();
    if (a.kind == Awaited::DeviceCheck) {
        // As at start: the device is configured on without the port reset.
        mue_app_say_check_unanswered(mue_status_rx_timeout);
        poll.awaited = Awaited();
        poll.step = Step::OwnConfig;
        return Reply::GivenUp;
    }
    if (a.kind == Awaited::Proof || poll.outOfStepUnsaid)
        SayOutOfStep();
    OutOfStep(true);
    return Reply::GivenUp;
}

// The reply is one to the poll's own reads on a fast link, or the seal's
// after them, asked for in this poll: waited for a little past the budget.
bool OwnReadsReply(const Awaited& a)
{
    const bool own = a.kind == Awaited::Seal || (a.kind == Awaited::PortData && mvb_often_read_of(a.read) >= 0);
    return own && a.tick == poll.tick && poll.ownReadsBegun == poll.tick;
}

// The awaited reply: come whole; still owed (the poll ends); or given up
// after mvb_reply_give_up_ms, so the poll goes on with the clean-up and a
// proof (or, for the device check, with the configuration).
Reply Received()
{
    Awaited& a = poll.awaited;
    const long long giveUpAt = a.sentAt + mvb_reply_give_up_ms;
    const bool pastBudget = OwnReadsReply(a);
    if (pastBudget)
        cch_budget_start(static_cast<long>(poll.tickStart + mvb_poll_budget_ms + kOwnReadsPastBudgetMs - Now()));
    const Reply reply = Take(a, giveUpAt);
    if (pastBudget)
        cch_budget_start(static_cast<long>(poll.tickStart + mvb_poll_budget_ms - Now()));
    return reply;
}

// A proven read of one of port 301's ports reaches its buffer whole when
// it lets port 301 send nothing the buffer does not (no permission bit set
// that is clear in the buffer, the value words the buffer's: a withdrawal
// at once), or when the read of the port right before it (none thrown away
// between them) was proven too and brought the same deciding bits;
// otherwise the buffer keeps its words. True when it kept them: the port is
// read again in the next poll.
bool TakeDeciding(int input, const MvbPort& entry, const Staged& staged)
{
    const unsigned short* words = staged.words;
    bool allowsNoMore = true, agrees = poll.lastReadSeq[input] != 0 && poll.lastReadSeq[input] + 1 == staged.seq;
    const unsigned short* last = poll.lastRead[input];
    for (const MvbDecidingField& field : mvb_deciding_fields) {
        if (field.port != entry.port)
            continue;
        for (int w = field.firstWord; w <= field.lastWord; ++w) {
            const unsigned short mask = field.mask ? field.mask : 0xFFFF;
            const unsigned short more = field.mask ? static_cast<unsigned short>(words[w] & ~entry.buffer[w])
                                                   : static_cast<unsigned short>(words[w] ^ entry.buffer[w]);
            allowsNoMore = allowsNoMore && (more & mask) == 0;
            agrees = agrees && ((words[w] ^ last[w]) & mask) == 0;
        }
    }
    std::memcpy(poll.lastRead[input], words, entry.size);
    poll.lastReadSeq[input] = staged.seq;
    if (!allowsNoMore && !agrees)
        return true;
    std::memcpy(entry.buffer, words, entry.size);
    return false;
}

// The data sealed reach their buffers.
void Commit()
{
    for (int i = 0; i < poll.stagedCount; ++i) {
        const Staged& staged = poll.staged[i];
        const MvbPort& entry = mvb_poll_ports[staged.read];
        const int input = InputOf(staged.read);
        // A read without data of the bus leaves the buffer its words.
        bool unsure = false;
        if (staged.data && input >= 0)
            unsure = TakeDeciding(input, entry, staged);
        else if (staged.data)
            std::memcpy(entry.buffer, staged.words, entry.size);
        const int often = mvb_often_read_of(staged.read);
        if (often >= 0 && !staged.extra) {
            const unsigned long due = staged.tick + static_cast<unsigned long>(mvb_often_reads[often].everyPolls);
            poll.oftenDueTick[often] = std::max(poll.oftenDueTick[often], due);
        }
        if (often >= 0)
            poll.oftenConfirm[often] = unsure;
    }
    poll.stagedCount = 0;
    poll.sealedCursor = mvb_poll_next_read;
}

// The reads of a port staged since the last seal are not taken.
void DropStaged(unsigned short port)
{
    int kept = 0;
    for (int i = 0; i < poll.stagedCount; ++i)
        if (mvb_poll_ports[poll.staged[i].read].port != port)
            poll.staged[kept++] = poll.staged[i];
    poll.stagedCount = kept;
}

// A reply's last two bytes are the display's device configuration.
bool EndsWithOwnConfig(const Awaited& a)
{
    return mvb_device_config_is_own(Word(a.bytes + a.length - kTailBytes));
}

// The seal's reply: the echo where it belongs, and nothing after it.
bool SealInStep(const Awaited& a)
{
    return std::memcmp(a.bytes + a.length - kEchoBytes, poll.echo, kEchoBytes) == 0 && cch_quiet(bus_id, kQuietLookUs);
}

// A read's reply that does not end with the device configuration: taken a
// byte early or late, or from a device that lost its configuration. Which,
// the proof tells: its line is said then.
void ReadEndedWrong()
{
    const bool inStep = poll.link == MvbLink::InStep && !poll.saidOutOfStep;
    EnterProving(false);
    poll.outOfStepUnsaid = inStep;
}

// The table port a seal proven in step read back: as configured, the turn
// goes on; otherwise (a lost byte made the device take other bytes for its
// configuration) its data read since the last seal are not taken, it is
// configured again once no reply is owed, said once until it reads back as
// configured, and the next seal reads it back once more.
void CheckTablePort(int table, unsigned short config)
{
    const MvbPort& entry = mvb_config_ports[table];
    const unsigned short wanted = mvb_port_config_word(entry);
    const bool asConfigured = config == wanted;
    if (asConfigured)
        poll.tableSaid[table] = false;
    if (asConfigured || poll.mendChecked) {
        poll.tableCursor = (table + 1) % mvb_config_port_count;
        poll.mendChecked = false;
        if (asConfigured)
            return;
    } else {
        poll.mendChecked = true;
    }
    DropStaged(entry.port);
    poll.mendPort = table;
    if (poll.tableSaid[table])
        return;
    poll.tableSaid[table] = true;
    char line[128];
    std::snprintf(line, sizeof line, "MVB port %u configuration read back 0x%04X, not 0x%04X: configured again",
                  entry.port, config, wanted);
    Say(line);
}

// A seal that took a withdrawal of the inching permission into the
// buffers after this poll's put carried the inching request: port 301 is
// put again as the next command (its read-back may come with the next
// poll), so the withdrawal goes out in this poll, not with the next put.
void PutAgainForAWithdrawal()
{
    if (poll.putDone && (poll.put[0] & mvb_inching_request_bit) && !mvb_inching_allowed()) {
        poll.putDone = false;
        poll.withdrawalPut = true;
    }
}

void HandleSeal(const Awaited& a, long long cameAt)
{
    if (a.tick == poll.tick) {
        Average(poll.sealCostMs16, a.begunAt, cameAt);
    }
    if (!SealInStep(a)) {
        OutOfStep();  // out of step, not a lost configuration
        return;
    }
    const unsigned short config = Word(a.bytes);
    const unsigned short tableConfig = Word(a.bytes + mue_pd_full_size_rx_get_port_config);
    const unsigned short device = Word(a.bytes + 2 * mue_pd_full_size_rx_get_port_config);
    const bool portOwn = config == mvb_port_config_word({mvb_source_port, nullptr, sizeof DDU_301});
    const bool deviceOwn = mvb_device_config_is_own(device);
    if (portOwn && deviceOwn) {
        CheckTablePort(a.read, tableConfig);
        Commit();
        PutAgainForAWithdrawal();
        if (poll.saidOutOfStep)
            Say("MVB reply stream in step again");
        poll.saidOutOfStep = poll.saidTimeout = poll.saidConfigWrong = false;
        poll.mismatches = 0;
        return;
    }
    // Read from a device without the display's configuration: not taken.
    Forget();
    if (!portOwn && ++poll.mismatches >= kMismatchesBeforeConfiguring) {
        EnterConfiguring(kLostConfiguration);
        return;
    }
    if (!deviceOwn) {  // a proof reads it again, and mends it
        const int mismatches = poll.mismatches;
        EnterProving(false);
        poll.mismatches = mismatches;
    }
}

void HandleProof()
{
    if (!cch_quiet(bus_id, kQuietLookUs)) {
        OutOfStep();
        return;
    }
    if (poll.configure) {  // the configuration job goes on where it stopped
        poll.link = MvbLink::Configuring;
        return;
    }
    // The device configuration ahead of the echo. The same configuration
    // not the display's in two proofs one after the other (one is read
    // again: a byte of it may have been lost or changed on the line), the
    // display's goes out. A proof whose reply lacks it (its command's byte
    // lost) is sent again, twice at most; then the reads' own check tells.
    const bool known = poll.windowFill == kProofBytes;
    const unsigned short device = Word(poll.window);
    if (!known && ++poll.configUnread <= 2)
        return;  // still proving: another proof
    poll.configUnread = 0;
    if (!known || mvb_device_config_is_own(device)) {
        if (poll.outOfStepUnsaid)
            SayOutOfStep();
        poll.configSuspect = false;
    } else if (!poll.configSuspect || poll.suspectConfig != device) {
        poll.configSuspect = true;
        poll.suspectConfig = device;
        return;  // still proving: another proof
    } else {
        poll.configSuspect = false;
        poll.outOfStepUnsaid = false;
        MendDeviceConfig(device);
    }
    poll.link = MvbLink::InStep;  // the put of port 301 goes out next
    poll.putDone = false;
}

void HandleReadBack(const Awaited& a)
{
    if (!EndsWithOwnConfig(a)) {
        ReadEndedWrong();
        return;
    }
    unsigned char status = 0;
    unsigned short held[mue_pd_full_port_size_max / 2] = {};
    unsigned short freshness = 0;
    mue_pd_full_take_port_data(p_bus_ctrl, 0, mue_pd_full_port_size_max, &status, held, &freshness);
    if (std::memcmp(held, poll.put, sizeof held) == 0) {
        poll.readBackMisses = 0;
    } else if (poll.readBackMisses++ == 0) {
        // Not what was put: a reply out of step, or a put the device did
        // not take as sent. Once a proof has shown the stream in step,
        // port 301 is put again at once.
        OutOfStep();
    }
    // Unlike the put again, right after a proof: the device does not keep
    // what it is given, and the seal tells whether it lost its
    // configuration; the poll reads on.
}

void HandlePortData(const Awaited& a, long long cameAt)
{
    if (!EndsWithOwnConfig(a)) {
        ReadEndedWrong();
        return;
    }
    if (a.tick == poll.tick) {
        Average(poll.readCostMs16, a.sentAt, cameAt);
        const long cost16 = Average(poll.pollCostMs16, a.begunAt, cameAt);
        poll.worstCostMs16 = std::max(poll.worstCostMs16, cost16);
        poll.quickestCostMs16 = poll.quickestCostMs16 ? std::min(poll.quickestCostMs16, cost16) : cost16;
    }
    if (a.read == mvb_poll_next_read) {  // the list's read, not one read on its own
        mvb_poll_next_read = ListRead(a.read + 1);
        poll.roundDone = poll.roundDone || mvb_poll_next_read <= a.read;
    }
    const MvbPort& entry = mvb_poll_ports[a.read];
    if (poll.stagedCount == 0)
        poll.stagedSince = a.tick;
    Staged& staged = poll.staged[poll.stagedCount++];
    staged.read = a.read;
    staged.tick = a.tick;
    staged.seq = a.seq;
    staged.extra = a.extra;
    mvb_status = mue_pd_full_take_port_data(p_bus_ctrl, 0, static_cast<unsigned char>(entry.size), &pd_port_status,
                                            staged.words, &pd_port_freshness);
    mvb_error = mvb_status ? 1 : 0;
    // A status byte without a sink bit: no data of the bus in the port (or a
    // byte nobody asked for in the status byte's place): nothing is taken.
    staged.data = (pd_port_status & mue_pd_full_port_status_sink_mask) != 0;
}

// A configuration read back during the configuration job: as sent, the job
// goes on; otherwise (a byte lost on the way, or the stream out of step)
// the stream is proven after the clean-up and the same step is sent again.
void HandleJobReadBack(bool asSent)
{
    if (!asSent) {
        EnterProving(true);
        return;
    }
    if (poll.step == Step::OwnConfig) {
        poll.step = Step::SecondList;
        poll.cursor = 0;
    } else {
        ++poll.cursor;
    }
}

void Handle()
{
    const Awaited a = poll.awaited;
    poll.awaited = Awaited();
    const long long cameAt = Now();
    mue_acc_rx_set(p_bus_ctrl, a.bytes, static_cast<unsigned short>(std::min(a.length, unsigned(mue_acc_frame_size))));
    switch (a.kind) {
    case Awaited::PortData:
        HandlePortData(a, cameAt);
        break;
    case Awaited::ReadBack:
        HandleReadBack(a);
        break;
    case Awaited::Seal:
        HandleSeal(a, cameAt);
        break;
    case Awaited::Proof:
        HandleProof();
        break;
    case Awaited::DeviceCheck:
        mue_sv_take_device_config(p_bus_ctrl, &sv_device_config_get);
        poll.step = mue_app_judge_check() == mue_status_ok ? Step::Reset : Step::OwnConfig;
        poll.cursor = 0;
        break;
    case Awaited::PortConfig:
        HandleJobReadBack(Word(a.bytes) == a.expect);
        break;
    case Awaited::OwnConfig:
        HandleJobReadBack(mvb_device_config_is_own(Word(a.bytes)));
        break;
    case Awaited::None:
        break;
    }
}

// How the link stands when the start-up is done.
void Start()
{
    poll = Poll();
    poll.nonce = static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(::getpid()) << 16) ^ 0x9E3779B9u;
    if (poll.nonce == 0)
        poll.nonce = 1;
    poll.started = true;
    // The ports read every third poll take their turns in three groups, so
    // that a poll reads two or three of them, not all seven every third.
    for (int i = 0; i < mvb_often_read_count; ++i)
        poll.oftenDueTick[i] = static_cast<unsigned long>(i % mvb_often_reads[i].everyPolls);
    mvb_poll_next_read = ListRead(mvb_poll_next_read);
    poll.sealedCursor = mvb_poll_next_read;
    poll.wasOpen = cch_link_open(bus_id);
    if (!poll.wasOpen)
        LinkDown();
    else if (mvb_configuration_unproven)
        EnterConfiguring(kUnprovenAtStart);
    else
        EnterProving(false);
}

}  // namespace

MvbLink mvb_poll_link()
{
    return poll.link;
}

void mvb_poll_reset()
{
    poll = Poll();  // nothing of an earlier run: not started, no link yet
    mvb_poll_next_read = ListRead(0);
}

void read_mvb_vars()
{
    if (!poll.started)
        Start();
    ++poll.tick;
    poll.tickStart = Now();
    poll.dropped = 0;
    poll.tookBytes = false;
    poll.roundDone = false;
    poll.lastWorstCostMs16 = poll.worstCostMs16;
    poll.worstCostMs16 = 0;
    poll.lastQuickestCostMs16 = poll.quickestCostMs16;
    poll.quickestCostMs16 = 0;
    // Port 301 is put once a poll; a poll that follows one in which no read
    // went out after the put (a device slower than a poll) reads on instead.
    if (poll.readSincePut || poll.withdrawalPut)
        poll.putDone = false;
    poll.withdrawalPut = false;
    cch_budget_start(mvb_poll_budget_ms);
    if (poll.link == MvbLink::Closed || poll.link == MvbLink::Resting)
        TryAgain();
    // A reply owed from the last poll is taken, or given up, before anything
    // is sent.
    for (;;) {
        if (poll.awaited.kind != Awaited::None) {
            const Reply reply = Received();
            if (reply == Reply::Owed)
                break;
            if (reply == Reply::Came)
                Handle();
            continue;
        }
        if (!SendNext())
            break;
    }
    cch_budget_end();
}
