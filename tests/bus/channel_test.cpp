// Character channel and access layer: ready masks, burst transfers, the
// time-out rule and its line, no register access without a granted channel,
// byte order of the frame fields and the frame buffer's bounds.
#include "BusFixture.h"
#include "MueCommands.h"

#include <algorithm>

namespace {

class ChannelTest : public BusTest {};

TEST_F(ChannelTest, ReadyMasksNeedEveryBitOfTheMask)
{
    const struct { unsigned char status; bool tx; bool rx; } cases[] = {
        {0x00, false, false}, {0x40, false, false}, {0x20, false, false}, {0x60, true, false},
        {0x61, true, true},   {0xFF, true, true},   {0x01, false, true},  {0x41, false, true},
    };
    for (const auto& c : cases) {
        FakeRegisters::Install(c.status);
        EXPECT_EQ(c.tx, cch_reg_stat_ready(0, cch_reg_stat_txready)) << std::hex << int(c.status);
        EXPECT_EQ(c.rx, cch_reg_stat_ready(0, cch_reg_stat_rxready)) << std::hex << int(c.status);
    }
}

TEST_F(ChannelTest, ZeroByteTransfersTouchNeitherStatusNorTimer)
{
    FakeRegisters::Install(0x00);
    cch_time_start = 12345;
    ScriptedClock::Use({1});
    unsigned char byte = 0;
    EXPECT_EQ(0, mue_cch_transmit(0, 0, &byte));
    EXPECT_EQ(0, mue_cch_receive(0, 0, &byte));
    EXPECT_EQ(0, FakeRegisters::statusReads);
    EXPECT_EQ(12345, cch_time_start);
}

TEST_F(ChannelTest, CommandGoesInOneBurstReplyComesByteByByte)
{
    FakeRegisters::Install(0x60);
    const unsigned char out[] = {0x47, 0x01, 0x2D};
    EXPECT_EQ(0, mue_cch_transmit(0, 3, out));
    EXPECT_EQ(1, FakeRegisters::statusReads);
    EXPECT_EQ(Bytes(out, out + 3), FakeRegisters::written);
    FakeRegisters::toRead = {1, 2, 3};
    unsigned char in[3] = {};
    EXPECT_EQ(0, mue_cch_receive(0, 3, in));
    EXPECT_EQ(1 + 3, FakeRegisters::statusReads) << "each reply byte read once the status marks it ready";
    EXPECT_EQ(Bytes({1, 2, 3}), Bytes(in, in + 3));
}

// A reply that stops half way is not filled up with bytes that never came:
// the data register is read only for bytes the status marks ready, and the
// receive fails; what came stays unread by any later command.
TEST_F(ChannelTest, ReplyThatStopsHalfWayIsNotFilledUp)
{
    FakeRegisters::Install(0x60);
    FakeRegisters::toRead = {0x12, 0x34, 0x56};
    FakeRegisters::readable = 1;
    ScriptedClock::Use({100, 100, 104});
    unsigned char in[3] = {0xAA, 0xAA, 0xAA};
    testing::internal::CaptureStdout();
    EXPECT_EQ(8, mue_cch_receive(0, 3, in));
    EXPECT_EQ(kTimeoutLine, testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, FakeRegisters::dataReads) << "only the byte that came";
    EXPECT_EQ(0xAA, in[1]);
    EXPECT_EQ(0xAA, in[2]);
    // The channel counts nothing back into step: the rest, when it comes, is
    // neither dropped before a command nor taken by the command itself.
    FakeRegisters::readable = 3;
    const unsigned char out[] = {'I', 0x01, 0x2D};
    EXPECT_EQ(0, mue_cch_transmit(0, 3, out));
    EXPECT_EQ(1, FakeRegisters::dataReads);
    EXPECT_TRUE(cch_byte_waiting(0));
}

// The poll's way of taking a reply: what is ready now, or, waiting, what
// comes until its budget is spent.
TEST_F(ChannelTest, TakeReadyTakesWhatHasComeAndWaitsOnlyWithinTheBudget)
{
    FakeRegisters::Install(0x60);
    FakeRegisters::toRead = {1, 2, 3, 4};
    FakeRegisters::readable = 2;
    unsigned char in[4] = {};
    EXPECT_EQ(2u, cch_take_ready(0, 4, in, false));
    EXPECT_EQ(Bytes({1, 2}), Bytes(in, in + 2));
    EXPECT_EQ(0u, cch_take_ready(0, 2, in, false)) << "nothing more has come";
    ManualClockMs::now = 1000;
    cch_clock_ms = &ManualClockMs::Now;
    ClockedWait::Use(1);
    cch_budget_start(50);
    EXPECT_EQ(0u, cch_take_ready(0, 2, in, true));
    EXPECT_TRUE(cch_budget_spent());
    EXPECT_LE(ManualClockMs::now, 1000 + 50 + 1) << "the wait ends with the budget";
    FakeRegisters::readable = 4;
    EXPECT_EQ(2u, cch_take_ready(0, 2, in, true)) << "bytes that are there are taken with the budget spent";
    cch_budget_end();
    EXPECT_EQ(Bytes({3, 4}), Bytes(in, in + 2));
}

// The poll's wait for an owed reply ends at its give-up time when that
// comes before the budget's end, and at the budget's end when that comes
// first; bytes that are there are taken either way.
TEST_F(ChannelTest, TakeUntilEndsAtItsTimeOrTheBudgetWhicheverComesFirst)
{
    FakeRegisters::Install(0x60);
    FakeRegisters::toRead = {1, 2, 3};
    FakeRegisters::readable = 1;
    ManualClockMs::now = 1000;
    cch_clock_ms = &ManualClockMs::Now;
    ClockedWait::Use(1);
    unsigned char in[3] = {};
    cch_budget_start(50);
    EXPECT_EQ(1u, cch_take_until(0, 3, in, 1020));
    EXPECT_EQ(1020, ManualClockMs::now) << "given up before the budget's end";
    EXPECT_FALSE(cch_budget_spent());
    EXPECT_EQ(0u, cch_take_until(0, 2, in + 1, 5000));
    EXPECT_EQ(1050, ManualClockMs::now) << "the budget's end first";
    FakeRegisters::readable = 3;
    EXPECT_EQ(2u, cch_take_until(0, 2, in + 1, 0)) << "bytes that are there, without a wait";
    cch_budget_end();
    EXPECT_EQ(Bytes({1, 2, 3}), Bytes(in, in + 3));
}

// The look for bytes nobody asked for: a byte waiting at once, or one that
// comes during its one wait, is seen; none is taken.
TEST_F(ChannelTest, QuietLooksAgainAfterOneWait)
{
    FakeRegisters::Install(0x60);
    EXPECT_TRUE(cch_quiet(0, 174));
    EXPECT_EQ(2, FakeRegisters::statusReads) << "a look, a wait, a look";
    FakeRegisters::toRead = {0x5A};
    EXPECT_FALSE(cch_quiet(0, 174));
    FakeRegisters::readAt = 0;
    FakeRegisters::readable = 0;
    FakeRegisters::readyFrom = 0;
    struct Arrives {
        static bool Wait(unsigned char, long microseconds)
        {
            EXPECT_GE(microseconds, 174);
            FakeRegisters::readable = 1;  // the byte comes during the wait
            return true;
        }
    };
    reg_install_hooks(&FakeRegisters::In, &FakeRegisters::Out, &Arrives::Wait);
    ASSERT_EQ(0, mue_cch_init(0));
    EXPECT_FALSE(cch_quiet(0, 174));
    EXPECT_EQ(0, FakeRegisters::dataReads) << "the look takes nothing";
}

TEST_F(ChannelTest, StatusStuckReadyCostsNoDrain)
{
    // No card: the status register reads 0xFF. A command costs its own
    // bytes (one status read for the send, one per reply byte), not a drain
    // before each send.
    FakeRegisters::Install(0xFF);
    unsigned char status = 0;
    unsigned short data[16] = {};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(0, mue_pd_full_get_port_data(p_bus_ctrl, 1020, 0, 32, &status, data, nullptr));
    EXPECT_EQ(10 * 35, FakeRegisters::dataReads);
    EXPECT_EQ(10 * (1 + 35), FakeRegisters::statusReads);
}

TEST_F(ChannelTest, WaitExpiresAfterMoreThanThreeSecondsWithOneLine)
{
    struct Case { const char* name; std::vector<time_t> clock; unsigned char status; bool receive; int expected; };
    const Case cases[] = {
        {"send, never ready", {100, 101, 102, 103, 104}, 0x01, false, 6},
        {"receive, never ready", {100, 101, 102, 103, 104}, 0x60, true, 8},
        {"clock set back", {100, 40}, 0x00, false, 6},
    };
    for (const Case& c : cases) {
        FakeRegisters::Install(c.status);
        ScriptedClock::Use(c.clock);
        unsigned char bytes[2] = {0x11, 0x22};
        testing::internal::CaptureStdout();
        const int status = c.receive ? mue_cch_receive(0, 2, bytes) : mue_cch_transmit(0, 2, bytes);
        EXPECT_EQ(kTimeoutLine, testing::internal::GetCapturedStdout()) << c.name;
        EXPECT_EQ(c.expected, status) << c.name;
        EXPECT_TRUE(FakeRegisters::written.empty()) << c.name;
        EXPECT_EQ(0u, FakeRegisters::readAt) << c.name;
        EXPECT_EQ(0x11, bytes[0]) << c.name;
        // Every clock value of the script was used: the wait ran until the first expiry.
        EXPECT_EQ(c.clock.size(), ScriptedClock::next) << c.name;
    }
}

TEST_F(ChannelTest, WaitSleepsBetweenLooksAtTheStatus)
{
    // A device that never becomes ready, waited for a budget of 200 ms: the
    // status is looked at about once a millisecond at most, not spun on.
    FakeRegisters::Install(0x00);
    cch_budget_start(200);
    const unsigned char out[] = {0x53};
    EXPECT_EQ(6, mue_cch_transmit(0, 1, out));
    cch_budget_end();
    EXPECT_GE(FakeRegisters::statusReads, 10);
    EXPECT_LE(FakeRegisters::statusReads, 200 + 20);
}

TEST_F(ChannelTest, ThreeSecondsIsNotYetExpired)
{
    ScriptedClock::Use({100, 103});
    cch_timeout_start(0);
    EXPECT_FALSE(cch_timeout_expired(0));
    ScriptedClock::Use({104});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(cch_timeout_expired(0));
    EXPECT_EQ(kTimeoutLine, testing::internal::GetCapturedStdout());
}

TEST_F(ChannelTest, DeviceReadyAtExpiryIsServedByTheFinalTest)
{
    FakeRegisters::Install(0x00);
    ScriptedClock::Use({100, 101, 102, 103, 104});
    FakeRegisters::readyFrom = 104;
    const unsigned char out[] = {0x53};
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, mue_cch_transmit(0, 1, out));
    EXPECT_EQ(kTimeoutLine, testing::internal::GetCapturedStdout());
    EXPECT_EQ(Bytes({0x53}), FakeRegisters::written);
}

