/* Linked into the panel tests: while cabtest_slow_read_inode is set, every
   read of that file (read, pread) by any thread of this program first sleeps
   as long as a disk reading cabtest_slow_read_bytes_per_second would take
   for it (a long log out of the page cache, a slow card); and while
   cabtest_read_error_from is not negative, a read of its bytes from there on
   fails with EIO (a disk that cannot read part of it). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

volatile unsigned long long cabtest_slow_read_inode = 0;
volatile double cabtest_slow_read_bytes_per_second = 0;
volatile long long cabtest_read_error_from = -1;

/* True when the descriptor is the file chosen. */
static int Chosen(int fd)
{
    struct stat st;
    return cabtest_slow_read_inode != 0 && fstat(fd, &st) == 0 &&
           (unsigned long long)st.st_ino == cabtest_slow_read_inode;
}

static void Slow(size_t size)
{
    if (cabtest_slow_read_bytes_per_second <= 0) return;
    const double seconds = (double)size / cabtest_slow_read_bytes_per_second;
    struct timespec left = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

/* The read of `size` bytes at `offset` reaches the bytes that fail. */
static int Fails(long long offset, size_t size)
{
    return cabtest_read_error_from >= 0 && offset + (long long)size > cabtest_read_error_from;
}

ssize_t read(int fd, void* data, size_t size)
{
    static ssize_t (*real)(int, void*, size_t);
    if (!real) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (Chosen(fd)) {
        Slow(size);
        if (Fails((long long)lseek(fd, 0, SEEK_CUR), size)) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd, data, size);
}

static ssize_t ChosenPread(const char* name, int fd, void* data, size_t size, long long offset)
{
    if (Chosen(fd)) {
        Slow(size);
        if (Fails(offset, size)) {
            errno = EIO;
            return -1;
        }
    }
    /* pread64's offset is 64 bits wide; pread's that of a long. */
    if (name[5] == '6') {
        ssize_t (*real)(int, void*, size_t, long long) = (ssize_t(*)(int, void*, size_t, long long))dlsym(RTLD_NEXT, name);
        return real(fd, data, size, offset);
    }
    ssize_t (*real)(int, void*, size_t, long) = (ssize_t(*)(int, void*, size_t, long))dlsym(RTLD_NEXT, name);
    return real(fd, data, size, (long)offset);
}

/* Under the C library's own names (the headers may name pread pread64). */
ssize_t cabtest_pread(int fd, void* data, size_t size, long offset) __asm__("pread");
ssize_t cabtest_pread64(int fd, void* data, size_t size, long long offset) __asm__("pread64");

ssize_t cabtest_pread(int fd, void* data, size_t size, long offset)
{
    return ChosenPread("pread", fd, data, size, offset);
}

ssize_t cabtest_pread64(int fd, void* data, size_t size, long long offset)
{
    return ChosenPread("pread64", fd, data, size, offset);
}
