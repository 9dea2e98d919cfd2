// Scenario files of the mvbsim program: one event per line,
//   <ms> port <port> <word> <value>   a unit publishes a sink-port word
//   <ms> key <byte> [<byte>...]       bytes sent on the keypad line
//   <ms> fault <name>                 none, no-reply, never-takes,
//                                     check-swapped, check-unchanged,
//                                     no-card, garbage, forget-on-reopen,
//                                     trailing:<MS>[:<N>], stray,
//                                     close-mid-reply, twice, late:<MS>,
//                                     split:<MS>, trail:<MS>[:<N>],
//                                     stray-before:<hex bytes>|echo,
//                                     lose[:<byte>], drop[:<byte>],
//                                     change[:<byte>], double[:<replies>],
//                                     pair[:<byte>[:<hex byte>]]
//                                     (the last twelve with @[G|I|P|H]<port>,
//                                     @H or without), mix:<per mille>[:<seed>],
//                                     restart, device-config:<word>,
//                                     port-config:<word>
//   <ms> delay <MS>                   each reply from then on MS milliseconds
//                                     after its command (0: at once)
//   <ms> late <MS> [<port>]           the next reply MS milliseconds late, the
//                                     replies after it waiting behind it
//   <ms> split <MS> [<port>]          the next reply in two halves, the second
//                                     MS milliseconds after the first
//   <ms> stray [<port>]               one byte nobody asked for after the next reply
//   <ms> close                        the device closes the link
//   <ms> close-mid-reply [<port>]     half of the next reply, then the device
//                                     closes the link
//   (with a port: the next reply to a get-port-data of that port)
// <ms> counts from the display's first port read (its first poll, after the
// start-up); numbers are decimal or
// 0x-hexadecimal; '#' starts a comment; blank lines are skipped. Events run
// in time order (lines with the same time in file order). "late", "split",
// "stray" and "close-mid-reply" are the faults late:MS[@PORT],
// split:MS[@PORT], stray[@PORT] and close-mid-reply[@PORT]: each strikes
// one reply. "twice": the next reply sent twice; "trail:MS[:N]": its last N
// bytes (2 unless given) MS after the rest was sent ("trailing:MS[:N]": of
// every reply); "stray-before:C12D": those bytes nobody asked
// for right ahead of it ("echo": the last reply to a get-port-config, which
// looks like a proof's); "lose:N": byte N of the next command (0: its
// letter; without N its last) never reaches the device; "drop:N": byte N
// of the next reply is lost on the line, "change:N": it comes with its
// bits inverted (without N: its last); "double:K": one stray byte ahead of
// the next reply and the last byte of the K-th reply after it lost (1
// unless given); "pair:N:XX": the byte XX (0xC5 unless given) ahead of the
// next reply and its byte N (1 unless given) lost, two faults inside one
// reply that keep its length. "mix:P:S": each command, with a chance of P
// in a thousand, gets one of the line's faults at random (seed S).
// "restart": before the next command the device forgets its configuration
// as at power-on (and answers nothing of the bus on a port not
// configured); "device-config:W": its device configuration becomes W;
// "port-config:W": the port of W's address bits takes W as its
// configuration (as a put's data bytes after its lost letter may make it).
// With @PORT the next get-port-data of that port, @IPORT its
// get-port-config, @PPORT its put-port-data, @HPORT its put-port-config, @H
// the next put-port-config of any port; a reply's fault with @PORT/K or
// @IPORT/K strikes the K-th such reply, the ones before it untouched. "forget-on-reopen": each new link finds the device
// as at power-on (ports, data memory and configuration forgotten, the
// published words kept). "fault none" ends the faults, armed ones too, and
// keeps the reply delay and the line's pace.
#ifndef CABDISPLAY_SIM_SCENARIO_H
#define CABDISPLAY_SIM_SCENARIO_H

#include "MueDevice.h"

#include <string>
#include <vector>

namespace mvbsim {

// The longest reply delay a scenario or --reply-delay sets (and the longest
// late or split reply).
const unsigned long kLongestReplyDelayMs = 600000;

// The fault names ApplyFault knows, as the error lines list them.
extern const char kFaultNames[];

struct Event {
    enum Kind { Word, Keys, Fault, Delay, Close };  // late, split, stray, close-mid-reply: Fault
    unsigned long atMs = 0;
    Kind kind = Word;
    unsigned port = 0, word = 0;
    unsigned short value = 0;
    unsigned delayMs = 0;
    std::vector<unsigned char> bytes;
    std::string fault;
};

struct Scenario {
    std::vector<Event> events;
};

// Parses scenario text; on a bad line returns false with "line N: ..." in error.
bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error);
bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error);

// Sets the device faults for a fault name; false for an unknown name (or a
// late:/split:/trail: time outside 1-600000). "none" clears every fault but
// the reply delay and the line's pace.
bool ApplyFault(const std::string& name, mue_sim::MueDevice::Faults& faults);

}  // namespace mvbsim

#endif
