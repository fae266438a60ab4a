// The built program run as real processes, offscreen, on stores in a temporary folder.
#include "FileTypes.h"
#include "ProgramRun.h"
#include "StartedProcesses.h"
#include "StoreLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class ProgramProcess : public ProgramRun {
protected:
    QString lockPath() const { return StoreLock::pathFor(storePath()); }

    // The process that holds the store's lock, 0 when none has written one.
    qint64 lockHolder() const { return readFile(lockPath()).split('\n').value(0).toLongLong(); }

    // The copy runs and names itself in the lock.
    void waitUntilItHoldsTheLock(QProcess* copy) const {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return lockHolder() == copy->processId() || copy->state() == QProcess::NotRunning; },
            LongWait));
        ASSERT_EQ(copy->state(), QProcess::Running) << copy->readAllStandardError().toStdString();
    }
    // The copy quits the orderly way and leaves no lock behind.
    void quitsLeavingNoLock(QProcess* copy) const {
        endWith(copy, SIGTERM);
        EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
    }
    // A copy started over a lock no running copy holds takes it, runs, and leaves no lock behind.
    void takesTheLockAndLeavesNothing(QProcess* next) {
        ASSERT_NO_FATAL_FAILURE(waitUntilItHoldsTheLock(next));
        quitsLeavingNoLock(next);
    }

    // The file the shim waits for before a held-up copy goes on.
    QString resumePath() const { return root.filePath(QStringLiteral("resume")); }
    void letGoOn() const {
        QFile resume(resumePath());
        ASSERT_TRUE(resume.open(QIODevice::WriteOnly));
    }
    // The shim marks the moment the program is held up at the step it was told to hold.
    static void waitUntilHeldUp(QProcess* program, const QString& marker) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(marker) || program->state() == QProcess::NotRunning; }, LongWait));
        ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
    }

    // Copies started together, each held right before it makes its lock file until letGoOn: they then
    // race for it from one instant. Their process numbers, which an ended process no longer gives.
    using Copies = std::vector<std::pair<QProcess*, qint64>>;
    Copies startHeldBeforeMakingTheLock(int count) {
        preloadShim(QStringLiteral("QV_SHIM_STALL_CREATE"), lockPath());
        preloadShim(QStringLiteral("QV_SHIM_RESUME"), resumePath());
        Copies copies;
        QStringList markers;
        for (int copy = 0; copy < count; ++copy) {
            markers << root.filePath(QStringLiteral("stalled%1").arg(copy));
            preloadShim(QStringLiteral("QV_SHIM_STALLED"), markers.last());
            QProcess* started = start();
            copies.emplace_back(started, started->processId());
        }
        shimSettings = QProcessEnvironment();
        int copy = 0;
        for (const auto& [started, pid] : copies)
            waitUntilHeldUp(started, markers.value(copy++));
        return copies;
    }
    // Of copies that raced for the lock, exactly one runs and holds it; every other ends with status
    // 1, naming that one's process, never its own. The one that runs; none where that is not so.
    QProcess* theOneRunning(const Copies& copies) {
        const auto ended = [&] {
            return std::count_if(copies.begin(), copies.end(), [](const auto& copy) {
                return copy.first->state() == QProcess::NotRunning;
            });
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended() >= qsizetype(copies.size()) - 1; }, LongWait));
        const auto running = std::find_if(copies.begin(), copies.end(), [](const auto& copy) {
            return copy.first->state() == QProcess::Running;
        });
        if (running == copies.end() || ended() != qsizetype(copies.size()) - 1) {
            ADD_FAILURE() << ended() << " of " << copies.size() << " copies ended";
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return lockHolder() == running->second; }, LongWait));
        for (const auto& [copy, pid] : copies) {
            if (copy == running->first)
                continue;
            const QByteArray refusal = copy->readAllStandardError();
            EXPECT_EQ(copy->exitCode(), 1) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(refusalNaming(running->second)))
                << "process " << pid << ": " << refusal.toStdString();
            EXPECT_NE(pid, running->second);
        }
        return running->first;
    }

    // What a copy that steps aside says of the running copy it names.
    static QByteArray refusalNaming(qint64 holder) {
        return QStringLiteral("is in use by another running copy of Quorvantell (process %1)")
            .arg(holder)
            .toUtf8();
    }

    // A later copy steps aside for a running holder it saw: status 1, that holder named, and no
    // advice to remove its lock, which would let a second copy in beside the one that runs. Where
    // the holder's window could not be raised (it does not listen yet), the later copy also shows
    // an alert, which a signal answers.
    enum class Holder { Raised, NotRaised };
    static void stepsAsideNaming(QProcess* later, qint64 holder, Holder window = Holder::Raised) {
        QByteArray errors;
        EXPECT_TRUE(waitForOutput(later, QProcess::StandardError,
                                  window == Holder::Raised ? "Quorvantell" : "Quit that copy", &errors));
        // An ended process has no id: kill(0) would signal the test itself.
        if (window == Holder::NotRaised && later->processId() > 0)
            ::kill(pid_t(later->processId()), SIGTERM);
        ASSERT_TRUE(hasEnded(later));
        errors += later->readAllStandardError();
        EXPECT_EQ(later->exitCode(), 1);
        EXPECT_TRUE(errors.contains(refusalNaming(holder))) << errors.toStdString();
        EXPECT_TRUE(errors.contains("Quit that copy before starting Quorvantell again."))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains("remove its lock file")) << errors.toStdString();
    }

    // The paths of the files a process has open.
    static QStringList openFiles(qint64 pid) {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        QStringList files;
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
            files += QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        return files;
    }

    // A save is being written: the program has a file open in the store's folder that is
    // neither the store nor its lock.
    bool isSaving(const QProcess& process) const {
        for (const QString& target : openFiles(process.processId()))
            if (target.startsWith(storeFolder() + QLatin1Char('/')) && target != storePath() &&
                target != lockPath())
                return true;
        return false;
    }

    // Stops the program as soon as its lock is there, polling without the event loop.
    static void stopOnceLocked(QProcess* program, const QString& lock) {
        const QByteArray name = QFile::encodeName(lock);
        QDeadlineTimer deadline(LongWait);
        while (::access(name.constData(), F_OK) != 0 && !deadline.hasExpired() &&
               program->state() == QProcess::Running)
            ::usleep(100);
        ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(program->processId()), SIGSTOP), 0);
    }

    // Starts the program and waits for text on standard error: a refusal, whose alert is then
    // answered by a signal. The program must end with status 1. All it wrote on standard error.
    QByteArray refusalSaying(const QByteArray& text) { return refusalSaying(start(), text); }
    QByteArray refusalSaying(QProcess* program, const QByteArray& text) {
        QByteArray errors;
        const bool said = waitForOutput(program, QProcess::StandardError, text, &errors);
        EXPECT_TRUE(said) << errors.toStdString();
        if (!said)
            return errors;
        endWith(program, SIGTERM);
        errors += program->readAllStandardError();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 1);
        return errors;
    }

    // What the program left in the runtime folder: its socket, unless it removed it.
    QStringList runtimeFiles() const {
        return QDir(root.filePath("runtime"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(ProgramProcess, ASecondCopyOnTheSameStoreShowsTheFirstAndLeavesWithoutWriting) {
    writeStore(inactivePlayersStore(20));
    QProcess* first = start();
    // The first copy has finished launching once its upgrade's save is in the file (that setting is
    // recorded only then) and its first page has recorded itself as the last one shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray settings = readFile(settingsPath());
            return settings.contains("AddActive") && settings.contains("LastPage");
        },
        LongWait));
    ASSERT_EQ(lockHolder(), first->processId());
    // Stopped, the first copy writes nothing and answers nothing: whatever changes is the
    // second's doing, and the second must not wait for an answer.
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);
    const QByteArray store = readFile(storePath());
    const QByteArray settings = readFile(settingsPath());

    QProcess* second = start();
    const bool secondEnded = second->waitForFinished(LongWait);
    ::kill(pid_t(first->processId()), SIGCONT);
    ASSERT_TRUE(secondEnded);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);
    // The first copy runs, as its lock's flock shows: removing its lock would let a second copy in.
    const QString expected =
        QStringLiteral("The store %1 is in use by another running copy of Quorvantell (process %2), whose "
                       "window was asked to come to the front. Quit that copy before starting Quorvantell "
                       "again.")
            .arg(storePath())
            .arg(first->processId());
    EXPECT_TRUE(
        QString::fromUtf8(second->readAllStandardError()).split(QLatin1Char('\n')).contains(expected));
    EXPECT_EQ(readFile(storePath()), store);
    EXPECT_EQ(readFile(settingsPath()), settings);
    EXPECT_EQ(first->state(), QProcess::Running);

    endWith(first, SIGTERM);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(lockPath()));
}

TEST_F(ProgramProcess, TheLockOfAKilledCopyIsTakenOver) {
    QProcess* killed = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder() == killed->processId(); }, LongWait));
    endWith(killed, SIGKILL);
    ASSERT_TRUE(QFile::exists(lockPath()));

    QProcess* next = start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lockHolder() == next->processId() || next->state() == QProcess::NotRunning; },
        LongWait));
    EXPECT_EQ(lockHolder(), next->processId());
    endWith(next, SIGTERM);
    EXPECT_EQ(next->exitCode(), 0);
}

