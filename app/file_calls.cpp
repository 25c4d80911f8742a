/*
 * Passes each FileCalls call straight to its system namesake, leaving result and errno as they
 * come, and hands out one shared PosixFileCalls, built on first use.
 */
#include "app/file_calls.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

int PosixFileCalls::Open(const char *path, int flags, mode_t mode)
{
    return open(path, flags, mode);
}

ssize_t PosixFileCalls::Write(int fd, const void *data, size_t size)
{
    return write(fd, data, size);
}

int PosixFileCalls::Fsync(int fd)
{
    return fsync(fd);
}

int PosixFileCalls::Close(int fd)
{
    return close(fd);
}

int PosixFileCalls::Rename(const char *from, const char *to)
{
    return std::rename(from, to);
}

FileCalls &SystemFileCalls()
{
    static PosixFileCalls calls;
    return calls;
}
