#pragma once

#include <cstddef>

#include <sys/types.h>

// The system calls through which ReplaceFile opens, writes, flushes, closes and renames files:
// the system's own by default (SystemFileCalls), others in tests, which make them fail as a full
// disk, an I/O error or a signal would. Each does what its POSIX namesake does, errno included.
class FileCalls
{
public:
    FileCalls() = default;
    FileCalls(const FileCalls &) = delete;
    FileCalls &operator=(const FileCalls &) = delete;
    virtual ~FileCalls() = default;

    virtual int Open(const char *path, int flags, mode_t mode) = 0;
    virtual ssize_t Write(int fd, const void *data, size_t size) = 0;
    virtual int Fsync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char *from, const char *to) = 0;
};

// open(2), write(2), fsync(2), close(2) and rename(2) themselves.
class PosixFileCalls : public FileCalls
{
public:
    int Open(const char *path, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void *data, size_t size) override;
    int Fsync(int fd) override;
    int Close(int fd) override;
    int Rename(const char *from, const char *to) override;
};

// The calls the program makes: the system's own.
FileCalls &SystemFileCalls();
