// Character channel: waits on the status register that sleep between looks,
// commands in one burst on the data register, replies byte by byte.
#include "MueChannel.h"

#include "RegisterAccess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

long long MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

time_t cch_time_start = 0;
time_t (*cch_clock)(time_t*) = &time;
long long (*cch_clock_ms)() = &MonotonicMs;

namespace {

const unsigned long kTimeoutSeconds = 3;
const unsigned short kCleanUpBytes = 35;
const int kNoAccess = 2;
const int kTxTimeout = 6;
const int kRxTimeout = 8;

// Between two looks at the status register a wait sleeps (or polls the
// link), first briefly, a device answers within microseconds, then longer.
const long kFirstPauseUs = 20;
const long kLongestPauseUs = 1000;
// The next byte of a reply on the device's line comes a byte time after the
// last one: the first look after a little less than that.
const long kByteGapPauseUs = cch_line_byte_us * 4 / 5;

// True while a register backend is open: a failed mue_cch_init leaves none,
// and then no transfer touches a register.
bool ChannelOpen()
{
    return reg_is_open();
}

bool budgetRunning = false;
long long budgetEnd = 0;

bool BudgetSpent()
{
    return budgetRunning && cch_clock_ms() >= budgetEnd;
}

// Waits until ready() holds, by the time-out rule (and the budget); its last
// look comes after the rule has expired, so a device that becomes ready just
// then is still served. Between looks the link sleeps or polls; a link that
// is gone ends the wait at once, as a time-out.
template <typename Ready>
bool WaitFor(unsigned char bus_id, unsigned char mask, Ready ready)
{
    cch_timeout_start(bus_id);
    long pause = kFirstPauseUs;
    while (!ready()) {
        if (cch_timeout_expired(bus_id))
            return ready();
        if (!reg_wait(mask, pause)) {
            cch_print_timeout_line();
            return false;
        }
        pause = std::min(2 * pause, kLongestPauseUs);
    }
    return true;
}

}  // namespace

unsigned char inb(unsigned short port)
{
    return reg_in(port);
}

void outb(unsigned char value, unsigned short port)
{
    reg_out(value, port);
}

int mue_cch_init(unsigned char)
{
    return reg_open() == 0 ? 0 : kNoAccess;
}

int mue_cch_close(unsigned char)
{
    return 0;
}

int mue_cch_clean_up(unsigned char bus_id)
{
    if (!ChannelOpen())
        return kNoAccess;
    const unsigned char zeros[kCleanUpBytes] = {};
    cch_put_data8(bus_id, kCleanUpBytes, zeros);
    return 0;
}

int mue_cch_transmit(unsigned char bus_id, unsigned char count, const unsigned char* bytes)
{
    if (!ChannelOpen())
        return kNoAccess;
    if (count == 0)
        return 0;
    if (!WaitFor(bus_id, cch_reg_stat_txready, [&] { return cch_reg_stat_ready(bus_id, cch_reg_stat_txready); }))
        return kTxTimeout;
    cch_put_data8(bus_id, count, bytes);
    return 0;
}

int mue_cch_receive(unsigned char bus_id, unsigned char count, unsigned char* bytes)
{
    if (!ChannelOpen())
        return kNoAccess;
    if (count == 0)
        return 0;
    for (unsigned char taken = 0; taken < count; ++taken) {
        if (!WaitFor(bus_id, cch_reg_stat_rxready, [&] { return cch_reg_stat_ready(bus_id, cch_reg_stat_rxready); }))
            return kRxTimeout;
        cch_get_data8(bus_id, 1, bytes + taken);
    }
    return 0;
}

unsigned cch_take_ready(unsigned char bus_id, unsigned count, unsigned char* bytes, bool wait)
{
    if (!ChannelOpen())
        return 0;
    unsigned taken = 0;
    long pause = kFirstPauseUs;
    const bool budget = budgetRunning;
    if (wait && !budget)
        cch_timeout_start(bus_id);
    while (taken < count) {
        if (cch_reg_stat_ready(bus_id, cch_reg_stat_rxready)) {
            cch_get_data8(bus_id, 1, bytes + taken++);
            pause = kFirstPauseUs;
            continue;
        }
        if (!wait || BudgetSpent() || (!budget && cch_timeout_expired(bus_id)) || !reg_wait(cch_reg_stat_rxready, pause))
            break;
        pause = std::min(2 * pause, kLongestPauseUs);
    }
    return taken;
}

unsigned cch_take_until(unsigned char bus_id, unsigned count, unsigned char* bytes, long long untilMs)
{
    if (!ChannelOpen())
        return 0;
    unsigned taken = 0;
    long pause = kByteGapPauseUs;
    while (taken < count) {
        if (cch_reg_stat_ready(bus_id, cch_reg_stat_rxready)) {
            cch_get_data8(bus_id, 1, bytes + taken++);
            pause = kByteGapPauseUs;
            continue;
        }
        if (BudgetSpent() || cch_clock_ms() >= untilMs || !reg_wait(cch_reg_stat_rxready, pause))
            break;
        pause = pause == kByteGapPauseUs ? kFirstPauseUs : std::min(2 * pause, kLongestPauseUs);
    }
    return taken;
}

bool cch_byte_waiting(unsigned char bus_id)
{
    return ChannelOpen() && cch_reg_stat_ready(bus_id, cch_reg_stat_rxready);
}

bool cch_quiet(unsigned char bus_id, long microseconds)
{
    if (!ChannelOpen())
        return true;
    if (cch_reg_stat_ready(bus_id, cch_reg_stat_rxready))
        return false;
    reg_wait(cch_reg_stat_rxready, microseconds);
    return !cch_reg_stat_ready(bus_id, cch_reg_stat_rxready);
}

bool cch_reopen_lost(unsigned char)
{
    return reg_reopen_lost();
}

bool cch_link_lost(unsigned char)
{
    return reg_link_lost();
}

bool cch_link_open(unsigned char)
{
    return ChannelOpen();
}

void cch_put_data8(unsigned char, unsigned short count, const unsigned char* bytes)
{
    for (unsigned short i = 0; i < count; ++i)
        outb(bytes[i], cch_reg_data);
}

void cch_get_data8(unsigned char, unsigned short count, unsigned char* bytes)
{
    for (unsigned short i = 0; i < count; ++i)
        bytes[i] = inb(cch_reg_data);
}

bool cch_reg_stat_ready(unsigned char, unsigned char mask)
{
    return (inb(cch_reg_stat) & mask) == mask;
}

void cch_timeout_start(unsigned char)
{
    cch_time_start = cch_clock(nullptr);
}

bool cch_timeout_expired(unsigned char)
{
    const unsigned long elapsed = static_cast<unsigned long>(cch_clock(nullptr) - cch_time_start);
    if (elapsed > kTimeoutSeconds) {
        cch_print_timeout_line();
        return true;
    }
    return BudgetSpent();
}

void cch_print_timeout_line()
{
    std::printf("\r\n##################################### TIMEOUT ###############################\r\n");
    std::fflush(stdout);
}

void cch_budget_start(long milliseconds)
{
    budgetRunning = true;
    budgetEnd = cch_clock_ms() + milliseconds;
}

void cch_budget_end()
{
    budgetRunning = false;
}

bool cch_budget_spent()
{
    return BudgetSpent();
}
