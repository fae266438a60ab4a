// Where a path leads once its links are followed, on links made in a temporary folder.
#include "ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture giving each test a fresh folder whose only file is real/inner/store, so any other name
// under the root is missing until a test links it; an ASSERT failing in SetUp stops that test
// before its body runs.
class ResolvedPathTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The temporary folder itself may lie behind a link: every expectation is of the real one.
        root = QDir(dir.path()).canonicalPath();
        // mkpath makes real and real/inner in one call; the existing file later lets
        // "/real/inner/store/more" fail with ENOTDIR.
        ASSERT_TRUE(QDir().mkpath(root + "/real/inner"));
        QFile file(root + "/real/inner/store");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link at `at` (under the root) with exactly the text `target`, relative or absolute.
    void link(const QString& at, const QString& target) const {
        // The target text is stored unchanged, so a relative target is read later from the folder
        // holding the link, not from the root; an ASSERT in this void helper records a fatal
        // failure but returns only from the helper.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + at).constData()),
                  0)
            << at.toStdString();
    }

    // QTemporaryDir removes the folder and every link in it when the fixture is destroyed, so
    // cases never see another test's links.
    QTemporaryDir dir;
    QString root;
};

} // namespace

// All cases run in one fixture, so the links of earlier cases stay in place; each case uses names
// of its own, since symlink fails on a name that is already taken.
TEST_F(ResolvedPathTest, FollowsLinksAsTheSystemDoes) {
    const struct {
        const char* name;
        std::function<void()> make;
        QString path;     // under the root
        QString expected; // under the root
        bool exists;
        // The errno value resolvePath reports, 0 when the resolved path exists.
        int error;
        QString throughLink = QString(); // under the root: the given path's link that led nowhere
        // True when the dead link is the given path's last name ("/d"), false when it is a folder
        // on the way ("/d2/store").
        bool throughLastName = false;
    } cases[] = {
        {"no link", [] {}, "/real/inner/store", "/real/inner/store", true, 0},
        {"absolute link", [&] { link("/a", root + "/real/inner/store"); }, "/a", "/real/inner/store", true,
         0},
        {"relative link", [&] { link("/real/b", "inner/store"); }, "/real/b", "/real/inner/store", true, 0},
        {"chain",
         [&] {
             // A two-hop chain: c1 to c2 to real/inner/store, each read from the root.
             link("/c1", "c2");
             link("/c2", "real/inner/store");
         },
         "/c1", "/real/inner/store", true, 0},
        // ".." in a link inside a linked folder is taken from where the folder really is.
        {"relative link in a linked folder",
         [&] {
             // "/folder/up" is really /real/inner/up, so its "../inner/store" is read from
             // /real/inner; read from /folder it would give /inner/store. Likewise "/deep/.." is
             // /real, not the root.
             link("/folder", "real/inner");
             link("/real/inner/up", "../inner/store");
         },
         "/folder/up", "/real/inner/store", true, 0},
        {"\"..\" after a linked folder", [&] { link("/deep", "real/inner"); }, "/deep/../inner/store",
         "/real/inner/store", true, 0},
        {"missing, no link", [] {}, "/real/new/store", "/real/new/store", false, ENOENT},
        {"dangling link", [&] { link("/d", "drive/store"); }, "/d", "/drive/store", false, ENOENT, "/d",
         true},
        {"dangling chain",
         [&] {
             // throughLink names the first link of the given path, while expected is where the
             // chain ends.
             link("/e1", "e2");
             link("/e2", "missing/store");
         },
         "/e1", "/missing/store", false, ENOENT, "/e1", true},
        {"missing below a linked folder", [&] { link("/f", "real"); }, "/f/new/store", "/real/new/store",
         false, ENOENT},
        {"dangling folder link", [&] { link("/d2", "drive2"); }, "/d2/store", "/drive2/store", false, ENOENT,
         "/d2", false},
        {"dangling relative link in a linked folder",
         [&] {
             // The link really lives at /real/inner/gone, so "../nowhere/store" gives
             // /real/nowhere/store, and throughLink names that real place rather than
             // "/shelf/gone".
             link("/shelf", "real/inner");
             link("/real/inner/gone", "../nowhere/store");
         },
         "/shelf/gone", "/real/nowhere/store", false, ENOENT, "/real/inner/gone", true},
        {"missing after \"..\" after a linked folder", [&] { link("/deeper", "real/inner"); },
         "/deeper/../gone/store", "/real/gone/store", false, ENOENT},
        {"a file on the way", [] {}, "/real/inner/store/more", "/real/inner/store/more", false, ENOTDIR},
        {"loop",
         [&] {
             // g1 and g2 point at each other, so following never ends: expected stays the given
             // path and the error is ELOOP.
             link("/g1", "g2");
             link("/g2", "g1");
         },
         "/g1", "/g1", false, ELOOP, "/g1", true},
        {"folder loop",
         [&] {
             // The same loop met as a folder, so throughLastName is false.
             link("/h1", "h2");
             link("/h2", "h1");
         },
         "/h1/store", "/h1/store", false, ELOOP, "/h1", false},
    };
    for (const auto& c : cases) {
        c.make();
        const ResolvedPath resolved = resolvePath(root + c.path);
        EXPECT_EQ(resolved.path, root + c.expected) << c.name;
        // bytes must be exactly the expected path in the system's file name encoding.
        EXPECT_EQ(resolved.bytes, QFile::encodeName(root + c.expected)) << c.name;
        EXPECT_EQ(resolved.exists, c.exists) << c.name;
        EXPECT_EQ(resolved.error, c.error) << c.name;
        // An empty throughLink decodes to a null QString, which is what a case naming no link
        // expects.
        EXPECT_EQ(QFile::decodeName(resolved.throughLink),
                  c.throughLink.isEmpty() ? QString() : root + c.throughLink)
            << c.name;
        EXPECT_EQ(resolved.throughLastName, c.throughLastName) << c.name;
    }
}

