// Scenario file parser of mvbsim.
#include "Scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mvbsim {

// Error lines print this text for any bad fault; ApplyFault never reads it, so a fault added or
// changed there must be described here by hand.
const char kFaultNames[] = "none, no-reply, never-takes, check-swapped, check-unchanged, no-card, garbage, "
                           "forget-on-reopen, trailing:<ms 1-600000>[:<bytes 1-34>], stray, close-mid-reply, "
                           "twice, late:<ms 1-600000>, split:<ms 1-600000>, trail:<ms 1-600000>[:<bytes 1-34>], "
                           "stray-before:<1-8 hex bytes>|echo, lose[:<byte 0-34>], drop[:<byte 0-34>], "
                           "change[:<byte 0-34>], double[:<replies 1-99>], pair[:<byte 0-34>[:<hex byte>]] (the "
                           "last twelve with @[G|I|P|H]<port 0-4095>, @H or without; a reply's fault with @[G|I]<port>/<K 1-99>: "
                           "the K-th reply of that port), mix:<per mille 1-1000>[:<seed>], "
                           "restart, device-config:<0-0xFFFF>, port-config:<0-0xFFFF>";

namespace {

// Decimal, or hexadecimal after "0x": a leading zero does not make it octal.
bool Number(const std::string& text, unsigned long limit, unsigned long& value)
{
    // Hexadecimal needs at least one character after the prefix. "0x" alone takes the decimal
    // path: strtoul reads the "0", stops at 'x', and the end check rejects it.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // The first character must be a digit because strtoul would otherwise accept leading blanks or
    // a sign, so "-1" could wrap to a huge value. A letter passes this check in decimal, but
    // strtoul then stops on it and the end check fails.
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])))
        return false;
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen below can only come from this call.
    errno = 0;
    value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // The whole text must be consumed, with no overflow and no more than limit. For example, "012"
    // gives 12 and "0x1F" gives 31.
    return *end == '\0' && errno == 0 && value <= limit;
}

// The time and kind are the first two tokens and every token after them is an argument; each kind
// checks its own count. On failure only the message is set; ParseScenario adds the line number.
bool ParseLine(std::istringstream& in, Event& event, std::string& error)
{
    std::string time, kind;
    in >> time >> kind;
    unsigned long at = 0;
    // A line with only blanks is skipped before this point, so an empty time can only come from an
    // odd token; the empty string fails in Number.
    if (!Number(time, 0xFFFFFFFFul, at)) {
        error = "time \"" + time + "\" is not a number of milliseconds";
        return false;
    }
    event.atMs = at;
    std::vector<std::string> args;
    for (std::string arg; in >> arg;)
        args.push_back(arg);
    if (kind == "port") {
        unsigned long port, word, value;
        // The limits are MueDevice's port and word counts minus one, so the largest accepted value
        // is the last valid index.
        if (args.size() != 3 || !Number(args[0], mue_sim::MueDevice::kPortCount - 1, port) ||
            !Number(args[1], mue_sim::MueDevice::kPortWords - 1, word) || !Number(args[2], 0xFFFF, value)) {
            error = "port needs <port 0-4095> <word 0-15> <value 0-0xFFFF>";
            return false;
        }
        event.kind = Event::Word;
        event.port = static_cast<unsigned>(port);
        event.word = static_cast<unsigned>(word);
        event.value = static_cast<unsigned short>(value);
    } else if (kind == "key") {
        // Any number of bytes may follow, each 0-255, and there must be at least one.
        event.kind = Event::Keys;
        for (const std::string& arg : args) {
            unsigned long byte;
            if (!Number(arg, 0xFF, byte)) {
                error = "key byte \"" + arg + "\" is not 0-255";
                return false;
            }
            event.bytes.push_back(static_cast<unsigned char>(byte));
        }
        if (event.bytes.empty()) {
            error = "key needs at least one byte";
            return false;
        }
    } else if (kind == "fault") {
        // The name is checked against a scratch set of faults, so parsing leaves the device
        // untouched. Only the text is kept, and Apply passes it to ApplyFault again when the event
        // is due.
        mue_sim::MueDevice::Faults probe;
        if (args.size() != 1 || !ApplyFault(args[0], probe)) {
            error = std::string("fault needs one of ") + kFaultNames;
            return false;
        }
        event.kind = Event::Fault;
        event.fault = args[0];
    } else if (kind == "late" || kind == "split" || kind == "stray" || kind == "close-mid-reply") {
        // [<ms>] [<port>]: the time for late and split, a port for any.
        const bool timed = kind == "late" || kind == "split";
        unsigned long ms = 0, port = 0;
        // given is the number of required arguments: the time for late and split, none for stray
        // and close-mid-reply. One optional port may follow.
        const std::size_t given = timed ? 1 : 0;
        // "late 50 7" gives ms 50 and port 7. "split 0" fails the ms == 0 test, and "stray 3 4"
        // fails the count.
        if (args.size() < given || args.size() > given + 1 ||
            (timed && (!Number(args[0], kLongestReplyDelayMs, ms) || ms == 0)) ||
            (args.size() > given && !Number(args[given], mue_sim::MueDevice::kPortCount - 1, port))) {
            error = kind + (timed ? " needs <milliseconds 1-600000> [<port 0-4095>]" : " takes [<port 0-4095>]");
            return false;
        }
        event.kind = Event::Fault;
        // The built name uses the fault-line syntax, so "late 50 7" becomes "late:50@7" and
        // ApplyOnceFault parses it like any other.
        event.fault = kind + (timed ? ":" + std::to_string(ms) : "");
        if (args.size() > given)
            event.fault += "@" + std::to_string(port);
    } else if (kind == "delay") {
        unsigned long ms = 0;
        // Unlike late and split, delay accepts 0, which means each reply comes at once.
        if (args.size() != 1 || !Number(args[0], kLongestReplyDelayMs, ms)) {
            error = "delay needs <milliseconds 0-600000>";
            return false;
        }
        event.kind = Event::Delay;
        event.delayMs = static_cast<unsigned>(ms);
    } else if (kind == "close") {
        if (!args.empty()) {
            error = "close takes no arguments";
            return false;
        }
        event.kind = Event::Close;
    } else {
        error = "unknown event \"" + kind + "\" (port, key, fault, delay, late, split, stray, close, close-mid-reply)";
        return false;
    }
    return true;
}

