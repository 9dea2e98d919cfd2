/* Loaded into cabdisplay (LD_PRELOAD) by the tests of a cab whose clock is
 * wrong: the wall clock the program sees (clock_gettime of the real-time
 * clocks, gettimeofday, time) is moved by CABDISPLAY_TEST_CLOCK_SHIFT
 * seconds, while the kernel stamps files by the true time; and each open of
 * a file whose path holds "Images/" is noted, one line with the path, in
 * the file CABDISPLAY_TEST_OPEN_LOG. Linked into a test program instead, it
 * moves that program's own clock, by cabtest_shift_clock().
 * A 32-bit program of 64-bit time calls the C library's time64 forms
 * (__clock_gettime64, __gettimeofday64, __time64): they are moved too. The
 * 32-bit forms then fail past 2038-01-19, as the C library's own do. */
#define _GNU_SOURCE
/* The plain and the 64-bit names are defined here each for itself. */
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <errno.h>
#include <stdint.h>

static int shiftRead;
static long long shiftSeconds;

static long long Shift(void)
{
    if (!shiftRead) {
        const char* text = getenv("CABDISPLAY_TEST_CLOCK_SHIFT");
        shiftSeconds = text ? strtoll(text, NULL, 10) : 0;
        shiftRead = 1;
    }
    return shiftSeconds;
}

/* For a test program that links this file: its clock from now on. */
void cabtest_shift_clock(long long seconds)
{
    shiftSeconds = seconds;
    shiftRead = 1;
}

/* A time moved for a plain time_t; false (EOVERFLOW) when it does not fit,
 * as the C library's 32-bit forms fail past 2038. */
static int Fits(long long seconds)
{
    if (sizeof(time_t) >= sizeof(long long) || (seconds >= INT32_MIN && seconds <= INT32_MAX)) return 1;
    errno = EOVERFLOW;
    return 0;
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
    if (result != 0 || !IsRealTime(clock)) return result;
    const long long moved = (long long)now->tv_sec + Shift();
    if (!Fits(moved)) return -1;
    now->tv_sec = (time_t)moved;
    return result;
}

int gettimeofday(struct timeval* now, void* zone)
{
    static int (*real)(struct timeval*, void*);
    if (!real) real = (int (*)(struct timeval*, void*))dlsym(RTLD_NEXT, "gettimeofday");
    const int result = real(now, zone);
    if (result != 0) return result;
    const long long moved = (long long)now->tv_sec + Shift();
    if (!Fits(moved)) return -1;
    now->tv_sec = (time_t)moved;
    return result;
}

time_t time(time_t* out)
{
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) now.tv_sec = (time_t)-1;
    if (out) *out = now.tv_sec;
    return now.tv_sec;
}

#if defined(__i386__) || (defined(__SIZEOF_LONG__) && __SIZEOF_LONG__ == 4 && !defined(__x86_64__))
/* The time64 forms of a 32-bit C library: the seconds come first, as a
 * 64-bit number, in both structures. */
struct Time64Spec {
    int64_t seconds;
    int32_t nanoseconds;
    int32_t padding;
};
struct Time64Val {
    int64_t seconds;
    int64_t microseconds;
};

int __clock_gettime64(clockid_t clock, struct Time64Spec* now)
{
    static int (*real)(clockid_t, struct Time64Spec*);
    if (!real) real = (int (*)(clockid_t, struct Time64Spec*))dlsym(RTLD_NEXT, "__clock_gettime64");
    const int result = real(clock, now);
    if (result == 0 && IsRealTime(clock)) now->seconds += Shift();
    return result;
}

int __gettimeofday64(struct Time64Val* now, void* zone)
{
    static int (*real)(struct Time64Val*, void*);
    if (!real) real = (int (*)(struct Time64Val*, void*))dlsym(RTLD_NEXT, "__gettimeofday64");
    const int result = real(now, zone);
    if (result == 0) now->seconds += Shift();
    return result;
}

int64_t __time64(int64_t* out)
{
    struct Time64Spec now;
    if (__clock_gettime64(CLOCK_REALTIME, &now) != 0) now.seconds = -1;
    if (out) *out = now.seconds;
    return now.seconds;
}
#endif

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
