// The bus side of the 100 ms poll: port 301 out and read back, the sinks
// read as far as the poll's budget goes, and port data taken only from a
// reply stream seen in step (see PortTable.h).
#include "PortTable.h"

#include "MueAccess.h"
#include "MueChannel.h"
#include "MueCommands.h"
#include "MvbApp.h"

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
// The echo of two fresh port addresses: a proof's reply, and the end of a
// seal's.
const unsigned kProofBytes = 4;
// A seal's reply: port 301's configuration word, then the echo.
const unsigned kSealBytes = mue_pd_full_size_rx_get_port_config + kProofBytes;
// Seals proven in step whose port 301 configuration is gone, one after the
// other, before the device is configured again.
const int kMismatchesBeforeConfiguring = 2;
// The look for bytes nobody asked for after a proof's or a seal's reply.
const long kQuietLookUs = 2 * mvb_line_byte_us;

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

long long Now()
{
    return cch_clock_ms();
}

// The reply the poll waits for; one at a time, and nothing else is sent
// while it is owed.
struct Awaited {
    enum Kind { None, PortData, ReadBack, Seal, DeviceCheck, Proof } kind = None;
    int read = 0;  // PortData: the index into mvb_poll_ports
    unsigned char bytes[mue_pd_full_size_rx_get_port_data] = {};
    unsigned length = 0, got = 0;
    long long sentAt = 0;
    unsigned long tick = 0;  // the poll that sent it
};

// A port's data read since the last seal, not yet in its buffer.
struct Staged {
    int read;
    unsigned short words[mue_pd_full_port_size_max / 2];
};

// The start-up configuration, step by step.
enum class Step { Begin, Reset, FirstList, OwnConfig, SecondList, Done };

