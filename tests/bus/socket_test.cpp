// The bus link over the socket against the real mvbsim program: the whole
// start-up and one second of 100 ms polls on a GLib main loop, the frames the
// device received in order, scenario replay, the port-301 change log, the
// keypad pseudo-terminal, and the faults mvbsim injects.
#include "BusFixture.h"
#include "KeypadLine.h"
#include "MueCommands.h"
#include "PortTable.h"

#include <glibmm.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Hex(const Bytes& frame)
{
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < frame.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", frame[i]);
        text += byte;
    }
    return text;
}

Bytes Word(unsigned char letter, unsigned short value)
{
    return {letter, static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value & 0xFF)};
}

class SocketTest : public BusTest {
protected:
    void TearDown() override
    {
        StopSimulator();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        ::unsetenv("CABDISPLAY_MVB");
        ::unsetenv("CABDISPLAY_KEYPAD");
        BusTest::TearDown();
    }

    // Starts mvbsim in the working directory and waits until it listens.
    void StartSimulator(const std::string& scenario, const std::vector<std::string>& extra = {})
    {
        work_->WriteFile("scenario.txt", scenario);
        socket_ = work_->path() + "/mvb.sock";
        keypad_ = work_->path() + "/keypad";
        std::vector<std::string> args = {MVBSIM_PROGRAM,  "--socket", socket_,   "--scenario", "scenario.txt",
                                         "--log",         "log.txt",  "--frames", "frames.txt", "--keypad-link",
                                         keypad_};
        args.insert(args.end(), extra.begin(), extra.end());
        ::unlink("mvbsim.out");
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            if (!std::freopen("mvbsim.out", "w", stdout))
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // mvbsim says so once it listens (the keypad line exists by then).
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return work_->ReadFile("mvbsim.out").find("listening") != std::string::npos; }, 5000))
            << "mvbsim did not come up";
        ::setenv("CABDISPLAY_MVB", ("sim:" + socket_).c_str(), 1);
        ::setenv("CABDISPLAY_KEYPAD", keypad_.c_str(), 1);
    }

    // Stops mvbsim and returns the frames it received, one hex line each.
    std::vector<std::string> StopSimulator()
    {
        std::vector<std::string> frames;
        if (pid_ <= 0)
            return frames;
        reg_close();
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        std::istringstream in(work_->ReadFile("frames.txt"));
        for (std::string line; std::getline(in, line);)
            frames.push_back(line);
        return frames;
    }

    // Ten polls, 100 ms apart on a millisecond clock only the test moves:
    // however long the machine keeps this program or mvbsim waiting, no
    // poll's budget is spent.
    static void TenPolls()
    {
        ManualClockMs::now = 1000;
        cch_clock_ms = &ManualClockMs::Now;
        for (int poll = 0; poll < 10; ++poll) {
            FetchMVBData();
            ManualClockMs::now += 100;
        }
    }

    pid_t pid_ = -1;
    std::string socket_, keypad_;
};

