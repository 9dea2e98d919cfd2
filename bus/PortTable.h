// The display's MVB process-data ports: configuration of all 120 ports on the
// interface device and the 100 ms poll that moves the port buffers.
#ifndef CABDISPLAY_BUS_PORTTABLE_H
#define CABDISPLAY_BUS_PORTTABLE_H

#include <functional>

#include "MueChannel.h"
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

// The polled ports whose words decide a bit of port 301 (by the decode
// tick): 300 (the wheel diameters, words 2-7, and with them the send bit),
// 1010 and 1510 (word 4 bit 8: the fault acknowledgement goes out in bit
// 7), 1715 and 1215 (word 0 bit 14: inching allowed, bit 0). Each is read
// in every poll in step, so port 301 follows the vehicle within a poll or
// two however long the list takes. Indices into mvb_poll_ports, in poll
// order.
const int mvb_port301_input_count = 5;
extern const int mvb_port301_inputs[mvb_port301_input_count];

// The bits of those ports that decide a bit of port 301: a permission (the
// inching permission, the cab-2 key that lets the fault acknowledgement
// out, the wheel diameters' valid bit), whose set bits let port 301 send
// more, or a group of value words (the wheel diameters). A proven read of
// such a port reaches its buffer only when it lets port 301 send nothing
// more than the buffer does (a withdrawal at once), or when the proven read
// of the port before it brought the same bits; else the buffer keeps its
// words and the port is read again in the next poll. A single read shifted
// by two faults inside its reply never acts on port 301.
struct MvbDecidingField {
    unsigned short port;
    unsigned char firstWord, lastWord;  // the words of the field
    unsigned short mask;                // a permission: its bits (one word); a value group: 0
};
const int mvb_deciding_field_count = 6;
extern const MvbDecidingField mvb_deciding_fields[mvb_deciding_field_count];

// Port 301's inching request (word 0 bit 0) goes out only while the
// vehicle allows inching: port 1215 or 1715, word 0 bit 14, in its buffer.
// The decode tick sets the request from it; what port 301 sends clears it
// again when a withdrawal reached the buffers after that tick (a reply or
// seal of the last poll taken at the start of this one), so it goes out
// with this put, not a poll later.
const unsigned short mvb_inching_request_bit = 0x0001;
const unsigned short mvb_inching_allowed_bit = 0x4000;  // of 1215 and 1715 word 0
bool mvb_inching_allowed();
// The words port 301 sends (its configuration's data and every put):
// DDU_301, the inching request only while it is allowed.
void mvb_port301_words(unsigned short (&words)[16]);

// The ports the poll reads on their own, beside the list (which leaves them
// out), in the order a poll reads them: port 301's other ports (300, 1010,
// 1510) and the main screen's speed, effort, battery and brake-pipe ports of
// either cab (1020, 1520, 1040, 1540) at least every third poll; the
// inching permission (1715, 1215) in every poll, last before the seal.
struct MvbOftenRead {
    int read;        // index into mvb_poll_ports
    int everyPolls;  // read at least this often
};
const int mvb_often_read_count = 9;
extern const MvbOftenRead mvb_often_reads[mvb_often_read_count];
// Which entry of mvb_often_reads an index of mvb_poll_ports is; -1: a port
// of the list.
int mvb_often_read_of(int read);

// Configuration word of a table entry: source bit for 301, size code, address.
unsigned short mvb_port_config_word(const MvbPort& entry);

// Configures the 120 ports in configuration order (source 301, 119 sinks).
// Once the device has passed its check, each port's configuration is read
// back: one that differs (a byte lost on the way) is configured once more
// after the clean-up, and one that still differs, or whose read-back is not
// answered, leaves mvb_configuration_unproven set (no more read-backs
// then), so that the poll configures the device again before it reads.
void MVB_Init_list();
// A configuration just sent at start, read back: one read back otherwise (a
// byte lost on the way) is sent once more after the clean-up (which brings
// the device's command parser back to a frame start) and read back again;
// one that still differs, or is not answered, sets
// mvb_configuration_unproven, and one not answered ends the read-backs.
// The status of the last command.
int mvb_prove_sent(const std::function<int()>& send, const std::function<int(unsigned short&)>& readBack,
                   const std::function<bool(unsigned short)>& asSent);