TEST_F(ChannelTest, CleanUpWritesThirtyFiveZerosWithoutReadyTest)
{
    FakeRegisters::Install(0x00);
    EXPECT_EQ(0, mue_acc_clean_up(p_bus_ctrl));
    EXPECT_EQ(Bytes(35, 0), FakeRegisters::written);
    EXPECT_EQ(0, FakeRegisters::statusReads);
}

TEST_F(ChannelTest, RefusedAccessFailsEveryTransferWithoutTouchingRegisters)
{
    FakeRegisters::Install(0x61);
    reg_install_hooks(nullptr, nullptr);
    ::setenv("CABDISPLAY_MVB", "sim:/nonexistent/mvb.sock", 1);
    EXPECT_EQ(2, mue_acc_init(p_bus_ctrl));
    ::unsetenv("CABDISPLAY_MVB");
    unsigned char bytes[3] = {1, 2, 3};
    EXPECT_EQ(2, mue_cch_transmit(0, 3, bytes));
    EXPECT_EQ(2, mue_cch_receive(0, 3, bytes));
    EXPECT_EQ(2, mue_cch_clean_up(0));
    EXPECT_EQ(2, mue_sv_put_device_config(p_bus_ctrl, 0));
    unsigned short word = 0x5555;
    EXPECT_EQ(2, mue_sv_get_device_config(p_bus_ctrl, &word));
    EXPECT_EQ(0x5555, word);
    EXPECT_EQ(0, FakeRegisters::statusReads);
    EXPECT_TRUE(FakeRegisters::written.empty());
    EXPECT_EQ(0ul, Device().CommandCount());
}