TEST_F(SocketTest, StartUpAndTenPollsAgainstMvbsim)
{
    StartSimulator("0 port 1020 0 0xABCD\n"
                   "0 port 1115 0 0x1234\n"
                   "0 port 270 15 0x0102\n"
                   "0 key 0x41 0x42\n");
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, Cmain());
    EXPECT_EQ("MVB Initialized.....................\r\n", testing::internal::GetCapturedStdout());
    DDU_301[2] = 0x0BB8;
    TenPolls();  // the first starts the scenario's clock: its key bytes come
    EXPECT_TRUE(testsupport::WaitFor([] { ReadKeypadLine(); return KeySelected != 0; }, 5000));
    const std::vector<std::string> frames = StopSimulator();

    // The start-up: each port configured, cleared and read back, the
    // device configuration put and read back.
    std::vector<std::string> expected = {Hex(Word('C', 0)), Hex(Word('C', 0x3F3F)), "53"};
    for (unsigned address = 0; address < 4096; ++address)
        expected.push_back(Hex(Word('H', static_cast<unsigned short>(address))));
    std::vector<std::string> list;
    for (const MvbPort& entry : mvb_config_ports) {
        list.push_back(Hex(Word('H', mvb_port_config_word(entry))));
        Bytes clear = Word('P', entry.port);
        clear.resize(35, 0);
        list.push_back(Hex(clear));
        list.push_back(Hex(Word('I', entry.port)));
    }
    expected.insert(expected.end(), list.begin(), list.end());
    expected.push_back(Hex(Word('C', 0xD099)));
    expected.push_back("53");
    expected.insert(expected.end(), list.begin(), list.end());
    ASSERT_GT(frames.size(), expected.size());
    ASSERT_EQ(expected, std::vector<std::string>(frames.begin(), frames.begin() + expected.size()));

    // Then whole polls: in the first the proof (the device configuration
    // read, two fresh port addresses configured and read back); in each the
    // write of 301 and its read-back, the list's 98 reads in poll order,
    // then the ports read on their own (every one of them, the list read
    // whole in the poll), each read with the device
    // configuration read behind it, and their seal (port 301's
    // configuration, the next table port's and the device configuration
    // read back, two fresh addresses more).
    Bytes write = Word('P', 301);
    write.resize(35, 0);
    write[3 + 4] = 0x0B;
    write[3 + 5] = 0xB8;
    const auto echo = [&frames](std::size_t& at, const char* what) {
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(i % 2 ? "49" : "48", frames[at++].substr(0, 2)) << what;
    };
    std::size_t at = expected.size(), polls = 0;
    while (at < frames.size()) {
        std::vector<unsigned short> reads;
        for (int i = 0; i < mvb_poll_read_count; ++i)
            if (mvb_often_read_of(i) < 0)
                reads.push_back(mvb_poll_ports[i].port);
        for (const MvbOftenRead& often : mvb_often_reads)  // the list read whole: every one due
            reads.push_back(mvb_poll_ports[often.read].port);
        ASSERT_LE(at + (polls == 0 ? 5 : 0) + 3 + 2 * reads.size() + 7, frames.size()) << "poll " << polls;
        if (polls == 0) {
            ASSERT_EQ("53", frames[at++]) << "the proof";
            echo(at, "the proof");
        }
        ASSERT_EQ(Hex(write), frames[at++]) << "poll " << polls;
        ASSERT_EQ(Hex(Word('G', 301)), frames[at++]) << "port 301 read back, poll " << polls;
        ASSERT_EQ("53", frames[at++]) << "poll " << polls;
        for (unsigned short port : reads) {
            ASSERT_EQ(Hex(Word('G', port)), frames[at++]) << "poll " << polls;
            ASSERT_EQ("53", frames[at++]) << "poll " << polls;
        }
        ASSERT_EQ(Hex(Word('I', 301)), frames[at++]) << "poll " << polls;
        ASSERT_EQ(Hex(Word('I', mvb_config_ports[polls].port)), frames[at++]) << "poll " << polls;
        ASSERT_EQ("53", frames[at++]) << "poll " << polls;
        echo(at, "the seal");
        ++polls;
    }
    EXPECT_EQ(frames.size(), at) << "whole polls only";
    EXPECT_EQ(10u, polls);

    EXPECT_EQ(0xABCD, FLG1_1020[0]);
    EXPECT_EQ(0x1234, STB1_1115[0]);
    EXPECT_EQ(0x0102, TC2_DDU_270[15]);
    EXPECT_EQ(0x41, KeySelected);
    EXPECT_NE(std::string::npos, work_->ReadFile("log.txt").find("port 301 word 2 0x0000 -> 0x0BB8"))
        << work_->ReadFile("log.txt");
}

TEST_F(SocketTest, InjectedFaultsFailTheDeviceCheck)
{
    const struct { const char* fault; int status; const char* line; } cases[] = {
        {"check-swapped", 2, "ERROR: 3 check MUE endianness\n"},
        {"check-unchanged", 2, "ERROR: 4 check MUE endianness\n"},
        {"no-reply", 8, "ERROR: 2 mue_sv_get_device_config()=8\n"},
        {"never-takes", 8, "ERROR: 2 mue_sv_get_device_config()=8\n"},
    };
    for (const auto& c : cases) {
        StartSimulator("", {"--fault", c.fault});
        FastClock::Use();
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.status, mue_app_init_device(p_bus_ctrl)) << c.fault;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, out.find(c.line)) << c.fault << ": " << out;
        StopSimulator();
        cch_clock = &time;
    }
}