extern bool mvb_configuration_unproven;
// Set by the device set-up: the device passed its check, so its
// configurations are read back.
extern bool mvb_read_back_configuration;

// One poll (every 100 ms): the bus side (read_mvb_vars), then the keypad line.
void FetchMVBData();

// Configures one table port: its configuration word, then its data: a
// sink's 32 zero bytes, the source port's buffer as it stands (DDU_301, so
// a device configured again while the display runs never sends zeros on
// port 301 in place of its settings). The status of the last command.
int mvb_init_table_port(const MvbPort& entry);

// The bus side of a poll takes port data only from a reply stream it has
// seen in step, and never sends a command while a reply is owed. Whatever
// the device does, one poll holds the caller for mvb_poll_budget_ms at most
// (and the few commands under way then; on a fast link a few milliseconds
// more for the replies of its own last reads and their seal):
// - A reply owed when a poll begins (one that did not come within the last
//   poll's budget) is taken first, as far as the budget goes, or given up
//   mvb_reply_give_up_ms after its command: nothing else goes out before.
// - Every read asks for the device's configuration right behind it (get
//   device configuration): its reply must end with the display's own
//   configuration word, whose two bytes differ, so a reply taken a byte
//   early or late, or one whose device lost its configuration, never
//   passes; and before each command no byte may be waiting.
// - In step, a poll puts port 301 first and reads it back at once: the
//   device's words compared with those put. Then it reads the list (the
//   sinks in poll order, those of mvb_often_reads left out) from where the
//   last poll stopped, as far as the budget goes, leaving room, from the
//   slowest read of this poll and the last, for the ports of
//   mvb_often_reads that are due, which it reads last, and ends with a
//   seal: port 301's configuration word, one table port's in turn, the
//   device configuration, and two fresh port addresses (ones the display
//   does not use, new each time, no byte of them a command letter, the low
//   byte below 0x80) configured as 2-byte sinks, read back. The data read
//   since the last seal reach their buffers only when the seal's reply is
//   exactly where it belongs, ends with the echo of those addresses, and no
//   byte follows it within two byte times of the line (mvb_line_byte_us),
//   and both configurations are the display's; a read whose status has no
//   sink bit brings nothing, and port 301's ports are taken as
//   MvbDecidingField says. A table port the seal read back otherwise is
//   configured again at once (its line said once), and read back again by
//   the next seal.
// - Any anomaly (a reply given up, bytes nobody asked for, a read's reply
//   not ending with the configuration, a seal's reply not its own or
//   followed by more, port 301 read back unlike the put, a link opened or
//   opened again) throws away every read since the last seal, puts the read
//   cursor back to the first port they covered, and leaves the stream out
//   of step: each buffer keeps its last data and nothing is sent but a proof
//   (after a reply given up, the clean-up's 35 zero bytes first, which bring
//   the device's command parser back to a frame start): the device
//   configuration and the echo of two fresh addresses, every byte dropped
//   until the echo comes and none after it. Then port 301 is put and read
//   back again, and the poll reads. A proof not answered within
//   mvb_reply_give_up_ms is sent anew, after the clean-up.
// - A device configuration read back, in step, unlike the display's (a
//   command's byte lost turns the next bytes into commands) gets the
//   display's configuration again at once.
// - A device whose seals, proven in step one after the other with nothing
//   out of step between them, say port 301's configuration is gone
//   (twice), a start-up configuration not read back as sent, and every link
//   opened again, get the whole start-up configuration, each configuration
//   read back and sent again until it reads back as sent, spread over as
//   many polls as it takes; its line comes once that is done.
// - A device that takes no bytes, and a link that is gone or was never
//   opened, are left alone and tried again every mvb_poll_retry_seconds.
// Each change is said in one line.
const long mvb_poll_retry_seconds = 5;
const long mvb_poll_budget_ms = 50;
// A command byte lost on the way leaves its reply owed for good: it costs
// port 301 this long, and the poll or two until the give-up comes.
const long mvb_reply_give_up_ms = 300;
// One byte of the device's line (115200 baud, 10 bits a byte).
const long mvb_line_byte_us = cch_line_byte_us;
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
