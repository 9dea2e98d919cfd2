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

/* The mode, when the flags say that one follows them. */
#define TAKE_MODE(flags, mode)                                                             \
    mode_t mode = 0;                                                                       \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                           \
        va_list more;                                                                      \
        va_start(more, flags);                                                             \
        mode = (mode_t)va_arg(more, int);                                                  \
        va_end(more);                                                                      \
    }

/* Every open goes on as the 64-bit openat of the C library (the same for a
 * 64-bit program, large files allowed for a 32-bit one). */
static int OpenAt(int folder, const char* path, int flags, mode_t mode)
{
    typedef int (*OpenAtFunction)(int, const char*, int, ...);
    static OpenAtFunction real;
    if (!real) real = (OpenAtFunction)dlsym(RTLD_NEXT, "openat64");
    Note(path);
    return real(folder, path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    TAKE_MODE(flags, mode);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    TAKE_MODE(flags, mode);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    TAKE_MODE(flags, mode);
    return OpenAt(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    TAKE_MODE(flags, mode);
    return OpenAt(folder, path, flags, mode);
}