// "MS" or "MS:N": milliseconds 1-600000, and the trailing bytes 1-34 (2
// unless given).
bool Trailing(const std::string& text, unsigned long& ms, unsigned& bytes)
{
    // Without a colon, find gives npos and substr(0, npos) is the whole text, so "300" alone is
    // the time with the default of 2 bytes.
    const std::string::size_type colon = text.find(':');
    unsigned long count = 2;
    if (!Number(text.substr(0, colon), kLongestReplyDelayMs, ms) || ms == 0 ||
        (colon != std::string::npos &&
         (!Number(text.substr(colon + 1), mue_sim::MueDevice::kMaxFrame - 1, count) || count == 0)))
        return false;
    bytes = static_cast<unsigned>(count);
    return true;
}

// "1A2B..": one to eight bytes, two hexadecimal digits each.
bool HexBytes(const std::string& text, std::vector<unsigned char>& bytes)
{
    if (text.empty() || text.size() % 2 || text.size() > 16 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return true;
}

// "N[:XX]" of a pair: the reply's byte lost (1 unless given), the stray
// byte ahead of it (0xC5, both sink bits set, unless given).
bool Pair(const std::string& text, unsigned long& byte, unsigned char& stray)
{
    // The defaults are set first, so empty text returns them unchanged.
    byte = 1;
    stray = 0xC5;
    if (text.empty())
        return true;
    const std::string::size_type colon = text.find(':');
    // "3:A0" gives byte 3 and stray 0xA0. "3:" fails because HexBytes rejects empty text, and
    // "3:A0B1" fails because it holds two bytes.
    if (!Number(text.substr(0, colon), mue_sim::MueDevice::kMaxFrame - 1, byte))
        return false;
    if (colon == std::string::npos)
        return true;
    std::vector<unsigned char> bytes;
    if (!HexBytes(text.substr(colon + 1), bytes) || bytes.size() != 1)
        return false;
    stray = bytes[0];
    return true;
}

// The faults that strike one reply (or one command): stray, close-mid-reply,
// twice, late:MS, split:MS, trail:MS, stray-before:BYTES|echo, lose[:N],
// drop[:N], change[:N], double[:K], pair[:N[:XX]], each with
// "@[G|I|P|H]PORT", "@H" (any configure) or without.
bool ApplyOnceFault(const std::string& name, mue_sim::MueDevice::Faults& faults)
{
    // The name is split at '@' first, then at ':' in the part before it, so a colon after '@'
    // stays in the port spec. For "late:50@I7/2": kind "late", value "50", spec "I7/2".
    const std::string::size_type at = name.find('@');
    const std::string fault = name.substr(0, at);
    const std::string::size_type colon = fault.find(':');
    const std::string kind = fault.substr(0, colon), value = colon == std::string::npos ? "" : fault.substr(colon + 1);
    // A trailing colon with nothing after it, as in "drop:", is rejected rather than read as no
    // value.
    if (colon != std::string::npos && value.empty())
        return false;
    // Without '@', the reply is the next one (nth 1), the letter is G, and the port is unused.
    unsigned long port = 0, ms = 0, nth = 1;
    unsigned char letter = 'G';
    bool anyPort = false;
    if (at != std::string::npos) {
        std::string spec = name.substr(at + 1);
        const std::string::size_type slash = spec.find('/');
        if (slash != std::string::npos) {
            // "/K": the K-th reply of that port after the fault is armed.
            if (!Number(spec.substr(slash + 1), 99, nth) || nth == 0)
                return false;
            spec = spec.substr(0, slash);
        }
        // The letter is optional and stays G when the spec starts with a digit.
        if (!spec.empty() && (spec[0] == 'G' || spec[0] == 'I' || spec[0] == 'P' || spec[0] == 'H')) {
            letter = static_cast<unsigned char>(spec[0]);
            spec = spec.substr(1);
        }
        // Only "@H" with no port means any port. "@" or "@G" alone leaves empty text, which Number
        // rejects.
        anyPort = spec.empty() && letter == 'H';
        if (!anyPort && !Number(spec, mue_sim::MueDevice::kPortCount - 1, port))
            return false;
    }
    // The P and H letters name commands without replies, so only lose may use them.
    if ((letter == 'P' || letter == 'H') && kind != "lose")
        return false;  // a put has no reply to strike
    if (nth > 1 && (anyPort || kind == "lose"))
        return false;  // "/K" counts the replies of one port
    const bool timed = kind == "late" || kind == "split" || kind == "trail";
    const bool counted = kind == "lose" || kind == "drop" || kind == "change" || kind == "double" || kind == "pair";
    // A kind that is neither counted nor stray-before must carry a value exactly when it is timed.
    // "late" alone fails and "stray:5" fails, while "drop" and "drop:4" both pass here.
    if (timed != !value.empty() && kind != "stray-before" && !counted)
        return false;
    // trail reads "MS[:N]" through Trailing, which sets ms itself; the other timed kinds read a
    // plain millisecond value.
    unsigned trailBytes = 2;
    if (kind == "trail" && !Trailing(value, ms, trailBytes))
        return false;
    if (timed && kind != "trail" && (!Number(value, kLongestReplyDelayMs, ms) || ms == 0))
        return false;
    // Each kind sets only its own fields, so once faults armed earlier stay armed.
    if (kind == "late") faults.lateOnceMs = static_cast<unsigned>(ms);
    else if (kind == "split") faults.splitOnceMs = static_cast<unsigned>(ms);
    else if (kind == "trail") {
        faults.trailOnceMs = static_cast<unsigned>(ms);
        faults.trailOnceBytes = trailBytes;
    }
    else if (kind == "stray" && value.empty()) faults.strayOnce = true;
    else if (kind == "close-mid-reply" && value.empty()) faults.cutOnce = true;
    else if (kind == "twice" && value.empty()) faults.twiceOnce = true;
    else if (kind == "stray-before" && value == "echo") faults.strayBeforeEcho = true;
    else if (kind == "stray-before") {
        if (!HexBytes(value, faults.strayBefore))
            return false;
    } else if (kind == "lose") {
        // kMaxFrame is beyond any byte the text can name, and it stands for the last byte.
        unsigned long byte = mue_sim::MueDevice::kMaxFrame;
        // With a port the byte is known to be that port's from the third on
        // (with @H alone any configure's).
        if (!value.empty() && (!Number(value, mue_sim::MueDevice::kMaxFrame - 1, byte) ||
                               (at != std::string::npos && !anyPort && byte < 2)))
            return false;
        // With a port other than @H, bytes 0 and 1 are refused: "lose:1@5" fails, while "lose:2@5"
        // and "lose:1@H" pass.
        faults.loseOnce = true;
        faults.loseAt = static_cast<unsigned>(byte);
    } else if (kind == "drop" || kind == "change") {
        unsigned long byte = mue_sim::MueDevice::kMaxFrame;
        if (!value.empty() && !Number(value, mue_sim::MueDevice::kMaxFrame - 1, byte))
            return false;
        (kind == "drop" ? faults.dropOnce : faults.changeOnce) = true;
        (kind == "drop" ? faults.dropAt : faults.changeAt) = static_cast<unsigned>(byte);
    } else if (kind == "double") {
        unsigned long replies = 1;
        if (!value.empty() && (!Number(value, 99, replies) || replies == 0))
            return false;
        faults.doubleOnce = true;
        faults.doubleAfter = static_cast<unsigned>(replies);
    } else if (kind == "pair") {
        // Two faults inside one reply: a byte nobody asked for right ahead
        // of it and one of its own bytes lost, so that it comes as long as
        // it should, shifted by a byte up to the lost one.
        unsigned long byte = 1;
        // The placeholder here is always overwritten by Pair, which sets its own default of 0xC5.
        unsigned char stray = 0;
        if (!Pair(value, byte, stray))
            return false;
        // strayBefore is replaced by this single byte, so any bytes from an earlier stray-before
        // are dropped.
        faults.strayBefore.assign(1, stray);
        faults.dropOnce = true;
        faults.dropAt = static_cast<unsigned>(byte);
    } else return false;
    // One target is shared by all once faults, and each call replaces it: -1 without '@', kAnyPort
    // for "@H", otherwise the port.
    faults.oncePort = at == std::string::npos ? -1 : anyPort ? mue_sim::MueDevice::Faults::kAnyPort : static_cast<int>(port);
    faults.onceLetter = letter;
    // The value counts the replies that pass untouched; "/3" stores 2.
    faults.oncePass = static_cast<unsigned>(nth - 1);
    return true;
}

}  // namespace

