#include "app/replace_file.h"

#include "app/file_calls.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <cstdio>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new file while it has a name and is not yet renamed, for the signal handler to remove: a
// name the handler reads without allocating, and whether it is set.
char pendingName[4096];
volatile std::sig_atomic_t pending = 0;

// Whether a signal's default action ends the process, so that the pending file must go first:
// all but those that stop, continue or are ignored by default, SIGKILL and SIGSTOP, which cannot
// be caught, and SIGXFSZ, which the writing ignores.
bool EndsTheProcess(int signal)
{
    switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
    case SIGXFSZ:
        return false;
    default:
        return true;
    }
}

extern "C" void RemovePendingAndDie(int signal)
{
    if (pending)
        unlink(pendingName);
    // Die of the signal as the process would have: its default action, raised again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// For as long as the file is written, every signal that would end the process with its default
// action removes the pending file first; one that the caller ignores or handles is left alone.
// What each did before is restored at the end.
class CleanUpOnSignals
{
public:
    CleanUpOnSignals()
    {
        struct sigaction cleanup = {};
        cleanup.sa_handler = RemovePendingAndDie;
        sigemptyset(&cleanup.sa_mask);
        for (int signal = 1; signal < NSIG; ++signal) {
            taken[signal] = EndsTheProcess(signal)
                && sigaction(signal, nullptr, &before[signal]) == 0
                && before[signal].sa_handler == SIG_DFL && !(before[signal].sa_flags & SA_SIGINFO)
                && sigaction(signal, &cleanup, nullptr) == 0;
        }
    }
    ~CleanUpOnSignals()
    {
        for (int signal = 1; signal < NSIG; ++signal) {
            if (taken[signal])
                sigaction(signal, &before[signal], nullptr);
        }
    }
    CleanUpOnSignals(const CleanUpOnSignals &) = delete;
    CleanUpOnSignals &operator=(const CleanUpOnSignals &) = delete;

private:
    struct sigaction before[NSIG] = {};
    bool taken[NSIG] = {};
};

// Blocks every signal while the pending file is named or renamed, so that the name and the flag
// change together.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t held;
        sigfillset(&held);
        sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t before;
};

QString SystemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The folder that holds path: what comes before its last slash, or "." for a bare name.
QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

bool WriteAll(FileCalls &calls, int fd, const QByteArray &data, int &number)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = calls.Write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            number = errno;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// The mode a new file gets here: 0666 less the process's umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives fd the mode, writes all of data to it and flushes it to the disk; false with the
// system's error number otherwise.
bool WriteContents(FileCalls &calls, int fd, mode_t mode, const QByteArray &data, int &number)
{
    if (fchmod(fd, mode) != 0 || !WriteAll(calls, fd, data, number) || calls.Fsync(fd) != 0) {
        if (number == 0)
            number = errno;
        return false;
    }
    return true;
}

// Puts six random letters or digits where pattern ends in XXXXXX, into pendingName; false,
// with errno set, without the system's randomness.
bool RandomName(const QByteArray &pattern)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return false;
    std::memcpy(pendingName, pattern.constData(), static_cast<size_t>(pattern.size()) + 1);
    char *name = pendingName + pattern.size() - 6;
    for (size_t i = 0; i < sizeof random; ++i)
        name[i] = letters[random[i] % (sizeof letters - 1)];
    return true;
}

// Links the unnamed file fd as name: through /proc, which any user may, or else by the
// descriptor itself, which needs CAP_DAC_READ_SEARCH. 0, or the error number.
int LinkUnnamedFile(int fd, const char *procPath, const char *name)
{
    if (linkat(AT_FDCWD, procPath, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Links the unnamed file fd into the folder under a fresh name of pattern, set as the pending
// file. 0, or the error number of the last try.
int NameUnnamedFile(int fd, const QByteArray &pattern)
{
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        SignalsHeld held;
        if (!RandomName(pattern))
            return errno;
        const int number = LinkUnnamedFile(fd, procPath, pendingName);
        if (number == 0)
            pending = 1;
        if (number != EEXIST)
            return number;
    }
    return EEXIST;
}

} // namespace

bool ReplaceFile(const QByteArray &path, const QByteArray &data, QString &error, FileCalls &calls)
{
    mode_t mode = NewFileMode();
    struct stat existing;
    if (lstat(path.constData(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            error = QStringLiteral("it is a symbolic link; give the name of the file it leads to");
            return false;
        }
        if (S_ISDIR(existing.st_mode)) {
            error = SystemError(EISDIR);
            return false;
        }
        if (!S_ISREG(existing.st_mode)) {
            error = QStringLiteral("it is not a regular file");
            return false;
        }
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        error = SystemError(errno);
        return false;
    }

    // A write past the file size limit fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    CleanUpOnSignals cleanUp;

    // A short name of its own, so that a name near the system's limit can still be replaced.
    const QByteArray folder = FolderOf(path);
    const QByteArray pattern = folder + "/.fieldmap-XXXXXX";
    if (static_cast<size_t>(pattern.size()) >= sizeof pendingName) {
        error = SystemError(ENAMETOOLONG);
        return false;
    }
    int number = 0;
    bool written = false;
    // Where the file system has unnamed files, the new file is written as one and named only
    // once it is on the disk: until then nothing, not even SIGKILL, can leave it behind.
    int fd = calls.Open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (!WriteContents(calls, fd, mode, data, number)) {
            calls.Close(fd);
            error = SystemError(number);
            return false;
        }
        written = NameUnnamedFile(fd, pattern) == 0;
        if (!written) {
            // Neither /proc nor the capability to link a descriptor: written again, named.
            calls.Close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        SignalsHeld held;
        std::memcpy(pendingName, pattern.constData(), static_cast<size_t>(pattern.size()) + 1);
        fd = mkostemp(pendingName, O_CLOEXEC);
        if (fd < 0) {
            error = SystemError(errno);
            return false;
        }
        pending = 1;
    }
    const auto fail = [&](int number) {
        if (fd >= 0)
            calls.Close(fd);
        SignalsHeld held;
        unlink(pendingName);
        pending = 0;
        error = SystemError(number);
        return false;
    };

    if (!written && !WriteContents(calls, fd, mode, data, number))
        return fail(number);
    const int closing = calls.Close(fd);
    fd = -1;
    if (closing != 0)
        return fail(errno);
    // The folder is opened before the rename, to flush the rename to the disk with it: once the
    // rename is done the file is replaced, and a folder that cannot be opened for reading (write
    // and search permission only) is then not flushed rather than reported as a failure.
    const int folderFd = calls.Open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    {
        SignalsHeld held;
        if (calls.Rename(pendingName, path.constData()) != 0) {
            const int renaming = errno;
            if (folderFd >= 0)
                calls.Close(folderFd);
            return fail(renaming);
        }
        pending = 0;
    }
    if (folderFd < 0)
        return true;
    if (calls.Fsync(folderFd) != 0 && errno != EINVAL) {
        error = QStringLiteral("the file was written, but its folder could not be flushed to "
                               "the disk: %1")
                    .arg(SystemError(errno));
        calls.Close(folderFd);
        return false;
    }
    calls.Close(folderFd);
    return true;
}