// --- access layer ---

class AccessTest : public BusTest {
protected:
    static Bytes Frame() { return Bytes(mue_cch_data_buf, mue_cch_data_buf + mue_cch_data_cnt); }
    // Puts reply bytes into the frame buffer as a received reply would.
    static void Received(const Bytes& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), mue_cch_data_buf);
        mue_cch_data_cnt = 0;
        mue_cch_data_ptr = mue_cch_data_buf;
    }
};

TEST_F(AccessTest, FieldsArePutHighByteFirst)
{
    const unsigned short words[] = {0x0102, 0x0304};
    EXPECT_EQ(0, mue_acc_tx_start(p_bus_ctrl, 1));  // the size has no effect
    EXPECT_EQ(0, mue_acc_tx_value8(p_bus_ctrl, 0x50));
    EXPECT_EQ(0, mue_acc_tx_value16(p_bus_ctrl, 0x1234));
    EXPECT_EQ(0, mue_acc_tx_array(p_bus_ctrl, 4, words));
    EXPECT_EQ(0, mue_acc_tx_fill(p_bus_ctrl, 2));
    EXPECT_EQ(Bytes({0x50, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00}), Frame());
    EXPECT_EQ(0, mue_acc_tx_start(p_bus_ctrl, 35));
    EXPECT_EQ(Bytes(), Frame());
}