TEST_F(SocketTest, ClosedLinkIsOpenedAgainAndConfiguredAtTheNextRetry)
{
    const unsigned long startUp = 3 + 4096 + 360 + 2 + 360;
    // The proof, port 301 and its read-back, the list, its seal; each read
    // with the device configuration read behind it.
    const unsigned long firstPoll = 5 + 1 + 2 + 2 * 107 + 7;
    StartSimulator("0 port 3300 0 0x7788\n", {"--close-after", std::to_string(startUp + firstPoll)});
    OffsetClockMs::Use();
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, Cmain());
    FetchMVBData();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0x7788, ZBV1_3300[0]);

    // The closed link is seen at once (no wait for a device that is gone);
    // the polls of the retry interval leave it alone.
    ZBV1_3300[0] = 0;
    testing::internal::CaptureStdout();
    FetchMVBData();
    FetchMVBData();
    const std::string lost = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, testsupport::CountOf(lost, "MVB link lost: opened again every 5 s")) << lost;
    EXPECT_EQ(MvbLink::Closed, mvb_poll_link());
    EXPECT_EQ(0x00, inb(cch_reg_stat));
    // The retry opens the link again, configures the device as at start and
    // reads it, spread over polls as the budget allows.
    OffsetClockMs::offset += mvb_poll_retry_seconds * 1000;
    testing::internal::CaptureStdout();
    for (int poll = 0; poll < 100 && ZBV1_3300[0] != 0x7788; ++poll) {
        FetchMVBData();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the poll's period
    }
    const std::string again = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, testsupport::CountOf(again, "MVB link open again: device configured again")) << again;
    EXPECT_EQ(0x7788, ZBV1_3300[0]);
    EXPECT_EQ(MvbLink::InStep, mvb_poll_link());
    EXPECT_EQ(cch_reg_stat_txready, inb(cch_reg_stat));
    const std::vector<std::string> frames = StopSimulator();
    ASSERT_GT(frames.size(), startUp + firstPoll + startUp);
    for (unsigned long i = 0; i < startUp; ++i)
        ASSERT_EQ(frames[i], frames[startUp + firstPoll + i]) << "the configuration again, as at start: frame " << i;
    const std::string out = work_->ReadFile("mvbsim.out");
    EXPECT_EQ(2u, testsupport::CountOf(out, "mvbsim: display connected")) << out;
}

// Nothing listens when the display starts: the link is tried again every
// retry interval and, once the device is there, configured and read.
TEST_F(SocketTest, LinkAbsentAtStartIsOpenedWhenTheDeviceComes)
{
    const std::string socket = work_->path() + "/mvb.sock";
    ::setenv("CABDISPLAY_MVB", ("sim:" + socket).c_str(), 1);
    OffsetClockMs::Use();
    ZBV1_3300[0] = 0;
    testing::internal::CaptureStdout();
    init_mvb_app();
    FetchMVBData();
    FetchMVBData();
    const std::string absent = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, testsupport::CountOf(absent, "MVB link not open: tried again every 5 s")) << absent;
    EXPECT_EQ(MvbLink::Closed, mvb_poll_link());

    StartSimulator("0 port 3300 0 0x7788\n");
    ASSERT_EQ("sim:" + socket, std::string(std::getenv("CABDISPLAY_MVB")));
    testing::internal::CaptureStdout();
    FetchMVBData();
    EXPECT_EQ(0, ZBV1_3300[0]) << "not before the retry interval";
    OffsetClockMs::offset += mvb_poll_retry_seconds * 1000;
    for (int poll = 0; poll < 100 && ZBV1_3300[0] != 0x7788; ++poll) {
        FetchMVBData();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the poll's period
    }
    const std::string opened = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, testsupport::CountOf(opened, "MVB link open: device configured\n")) << opened;
    EXPECT_LT(opened.find("MVB Initialized"), opened.find("MVB link open: device configured"))
        << "said once the device is configured: " << opened;
    EXPECT_EQ(0u, testsupport::CountOf(opened, "again")) << "a link never open before: " << opened;
    EXPECT_EQ(0x7788, ZBV1_3300[0]) << opened;
    const std::vector<std::string> frames = StopSimulator();
    EXPECT_EQ(1u, std::count(frames.begin(), frames.end(), "43 D0 99"));
}

// The device model behind the socket link, served by a thread of the test,
// whose replies can be lost or held back and sent late.
class LinkServer {
public:
    enum Replies { Answer, Lose, Hold, InTwoParts, CloseMidReply };

