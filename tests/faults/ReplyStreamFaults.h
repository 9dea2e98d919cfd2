// The faults that leave the device's reply stream out of step with the
// display's commands, as mvbsim plays them: the runs of the whole program
// and of the poll in the test program go through each. Header only.
#ifndef CABDISPLAY_TESTS_FAULTS_REPLYSTREAMFAULTS_H
#define CABDISPLAY_TESTS_FAULTS_REPLYSTREAMFAULTS_H

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace replystream {

struct StreamFault {
    const char* name;
    // Scenario events at the fault's time, after "<ms> ", ';' between them;
    // "+MS " ahead of one puts it that much later ("": none).
    const char* events;
    const char* simFault;      // mvbsim's --fault ("": none)
    unsigned long lateMs;      // how long the device keeps replies back
    bool reopens;              // the link is opened (again) after the fault
    unsigned long simAfterMs;  // mvbsim starts this long after the display: no link meanwhile
    unsigned paceUs;           // mvbsim's --pace-us: reply bytes one at a time (0: each reply at once)
    bool word15LikeTheCheck;   // word 15 of every port's data area 0xC12D (port 301's configuration word)
    bool strikesThePut;        // a byte of a put of port 301 is (or may be) lost
    const char* says;          // a line the display prints for it ("": none)
    bool configuredAgain = false;  // the device gets the whole configuration again (it lost it)
};

// The late reply is one to a read of port 1020, the fifth of a poll, with
// reads before and after it in the same poll. The faults of a line of 87 us
// a byte (115200 baud) strike the last reads of the list (1715, 1215), the
// read of 3300, port 301's put and the seal's read of port 301's
// configuration (@I301). The double fault strikes 1715, read in every poll,
// 13 times: a stray byte ahead of its reply, the next reply a byte short
// (1715's status byte would land in word 0, bit 14 of which allows
// inching).
const char kOutOfStep[] = "MVB reply stream out of step";
const char kThirteenDoubleFaults[] =
    "fault double@1715;+250 fault double@1715;+500 fault double@1715;+750 fault double@1715;"
    "+1000 fault double@1715;+1250 fault double@1715;+1500 fault double@1715;+1750 fault double@1715;"
    "+2000 fault double@1715;+2250 fault double@1715;+2500 fault double@1715;+2750 fault double@1715;"
    "+3000 fault double@1715";

// Forty faults `pair:N:C5@PORT/2` 300 ms apart, N 1 to 34 in turn: each
// strikes the second read of the port after it is armed, so that no two
// reads of the port one after the other are struck, however late the
// display reads it (two struck alike agree: a pair's words are the same
// in both).
inline std::string FortyPairsAt(unsigned port)
{
    std::ostringstream events;
    for (int pair = 0; pair < 40; ++pair)
        events << (pair ? ";+" + std::to_string(300 * pair) + " " : "") << "fault pair:" << 1 + pair % 34 << ":C5@"
               << port << "/2";
    return events.str();
}
const std::string kFortyPairsAt1215Text = FortyPairsAt(1215), kFortyPairsAt1715Text = FortyPairsAt(1715);
const char* const kFortyPairsAt1215 = kFortyPairsAt1215Text.c_str();
const char* const kFortyPairsAt1715 = kFortyPairsAt1715Text.c_str();

const StreamFault kStreamFaults[] = {
    {"ReplyAFewGiveUpTimesLate", "late 1000 1020", "", 1000, false, 0, 0, false, false, kOutOfStep},
    {"ReplyInTwoParts", "split 20", "", 20, false, 0, 0, false, false, ""},
    {"StrayByteAfterAReply", "stray", "", 0, false, 0, 0, false, false, kOutOfStep},
    {"LinkClosedMidReply", "close-mid-reply", "", 0, true, 0, 0, false, false, "MVB link lost: opened again every 5 s"},
    {"DeviceForgetsItsConfigurationOnReopen", "close", "forget-on-reopen", 0, true, 0, 0, false, false,
     "MVB link open again: device configured again"},
    {"LinkAbsentForTheFirstThreeSeconds", "", "", 0, true, 3000, 0, false, false, "MVB link open: device configured"},
    {"PacedStrayBytesAheadOfAReplyWithItsLastBytesTrailing", "fault trail:10@1215;fault stray-before:C12D@1215", "",
     0, false, 0, 87, false, false, kOutOfStep},
    {"PacedReplySentTwice", "fault twice@3300", "", 0, false, 0, 87, false, false, kOutOfStep},
    {"PacedDataWordsLikeTheCheck", "fault trail:10:4@1715;fault stray-before:A5A5A5A5@1715", "", 0, false, 0, 87,
     true, false, kOutOfStep},
    {"PacedReadsLastByteLost", "fault lose@1215", "", 0, false, 0, 87, false, false, kOutOfStep},
    {"PacedPutsByteLost", "fault lose:3@P301", "", 0, false, 0, 87, false, true, kOutOfStep},
    {"PacedStrayByteAheadOfThreeChecks",
     "fault stray-before:C1@I301;+150 fault stray-before:C1@I301;+300 fault stray-before:C1@I301", "", 0, false, 0,
     87, false, false, kOutOfStep},
    {"PacedThirteenDoubleFaults", kThirteenDoubleFaults, "", 0, false, 0, 87, false, false, kOutOfStep},
    {"PacedDeviceConfigurationChanged", "fault device-config:0", "", 0, false, 0, 87, false, false,
     "MVB device configuration read back 0x0000, not 0xD099: configured again"},
    {"PacedDeviceRestartsBehindTheLink", "fault restart", "", 0, false, 0, 87, false, false,
     "MVB device lost its configuration: configured again", true},
    // Forty pairs of faults inside one reply each (a byte nobody asked for
    // ahead of a read's reply, with both sink bits, and one of its own bytes
    // lost: as long as it should be, 1215's or 1715's status byte in word
    // 0, whose bit 14 allows inching), 300 ms apart, each byte of the port's
    // data lost in turn.
    {"PacedFortyPairsInsideOneReplyAt1215", kFortyPairsAt1215, "", 12000, false, 0, 87, false, false, ""},
    {"PacedFortyPairsInsideOneReplyAt1715", kFortyPairsAt1715, "", 12000, false, 0, 87, false, false, ""},
    // A put's data taken for a configuration of port 1070 (a lost put
    // letter; a 2-byte sink in place of 8): the seals' read-back of one
    // table port a poll finds it within 12 s and configures it again.
    {"PacedPortConfiguredByAPutsData", "fault port-config:0x042E", "", 13000, false, 0, 87, false, false,
     "MVB port 1070 configuration read back 0x042E, not 0x242E: configured again"},
    // Three seconds of mvbsim's random mix of the line's faults, at 3 % of
    // the commands (the put's bytes among them).
    {"PacedRandomMixForThreeSeconds", "fault mix:30:11;+3000 fault none", "", 3000, false, 0, 87, false, true,
     kOutOfStep},
};

// The scenario lines of a fault's events at atMs.
inline std::string FaultLines(unsigned long atMs, const std::string& events)
{
    std::ostringstream lines;
    std::istringstream parts(events);
    for (std::string part; std::getline(parts, part, ';');) {
        if (part.empty())
            continue;
        unsigned long at = atMs;
        if (part[0] == '+') {
            const std::string::size_type blank = part.find(' ');
            at += std::strtoul(part.c_str() + 1, nullptr, 10);
            part = part.substr(blank + 1);
        }
        lines << at << " " << part << "\n";
    }
    return lines.str();
}

// mvbsim's options for a fault (after the common ones).
inline std::vector<std::string> SimOptions(const StreamFault& fault)
{
    std::vector<std::string> options;
    if (*fault.simFault)
        options.insert(options.end(), {"--fault", fault.simFault});
    if (fault.paceUs)
        options.insert(options.end(), {"--pace-us", std::to_string(fault.paceUs)});
    return options;
}

}  // namespace replystream

#endif
