// The faults that leave the device's reply stream out of step with the
// display's commands, as mvbsim plays them: the runs of the whole program
// and of the poll in the test program go through each. Header only.
#ifndef CABDISPLAY_TESTS_FAULTS_REPLYSTREAMFAULTS_H
#define CABDISPLAY_TESTS_FAULTS_REPLYSTREAMFAULTS_H

namespace replystream {

struct StreamFault {
    const char* name;
    const char* event;      // scenario event at the fault's time, after "<ms> " ("": none)
    const char* simFault;   // mvbsim's --fault ("": none)
    unsigned long lateMs;   // how long the device keeps replies back
    bool reopens;           // the link is opened (again) after the fault
    unsigned long simAfterMs;  // mvbsim starts this long after the display: no link meanwhile
};

// The late replies are those to a read of port 1020, the fifth of a poll,
// with reads before and after it in the same poll; one is the next reply
// whatever its command.
const StreamFault kStreamFaults[] = {
    {"ReplyTwoSecondsLate", "late 2000 1020", "", 2000, false, 0},
    {"ReplySixSecondsLate", "late 6000 1020", "", 6000, false, 0},
    {"ReplyEightSecondsLate", "late 8000 1020", "", 8000, false, 0},
    {"ReplyThirtySecondsLate", "late 30000 1020", "", 30000, false, 0},
    {"NextReplySixSecondsLate", "late 6000", "", 6000, false, 0},
    {"ReplyInTwoParts", "split 20", "", 20, false, 0},
    {"StrayByteAfterAReply", "stray", "", 0, false, 0},
    {"LinkClosedMidReply", "close-mid-reply", "", 0, true, 0},
    {"DeviceForgetsItsConfigurationOnReopen", "close", "forget-on-reopen", 0, true, 0},
    {"LinkAbsentForTheFirstTenSeconds", "", "", 0, true, 10000},
};

}  // namespace replystream

#endif