    explicit LinkServer(const std::string& path)
    {
        listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address;
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listen_, 1) != 0)
            throw std::runtime_error("cannot listen on " + path);
        thread_ = std::thread(&LinkServer::Serve, this);
    }
    ~LinkServer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (client_ >= 0)
                ::shutdown(client_, SHUT_RDWR);
        }
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        if (client_ >= 0)
            ::close(client_);
        ::close(listen_);
    }
    void SetReplies(Replies replies)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_ = replies;
    }
    // Waits until the device has carried out this many commands.
    void WaitForCommands(unsigned long count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return device_.CommandCount() >= count; });
    }
    // Sends the replies held back; they are on the link when this returns.
    void SendHeld()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ::send(client_, held_.data(), held_.size(), MSG_NOSIGNAL);
        held_.clear();
    }

private:
    void Serve()
    {
        const int client = ::accept(listen_, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            client_ = client;
        }
        unsigned char bytes[4096];
        ssize_t n;
        while (client >= 0 && (n = ::recv(client, bytes, sizeof bytes, 0)) > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            device_.Feed(bytes, static_cast<std::size_t>(n));
            std::size_t taken;
            while ((taken = device_.TakeReply(bytes, sizeof bytes)) > 0) {
                const std::size_t half = taken / 2;
                if (replies_ == Answer) {
                    ::send(client, bytes, taken, MSG_NOSIGNAL);
                } else if (replies_ == Hold) {
                    held_.insert(held_.end(), bytes, bytes + taken);
                } else if (replies_ == InTwoParts) {
                    ::send(client, bytes, half, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ::send(client, bytes + half, taken - half, MSG_NOSIGNAL);
                } else if (replies_ == CloseMidReply) {
                    ::send(client, bytes, half, MSG_NOSIGNAL);
                    ::shutdown(client, SHUT_RDWR);
                }
            }
            done_.notify_all();
        }
    }

    int listen_ = -1, client_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_;
    mue_sim::MueDevice device_;
    Replies replies_ = Answer;
    Bytes held_;
};

class SocketLinkTest : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        const std::string path = work_->path() + "/link.sock";
        server_.reset(new LinkServer(path));
        ::setenv("CABDISPLAY_MVB", ("sim:" + path).c_str(), 1);
        ASSERT_EQ(0, mue_acc_init(p_bus_ctrl));
        ::unsetenv("CABDISPLAY_MVB");
    }
    void TearDown() override
    {
        reg_close();
        server_.reset();
        BusTest::TearDown();
    }
    // A read of the device configuration whose reply does not come in time
    // (lost or held back); the device has carried it out when this returns.
    void MissedReply(LinkServer::Replies replies, unsigned long commandsSoFar)
    {
        server_->SetReplies(replies);
        JumpClock::Use();
        unsigned short word = 0x5555;
        testing::internal::CaptureStdout();
        EXPECT_EQ(8, mue_sv_get_device_config(p_bus_ctrl, &word));
        EXPECT_EQ(kTimeoutLine, testing::internal::GetCapturedStdout());
        EXPECT_EQ(0x5555, word);
        server_->WaitForCommands(commandsSoFar + 1);
        cch_clock = &time;
        server_->SetReplies(LinkServer::Answer);
    }
    std::unique_ptr<LinkServer> server_;
};

// Over the socket a reply byte is taken only once it has come: a reply in
// two parts is taken whole, not filled up with bytes that were not there.
TEST_F(SocketLinkTest, ReplyInTwoPartsIsTakenWhole)
{
    ASSERT_EQ(0, mue_pd_full_put_port_config(p_bus_ctrl, 0x0ABC));
    server_->SetReplies(LinkServer::InTwoParts);
    for (int i = 0; i < 5; ++i) {
        unsigned short word = 0;
        ASSERT_EQ(0, mue_pd_full_get_port_config(p_bus_ctrl, 0x0ABC, &word));
        EXPECT_EQ(0x0ABC, word);
    }
    EXPECT_FALSE(cch_byte_waiting(0));
}

// A link closed half way through a reply: the read fails, the caller's data
// are left as they were, and the link is known to be gone.
TEST_F(SocketLinkTest, LinkClosedMidReplyLeavesTheDataAlone)
{
    server_->SetReplies(LinkServer::CloseMidReply);
    unsigned char status = 0x11;
    unsigned short data[16];
    std::fill(data, data + 16, 0x5A5A);
    testing::internal::CaptureStdout();
    EXPECT_NE(0, mue_pd_full_get_port_data(p_bus_ctrl, 1020, 0, 32, &status, data, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0x11, status);
    for (unsigned short word : data)
        EXPECT_EQ(0x5A5A, word);
    EXPECT_TRUE(cch_link_lost(0));
}

}  // namespace
