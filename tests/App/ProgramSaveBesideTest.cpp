// The built program on a store file that another program replaces while it runs: its save leaves the
// other's file as it is and writes the whole store beside it, saying so on standard error; the next
// start names that file again.
#include "AnotherProgramsSave.h"
#include "ProgramRun.h"

#include <QFileInfo>

namespace {

using ProgramSaveBeside = ProgramRun;

} // namespace

// The store file is replaced while the program reads it (the read held up by the shim, the file
// already open): the launch upgrade's save finds another's file at the path. The program names both
// files on standard error and, told to quit by a signal, ends with status 0; the replaced file stays
// as written and the file beside it holds the program's whole store, upgraded. Started again, the
// program opens the replaced file and names the file beside it.
TEST_F(ProgramSaveBeside, AStoreFileReplacedWhileTheProgramRunsIsLeftAndItsStoreGoesBeside) {
    constexpr int Players = 200;
    writeStore(inactivePlayersStore(Players));
    const QString resume = root.filePath(QStringLiteral("resume"));
    const QString stalled = root.filePath(QStringLiteral("stalled"));
    preloadShim(QStringLiteral("QV_SHIM_STALL_FIRST_READ_OF"), QFileInfo(storePath()).canonicalFilePath());
    preloadShim(QStringLiteral("QV_SHIM_RESUME"), resume);
    preloadShim(QStringLiteral("QV_SHIM_STALLED"), stalled);
    QProcess* program = start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(stalled) || program->state() == QProcess::NotRunning; }, LongWait));
    ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();

    // Another program's save: a whole new file renamed over the store's.
    const QByteArray others = inactivePlayersStore(3);
    ASSERT_TRUE(replaceByAnotherProgramsSave(storePath(), others));
    QFile(resume).open(QIODevice::WriteOnly);

    QByteArray errors;
    ASSERT_TRUE(waitForOutput(program, QProcess::StandardError, "saved beside", &errors))
        << errors.toStdString();
    ASSERT_TRUE(waitUntilLaunched(program));
    endWith(program, SIGTERM);
    errors += program->readAllStandardError();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();

    EXPECT_EQ(readFile(storePath()), others);
    const QDir folder(storeFolder());
    const QStringList beside =
        folder.entryList({QStringLiteral("Quorvantell.storedata.saved-beside-*")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1) << folder.entryList().join(' ').toStdString();
    const QByteArray saved = readFile(folder.filePath(beside.front()));
    EXPECT_TRUE(saved.endsWith("</database>\n"));
    EXPECT_EQ(saved.count("<object type=\"PLAYER\""), Players);
    EXPECT_EQ(saved.count("<attribute name=\"active\" type=\"int64\">1</attribute>"), Players);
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
    EXPECT_EQ(readFile(folder.filePath(beside.front())), saved);
}