// A killed copy's lock keeps nobody out, whatever its number names by the next start: another
// program that has that number now, in this boot or, as the lock tells, after a reboot.
TEST_F(ProgramProcess, AKilledCopysLockIsTakenOverWhateverItsNumberNamesNow) {
    writeStore(inactivePlayersStore(20));
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    const struct {
        const char* name;
        QByteArray boot; // empty: as the copy wrote it
    } cases[] = {
        {"another program's number now", {}},
        {"another program's number now, written before a reboot", "00000000-0000-4000-8000-000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess* killed = start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder() == killed->processId(); }, LongWait));
        endWith(killed, SIGKILL);
        QList<QByteArray> lines = readFile(lockPath()).split('\n');
        ASSERT_GE(lines.size(), 6);
        lines[0] = QByteArray::number(other.processId());
        if (!c.boot.isEmpty())
            lines[4] = c.boot;
        {
            QFile lock(lockPath());
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(lines.join('\n'));
        }

        takesTheLockAndLeavesNothing(start());
    }
    other.kill();
    other.waitForFinished();
}

// A copy held up while it takes the lock (stopped, in a debugger, on a suspended machine) between
// making its lock file and holding it (or, without flock, naming itself in it) may find, when it goes
// on, that another copy took that file for nobody's, removed it and holds its own: it then steps
// aside, and exactly one copy runs.
TEST_F(ProgramProcess, ACopyHeldUpWhileTakingTheLockNeverRunsBesideAnother) {
    writeStore(inactivePlayersStore(20));
    const struct {
        const char* name;
        const char* stalled; // the shim's setting for the step held up
        bool withoutFlock;
    } cases[] = {
        {"held up before its flock", "QV_SHIM_STALL_FLOCK", false},
        {"held up before its name, without flock", "QV_SHIM_STALL_WRITES_TO", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stalledMarker = root.filePath(QStringLiteral("stalled"));
        shimSettings = QProcessEnvironment();
        if (c.withoutFlock) {
            preloadShim(QStringLiteral("QV_SHIM_FAIL_FLOCK"), storeFolder());
            preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(ENOLCK));
        }
        preloadShim(QString::fromLatin1(c.stalled), lockPath());
        preloadShim(QStringLiteral("QV_SHIM_STALLED"), stalledMarker);
        preloadShim(QStringLiteral("QV_SHIM_RESUME"), resumePath());
        QProcess* heldUp = start();
        ASSERT_NO_FATAL_FAILURE(waitUntilHeldUp(heldUp, stalledMarker));
        ASSERT_EQ(lockHolder(), 0);
        // Old enough that, without flock too, nobody could still be writing its name.
        ASSERT_TRUE(setLastChanged(lockPath(), QDateTime::currentDateTimeUtc().addSecs(-60)));

        shimSettings.remove(QString::fromLatin1(c.stalled));
        QProcess* other = start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return lockHolder() == other->processId() || other->state() == QProcess::NotRunning; },
            LongWait));
        ASSERT_EQ(other->state(), QProcess::Running) << other->readAllStandardError().toStdString();

        ASSERT_NO_FATAL_FAILURE(letGoOn());
        ASSERT_TRUE(heldUp->waitForFinished(LongWait));
        EXPECT_EQ(heldUp->exitCode(), 1);
        const QByteArray refusal = heldUp->readAllStandardError();
        EXPECT_TRUE(refusal.contains(refusalNaming(other->processId()))) << refusal.toStdString();
        EXPECT_EQ(other->state(), QProcess::Running);
        EXPECT_EQ(lockHolder(), other->processId());
        endWith(other, SIGTERM);
        EXPECT_EQ(other->exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
        QFile::remove(stalledMarker);
        QFile::remove(resumePath());
    }
}

// A copy held up after it made its lock file and took its flock, before it names itself in it,
// runs: a later copy sees its flock held and names it, without telling the user to remove its lock.
TEST_F(ProgramProcess, ACopyHeldUpBeforeItNamesItselfIsNamedWithoutAdviceToRemoveItsLock) {
    writeStore(inactivePlayersStore(20));
    const QString stalledMarker = root.filePath(QStringLiteral("stalled"));
    preloadShim(QStringLiteral("QV_SHIM_STALL_WRITES_TO"), lockPath());
    preloadShim(QStringLiteral("QV_SHIM_STALLED"), stalledMarker);
    preloadShim(QStringLiteral("QV_SHIM_RESUME"), resumePath());
    QProcess* heldUp = start();
    ASSERT_NO_FATAL_FAILURE(waitUntilHeldUp(heldUp, stalledMarker));
    ASSERT_EQ(lockHolder(), 0);

    shimSettings = QProcessEnvironment();
    stepsAsideNaming(start(), heldUp->processId(), Holder::NotRaised);
    ASSERT_NO_FATAL_FAILURE(letGoOn());
    takesTheLockAndLeavesNothing(heldUp);
}

// The lock service fails the first copy's flock once (ENOLCK): it runs holding its lock by its name
// alone. A later copy, whose flock works, finds that lock's flock free all the same, and must still
// take it for the running copy's: it steps aside, and exactly one copy runs.
TEST_F(ProgramProcess, ACopyWhoseFlockFailedOnceIsRespectedByOneWhoseFlockWorks) {
    writeStore(inactivePlayersStore(20));
    preloadShim(QStringLiteral("QV_SHIM_FAIL_FIRST_FLOCK"), lockPath());
    preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(ENOLCK));
    QProcess* first = start();
    ASSERT_NO_FATAL_FAILURE(waitUntilItHoldsTheLock(first));
    const QByteArray lock = readFile(lockPath());

    shimSettings = QProcessEnvironment();
    QProcess* second = start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second->state() == QProcess::NotRunning || lockHolder() == second->processId(); },
        LongWait));
    ASSERT_EQ(second->state(), QProcess::NotRunning) << "the second copy took the running copy's lock over";
    EXPECT_EQ(second->exitCode(), 1);
    const QByteArray refusal = second->readAllStandardError();
    EXPECT_TRUE(refusal.contains(refusalNaming(first->processId()))) << refusal.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(readFile(lockPath()), lock);
    quitsLeavingNoLock(first);
}

// A signal ends the program as closing the window does. Once the store is open, the launch
// upgrade's changes, pending or being written when it comes, are all in the file. While the store
// still opens (on its own thread, the window already shown) nothing has changed yet: the program
// ends without waiting for the reading and leaves the file as it was.
enum class SignalMoment { WhileOpening, AfterLaunch, WhileSaving };

struct SignalCase {
    const char* name;
    int signal;
    int players;
    SignalMoment moment;
};

class QuitSignal : public ProgramProcess, public testing::WithParamInterface<SignalCase> {};

TEST_P(QuitSignal, EndsNormallyWithEveryChangeSaved) {
    const QByteArray store = inactivePlayersStore(GetParam().players);
    writeStore(store);
    QProcess* program = start();
    // The lock is taken before the store is read: a store this large is still being read when the
    // signal follows at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder() == program->processId(); }, LongWait));
    if (GetParam().moment == SignalMoment::WhileSaving) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return isSaving(*program); }, LongWait));
    } else if (GetParam().moment == SignalMoment::AfterLaunch) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return readFile(settingsPath()).contains("ListFormat"); }, LongWait));
    }
    endWith(program, GetParam().signal);
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();

    const QByteArray saved = readFile(storePath());
    if (GetParam().moment == SignalMoment::WhileOpening) {
        EXPECT_TRUE(saved == store) << "the store was written";
        EXPECT_FALSE(readFile(settingsPath()).contains("AddActive")) << "the upgrades ran";
    } else {
        EXPECT_TRUE(saved.endsWith("</database>\n"));
        EXPECT_EQ(saved.count("<object type=\"PLAYER\""), GetParam().players);
        EXPECT_EQ(saved.count("<attribute name=\"active\" type=\"int64\">1</attribute>"), GetParam().players);
    }
    EXPECT_FALSE(QFile::exists(lockPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, QuitSignal,
    testing::Values(SignalCase{"termWhileOpening", SIGTERM, 120000, SignalMoment::WhileOpening},
                    SignalCase{"hupWhileOpening", SIGHUP, 120000, SignalMoment::WhileOpening},
                    SignalCase{"termAfterLaunch", SIGTERM, 40000, SignalMoment::AfterLaunch},
                    SignalCase{"intWhileSaving", SIGINT, 120000, SignalMoment::WhileSaving},
                    SignalCase{"hupAfterLaunch", SIGHUP, 200, SignalMoment::AfterLaunch}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// The disk is full: the save error's alert is open when the signal comes. It is answered, the
// quit saves once more without asking, and the program ends with status 1, the old file kept.
TEST_F(ProgramProcess, ASignalDuringAFailedSavesAlertEndsWithTheErrorAndTheOldFile) {
    const QByteArray store = inactivePlayersStore(300);
    writeStore(store);
    QProcess* program = start(16 * 1024);
    QByteArray out;
    ASSERT_TRUE(waitForOutput(program, QProcess::StandardOutput, "Could not save", &out))
        << out.toStdString();
    endWith(program, SIGTERM);
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1);
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Could not save changes while quitting.")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(storePath())) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << errors.toStdString();
    EXPECT_EQ(readFile(storePath()), store);
}

// A store the program refuses is named on standard error, with the reader's reason; a signal
// answers the alert that tells it, and the program ends without writing.
TEST_F(ProgramProcess, ARefusedStoreIsPrintedWithItsFileAndReason) {
    writeStore("<?xml version=\"1.0\"?>\n<database>\n<databaseInfo>");
    const QByteArray errors = refusalSaying("Failed to initialize");
    EXPECT_TRUE(
        errors.contains(storePath().toUtf8() + " The file is not a store this program can open. Reason: "))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("(line 3, offset ")) << errors.toStdString();
    EXPECT_EQ(readFile(storePath()), QByteArray("<?xml version=\"1.0\"?>\n<database>\n<databaseInfo>"));
}

namespace {

QString systemWords(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// What keeps the lock file from being made while the store itself stays readable.
enum class InTheWay {
    Nothing,          // the system fails the file's creation (the shim)
    FileForTheFolder, // a plain file where the store's folder goes
    FolderAtTheLock,
    FifoAtTheLock,
};

struct NoLockCase {
    const char* name;
    int failure; // the error the system gives when the file is created; 0: none is made up
    InTheWay inTheWay;
    QString reason;
    QString alsoTold = {}; // on the next line, %1 the store's folder
};

void PrintTo(const NoLockCase& c, std::ostream* out) {
    *out << c.name;
}

class NoLock : public ProgramProcess, public testing::WithParamInterface<NoLockCase> {};

} // namespace

// Without its lock a second copy could run on the store and the later save would replace the
// earlier. The program does not open the store: it says why, in the system's words, and names the
// lock file, on standard error and in an alert (answered here by a signal), then ends with status
// 1 having written nothing: no store, no settings, no socket. What stands in the lock's way stays.
TEST_P(NoLock, TheStoreIsNotOpenedAndNothingIsWritten) {
    const NoLockCase& c = GetParam();
    const QByteArray store = inactivePlayersStore(20);
    if (c.inTheWay == InTheWay::FileForTheFolder) {
        QFile file(storeFolder());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else {
        writeStore(store);
    }
    if (c.inTheWay == InTheWay::FolderAtTheLock) {
        ASSERT_TRUE(QDir().mkpath(lockPath()));
    }
    if (c.inTheWay == InTheWay::FifoAtTheLock) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath()).constData(), 0600), 0);
    }
    if (c.failure != 0) {
        preloadShim(QStringLiteral("QV_SHIM_FAIL_CREATE"), lockPath());
        preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(c.failure));
    }
    const mode_t lockType = fileTypeAt(lockPath());
    const QByteArray errors = refusalSaying("could not be made");
    EXPECT_TRUE(errors.contains(("Quorvantell cannot lock its store, so it does not open it. The lock file " +
                                 lockPath() + " could not be made: " + c.reason + ".")
                                    .toUtf8()))
        << errors.toStdString();
    if (!c.alsoTold.isEmpty()) {
        EXPECT_TRUE(errors.contains(c.alsoTold.arg(storeFolder()).toUtf8())) << errors.toStdString();
    }
    if (c.inTheWay != InTheWay::FileForTheFolder) {
        EXPECT_TRUE(readFile(storePath()) == store) << "the store was written";
    }
    EXPECT_EQ(fileTypeAt(lockPath()), lockType);
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(runtimeFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    InTheWay, NoLock,
    testing::Values(NoLockCase{"fullDisk", ENOSPC, InTheWay::Nothing, systemWords(ENOSPC)},
                    NoLockCase{"readOnlyFolder", EROFS, InTheWay::Nothing, systemWords(EROFS)},
                    NoLockCase{"fileForTheFolder", 0, InTheWay::FileForTheFolder, systemWords(ENOTDIR),
                               "Expected a folder to store application data, found a file %1."},
                    // The folder went from under the program, as a share gone through GNOME's folders.
                    NoLockCase{"folderGone", ENOENT, InTheWay::Nothing, systemWords(ENOENT),
                               "The folder %1 of the store is no longer there: a drive or network share that "
                               "is not mounted would explain it."},
                    NoLockCase{"folderAtTheLock", 0, InTheWay::FolderAtTheLock,
                               QStringLiteral("it is a folder, not a regular file")},
                    NoLockCase{"fifoAtTheLock", 0, InTheWay::FifoAtTheLock,
                               QStringLiteral("it is a FIFO, not a regular file")}),
    [](const testing::TestParamInfo<NoLockCase>& info) { return std::string(info.param.name); });

