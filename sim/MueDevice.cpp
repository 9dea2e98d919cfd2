// The MUE device model: command parser and the device's answers.
#include "MueDevice.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace mue_sim {

namespace {

struct CommandShape {
    unsigned char letter;
    std::size_t length;  // bytes received, letter included
    std::size_t reply;   // bytes answered
};

// Every command the device understands, the length of its frame and of its reply.
const CommandShape kCommands[] = {
    {'H', 3, 0},    // put port configuration: config word
    {'I', 3, 2},    // get port configuration: port address -> config word
    {'P', 35, 0},   // put port data: port address, 32 data bytes
    {'G', 3, 35},   // get port data: port address -> status, 32 data bytes, freshness
    {'C', 3, 0},    // put device configuration: config word
    {'S', 1, 2},    // get device configuration -> config word
    {'A', 3, 0},    // put bus-administrator configuration: word
    {'D', 3, 5},    // get device status: word -> status, device status, freshness
};

const unsigned short kBaEnable = 0x2000;      // bus-administrator enable bit
const unsigned char kSinkBothLines = 0xC0;    // port status: received on lines A and B
const unsigned short kFresh = 0x0000;
const unsigned short kNeverRefreshed = 0xFFFF;

}  // namespace

long long MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long MonotonicUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::size_t CommandLength(unsigned char letter)
{
    for (const CommandShape& shape : kCommands)
        if (shape.letter == letter)
            return shape.length;
    return 0;
}

std::size_t ReplyLength(unsigned char letter)
{
    for (const CommandShape& shape : kCommands)
        if (shape.letter == letter)
            return shape.reply;
    return 0;
}

MueDevice::MueDevice()
{
    Reset();
}

void MueDevice::Reset()
{
    std::memset(config_, 0, sizeof config_);
    std::memset(configured_, 0, sizeof configured_);
    std::memset(data_, 0, sizeof data_);
    std::memset(published_, 0, sizeof published_);
    std::memset(publishedMask_, 0, sizeof publishedMask_);
    deviceConfig_ = 0;
    baConfig_ = 0;
    std::memset(command_, 0, sizeof command_);
    commandLength_ = 0;
    commandExpected_ = 0;
    commandReadyAt_ = 0;
    lastTakenAt_ = 0;
    std::memset(lastConfigReply_, 0, sizeof lastConfigReply_);
    faults = Faults();
    DropReplies();
    frames_.clear();
    record_ = true;
    commands_ = 0;
    portReads_ = 0;
    garbageState_ = 0x2545F491u;
    mixState_ = 0;
    mixed_ = MixCounts();
    lastPutLostUs_ = -1;
}

unsigned char MueDevice::ReadStatus() const
{
    if (faults.noCard)
        return 0xFF;
    unsigned char status = faults.neverTakesBytes ? 0x00 : kStatusTxReady;
    if (ReplyWaiting())
        status |= kStatusRxReady;
    return status;
}

void MueDevice::WriteData(unsigned char byte)
{
    if (faults.neverTakesBytes)
        return;
    if (faults.mixPermille && commandLength_ == 0)
        MixCommand(byte);
    if (faults.loseOnce && LoseThisByte(byte)) {
        if ((commandLength_ == 0 ? byte : command_[0]) == 'P')
            lastPutLostUs_ = NowUs();
        faults.loseOnce = false;
        if (!faults.OnceArmed())
            faults.oncePort = -1;
        return;  // lost on the way: the next byte takes its place
    }
    if (commandLength_ == 0) {
        commandExpected_ = CommandLength(byte);
        if (commandExpected_ == 0)
            return;  // idle: zero bytes of a clean-up and stray bytes are ignored
    }
    command_[commandLength_++] = byte;
    if (commandLength_ == commandExpected_) {
        Execute();
        commandLength_ = 0;
    }
}

void MueDevice::ForgetConfiguration()
{
    std::memset(config_, 0, sizeof config_);
    std::memset(configured_, 0, sizeof configured_);
    std::memset(data_, 0, sizeof data_);
    deviceConfig_ = 0;
    baConfig_ = 0;
    commandLength_ = 0;
    commandExpected_ = 0;
}

