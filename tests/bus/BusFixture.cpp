#include "BusFixture.h"

#include "KeypadLine.h"
#include "RegisterBackends.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The channel's and the keypad line's own millisecond clocks, put back for
// every case.
long long (*const kMonotonicMs)() = cch_clock_ms;
long long (*const kKeypadMs)() = keypad_clock_ms;

}  // namespace

const std::string kTimeoutLine =
    "\r\n##################################### TIMEOUT ###############################\r\n";

void BusTest::SetUp()
{
    work_.reset(new testsupport::TempWorkDir);
    mue_sim::AddRegisterBackends();
    ::setenv("CABDISPLAY_MVB", "model", 1);
    cch_clock = &time;
    cch_clock_ms = kMonotonicMs;
    keypad_clock_ms = kKeypadMs;
    reg_install_hooks(nullptr, nullptr);
    // A step of 0 makes ClockedWait::Wait really sleep, so a step left by an earlier case cannot
    // fake time here.
    ClockedWait::Use(0);
    Device().SetClock(nullptr);
    Device().Reset();
    bus_id = 0;
    p_bus_ctrl = &bus_id;
    mvb_poll_reset();
    mvb_read_back_configuration = false;
    mvb_configuration_unproven = false;
    // Every port buffer as at the program's start: the source port's data
    // go out at start-up as they stand.
    for (const MvbPort& entry : mvb_config_ports)
        if (entry.buffer) std::fill_n(entry.buffer, entry.size / 2, 0);
    DropPendingKeys();
    // ASSERT_EQ returns from SetUp on failure, and gtest then skips the case body.
    ASSERT_EQ(0, mue_acc_init(p_bus_ctrl));
}

void BusTest::TearDown()
{
    reg_install_hooks(nullptr, nullptr);
    cch_clock = &time;
    cch_clock_ms = kMonotonicMs;
    keypad_clock_ms = kKeypadMs;
    Device().SetClock(nullptr);
    Device().Reset();
}

std::vector<Bytes> BusTest::TakeFrames()
{
    // Frames are copied before the device clears them, so the next call returns only frames
    // received after this one.
    std::vector<Bytes> frames = Device().Frames();
    Device().ClearFrames();
    return frames;
}

long long ManualClockMs::now = 0;

long long OffsetClockMs::offset = 0;

void OffsetClockMs::Use()
{
    offset = 0;
    cch_clock_ms = &Now;
}

long long OffsetClockMs::Now()
{
    // A test raises offset to skip time; for example, an offset of 5000 makes a retry due in 5 s
    // fall due at once.
    return kMonotonicMs() + offset;
}

long long ClockedWait::stepMs = 0;

bool ClockedWait::Wait(unsigned char, long microseconds)
{
    // With a step set, no real sleep happens: with a step of 10, three waits move
    // ManualClockMs::now on by 30.
    if (stepMs > 0) {
        ManualClockMs::now += stepMs;
        return true;
    }
    // Microseconds become nanoseconds in tv_nsec, which must stay below one second, so each wait
    // is under 1000000 µs.
    timespec pause = {0, microseconds * 1000};
    ::nanosleep(&pause, nullptr);
    return true;
}

long long ModelClock::nowUs = 0;

void ModelClock::Use(reg_out_hook out)
{
    // Starting at 1 s makes Ms() begin at 1000 rather than at zero.
    nowUs = 1000000;
    mue_sim::InProcessDevice().SetClock(&Us);
    cch_clock_ms = &Ms;
    reg_install_hooks(&In, out ? out : &Out, &Wait);
    // The channel is reopened so that it runs on these hooks and this clock.
    ASSERT_EQ(0, mue_cch_init(0));
}

unsigned char ModelClock::In(unsigned short port)
{
    // Each register access costs one microsecond of model time; ports other than status and data
    // read 0xFF.
    ++nowUs;
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    if (port == cch_reg_stat)
        return device.ReadStatus();
    return port == cch_reg_data ? device.ReadData() : 0xFF;
}

void ModelClock::Out(unsigned char value, unsigned short port)
{
    ++nowUs;
    if (port == cch_reg_data)
        mue_sim::InProcessDevice().WriteData(value);
}

bool ModelClock::Wait(unsigned char, long microseconds)
{
    nowUs += microseconds;
    return true;
}

std::vector<time_t> ScriptedClock::values;
std::size_t ScriptedClock::next = 0;
time_t ScriptedClock::last = 0;

void ScriptedClock::Use(const std::vector<time_t>& script)
{
    values = script;
    next = 0;
    last = 0;
    cch_clock = &Now;
}

time_t ScriptedClock::Now(time_t* out)
{
    // Past the end of the script the last value repeats: {10, 20} gives 10, 20, 20, 20 and so on.
    last = next < values.size() ? values[next++] : values.back();
    if (out)
        *out = last;
    return last;
}

time_t JumpClock::now = 0;

void JumpClock::Use()
{
    now = 1000;
    cch_clock = &Now;
}

time_t JumpClock::Now(time_t* out)
{
    // The first reading after Use is 1004, the next 1008.
    now += 4;
    if (out)
        *out = now;
    return now;
}

unsigned long FastClock::readings = 0;

void FastClock::Use()
{
    readings = 0;
    cch_clock = &Now;
}