// A lock file that names no holder (a copy ended before it wrote its name) no longer keeps the
// user out once it is older than a starting copy takes to write it.
TEST_F(ProgramProcess, AnOldLockFileThatNamesNoHolderIsTakenOver) {
    writeStore(inactivePlayersStore(20));
    for (const QByteArray& content : {QByteArray(), QByteArray("not a holder\n")}) {
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_TRUE(setLastChanged(lockPath(), QDateTime::currentDateTimeUtc().addSecs(-60)));

        QProcess* program = start();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return lockHolder() == program->processId() || program->state() == QProcess::NotRunning; },
            LongWait));
        EXPECT_EQ(lockHolder(), program->processId()) << program->readAllStandardError().toStdString();
        endWith(program, SIGTERM);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
    }
}

// The lock of a copy on another host (a store on a shared drive) is respected: the message names
// the host and the lock file, so that the user knows what to remove if no copy runs there.
// A lock of another host, or of another machine that gives this very host name (two machines called
// so sharing a folder: its machine and boot lines are another's), is respected and named as such.
TEST_F(ProgramProcess, ALockOfAnotherHostOrMachineIsRespectedAndNamed) {
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* name;
        QByteArray lock;
        QByteArray said;
    } cases[] = {
        {"another host", "4242\nquorvantell\nfar-away-host\n", "on the host far-away-host."},
        {"another machine with this host name",
         "4242\nquorvantell\n" + here + "\nanother-machine-id\nanother-boot-id\npid:[4026531836]\n",
         "on another machine, whose host name is also " + here + "."},
    };
    const QByteArray store = inactivePlayersStore(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeStore(store);
        {
            QFile file(lockPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.lock);
        }
        const QByteArray errors = refusalSaying("If no copy runs");
        EXPECT_TRUE(errors.contains(
            ("The store " + storePath().toUtf8() + " is in use by a copy of Quorvantell " + c.said +
             " If no copy runs there, remove its lock file " + lockPath().toUtf8() + ".")))
            << errors.toStdString();
        EXPECT_EQ(readFile(lockPath()), c.lock);
        EXPECT_TRUE(readFile(storePath()) == store) << "the store was written";
        EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    }
}

// The lock of a killed copy stays where this user may not remove it (a shared store read-only for
// this user; the system says so here through the shim). No lock can be had, so the store is not
// opened: the message names the lock file and the system's reason, and nothing is written.
TEST_F(ProgramProcess, AKilledCopysLockThatCannotBeRemovedKeepsTheStoreClosedAndSaysWhy) {
    writeStore(inactivePlayersStore(20));
    QProcess* killed = start();
    ASSERT_TRUE(waitUntilLaunched(killed));
    const qint64 dead = killed->processId();
    endWith(killed, SIGKILL);
    ASSERT_EQ(lockHolder(), dead);
    const QByteArray lock = readFile(lockPath());
    const QByteArray store = readFile(storePath());
    const QByteArray settings = readFile(settingsPath());
    const QStringList runtime = runtimeFiles();

    preloadShim(QStringLiteral("QV_SHIM_FAIL_REMOVE"), lockPath());
    preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(EACCES));
    const QByteArray errors = refusalSaying("could not be removed");
    EXPECT_TRUE(errors.contains(("Quorvantell cannot take over the lock of a copy that no longer runs, so it "
                                 "does not open its store. The lock file " +
                                 lockPath() + " could not be removed: " + systemWords(EACCES) + ".")
                                    .toUtf8()))
        << errors.toStdString();
    EXPECT_EQ(readFile(lockPath()), lock);
    EXPECT_TRUE(readFile(storePath()) == store) << "the store was written";
    EXPECT_EQ(readFile(settingsPath()), settings);
    EXPECT_EQ(runtimeFiles(), runtime);
}

// Copies started together over no lock, each held right before it makes the lock file and all let
// go at one instant, race to make it: exactly one runs, and every other names that one.
TEST_F(ProgramProcess, ThreeCopiesStartedAtOnceOverNoLockLeaveExactlyOneRunning) {
    writeStore(inactivePlayersStore(20));
    const Copies copies = startHeldBeforeMakingTheLock(3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(letGoOn());
    QProcess* running = theOneRunning(copies);
    ASSERT_NE(running, nullptr);
    quitsLeavingNoLock(running);
}

// Two copies started together beside a dead copy's lock (a killed copy's, or one naming a process
// that runs another program and holds no flock), let go at one instant, both find it nobody's: one
// takes it over, and the other names that one's process, never the dead holder's, nobody or its own.
TEST_F(ProgramProcess, TwoCopiesTakingOverADeadCopysLockNameTheOneThatRuns) {
    writeStore(inactivePlayersStore(20));
    for (const bool namesAnotherProgram : {false, true}) {
        SCOPED_TRACE(namesAnotherProgram ? "naming another program's process" : "a killed copy's");
        QProcess* killed = start();
        ASSERT_NO_FATAL_FAILURE(waitUntilItHoldsTheLock(killed));
        endWith(killed, SIGKILL);
        if (namesAnotherProgram) {
            QList<QByteArray> lines = readFile(lockPath()).split('\n');
            lines[0] = QByteArray::number(QCoreApplication::applicationPid());
            QFile lock(lockPath());
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(lines.join('\n'));
        }

        const Copies copies = startHeldBeforeMakingTheLock(2);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(letGoOn());
        QProcess* running = theOneRunning(copies);
        ASSERT_NE(running, nullptr);
        quitsLeavingNoLock(running);
        ASSERT_TRUE(QFile::remove(resumePath()));
    }
}

namespace {

// Copies run each in a PID namespace of its own, as in Flatpak or a container, where every copy
// starts as the same process (here 1). Each namespace has its own /proc, as those have: through the
// host's, Qt would find another program as process 1 and judge the lock for itself.
class PidNamespace : public ProgramProcess {
protected:
    void SetUp() override {
        ProgramProcess::SetUp();
        const std::string refusal = unshareRefusal(namespaceArguments() << QStringLiteral("true"));
        if (!refusal.empty())
            GTEST_SKIP() << "this machine allows no PID namespace here: " << refusal;
    }
    static QStringList namespaceArguments() {
        // The copy ends with unshare, which the fixture's tear-down kills.
        return {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
                QStringLiteral("--kill-child")};
    }
    QProcess* startInItsNamespace() { return startThrough(QStringLiteral("unshare"), namespaceArguments()); }
    // The copy that unshare started, by its number outside the namespace; 0 when none runs.
    static qint64 copyIn(const QProcess* unshare) {
        const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(unshare->processId());
        qint64 copy = 0;
        const bool found = QTest::qWaitFor(
            [&] {
                copy = readFile(children).split(' ').value(0).toLongLong();
                return copy > 0 || unshare->state() == QProcess::NotRunning;
            },
            LongWait);
        return found ? copy : 0;
    }
    // Starts a copy in its own namespace to take over the lock at the path, and waits until it
    // holds its own, or ends. Every copy there is process 1, and its namespace's number may be a
    // dead one's again, so its lock is told from the one taken over by its file: while the test
    // holds a link to that one, no new file is given its inode.
    QProcess* startTakingTheLockOver() {
        const QByteArray pin = QFile::encodeName(root.filePath("taken-over.lock"));
        const QByteArray lock = QFile::encodeName(lockPath());
        struct stat takenOver {};
        EXPECT_EQ(::link(lock.constData(), pin.constData()), 0);
        EXPECT_EQ(::stat(pin.constData(), &takenOver), 0);
        QProcess* unshare = startInItsNamespace();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                struct stat now {};
                return (::stat(lock.constData(), &now) == 0 && now.st_ino != takenOver.st_ino &&
                        now.st_size > 0) ||
                       unshare->state() == QProcess::NotRunning;
            },
            LongWait));
        EXPECT_EQ(unshare->state(), QProcess::Running) << unshare->readAllStandardError().toStdString();
        ::unlink(pin.constData());
        return unshare;
    }
    static void endCopyIn(QProcess* unshare, int signal) {
        const qint64 copy = copyIn(unshare);
        ASSERT_GT(copy, 0) << "the copy has already ended";
        ASSERT_EQ(::kill(pid_t(copy), signal), 0);
        ASSERT_TRUE(unshare->waitForFinished(LongWait));
    }
};

} // namespace

