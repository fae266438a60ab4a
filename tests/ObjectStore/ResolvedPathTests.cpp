// Where a path leads once its links are followed, on links made in a temporary folder.
#include "ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class ResolvedPathTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The temporary folder itself may lie behind a link: every expectation is of the real one.
        root = QDir(dir.path()).canonicalPath();
        ASSERT_TRUE(QDir().mkpath(root + "/real/inner"));
        QFile file(root + "/real/inner/store");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link at `at` (under the root) with exactly the text `target`, relative or absolute.
    void link(const QString& at, const QString& target) const {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + at).constData()),
                  0)
            << at.toStdString();
    }

    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(ResolvedPathTest, FollowsLinksAsTheSystemDoes) {
    const struct {
        const char* name;
        std::function<void()> make;
        QString path;     // under the root
        QString expected; // under the root
        bool exists;
        int error;
    } cases[] = {
        {"no link", [] {}, "/real/inner/store", "/real/inner/store", true, 0},
        {"absolute link", [&] { link("/a", root + "/real/inner/store"); }, "/a", "/real/inner/store", true,
         0},
        {"relative link", [&] { link("/real/b", "inner/store"); }, "/real/b", "/real/inner/store", true, 0},
        {"chain",
         [&] {
             link("/c1", "c2");
             link("/c2", "real/inner/store");
         },
         "/c1", "/real/inner/store", true, 0},
        // ".." in a link inside a linked folder is taken from where the folder really is.
        {"relative link in a linked folder",
         [&] {
             link("/folder", "real/inner");
             link("/real/inner/up", "../inner/store");
         },
         "/folder/up", "/real/inner/store", true, 0},
        {"\"..\" after a linked folder", [&] { link("/deep", "real/inner"); }, "/deep/../inner/store",
         "/real/inner/store", true, 0},
        {"missing, no link", [] {}, "/real/new/store", "/real/new/store", false, ENOENT},
        {"dangling link", [&] { link("/d", "drive/store"); }, "/d", "/drive/store", false, ENOENT},
        {"dangling chain",
         [&] {
             link("/e1", "e2");
             link("/e2", "missing/store");
         },
         "/e1", "/missing/store", false, ENOENT},
        {"missing below a linked folder", [&] { link("/f", "real"); }, "/f/new/store", "/real/new/store",
         false, ENOENT},
        {"a file on the way", [] {}, "/real/inner/store/more", "/real/inner/store/more", false, ENOTDIR},
        {"loop",
         [&] {
             link("/g1", "g2");
             link("/g2", "g1");
         },
         "/g1", "/g1", false, ELOOP},
    };
    for (const auto& c : cases) {
        c.make();
        const ResolvedPath resolved = resolvePath(root + c.path);
        EXPECT_EQ(resolved.path, root + c.expected) << c.name;
        EXPECT_EQ(resolved.exists, c.exists) << c.name;
        EXPECT_EQ(resolved.error, c.error) << c.name;
    }
}

TEST_F(ResolvedPathTest, ALinkToNowhereNamesWhereItsLinksEnd) {
    link("/single", root + "/drive/store");
    link("/first", root + "/second");
    link("/second", root + "/missing/store");
    EXPECT_EQ(linkToNowhereWords(root + "/single"),
              "a symbolic link to " + root + "/drive/store, which does not exist");
    EXPECT_EQ(linkToNowhereWords(root + "/first"), "a symbolic link to " + root + "/second, which leads to " +
                                                       root + "/missing/store, which does not exist");
}
