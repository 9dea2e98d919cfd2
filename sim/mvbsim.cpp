// mvbsim: the MVB interface device model served on a Unix stream socket, for
// running the display on a bench. Bytes from the display are commands to the
// device; the device's reply bytes go back on the socket. It replays a
// scenario (sink-port words and keypad bytes over time), logs every change of
// the display's source port 301 and can inject faults.
#include "MueDevice.h"
#include "Scenario.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

// OnStop sets this flag and the main loop reads it at the top of each pass. The Record threads
// block the stop signals, so a signal lands on the main thread and interrupts its ppoll.
volatile std::sig_atomic_t stopRequested = 0;

// The slowest line --pace-us takes: 100 ms a byte.
const unsigned long kLongestPaceUs = 100000;

// The handler only sets the flag; closing the link and files happens after the loop ends.
void OnStop(int)
{
    stopRequested = 1;
}

// This text is printed on bad options and after an unknown --fault name.
const char kUsage[] =
    "usage: mvbsim --socket PATH [--scenario FILE] [--log FILE] [--frames FILE]\n"
    "              [--frames-times] [--keypad-link PATH] [--fault NAME]...\n"
    "              [--close-after N] [--reply-delay MS] [--pace-us US]\n"
    "  --socket PATH       Unix socket to listen on (the display: CABDISPLAY_MVB=sim:PATH)\n"
    "  --scenario FILE     timed sink-port words, keypad bytes, faults (see the README)\n"
    "  --log FILE          changes of source port 301 (default: standard output)\n"
    "  --frames FILE       every command received, one line of hex bytes each\n"
    "  --frames-times      each line of the frames file begins with the monotonic time\n"
    "                      (ms) it was received; \"<ms> open\" and \"<ms> closed\" lines\n"
    "                      mark the link's openings and closings\n"
    "  --keypad-link PATH  create a keypad pseudo-terminal; PATH becomes a link to it\n"
    "  --fault NAME        no-reply, never-takes, check-swapped, check-unchanged,\n"
    "                      no-card, garbage, forget-on-reopen (a new link finds the\n"
    "                      device as at power-on), trailing:MS[:N] (every reply's last\n"
    "                      N bytes, 2 unless given, MS later); once, on the next reply (with\n"
    "                      @PORT: the next read of that port, @IPORT its get-port-config,\n"
    "                      @PORT/K the K-th of them):\n"
    "                      stray, close-mid-reply, twice (sent twice), late:MS, split:MS,\n"
    "                      trail:MS[:N] (its last N bytes MS later), stray-before:HEX|echo\n"
    "                      (those bytes, or the last get-port-config reply, ahead of it);\n"
    "                      drop[:N] (its byte N, or its last, lost), change[:N] (that\n"
    "                      byte's bits inverted), double[:K] (a stray byte ahead of it,\n"
    "                      the last byte of the K-th reply after it lost), pair[:N[:XX]]\n"
    "                      (byte XX, 0xC5 unless given, ahead of it and its byte N, 1\n"
    "                      unless given, lost: as long as it should be, shifted);\n"
    "                      once, on the next command (@PPORT: its put-port-data, @HPORT\n"
    "                      the configure of that port, @H any configure):\n"
    "                      lose[:N] (its byte N, or its last, never arrives);\n"
    "                      mix:P[:SEED] (each command, with a chance of P in a thousand,\n"
    "                      one of the line's faults at random); restart (the device\n"
    "                      forgets its configuration), device-config:W (its device\n"
    "                      configuration becomes W), port-config:W (the port of W's\n"
    "                      address bits takes W as its configuration), before the next\n"
    "                      command\n"
    "  --close-after N     close the link once, when N commands have been carried out\n"
    "  --reply-delay MS    a slow device: each reply is sent MS milliseconds after its command\n"
    "                      (a scenario's \"delay\" line changes it)\n"
    "  --pace-us US        a serial line: reply bytes leave one at a time, US microseconds\n"
    "                      apart (87: 115200 baud)\n";

// Options are filled by ParseOptions and read by the Simulator through a const reference, so they
// must outlive it.
struct Options {
    std::string socketPath, scenarioPath, logPath, framesPath, keypadLink;
    std::vector<std::string> faults;
    // strtoul is applied unchecked, so text that is not a number also gives 0, which means never.
    unsigned long closeAfter = 0;  // 0: never
    unsigned replyDelayMs = 0;
    unsigned paceUs = 0;
    bool framesTimes = false;
};