// A killed copy's lock names the next copy's own number: it is taken over all the same, while a
// copy that runs with that number in another namespace keeps the store, and is told as one that
// runs in another namespace, never as the process that number names here; its flock is held, so
// nobody is told to remove its lock.
TEST_F(PidNamespace, AKilledCopysLockIsTakenOverAndARunningOnesIsKept) {
    constexpr int Players = 20;
    writeStore(inactivePlayersStore(Players));
    QProcess* killed = startInItsNamespace();
    ASSERT_TRUE(waitUntilLaunched(killed));
    ASSERT_EQ(killed->state(), QProcess::Running) << killed->readAllStandardError().toStdString();
    ASSERT_EQ(lockHolder(), 1);
    endCopyIn(killed, SIGKILL);
    ASSERT_TRUE(QFile::exists(lockPath()));

    QProcess* next = startTakingTheLockOver();
    ASSERT_EQ(next->state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), 1);

    QProcess* another = startInItsNamespace();
    ASSERT_TRUE(another->waitForFinished(LongWait));
    EXPECT_EQ(another->exitCode(), 1);
    const QByteArray refusal = another->readAllStandardError();
    EXPECT_TRUE(refusal.contains("is in use by another running copy of Quorvantell in another PID namespace"))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("Quit that copy before starting Quorvantell again."))
        << refusal.toStdString();
    EXPECT_FALSE(refusal.contains("(process ")) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains("(a container or sandbox)")) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains("remove its lock file")) << refusal.toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);

    endCopyIn(next, SIGTERM);
    EXPECT_EQ(next->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next->exitCode(), 0) << next->readAllStandardError().toStdString();
    const QByteArray saved = readFile(storePath());
    EXPECT_TRUE(saved.endsWith("</database>\n"));
    EXPECT_EQ(saved.count("<attribute name=\"active\" type=\"int64\">1</attribute>"), Players);
    EXPECT_FALSE(QFile::exists(lockPath()));
}

// A copy killed while it takes a dead copy's lock over (here: as it removes that lock) leaves the
// removal lock older copies use beside it, naming process 1, the next copy's own number. That keeps
// nobody out: the next copy takes the dead copy's lock over, and leaves nothing behind.
TEST_F(PidNamespace, ACopyKilledWhileTakingALockOverKeepsNoCopyOut) {
    writeStore(inactivePlayersStore(20));
    QProcess* killed = startInItsNamespace();
    ASSERT_TRUE(waitUntilLaunched(killed));
    ASSERT_EQ(lockHolder(), 1) << killed->readAllStandardError().toStdString();
    endCopyIn(killed, SIGKILL);

    const QString stalled = root.filePath("stalled");
    preloadShim(QStringLiteral("QV_SHIM_STALL_REMOVE"), lockPath());
    preloadShim(QStringLiteral("QV_SHIM_STALLED"), stalled);
    QProcess* takingOver = startInItsNamespace();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(stalled) || takingOver->state() == QProcess::NotRunning; }, LongWait));
    ASSERT_EQ(takingOver->state(), QProcess::Running) << takingOver->readAllStandardError().toStdString();
    endCopyIn(takingOver, SIGKILL);
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    ASSERT_TRUE(QFileInfo::exists(removalLock));

    shimSettings = QProcessEnvironment();
    QProcess* next = startTakingTheLockOver();
    ASSERT_EQ(next->state(), QProcess::Running);
    EXPECT_EQ(lockHolder(), 1);
    EXPECT_FALSE(QFileInfo::exists(removalLock));
    endCopyIn(next, SIGTERM);
    EXPECT_EQ(next->exitCode(), 0) << next->readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
}

// Where the file system gives no flock (NFS without its lock service), a copy still takes and
// holds its own lock, and a dead copy's lock is taken over where its holder's death is certain: it
// was written in an earlier boot, or in this very PID namespace by a process that does not run.
// Where it is not (written in another namespace, or by an older copy that did not say where), nobody
// can tell it from a running copy's: the store stays closed, and the message says why and which
// file to remove: the lock, or the removal lock a copy killed while taking it over left.
TEST_F(PidNamespace, WithoutFileLocksADeadCopysLockIsTakenOverOnlyWhereItsEndIsCertain) {
    writeStore(inactivePlayersStore(20));
    preloadShim(QStringLiteral("QV_SHIM_FAIL_FLOCK"), storeFolder());
    preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(ENOLCK));
    // The settings say the store was launched from the first case on: a copy is killed once it
    // holds the lock.
    const auto lockedBy = [&](QProcess* copy, qint64 holder) {
        return QTest::qWaitFor(
            [&] { return lockHolder() == holder || copy->state() == QProcess::NotRunning; }, LongWait);
    };
    const auto killedHere = [&] {
        QProcess* killed = start();
        ASSERT_TRUE(lockedBy(killed, killed->processId()));
        ASSERT_EQ(lockHolder(), killed->processId()) << killed->readAllStandardError().toStdString();
        endWith(killed, SIGKILL);
    };
    // The namespace stays while the test holds it open, so the next copy's cannot have its number:
    // a namespace whose number came back is a new one, and every copy of the old one has ended.
    int killedCopysNamespace = -1;
    const auto killedInItsNamespace = [&] {
        QProcess* killed = startInItsNamespace();
        ASSERT_TRUE(lockedBy(killed, 1));
        ASSERT_EQ(lockHolder(), 1) << killed->readAllStandardError().toStdString();
        const QByteArray itsNamespace = "/proc/" + QByteArray::number(copyIn(killed)) + "/ns/pid";
        killedCopysNamespace = ::open(itsNamespace.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(killedCopysNamespace, 0) << std::strerror(errno);
        endCopyIn(killed, SIGKILL);
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto anOlderCopysLock = [&](const QByteArray& machineAndBoot) {
        const pid_t ended = anEndedProcess();
        EXPECT_GT(ended, 0);
        write(lockPath(), QByteArray::number(ended) + "\nquorvantell\n" +
                              QSysInfo::machineHostName().toUtf8() + "\n" + machineAndBoot);
    };
    const auto leftByAnOlderCopy = [&] { anOlderCopysLock({}); };
    const auto leftByAnOlderCopyBeforeAReboot = [&] {
        anOlderCopysLock(QSysInfo::machineUniqueId() + "\n00000000-0000-4000-8000-000000000001\n");
    };
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    const auto leftByACopyKilledTakingOverInAnotherNamespace = [&] {
        killedHere();
        write(removalLock, "1\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
                               QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\npid:[1]\n");
    };
    const struct {
        const char* name;
        std::function<void()> leave;
        bool nextInItsNamespace; // where the lock names its own number
        bool takenOver;
        QString blocking; // the file the refusal names
    } cases[] = {
        {"a copy killed in this namespace", killedHere, false, true, {}},
        {"a copy killed in another namespace", killedInItsNamespace, true, false, lockPath()},
        {"an older copy's lock naming a dead process", leftByAnOlderCopy, false, false, lockPath()},
        {"an older copy's lock written before a reboot", leftByAnOlderCopyBeforeAReboot, false, true, {}},
        {"a removal lock left by a copy killed taking the lock over in another namespace",
         leftByACopyKilledTakingOverInAnotherNamespace, false, false, removalLock},
    };
    for (const auto& c : cases) {
        c.leave();
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        const QByteArray lock = readFile(lockPath());
        const QByteArray store = readFile(storePath());
        QProcess* next = c.nextInItsNamespace ? startInItsNamespace() : start();
        if (c.takenOver) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return lockHolder() == next->processId() || next->state() == QProcess::NotRunning; },
                LongWait))
                << c.name;
            ASSERT_EQ(next->state(), QProcess::Running) << c.name;
            endWith(next, SIGTERM);
            EXPECT_EQ(next->exitCode(), 0) << c.name;
            EXPECT_FALSE(QFileInfo::exists(lockPath())) << c.name;
            continue;
        }
        QByteArray errors;
        ASSERT_TRUE(waitForOutput(next, QProcess::StandardError, "cannot be checked", &errors))
            << c.name << ": " << errors.toStdString();
        if (c.nextInItsNamespace)
            endCopyIn(next, SIGTERM);
        else
            endWith(next, SIGTERM);
        errors += next->readAllStandardError();
        EXPECT_EQ(next->exitCode(), 1) << c.name;
        EXPECT_TRUE(
            errors.contains(("Quorvantell cannot check whether another copy holds the lock of its store, "
                             "so it does not open it. The holder of the lock file " +
                             c.blocking + " cannot be checked on this file system: " + systemWords(ENOLCK) +
                             ". If no copy of Quorvantell runs, remove that lock file.")
                                .toUtf8()))
            << c.name << ": " << errors.toStdString();
        EXPECT_FALSE(errors.contains("(process ")) << c.name;
        EXPECT_EQ(readFile(lockPath()), lock) << c.name;
        EXPECT_TRUE(readFile(storePath()) == store) << c.name << ": the store was written";
        ASSERT_TRUE(QFile::remove(lockPath())) << c.name;
        QFile::remove(removalLock);
    }
    if (killedCopysNamespace >= 0)
        ::close(killedCopysNamespace);
}

// A copy killed as process 1 of a PID namespace (a container, a sandbox) leaves a lock naming
// process 1, which on the host is init: its flock is free, so a copy on the host takes it over.
TEST_F(PidNamespace, ACopyKilledAsProcess1OfANamespaceKeepsNoCopyOnTheHostOut) {
    writeStore(inactivePlayersStore(20));
    QProcess* killed = startInItsNamespace();
    ASSERT_TRUE(waitUntilLaunched(killed));
    ASSERT_EQ(lockHolder(), 1) << killed->readAllStandardError().toStdString();
    endCopyIn(killed, SIGKILL);

    takesTheLockAndLeavesNothing(start());
}

