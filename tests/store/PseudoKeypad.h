// A pseudo-terminal standing in for the keypad's serial line: the store's
// start-up opens the slave side (through CABDISPLAY_KEYPAD), the test writes
// key bytes into the master side. The bus is the device model inside the
// test program (CABDISPLAY_MVB=model).
#ifndef CABDISPLAY_TESTS_STORE_PSEUDOKEYPAD_H
#define CABDISPLAY_TESTS_STORE_PSEUDOKEYPAD_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "MueChannel.h"
#include "MueDevice.h"
#include "RegisterBackends.h"

#include <chrono>

namespace storetest {

// The clock a poll's budget is kept on while the bus is the model inside
// the test program: each command an eighth of a millisecond (a healthy
// poll moves some 220), the wall clock at a fiftieth of its pace. A poll of
// the healthy model always ends whole within its budget, however long a
// busy machine holds the test program; a reply that never comes is still
// given up in the end.
inline long long ModelPollClockMs()
{
    static const auto start = std::chrono::steady_clock::now();
    static unsigned long base = 0, last = 0;
    const unsigned long commands = mue_sim::InProcessDevice().CommandCount();
    if (commands < last) base += last;  // the model was powered on again
    last = commands;
    const long long wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return static_cast<long long>((base + commands) / 8) + wall / 50;
}

class PseudoKeypad {
public:
    PseudoKeypad()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            const char* slave = ::ptsname(master_);
            if (slave) ::setenv("CABDISPLAY_KEYPAD", slave, 1);
            ok_ = slave != nullptr;
        }
        mue_sim::AddRegisterBackends();
        ::setenv("CABDISPLAY_MVB", "model", 1);
        cch_clock_ms = &ModelPollClockMs;
    }
    ~PseudoKeypad()
    {
        cch_clock_ms = clock_;
        if (master_ >= 0) ::close(master_);
    }
    PseudoKeypad(const PseudoKeypad&) = delete;
    PseudoKeypad& operator=(const PseudoKeypad&) = delete;

    bool ok() const { return ok_; }
    bool Press(unsigned char key) const { return ::write(master_, &key, 1) == 1; }

private:
    int master_ = -1;
    bool ok_ = false;
    long long (*clock_)() = cch_clock_ms;
};

}  // namespace storetest

#endif
