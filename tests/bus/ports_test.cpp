// Nothing touches the machine's I/O ports unless CABDISPLAY_MVB names
// "ports": a user program reaches an x86 I/O port only after asking the
// kernel for the I/O privilege (iopl or ioperm), so the start-up and polls
// run with every such request counted and refused: at the C library's
// iopl and ioperm (this program's own take their place), and where the
// kernel runs the program itself also under a system call filter, which
// sees a request however it is made. (Under an emulator, as the 32-bit
// programs run on some machines, there is no filter to install.)
#include "BusFixture.h"
#include "KeypadLine.h"
#include "NewProcess.h"
#include "PortFilter.h"
#include "RegisterAccess.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {
int Refused();

// Each request the C library was asked for: "iopl 3", "ioperm 0x4f8 1 1".
std::vector<std::string> asked;
// So many more ioperm requests are granted without asking the kernel (no
// port is then touched: the case asks for the right alone).
int grantsLeft = 0;

void Note(const char* format, unsigned long a, unsigned long b = 0, int c = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    asked.push_back(text);
}
}

// The C library's requests for the I/O privilege, in this program: counted,
// and passed on to the kernel only where the filter stands in their way.
extern "C" int iopl(int level) noexcept
{
    Note("iopl %lu", static_cast<unsigned long>(level));
    return Refused() == 0 ? static_cast<int>(::syscall(__NR_iopl, level)) : -1;
}

extern "C" int ioperm(unsigned long from, unsigned long count, int on) noexcept
{
    Note("ioperm 0x%lx %lu %d", from, count, on);
    if (grantsLeft > 0) {
        --grantsLeft;
        return 0;
    }
    return Refused() == 0 ? static_cast<int>(::syscall(__NR_ioperm, from, count, on)) : -1;
}

namespace {

volatile std::sig_atomic_t privilegeRequests = 0;  // seen by the filter
int libraryRequests = 0;                            // made through the C library
bool filterInstalled = false;

void OnRequest(int)
{
    ++privilegeRequests;
}

// 0: pass the request on to the filter; -1 (EPERM): refused here.
int Refused()
{
    ++libraryRequests;
    if (filterInstalled)
        return 0;
    errno = EPERM;
    return -1;
}

// From here on every iopl and ioperm of this process is refused, counted in
// privilegeRequests. False where that cannot be arranged.
bool GuardPorts()
{
    struct sigaction count = {};
    count.sa_handler = &OnRequest;
    if (::sigaction(SIGSYS, &count, nullptr) != 0 ||
        !testsupport::FilterPortRequests(testsupport::PortRequest::Trap))
        return false;
    // The filter holds: a request of its own is refused and counted.
    ::syscall(__NR_iopl, 0);
    if (privilegeRequests != 1)
        return false;
    privilegeRequests = 0;
    return true;
}

// Whether the guard works here (a process of its own: the filter stays for life).
bool GuardWorksHere()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(GuardPorts() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PortsTest : public BusTest {};

TEST_F(PortsTest, NoPortIsTouchedUnlessPortsIsNamed)
{
    const bool filter = GuardWorksHere();
    testsupport::ExpectPassesInNewProcess([filter] {
        if (filter) {
            ASSERT_TRUE(GuardPorts());
            filterInstalled = true;
        }
        // Each request is counted at the library, and by the filter where there is one.
        auto expectRequests = [filter](int expected, const char* value) {
            EXPECT_EQ(expected, libraryRequests) << value;
            if (filter) {
                EXPECT_EQ(expected, privilegeRequests) << value;
            }
        };
        PtyPair keypad;
        ::setenv("CABDISPLAY_KEYPAD", keypad.name().c_str(), 1);
        const struct { const char* value; int open; } cases[] = {
            {"model", 0},
            {"sim:/nonexistent/mvb.sock", 2},
        };
        for (const auto& c : cases) {
            ::setenv("CABDISPLAY_MVB", c.value, 1);
            testing::internal::CaptureStdout();
            EXPECT_EQ(c.open, mue_cch_init(0)) << c.value;
            Cmain();  // the whole start-up: the device, the port lists, the keypad line
            for (int poll = 0; poll < 3; ++poll)
                FetchMVBData();
            testing::internal::GetCapturedStdout();
            expectRequests(0, c.value);
            CloseKeypadLine();
        }
        // The cab's way asks for the privilege (refused here: no port is touched).
        ::setenv("CABDISPLAY_MVB", "ports", 1);
        EXPECT_EQ(2, mue_cch_init(0));
        expectRequests(1, "ports");
    });
}

// The cab's way asks for the device's two registers, each alone, and for
// no other port and no I/O privilege level; asked once more (the link
// opened again), the right it has is enough. Refused, it asks no more
// than the first and leaves nothing granted.
TEST_F(PortsTest, TheCabsWayAsksForTheDevicesTwoRegistersAlone)
{
    testsupport::ExpectPassesInNewProcess([] {
        ::setenv("CABDISPLAY_MVB", "ports", 1);
        grantsLeft = 2;
        EXPECT_EQ(0, reg_take_rights());
        EXPECT_EQ(0, reg_take_rights());
        EXPECT_EQ(std::vector<std::string>({"ioperm 0x4f8 1 1", "ioperm 0x4fd 1 1"}), asked);
    });
    testsupport::ExpectPassesInNewProcess([] {
        ::setenv("CABDISPLAY_MVB", "ports", 1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(2, reg_take_rights());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::vector<std::string>({"ioperm 0x4f8 1 1"}), asked);
        EXPECT_NE(std::string::npos, said.find("MVB I/O ports 0x4F8 and 0x4FD not reached: ioperm refused (")) << said;
    });
    // The data register granted, the status register refused: the first
    // given back.
    testsupport::ExpectPassesInNewProcess([] {
        ::setenv("CABDISPLAY_MVB", "ports", 1);
        grantsLeft = 1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(2, reg_take_rights());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::vector<std::string>({"ioperm 0x4f8 1 1", "ioperm 0x4fd 1 1", "ioperm 0x4f8 1 0"}), asked);
    });
}

}  // namespace