namespace {

// Copies run in a UTS namespace of their own with a host name of their own, as in a container that
// shares the host's kernel, boot and process numbers: their locks name that host.
class UtsNamespace : public ProgramProcess {
protected:
    void SetUp() override {
        ProgramProcess::SetUp();
        const std::string refusal = unshareRefusal(
            {QStringLiteral("--uts"), QStringLiteral("hostname"), QStringLiteral("qv-container")});
        if (!refusal.empty())
            GTEST_SKIP() << "this machine allows no UTS namespace here: " << refusal;
    }
    // The program takes the shell's process number, its namespace's host name set first.
    QProcess* startInAContainer() {
        QProcess* copy = startThrough(QStringLiteral("unshare"),
                                      {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                                       QStringLiteral("hostname qv-container && exec \"$0\"")});
        waitUntilItHoldsTheLock(copy);
        EXPECT_EQ(readFile(lockPath()).split('\n').value(2), QByteArray("qv-container"));
        return copy;
    }
};

} // namespace

// The lock names another host, yet this very machine in this very boot: its flock tells whether its
// holder runs. A killed one's is taken over from the host; a running one's is respected, naming its
// process, with no advice to remove its lock.
TEST_F(UtsNamespace, ALockOfTheSameMachineUnderAnotherHostNameIsJudgedByItsFlock) {
    writeStore(inactivePlayersStore(20));
    QProcess* killed = startInAContainer();
    ASSERT_FALSE(HasFatalFailure());
    endWith(killed, SIGKILL);
    takesTheLockAndLeavesNothing(start());

    QProcess* running = startInAContainer();
    ASSERT_FALSE(HasFatalFailure());
    stepsAsideNaming(start(), running->processId());
    EXPECT_EQ(lockHolder(), running->processId());
    quitsLeavingNoLock(running);
}

namespace {

// A store on a shared drive, reached from two data folders (two accounts, two hosts) whose store
// files are links to it: one absolute, one relative.
class LinkedStore : public ProgramProcess {
protected:
    void SetUp() override {
        ProgramProcess::SetUp();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(sharedStore()).absolutePath()));
        QFile file(sharedStore());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(store), store.size());
        file.close();
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        ASSERT_TRUE(QFile::link(sharedStore(), storePath()));
        useSecondAccount();
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        ASSERT_EQ(::symlink("../../shared/Quorvantell.storedata", QFile::encodeName(storePath()).constData()),
                  0);
        useFirstAccount();
    }
    void useFirstAccount() {
        dataHome = QStringLiteral("data");
        configHome = QStringLiteral("config");
    }
    void useSecondAccount() {
        dataHome = QStringLiteral("data2");
        configHome = QStringLiteral("config2");
    }
    QString sharedStore() const { return root.filePath("shared/Quorvantell.storedata"); }
    QString sharedLock() const { return StoreLock::pathFor(sharedStore()); }
    qint64 sharedLockHolder() const { return readFile(sharedLock()).split('\n').value(0).toLongLong(); }

    // Starts a copy and waits until it has launched: the upgrade that activates the players is in
    // the file (its setting is recorded only then).
    QProcess* startAndLaunch() {
        QProcess* program = start();
        EXPECT_TRUE(waitUntilLaunched(program));
        EXPECT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
        return program;
    }
    static bool allPlayersActive(const QByteArray& saved, int players) {
        return saved.count("<attribute name=\"active\" type=\"int64\">1</attribute>") == players;
    }

    static constexpr int Players = 20;
    const QByteArray store = inactivePlayersStore(Players);
};

} // namespace

// Both copies read and save one file: they meet at the lock beside it, so the second steps aside
// as a second copy does, and opens once the first has ended, finding its changes.
TEST_F(LinkedStore, TwoDataFoldersLinkingToOneStoreRunOneCopyAtATime) {
    QProcess* first = startAndLaunch();
    ASSERT_EQ(sharedLockHolder(), first->processId());
    EXPECT_TRUE(allPlayersActive(readFile(sharedStore()), Players)) << "the first copy saved its upgrade";

    useSecondAccount();
    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(LongWait));
    EXPECT_EQ(second->exitCode(), 1);
    const QString expected =
        QStringLiteral("The store %1 is in use by another running copy of Quorvantell (process %2), whose "
                       "window was asked to come to the front. Quit that copy before starting Quorvantell "
                       "again.")
            .arg(sharedStore())
            .arg(first->processId());
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError()).contains(expected))
        << expected.toStdString();
    EXPECT_FALSE(QFileInfo::exists(settingsPath())) << "the second copy wrote its settings";
    EXPECT_EQ(first->state(), QProcess::Running);

    endWith(first, SIGTERM);
    EXPECT_EQ(first->exitCode(), 0);
    const QByteArray saved = readFile(sharedStore());
    QProcess* next = startAndLaunch();
    EXPECT_EQ(sharedLockHolder(), next->processId());
    endWith(next, SIGTERM);
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_TRUE(readFile(sharedStore()) == saved) << "the second copy undid the first's changes";
    EXPECT_TRUE(allPlayersActive(saved, Players));
    EXPECT_TRUE(QFileInfo(storePath()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(sharedLock()));
}

// The target's folder is read-only (as the system says here through the shim): the lock cannot be
// made where the file is saved, so the store is not opened, though the link's own folder is writable.
TEST_F(LinkedStore, ALockThatCannotBeMadeBesideTheTargetKeepsTheStoreClosed) {
    preloadShim(QStringLiteral("QV_SHIM_FAIL_CREATE"), sharedLock());
    preloadShim(QStringLiteral("QV_SHIM_FAIL_ERRNO"), QString::number(EROFS));
    const QByteArray errors = refusalSaying("could not be made");
    EXPECT_TRUE(errors.contains(("The lock file " + sharedLock() +
                                 " could not be made: " + QString::fromLocal8Bit(std::strerror(EROFS)) + ".")
                                    .toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(readFile(sharedStore()) == store) << "the store was written";
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
}

// A copy that locked beside the link (as copies did before the lock went beside the file) keeps
// the store: here that lock is held by this test's own live process.
TEST_F(LinkedStore, ALiveLockBesideTheLinkIsRespected) {
    StoreLock besideLink(StoreLock::pathFor(storePath()));
    ASSERT_EQ(besideLink.take(), StoreLock::Outcome::Taken);
    // This process shows no window to raise: the program says so in an alert too, which a signal
    // answers.
    EXPECT_TRUE(refusalSaying(QStringLiteral("is in use by another running copy of Quorvantell (process %1).")
                                  .arg(QCoreApplication::applicationPid())
                                  .toUtf8())
                    .contains("Quit that copy"));
    EXPECT_TRUE(readFile(sharedStore()) == store) << "the store was written";
    EXPECT_FALSE(QFileInfo::exists(sharedLock()));
}

// The store path is resolved once, before the lock: a link re-pointed while the copy is stopped
// right after taking its lock changes nothing, and the launch upgrade's save lands in the file
// that was locked, leaving the file the link now leads to as it was.
TEST_F(LinkedStore, ALinkRePointedAfterTheLockLeavesTheCopyWithTheLockedFile) {
    const QString other = root.filePath("other/Quorvantell.storedata");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    const QByteArray otherStore = inactivePlayersStore(Players + 1);
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(otherStore), otherStore.size());
    }
    QProcess* program = start();
    ASSERT_NO_FATAL_FAILURE(stopOnceLocked(program, sharedLock()));
    ASSERT_TRUE(QFile::remove(storePath()));
    ASSERT_TRUE(QFile::link(other, storePath()));
    ASSERT_EQ(::kill(pid_t(program->processId()), SIGCONT), 0);

    ASSERT_TRUE(waitUntilLaunched(program));
    endWith(program, SIGTERM);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_TRUE(allPlayersActive(readFile(sharedStore()), Players)) << "the locked file missed the save";
    EXPECT_TRUE(readFile(other) == otherStore) << "the file the link leads to now was written";
    EXPECT_FALSE(QFileInfo::exists(StoreLock::pathFor(other)));
}

namespace {

// What becomes of the store's folder while the copy is stopped right after taking its lock.
class FolderAfterTheLock : public ProgramProcess, public testing::WithParamInterface<bool> {
protected:
    QString moved() const { return root.filePath("moved"); }
    QString otherFolder() const { return root.filePath("other"); }
    static constexpr int Players = 20;
};

} // namespace

