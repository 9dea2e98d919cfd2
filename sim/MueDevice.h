// Model of the MVB interface device as the display's driver sees it: the
// device side of the MUE character-channel protocol, with a data register, a
// status register, port configuration and 32 bytes of data memory for each of
// the 4096 ports, and the device configuration word.
//
// The same model answers in the program (CABDISPLAY_MVB=model reaches
// InProcessDevice(), see RegisterBackends.h) and behind the mvbsim program's
// socket. A command is carried out as soon as its last byte is
// written; its reply is ready at once (the driver's wait sees ready at its
// first status read), or after the reply delay of a slow device, and with
// a line rate (paceUs) one byte at a time, each one byte time after the one
// before was taken, as a serial line brings them.
//
// Use in tests:
//   mue_sim::MueDevice& dev = mue_sim::InProcessDevice();
//   dev.Reset();                         // power-on state, no faults
//   dev.SetSinkWord(1020, 0, 0xABCD);    // what a unit publishes on a sink port
//   ... run the driver ...
//   dev.PortWord(301, 3);                // what the display wrote to its source port
//   dev.Frames();                        // every command received, as bytes
//   dev.faults.noReply = true;           // the next commands time out
//   dev.faults.lateOnceMs = 6000;        // the next reply 6 s late, the rest behind it
//   dev.SetClock(&MyClockUs);            // the device's time on a clock of the test's own
#ifndef CABDISPLAY_SIM_MUEDEVICE_H
#define CABDISPLAY_SIM_MUEDEVICE_H

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace mue_sim {

// Milliseconds and microseconds on the monotonic clock (the device's reply
// times, unless a test gives the device a clock of its own).
long long MonotonicMs();
long long MonotonicUs();

class MueDevice {
public:
    static const unsigned kPortCount = 4096;   // port addresses 0..4095
    static const unsigned kPortBytes = 32;     // data memory per port
    static const unsigned kPortWords = kPortBytes / 2;
    static const unsigned kMaxFrame = 35;      // longest command or reply

    // Status register bits as the driver tests them.
    static const unsigned char kStatusTxReady = 0x60;
    static const unsigned char kStatusRxReady = 0x01;

    // Bits of the port configuration word.
    static const unsigned short kConfigSource = 0x8000;
    static const unsigned short kConfigAddressMask = 0x0FFF;

    // How the device answers the driver's check of the device configuration
    // (0x3F3F written, read back).
    enum class CheckAnswer {
        Working,       // bus-administrator bit cleared: 0x1F3F
        BytesSwapped,  // the working answer with its bytes exchanged: 0x3F1F
        Unchanged,     // the value as written: 0x3F3F
    };

    struct Faults {
        bool noReply = false;          // commands are carried out, their replies are lost
        bool neverTakesBytes = false;  // never ready to take bytes; written bytes are lost
        // No card: the registers read 0xFF (status stuck with every bit set);
        // commands are not carried out and every reply byte reads 0xFF.
        bool noCard = false;
        bool garbage = false;          // commands are carried out, reply bytes are random
        CheckAnswer checkAnswer = CheckAnswer::Working;
        // A slow device: each reply becomes readable this many milliseconds
        // after its command was carried out; 0: at once.
        unsigned replyDelayMs = 0;
        // The line: each reply byte becomes readable this many microseconds
        // after the one before it was taken (the first one this long after
        // its command); 0: a whole reply at once.
        unsigned paceUs = 0;
        // Every reply's last trailBytes bytes come this many milliseconds
        // after the rest of it; 0: with it.
        unsigned trailMs = 0;
        unsigned trailBytes = 2;
        // Once each, on the next reply the device sends (cleared as it does):
        unsigned lateOnceMs = 0;   // it comes this much later; the replies after it wait behind it
        unsigned splitOnceMs = 0;  // its first half comes, the rest this much later
        unsigned trailOnceMs = 0;  // its last trailOnceBytes bytes come this much after the rest
        unsigned trailOnceBytes = 2;
        bool strayOnce = false;    // one byte nobody asked for follows it (kStrayByte)
        bool cutOnce = false;      // its first half comes, the rest never (the link is closed then)
        bool twiceOnce = false;    // it is sent twice, the copy right behind it
        // Bytes nobody asked for right ahead of it: these, or with
        // strayBeforeEcho the last reply to a get-port-config (which looks
        // like the answer to a proof).
        std::vector<unsigned char> strayBefore;
        bool strayBeforeEcho = false;
        // Once, on the next reply: its byte dropAt (past its end: its last)
        // is lost on the line; its byte changeAt (past its end: its last)
        // comes with every bit inverted.
        bool dropOnce = false;
        unsigned dropAt = kMaxFrame;
        bool changeOnce = false;
        unsigned changeAt = kMaxFrame;
        // Once, two faults that cancel out: one byte nobody asked for
        // (kStrayByte) right ahead of the next reply, and the last byte of
        // the doubleAfter-th reply after it lost (counted over every reply).
        bool doubleOnce = false;
        unsigned doubleAfter = 1;
        unsigned dropLaterIn = 0;  // replies until that lost byte (0: none owed)
        // Once, on the next command: its byte loseAt (0 the letter; past its
        // end: its last byte) never reaches the device, which takes the next
        // byte written in its place.
        bool loseOnce = false;
        unsigned loseAt = kMaxFrame;
        // With a port (0-4095) these strike the next reply to (or the next
        // command of) onceLetter for that port instead: a get-port-data ('G'),
        // get-port-config ('I'), put-port-data ('P') or put-port-config ('H',
        // the port its word configures); -1: the next reply (or command)
        // whatever it is; kAnyPort: the next command of onceLetter, whatever
        // its port.
        static constexpr int kAnyPort = 0x10000;
        int oncePort = -1;
        unsigned char onceLetter = 'G';
        // With a port: this many of its replies pass untouched before the
        // one the fault strikes (so that a fault armed again and again never
        // strikes two replies of the port one after the other).
        unsigned oncePass = 0;
        // One of the faults that strike a reply is armed.
        bool ReplyFaultArmed() const
        {
            return lateOnceMs || splitOnceMs || trailOnceMs || strayOnce || cutOnce || twiceOnce ||
                   !strayBefore.empty() || strayBeforeEcho || dropOnce || changeOnce || doubleOnce;
        }
        // One of the once faults is armed (or the double fault's lost byte
        // is still owed).
        bool OnceArmed() const
        {
            return ReplyFaultArmed() || loseOnce || dropLaterIn > 0 || restartOnce || newDeviceConfig >= 0 ||
                   newPortConfig >= 0;
        }
        // A random mix of the line's faults: each command, with this chance
        // in a thousand (0: none), gets one of them, drawn at random: a byte
        // of it lost on its way; one of its reply lost, changed, followed or
        // preceded by a stray byte, or trailing 10 ms; the reply sent twice;
        // the double fault. mixSeed starts the draws (the same run for the
        // same seed).
        unsigned mixPermille = 0;
        unsigned mixSeed = 1;
        // A new link finds the device as at power-on (ForgetConfiguration);
        // meanwhile a port not configured answers nothing of the bus.
        bool forgetOnReopen = false;
        // Once, before the next command is carried out: the device restarts
        // behind the link (ForgetConfiguration, and forgetOnReopen from then
        // on); or its device configuration becomes newDeviceConfig (0-0xFFFF;
        // -1: none), as a command's lost byte may make it.
        bool restartOnce = false;
        long newDeviceConfig = -1;
        // Once, before the next command is carried out: the port its
        // address bits name takes newPortConfig (0-0xFFFF; -1: none) as its
        // configuration, as the data bytes of a put whose letter was lost
        // may make it.
        long newPortConfig = -1;
    };

    // The byte that a stray-byte fault sends: neither 0x00 nor 0xFF.
    static constexpr unsigned char kStrayByte = 0xA5;

    typedef std::vector<unsigned char> Frame;
    // What the random mix has struck so far, by kind.
    struct MixCounts {
        unsigned long commandByteLost = 0, putByteLost = 0, replyByteLost = 0, replyByteChanged = 0,
                      strayAfter = 0, strayBefore = 0, trailing = 0, twice = 0, doubled = 0;
        unsigned long Total() const
        {
            return commandByteLost + replyByteLost + replyByteChanged + strayAfter + strayBefore + trailing + twice +
                   doubled;
        }
    };
    const MixCounts& Mixed() const { return mixed_; }
    // The device clock (microseconds) at which the mix last lost a byte of
    // a put-port-data command; -1: never.
    long long LastPutByteLostUs() const { return lastPutLostUs_; }

    // Called for every word of a port's data memory that a put-port-data
    // command changes (port, word index, old value, new value).
    typedef std::function<void(unsigned, unsigned, unsigned short, unsigned short)> WordChange;

    MueDevice();

    // The device's clock in microseconds (reply times, the line's pace); the
    // monotonic clock unless set. Kept by Reset.
    typedef long long (*ClockUs)();
    void SetClock(ClockUs clock) { clock_ = clock ? clock : &MonotonicUs; }
    long long NowUs() const { return clock_(); }

    // Power-on state: every port configuration, data word and published word
    // 0, device configuration 0, no partial command, no reply waiting, frame
    // list empty, recording on, no faults. The change observer and the
    // clock are kept.
    void Reset();

    // --- register side (the "model" way of the bus driver) ---
    unsigned char ReadStatus() const;     // 0x60 | 0x01 while a reply byte waits (no card: 0xFF)
    void WriteData(unsigned char byte);   // one byte of a command
    unsigned char ReadData();             // next reply byte; 0xFF when none

    // --- byte-stream side (socket link) ---
    void Feed(const unsigned char* bytes, std::size_t count);
    std::size_t TakeReply(unsigned char* out, std::size_t max);
    // A reply byte is readable now.
    bool ReplyWaiting() const { return !reply_.empty() && (!slow_ || NowUs() >= FrontReadyAt()); }
    // Milliseconds (microseconds) until the next reply byte becomes
    // readable: 0 when one is readable now, -1 when no reply is owed.
    long NextReplyInMs() const;
    long long NextReplyInUs() const;
    // Forgets the replies not yet taken (the link they were owed on is gone).
    void DropReplies();
    // The first half of a cut reply has been taken and the rest will never
    // come: the link is to be closed.
    bool ReplyCut() const { return slow_ && !reply_.empty() && replyReadyAt_.front() == kNever; }

    // The device as at power-on but for the bus: every port configuration,
    // port data memory, the device and bus-administrator configuration and
    // any partial command are forgotten; words published on sink ports stay.
    void ForgetConfiguration();

    // --- ports ---
    // Sets a word that a bus unit publishes on a sink port (word 0..15, high
    // byte first on the bus). Get-port-data answers published words whatever
    // the program last wrote into the port's memory.
    void SetSinkWord(unsigned port, unsigned word, unsigned short value);
    // A port's data word as get-port-data would answer it.
    unsigned short PortWord(unsigned port, unsigned word) const;
    unsigned short PortConfig(unsigned port) const;
    bool PortConfigured(unsigned port) const;
    unsigned short DeviceConfig() const { return deviceConfig_; }
    unsigned short BaConfig() const { return baConfig_; }

    // --- received commands ---
    const std::vector<Frame>& Frames() const { return frames_; }
    void ClearFrames() { frames_.clear(); }
    void SetRecordFrames(bool on) { record_ = on; }
    unsigned long CommandCount() const { return commands_; }
    unsigned long PortReads() const { return portReads_; }  // get-port-data commands

    void SetWordChangeObserver(WordChange observer) { observer_ = observer; }

    Faults faults;

private:
    static constexpr long long kNever = 0x7FFFFFFFFFFFFFFFll;  // ready time of a reply's lost rest

    void Execute();
    void Answer();
    void Slow();
    void ApplyOnceFaults(std::size_t before);
    void Trail(std::size_t from, std::size_t end, unsigned ms, unsigned bytes);
    void EraseReplyByte(std::size_t at);
    void MixCommand(unsigned char letter);
    unsigned MixDraw(unsigned range);
    bool OnceStrikes() const;
    bool LoseThisByte(unsigned char byte) const;
    // When the first byte waiting becomes readable: its own time, and its
    // gap (at least one byte time of a paced line) after the byte before it
    // was taken.
    long long FrontReadyAt() const
    {
        const long long own = replyReadyAt_.front();
        const long long gap = replyGapUs_.front() > faults.paceUs ? replyGapUs_.front() : faults.paceUs;
        const long long paced = gap ? lastTakenAt_ + gap : 0;
        return own > paced ? own : paced;
    }
    void PushReply(unsigned char byte)
    {
        reply_.push_back(byte);
        if (slow_) {
            replyReadyAt_.push_back(commandReadyAt_);
            replyGapUs_.push_back(0);
        }
    }
    void Reply8(unsigned v)
    {
        if (!faults.noReply)
            PushReply(faults.garbage ? GarbageByte() : static_cast<unsigned char>(v));
    }
    unsigned char GarbageByte();
    void Reply16(unsigned v) { Reply8(v >> 8); Reply8(v & 0xFF); }
    unsigned short Address(std::size_t at) const;
    unsigned char PortStatus(unsigned port) const;

    unsigned short config_[kPortCount];
    bool configured_[kPortCount];
    unsigned char data_[kPortCount][kPortBytes];
    unsigned char published_[kPortCount][kPortBytes];
    unsigned short publishedMask_[kPortCount];  // bit n: word n published
    unsigned short deviceConfig_ = 0;
    unsigned short baConfig_ = 0;

    unsigned char command_[kMaxFrame];
    std::size_t commandLength_ = 0;  // bytes of the command so far
    std::size_t commandExpected_ = 0;
    std::deque<unsigned char> reply_;
    // While slow_, beside reply_ and as long as it, the microsecond (device
    // clock) at which each byte becomes readable at the earliest (0: at
    // once), and how long after the byte before it was taken (0: at once). A
    // device that answers at once keeps none of it and costs nothing more.
    bool slow_ = false;
    std::deque<long long> replyReadyAt_;
    std::deque<long long> replyGapUs_;
    long long commandReadyAt_ = 0;  // of the replies to the command being carried out
    long long lastTakenAt_ = 0;     // when the last reply byte was taken (the line's pace)
    unsigned char lastConfigReply_[2] = {};  // the last reply to a get-port-config
    ClockUs clock_ = &MonotonicUs;

    std::vector<Frame> frames_;
    bool record_ = true;
    unsigned long commands_ = 0;
    unsigned long portReads_ = 0;
    unsigned garbageState_ = 0x2545F491u;
    unsigned mixState_ = 0;  // 0: not started (seeded from faults.mixSeed)
    MixCounts mixed_;
    long long lastPutLostUs_ = -1;
    WordChange observer_;
};


// Length in bytes of the command that starts with this letter; 0 for a byte
// that starts no command (the device ignores such bytes while idle).
std::size_t CommandLength(unsigned char letter);

// Length in bytes of the device's reply to the command that starts with this
// letter; 0 for commands without a reply.
std::size_t ReplyLength(unsigned char letter);

// The device that CABDISPLAY_MVB=model reaches (the model inside the program).
MueDevice& InProcessDevice();

}  // namespace mue_sim

#endif
