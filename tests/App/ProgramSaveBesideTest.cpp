// The built program on a store file that another program replaces while it runs: its save leaves the
// other's file as it is and writes the whole store beside it, saying so on standard error; the next
// start names that file again. On a file system that keeps no inode numbers and gives neither links
// nor a rename that may not replace (exFAT through FUSE), its own saves still go to its own file.
#include "AnotherProgramsSave.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ProgramSaveBeside : public ProgramRun {
protected:
    QStringList filesBeside() const {
        return QDir(storeFolder())
            .entryList({QStringLiteral("Quorvantell.storedata.saved-beside-*")}, QDir::Files);
    }
};

} // namespace

// The store file is replaced while the program reads it (the read held up by the shim, the file
// already open): the launch upgrade's save finds another's file at the path. The program names both
// files on standard error and, told to quit by a signal, ends with status 0; the replaced file stays
// as written and the file beside it holds the program's whole store, upgraded. Started again, the
// program opens the replaced file and names the file beside it.
TEST_F(ProgramSaveBeside, AStoreFileReplacedWhileTheProgramRunsIsLeftAndItsStoreGoesBeside) {
    constexpr int Players = 200;
    writeStore(inactivePlayersStore(Players));
    QProcess* program = startHeldAtTheFirstRead();
    ASSERT_EQ(program->state(), QProcess::Running);

    // Another program's save: a whole new file renamed over the store's.
    const QByteArray others = inactivePlayersStore(3);
    ASSERT_TRUE(replaceByAnotherProgramsSave(storePath(), others));
    letTheReadGoOn();

    QByteArray errors;
    ASSERT_TRUE(waitForOutput(program, QProcess::StandardError, "saved beside", &errors))
        << errors.toStdString();
    errors = quitOnceUpgraded(program, errors);

    EXPECT_EQ(readFile(storePath()), others);
    const QStringList beside = filesBeside();
    ASSERT_EQ(beside.size(), 1) << folderFiles();
    expectWholeUpgradedStore(readFile(QDir(storeFolder()).filePath(beside.front())), Players,
                             PlayerSeasons::Named);
    const QString told = QString::fromLocal8Bit(errors);
    const QString realFolder = QFileInfo(storeFolder()).canonicalFilePath();
    EXPECT_TRUE(told.contains(realFolder + QStringLiteral("/Quorvantell.storedata was left")))
        << errors.toStdString();
    EXPECT_TRUE(told.contains(realFolder + QLatin1Char('/') + beside.front())) << errors.toStdString();

    // The next start opens the other program's file and names the file beside it on standard error
    // while its alert waits; a signal answers the alert and ends it, writing nothing.
    shimSettings.clear();
    QProcess* again = start();
    QByteArray toldAgain;
    ASSERT_TRUE(
        waitForOutput(again, QProcess::StandardError, " moved or removed from that folder.\n", &toldAgain))
        << toldAgain.toStdString();
    endWith(again, SIGTERM);
    toldAgain += again->readAllStandardError();
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0) << toldAgain.toStdString();
    const QString notice = QString::fromLocal8Bit(toldAgain);
    EXPECT_TRUE(notice.contains(QStringLiteral("Quorvantell found a file saved beside its store file. In the "
                                               "folder %1: %2. ")
                                    .arg(realFolder, beside.front())))
        << toldAgain.toStdString();
    EXPECT_TRUE(
        notice.contains(QStringLiteral(" Quorvantell opened Quorvantell.storedata, in that folder. ")))
        << toldAgain.toStdString();
    EXPECT_EQ(readFile(storePath()), others);
    expectWholeUpgradedStore(readFile(QDir(storeFolder()).filePath(beside.front())), Players,
                             PlayerSeasons::Named);
}

namespace {

// The store's folder as exFAT mounted through FUSE gives it (the shim's QV_SHIM_LIKE_FUSE_EXFAT): a
// file not held open has a new inode number at every look, and there are no hard links, no rename
// that may not replace, no file without a name and no change of owner. The store's players find
// their season only in their teams' rows, so that the launch upgrade saves twice in a row.
class ProgramSaveOnFuseExfat : public ProgramSaveBeside {
protected:
    static constexpr int Players = 200;
    static constexpr PlayerSeasons Seasons = PlayerSeasons::FromTheirTeams;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        ASSERT_NO_FATAL_FAILURE(writeStore(inactivePlayersStore(Players, Seasons)));
        preloadShim(QStringLiteral("QV_SHIM_LIKE_FUSE_EXFAT"), QFileInfo(storeFolder()).canonicalFilePath());
    }

    // The folder holds the store alone, whole and upgraded, and no other program was said to have
    // written it.
    void expectOnlyTheStoreIn(const QByteArray& errors) const {
        EXPECT_EQ(folderFiles(), "Quorvantell.storedata") << errors.toStdString();
        EXPECT_FALSE(errors.contains(TheOtherProgramWrote)) << errors.toStdString();
        expectWholeUpgradedStore(readFile(storePath()), Players, Seasons);
    }
};

} // namespace

// The copy's own saves in a row (the launch upgrade's two) each replace the file it read or wrote
// last, whatever number the file system gives it now. Started again, on fresh settings so that
// the upgrade looks again and finds nothing to change, a copy saves nothing or saves in place.
TEST_F(ProgramSaveOnFuseExfat, ACopysOwnSavesStayAtTheStorePathStartAfterStart) {
    for (const char* settings : {"config", "config-second-start", "config-third-start"}) {
        SCOPED_TRACE(settings);
        configHome = QString::fromLatin1(settings);
        const QByteArray errors = quitOnceUpgraded(start());
        expectOnlyTheStoreIn(errors);
    }
}

// The store's file is gone when its first save comes (removed while the program read it): the
// save makes the file where none is, as the first save of a new store does, and the next save
// replaces it.
TEST_F(ProgramSaveOnFuseExfat, AStoreWithoutAFileIsSavedWhereNoneIs) {
    QProcess* program = startHeldAtTheFirstRead();
    ASSERT_EQ(program->state(), QProcess::Running);
    ASSERT_TRUE(QFile::remove(storePath()));
    letTheReadGoOn();
    expectOnlyTheStoreIn(quitOnceUpgraded(program));
}

// Another program's file renamed over the store while it is read sends the first save beside it,
// told once; the copy's next save goes to that same file beside, never to a second one, and the
// other's file is left as written.
TEST_F(ProgramSaveOnFuseExfat, AnothersFileSendsTheSavesBesideToOneFile) {
    QProcess* program = startHeldAtTheFirstRead();
    ASSERT_EQ(program->state(), QProcess::Running);
    const QByteArray others = inactivePlayersStore(3);
    ASSERT_TRUE(replaceByAnotherProgramsSave(storePath(), others));
    letTheReadGoOn();
    const QByteArray errors = quitOnceUpgraded(program);

    EXPECT_EQ(readFile(storePath()), others);
    const QStringList beside = filesBeside();
    ASSERT_EQ(beside.size(), 1) << folderFiles() << '\n' << errors.toStdString();
    EXPECT_EQ(folderFiles(), "Quorvantell.storedata " + beside.front().toStdString());
    expectWholeUpgradedStore(readFile(QDir(storeFolder()).filePath(beside.front())), Players, Seasons);
    EXPECT_EQ(errors.count(TheOtherProgramWrote), 1) << errors.toStdString();
}