// The store's folder is held from before the lock: moved aside, or replaced by a link to another
// store's folder, it still receives the read, the launch upgrade's save and the lock's release; the
// other store is left byte for byte and nothing is made anew at the old place.
TEST_P(FolderAfterTheLock, LeavesTheCopyWithTheFolderLocked) {
    const bool replacedByALink = GetParam();
    writeStore(inactivePlayersStore(Players));
    const QByteArray otherStore = inactivePlayersStore(Players + 1);
    ASSERT_TRUE(QDir().mkpath(otherFolder()));
    {
        QFile file(otherFolder() + QStringLiteral("/Quorvantell.storedata"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(otherStore), otherStore.size());
    }
    QProcess* program = start();
    ASSERT_NO_FATAL_FAILURE(stopOnceLocked(program, lockPath()));
    ASSERT_TRUE(QDir().rename(storeFolder(), moved()));
    if (replacedByALink) {
        ASSERT_TRUE(QFile::link(otherFolder(), storeFolder()));
    }
    ASSERT_EQ(::kill(pid_t(program->processId()), SIGCONT), 0);

    ASSERT_TRUE(waitUntilLaunched(program));
    endWith(program, SIGTERM);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_EQ(readFile(moved() + QStringLiteral("/Quorvantell.storedata"))
                  .count("<attribute name=\"active\" type=\"int64\">1</attribute>"),
              Players)
        << "the folder locked missed the save";
    EXPECT_TRUE(readFile(otherFolder() + QStringLiteral("/Quorvantell.storedata")) == otherStore)
        << "the store the folder's name leads to now was written";
    EXPECT_EQ(QDir(moved()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Quorvantell.storedata")})
        << "the lock or a save's file was left";
    EXPECT_EQ(QDir(otherFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Quorvantell.storedata")});
    EXPECT_EQ(QFileInfo(storeFolder()).isSymLink(), replacedByALink);
    EXPECT_EQ(QFileInfo::exists(storeFolder()), replacedByALink) << "a folder was made anew";
}

INSTANTIATE_TEST_SUITE_P(Ways, FolderAfterTheLock, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "replacedByALink" : "moved");
                         });

namespace {

// A data folder named in Latin-1, reached one way or another: the program opens the store in it
// and the launch upgrade's save lands there; no folder with another spelling is made.
class LatinDataFolder : public ProgramProcess {
protected:
    void SetUp() override {
        ProgramProcess::SetUp();
        for (const QByteArray& folder : {latinHome, latinHome + "/.local", latinData, latinFolder})
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        const int fd = ::open(latinStore.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, store.constData(), size_t(store.size())), store.size());
        ::close(fd);
    }
    // A program started by a shell that sets a variable to a folder under the Latin-1 one, as a
    // process's environment is text to Qt: assignment is shell code, with $L the Latin-1 folder.
    QProcess* prepareInShell(const QString& assignment) {
        QProcess* program = prepare();
        QProcessEnvironment environment = program->processEnvironment();
        environment.insert(QStringLiteral("QV_TEST_ROOT"), root.path());
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        program->setProcessEnvironment(environment);
        program->setProgram(QStringLiteral("/bin/sh"));
        program->setArguments({QStringLiteral("-c"),
                               QStringLiteral("L=\"$QV_TEST_ROOT/$(printf 'real\\377')\"; ") + assignment +
                                   QStringLiteral(" exec \"$0\""),
                               QStringLiteral(QV_PROGRAM_PATH)});
        return program;
    }
    QProcess* startInShell(const QString& assignment) {
        QProcess* program = prepareInShell(assignment);
        program->start();
        EXPECT_TRUE(program->waitForStarted());
        return program;
    }
    void linkTheDataFolderToIt() {
        ASSERT_TRUE(QDir(root.path()).rmdir(QStringLiteral("data")));
        ASSERT_EQ(::symlink(latinData.constData(), QFile::encodeName(root.filePath("data")).constData()), 0);
    }
    void launchAndQuitLeavingTheSaveThere(QProcess* program) {
        const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        program->start();
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(waitUntilLaunched(program));
        endWith(program, SIGTERM);
        EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
        QFile saved;
        const int fd = ::open(latinStore.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(saved.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        EXPECT_EQ(saved.readAll().count("<attribute name=\"active\" type=\"int64\">1</attribute>"), Players)
            << "the store in the folder was not saved";
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
            << "a folder with another spelling was made";
        struct stat status {};
        EXPECT_NE(::lstat((latinStore + ".lock").constData(), &status), 0) << "the lock was left";
    }

    static constexpr int Players = 20;
    const QByteArray store = inactivePlayersStore(Players);
    const QByteArray latinHome = QFile::encodeName(root.path()) + "/real\xff";
    const QByteArray latinData = latinHome + "/.local/share";
    const QByteArray latinFolder = latinData + "/Wembrit-Software.Quorvantell";
    const QByteArray latinStore = latinFolder + "/Quorvantell.storedata";
};

} // namespace

TEST_F(LatinDataFolder, ReachedThroughALinkHoldsTheStore) {
    linkTheDataFolderToIt();
    launchAndQuitLeavingTheSaveThere(prepare());
}

// A save that fails (here the disk is full for the program's files) names the store as the user
// knows it, not by the way the program holds its folder.
TEST_F(LatinDataFolder, AFailedSaveNamesTheStoreAsTheUserKnowsIt) {
    linkTheDataFolderToIt();
    QProcess* program = start(4 * 1024);
    QByteArray out;
    ASSERT_TRUE(waitForOutput(program, QProcess::StandardOutput, "Could not save", &out))
        << out.toStdString();
    endWith(program, SIGTERM);
    EXPECT_EQ(program->exitCode(), 1);
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    EXPECT_TRUE(errors.contains(QFile::decodeName(latinStore))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("/proc/self/fd"))) << errors.toStdString();
}

// The variable that names the data folder holds the Latin-1 name itself.
TEST_F(LatinDataFolder, NamedByTheDataVariableHoldsTheStore) {
    launchAndQuitLeavingTheSaveThere(prepareInShell(QStringLiteral("XDG_DATA_HOME=\"$L/.local/share\"")));
}

namespace {

class LatinHome : public LatinDataFolder, public testing::WithParamInterface<const char*> {};

} // namespace

// Without a data variable the store is under the home folder, which Qt cleans: spelled with a
// trailing "/", "//" or "/./", its bytes are still found, and nothing is made under another spelling.
TEST_P(LatinHome, HoldsTheStoreHoweverItIsSpelled) {
    launchAndQuitLeavingTheSaveThere(
        prepareInShell(QStringLiteral("HOME=\"$L%1\"").arg(QString::fromLatin1(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Spellings, LatinHome, testing::Values("", "/", "//", "/./"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "spelling" + std::to_string(info.index);
                         });

namespace {

// What leads nowhere inside a data folder named in Latin-1.
struct LatinRefusalCase {
    const char* name;
    std::function<void(const QByteArray& data, const QString& root)> makeLinks;
    QByteArray waitFor;
    QString told; // %1: the data folder as text can name it, %2: the root
};

void PrintTo(const LatinRefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class LatinRefusal : public LatinDataFolder, public testing::WithParamInterface<LatinRefusalCase> {};

} // namespace

// The refusals name the places as they do in a folder named in UTF-8, in the same words.
TEST_P(LatinRefusal, NamesThePlacesInTheSameWords) {
    const LatinRefusalCase& c = GetParam();
    c.makeLinks(latinData, root.path());
    const QByteArray errors =
        refusalSaying(startInShell(QStringLiteral("XDG_DATA_HOME=\"$L/.local/share\"")), c.waitFor);
    const QString told = c.told.arg(QFile::decodeName(latinData), root.path());
    EXPECT_TRUE(QString::fromUtf8(errors).contains(told)) << errors.toStdString() << "\n"
                                                          << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath("drive")));
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(runtimeFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LatinRefusal,
    testing::Values(
        LatinRefusalCase{"storeFolderToNowhere",
                         [](const QByteArray& data, const QString& root) {
                             const QByteArray folder = data + "/Wembrit-Software.Quorvantell";
                             ASSERT_EQ(::rename(folder.constData(), (data + "/kept").constData()), 0);
                             ASSERT_EQ(::symlink(QFile::encodeName(root + "/drive/qv").constData(),
                                                 folder.constData()),
                                       0);
                         },
                         "cannot reach its store",
                         "Quorvantell cannot reach its store, so it does not open it. The folder "
                         "%1/Wembrit-Software.Quorvantell is a symbolic link to %2/drive/qv, which does not "
                         "exist (a drive or network share that is not mounted would explain it)."},
        LatinRefusalCase{"loop",
                         [](const QByteArray& data, const QString&) {
                             const QByteArray folder = data + "/Wembrit-Software.Quorvantell";
                             ASSERT_EQ(::rename(folder.constData(), (data + "/kept").constData()), 0);
                             ASSERT_EQ(::symlink("l1", folder.constData()), 0);
                             ASSERT_EQ(::symlink("Wembrit-Software.Quorvantell", (data + "/l1").constData()),
                                       0);
                         },
                         "cannot reach its store",
                         "Quorvantell cannot reach its store, so it does not open it. The folder "
                         "%1/Wembrit-Software.Quorvantell is a symbolic link to %1/l1, which cannot be "
                         "followed: " +
                             QString::fromLocal8Bit(std::strerror(ELOOP)) + "."},
        LatinRefusalCase{
            "storeLinkToNowhere",
            [](const QByteArray& data, const QString& root) {
                const QByteArray store = data + "/Wembrit-Software.Quorvantell/Quorvantell.storedata";
                ASSERT_EQ(::unlink(store.constData()), 0);
                ASSERT_EQ(::symlink(QFile::encodeName(root + "/drive/Quorvantell.storedata").constData(),
                                    store.constData()),
                          0);
            },
            "Failed to initialize",
            "%1/Wembrit-Software.Quorvantell/Quorvantell.storedata The store file could not be "
            "read. Reason: it is a symbolic link to %2/drive/Quorvantell.storedata, which does not "
            "exist (a drive or network share that is not mounted would explain it)"}),
    [](const testing::TestParamInfo<LatinRefusalCase>& info) { return std::string(info.param.name); });

namespace {

// What stands at the store's path.
enum class AtTheStore {
    Damaged,               // a file that is not a store
    Fifo,                  // nothing would ever be written into it: opening it must not wait
    DanglingLink,          // the link of a store on a drive that is not there
    DanglingChain,         // a link to a link to it
    DanglingInLinkedFolder // a relative link, in a store folder that is itself a link
};

struct RefusedCase {
    const char* name;
    AtTheStore atTheStore;
    QString reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedStore : public ProgramProcess, public testing::WithParamInterface<RefusedCase> {
protected:
    QString missingTarget() const { return root.filePath("drive/Quorvantell.storedata"); }
    QString middleLink() const { return root.filePath("link2"); }
};

} // namespace

// A store the program refuses is named with its reason and the program ends with status 1 (here
// the alert is answered by a signal), leaving what stands there as it was and creating nothing;
// its orderly end gives the lock and the socket up, as every orderly end does.
TEST_P(RefusedStore, IsNamedAndTheProgramLeavesReleasingItsLock) {
    const RefusedCase& c = GetParam();
    switch (c.atTheStore) {
    case AtTheStore::Damaged:
        writeStore("<?xml version=\"1.0\"?>\n<database>\n<databaseInfo>");
        break;
    case AtTheStore::Fifo:
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(storePath()).constData(), 0600), 0);
        break;
    case AtTheStore::DanglingLink:
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        ASSERT_TRUE(QFile::link(missingTarget(), storePath()));
        break;
    case AtTheStore::DanglingChain:
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        ASSERT_TRUE(QFile::link(missingTarget(), middleLink()));
        ASSERT_TRUE(QFile::link(middleLink(), storePath()));
        break;
    case AtTheStore::DanglingInLinkedFolder:
        ASSERT_TRUE(QDir().mkpath(root.filePath("shared/qv")));
        ASSERT_TRUE(QFile::link(root.filePath("shared/qv"), storeFolder()));
        ASSERT_EQ(::symlink("../gone/Quorvantell.storedata", QFile::encodeName(storePath()).constData()), 0);
        break;
    }
    const mode_t storeType = fileTypeAt(storePath());
    const QByteArray errors = refusalSaying("Failed to initialize");
    const QString reason = c.atTheStore == AtTheStore::DanglingLink ? c.reason.arg(missingTarget())
                           : c.atTheStore == AtTheStore::DanglingChain
                               ? c.reason.arg(middleLink(), missingTarget())
                           : c.atTheStore == AtTheStore::DanglingInLinkedFolder ? c.reason.arg(root.path())
                                                                                : c.reason;
    EXPECT_TRUE(errors.contains((storePath() + " " + reason).toUtf8())) << errors.toStdString();
    EXPECT_EQ(fileTypeAt(storePath()), storeType);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(missingTarget()).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(runtimeFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    AtTheStore, RefusedStore,
    testing::Values(
        RefusedCase{"damaged", AtTheStore::Damaged,
                    QStringLiteral("The file is not a store this program can open. Reason: ")},
        RefusedCase{"fifo", AtTheStore::Fifo,
                    QStringLiteral("The file is not a store this program can open. Reason: it is "
                                   "a FIFO, not a regular file")},
        RefusedCase{"danglingLink", AtTheStore::DanglingLink,
                    QStringLiteral("The store file could not be read. Reason: it is a symbolic "
                                   "link to %1, which does not exist (a drive or network share that is not "
                                   "mounted would explain it)")},
        RefusedCase{"danglingChain", AtTheStore::DanglingChain,
                    QStringLiteral("The store file could not be read. Reason: it is a symbolic "
                                   "link to %1, which leads to %2, which does not exist (a drive or network "
                                   "share that is not mounted would explain it)")},
        // The place is the one the system reaches, from the folder the link really is in.
        RefusedCase{"danglingInLinkedFolder", AtTheStore::DanglingInLinkedFolder,
                    QStringLiteral("The store file could not be read. Reason: it is a symbolic "
                                   "link to %1/shared/gone/Quorvantell.storedata, which does not "
                                   "exist (a drive or network share that is not mounted would explain it)")}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

namespace {

// Which folder on the way to the store is a link that leads nowhere.
struct UnreachableCase {
    const char* name;
    QString dataHome; // under the root
    std::function<void(const QString& root)> makeLinks;
    QString told; // %1: the root
};

void PrintTo(const UnreachableCase& c, std::ostream* out) {
    *out << c.name;
}

void makeLink(const QString& root, const QString& at, const QByteArray& target) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root + QLatin1Char('/') + at).absolutePath()));
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(root + QLatin1Char('/') + at).constData()), 0);
}

// A link to a drive that is not there, from the given place under the root.
std::function<void(const QString&)> linkToTheMissingDrive(const QString& at) {
    return [at](const QString& root) { makeLink(root, at, QFile::encodeName(root + "/drive/qv")); };
}

QString toldMissing(const QString& link) {
    return "The folder %1/" + link +
           " is a symbolic link to %1/drive/qv, which does not exist (a drive or network share that is not "
           "mounted would explain it).";
}

class UnreachableFolder : public ProgramProcess, public testing::WithParamInterface<UnreachableCase> {};

} // namespace

// The store's folder, or one above it, is a link that leads nowhere: the program says so, naming
// the places as the system reaches them, and ends with status 1, having made nothing there or
// anywhere else.
TEST_P(UnreachableFolder, IsNamedAndNothingIsMade) {
    const UnreachableCase& c = GetParam();
    dataHome = c.dataHome;
    const QString rootPath = root.path();
    c.makeLinks(rootPath);
    const QByteArray errors = refusalSaying("cannot reach its store");
    EXPECT_TRUE(errors.contains(
        ("Quorvantell cannot reach its store, so it does not open it. " + c.told.arg(rootPath)).toUtf8()))
        << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath("drive")));
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(runtimeFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Links, UnreachableFolder,
    testing::Values(
        UnreachableCase{"storeFolder", "data", linkToTheMissingDrive("data/Wembrit-Software.Quorvantell"),
                        toldMissing("data/Wembrit-Software.Quorvantell")},
        UnreachableCase{"dataFolder", "home/share", linkToTheMissingDrive("home/share"),
                        toldMissing("home/share")},
        UnreachableCase{"folderAboveTheData", "home/share", linkToTheMissingDrive("home"),
                        toldMissing("home")},
        // Home is reached through a link; the data folder's relative link climbs from where it is.
        UnreachableCase{"relativeInALinkedFolder", "home/share",
                        [](const QString& root) {
                            ASSERT_TRUE(QDir().mkpath(root + "/a/b/realhome"));
                            makeLink(root, "home", "a/b/realhome");
                            makeLink(root, "a/b/realhome/share", "../../../drive/qv");
                        },
                        "The folder %1/a/b/realhome/share is a symbolic link to %1/drive/qv, which does not "
                        "exist (a drive or network share that is not mounted would explain it)."},
        UnreachableCase{"loop", "loop1/share",
                        [](const QString& root) {
                            makeLink(root, "loop1", "loop2");
                            makeLink(root, "loop2", "loop1");
                        },
                        "The folder %1/loop1 is a symbolic link to %1/loop2, which cannot be followed: " +
                            QString::fromLocal8Bit(std::strerror(ELOOP)) + "."}),
    [](const testing::TestParamInfo<UnreachableCase>& info) { return std::string(info.param.name); });

namespace {

// What a start finds, under the root, where its store was opened before: a folder gone, or the store's
// folder emptied (the bare mount point of a share not mounted).
struct GoneFolderCase {
    const char* name;
    QString gone;
    bool emptied;        // the folder is there, holding nothing
    QByteArray told;     // the start of what is said, %1 the store's folder, %2 the store file
    QByteArray toldLast; // the end of what is said
};

void PrintTo(const GoneFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class StoreFolderGone : public ProgramProcess, public testing::WithParamInterface<GoneFolderCase> {};

} // namespace

// The store's folder, or the data folder above it, is missing, or the store's folder holds nothing at
// all, where a store was opened before: a drive or share not mounted leaves its mount point empty, a
// folder made there keeps some from mounting, and a store started there is hidden once it mounts. The
// program says so and asks before it makes anything; a signal at the question answers Quit, its
// default, and the program ends with status 1 having made and written nothing: no folder, no lock, no
// socket, the settings as they were.
TEST_P(StoreFolderGone, AStartQuitsAtTheQuestionMakingNothing) {
    const GoneFolderCase& c = GetParam();
    writeStore(inactivePlayersStore(20));
    quitOnceUpgraded(start());
    const QByteArray settings = readFile(settingsPath());
    ASSERT_TRUE(settings.contains("StoreFilesOpened")) << settings.toStdString();
    ASSERT_TRUE(QDir(root.filePath(c.gone)).removeRecursively());
    if (c.emptied) {
        ASSERT_TRUE(QDir().mkpath(root.filePath(c.gone)));
    }

    const QByteArray errors = refusalSaying(c.toldLast);
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.told).arg(storeFolder(), storePath()).toUtf8()))
        << errors.toStdString();
    if (c.emptied) {
        EXPECT_EQ(QDir(root.filePath(c.gone))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                      .join(' ')
                      .toStdString(),
                  "")
            << "a file was made";
    } else {
        EXPECT_FALSE(QFileInfo::exists(root.filePath(c.gone))) << "a folder was made";
    }
    EXPECT_TRUE(readFile(settingsPath()) == settings) << readFile(settingsPath()).toStdString();
    EXPECT_EQ(runtimeFiles(), QStringList());
}

