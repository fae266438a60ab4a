/*
 * Tests how StoreStack opens the store. It places the data folder under XDG_DATA_HOME, makes the
 * folder on the first build and writes the store file only on the first save. buildContext refuses
 * a file where the folder should be, a folder link to a missing place, a chosen store file whose
 * folder is gone, and store files it cannot read. Each refusal returns a null context and a
 * StoreError, whose texts are checked directly and through setupErrorDetails and setupErrorLine,
 * and the bad input is left unchanged on disk. managedObjectContext instead ends the program with
 * exit code 1, which death tests check.
 */
#include "Alerts.h"
#include "StoreStack.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary data home through XDG_DATA_HOME. folder() and storeFile() are
// the paths the stack is expected to derive from it.
class StoreSetup : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        Alerts::setScripted(true);
        Alerts::clearScript();
    }
    QString folder() const { return dataHome.path() + QStringLiteral("/Wembrit-Software.Quorvantell"); }
    QString storeFile() const { return folder() + QStringLiteral("/Quorvantell.storedata"); }

    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Returns empty bytes when the file cannot be opened, so a file the stack removed or replaced
    // fails the comparison against non-empty content.
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dataHome;
};

} // namespace

// After buildContext the folder exists but the store file does not. It appears only once a context
// with one row saves.
TEST_F(StoreSetup, FirstLaunchCreatesTheFolderAndTheFirstSaveTheFile) {
    StoreStack stack;
    EXPECT_EQ(stack.applicationDocumentsDirectory(), folder());
    StoreError error;
    auto context = stack.buildContext(&error);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(storeFile()));

    auto row = context->insertNewObject(QStringLiteral("Season"));
    row->setValue(QStringLiteral("id"), QStringLiteral("S1"));
    ASSERT_TRUE(context->save(&error));
    EXPECT_TRUE(QFileInfo(storeFile()).isFile());
}

TEST_F(StoreSetup, AFileInThePlaceOfTheFolderIsReported) {
    // Puts a regular file at the folder's path. The stack must refuse with the exact domain, code,
    // description and reason, and must not overwrite those bytes.
    writeFile(folder(), "not a folder");
    StoreStack stack;
    StoreError error;
    EXPECT_EQ(stack.buildContext(&error), nullptr);
    EXPECT_EQ(error.domain, QStringLiteral("YOUR_ERROR_DOMAIN"));
    EXPECT_EQ(error.code, 9999);
    EXPECT_EQ(error.description, QStringLiteral("Failed to initialize the application's saved data"));
    EXPECT_EQ(error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString(),
              QStringLiteral("Expected a folder to store application data, found a file ") + folder() +
                  QStringLiteral("."));
    EXPECT_EQ(readFile(folder()), QByteArray("not a folder"));
}

// The store folder is a link to a drive that is not mounted: the stack makes nothing there (a new
// store in its place would be taken for the user's) and names the link and where it leads.
TEST_F(StoreSetup, AFolderLinkingToAMissingPlaceIsReportedAndNothingIsMade) {
    const QString drive = dataHome.path() + QStringLiteral("/drive/qv");
    // The link's target, drive/qv, does not exist. The expected text is built from canonicalPath,
    // which resolves links, so it matches even when the temporary folder's own path passes through
    // a link.
    ASSERT_TRUE(QFile::link(drive, folder()));
    StoreStack stack;
    StoreError error;
    EXPECT_EQ(stack.buildContext(&error), nullptr);
    EXPECT_TRUE(
        error.userInfo.value(QStringLiteral("reason"))
            .toString()
            .contains(QStringLiteral("the folder %1 is a symbolic link to %2, which does not exist (a drive "
                                     "or network share that is not mounted would explain it)")
                          .arg(QDir(dataHome.path()).canonicalPath() + "/Wembrit-Software.Quorvantell",
                               QDir(dataHome.path()).canonicalPath() + "/drive/qv")))
        << error.userInfoText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataHome.path() + QStringLiteral("/drive")));
}

// A located store file's folder was there, or made where the user chose, before the lock: one gone
// since, as a share that went away, is never made again, and the refusal says why it may be gone.
TEST_F(StoreSetup, ALocatedFileWhoseFolderIsGoneIsReportedAndNothingIsMade) {
    StoreStack stack;
    // SetUp never makes the folder, so the chosen file's folder is missing from the start.
    stack.setStoreFile(storeFile());
    StoreError error;
    EXPECT_EQ(stack.buildContext(&error), nullptr);
    EXPECT_EQ(
        error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString().toStdString(),
        QStringLiteral("The folder %1 of the store is no longer there: a drive or network share that is "
                       "not mounted would explain it.")
            .arg(folder())
            .toStdString());
    EXPECT_FALSE(QFileInfo::exists(folder())) << "a folder was made";
}

// name becomes the suffix of each case's test name through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct BadStoreCase {
    const char* name;
    QByteArray content;
};

class BadStoreFile : public StoreSetup, public testing::WithParamInterface<BadStoreCase> {};

// Every case gets the same generic failure reason, with the reader's error attached as
// NSUnderlyingError, and the file's bytes stay as written.
TEST_P(BadStoreFile, IsReportedAndLeftUntouched) {
    QDir().mkpath(folder());
    writeFile(storeFile(), GetParam().content);
    StoreStack stack;
    StoreError error;
    EXPECT_EQ(stack.buildContext(&error), nullptr);
    EXPECT_EQ(error.code, 9999);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString(),
              QStringLiteral("There was an error creating or loading the application's saved data."));
    EXPECT_TRUE(error.userInfo.contains(QStringLiteral("NSUnderlyingError")));
    EXPECT_EQ(readFile(storeFile()), GetParam().content);
}

