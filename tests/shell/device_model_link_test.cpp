// CABDISPLAY_MVB=sim:PATH with nothing to reach behind PATH: the line names
// the path and the reason, once while the device model stays out of reach
// (the bus tries the link again every 5 s), and once more only after a link
// was open in between.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "RegisterAccess.h"
#include "RegisterBackends.h"
#include "TestSupport.h"

namespace {

const unsigned short kStatus = 0x4FD;

std::string Line(const std::string& path, int error)
{
    return "MVB device model at " + path + " not reached (" + std::strerror(error) + "): start mvbsim --socket " +
           path + ", or set CABDISPLAY_MVB to sim: and the socket it listens on\n";
}

// A listening socket at `path`; -1 when it cannot be made.
int Listen(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

class DeviceModelLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        mue_sim::AddRegisterBackends();
        path_ = dir_.path() + "/mvb.sock";
        ::setenv("CABDISPLAY_MVB", ("sim:" + path_).c_str(), 1);
    }
    void TearDown() override
    {
        reg_close();
        ::unsetenv("CABDISPLAY_MVB");
    }

    // Opens the link `tries` times (as the bus does every 5 s); what it
    // printed.
    std::string TryOpen(int tries, int& opened)
    {
        opened = 0;
        ::testing::internal::CaptureStdout();
        for (int n = 0; n < tries; ++n)
            opened += reg_open() == 0;
        return ::testing::internal::GetCapturedStdout();
    }

    // The link to `listener` lost: the far end closed, and the name gone.
    void Lose(int listener)
    {
        const int accepted = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(accepted, 0) << std::strerror(errno);
        ::close(accepted);
        ::close(listener);
        ::unlink(path_.c_str());
        ASSERT_TRUE(testsupport::WaitFor([] { return reg_in(kStatus) == 0x00 && reg_link_lost(); }, 2000));
    }

    testsupport::TempWorkDir dir_;
    std::string path_;
};

TEST_F(DeviceModelLink, NotReachedIsSaidOnceAnEpisodeWithThePathAndTheReason)
{
    int opened = 0;
    // No socket there: one line for three tries.
    EXPECT_EQ(Line(path_, ENOENT), TryOpen(3, opened));
    EXPECT_EQ(0, opened);

    // A socket nobody accepts on any more: still the same episode.
    int listener = Listen(path_);
    ASSERT_GE(listener, 0) << std::strerror(errno);
    ::close(listener);
    EXPECT_EQ("", TryOpen(2, opened));
    EXPECT_EQ(0, opened);

    // The model listens: the link opens, nothing said; then it goes.
    ::unlink(path_.c_str());
    listener = Listen(path_);
    ASSERT_GE(listener, 0) << std::strerror(errno);
    EXPECT_EQ("", TryOpen(1, opened));
    ASSERT_EQ(1, opened);
    ASSERT_NO_FATAL_FAILURE(Lose(listener));

    // Opened again while lost: a new episode, said once again.
    ::testing::internal::CaptureStdout();
    int reopened = 0;
    for (int n = 0; n < 3; ++n)
        reopened += reg_reopen_lost();
    EXPECT_EQ(Line(path_, ENOENT), ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, reopened);

    // A socket nobody listens on, once a link was open again: said with its reason.
    listener = Listen(path_);
    ASSERT_GE(listener, 0);
    ::testing::internal::CaptureStdout();
    reopened = reg_reopen_lost();
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    ASSERT_TRUE(reopened);
    ASSERT_NO_FATAL_FAILURE(Lose(listener));
    listener = Listen(path_);
    ASSERT_GE(listener, 0);
    ::close(listener);
    EXPECT_EQ(Line(path_, ECONNREFUSED), TryOpen(2, opened));
    EXPECT_EQ(0, opened);
}

}  // namespace
