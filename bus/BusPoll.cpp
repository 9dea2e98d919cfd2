// The bus side of the 100 ms poll: port 301 out, the sinks read as far as
// the poll's budget goes, and port data taken only from a reply stream seen
// in step (see PortTable.h).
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
const unsigned kProofBytes = 4;
// Check answers that say "configuration lost", each after its own proof,
// before the device is configured again.
const int kMismatchesBeforeConfiguring = 2;

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

long long Now()
{
    return cch_clock_ms();
}

// The reply the poll waits for; one at a time.
struct Awaited {
    enum Kind { None, PortData, Check, DeviceCheck, Proof } kind = None;
    int read = 0;  // PortData: the index into mvb_poll_ports
    unsigned char bytes[mue_pd_full_size_rx_get_port_data] = {};
    unsigned length = 0, got = 0;
    long long sentAt = 0;
    unsigned long tick = 0;  // the poll that sent it
};

// A port's data read since the last check, not yet in its buffer.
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
    long long tickStart = 0;
    unsigned dropped = 0;                      // bytes dropped in this poll
    bool tookBytes = false;                    // the device took a command in this poll
    long long retryAt = 0;                     // Closed, Resting: the next try
    bool configure = false;                    // the device needs the start-up configuration
    // The proof: the bytes its reply is, the last bytes received.
    unsigned char proof[kProofBytes] = {};
    unsigned char window[kProofBytes] = {};
    unsigned windowFill = 0;
    unsigned short proofPorts[2] = {};
    bool cleanUpFirst = false;                 // the next proof follows one not answered
    int mismatches = 0;
    unsigned nonce = 0;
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

// A port address for a proof: not one of the display's, not 0, not one of
// the last proof's.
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

void EnterProving(bool cleanUpFirst)
{
    Forget();
    poll.link = MvbLink::Proving;
    poll.cleanUpFirst = cleanUpFirst;
}

void OutOfStep()
{
    if (poll.link == MvbLink::InStep)
        SayOutOfStep();
    EnterProving(false);
}

void EnterConfiguring()
{
    Forget();
    poll.link = MvbLink::Configuring;
    poll.configure = true;
    poll.step = Step::Begin;
    poll.cursor = 0;
    poll.mismatches = 0;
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
    Say("MVB link open again: device configured again");
    poll.saidLinkDown = false;
    EnterConfiguring();
}