// Events are cleared first. On an error the function returns false with the events read so far
// still in place.
bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error)
{
    scenario.events.clear();
    std::istringstream lines(text);
    std::string line;
    // number counts every line, including comments and blank lines, so it matches the line in the
    // file.
    for (int number = 1; std::getline(lines, line); ++number) {
        // A '#' anywhere on the line ends it, including inside a token.
        line = line.substr(0, line.find('#'));
        // '\r' is treated as blank so files with CRLF line ends parse the same way.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream in(line);
        Event event;
        if (!ParseLine(in, event, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        scenario.events.push_back(event);
    }
    // A stable sort keeps file order among events with equal times, which the header promises.
    std::stable_sort(scenario.events.begin(), scenario.events.end(),
                     [](const Event& a, const Event& b) { return a.atMs < b.atMs; });
    return true;
}

bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error)
{
    // The whole file is read into memory and parsed as text, so ParseScenario's numbering and
    // errors apply unchanged.
    std::ifstream in(path.c_str());
    if (!in) {
        error = "cannot read the scenario " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScenario(text.str(), scenario, error);
}

// Whole-run faults set a flag or value that stays until "none". Names with a prefix are parsed
// here, and every other name goes to ApplyOnceFault.
bool ApplyFault(const std::string& name, mue_sim::MueDevice::Faults& faults)
{
    typedef mue_sim::MueDevice::CheckAnswer Answer;
    if (name == "none") {
        // The reply delay and pace belong to the line rather than to a fault, so they are saved
        // around the reset.
        const unsigned delay = faults.replyDelayMs, pace = faults.paceUs;
        faults = mue_sim::MueDevice::Faults();
        faults.replyDelayMs = delay;
        faults.paceUs = pace;
    }
    else if (name == "no-reply") faults.noReply = true;
    else if (name == "never-takes") faults.neverTakesBytes = true;
    else if (name == "check-swapped") faults.checkAnswer = Answer::BytesSwapped;
    else if (name == "check-unchanged") faults.checkAnswer = Answer::Unchanged;
    else if (name == "no-card") faults.noCard = true;
    else if (name == "garbage") faults.garbage = true;
    else if (name == "forget-on-reopen") faults.forgetOnReopen = true;
    else if (name == "restart") faults.restartOnce = true;
    else if (name.compare(0, 14, "device-config:") == 0) {
        unsigned long config = 0;
        if (!Number(name.substr(14), 0xFFFF, config))
            return false;
        faults.newDeviceConfig = static_cast<long>(config);
    }
    else if (name.compare(0, 12, "port-config:") == 0) {
        unsigned long config = 0;
        if (!Number(name.substr(12), 0xFFFF, config))
            return false;
        faults.newPortConfig = static_cast<long>(config);
    }
    else if (name.compare(0, 4, "mix:") == 0) {
        const std::string value = name.substr(4);
        const std::string::size_type colon = value.find(':');
        unsigned long permille = 0, seed = 1;
        // The chance is 1-1000 per mille and zero is refused. The seed defaults to 1 and may use
        // the full 32-bit range.
        if (!Number(value.substr(0, colon), 1000, permille) || permille == 0 ||
            (colon != std::string::npos && !Number(value.substr(colon + 1), 0xFFFFFFFFul, seed)))
            return false;
        faults.mixPermille = static_cast<unsigned>(permille);
        faults.mixSeed = static_cast<unsigned>(seed);
    }
    else if (name.compare(0, 9, "trailing:") == 0) {
        unsigned long ms = 0;
        unsigned bytes = 2;
        // Trailing sets both values; bytes keeps 2 when no count is given.
        if (!Trailing(name.substr(9), ms, bytes))
            return false;
        faults.trailMs = static_cast<unsigned>(ms);
        faults.trailBytes = bytes;
    }
    else return ApplyOnceFault(name, faults);
    // Every branch except the final delegation reaches here, including "none".
    return true;
}

}  // namespace mvbsim