TEST_F(AccessTest, FieldsAreTakenHighByteFirstAndIgnoreDoesNotMove)
{
    Received({0x12, 0x34, 0xAA, 0x01, 0x02, 0x03, 0x04, 0x77, 0x88, 0x99});
    unsigned short value = 0, words[2] = {};
    unsigned char byte = 0;
    EXPECT_EQ(0, mue_acc_rx_value16(p_bus_ctrl, &value));
    EXPECT_EQ(0x1234, value);
    EXPECT_EQ(0, mue_acc_rx_ignore(p_bus_ctrl, 5));
    EXPECT_EQ(0, mue_acc_rx_value8(p_bus_ctrl, &byte));
    EXPECT_EQ(0xAA, byte);
    EXPECT_EQ(0, mue_acc_rx_array(p_bus_ctrl, 4, words));
    EXPECT_EQ(0x0102, words[0]);
    EXPECT_EQ(0x0304, words[1]);
    EXPECT_EQ(0, mue_acc_rx_fill(p_bus_ctrl, 2));
    EXPECT_EQ(0, mue_acc_rx_value8(p_bus_ctrl, &byte));
    EXPECT_EQ(0x99, byte);
    EXPECT_EQ(10, mue_cch_data_cnt);
}

TEST_F(AccessTest, NothingIsPutOrTakenPastTheFrameBuffer)
{
    const unsigned short words[17] = {};
    mue_acc_tx_start(p_bus_ctrl, 0);
    EXPECT_EQ(0, mue_acc_tx_fill(p_bus_ctrl, 34));
    EXPECT_EQ(mue_status_frame, mue_acc_tx_value16(p_bus_ctrl, 0xFFFF));
    EXPECT_EQ(0, mue_acc_tx_value8(p_bus_ctrl, 0xEE));
    EXPECT_EQ(mue_status_frame, mue_acc_tx_value8(p_bus_ctrl, 0xEE));
    EXPECT_EQ(35, mue_cch_data_cnt);
    mue_acc_tx_start(p_bus_ctrl, 0);
    EXPECT_EQ(mue_status_frame, mue_acc_tx_array(p_bus_ctrl, 34 + 2, words));
    EXPECT_EQ(mue_status_frame, mue_acc_tx_fill(p_bus_ctrl, static_cast<unsigned short>(32 - 40)));
    EXPECT_EQ(0, mue_cch_data_cnt);

    Received(Bytes(35, 0x5A));
    unsigned short taken[17];
    std::fill(taken, taken + 17, 0x1111);
    EXPECT_EQ(mue_status_frame, mue_acc_rx_array(p_bus_ctrl, 36, taken));
    EXPECT_EQ(0x1111, taken[0]);
    EXPECT_EQ(0, mue_acc_rx_fill(p_bus_ctrl, 34));
    unsigned short value = 0;
    EXPECT_EQ(mue_status_frame, mue_acc_rx_value16(p_bus_ctrl, &value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(mue_status_frame, mue_acc_rx_wait(p_bus_ctrl, 36));
}

TEST_F(AccessTest, TriggerSendsTheFrameAndWaitReceivesTheReply)
{
    // Get device configuration, step by step, against the in-process device.
    mue_acc_tx_start(p_bus_ctrl, 1);
    mue_acc_tx_value8(p_bus_ctrl, 'S');
    EXPECT_EQ(0, mue_acc_tx_trigger(p_bus_ctrl));
    EXPECT_EQ(std::vector<Bytes>({{'S'}}), TakeFrames());
    EXPECT_EQ(0, mue_acc_rx_wait(p_bus_ctrl, 2));
    EXPECT_EQ(0, mue_cch_data_cnt);
    EXPECT_EQ(0, mue_acc_rx_wait(p_bus_ctrl, 0));  // nothing expected: no wait
}

}  // namespace
