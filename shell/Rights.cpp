#include "Rights.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rights {

namespace {

// Each names code the toolkit or a library under it loads: modules, their
// folders and lists, resource files that name theme engines, input methods,
// the X library's locale modules, graphics drivers.
const char* const kCodeLoadingVariables[] = {
    "GTK_MODULES",      "GTK2_MODULES",       "GTK3_MODULES",          "GTK_PATH",
    "GTK_EXE_PREFIX",   "GTK_DATA_PREFIX",    "GTK_IM_MODULE",         "GTK_IM_MODULE_FILE",
    "GTK2_RC_FILES",    "GTK_RC_FILES",       "GDK_PIXBUF_MODULE_FILE", "GDK_PIXBUF_MODULEDIR",
    "GIO_EXTRA_MODULES", "GIO_MODULE_DIR",    "PANGO_RC_FILE",         "PANGO_LIBDIR",
    "PANGO_SYSCONFDIR", "XLOCALEDIR",         "LIBGL_DRIVERS_PATH",    "GBM_BACKENDS_PATH",
};

// The three capability sets as the kernel holds them (two words each).
struct Sets {
    __user_cap_data_struct words[2];
};

bool Read(Sets& sets)
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    std::memset(&sets, 0, sizeof sets);
    return ::syscall(SYS_capget, &header, sets.words) == 0;
}

bool Empty(const Sets& sets)
{
    for (const __user_cap_data_struct& word : sets.words)
        if (word.effective || word.permitted || word.inheritable)
            return false;
    return true;
}

bool HoldsSetPcap(const Sets& sets)
{
    return (sets.words[CAP_SETPCAP / 32].effective & (1u << (CAP_SETPCAP % 32))) != 0;
}

std::string Hex(const __user_cap_data_struct (&words)[2], __u32 __user_cap_data_struct::*set)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08x%08x", words[1].*set, words[0].*set);
    return text;
}

}  // namespace

std::string RemoveCodeLoadingVariables()
{
    if (::getauxval(AT_SECURE) == 0)
        return "";
    std::string removed;
    for (const char* name : kCodeLoadingVariables) {
        if (!std::getenv(name))
            continue;
        ::unsetenv(name);
        removed += (removed.empty() ? "" : ", ") + std::string(name);
    }
    if (removed.empty())
        return "";
    return "Started with rights its user lacks: " + removed +
           " removed from the environment (the toolkit loads no code they name)";
}

std::string DropCapabilities()
{
    Sets sets;
    const bool read = Read(sets);
    // The bounding set first: giving it up needs CAP_SETPCAP, which goes
    // with the rest below. Without it (a user given one capability) the
    // set stays, and nothing can be gained through it: see below.
    if (read && HoldsSetPcap(sets))
        for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    // Kernels before 4.3 have no ambient set.
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return std::string("Capabilities not given up: the ambient set stays (") + std::strerror(errno) + ")";
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (::syscall(SYS_capset, &header, none) != 0)
        return std::string("Capabilities not given up (") + std::strerror(errno) + ")";
    // No program started from here gains a capability, or another user,
    // from its file: not even a superuser's program (its rights come from
    // the bounding set, emptied above where it could be).
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("Capabilities could be gained again by a program started from the display (") +
               std::strerror(errno) + ")";
    int ambient = 0;
    for (int capability = 0; ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
        if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, capability, 0, 0) == 1)
            ++ambient;
    if (!Read(sets) || !Empty(sets) || ambient > 0)
        return "Capabilities not given up: effective " + Hex(sets.words, &__user_cap_data_struct::effective) +
               ", permitted " + Hex(sets.words, &__user_cap_data_struct::permitted) + ", inheritable " +
               Hex(sets.words, &__user_cap_data_struct::inheritable) + ", ambient " + std::to_string(ambient);
    return "";
}

}  // namespace rights
