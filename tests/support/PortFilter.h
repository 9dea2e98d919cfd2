// A system-call filter in this process that stops every request for the
// x86 I/O privilege (iopl, ioperm), however it is made: the test's way of
// running the display where no port can be had. The filter stays for the
// process's life and passes to its children.
#ifndef CABDISPLAY_TESTS_PORTFILTER_H
#define CABDISPLAY_TESTS_PORTFILTER_H

namespace testsupport {

// What a stopped request gets.
enum class PortRequest {
    Trap,     // SIGSYS, so that a handler can count it
    Refused,  // the error EPERM, as for a user without the right
};

// False where no filter can be installed here (not x86 Linux, or under an
// emulator); the process is then as it was.
bool FilterPortRequests(PortRequest answer);

}  // namespace testsupport

#endif
