// The table of ways to the device, the cab's own (x86 I/O ports), and the
// registers a test plays.
#include "RegisterAccess.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

#if defined(__linux__) && (defined(__i386__) || defined(__x86_64__))
#include <sys/io.h>
#define CABDISPLAY_HAVE_PORT_IO 1
#endif

namespace {

const unsigned char kNoByte = 0xFF;
// The device's data and status registers (the channel's cch_reg_data and
// cch_reg_stat; its header declares the port operations sys/io.h defines).
const unsigned short kDataRegister = 0x4F8;
const unsigned short kStatusRegister = 0x4FD;
const char kVariable[] = "CABDISPLAY_MVB";

// The wait of a link without a descriptor: a plain sleep.
void Sleep(long microseconds)
{
    timespec pause = {static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// --- x86 I/O ports ---

// The program's own path, for the line that says how to give it the right.
std::string ThisProgram()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("cabdisplay");
}

// Why the ports cannot be reached, said once a run (the link is tried again
// every 5 s).
void SayPortsRefused(const std::string& why)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    std::printf("MVB I/O ports 0x4F8 and 0x4FD not reached: %s\n", why.c_str());
    std::fflush(stdout);
}

// The right to the device's two registers, once granted, stays for the
// program's life: it cannot be asked for again once the program has given
// up its capabilities.
bool portsTaken = false;

int TakePorts()
{
#ifdef CABDISPLAY_HAVE_PORT_IO
    if (portsTaken)
        return 0;
    // Each register alone: a program holding any other port of the machine
    // could reach every device behind it.
    const unsigned short registers[] = {kDataRegister, kStatusRegister};
    std::size_t granted = 0;
    while (granted < sizeof registers / sizeof registers[0] && ioperm(registers[granted], 1, 1) == 0)
        ++granted;
    if (granted == sizeof registers / sizeof registers[0]) {
        portsTaken = true;
        return 0;
    }
    const int error = errno;
    while (granted > 0)
        ioperm(registers[--granted], 1, 0);
    SayPortsRefused(std::string("ioperm refused (") + std::strerror(error) + "): " +
                    (error == EPERM ? "run the display as root, or give it the right to the I/O ports "
                                      "(CAP_SYS_RAWIO): setcap cap_sys_rawio+ep " + ThisProgram() +
                                          ", then name the install's lib folder in /etc/ld.so.conf.d/ and run "
                                          "ldconfig (a program with that right takes no libraries from its run path)"
                                    : std::string("this kernel gives no program the I/O ports")));
#else
    SayPortsRefused("this computer has no x86 I/O ports (built for another processor)");
#endif
    return 2;
}

int OpenPorts(const char*)
{
    return TakePorts();
}

void ClosePorts() {}

unsigned char PortIn(unsigned short port)
{
#ifdef CABDISPLAY_HAVE_PORT_IO
    return inb(port);
#else
    (void)port;
    return kNoByte;
#endif
}

void PortOut(unsigned char value, unsigned short port)
{
#ifdef CABDISPLAY_HAVE_PORT_IO
    outb(value, port);
#else
    (void)value;
    (void)port;
#endif
}

const reg_ops kPortOps = {&OpenPorts, &ClosePorts, &PortIn, &PortOut, nullptr, nullptr, nullptr};
const char kPortsName[] = "ports";

// --- registers played by a test ---

reg_in_hook hookIn = nullptr;
reg_out_hook hookOut = nullptr;
reg_wait_hook hookWait = nullptr;

int OpenHooks(const char*) { return 0; }
void CloseHooks() {}
unsigned char HookIn(unsigned short port) { return hookIn(port); }
void HookOut(unsigned char value, unsigned short port) { hookOut(value, port); }

bool HookWait(unsigned char mask, long microseconds)
{
    if (hookWait)
        return hookWait(mask, microseconds);
    Sleep(microseconds);
    return true;
}

const reg_ops kHookOps = {&OpenHooks, &CloseHooks, &HookIn, &HookOut, &HookWait, nullptr, nullptr};

// --- the table ---

std::vector<reg_backend_entry>& Backends()
{
    static std::vector<reg_backend_entry> backends = {
        {kPortsName, kPortsName, "the cab's MVB interface device on the x86 I/O ports", &kPortOps, false}};
    return backends;
}

const reg_ops* current = nullptr;

bool IsPrefix(const char* name)
{
    const std::size_t length = std::strlen(name);
    return length > 0 && name[length - 1] == ':';
}

// The ways known, as the error line lists them.
std::string Choices()
{
    std::string text;
    const std::vector<reg_backend_entry>& backends = Backends();
    for (std::size_t i = 0; i < backends.size(); ++i) {
        if (i > 0)
            text += i + 1 == backends.size() ? " or " : ", ";
        text += std::string(backends[i].shown) + " (" + backends[i].what + ")";
    }
    return text;
}

// The way CABDISPLAY_MVB names and its argument; ends the program when it
// names none.
const reg_backend_entry& Chosen(std::string& argument)
{
    const char* value = std::getenv(kVariable);
    const std::string choice = value ? value : "";
    for (const reg_backend_entry& entry : Backends()) {
        const std::string name = entry.name;
        // A prefix needs its argument: "sim:" alone names no socket.
        if (IsPrefix(entry.name) ? choice.size() > name.size() && choice.compare(0, name.size(), name) == 0
                                 : choice == name) {
            argument = IsPrefix(entry.name) ? choice.substr(name.size()) : "";
            return entry;
        }
    }
    if (choice.empty())
        std::fprintf(stderr, "%s is not set: set it to %s\n", kVariable, Choices().c_str());
    else
        std::fprintf(stderr, "%s=\"%s\" is not understood: set it to %s\n", kVariable, choice.c_str(),
                     Choices().c_str());
    std::exit(2);
}

}  // namespace