// A whole decimal number up to max; false for anything else.
bool ParseCount(const std::string& text, unsigned long max, unsigned long& value)
{
    // Only decimal digits are accepted, and at most nine, so the value fits even a 32-bit unsigned
    // long before the limit check. For example, "600001" with a limit of 600000 fails.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    value = std::strtoul(text.c_str(), nullptr, 10);
    return value <= max;
}

// Every option except --frames-times consumes the next argument. A missing value, an unknown name
// or a missing --socket makes the whole parse fail.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--frames-times") {
            options.framesTimes = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--socket") options.socketPath = value;
        else if (name == "--scenario") options.scenarioPath = value;
        else if (name == "--log") options.logPath = value;
        else if (name == "--frames") options.framesPath = value;
        else if (name == "--keypad-link") options.keypadLink = value;
        else if (name == "--fault") options.faults.push_back(value);
        else if (name == "--close-after") options.closeAfter = std::strtoul(value.c_str(), nullptr, 10);
        else if (name == "--reply-delay") {
            unsigned long ms = 0;
            if (!ParseCount(value, mvbsim::kLongestReplyDelayMs, ms))
                return false;
            options.replyDelayMs = static_cast<unsigned>(ms);
        } else if (name == "--pace-us") {
            unsigned long us = 0;
            if (!ParseCount(value, kLongestPaceUs, us))
                return false;
            options.paceUs = static_cast<unsigned>(us);
        } else return false;
    }
    return !options.socketPath.empty();
}

unsigned long NowMs()
{
    return static_cast<unsigned long>(mue_sim::MonotonicMs());
}

// A leftover socket file from an earlier run is removed first; without that, bind fails. The
// backlog of 1 matches serving one display at a time.
int Listen(const std::string& path)
{
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Creates the keypad pseudo-terminal and links PATH to its terminal side,
// which this program also holds open (raw) so the line stays up between
// users. Returns the side that key bytes are written to.
int OpenKeypad(const std::string& link, int& terminalSide)
{
    // A pseudo-terminal pair: the master side stays here for writing key bytes, and its terminal
    // side is the one a reader opens through the link.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return -1;
    const char* name = ::ptsname(master);
    if (!name)
        return -1;
    // Raw mode passes key bytes through without line editing or translation.
    terminalSide = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminalSide >= 0) {
        termios raw;
        if (::tcgetattr(terminalSide, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(terminalSide, TCSANOW, &raw);
        }
    }
    ::unlink(link.c_str());
    // Any old file or link at the path is removed first, so the symlink call only fails for other
    // reasons.
    if (::symlink(name, link.c_str()) != 0)
        return -1;
    std::printf("mvbsim: keypad line %s (%s)\n", link.c_str(), name);
    return master;
}

// The loop blocks until all bytes are sent, retrying on EINTR. Any other error or a zero return
// stops it silently, and MSG_NOSIGNAL avoids SIGPIPE on a closed link.
void SendAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

// A record file (the frames, the port 301 log) written beside the device:
// the device answers at once whatever the disk does, and its lines follow
// as soon as the disk takes them, in order.
class Record {
public:
    // The thread starts in the constructor and uses the other members at once. thread_ is declared
    // last, so the mutex, condition variable and strings are constructed before it runs.
    explicit Record(std::FILE* file) : file_(file), thread_([this] { Write(); }) {}
    // ending_ is set under the lock so the writer cannot miss it between its check and its wait.
    // The join waits for all pending text to be written.
    ~Record()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // Only appending happens under the lock, so the device loop never waits on the disk.
    void Put(const std::string& text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ += text;
        }
        wake_.notify_one();
    }

private:
    // The writer loop runs on its own thread until the destructor asks it to end.
    void Write()
    {
        // Stop signals are the device loop's to take.
        sigset_t stops;
        // With both signals blocked here, the kernel delivers SIGTERM and SIGINT to the main
        // thread, whose ppoll then returns early.
        sigemptyset(&stops);
        sigaddset(&stops, SIGTERM);
        sigaddset(&stops, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
            // Leaving only when nothing is pending means text put before destruction is always
            // written first.
            if (pending_.empty())
                return;  // ending, all written
            std::string lines;
            // Swapping moves the text out so the disk write runs without the lock and Put can go
            // on meanwhile.
            lines.swap(pending_);
            lock.unlock();
            std::fwrite(lines.data(), 1, lines.size(), file_);
            std::fflush(file_);
            lock.lock();
        }
    }

    // file_ is not owned; main closes it after the Record has been destroyed.
    std::FILE* file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool ending_ = false;
    std::thread thread_;
};