const QByteArray ToldMissing =
    "The folder of the store Quorvantell opened before is missing: %1. Quorvantell "
    "opened the store file %2 before, and its folder is gone now: a drive or network "
    "share that is not mounted would explain it";
const QByteArray ToldMissingLast = "Quorvantell then makes the folder.\n";

INSTANTIATE_TEST_SUITE_P(
    Folders, StoreFolderGone,
    testing::Values(GoneFolderCase{"storeFolder", QStringLiteral("data/Wembrit-Software.Quorvantell"), false,
                                   ToldMissing, ToldMissingLast},
                    GoneFolderCase{"dataFolder", QStringLiteral("data"), false, ToldMissing, ToldMissingLast},
                    GoneFolderCase{
                        "storeFolderEmpty", QStringLiteral("data/Wembrit-Software.Quorvantell"), true,
                        "The folder of the store Quorvantell opened before is empty: %1. Quorvantell "
                        "opened the store file %2 before, and its folder holds nothing now: a drive "
                        "or network share that is not mounted at that folder would explain it",
                        "choose Start a New Store.\n"}),
    [](const testing::TestParamInfo<GoneFolderCase>& info) { return std::string(info.param.name); });

class QuitWhileReading : public ProgramProcess, public testing::WithParamInterface<int> {};