// The places are those the system reaches: a relative target from the folder that really holds
// the link, never from the path as it was given.
TEST_F(ResolvedPathTest, ALinkToNowhereNamesWhereItsLinksEnd) {
    link("/single", root + "/drive/store");
    // Absolute targets: /first reaches /missing/store through /second, and the words name each
    // hop.
    link("/first", root + "/second");
    link("/second", root + "/missing/store");
    ASSERT_TRUE(QDir().mkpath(root + "/shared/qv"));
    // /data/store is really /shared/qv/store, so "../gone/league" is read from /shared/qv, giving
    // /shared/gone/league.
    link("/data", "shared/qv");
    link("/shared/qv/store", "../gone/league");
    ASSERT_TRUE(QDir().mkpath(root + "/a/b/realhome/u/share"));
    link("/home", "a/b/realhome");
    // From /a/b/realhome/u/share, three ".." reach /a/b, so the target is /a/b/mnt/qv.
    link("/a/b/realhome/u/share/qv", "../../../mnt/qv");
    // The loop's words end with strerror(ELOOP), so they match whatever message this system gives.
    link("/g1", "g2");
    link("/g2", "g1");
    const struct {
        QString link; // under the root
        QString words;
    } cases[] = {
        {"/single", "a symbolic link to %1/drive/store, which does not exist (a drive or network share that "
                    "is not mounted would explain it)"},
        {"/first", "a symbolic link to %1/second, which leads to %1/missing/store, which does not exist (a "
                   "drive or network share that is not mounted would explain it)"},
        {"/data/store", "a symbolic link to %1/shared/gone/league, which does not exist (a drive or network "
                        "share that is not mounted would explain it)"},
        {"/home/u/share/qv", "a symbolic link to %1/a/b/mnt/qv, which does not exist (a drive or network "
                             "share that is not mounted would explain it)"},
        {"/g1", "a symbolic link to %1/g2, which cannot be followed: " +
                    QString::fromLocal8Bit(std::strerror(ELOOP))},
    };
    // arg puts root in place of each %1 in the expected words.
    for (const auto& c : cases)
        EXPECT_EQ(linkToNowhereWords(root + c.link), c.words.arg(root)) << c.link.toStdString();
}

// A name that is not text in the system's encoding is kept as the system names it.
TEST_F(ResolvedPathTest, ANameThatIsNotTextIsKeptAsBytes) {
    // The literal is split so the hex escape stops after one byte; written as one, the next letter
    // would be read as part of the escape.
    const QByteArray latin = QFile::encodeName(root) + "/r\xe9"
                                                       "el";
    // mkdir gets the raw bytes, so the folder's name is exactly those bytes, never decoded into a
    // QString.
    ASSERT_EQ(::mkdir(latin.constData(), 0700), 0);
    ASSERT_EQ(::symlink(latin.constData(), QFile::encodeName(root + "/bytes").constData()), 0);
    // store does not exist in that folder, yet bytes must still carry the raw folder name.
    const ResolvedPath resolved = resolvePath(root + "/bytes/store");
    EXPECT_EQ(resolved.bytes, latin + "/store");
    EXPECT_FALSE(resolved.exists);
    EXPECT_FALSE(resolved.isText());
    EXPECT_TRUE(resolvePath(root + "/real/inner/store").isText());
}