// Monotonic time as the frames file gives it: milliseconds, to the microsecond.
std::string TimeText()
{
    // For example, us = 1234567 gives "1234.567 ", with milliseconds before the point and the
    // remaining microseconds as three digits.
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch()).count();
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%03lld ", us / 1000, us % 1000);
    return text;
}

// The frames received since the last call, each on a line (after its time
// when `times`).
void WriteFrames(mue_sim::MueDevice& device, Record* out, bool times)
{
    // Without a frames file there is nothing to do, and the device's frame list is not cleared.
    if (!out)
        return;
    std::string lines;
    for (const mue_sim::MueDevice::Frame& frame : device.Frames()) {
        if (times)
            lines += TimeText();
        for (std::size_t i = 0; i < frame.size(); ++i) {
            char byte[4];
            // Each byte is two uppercase hex digits, with a space before every byte except the
            // first.
            std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", frame[i]);
            lines += byte;
        }
        lines += '\n';
    }
    // The list is cleared so the next call writes only newer frames.
    device.ClearFrames();
    if (!lines.empty())
        out->Put(lines);
}

class Simulator {
public:
    Simulator(const Options& options, const mvbsim::Scenario& scenario, Record& log, Record* frames)
        : options_(options), scenario_(scenario), log_(log), frames_(frames) {}

    int Run();

private:
    void Accept();
    void Serve();
    void SendReplies();
    void Drop();
    void LinkLine(const char* what);
    void ApplyDue();
    void Apply(const mvbsim::Event& event);
    long long WaitUs() const;
    // SinceStart is 0 until the first poll, so log lines before the scenario starts show 0 ms.
    unsigned long SinceStart() const { return started_ ? NowMs() - startMs_ : 0; }

    const Options& options_;
    const mvbsim::Scenario& scenario_;
    Record& log_;
    Record* frames_;
    mue_sim::MueDevice device_;
    int listenFd_ = -1, clientFd_ = -1, keypadFd_ = -1, keypadTerminal_ = -1;
    bool started_ = false;
    unsigned long startMs_ = 0;
    // next_ indexes the sorted events. It only moves forward, and each event runs once.
    std::size_t next_ = 0;  // next scenario event
    bool closedAfter_ = false;  // --close-after has closed the link (once)
};

// Faults from the command line are applied first; the delay and pace are set afterwards so a
// "none" in them cannot clear those values.
int Simulator::Run()
{
    for (const std::string& fault : options_.faults)
        if (!mvbsim::ApplyFault(fault, device_.faults)) {
            std::fprintf(stderr, "mvbsim: unknown fault \"%s\"\n%s", fault.c_str(), kUsage);
            return 2;
        }
    device_.faults.replyDelayMs = options_.replyDelayMs;
    device_.faults.paceUs = options_.paceUs;
    device_.SetRecordFrames(frames_ != nullptr);
    // The device reports each word change, and only source port 301 is logged, stamped with the
    // scenario time.
    device_.SetWordChangeObserver([this](unsigned port, unsigned word, unsigned short before, unsigned short after) {
        if (port != 301)
            return;
        char line[80];
        std::snprintf(line, sizeof line, "%lu ms: port 301 word %u 0x%04X -> 0x%04X\n", SinceStart(), word, before,
                      after);
        log_.Put(line);
    });
    if (!options_.keypadLink.empty() && (keypadFd_ = OpenKeypad(options_.keypadLink, keypadTerminal_)) < 0) {
        std::fprintf(stderr, "mvbsim: cannot create the keypad line %s\n", options_.keypadLink.c_str());
        return 1;
    }
    listenFd_ = Listen(options_.socketPath);
    if (listenFd_ < 0) {
        std::fprintf(stderr, "mvbsim: cannot listen on %s: %s\n", options_.socketPath.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("mvbsim: listening on %s\n", options_.socketPath.c_str());
    std::fflush(stdout);

    // Each pass serves client bytes, sends due replies, accepts a new link and runs due events. A
    // timeout pass still sends delayed or paced bytes.
    while (!stopRequested) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {clientFd_, POLLIN, 0}};
        // A device that never takes bytes leaves them unread on the socket.
        const nfds_t count = (clientFd_ >= 0 && !device_.faults.neverTakesBytes) ? 2 : 1;
        // WaitUs wakes the loop when the next event or reply byte is due.
        const long long waitUs = WaitUs();
        const timespec wait = {static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        // With a null signal mask, a stop signal makes ppoll return -1, and the loop condition
        // then sees the flag.
        const int ready = ::ppoll(fds, count, &wait, nullptr);
        // The old link's bytes are served before Accept, so a waiting reconnect cannot drop data
        // already read in this pass.
        if (ready > 0 && count == 2 && fds[1].revents)
            Serve();
        SendReplies();
        if (ready > 0 && (fds[0].revents & POLLIN))
            Accept();
        ApplyDue();
    }
    // The last frames are written before the link closes, so they come ahead of any "closed" line.
    WriteFrames(device_, frames_, options_.framesTimes);
    Drop();
    ::close(listenFd_);
    ::unlink(options_.socketPath.c_str());
    if (!options_.keypadLink.empty())
        ::unlink(options_.keypadLink.c_str());
    return 0;
}

// Runs on the processors the display runs on: the link is a quick ping-pong
// of small frames, far cheaper between two processes on one processor.
void JoinDisplayProcessor(int client)
{
    // SO_PEERCRED gives the display's pid, and its processor set is copied here. If either call
    // fails, the affinity stays as it was.
    ucred peer;
    socklen_t length = sizeof peer;
    cpu_set_t cpus;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
        ::sched_getaffinity(peer.pid, sizeof cpus, &cpus) == 0)
        ::sched_setaffinity(0, sizeof cpus, &cpus);
}

void Simulator::Accept()
{
    // A failed accept leaves the current link in place.
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (clientFd_ >= 0)
        Drop();  // one display at a time: a display that connects anew replaces the old link
    clientFd_ = fd;
    JoinDisplayProcessor(fd);
    // Forgetting happens before any byte of the new link is served.
    if (device_.faults.forgetOnReopen)
        device_.ForgetConfiguration();
    LinkLine("open");
    std::printf("mvbsim: display connected\n");
    std::fflush(stdout);
}

// A line of the frames file (with --frames-times) on the link opened or closed.
void Simulator::LinkLine(const char* what)
{
    if (!frames_ || !options_.framesTimes)
        return;
    // Pending frames go out first so the "open" or "closed" line lands in order among them.
    WriteFrames(device_, frames_, true);
    frames_->Put(TimeText() + what + "\n");
}

void Simulator::Serve()
{
    // Each ready pass reads at most one buffer's worth without blocking; the rest waits for the
    // next poll.
    unsigned char bytes[4096];
    ssize_t n = ::recv(clientFd_, bytes, sizeof bytes, MSG_DONTWAIT);
    // No data yet or an interrupted call changes nothing. End of stream or any other error closes
    // the link.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        Drop();
        return;
    }
    device_.Feed(bytes, static_cast<std::size_t>(n));
    // The scenario clock starts once, at the first command that reads a port, and is never reset
    // by later links.
    if (!started_ && device_.PortReads() > 0) {
        started_ = true;  // the scenario's clock starts at the display's first poll
        startMs_ = NowMs();
        std::printf("mvbsim: scenario started\n");
        std::fflush(stdout);
    }
    SendReplies();
    WriteFrames(device_, frames_, options_.framesTimes);
    // The count is the device's total of commands, and closedAfter_ keeps the close to one time
    // over the whole run.
    if (options_.closeAfter && !closedAfter_ && device_.CommandCount() >= options_.closeAfter) {
        closedAfter_ = true;
        Drop();
    }
}

// The reply bytes that are due (all at once, unless the device is slow).
void Simulator::SendReplies()
{
    if (clientFd_ < 0)
        return;
    unsigned char reply[4096];
    std::size_t taken;
    // TakeReply returns only bytes already due. Delayed or paced bytes stay in the device for a
    // later pass, which WaitUs times through NextReplyInUs.
    while ((taken = device_.TakeReply(reply, sizeof reply)) > 0)
        SendAll(clientFd_, reply, taken);
    // A close-mid-reply fault sends its half reply in the loop above before the link is dropped
    // here.
    if (device_.ReplyCut()) {
        std::printf("mvbsim: link closed mid-reply\n");
        std::fflush(stdout);
        Drop();
    }
}

