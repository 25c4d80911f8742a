/*
 * Runs ReplaceFile on real files in a temporary folder, then looks at the folder itself for
 * contents, mode bits and names. The fixture gives each test a fresh folder, and a full listing
 * after the calls shows whether a working file stayed behind.
 */
#include "app/replace_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace
