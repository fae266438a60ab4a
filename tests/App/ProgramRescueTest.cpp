// The built program told to quit by a signal while its store's folder refuses every file (a share that
// stopped answering): the quit writes the whole store into a file of its own on the local disk, names it
// on standard error and ends as one that saved; the next start names that file and how to open it, and
// tells a rescue cut short, or another store's, for what it is.
#include "ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace {

constexpr int Players = 200;
// The program's recovery file, once named (never while it is written).
const QString RecoveryFileNames = QStringLiteral("Quorvantell.storedata.recovery-") + QString(16, QLatin1Char('?'));
// The last words of the question a start asks of changes its store file lacks.
constexpr char OfferedAgain[] = "Quorvantell asks again at the next start.";
// The data home's rescue folder: where the state home's cannot be made.
constexpr char DataRescueFolder[] = "data/Wembrit-Software.Quorvantell-rescued";

class ProgramRescue : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // The home folder's rescue folder, the last one tried, stays under the root too.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("home")));
        startAfresh();
    }

    static QStringList recoveryFilesIn(const QString& folder) {
        return QDir(folder).entryList({RecoveryFileNames}, QDir::Files);
    }
    static QStringList filesRescuedIn(const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("Quorvantell.storedata.rescued-*")}, QDir::Files);
    }
    QString failFrom() const { return root.filePath(QStringLiteral("fail-from")); }
    // The programs started from now on run without the shim.
    // The program ended: its one recovery file holds the store, upgraded, and the next start offers it.
    void expectTheChangesOfferedAgain(const QByteArray& errors = {}) {
        const QStringList recovery = recoveryFilesIn(rescueFolder());
        ASSERT_EQ(recovery.size(), 1) << errors.toStdString();
        expectWholeUpgradedStore(readFile(QDir(rescueFolder()).filePath(recovery.front())), Players,
                                 PlayerSeasons::Named);
        const QString told = toldAtTheNextStart(OfferedAgain);
        EXPECT_TRUE(told.contains(QStringLiteral(" not saved to %1.").arg(storePath())))
            << told.toStdString();
        EXPECT_EQ(filesRescuedIn(rescueFolder()).size(), 1) << "kept as a rescue, offered again";
    }
    void startAfresh() {
        shimSettings.clear();
        shimSettings.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    }

    // Started on a store of earlier players, whose folder stops taking files once the program holds its
    // lock and reads the store (the read held by the shim until then): the launch upgrade's save fails.
    QProcess* startWithTheFolderGoneAfterTheRead() {
        writeStore(inactivePlayersStore(Players));
        preloadShim(QStringLiteral("QV_SHIM_FAIL_CREATE_IN"), QFileInfo(storeFolder()).canonicalFilePath());
        preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(ENOTCONN));
        preloadShim(QStringLiteral("QV_SHIM_FAIL_FROM"), failFrom());
        QProcess* program = startHeldAtTheFirstRead();
        EXPECT_EQ(program->state(), QProcess::Running);
        EXPECT_TRUE(QFile(failFrom()).open(QIODevice::WriteOnly));
        letTheReadGoOn();
        QByteArray out;
        EXPECT_TRUE(waitForOutput(program, QProcess::StandardOutput, SaveFailureLine, &out))
            << out.toStdString();
        return program;
    }

    // A quit by SIGTERM that ends with status 0, and all it said on standard error.
    static QByteArray quitSaying(QProcess* program) {
        endWith(program, SIGTERM);
        const QByteArray errors = program->readAllStandardError();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
        return errors;
    }

    // What a start without the shim says on standard error once it has named the rescues it found, or
    // offered the one that holds changes its store file lacks; a signal answers its alerts and ends it.
    QString toldAtTheNextStart(const QByteArray& lastWords = " moved out of that folder") {
        startAfresh();
        QProcess* again = start();
        QByteArray told;
        EXPECT_TRUE(waitForOutput(again, QProcess::StandardError, lastWords, &told))
            << told.toStdString();
        endWith(again, SIGTERM);
        told += again->readAllStandardError();
        EXPECT_EQ(again->exitCode(), 0) << told.toStdString();
        return QString::fromLocal8Bit(told);
    }
};

} // namespace

