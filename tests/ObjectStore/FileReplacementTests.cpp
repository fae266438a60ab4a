#include "FileKind.h"
#include "FileReplacement.h"
#include "HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = HeldFolder(QFile::encodeName(dir.path()));
        ASSERT_TRUE(folder.isHeld());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray bytesOf(const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        ASSERT_EQ(made.write(bytes), bytes.size());
    }
    QStringList names() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir dir;
    HeldFolder folder;
};

} // namespace

// The new file takes the old one's place with its permissions; nothing else is left in the folder.
TEST_F(FileReplacementTest, PutsTheNewFileInTheOldOnesPlaceWithItsPermissions) {
    write(path("store"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("store")).constData(), 0640), 0);
    FileReplacement file(folder.fd(), "store");
    ASSERT_TRUE(file.open()) << file.failureReason().toStdString();
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit()) << file.failureReason().toStdString();
    EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path("store")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}

// A link that appears at the name while the new file is written is replaced, never written through.
TEST_F(FileReplacementTest, ALinkThatAppearsAtTheNameIsNeverWrittenThrough) {
    write(path("store"), "old");
    write(path("elsewhere"), "another store");
    FileReplacement file(folder.fd(), "store");
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(QFile::remove(path("store")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("store")));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(bytesOf(path("elsewhere")), QByteArray("another store"));
    EXPECT_FALSE(QFileInfo(path("store")).isSymLink());
    EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));
}

// A write the system refuses (here a file size limit, as a full disk does) keeps the old file and
// leaves no new one behind.
TEST_F(FileReplacementTest, AFailedWriteKeepsTheOldFileAndLeavesNothing) {
    write(path("store"), "old");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    {
        FileReplacement file(folder.fd(), "store");
        const bool written = file.open() && file.write("more than eight bytes", 21);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        EXPECT_EQ(file.failureReason(), systemErrorText(EFBIG));
    }
    EXPECT_EQ(bytesOf(path("store")), QByteArray("old"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}