void Simulator::Drop()
{
    // The "closed" line is written only if a link was open; DropReplies below runs in every case.
    if (clientFd_ >= 0) {
        ::close(clientFd_);
        LinkLine("closed");
    }
    clientFd_ = -1;
    // Unsent reply bytes are discarded so they cannot reach the next display that connects.
    device_.DropReplies();
}

// Until the next scenario event or reply byte is due (a paced line's
// bytes leave microseconds apart), 200 ms at most.
long long Simulator::WaitUs() const
{
    // For example, with an event due at 1500 ms and the clock at 1420, the wait is 80000 us. With
    // the event at 5000 and the clock at 0, it is capped at 200000.
    long long wait = 200000;
    if (started_ && next_ < scenario_.events.size()) {
        const unsigned long due = scenario_.events[next_].atMs;
        const unsigned long now = SinceStart();
        wait = due <= now ? 0 : 1000ll * static_cast<long long>(std::min(due - now, 200ul));
    }
    // Without a link, or with a negative value from the device, only the event wait counts.
    const long long reply = clientFd_ >= 0 ? device_.NextReplyInUs() : -1;
    return reply >= 0 && reply < wait ? reply : wait;
}

void Simulator::ApplyDue()
{
    // Every event whose time has passed is applied in one pass, in order. Before the first poll
    // none run.
    while (started_ && next_ < scenario_.events.size() && scenario_.events[next_].atMs <= SinceStart())
        Apply(scenario_.events[next_++]);
}

void Simulator::Apply(const mvbsim::Event& event)
{
    switch (event.kind) {
    case mvbsim::Event::Word:
        device_.SetSinkWord(event.port, event.word, event.value);
        break;
    case mvbsim::Event::Keys:
        // Without --keypad-link, key events are skipped silently.
        if (keypadFd_ >= 0 && ::write(keypadFd_, event.bytes.data(), event.bytes.size()) < 0)
            std::fprintf(stderr, "mvbsim: keypad write failed: %s\n", std::strerror(errno));
        break;
    case mvbsim::Event::Fault:
        // The result is ignored because the name already passed ApplyFault when the scenario was
        // parsed.
        mvbsim::ApplyFault(event.fault, device_.faults);
        break;
    case mvbsim::Event::Delay:
        device_.faults.replyDelayMs = event.delayMs;
        break;
    case mvbsim::Event::Close:
        // Close drops only the current link; the display may connect again and will be accepted.
        Drop();
        break;
    }
}

}  // namespace

// Options and the scenario are read before any file or socket is opened, so a bad argument leaves
// nothing behind.
int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    mvbsim::Scenario scenario;
    if (!options.scenarioPath.empty()) {
        std::string error;
        if (!mvbsim::LoadScenario(options.scenarioPath, scenario, error)) {
            std::fprintf(stderr, "mvbsim: %s\n", error.c_str());
            return 2;
        }
    }
    // The log goes to standard output unless a path is given, and the frames file only exists with
    // --frames.
    std::FILE* log = options.logPath.empty() ? stdout : std::fopen(options.logPath.c_str(), "w");
    std::FILE* frames = options.framesPath.empty() ? nullptr : std::fopen(options.framesPath.c_str(), "w");
    if (!log || (!options.framesPath.empty() && !frames)) {
        std::fprintf(stderr, "mvbsim: cannot write the log or frames file\n");
        return 1;
    }
    // A paced line's bytes leave a few tens of microseconds apart: the
    // waits end when they are due, not up to the kernel's usual 50 us later.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // With SIGPIPE ignored, a write to a closed peer returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    // The handler only sets the flag, so the loop can end normally and clean up.
    stop.sa_handler = OnStop;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);

    int status;
    {
        // The scope destroys the Records, which joins their threads and writes everything pending,
        // before the files are closed below.
        Record logRecord(log);
        std::unique_ptr<Record> framesRecord(frames ? new Record(frames) : nullptr);
        Simulator simulator(options, scenario, logRecord, framesRecord.get());
        status = simulator.Run();
    }
    if (frames)
        std::fclose(frames);
    if (log != stdout)
        std::fclose(log);
    return status;
}
