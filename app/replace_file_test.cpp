#include "app/replace_file.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReplaceFileTest : public ::testing::Test
{
protected:
    QByteArray Path(const char *name) const { return QFile::encodeName(folder.filePath(name)); }
    // Hidden is needed because ReplaceFile's working file starts with a dot, and System because a
    // FIFO is not listed without it. QDir sorts by name, so the tests can compare whole lists.
    QStringList Entries() const
    {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // A file that cannot be opened reads as empty, just like an empty one, so the tests compare
    // with text that is not empty.
    static QByteArray Read(const QByteArray &path)
    {
        QFile file(QFile::decodeName(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Uses lstat so that a link reports its own type, not its target's; 0 means the name could not
    // be looked up.
    static mode_t Mode(const QByteArray &path)
    {
        struct stat st;
        return lstat(path.constData(), &st) == 0 ? st.st_mode : 0;
    }

    QTemporaryDir folder;
    QString error;
};

// A new file gets the mode a new file gets here; a file replaced keeps its own mode.
TEST_F(ReplaceFileTest, WritesNewFilesAndKeepsTheModeOfFilesReplaced)
{
    ASSERT_TRUE(folder.isValid());
    // Fixes the mask so that the expected mode is known: 0666 less 022 is 0644.
    const mode_t mask = umask(022);
    ASSERT_TRUE(ReplaceFile(Path("new.png"), "new", error)) << error.toStdString();
    EXPECT_EQ(Read(Path("new.png")), "new");
    EXPECT_EQ(Mode(Path("new.png")) & 07777, 0644u);

    // 0640 differs from the 0644 a new file would get, so the check below tells a kept mode from a
    // default one.
    ASSERT_EQ(chmod(Path("new.png").constData(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(Path("new.png"), "newer", error)) << error.toStdString();
    umask(mask);
    EXPECT_EQ(Read(Path("new.png")), "newer");
    EXPECT_EQ(Mode(Path("new.png")), S_IFREG | 0640u);
    EXPECT_EQ(Entries(), QStringList { "new.png" });
}

// What is not a regular file is refused and left as it is, a link and what it leads to alike;
// a missing folder gives the system's reason. Nothing is left behind.
TEST_F(ReplaceFileTest, RefusesWhatIsNotARegularFile)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(ReplaceFile(Path("kept.png"), "kept", error));
    // The target is relative to the link's own folder, so the link leads to the kept.png just
    // written.
    ASSERT_EQ(symlink("kept.png", Path("link.png").constData()), 0);
    ASSERT_EQ(mkfifo(Path("fifo.png").constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));
    const struct
    {
        const char *name;
        const char *reason;
    } cases[] = {
        { "link.png", "symbolic link" },
        { "fifo.png", "not a regular file" },
        { "folder.png", "Is a directory" },
        { "missing/map.png", "No such file or directory" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReplaceFile(Path(c.name), "new", error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    EXPECT_EQ(Read(Path("kept.png")), "kept");
    EXPECT_TRUE(S_ISLNK(Mode(Path("link.png"))));
    EXPECT_TRUE(S_ISFIFO(Mode(Path("fifo.png"))));
    EXPECT_EQ(Entries(), (QStringList { "fifo.png", "folder.png", "kept.png", "link.png" }));
}

// The kinds of the calls that ReplaceFile makes through FileCalls.
enum class Call { Open, Write, Fsync, Close, Rename };

// The system's calls, but for one call of one kind, which fails with an error number as a full
// disk, an I/O error or a signal would make it; and on request, the file system's unnamed files
// refused, and writes that take only a few bytes at a time.
class FaultyCalls final : public PosixFileCalls
{
public:
    int Open(const char *path, int flags, mode_t mode) override
    {
        if (Fails(Call::Open))
            return -1;
        if (!unnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return PosixFileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void *data, size_t size) override
    {
        return Fails(Call::Write) ? -1
                                  : PosixFileCalls::Write(fd, data, std::min(size, writeLimit));
    }
    int Fsync(int fd) override { return Fails(Call::Fsync) ? -1 : PosixFileCalls::Fsync(fd); }
    int Close(int fd) override
    {
        // The descriptor is gone even where close fails, as on Linux.
        const int closed = PosixFileCalls::Close(fd);
        return Fails(Call::Close) ? -1 : closed;
    }
    int Rename(const char *from, const char *to) override
    {
        return Fails(Call::Rename) ? -1 : PosixFileCalls::Rename(from, to);
    }

    // The call of this kind that fails, counted from 1 (0 for none), and its error number.
    Call kind = Call::Write;
    int nth = 0;
    int number = 0;
    bool unnamedFiles = true;
    size_t writeLimit = SIZE_MAX;

private:
    bool Fails(Call called)
    {
        if (++calls[static_cast<int>(called)] != nth || called != kind)
            return false;
        errno = number;
        return true;
    }

    int calls[5] = {};
};

struct FaultCase : NamedCase<FaultCase>
{
    Call kind;
    int nth;
    int number;
    // Whether the file holds the new data afterwards, and what the error says (empty: none).
    bool replaced;
    const char *reason;
};

class Faults : public ReplaceFileTest, public ::testing::WithParamInterface<FaultCase>
{
};

// Whatever call fails, the former file is whole and nothing else is left, or the new file is
// whole; a write cut short or interrupted is taken up again. So with unnamed files, and where
// the file system has none.
TEST_P(Faults, LeaveTheFormerFileOrTheNewOne)
{
    const FaultCase &c = GetParam();
    ASSERT_TRUE(folder.isValid());
    for (const bool unnamed : { true, false }) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "named file");
        ASSERT_TRUE(ReplaceFile(Path("map.png"), "former", error)) << error.toStdString();
        FaultyCalls calls;
        calls.kind = c.kind;
        calls.nth = c.nth;
        calls.number = c.number;
        calls.unnamedFiles = unnamed;
        calls.writeLimit = 3;
        const QByteArray data(1000, 'n');
        error.clear();
        EXPECT_EQ(ReplaceFile(Path("map.png"), data, error, calls), c.replaced && !*c.reason);
        EXPECT_EQ(error, QString::fromUtf8(c.reason));
        EXPECT_EQ(Read(Path("map.png")), c.replaced ? data : QByteArray("former"));
        EXPECT_EQ(Entries(), QStringList { "map.png" });
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, Faults,
    ::testing::Values(FaultCase { "NoFault", Call::Write, 0, 0, true, "" },
        FaultCase { "DiskFull", Call::Write, 1, ENOSPC, false, "No space left on device" },
        FaultCase {
            "DiskFullPartWritten", Call::Write, 20, ENOSPC, false, "No space left on device" },
        FaultCase { "WriteIoError", Call::Write, 5, EIO, false, "Input/output error" },
        FaultCase { "WriteInterrupted", Call::Write, 2, EINTR, true, "" },
        FaultCase { "QuotaExceeded", Call::Write, 1, EDQUOT, false, "Disk quota exceeded" },
        FaultCase { "FlushIoError", Call::Fsync, 1, EIO, false, "Input/output error" },
        FaultCase { "CloseIoError", Call::Close, 1, EIO, false, "Input/output error" },
        FaultCase { "RenameRefused", Call::Rename, 1, EACCES, false, "Permission denied" },
        FaultCase {
            "RenameOnReadOnlyDisk", Call::Rename, 1, EROFS, false, "Read-only file system" },
        // The file replaced, its folder then not flushed: an error, but the file is the new one.
        FaultCase { "FolderFlushIoError", Call::Fsync, 2, EIO, true,
            "the file was written, but its folder could not be flushed to the disk: "
            "Input/output error" },
        // A file system that cannot flush folders, and a folder that cannot be opened to be
        // flushed (write and search permission only): the file replaced is a success.
        FaultCase { "FolderFlushUnsupported", Call::Fsync, 2, EINVAL, true, "" },
        FaultCase { "FolderUnreadable", Call::Open, 2, EACCES, true, "" }),
    CaseName());

} // namespace
