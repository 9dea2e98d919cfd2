/*
 * Builds a seccomp BPF program and installs it in this process, so that iopl and ioperm calls end
 * with the chosen answer while every other call passes.
 */
#include "PortFilter.h"

#include <cerrno>
#include <cstddef>
#include <sys/prctl.h>
#include <sys/syscall.h>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#define CABDISPLAY_PORT_FILTER 1
#endif

namespace testsupport {

bool FilterPortRequests(PortRequest answer)
{
#ifdef CABDISPLAY_PORT_FILTER
#ifdef __x86_64__
    const unsigned arch = AUDIT_ARCH_X86_64;
#else
    const unsigned arch = AUDIT_ARCH_I386;
#endif
    const unsigned stop = answer == PortRequest::Trap ? SECCOMP_RET_TRAP : (SECCOMP_RET_ERRNO | EPERM);
    // Calls made under another architecture's numbering are allowed at once; otherwise iopl jumps
    // two rules and ioperm one, and both land on the final stop rule.
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_iopl, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioperm, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, stop),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    // The kernel takes a filter from an unprivileged process only after no-new-privileges is set;
    // if that fails, no filter is tried.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    (void)answer;
    return false;
#endif
}

}  // namespace testsupport