// The launch upgrade's save fails, and so does the quit's, at the store's name and beside it. The quit puts
// the whole store, upgraded, into a file of the state home's rescue folder, mode 0600, says so naming that
// file, and ends with status 0, the store file as it was. Started again, with the folder back, the program
// names that file on standard error with the way to open it. A store of the same file name in another
// data home is told that file is another store's, naming this store's file, without those steps.
TEST_F(ProgramRescue, AQuitThatCannotReachTheStoresFolderSavesTheWholeStoreElsewhere) {
    QProcess* program = startWithTheFolderGoneAfterTheRead();
    const QByteArray errors = quitSaying(program);

    const QStringList rescued = filesRescuedIn(rescueFolder());
    ASSERT_EQ(rescued.size(), 1) << errors.toStdString();
    const QString rescuedFile = QDir(rescueFolder()).filePath(rescued.front());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Quorvantell\\.storedata\\.rescued-\\d{4}-\\d\\d-\\d\\d-\\d{6}$"))
            .match(rescued.front())
            .hasMatch())
        << rescued.front().toStdString();
    EXPECT_EQ(QFile::permissions(rescuedFile) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                 QFile::WriteOther | QFile::ExeOwner),
              QFileDevice::Permissions());
    expectWholeUpgradedStore(readFile(rescuedFile), Players, PlayerSeasons::Named);
    EXPECT_EQ(readFile(storePath()), inactivePlayersStore(Players));
    EXPECT_TRUE(errors.contains("so the whole store was saved to a file of its own: " + rescuedFile.toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(std::strerror(ENOTCONN))) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Could not save changes while quitting.")) << errors.toStdString();

    const QString told = toldAtTheNextStart(OfferedAgain);
    EXPECT_TRUE(told.contains(QStringLiteral(" not saved to %1. They are kept in %2.")
                                  .arg(storePath(), rescuedFile)))
        << told.toStdString();
    EXPECT_TRUE(filesRescuedIn(rescueFolder()) == rescued)
        << "the rescued file stays until the user restores it";

    const QString rescuedStore = storePath();
    dataHome = QStringLiteral("another-data");
    const QString toldOther = toldAtTheNextStart();
    EXPECT_TRUE(
        toldOther.contains(QStringLiteral("Quorvantell found a file it saved another store to when it could "
                                          "not save that store's file. In the folder %1: %2. %2 holds the "
                                          "whole store of %3.")
                               .arg(rescueFolder(), rescued.front(), rescuedStore)))
        << toldOther.toStdString();
    EXPECT_FALSE(toldOther.contains(QStringLiteral("Quorvantell.storedata aside")))
        << toldOther.toStdString();
    EXPECT_FALSE(toldOther.contains(QStringLiteral("its whole store"))) << toldOther.toStdString();
}

// Where a file stands in the place of the state home, the quit's rescue goes to the data home's rescue
// folder, and the next start names it there.
TEST_F(ProgramRescue, AQuitWhoseStateHomeCannotBeMadeRescuesTheStoreInTheDataHome) {
    QFile inTheWay(root.filePath(stateHome));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    QProcess* program = startWithTheFolderGoneAfterTheRead();
    const QByteArray errors = quitSaying(program);

    const QString folder = root.filePath(QString::fromLatin1(DataRescueFolder));
    const QStringList rescued = filesRescuedIn(folder);
    ASSERT_EQ(rescued.size(), 1) << errors.toStdString();
    const QString rescuedFile = QDir(folder).filePath(rescued.front());
    expectWholeUpgradedStore(readFile(rescuedFile), Players, PlayerSeasons::Named);
    EXPECT_TRUE(errors.contains("so the whole store was saved to a file of its own: " + rescuedFile.toUtf8()))
        << errors.toStdString();

    const QString told = toldAtTheNextStart(OfferedAgain);
    EXPECT_TRUE(told.contains(QStringLiteral("They are kept in %1.").arg(rescuedFile))) << told.toStdString();
}

// A quit killed while its rescue is being written leaves that file under a name that says so: the next
// start tells it as a rescue cut short, never as the whole store nor with the steps to open it.
TEST_F(ProgramRescue, ARescueKilledWhileItIsWrittenIsToldAsCutShort) {
    ASSERT_TRUE(QDir().mkpath(rescueFolder()));
    preloadShim(QStringLiteral("QV_SHIM_STALL_WRITES_IN"), QFileInfo(rescueFolder()).canonicalFilePath());
    preloadShim(QStringLiteral("QV_SHIM_STALL_PAST_BYTES"), QStringLiteral("4096"));
    QProcess* program = startWithTheFolderGoneAfterTheRead();
    ASSERT_GT(program->processId(), 0);
    ASSERT_EQ(::kill(pid_t(program->processId()), SIGTERM), 0);
    // Its first write past those bytes never returns: once the file is there, the rescue cannot end.
    const QStringList rescues{QStringLiteral("Quorvantell.storedata.rescued-*")};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QDir(rescueFolder()).entryList(rescues, QDir::Files | QDir::Hidden).isEmpty(); }, LongWait));
    endWith(program, SIGKILL);
    const QStringList left = QDir(rescueFolder()).entryList(rescues, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);

    const QString told = toldAtTheNextStart();
    EXPECT_TRUE(
        told.contains(QStringLiteral("Quorvantell found a file it began to save a whole store to when it "
                                     "could not save the store file, cut short before it was whole. In "
                                     "the folder %1: %2. It is a rescue that was cut short")
                          .arg(rescueFolder(), left.front())))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("holds the whole store"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Quorvantell.storedata aside"))) << told.toStdString();
}

