// The display's MVB process-data ports: configuration of all 120 ports on the
// interface device and the 100 ms poll that moves the port buffers.
#ifndef CABDISPLAY_BUS_PORTTABLE_H
#define CABDISPLAY_BUS_PORTTABLE_H

#include "PortBuffers.h"

// One entry of the port table: port address, its buffer (null for the
// ports that are configured and never read) and its size in bytes.
struct MvbPort {
    unsigned short port;
    unsigned short* buffer;
    unsigned short size;
};

const unsigned short mvb_source_port = 301;
const int mvb_config_port_count = 120;
const int mvb_poll_read_count = 107;
extern const MvbPort mvb_config_ports[mvb_config_port_count];  // configuration order
// True for a port address of the table (one the display configures).
bool mvb_is_table_port(unsigned address);
extern const MvbPort mvb_poll_ports[mvb_poll_read_count];      // reads of a poll, in order

// Configuration word of a table entry: source bit for 301, size code, address.
unsigned short mvb_port_config_word(const MvbPort& entry);

// Configures the 120 ports in configuration order (source 301, 119 sinks).
void MVB_Init_list();

// One poll (every 100 ms): the bus side (read_mvb_vars), then the keypad line.
void FetchMVBData();

// The bus side of a poll takes port data only from a reply stream it has
// seen in step. Whatever the device does, one poll holds the caller for
// mvb_poll_budget_ms at most (and the few commands under way then):
// - In step, a poll writes port 301 first, then reads the sinks in poll
//   order from where the last poll stopped, as far as the budget goes, and
//   ends with a check: the configuration word of port 301 read back. The
//   data read since the last check reach their buffers only when the
//   check's reply is right where it should be; a reply still on its way
//   when the budget is spent is taken by the next poll, which writes port
//   301 first.
// - Out of step, after anything that can leave the stream so (a reply given
//   up after mvb_reply_give_up_ms, bytes nobody asked for, a check reply that
//   is not the check's, a link opened or opened again), each buffer keeps
//   its last data; port 301 still goes out every poll; the poll sends a
//   proof (port configurations put and read back for two port addresses the
//   display does not use, new ones each time) and drops every byte until
//   that proof's reply comes, however late; then the check; then it reads
//   again. A proof not answered within mvb_poll_retry_seconds is sent anew.
// - A device whose check answer says it has lost its configuration (twice),
//   and every link opened again, gets the whole start-up configuration,
//   spread over as many polls as it takes.
// - A device that takes no bytes, and a link that is gone or was never
//   opened, are left alone and tried again every mvb_poll_retry_seconds.
// Each change is said in one line.
const long mvb_poll_retry_seconds = 5;
const long mvb_poll_budget_ms = 50;
const long mvb_reply_give_up_ms = 3000;
extern int mvb_poll_next_read;  // the read (index into mvb_poll_ports) the poll goes on with

// Where the bus link stands, as the poll sees it.
enum class MvbLink {
    Closed,       // no link: opened again every retry interval
    Configuring,  // the start-up configuration going out
    Proving,      // out of step: a proof on its way
    InStep,       // reading
    Resting,      // the device took no bytes: left alone until the retry
};
MvbLink mvb_poll_link();
// Tests: the poll as at program start (the link as the start-up left it).
void mvb_poll_reset();

void readMVBData();
// The bus side of one poll.
void read_mvb_vars();
// mvb_read_port, then every word of the buffer has its bytes exchanged.
void mvb_read_port_swap(unsigned short port, int size, unsigned short* buffer);

#endif