void reg_add_backend(const reg_backend_entry& entry)
{
    for (reg_backend_entry& known : Backends())
        if (std::strcmp(known.name, entry.name) == 0) {
            known = entry;
            return;
        }
    Backends().push_back(entry);
}

void reg_check_choice()
{
    std::string argument;
    Chosen(argument);
}

int reg_take_rights()
{
    std::string argument;
    return Chosen(argument).ops == &kPortOps ? TakePorts() : 0;
}

bool reg_shared_device(std::string& identity, std::string& shown)
{
    std::string argument;
    const reg_backend_entry& entry = Chosen(argument);
    if (entry.inProgram)
        return false;
    shown = entry.name + argument;
    identity = entry.name;
    if (argument.empty())
        return true;
    // The argument is a path: its folder resolved (links, "..", a relative
    // path), the last name as given, since the socket may come later.
    const std::size_t slash = argument.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : argument.substr(0, slash);
    char resolved[PATH_MAX];
    identity += (::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder) + "/" +
                argument.substr(slash == std::string::npos ? 0 : slash + 1);
    return true;
}

int reg_open()
{
    reg_close();
    if (hookIn && hookOut) {
        current = &kHookOps;
        return 0;
    }
    std::string argument;
    const reg_ops* ops = Chosen(argument).ops;
    const int status = ops->open(argument.c_str());
    current = status == 0 ? ops : nullptr;
    return status == 0 ? 0 : 2;
}

void reg_close()
{
    if (current)
        current->close();
    current = nullptr;
}

bool reg_is_open()
{
    return current != nullptr;
}

bool reg_reopen_lost()
{
    return current && current->reopen && current->reopen();
}

bool reg_link_lost()
{
    return current && current->lost && current->lost();
}

void reg_install_hooks(reg_in_hook in, reg_out_hook out, reg_wait_hook wait)
{
    reg_close();
    hookIn = in;
    hookOut = out;
    hookWait = wait;
}

unsigned char reg_in(unsigned short port)
{
    return current ? current->in(port) : kNoByte;
}

void reg_out(unsigned char value, unsigned short port)
{
    if (current)
        current->out(value, port);
}

bool reg_wait(unsigned char mask, long microseconds)
{
    if (current && current->wait)
        return current->wait(mask, microseconds);
    Sleep(microseconds);
    return current != nullptr;
}