struct Poll {
    bool started = false;
    MvbLink link = MvbLink::Closed;
    Awaited awaited;
    Staged staged[mvb_poll_read_count];
    int stagedCount = 0;
    unsigned long tick = 0, stagedSince = 0;  // the poll that asked for the oldest of them
    bool roundDone = false;                    // the list was read whole in this poll
    bool putDone = false;                      // port 301 put (and read back) since the poll or proof began
    bool readSincePut = false;                 // a read or seal went out since that put
    unsigned short put[mue_pd_full_port_size_max / 2] = {};  // the words of that put
    int readBackMisses = 0;                    // read-backs of port 301 unlike the put, one after the other
    long long tickStart = 0;
    unsigned dropped = 0;                      // bytes dropped in this poll
    bool tookBytes = false;                    // the device took a command, or sent a byte, in this poll
    long long retryAt = 0;                     // Closed, Resting: the next try
    bool configure = false;                    // the device needs the start-up configuration
    // The proof or seal on its way: the echo its reply ends with; the last
    // bytes received.
    unsigned char proof[kProofBytes] = {};
    unsigned char window[kProofBytes] = {};
    unsigned windowFill = 0;
    unsigned short proofPorts[2] = {};
    bool cleanUpFirst = false;                 // the next proof follows a reply given up
    int mismatches = 0;
    unsigned nonce = 0;
    bool wasOpen = false;                      // a link was open before
    // The configuration job.
    Step step = Step::Begin;
    unsigned cursor = 0;
    // Lines said in this episode.
    bool saidOutOfStep = false, saidTimeout = false, saidLinkDown = false;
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

// A port address for a proof or a seal: not one of the display's, not 0,
// not one of the last one's.
unsigned short ProofPort(unsigned short other)
{
    for (;;) {
        const unsigned address = NextNonce() % mue_pd_full_port_number_max;
        if (address != 0 && address != other && address != poll.proofPorts[0] && address != poll.proofPorts[1] &&
            !mvb_is_table_port(address))
            return static_cast<unsigned short>(address);
    }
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
    if (poll.saidOutOfStep)
        return;
    Say("MVB reply stream out of step: port data held until the device answers in step");
    poll.saidOutOfStep = true;
}

void Forget()
{
    poll.awaited = Awaited();
    poll.stagedCount = 0;
}

// A proof is sent next; after a reply given up, the clean-up first (the
// device's command parser back at a frame start).
void EnterProving(bool cleanUpFirst)
{
    Forget();
    poll.link = MvbLink::Proving;
    poll.cleanUpFirst = poll.cleanUpFirst || cleanUpFirst;
    poll.putDone = false;
}

void OutOfStep(bool cleanUpFirst = false)
{
    if (poll.link == MvbLink::InStep)
        SayOutOfStep();
    EnterProving(cleanUpFirst);
}

void EnterConfiguring()
{
    Forget();
    poll.link = MvbLink::Configuring;
    poll.configure = true;
    poll.step = Step::Begin;
    poll.cursor = 0;
    poll.mismatches = 0;
    poll.readBackMisses = 0;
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

// A link just opened, or opened again: the whole start-up configuration.
void LinkUp()
{
    Say(poll.wasOpen ? "MVB link open again: device configured again" : "MVB link open: device configured");
    poll.wasOpen = true;
    poll.saidLinkDown = false;
    EnterConfiguring();
}

// A seal proven in step with port 301 configured: the data it seals are taken.
void InStepAgain()
{
    if (poll.saidOutOfStep)
        Say("MVB reply stream in step again");
    poll.saidOutOfStep = poll.saidTimeout = false;
    poll.mismatches = 0;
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
        EnterConfiguring();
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
    const unsigned char proof[kProofBytes] = {static_cast<unsigned char>(first >> 8),
                                              static_cast<unsigned char>(first & 0xFF),
                                              static_cast<unsigned char>(second >> 8),
                                              static_cast<unsigned char>(second & 0xFF)};
    std::memcpy(poll.proof, proof, sizeof proof);
    poll.windowFill = 0;
    return st;
}

bool SendProof()
{
    if (poll.cleanUpFirst)
        mue_acc_clean_up(p_bus_ctrl);
    poll.cleanUpFirst = false;
    if (!Sent(SendEcho()))
        return false;
    Await(Awaited::Proof, kProofBytes);
    return true;
}

// The seal of the data read since the last one: port 301's configuration
// read back, then the echo. They reach their buffers only when its reply
// is exactly where it belongs and no byte follows it.
bool SendSeal()
{
    int st = mue_pd_full_send_get_port_config(p_bus_ctrl, mvb_source_port);
    if (!st) st = SendEcho();
    if (!Sent(st))
        return false;
    poll.readSincePut = true;
    Await(Awaited::Seal, kSealBytes);
    return true;
}

bool SendRead()
{
    const MvbPort& entry = mvb_poll_ports[mvb_poll_next_read];
    if (!Sent(mue_pd_full_send_get_port_data(p_bus_ctrl, entry.port)))
        return false;
    poll.readSincePut = true;
    Await(Awaited::PortData, mue_pd_full_size_rx_get_port_data, mvb_poll_next_read);
    return true;
}

// Port 301 goes out first in every poll in step (and after every proof),
// once no reply is owed, and is read back at once: what the device holds is
// compared with what was put.
bool PutSourcePort()
{
    std::memcpy(poll.put, DDU_301, sizeof poll.put);
    if (!Sent(mvb_write_port(mvb_source_port, sizeof poll.put, poll.put)))
        return false;
    poll.putDone = true;
    poll.readSincePut = false;
    if (!Sent(mue_pd_full_send_get_port_data(p_bus_ctrl, mvb_source_port)))
        return false;
    Await(Awaited::ReadBack, mue_pd_full_size_rx_get_port_data);
    return true;
}

// The configuration job's next commands, as far as the budget goes; true
// when a reply is now awaited or the job is done.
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
        case Step::SecondList: {
            if (poll.cursor == static_cast<unsigned>(mvb_config_port_count)) {
                poll.step = poll.step == Step::FirstList ? Step::OwnConfig : Step::Done;
                break;
            }
            // A port the device refuses does not stop the list; a device that
            // takes no bytes does. Port 301 gets DDU_301 as it stands.
            const int st = mvb_init_table_port(mvb_config_ports[poll.cursor]);
            if (st == mue_status_tx_timeout || st == mue_status_no_access) {
                Sent(st);
                return false;
            }
            ++poll.cursor;
            break;
        }
        case Step::OwnConfig:
            if (!Sent(mue_app_put_own_config()))
                return false;
            poll.step = Step::SecondList;
            poll.cursor = 0;
            break;
        case Step::Done:
            poll.configure = false;
            EnterProving(false);
            return true;
        }
    }
    return false;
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
    if (!poll.putDone)
        return PutSourcePort();
    // Data asked for in an earlier poll are sealed before more are read; once
    // the budget is spent or the list is read whole, what this poll read is
    // sealed (its reply may come with the next poll).
    const bool sealNow = poll.stagedCount > 0 && (poll.stagedSince < poll.tick || cch_budget_spent() ||
                                                  poll.roundDone || poll.stagedCount == mvb_poll_read_count);
    if (sealNow)
        return SendSeal();
    if (cch_budget_spent() || poll.roundDone)
        return false;
    return SendRead();
}