void InStepAgain()
{
    if (poll.saidOutOfStep)
        Say("MVB reply stream in step again");
    poll.saidOutOfStep = poll.saidTimeout = false;
    poll.mismatches = 0;
    poll.link = MvbLink::InStep;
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
// in a poll in which it took some, the budget ended the wait and the poll
// ends there (what was not sent goes out with the next); in a poll in which
// it took none, the bus rests.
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

bool SendProof()
{
    if (poll.cleanUpFirst)
        mue_acc_clean_up(p_bus_ctrl);
    poll.cleanUpFirst = true;  // the next proof of this episode follows one not answered
    const unsigned short first = ProofPort(0);
    const unsigned short second = ProofPort(first);
    poll.proofPorts[0] = first;
    poll.proofPorts[1] = second;
    int st = mue_pd_full_put_port_config(p_bus_ctrl, first);
    if (!st) st = mue_pd_full_send_get_port_config(p_bus_ctrl, first);
    if (!st) st = mue_pd_full_put_port_config(p_bus_ctrl, second);
    if (!st) st = mue_pd_full_send_get_port_config(p_bus_ctrl, second);
    if (!Sent(st))
        return false;
    const unsigned char proof[kProofBytes] = {static_cast<unsigned char>(first >> 8),
                                              static_cast<unsigned char>(first & 0xFF),
                                              static_cast<unsigned char>(second >> 8),
                                              static_cast<unsigned char>(second & 0xFF)};
    std::memcpy(poll.proof, proof, sizeof proof);
    poll.windowFill = 0;
    Await(Awaited::Proof, kProofBytes);
    return true;
}

bool SendCheck()
{
    if (!Sent(mue_pd_full_send_get_port_config(p_bus_ctrl, mvb_source_port)))
        return false;
    Await(Awaited::Check, mue_pd_full_size_rx_get_port_config);
    return true;
}

bool SendRead()
{
    const MvbPort& entry = mvb_poll_ports[mvb_poll_next_read];
    if (!Sent(mue_pd_full_send_get_port_data(p_bus_ctrl, entry.port)))
        return false;
    Await(Awaited::PortData, mue_pd_full_size_rx_get_port_data, mvb_poll_next_read);
    return true;
}

// Port 301 goes out first in every poll: its command has no reply, so it
// cannot put the stream out of step, and a reply still on its way waits.
bool PutSourcePort()
{
    return Sent(mvb_write_port(mvb_source_port, sizeof DDU_301, DDU_301));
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
            // takes no bytes does.
            uspc = mvb_port_config_word(mvb_config_ports[poll.cursor]);
            const int st = mue_app_init_port(p_bus_ctrl, uspc);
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
// send (or cannot send).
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
    // Data asked for in an earlier poll are checked before more are read; once
    // the budget is spent or the list is read whole, what this poll read is
    // checked (its reply may come with the next poll).
    const bool checkNow = poll.stagedCount > 0 && (poll.stagedSince < poll.tick || cch_budget_spent() || poll.roundDone ||
                                                   poll.stagedCount == mvb_poll_read_count);
    if (checkNow)
        return SendCheck();
    if (cch_budget_spent() || poll.roundDone)
        return false;
    return SendRead();
}

// --- receiving ---

// The proof's bytes as they come: every byte before its reply is dropped.
bool ProofCame(bool wait)
{
    while (poll.dropped < kMostDroppedBytes) {
        unsigned char byte = 0;
        if (cch_take_ready(bus_id, 1, &byte, wait) == 0)
            return false;
        ++poll.dropped;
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

// The awaited reply has come whole; false while it is on its way (or was
// given up).
bool Received()
{
    Awaited& a = poll.awaited;
    // A proof sent in an earlier poll is not waited for, only its bytes taken.
    const bool wait = !cch_budget_spent() && (a.kind != Awaited::Proof || a.sentAt >= poll.tickStart);
    if (a.kind == Awaited::Proof) {
        if (ProofCame(wait))
            return true;
    } else {
        a.got += cch_take_ready(bus_id, a.length - a.got, a.bytes + a.got, wait);
        if (a.got == a.length)
            return true;
    }
    if (cch_link_lost(bus_id)) {  // as a wait on a link that is gone says it
        SayTimeout();
        LinkDown();
        return false;
    }
    const long long age = Now() - a.sentAt;
    if (a.kind == Awaited::Proof) {
        if (age >= kRetryMs) {  // sent anew, after the clean-up, by the next poll
            SayOutOfStep();
            poll.awaited = Awaited();
        }
        return false;
    }
    if (age < mvb_reply_give_up_ms)
        return false;
    SayTimeout();
    if (a.kind == Awaited::DeviceCheck) {
        // As at start: the device is configured on without the port reset.
        mue_app_say_check_unanswered(mue_status_rx_timeout);
        poll.awaited = Awaited();
        poll.step = Step::OwnConfig;
        return false;
    }
    OutOfStep();
    return false;
}

void Commit()
{
    for (int i = 0; i < poll.stagedCount; ++i) {
        const MvbPort& entry = mvb_poll_ports[poll.staged[i].read];
        std::memcpy(entry.buffer, poll.staged[i].words, entry.size);
    }
    poll.stagedCount = 0;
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
    case Awaited::Check: {
        unsigned short config = 0;
        mue_pd_full_take_port_config(p_bus_ctrl, &config);
        if (config == mvb_port_config_word({mvb_source_port, nullptr, sizeof DDU_301})) {
            Commit();
            if (poll.link == MvbLink::Proving)
                InStepAgain();
        } else if (poll.link == MvbLink::Proving && ++poll.mismatches >= kMismatchesBeforeConfiguring) {
            Say("MVB device lost its configuration: configured again");
            EnterConfiguring();
        } else {
            OutOfStep();
        }
        break;
    }
    case Awaited::Proof:
        SendCheck();  // the stream is in step at the proof: the check says whether the device kept its configuration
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
    if (!cch_link_open(bus_id))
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
    cch_budget_start(mvb_poll_budget_ms);
    if (poll.link == MvbLink::Closed || poll.link == MvbLink::Resting)
        TryAgain();
    if ((poll.link == MvbLink::Proving || poll.link == MvbLink::InStep) && !PutSourcePort()) {
        cch_budget_end();
        return;
    }
    for (;;) {
        if (poll.awaited.kind != Awaited::None) {
            if (!Received())
                break;
            Handle();
            continue;
        }
        if (!SendNext())
            break;
    }
    cch_budget_end();
}