// The byte about to be written is the one the lose fault takes away: byte
// loseAt of the next command (its last when loseAt is past its end), of
// onceLetter (for oncePort when a port is given). The port is known from
// the command's third byte on.
bool MueDevice::LoseThisByte(unsigned char byte) const
{
    const std::size_t at = commandLength_;
    const std::size_t length = at == 0 ? CommandLength(byte) : commandExpected_;
    if (length == 0)
        return false;  // not part of a command
    const std::size_t lose = faults.loseAt < length ? faults.loseAt : length - 1;
    if (at != lose)
        return false;
    if (faults.oncePort < 0)
        return true;
    if (faults.oncePort == Faults::kAnyPort)
        return (at == 0 ? byte : command_[0]) == faults.onceLetter;
    if (at < 2 || command_[0] != faults.onceLetter)
        return false;
    const unsigned low = at == 2 ? byte : command_[2];
    return ((command_[1] << 8 | low) & kConfigAddressMask) == static_cast<unsigned>(faults.oncePort);
}

// The random mix: draws whether the command this letter begins gets a
// fault, and which (a command without a reply can only lose a byte).
void MueDevice::MixCommand(unsigned char letter)
{
    const std::size_t length = CommandLength(letter);
    if (length == 0 || faults.OnceArmed() || MixDraw(1000) >= faults.mixPermille)
        return;
    const unsigned replyLength = static_cast<unsigned>(ReplyLength(letter));
    enum { Lose, Drop, Change, StrayAfter, StrayBefore, Trailing, Twice, Double, Kinds };
    const unsigned kind = replyLength ? MixDraw(Kinds) : static_cast<unsigned>(Lose);
    faults.oncePort = -1;
    switch (kind) {
    case Lose:
        faults.loseOnce = true;
        faults.loseAt = MixDraw(static_cast<unsigned>(length));
        ++mixed_.commandByteLost;
        if (letter == 'P')
            ++mixed_.putByteLost;
        break;
    case Drop:
        faults.dropOnce = true;
        faults.dropAt = MixDraw(replyLength);
        ++mixed_.replyByteLost;
        break;
    case Change:
        faults.changeOnce = true;
        faults.changeAt = MixDraw(replyLength);
        ++mixed_.replyByteChanged;
        break;
    case StrayAfter:
        faults.strayOnce = true;
        ++mixed_.strayAfter;
        break;
    case StrayBefore:
        faults.strayBefore.assign(1, kStrayByte);
        ++mixed_.strayBefore;
        break;
    case Trailing:
        faults.trailOnceMs = 10;
        faults.trailOnceBytes = 1;
        ++mixed_.trailing;
        break;
    case Twice:
        faults.twiceOnce = true;
        ++mixed_.twice;
        break;
    default:
        faults.doubleOnce = true;
        faults.doubleAfter = 1 + MixDraw(3);
        ++mixed_.doubled;
        break;
    }
}

// xorshift from the mix's seed: 0 .. range-1.
unsigned MueDevice::MixDraw(unsigned range)
{
    if (mixState_ == 0)
        mixState_ = (faults.mixSeed * 2654435761u) | 1u;
    mixState_ ^= mixState_ << 13;
    mixState_ ^= mixState_ >> 17;
    mixState_ ^= mixState_ << 5;
    return range ? mixState_ % range : 0;
}