// The store's share stops answering (no error, no end: every call that would change or lock anything there
// waits for ever) once the program has read the store, so the launch upgrade's save hangs in flight. Told to
// quit by a signal, the program waits for that save no longer than its bound, writes the whole store, upgraded,
// from memory into the rescue file on the local disk, names it, and ends with status 0 well within 30 s,
// leaving its lock on the silent share. A later start, the share answering again, takes that lock over (its
// copy having ended) and names the rescue.
TEST_F(ProgramRescue, AQuitOnAShareThatStoppedAnsweringEndsWithinItsBoundWithTheStoreRescued) {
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
    const QStringList rescued = filesRescuedIn(rescueFolder());
    ASSERT_EQ(rescued.size(), 1) << errors.toStdString();
    const QString rescuedFile = QDir(rescueFolder()).filePath(rescued.front());
    expectWholeUpgradedStore(readFile(rescuedFile), Players, PlayerSeasons::Named);
    EXPECT_EQ(readFile(storePath()), store);
    EXPECT_TRUE(errors.contains("so the whole store was saved to a file of its own: " + rescuedFile.toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("its folder did not answer within 10 seconds")) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(storePath() + QStringLiteral(".lock"))) << "left on the silent share";

    const QString toldAgain = toldAtTheNextStart(OfferedAgain);
    EXPECT_TRUE(toldAgain.contains(rescued.front())) << toldAgain.toStdString();
}

// Killed (SIGKILL: the OOM killer, a logout's stop timeout) once the user paused after a change, the
// program leaves the whole store with the change in its recovery file on the local disk; the next start
// offers it back.
TEST_F(ProgramRescue, AProgramKilledAfterAPauseLeavesItsChangesForTheNextStart) {
    QProcess* program = startWithTheFolderGoneAfterTheRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recoveryFilesIn(rescueFolder()).isEmpty(); }, LongWait))
        << program->readAllStandardError().toStdString();
    endWith(program, SIGKILL);
    expectTheChangesOfferedAgain();
}

// The X server ending (a logout without a session manager, a remote session closed) ends the program
// through Qt's exit: the changes made a moment before, with no pause yet, go to the recovery file on the
// way out, and the next start offers them back.
TEST_F(ProgramRescue, AProgramWhoseXServerEndsKeepsItsChangesForTheNextStart) {
    DisplayServer xvfb;
    std::string reason;
    if (!onAnXServerOfItsOwn(xvfb, &reason))
        GTEST_SKIP() << reason;
    QProcess* program = startWithTheFolderGoneAfterTheRead();
    xvfb.end();
    ASSERT_TRUE(hasEnded(program));
    const QByteArray errors = program->readAllStandardError();
    EXPECT_NE(program->exitCode(), 0) << "Qt ends the program itself: " << errors.toStdString();
    EXPECT_TRUE(errors.contains("its unsaved changes go to its recovery file")) << errors.toStdString();
    expectTheChangesOfferedAgain(errors);
}

// The Wayland compositor ending ends the program at once, nothing of it running on the way out: the
// recovery file written at the user's last pause is what the next start offers back. Where a headless
// compositor and Qt's Wayland plugin are installed.
TEST_F(ProgramRescue, AProgramWhoseWaylandCompositorEndsKeepsWhatItsLastPauseWrote) {
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() ||
        !QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so")))
        GTEST_SKIP() << "no headless Wayland compositor, or no Wayland plugin for Qt, here";
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DisplayServer weston;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    weston.process().setProcessEnvironment(environment);
    std::string reason;
    if (!weston.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=quorvantell-test"),
                       QStringLiteral("--idle-time=0")},
                      &reason))
        GTEST_SKIP() << reason;
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(runtime + QStringLiteral("/quorvantell-test")); }, 30'000))
        GTEST_SKIP() << "weston did not start: " << weston.process().readAllStandardError().toStdString();
    shimSettings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    shimSettings.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("quorvantell-test"));
    QProcess* program = startWithTheFolderGoneAfterTheRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recoveryFilesIn(rescueFolder()).isEmpty(); }, LongWait))
        << program->readAllStandardError().toStdString();
    weston.end();
    ASSERT_TRUE(hasEnded(program));
    expectTheChangesOfferedAgain(program->readAllStandardError());
}