// --- receiving ---

// The proof's bytes as they come: every byte before its reply is dropped.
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
        if (poll.windowFill == kProofBytes && std::memcmp(poll.window, poll.proof, kProofBytes) == 0)
            return true;
    }
    return false;
}

enum class Reply { Came, Owed, GivenUp };

// The awaited reply: come whole; still owed (the poll ends); or given up
// after mvb_reply_give_up_ms, so the poll goes on with the clean-up and a
// proof (or, for the device check, with the configuration).
Reply Received()
{
    Awaited& a = poll.awaited;
    const long long giveUpAt = a.sentAt + mvb_reply_give_up_ms;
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
    if (a.kind == Awaited::Proof)
        SayOutOfStep();
    OutOfStep(true);
    return Reply::GivenUp;
}

void Commit()
{
    for (int i = 0; i < poll.stagedCount; ++i) {
        const MvbPort& entry = mvb_poll_ports[poll.staged[i].read];
        std::memcpy(entry.buffer, poll.staged[i].words, entry.size);
    }
    poll.stagedCount = 0;
}

// The seal's reply: the echo where it belongs, and nothing after it.
bool SealInStep(const Awaited& a)
{
    return std::memcmp(a.bytes + mue_pd_full_size_rx_get_port_config, poll.proof, kProofBytes) == 0 &&
           cch_quiet(bus_id, kQuietLookUs);
}

void Handle()
{
    const Awaited a = poll.awaited;
    poll.awaited = Awaited();
    mue_acc_rx_set(p_bus_ctrl, a.bytes, static_cast<unsigned short>(a.length));
    switch (a.kind) {
    case Awaited::PortData: {
        const MvbPort& entry = mvb_poll_ports[a.read];
        if (poll.stagedCount == 0)
            poll.stagedSince = a.tick;
        Staged& staged = poll.staged[poll.stagedCount++];
        staged.read = a.read;
        mvb_status = mue_pd_full_take_port_data(p_bus_ctrl, 0, static_cast<unsigned char>(entry.size), &pd_port_status,
                                                staged.words, &pd_port_freshness);
        mvb_error = mvb_status ? 1 : 0;
        mvb_poll_next_read = (a.read + 1) % mvb_poll_read_count;
        poll.roundDone = mvb_poll_next_read == 0;
        break;
    }
    case Awaited::ReadBack: {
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
        break;
    }
    case Awaited::Seal: {
        if (!SealInStep(a)) {
            OutOfStep();  // out of step, not a lost configuration
            break;
        }
        const unsigned short config = static_cast<unsigned short>(a.bytes[0] << 8 | a.bytes[1]);
        if (config == mvb_port_config_word({mvb_source_port, nullptr, sizeof DDU_301})) {
            Commit();
            InStepAgain();
        } else if (++poll.mismatches >= kMismatchesBeforeConfiguring) {
            Say("MVB device lost its configuration: configured again");
            EnterConfiguring();
        } else {
            poll.stagedCount = 0;  // read from a device without its configuration
        }
        break;
    }
    case Awaited::Proof:
        if (cch_quiet(bus_id, kQuietLookUs)) {
            poll.link = MvbLink::InStep;  // the put of port 301 goes out next
            poll.putDone = false;
        } else {
            OutOfStep();
        }
        break;
    case Awaited::DeviceCheck:
        mue_sv_take_device_config(p_bus_ctrl, &sv_device_config_get);
        poll.step = mue_app_judge_check() == mue_status_ok ? Step::Reset : Step::OwnConfig;
        poll.cursor = 0;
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
    poll.wasOpen = cch_link_open(bus_id);
    if (!poll.wasOpen)
        LinkDown();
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
    poll.started = false;
    mvb_poll_next_read = 0;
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
    // Port 301 is put once a poll; a poll that follows one in which no read
    // went out after the put (a device slower than a poll) reads on instead.
    if (poll.readSincePut)
        poll.putDone = false;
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