void MueDevice::EraseReplyByte(std::size_t at)
{
    reply_.erase(reply_.begin() + static_cast<std::ptrdiff_t>(at));
    if (slow_) {
        replyReadyAt_.erase(replyReadyAt_.begin() + static_cast<std::ptrdiff_t>(at));
        replyGapUs_.erase(replyGapUs_.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void MueDevice::DropReplies()
{
    reply_.clear();
    replyReadyAt_.clear();
    replyGapUs_.clear();
    slow_ = commandReadyAt_ != 0 || faults.paceUs != 0;
}

long long MueDevice::NextReplyInUs() const
{
    if (reply_.empty())
        return -1;
    if (!slow_)
        return 0;
    const long long readyAt = FrontReadyAt(), now = NowUs();
    return now >= readyAt ? 0 : readyAt - now;
}

long MueDevice::NextReplyInMs() const
{
    const long long us = NextReplyInUs();
    if (us <= 0)
        return static_cast<long>(us);
    const long long ms = (us + 999) / 1000;
    return ms > LONG_MAX ? LONG_MAX : static_cast<long>(ms);
}

unsigned char MueDevice::ReadData()
{
    if (!ReplyWaiting())
        return 0xFF;
    unsigned char byte = reply_.front();
    reply_.pop_front();
    if (slow_) {
        replyReadyAt_.pop_front();
        replyGapUs_.pop_front();
        lastTakenAt_ = NowUs();
    }
    return byte;
}

void MueDevice::Feed(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        WriteData(bytes[i]);
}

std::size_t MueDevice::TakeReply(unsigned char* out, std::size_t max)
{
    std::size_t taken = 0;
    while (taken < max && ReplyWaiting())
        out[taken++] = ReadData();
    return taken;
}

void MueDevice::SetSinkWord(unsigned port, unsigned word, unsigned short value)
{
    if (port >= kPortCount || word >= kPortWords)
        return;
    published_[port][2 * word] = static_cast<unsigned char>(value >> 8);
    published_[port][2 * word + 1] = static_cast<unsigned char>(value & 0xFF);
    publishedMask_[port] |= static_cast<unsigned short>(1u << word);
}

unsigned short MueDevice::PortWord(unsigned port, unsigned word) const
{
    if (port >= kPortCount || word >= kPortWords)
        return 0;
    const bool sink = !(config_[port] & kConfigSource);
    const unsigned char* bytes = (sink && (publishedMask_[port] >> word & 1)) ? published_[port] : data_[port];
    return static_cast<unsigned short>(bytes[2 * word] << 8 | bytes[2 * word + 1]);
}

unsigned short MueDevice::PortConfig(unsigned port) const
{
    return port < kPortCount ? config_[port] : 0;
}

bool MueDevice::PortConfigured(unsigned port) const
{
    return port < kPortCount && configured_[port];
}

unsigned short MueDevice::Address(std::size_t at) const
{
    return static_cast<unsigned short>((command_[at] << 8 | command_[at + 1]) & kConfigAddressMask);
}

unsigned char MueDevice::PortStatus(unsigned port) const
{
    const bool sink = !(config_[port] & kConfigSource);
    return (configured_[port] && sink && publishedMask_[port]) ? kSinkBothLines : 0x00;
}

void MueDevice::Execute()
{
    if (faults.restartOnce) {  // the command being carried out is kept
        unsigned char command[kMaxFrame];
        const std::size_t length = commandLength_;
        std::copy(command_, command_ + length, command);
        ForgetConfiguration();
        std::copy(command, command + length, command_);
        commandLength_ = length;
        faults.restartOnce = false;
        faults.forgetOnReopen = true;
    }
    if (faults.newDeviceConfig >= 0) {
        deviceConfig_ = static_cast<unsigned short>(faults.newDeviceConfig);
        faults.newDeviceConfig = -1;
    }
    if (faults.newPortConfig >= 0) {
        const unsigned short word = static_cast<unsigned short>(faults.newPortConfig);
        config_[word & kConfigAddressMask] = word;
        configured_[word & kConfigAddressMask] = true;
        faults.newPortConfig = -1;
    }
    ++commands_;
    if (record_)
        frames_.push_back(Frame(command_, command_ + commandLength_));
    // A reply on a paced line needs a byte time for its first byte too.
    commandReadyAt_ = (faults.replyDelayMs || faults.paceUs)
                          ? NowUs() + 1000ll * faults.replyDelayMs + faults.paceUs
                          : 0;
    if (commandReadyAt_ != 0 && !slow_) {
        replyReadyAt_.assign(reply_.size(), 0);  // the replies before it are readable at once
        replyGapUs_.assign(reply_.size(), 0);
        slow_ = true;
    } else if (commandReadyAt_ == 0 && slow_ &&
               std::all_of(replyReadyAt_.begin(), replyReadyAt_.end(), [](long long at) { return at == 0; }) &&
               std::all_of(replyGapUs_.begin(), replyGapUs_.end(), [](long long gap) { return gap == 0; })) {
        replyReadyAt_.clear();
        replyGapUs_.clear();
        slow_ = false;
    }
    const std::size_t before = reply_.size();
    Answer();
    if (faults.trailMs && reply_.size() > before) {
        Slow();
        Trail(before, reply_.size(), faults.trailMs, faults.trailBytes);
    }
    // The double fault's lost byte is owed by a reply after the one it
    // struck, whatever its command.
    const bool lostByteOwed = faults.dropLaterIn > 0;
    ApplyOnceFaults(before);
    if (lostByteOwed && reply_.size() > before && --faults.dropLaterIn == 0) {
        Slow();
        EraseReplyByte(reply_.size() - 1);
        if (!faults.OnceArmed())
            faults.oncePort = -1;
    }
}

// Marks the ready times of a slow device on every reply byte waiting.
void MueDevice::Slow()
{
    if (!slow_) {
        replyReadyAt_.assign(reply_.size(), 0);
        replyGapUs_.assign(reply_.size(), 0);
    }
    slow_ = true;
}

// The last `bytes` bytes of the reply from..end (all but its first at
// most) ms after the rest of it was taken, as a line brings them.
void MueDevice::Trail(std::size_t from, std::size_t end, unsigned ms, unsigned bytes)
{
    const std::size_t count = end - from;
    if (count < 2)
        return;
    const std::size_t trailing = bytes < count ? bytes : count - 1;
    replyGapUs_[end - trailing] = 1000ll * ms;
}

// The command just carried out is the one the once faults wait for: any,
// or onceLetter for oncePort.
bool MueDevice::OnceStrikes() const
{
    if (faults.oncePort == Faults::kAnyPort)
        return command_[0] == faults.onceLetter;
    return faults.oncePort < 0 ||
           (command_[0] == faults.onceLetter && commandLength_ >= 3 && Address(1) == faults.oncePort);
}

// The faults that strike the next reply sent, on the reply just queued
// (the bytes from `before` on); a command without a reply leaves them armed.
void MueDevice::ApplyOnceFaults(std::size_t before)
{
    const std::size_t count = reply_.size() - before;
    if (count == 0 || !faults.ReplyFaultArmed() || !OnceStrikes())
        return;
    if (faults.oncePass > 0) {
        --faults.oncePass;
        return;
    }
    Slow();
    const long long now = NowUs();
    const auto at = [this](std::size_t i) { return replyReadyAt_.begin() + static_cast<std::ptrdiff_t>(i); };
    const std::size_t start = before;  // the stray bytes ahead of it come with it
    std::size_t end = reply_.size();
    if (faults.doubleOnce) {
        faults.strayBefore.assign(1, kStrayByte);
        faults.dropLaterIn = faults.doubleAfter ? faults.doubleAfter : 1;
        faults.doubleOnce = false;
    }
    if (!faults.strayBefore.empty() || faults.strayBeforeEcho) {
        const std::vector<unsigned char> stray =
            faults.strayBeforeEcho ? std::vector<unsigned char>(lastConfigReply_, lastConfigReply_ + 2)
                                   : faults.strayBefore;
        reply_.insert(reply_.begin() + static_cast<std::ptrdiff_t>(before), stray.begin(), stray.end());
        replyReadyAt_.insert(at(before), stray.size(), replyReadyAt_[before]);
        replyGapUs_.insert(replyGapUs_.begin() + static_cast<std::ptrdiff_t>(before), stray.size(), 0);
        before += stray.size();
        end = reply_.size();
        faults.strayBefore.clear();
        faults.strayBeforeEcho = false;
    }
    if (faults.twiceOnce) {
        for (std::size_t i = before; i < end; ++i) {
            reply_.push_back(reply_[i]);
            replyReadyAt_.push_back(replyReadyAt_[end - 1]);
            replyGapUs_.push_back(replyGapUs_[i]);
        }
        faults.twiceOnce = false;
    }
    const std::size_t half = before + count / 2;
    if (faults.lateOnceMs) {
        for (std::size_t i = start; i < reply_.size(); ++i)
            replyReadyAt_[i] = (replyReadyAt_[i] ? replyReadyAt_[i] : now) + 1000ll * faults.lateOnceMs;
        faults.lateOnceMs = 0;
    }
    const long long first = replyReadyAt_[before] ? replyReadyAt_[before] : now;
    if (faults.cutOnce && count >= 2) {
        std::fill(at(half), replyReadyAt_.end(), kNever);
        faults.cutOnce = false;
    } else if (faults.splitOnceMs && count >= 2) {
        std::fill(at(half), replyReadyAt_.end(), first + 1000ll * faults.splitOnceMs);
        faults.splitOnceMs = 0;
    } else if (faults.trailOnceMs && count >= 2) {
        Trail(before, end, faults.trailOnceMs, faults.trailOnceBytes);
        faults.trailOnceMs = 0;
    }
    if (faults.strayOnce) {
        const long long last = replyReadyAt_.back();
        reply_.push_back(kStrayByte);
        replyReadyAt_.push_back(last);
        replyGapUs_.push_back(0);
        faults.strayOnce = false;
    }
    // The reply's own bytes: before .. before + count.
    if (faults.changeOnce) {
        reply_[before + std::min<std::size_t>(faults.changeAt, count - 1)] ^= 0xFF;
        faults.changeOnce = false;
    }
    if (faults.dropOnce) {
        EraseReplyByte(before + std::min<std::size_t>(faults.dropAt, count - 1));
        faults.dropOnce = false;
    }
    if (!faults.OnceArmed())
        faults.oncePort = -1;
}

void MueDevice::Answer()
{
    // The 16-bit field after the letter; the one-byte command has none.
    if (faults.noCard) {
        // Nothing answers but the floating bus: 0xFF for every byte read.
        if (command_[0] == 'G')
            ++portReads_;
        if (!faults.noReply)
            for (std::size_t i = ReplyLength(command_[0]); i > 0; --i)
                PushReply(0xFF);
        return;
    }
    const unsigned short word =
        commandLength_ >= 3 ? static_cast<unsigned short>(command_[1] << 8 | command_[2]) : 0;
    switch (command_[0]) {
    case 'H': {
        const unsigned port = word & kConfigAddressMask;
        config_[port] = word;
        configured_[port] = true;
        break;
    }
    case 'I':
        Reply16(config_[Address(1)]);  // 0 for a port not configured
        lastConfigReply_[0] = static_cast<unsigned char>(config_[Address(1)] >> 8);
        lastConfigReply_[1] = static_cast<unsigned char>(config_[Address(1)] & 0xFF);
        break;
    case 'P': {
        const unsigned port = Address(1);
        for (unsigned w = 0; w < kPortWords; ++w) {
            const unsigned short before = static_cast<unsigned short>(data_[port][2 * w] << 8 | data_[port][2 * w + 1]);
            data_[port][2 * w] = command_[3 + 2 * w];
            data_[port][2 * w + 1] = command_[4 + 2 * w];
            const unsigned short after = static_cast<unsigned short>(data_[port][2 * w] << 8 | data_[port][2 * w + 1]);
            if (before != after && observer_)
                observer_(port, w, before, after);
        }
        break;
    }
    case 'G': {
        ++portReads_;
        const unsigned port = Address(1);
        if (faults.forgetOnReopen && !configured_[port]) {
            // A port the device does not know: nothing from the bus.
            Reply8(0x00);
            for (unsigned w = 0; w < kPortWords; ++w)
                Reply16(0);
            Reply16(kNeverRefreshed);
            break;
        }
        Reply8(PortStatus(port));
        for (unsigned w = 0; w < kPortWords; ++w)
            Reply16(PortWord(port, w));
        Reply16(publishedMask_[port] ? kFresh : kNeverRefreshed);
        break;
    }
    case 'C':
        deviceConfig_ = word;
        break;
    case 'S': {
        // A working device has no bus-administrator function: the enable bit reads back clear.
        const unsigned short working = static_cast<unsigned short>(deviceConfig_ & ~kBaEnable);
        switch (faults.checkAnswer) {
        case CheckAnswer::Working: Reply16(working); break;
        case CheckAnswer::BytesSwapped: Reply16(static_cast<unsigned short>(working << 8 | working >> 8)); break;
        case CheckAnswer::Unchanged: Reply16(deviceConfig_); break;
        }
        break;
    }
    case 'A':
        baConfig_ = word;
        break;
    case 'D':
        Reply8(kSinkBothLines);
        Reply16(deviceConfig_);
        Reply16(kFresh);
        break;
    }
}

// xorshift: the same garbage on every run.
unsigned char MueDevice::GarbageByte()
{
    garbageState_ ^= garbageState_ << 13;
    garbageState_ ^= garbageState_ >> 17;
    garbageState_ ^= garbageState_ << 5;
    return static_cast<unsigned char>(garbageState_ >> 24);
}

MueDevice& InProcessDevice()
{
    static MueDevice* device = new MueDevice;  // never freed: lives as long as the program
    return *device;
}

}  // namespace mue_sim
