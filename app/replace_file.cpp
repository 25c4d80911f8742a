#include "app/replace_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new file while it is being written, for the signal handler to remove: a name the handler
// reads without allocating, and whether it is set.
char pendingName[4096];
volatile std::sig_atomic_t pending = 0;

constexpr int CleanedUpSignals[] = { SIGINT, SIGTERM, SIGHUP };

extern "C" void RemovePendingAndDie(int signal)
{
    if (pending)
        unlink(pendingName);
    // Die of the signal as the process would have: its default action, raised again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Blocks the signals that remove the pending file for as long as it lives, so that the name
// and the flag change together.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : CleanedUpSignals)
            sigaddset(&held, signal);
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

bool WriteAll(int fd, const QByteArray &data, int &number)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, static_cast<size_t>(left));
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

} // namespace

bool ReplaceFile(const QByteArray &path, const QByteArray &data, QString &error)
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
    for (int signal : CleanedUpSignals) {
        struct sigaction action = {};
        sigaction(signal, nullptr, &action);
        // A signal the caller ignores stays ignored.
        if (action.sa_handler != SIG_IGN)
            std::signal(signal, RemovePendingAndDie);
    }

    // A short name of its own, so that a name near the system's limit can still be replaced.
    const QByteArray folder = FolderOf(path);
    const QByteArray pattern = folder + "/.fieldmap-XXXXXX";
    if (static_cast<size_t>(pattern.size()) >= sizeof pendingName) {
        error = SystemError(ENAMETOOLONG);
        return false;
    }
    int fd = -1;
    {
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
            close(fd);
        SignalsHeld held;
        unlink(pendingName);
        pending = 0;
        error = SystemError(number);
        return false;
    };

    int number = 0;
    if (fchmod(fd, mode) != 0)
        return fail(errno);
    if (!WriteAll(fd, data, number))
        return fail(number);
    if (fsync(fd) != 0)
        return fail(errno);
    const int closing = close(fd);
    fd = -1;
    if (closing != 0)
        return fail(errno);
    // The folder is opened before the rename, to flush the rename to the disk with it: once the
    // rename is done the file is replaced, and a folder that cannot be opened for reading (write
    // and search permission only) is then not flushed rather than reported as a failure.
    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    {
        SignalsHeld held;
        if (rename(pendingName, path.constData()) != 0) {
            const int renaming = errno;
            if (folderFd >= 0)
                close(folderFd);
            return fail(renaming);
        }
        pending = 0;
    }
    if (folderFd < 0)
        return true;
    if (fsync(folderFd) != 0 && errno != EINVAL) {
        error = QStringLiteral("the file was written, but its folder could not be flushed to "
                               "the disk: %1")
                    .arg(SystemError(errno));
        close(folderFd);
        return false;
    }
    close(folderFd);
    return true;
}
