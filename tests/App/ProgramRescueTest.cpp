// The built program told to quit by a signal while its store's folder refuses every file (a share that
// stopped answering): the quit writes the whole store into a file of its own under the state home, names
// it on standard error and ends as one that saved; the next start names that file and how to open it.
#include "ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

namespace {

class ProgramRescue : public ProgramRun {
protected:
    QStringList filesRescued() const {
        return QDir(rescueFolder()).entryList({QStringLiteral("Quorvantell.storedata.rescued-*")}, QDir::Files);
    }
    QString failFrom() const { return root.filePath(QStringLiteral("fail-from")); }
    // Started again, the store's folder answering, without the shim: what the program said on standard
    // error by the end of its notice of the rescued files, a signal answering that notice's alert.
    QByteArray startedAgainUntilTheRescueIsNamed() {
        shimSettings.clear();
        QProcess* again = start();
        QByteArray told;
        EXPECT_TRUE(waitForOutput(again, QProcess::StandardError, " moved out of that folder.\n", &told))
            << told.toStdString();
        endWith(again, SIGTERM);
        EXPECT_EQ(again->exitCode(), 0) << told.toStdString();
        return told;
    }
};

} // namespace

// The folder stops taking files once the program holds its lock and reads the store (the read held by
// the shim until then): the launch upgrade's save fails, and so does the quit's, at the store's name and
// beside it. The quit puts the whole store, upgraded, into a file of the state home's rescue folder, mode
// 0600, says so naming that file, and ends with status 0, the store file as it was. Started again, with
// the folder back, the program names that file on standard error with the way to open it.
TEST_F(ProgramRescue, AQuitThatCannotReachTheStoresFolderSavesTheWholeStoreElsewhere) {
    constexpr int Players = 200;
    const QByteArray store = inactivePlayersStore(Players);
    writeStore(store);
    preloadShim(QStringLiteral("QV_SHIM_FAIL_CREATE_IN"), QFileInfo(storeFolder()).canonicalFilePath());
    preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(ENOTCONN));
    preloadShim(QStringLiteral("QV_SHIM_FAIL_FROM"), failFrom());
    QProcess* program = startHeldAtTheFirstRead();
    ASSERT_EQ(program->state(), QProcess::Running);
    ASSERT_TRUE(QFile(failFrom()).open(QIODevice::WriteOnly));
    letTheReadGoOn();

    QByteArray out;
    ASSERT_TRUE(waitForOutput(program, QProcess::StandardOutput, SaveFailureLine, &out)) << out.toStdString();
    endWith(program, SIGTERM);
    const QByteArray errors = program->readAllStandardError();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();

    const QStringList rescued = filesRescued();
    ASSERT_EQ(rescued.size(), 1) << errors.toStdString();
    const QString rescuedFile = QDir(rescueFolder()).filePath(rescued.front());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quorvantell\\.storedata\\.rescued-\\d{4}-\\d\\d-\\d\\d-\\d{6}$"))
                    .match(rescued.front())
                    .hasMatch())
        << rescued.front().toStdString();
    EXPECT_EQ(QFile::permissions(rescuedFile) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeOwner),
              QFileDevice::Permissions());
    expectWholeUpgradedStore(readFile(rescuedFile), Players, PlayerSeasons::Named);
    EXPECT_EQ(readFile(storePath()), store);
    EXPECT_TRUE(errors.contains("so the whole store was saved to a file of its own: " + rescuedFile.toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(std::strerror(ENOTCONN))) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Could not save changes while quitting.")) << errors.toStdString();

    const QString told = QString::fromLocal8Bit(startedAgainUntilTheRescueIsNamed());
    EXPECT_TRUE(told.contains(QStringLiteral("Quorvantell found a file it saved its whole store to when it could "
                                             "not save the store file. In the folder %1: %2. ")
                                  .arg(rescueFolder(), rescued.front())))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("move Quorvantell.storedata aside"))) << told.toStdString();
    EXPECT_TRUE(filesRescued() == rescued) << "the rescued file stays until the user moves it";
}

// The store's share stops answering (no error, no end: every call that would change or lock anything there
// waits for ever) once the program has read the store, so the launch upgrade's save hangs in flight. Told to
// quit by a signal, the program waits for that save no longer than its bound, writes the whole store, upgraded,
// from memory into the rescue file on the local disk, names it, and ends with status 0 well within 30 s,
// leaving its lock on the silent share. A later start, the share answering again, takes that lock over (its
// copy having ended) and names the rescue.
TEST_F(ProgramRescue, AQuitOnAShareThatStoppedAnsweringEndsWithinItsBoundWithTheStoreRescued) {
    constexpr int Players = 200;
    const QByteArray store = inactivePlayersStore(Players);
    writeStore(store);
    const QString silentFrom = root.filePath(QStringLiteral("silent-from"));
    preloadShim(QStringLiteral("QV_SHIM_SILENT_FOLDER"), QFileInfo(storeFolder()).canonicalFilePath());
    preloadShim(QStringLiteral("QV_SHIM_SILENT_FROM"), silentFrom);
    QProcess* program = startHeldAtTheFirstRead();
    ASSERT_EQ(program->state(), QProcess::Running);
    ASSERT_TRUE(QFile(silentFrom).open(QIODevice::WriteOnly));
    letTheReadGoOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(silentFrom + ".reached"); }, LongWait))
        << program->readAllStandardError().toStdString();

    QElapsedTimer quitting;
    quitting.start();
    ASSERT_EQ(::kill(pid_t(program->processId()), SIGTERM), 0);
    const bool ended = program->waitForFinished(30'000);
    const qint64 took = quitting.elapsed();
    const QByteArray errors = program->readAllStandardError();
    ASSERT_TRUE(ended) << "still running 30 s after SIGTERM: " << errors.toStdString();
    EXPECT_GE(took, 9'000) << "the quit gave the share its bound";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
    const QStringList rescued = filesRescued();
    ASSERT_EQ(rescued.size(), 1) << errors.toStdString();
    const QString rescuedFile = QDir(rescueFolder()).filePath(rescued.front());
    expectWholeUpgradedStore(readFile(rescuedFile), Players, PlayerSeasons::Named);
    EXPECT_EQ(readFile(storePath()), store);
    EXPECT_TRUE(errors.contains("so the whole store was saved to a file of its own: " + rescuedFile.toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("its folder did not answer within 10 seconds")) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(storePath() + QStringLiteral(".lock"))) << "left on the silent share";

    const QByteArray toldAgain = startedAgainUntilTheRescueIsNamed();
    EXPECT_TRUE(toldAgain.contains(rescued.front().toUtf8())) << toldAgain.toStdString();
}