time_t FastClock::Now(time_t* out)
{
    // Readings 0 to 19 give 1000, reading 20 gives 1001, and so on.
    const time_t now = static_cast<time_t>(1000 + readings++ / 20);
    if (out)
        *out = now;
    return now;
}

long long CommandClock::costMs = 0;

void CommandClock::Use(long long cost)
{
    costMs = cost;
    cch_clock_ms = &Now;
}

long long CommandClock::Now()
{
    // With a cost of 50 ms and 3 commands carried out, the clock reads 150; it moves only as the
    // device works.
    return costMs * static_cast<long long>(mue_sim::InProcessDevice().CommandCount());
}

unsigned char FakeRegisters::status = 0;
std::size_t FakeRegisters::readable = 0;
time_t FakeRegisters::readyFrom = 0;
std::size_t FakeRegisters::replyAfterWrites = 0;
int FakeRegisters::statusReads = 0;
int FakeRegisters::dataReads = 0;
Bytes FakeRegisters::written;
Bytes FakeRegisters::toRead;
std::size_t FakeRegisters::readAt = 0;

void FakeRegisters::Install(unsigned char fixedStatus)
{
    status = fixedStatus;
    // The largest size_t means the whole queue is readable unless a test lowers it.
    readable = static_cast<std::size_t>(-1);
    readyFrom = 0;
    replyAfterWrites = 0;
    statusReads = 0;
    dataReads = 0;
    written.clear();
    toRead.clear();
    readAt = 0;
    reg_install_hooks(&In, &Out, &ClockedWait::Wait);
    ASSERT_EQ(0, mue_cch_init(0));
}

unsigned char FakeRegisters::In(unsigned short port)
{
    if (port == cch_reg_stat) {
        ++statusReads;
        // A nonzero readyFrom, once the scripted clock's last reading reaches it, forces 0x61
        // whatever the queue holds.
        if (readyFrom && ScriptedClock::last >= readyFrom)
            return 0x61;
        // With 4 bytes queued and readable at 2, bit 0 clears after two data reads and later reads
        // give 0xFF.
        const bool ready = written.size() >= replyAfterWrites && readAt < std::min(toRead.size(), readable);
        return static_cast<unsigned char>(status | (ready ? 0x01 : 0x00));
    }
    ++dataReads;
    // Before enough bytes are written, a data read gives 0xFF and takes nothing from the queue.
    if (written.size() < replyAfterWrites)
        return 0xFF;
    return readAt < std::min(toRead.size(), readable) ? toRead[readAt++] : 0xFF;
}

void FakeRegisters::Out(unsigned char value, unsigned short port)
{
    if (port == cch_reg_data)
        written.push_back(value);
}

unsigned long BlockedDevice::afterCommands = 0;
int BlockedDevice::blockedReads = 0;
BlockedDevice::Wait BlockedDevice::wait = BlockedDevice::Send;

void BlockedDevice::Install(unsigned long after, Wait which, int reads)
{
    afterCommands = after;
    wait = which;
    // A negative count selects the default of 2 blocked reads.
    blockedReads = reads >= 0 ? reads : 2;
    reg_install_hooks(&In, &Out, &ClockedWait::Wait);
    ASSERT_EQ(0, mue_cch_init(0));
}

unsigned char BlockedDevice::In(unsigned short port)
{
    mue_sim::MueDevice& device = mue_sim::InProcessDevice();
    if (port != cch_reg_stat)
        return device.ReadData();
    // Only status reads in the chosen phase are blocked: Send while no reply waits, Receive while
    // one does; each blocked read uses up one of the count.
    if (device.CommandCount() >= afterCommands && blockedReads > 0 && device.ReplyWaiting() == (wait == Receive)) {
        --blockedReads;
        return 0x00;
    }
    return device.ReadStatus();
}

void BlockedDevice::Out(unsigned char value, unsigned short port)
{
    if (port == cch_reg_data)
        mue_sim::InProcessDevice().WriteData(value);
}

PtyPair::PtyPair()
{
    keypad_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (keypad_ < 0 || ::grantpt(keypad_) != 0 || ::unlockpt(keypad_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    name_ = ::ptsname(keypad_);
}

PtyPair::~PtyPair()
{
    if (line_ >= 0)
        ::close(line_);
    CloseKeypadSide();
}

void PtyPair::CloseKeypadSide()
{
    if (keypad_ >= 0)
        ::close(keypad_);
    // Setting -1 makes a later call, as from the destructor, close nothing.
    keypad_ = -1;
}

int PtyPair::OpenLine()
{
    line_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    termios raw;
    ::tcgetattr(line_, &raw);
    ::cfmakeraw(&raw);
    // VMIN and VTIME of 0 make a read return at once with what is there, or 0 bytes.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(line_, TCSANOW, &raw);
    return line_;
}

void PtyPair::Press(const Bytes& bytes, int lineFd) const
{
    if (lineFd < 0)
        lineFd = line_;
    if (::write(keypad_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("keypad write failed");
    ::tcdrain(keypad_);
    // The line discipline hands the bytes on asynchronously; wait until they are readable.
    for (int round = 0; lineFd >= 0 && round < 200; ++round) {
        int waiting = 0;
        if (::ioctl(lineFd, FIONREAD, &waiting) != 0 || waiting >= static_cast<int>(bytes.size()))
            break;
        pollfd p = {lineFd, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
}