// A quit while the store is read does not wait for the reader, which may be blocked in the system
// for good (here every read of the store stalls): the program ends with status 0, having written
// nothing, its lock and socket given up.
TEST_P(QuitWhileReading, EndsWithoutWaitingForTheReader) {
    const QByteArray store = inactivePlayersStore(2000);
    writeStore(store);
    const QString stalled = root.filePath("stalled");
    preloadShim(QStringLiteral("QV_SHIM_STALL_READS_OF"), QFileInfo(storePath()).canonicalFilePath());
    preloadShim(QStringLiteral("QV_SHIM_STALLED"), stalled);
    QProcess* program = start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(stalled) || program->state() == QProcess::NotRunning; }, LongWait));
    ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();

    endWith(program, GetParam());
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_TRUE(readFile(storePath()) == store) << "the store was written";
    EXPECT_FALSE(readFile(settingsPath()).contains("AddActive")) << "the upgrades ran";
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(runtimeFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitWhileReading, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

namespace {

// The program's saves of a store of some MB, and what they leave in the store's folder.
class StoreFolderAfterSaves : public ProgramProcess {
protected:
    static constexpr int Players = 12000;

    QStringList folderEntries() const {
        QStringList entries =
            QDir(storeFolder())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        entries.sort();
        return entries;
    }

    // Launches the program the orderly way once: its upgrade's save (if any is left) is in the file.
    void launchAndQuit() {
        QProcess* program = start();
        ASSERT_TRUE(waitUntilLaunched(program));
        endWith(program, SIGTERM);
        EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    }
};

// A moment of a save, at which the shim holds it for the kill: a write of the new file past a share
// of the store's size, or the rename that puts it in place, before it is done or once it is.
struct KilledSaveCase {
    const char* name;
    const char* stall;
    // Where the stall is a write's: the bytes the new file may hold, in per mille of the store's
    // size, plus what a head of the file takes (so that a lock file never reaches it).
    int perMilleWritten;
    // The store holds the new bytes at the kill, not the old.
    bool newBytesInPlace;
};

void PrintTo(const KilledSaveCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr qint64 HeadBytes = 4096;

class KilledSave : public StoreFolderAfterSaves, public testing::WithParamInterface<KilledSaveCase> {
protected:
    QString stalledPath() const { return root.filePath(QStringLiteral("stalled")); }

    // The programs started from now on stall at the case's moment of their first save.
    void stallTheSave(qint64 storeBytes) {
        const QString setting = QString::fromLatin1(GetParam().stall);
        if (setting == QStringLiteral("QV_SHIM_STALL_WRITES_IN")) {
            preloadShim(setting, QFileInfo(storeFolder()).canonicalFilePath());
            preloadShim(QStringLiteral("QV_SHIM_STALL_PAST_BYTES"),
                        QString::number(HeadBytes + storeBytes * GetParam().perMilleWritten / 1000));
        } else {
            preloadShim(setting, QFileInfo(storePath()).canonicalFilePath());
        }
        preloadShim(QStringLiteral("QV_SHIM_STALLED"), stalledPath());
    }
};

} // namespace

// A kill -9 at any moment of a save, then a launch: the folder holds the store, its old bytes or the
// new, and the user's own copies beside it, nothing else. A file of the save's own naming, which a
// killed save leaves where the file system cannot make a file without a name or when it is killed
// before the rename, goes at that launch.
TEST_P(KilledSave, LeavesNothingBesideTheStoreOnceLaunchedAgain) {
    const QByteArray store = inactivePlayersStore(Players);
    ASSERT_NO_FATAL_FAILURE(writeStore(store));
    const QStringList copies{QStringLiteral("Quorvantell.storedata.bak"),
                             QStringLiteral("Quorvantell.storedata.old")};
    for (const QString& copy : copies) {
        QFile file(storeFolder() + QLatin1Char('/') + copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own copy");
    }
    stallTheSave(store.size());
    QProcess* killed = start();
    ASSERT_NO_FATAL_FAILURE(waitUntilHeldUp(killed, stalledPath()));
    ASSERT_NO_FATAL_FAILURE(endWith(killed, SIGKILL));
    shimSettings = QProcessEnvironment();
    const QByteArray left = readFile(storePath());
    if (GetParam().newBytesInPlace)
        EXPECT_TRUE(left.endsWith("</database>\n") &&
                    !left.contains("<attribute name=\"active\" type=\"int64\">0</attribute>"))
            << "the store does not hold the new bytes";
    else
        EXPECT_TRUE(left == store) << "the store does not hold its old bytes";
    QFile leftover(storePath() + QStringLiteral(".being-saved-0123456789abcdef"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    ASSERT_NO_FATAL_FAILURE(launchAndQuit());
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("Quorvantell.storedata")}) + copies)
        << folderEntries().join(QLatin1Char(' ')).toStdString();
    for (const QString& copy : copies)
        EXPECT_EQ(readFile(storeFolder() + QLatin1Char('/') + copy), QByteArray("the user's own copy"));
    EXPECT_EQ(readFile(storePath()).count("<attribute name=\"active\" type=\"int64\">1</attribute>"),
              Players);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledSave,
    testing::Values(KilledSaveCase{"justMade", "QV_SHIM_STALL_WRITES_IN", 0, false},
                    KilledSaveCase{"halfWritten", "QV_SHIM_STALL_WRITES_IN", 500, false},
                    KilledSaveCase{"wholeBeforeTheRename", "QV_SHIM_STALL_RENAMING_TO", 0, false},
                    KilledSaveCase{"renamedInPlace", "QV_SHIM_STALL_RENAMED_TO", 0, true}),
    [](const testing::TestParamInfo<KilledSaveCase>& info) { return std::string(info.param.name); });

namespace {

// Runs the programs started from now on as an account that is not root, with the given groups.
class AsAnotherAccount : public StoreFolderAfterSaves {
protected:
    static constexpr uid_t User = 65534; // nobody: an account without privileges
    static constexpr gid_t OwnGroup = 65534;
    static constexpr gid_t SharedGroup = 4242;

    // A program started through it runs as the account (its groups set, then its group, then its user),
    // the same process, never a child of the test's own that runs code of it.
    static QStringList asTheAccount() {
        return {QStringLiteral("--groups=%1").arg(SharedGroup), QStringLiteral("--regid=%1").arg(OwnGroup),
                QStringLiteral("--reuid=%1").arg(User), QStringLiteral("--")};
    }

    // Whether this process may become that account: a program run as it tries.
    static bool canBecomeTheAccount() {
        std::vector<std::string> arguments{"setpriv"};
        for (const QString& argument : asTheAccount())
            arguments.push_back(argument.toStdString());
        arguments.push_back("/bin/true");
        return exitStatusOf("/usr/bin/setpriv", arguments) == 0;
    }

    void SetUp() override {
        StoreFolderAfterSaves::SetUp();
        if (!canBecomeTheAccount())
            GTEST_SKIP() << "this process cannot run a program as another account (it needs root)";
    }

    // Everything under the test's folder becomes the account's own.
    void giveTheFoldersToTheAccount() const {
        QDirIterator entries(root.path(),
                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                             QDirIterator::Subdirectories);
        QStringList paths{root.path()};
        while (entries.hasNext())
            paths << entries.next();
        for (const QString& path : paths)
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), User, OwnGroup), 0) << path.toStdString();
    }

    QProcess* startAsTheAccount() {
        QProcess* program = prepare();
        QProcessEnvironment environment = program->processEnvironment();
        environment.insert(QStringLiteral("HOME"), root.path());
        program->setProcessEnvironment(environment);
        program->setArguments(asTheAccount() << program->program() << program->arguments());
        program->setProgram(QStringLiteral("/usr/bin/setpriv"));
        program->start();
        EXPECT_TRUE(program->waitForStarted());
        return program;
    }
};

// A store shared by two accounts through a group they are both in keeps that group and its mode
// when one of them saves it; the owner becomes the saving account, the only one it may give.
TEST_F(AsAnotherAccount, ASavedStoreKeepsTheGroupItIsSharedThrough) {
    writeStore(inactivePlayersStore(200));
    giveTheFoldersToTheAccount();
    const QByteArray store = QFile::encodeName(storePath());
    ASSERT_EQ(::chown(store.constData(), User + 1, SharedGroup), 0);
    ASSERT_EQ(::chmod(store.constData(), 0660), 0);

    QProcess* program = startAsTheAccount();
    ASSERT_TRUE(waitUntilLaunched(program));
    endWith(program, SIGTERM);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    ASSERT_TRUE(readFile(settingsPath()).contains("AddActive")) << "the store was not saved";
    struct stat status {};
    ASSERT_EQ(::stat(store.constData(), &status), 0);
    EXPECT_EQ(status.st_gid, SharedGroup);
    EXPECT_EQ(status.st_mode & 07777, 0660u);
    EXPECT_EQ(status.st_uid, User);
}

// Older copies remove a dead copy's lock only under their removal lock (<lock>.rmlock), so a copy
// removes one only under it too. In a shared folder where each account may remove only its own
// files (sticky, as /tmp is), one this account can neither open for writing (root's, mode 0644) nor
// remove cannot be had: the dead copy's lock stays, though this account could remove it, and the
// refusal names the removal lock, why it cannot be used and what to remove if no copy runs.
TEST_F(AsAnotherAccount, ARemovalLockThisAccountCannotUseLeavesTheDeadLockAndIsNamed) {
    writeStore(inactivePlayersStore(20));
    giveTheFoldersToTheAccount();
    const QByteArray folder = QFile::encodeName(storeFolder());
    ASSERT_EQ(::chown(folder.constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    QProcess* killed = startAsTheAccount();
    ASSERT_NO_FATAL_FAILURE(waitUntilItHoldsTheLock(killed));
    endWith(killed, SIGKILL);
    const QByteArray lock = readFile(lockPath());
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    {
        QFile file(removalLock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    const QByteArray errors = refusalSaying(startAsTheAccount(), "removal lock");
    EXPECT_TRUE(errors.contains(("Quorvantell cannot take over the lock of a copy that no longer runs, so it "
                                 "does not open its store. The removal lock file " +
                                 removalLock + " cannot be used: " + systemWords(EPERM) + ".")
                                    .toUtf8()))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(
        ("the lock file " + lockPath() + " of the copy that no longer runs was left").toUtf8()))
        << errors.toStdString();
    EXPECT_EQ(readFile(lockPath()), lock);
    EXPECT_TRUE(QFileInfo::exists(removalLock));
}

// A lock file of another account that this one may not read (mode 0600) may be a running copy's:
// its holder cannot be judged, so the store is not opened, and the refusal says that the file
// cannot be read, why, and which file it is.
TEST_F(AsAnotherAccount, ALockFileThisAccountCannotReadIsNamedWithTheReason) {
    const QByteArray store = inactivePlayersStore(20);
    writeStore(store);
    giveTheFoldersToTheAccount();
    const QByteArray lock = QByteArray::number(QCoreApplication::applicationPid()) + "\nquorvantell\n" +
                            QSysInfo::machineHostName().toUtf8() + "\n";
    {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lock);
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    const QByteArray errors = refusalSaying(startAsTheAccount(), "cannot be read");
    EXPECT_TRUE(errors.contains(("Quorvantell cannot read the lock of its store, so it does not open it. The "
                                 "lock file " +
                                 lockPath() + " cannot be read: " + systemWords(EACCES) + ".")
                                    .toUtf8()))
        << errors.toStdString();
    EXPECT_EQ(readFile(lockPath()), lock);
    EXPECT_TRUE(readFile(storePath()) == store) << "the store was written";
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
}

} // namespace
