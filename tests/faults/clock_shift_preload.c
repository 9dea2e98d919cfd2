/* Loaded into cabdisplay (LD_PRELOAD) by the tests of a cab whose clock is
 * wrong: the wall clock the program sees (clock_gettime of the real-time
 * clocks, gettimeofday, time) is moved by CABDISPLAY_TEST_CLOCK_SHIFT
 * seconds, while the kernel stamps files by the true time; and each open of
 * a file whose path holds "Images/" is noted, one line with the path, in
 * the file CABDISPLAY_TEST_OPEN_LOG. */
#define _GNU_SOURCE
/* The plain and the 64-bit names are defined here each for itself. */
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static long Shift(void)
{
    static int read;
    static long shift;
    if (!read) {
        const char* text = getenv("CABDISPLAY_TEST_CLOCK_SHIFT");
        shift = text ? strtol(text, NULL, 10) : 0;
        read = 1;
    }
    return shift;
}

static int IsRealTime(clockid_t clock)
{
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI;
}

int clock_gettime(clockid_t clock, struct timespec* now)
{
    static int (*real)(clockid_t, struct timespec*);
    if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    const int result = real(clock, now);
    if (result == 0 && IsRealTime(clock)) now->tv_sec += Shift();
    return result;
}

int gettimeofday(struct timeval* now, void* zone)
{
    static int (*real)(struct timeval*, void*);
    if (!real) real = (int (*)(struct timeval*, void*))dlsym(RTLD_NEXT, "gettimeofday");
    const int result = real(now, zone);
    if (result == 0) now->tv_sec += Shift();
    return result;
}

time_t time(time_t* out)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (out) *out = now.tv_sec;
    return now.tv_sec;
}

/* --- opens of pictures ---------------------------------------------------- */

static void Note(const char* path)
{
    static int log = -2;
    if (!path || !strstr(path, "Images/")) return;
    if (log == -2) {
        const char* name = getenv("CABDISPLAY_TEST_OPEN_LOG");
        log = name ? (int)syscall(SYS_openat, AT_FDCWD, name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    }
    if (log < 0) return;
    char line[4096];
    size_t length = strlen(path);
    if (length > sizeof line - 1) length = sizeof line - 1;
    memcpy(line, path, length);
    line[length] = '\n';
    /* One write per line: lines of two threads never mix. */
    if (write(log, line, length + 1) < 0) return;
}

static mode_t ModeOf(int flags, va_list more)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(more, int) : 0;
}

typedef int (*OpenFunction)(const char*, int, ...);
typedef int (*OpenAtFunction)(int, const char*, int, ...);

static void* Next(void** real, const char* name)
{
    if (!*real) *real = dlsym(RTLD_NEXT, name);
    return *real;
}

int open(const char* path, int flags, ...)
{
    static void* real;
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    Note(path);
    return ((OpenFunction)Next(&real, "open"))(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static void* real;
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    Note(path);
    return ((OpenFunction)Next(&real, "open64"))(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    static void* real;
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    Note(path);
    return ((OpenAtFunction)Next(&real, "openat"))(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    static void* real;
    va_list more;
    va_start(more, flags);
    const mode_t mode = ModeOf(flags, more);
    va_end(more);
    Note(path);
    return ((OpenAtFunction)Next(&real, "openat64"))(folder, path, flags, mode);
}
