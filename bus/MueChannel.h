// Character channel to the MVB interface device: bytes through the data
// register, readiness from the status register, waits bounded by a time-out.
//
// A reply is taken byte by byte, each byte only once the status marks it
// ready, so a reply that stops half way is never filled with bytes that did
// not come. The channel keeps no count of replies given up: whoever needs
// the stream in step again proves it (see the bus poll). A wait never spins:
// between two looks at the status register it sleeps, or polls the link's
// descriptor.
#ifndef CABDISPLAY_BUS_MUECHANNEL_H
#define CABDISPLAY_BUS_MUECHANNEL_H

#include <ctime>

const unsigned short cch_reg_data = 0x4F8;        // data register: one byte per access
const unsigned short cch_reg_stat = 0x4FD;        // status register, read only
const unsigned char cch_reg_stat_txready = 0x60;  // device takes bytes: bits 5 and 6
const unsigned char cch_reg_stat_rxready = 0x01;  // reply bytes waiting: bit 0
// One byte of the device's line (115200 baud, 10 bits a byte): the bytes of
// a reply come about this far apart.
const long cch_line_byte_us = 87;

// Wall-clock second at which the current wait began.
extern time_t cch_time_start;
// The clock of the time-out rule; the C library's time unless a test replaces it.
extern time_t (*cch_clock)(time_t*);

// A budget over several transfers (the bus poll's): while one runs, a wait
// also ends once the budget is spent (without the time-out line), so a
// device that answers late cannot hold the caller for more than the
// budget. Kept on a monotonic millisecond clock, which tests may replace.
extern long long (*cch_clock_ms)();
void cch_budget_start(long milliseconds);
void cch_budget_end();
// True while a budget runs and its time is spent.
bool cch_budget_spent();

// The time-out line, as a failed wait prints it.
void cch_print_timeout_line();

// Reply bytes that are ready now, taken one by one into bytes (at most
// count); with wait, the channel also waits for more until the budget is
// spent (or, without a budget, one time-out). Returns the number taken.
unsigned cch_take_ready(unsigned char bus_id, unsigned count, unsigned char* bytes, bool wait);
// The same, waiting for more until the millisecond untilMs of cch_clock_ms
// or until the budget is spent, whichever comes first. Having taken a byte
// (or sent the command) it looks again a little less than a line's byte
// time later, then at shorter intervals.
unsigned cch_take_until(unsigned char bus_id, unsigned count, unsigned char* bytes, long long untilMs);
// A reply byte is waiting (one look at the status register).
bool cch_byte_waiting(unsigned char bus_id);
// The look for bytes nobody asked for after a reply: true when no reply
// byte is waiting now, nor after one wait of about `microseconds` (a link
// that wakes as soon as a byte comes may wait longer when none does).
bool cch_quiet(unsigned char bus_id, long microseconds);

// A link that was lost is opened again; true when it was.
bool cch_reopen_lost(unsigned char bus_id);
// True while the link is gone.
bool cch_link_lost(unsigned char bus_id);
// True once a link was opened (by mue_cch_init), lost or not.
bool cch_link_open(unsigned char bus_id);

// Raises the I/O access (register backend) ; 0, or 2 when refused. Until it
// has succeeded every transfer returns 2 without touching a register.
int mue_cch_init(unsigned char bus_id);
int mue_cch_close(unsigned char bus_id);
// 35 zero bytes to the data register, without any ready test.
int mue_cch_clean_up(unsigned char bus_id);
// 0, 6 (device not ready to take bytes) or 2 (no access).
int mue_cch_transmit(unsigned char bus_id, unsigned char count, const unsigned char* bytes);
// 0, 8 (a reply byte did not become ready) or 2 (no access). The bytes are
// taken one by one as each is marked ready; on a time-out the bytes taken
// so far are not the caller's.
int mue_cch_receive(unsigned char bus_id, unsigned char count, unsigned char* bytes);

// Support functions.
unsigned char inb(unsigned short port);
void outb(unsigned char value, unsigned short port);
void cch_put_data8(unsigned char bus_id, unsigned short count, const unsigned char* bytes);
void cch_get_data8(unsigned char bus_id, unsigned short count, unsigned char* bytes);
bool cch_reg_stat_ready(unsigned char bus_id, unsigned char mask);
void cch_timeout_start(unsigned char bus_id);
bool cch_timeout_expired(unsigned char bus_id);

#endif