// Cases in order: an empty file, text that is not XML, XML cut off mid-element, another root
// element, an object of an unknown type, and an attribute whose text does not read as its declared
// type.
INSTANTIATE_TEST_SUITE_P(
    Rejected, BadStoreFile,
    testing::Values(
        BadStoreCase{"empty", QByteArray()}, BadStoreCase{"notXml", "hello, world"},
        BadStoreCase{"truncated", "<?xml version=\"1.0\"?>\n<database>\n<databaseInfo><version>1"},
        BadStoreCase{"otherRoot", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"},
        BadStoreCase{"unknownEntity", "<?xml version=\"1.0\"?><database><databaseInfo><version>134481920"
                                      "</version><UUID>A</UUID><nextObjectID>2</nextObjectID>"
                                      "</databaseInfo><object type=\"UMPIRE\" id=\"z1\"></object>"
                                      "</database>"},
        BadStoreCase{"badValue", "<?xml version=\"1.0\"?><database><databaseInfo><version>134481920"
                                 "</version><UUID>A</UUID><nextObjectID>2</nextObjectID>"
                                 "</databaseInfo><object type=\"SEASON\" id=\"z1\"><attribute "
                                 "name=\"al\" type=\"int64\">yes</attribute></object></database>"}),
    [](const testing::TestParamInfo<BadStoreCase>& info) { return std::string(info.param.name); });

// The program itself shows the error and ends at once, without writing anything.
TEST_F(StoreSetup, FailureShowsTheErrorAndEndsTheProgram) {
    // The threadsafe style runs the death test in a freshly started copy of the test program, so
    // only that child exits. The parent then checks that "garbage" is still in the file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QDir().mkpath(folder());
    writeFile(storeFile(), "garbage");
    EXPECT_EXIT(
        {
            StoreStack stack;
            stack.managedObjectContext();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile(storeFile()), QByteArray("garbage"));
}

// A refused store names the file and says why and where, below the texts the user always sees.
struct RefusalDetailCase {
    const char* name;
    QByteArray content;
    const char* reason; // the store's own reason, with its place in the file
};

class RefusalDetails : public StoreSetup, public testing::WithParamInterface<RefusalDetailCase> {};

// setupErrorDetails puts the failure reason, the store file and the reader's reason on separate
// lines. setupErrorLine puts the description, a colon, and the same three parts joined by spaces
// on one line.
TEST_P(RefusalDetails, NameTheFileAndTheReadersReason) {
    QDir().mkpath(folder());
    writeFile(storeFile(), GetParam().content);
    StoreStack stack;
    StoreError error;
    ASSERT_EQ(stack.buildContext(&error), nullptr);
    EXPECT_EQ(setupErrorDetails(error),
              QStringLiteral("There was an error creating or loading the application's saved data.\n") +
                  storeFile() + QStringLiteral("\n") + QString::fromUtf8(GetParam().reason))
        << setupErrorDetails(error).toStdString();
    EXPECT_EQ(setupErrorLine(error),
              QStringLiteral("Failed to initialize the application's saved data: There was an error creating "
                             "or loading the application's saved data. ") +
                  storeFile() + QStringLiteral(" ") + QString::fromUtf8(GetParam().reason));
}

// Each reason names its place in the file: a line and offset for the cut-off XML, and an object
// and attribute for the unreadable value.
INSTANTIATE_TEST_SUITE_P(
    Rejected, RefusalDetails,
    testing::Values(
        RefusalDetailCase{"truncatedOnLineThree",
                          "<?xml version=\"1.0\"?>\n<database>\n<databaseInfo><version>1",
                          "The file is not a store this program can open. Reason: Start-end tags mismatch "
                          "(line 3, offset 56)"},
        RefusalDetailCase{"badValue",
                          "<?xml version=\"1.0\"?><database><databaseInfo><version>134481920"
                          "</version><UUID>A</UUID><nextObjectID>2</nextObjectID>"
                          "</databaseInfo><object type=\"SEASON\" id=\"z1\"><attribute "
                          "name=\"al\" type=\"int64\">yes</attribute></object></database>",
                          "The file is not a store this program can open. Reason: a value that does not "
                          "read as its type (object z1, attribute al)"}),
    [](const testing::TestParamInfo<RefusalDetailCase>& info) { return std::string(info.param.name); });

// With no reader reason, the details end after two lines: the failure reason, then the folder path
// itself.
TEST_F(StoreSetup, AFileInThePlaceOfTheFolderIsNamedWithoutAReaderReason) {
    writeFile(folder(), "not a folder");
    StoreStack stack;
    StoreError error;
    ASSERT_EQ(stack.buildContext(&error), nullptr);
    EXPECT_EQ(setupErrorDetails(error),
              QStringLiteral("Expected a folder to store application data, found a file ") + folder() +
                  QStringLiteral(".\n") + folder());
}

// The program prints the whole error on one line of standard error before it ends.
TEST_F(StoreSetup, FailurePrintsTheFileAndTheReasonOnStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QDir().mkpath(folder());
    writeFile(storeFile(), "garbage");
    EXPECT_EXIT(
        {
            StoreStack stack;
            stack.managedObjectContext();
        },
        testing::ExitedWithCode(1),
        "Failed to initialize the application's saved data: There was an error creating or loading the "
        "application's saved data\\. .*Quorvantell\\.storedata The file is not a store this program can "
        "open\\. Reason: .*\\(line 1, offset 6\\)");
}
