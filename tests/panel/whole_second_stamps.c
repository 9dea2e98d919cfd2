/* Linked into the panel tests: while cabtest_whole_second_stamps is set,
   every stat of this program gives its time stamps without nanoseconds, as
   a file system with whole-second stamps (ext4 with 128-byte inodes) gives
   them, where no such file system can be mounted. The calls are those the
   tree makes with 64-bit file offsets (and, in a 32-bit build, 64-bit time:
   the C library's time64 forms, which these definitions then are). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

/* The C library's own name of each call, as this file's definitions take it. */
#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
#define REAL(name) "__" name "_time64"
#else
#define REAL(name) name
#endif

int cabtest_whole_second_stamps = 0;

static int Coarse(int result, struct stat64* st)
{
    if (result == 0 && cabtest_whole_second_stamps) {
        st->st_atim.tv_nsec = 0;
        st->st_mtim.tv_nsec = 0;
        st->st_ctim.tv_nsec = 0;
    }
    return result;
}

int stat64(const char* path, struct stat64* st)
{
    static int (*real)(const char*, struct stat64*);
    if (!real) real = (int (*)(const char*, struct stat64*))dlsym(RTLD_NEXT, REAL("stat64"));
    return Coarse(real(path, st), st);
}

int lstat64(const char* path, struct stat64* st)
{
    static int (*real)(const char*, struct stat64*);
    if (!real) real = (int (*)(const char*, struct stat64*))dlsym(RTLD_NEXT, REAL("lstat64"));
    return Coarse(real(path, st), st);
}

int fstat64(int fd, struct stat64* st)
{
    static int (*real)(int, struct stat64*);
    if (!real) real = (int (*)(int, struct stat64*))dlsym(RTLD_NEXT, REAL("fstat64"));
    return Coarse(real(fd, st), st);
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags)
{
    static int (*real)(int, const char*, struct stat64*, int);
    if (!real) real = (int (*)(int, const char*, struct stat64*, int))dlsym(RTLD_NEXT, REAL("fstatat64"));
    return Coarse(real(dirfd, path, st, flags), st);
}
