#include "StoreLock.h"
#include "FileTypes.h"
#include "HeldFolder.h"
#include "ModelledFileSystem.h"
#include "ResolvedPath.h"
#include "RunningCopyChannel.h"
#include "StartedProcesses.h"
#include "StoreLocation.h"
#include "SystemCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the file holds; nothing where it cannot be read.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StoreLockTest : public testing::Test {
protected:
    QString folder() const { return dir.filePath("Wembrit-Software.Quorvantell"); }
    QString lockPath() const { return folder() + QStringLiteral("/Quorvantell.storedata.lock"); }

    // The lock a killed copy left: one that named a process that has ended.
    static QByteArray aDeadProcesssLock() {
        const pid_t ended = anEndedProcess();
        EXPECT_GT(ended, 0);
        return QByteArray::number(ended) + "\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    }
    // What a copy in this very process writes, as a killed one leaves it: in a PID namespace every
    // copy may start as the same process.
    QByteArray thisProcesssLock() const {
        StoreLock made(lockPath());
        EXPECT_EQ(made.take(), StoreLock::Outcome::Taken);
        return contentsOf(lockPath());
    }

    QTemporaryDir dir;
};

// A lock file, or a removal lock, as another copy left it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// The file's flock held through file, as a running copy holds its lock's, until file is closed.
void holdFlockOf(QFile& file) {
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    ASSERT_EQ(::flock(file.handle(), LOCK_EX | LOCK_NB), 0) << file.fileName().toStdString();
}

// Takes the lock on a file system whose flock fails with this error number (0: one that gives flock,
// as the system does). Only the take meets it: a lock that was held so is released as usual.
StoreLock::Outcome takeWhereFlockFails(StoreLock& lock, int error) {
    ReplacedSystemCalls calls;
    if (error != 0)
        calls->flock = [error](int, int) {
            errno = error;
            return -1;
        };
    return lock.take();
}

// What a warning handler gathers while the object lives.
class CaughtWarnings {
public:
    CaughtWarnings() : m_previous(qInstallMessageHandler(&CaughtWarnings::catchOne)) { caught().clear(); }
    ~CaughtWarnings() { qInstallMessageHandler(m_previous); }
    CaughtWarnings(const CaughtWarnings&) = delete;
    CaughtWarnings& operator=(const CaughtWarnings&) = delete;

    const QStringList& texts() const { return caught(); }

private:
    static QStringList& caught() {
        static QStringList texts;
        return texts;
    }
    static void catchOne(QtMsgType, const QMessageLogContext&, const QString& text) { caught() << text; }

    QtMessageHandler m_previous;
};

// Takes the lock as a user who may not change a read-only folder, read another account's file or
// remove it from a sticky folder. Root may do all that, unless the thread lacks the capabilities for
// it: in Linux those are each thread's own, so this thread drops them and the rest of the process
// keeps them.
StoreLock::Outcome takeWithoutOverridingPermissions(StoreLock& lock) {
    StoreLock::Outcome outcome{};
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct capabilities[2]{};
        ASSERT_EQ(::syscall(SYS_capget, &header, capabilities), 0);
        for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            capabilities[capability / 32].effective &= ~(1u << (capability % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header, capabilities), 0);
        outcome = lock.take();
    }).join();
    return outcome;
}

} // namespace

TEST_F(StoreLockTest, ALiveHolderKeepsTheStoreUntilItEnds) {
    auto first = std::make_unique<StoreLock>(lockPath());
    ASSERT_EQ(first->take(), StoreLock::Outcome::Taken);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Quorvantell.storedata.lock")));

    StoreLock second(lockPath());
    EXPECT_EQ(second.take(), StoreLock::Outcome::HeldByAnother);
    EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());

    first.reset();
    EXPECT_EQ(second.take(), StoreLock::Outcome::Taken);
}

TEST_F(StoreLockTest, AFileInThePlaceOfTheFolderMakesNoLockAndSaysWhyInTheSystemsWords) {
    QFile file(folder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    StoreLock lock(lockPath());
    EXPECT_EQ(lock.take(), StoreLock::Outcome::Unavailable);
    EXPECT_EQ(lock.failureReason(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_TRUE(QFileInfo(folder()).isFile());
}

// A lock file that names no holder was left by a copy that ended before it wrote its name, or is
// being written by a copy that is starting, which holds its flock from the moment it made it: it is
// nobody's once that flock is free, and its maker is named while it holds it. Where there is no
// flock, it keeps the store while it is young.
TEST_F(StoreLockTest, ALockFileThatNamesNoHolderKeepsTheStoreOnlyWhileItsMakerMayHoldIt) {
    constexpr qint64 Day = 24 * 60 * 60;
    const QByteArray beyondAnyProcess =
        "4294967295\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const struct {
        const char* name;
        QByteArray content;
        qint64 ageSeconds; // negative: ahead of the clock
        int flockFailure;
        bool heldByItsMaker;
        StoreLock::Outcome outcome;
    } cases[] = {
        {"empty, just made, its flock free", "", 0, 0, false, StoreLock::Outcome::Taken},
        {"empty, just made, held by its maker", "", 0, 0, true, StoreLock::Outcome::HeldByAnother},
        {"empty, a day old, held by its maker", "", Day, 0, true, StoreLock::Outcome::HeldByAnother},
        {"a number beyond any process's, just made", beyondAnyProcess, 0, 0, false,
         StoreLock::Outcome::Taken},
        {"without flock: empty, just made", "", 0, ENOLCK, false, StoreLock::Outcome::HeldByAnother},
        {"without flock: empty, 5 s old", "", 5, ENOLCK, false, StoreLock::Outcome::HeldByAnother},
        {"without flock: empty, 11 s old", "", 11, ENOLCK, false, StoreLock::Outcome::Taken},
        {"without flock: no process in it, a day old", "0\nquorvantell\nhost\n", Day, ENOLCK, false,
         StoreLock::Outcome::Taken},
        {"without flock: not a holder, a minute old", "\x01\x02 not a holder", 60, EOPNOTSUPP, false,
         StoreLock::Outcome::Taken},
        {"without flock: empty, a minute ahead of the clock", "", -60, ENOLCK, false,
         StoreLock::Outcome::Taken},
        {"without flock: a number beyond any process's, a minute old", beyondAnyProcess, 60, ENOLCK, false,
         StoreLock::Outcome::Taken},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), c.content));
        ASSERT_TRUE(setLastChanged(lockPath(), QDateTime::currentDateTimeUtc().addSecs(-c.ageSeconds)));
        QFile maker(lockPath());
        if (c.heldByItsMaker) {
            ASSERT_NO_FATAL_FAILURE(holdFlockOf(maker));
        }
        StoreLock lock(lockPath());
        EXPECT_EQ(takeWhereFlockFails(lock, c.flockFailure), c.outcome);
        maker.close();
        if (c.outcome == StoreLock::Outcome::Taken) {
            lock.release();
            EXPECT_FALSE(QFileInfo::exists(lockPath()));
        } else {
            // A maker seen holding it is named before it names itself: /proc/locks shows it.
            EXPECT_EQ(lock.holderSeen(), c.heldByItsMaker);
            EXPECT_EQ(lock.holderPid(), c.heldByItsMaker ? QCoreApplication::applicationPid() : 0);
            EXPECT_EQ(contentsOf(lockPath()), c.content);
        }
    }
}

// The bytes this process has read so far, as the system counts them.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A lock file is read no further than its first lines need, however large it is.
TEST_F(StoreLockTest, AGigabyteLockFileWithoutALineEndNamesNobody) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30)); // zeros that take no disk
    }
    StoreLock lock(lockPath());
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    EXPECT_EQ(lock.take(), StoreLock::Outcome::Taken);
    EXPECT_LT(bytesReadSoFar() - before, 1 << 20) << "the lock file was read far past its lines";
    lock.release();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
}

TEST(StaleLockWithoutHolder, IsOneChangedBeforeThisBootOrMoreThanTenSecondsFromNow) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime boot = now.addSecs(-3);
    const struct {
        QDateTime changed;
        bool stale;
    } cases[] = {
        {now, false},
        {now.addMSecs(-9'999), true}, // changed before the boot
        {now.addSecs(-2), false},
        {now.addSecs(-11), true},
        {now.addSecs(9), false},
        {now.addSecs(11), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreLock::isStaleWithoutHolder(c.changed, now, boot), c.stale)
            << c.changed.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_FALSE(StoreLock::isStaleWithoutHolder(now.addSecs(-9), now, now.addDays(-1)));
}

// A copy may run for days: a lock it holds is never taken over for its age.
TEST_F(StoreLockTest, ALiveHoldersLockIsKeptHoweverOld) {
    StoreLock first(lockPath());
    ASSERT_EQ(first.take(), StoreLock::Outcome::Taken);
    ASSERT_TRUE(setLastChanged(first.path(), QDateTime::currentDateTimeUtc().addDays(-3)));
    StoreLock second(lockPath());
    EXPECT_EQ(second.take(), StoreLock::Outcome::HeldByAnother);
    EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());
}

// A lock file that no running copy holds keeps no copy out. A running copy holds its lock file's
// flock, so one naming this very process (in a PID namespace every copy may start as the same
// one) is a dead copy's unless someone holds that flock: another copy with that number, in another
// namespace. A dead copy's lock that cannot be removed is refused with the system's reason. A copy
// killed while it took a lock over leaves the removal lock older copies use (<lock>.rmlock) beside
// it, empty or naming the process it was, which may be this one's number in another namespace: that
// keeps nobody out, while one that a running copy holds is waited for, and then no dead process is
// named.
TEST_F(StoreLockTest, ALockThatNoRunningCopyHoldsIsTakenOverOrRefusedWithTheReason) {
    enum class Names { ThisProcess, ADeadProcess, Nobody };
    enum class Removing { None, LeftEmpty, LeftNamingProcess1, LeftNamingThisProcess, Held };
    const struct {
        const char* name;
        Names names;
        bool heldElsewhere; // its flock, through a descriptor of its own
        bool readOnlyFolder;
        Removing removing;
        StoreLock::Outcome outcome;
    } cases[] = {
        {"naming this process, held by nobody", Names::ThisProcess, false, false, Removing::None,
         StoreLock::Outcome::Taken},
        {"naming this process, held through another descriptor", Names::ThisProcess, true, false,
         Removing::None, StoreLock::Outcome::HeldByAnother},
        {"naming this process, in a read-only folder", Names::ThisProcess, false, true, Removing::None,
         StoreLock::Outcome::Unremovable},
        {"naming a dead process, in a read-only folder", Names::ADeadProcess, false, true, Removing::None,
         StoreLock::Outcome::Unremovable},
        {"naming nobody, a minute old, in a read-only folder", Names::Nobody, false, true, Removing::None,
         StoreLock::Outcome::Unremovable},
        {"naming a dead process, an empty removal lock left", Names::ADeadProcess, false, false,
         Removing::LeftEmpty, StoreLock::Outcome::Taken},
        {"naming this process, a removal lock naming process 1 left", Names::ThisProcess, false, false,
         Removing::LeftNamingProcess1, StoreLock::Outcome::Taken},
        {"naming a dead process, a removal lock naming this process left", Names::ADeadProcess, false, false,
         Removing::LeftNamingThisProcess, StoreLock::Outcome::Taken},
        {"naming nobody, a minute old, an empty removal lock left", Names::Nobody, false, false,
         Removing::LeftEmpty, StoreLock::Outcome::Taken},
        {"naming a dead process, its removal held by a running copy", Names::ADeadProcess, false, false,
         Removing::Held, StoreLock::Outcome::HeldByAnother},
    };
    const QByteArray thisProcesss = thisProcesssLock();
    const QByteArray deadProcesss = aDeadProcesssLock();
    const QByteArray process1s = "1\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const QByteArray folderName = QFile::encodeName(folder());
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    for (const auto& c : cases) {
        const QByteArray content = c.names == Names::ThisProcess    ? thisProcesss
                                   : c.names == Names::ADeadProcess ? deadProcesss
                                                                    : QByteArray();
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), content));
        if (c.removing != Removing::None) {
            ASSERT_NO_FATAL_FAILURE(
                writeFile(removalLock, c.removing == Removing::LeftNamingProcess1      ? process1s
                                       : c.removing == Removing::LeftNamingThisProcess ? thisProcesss
                                                                                       : QByteArray()));
        }
        ASSERT_TRUE(setLastChanged(lockPath(), QDateTime::currentDateTimeUtc().addSecs(-60))) << c.name;
        QFile held(c.removing == Removing::Held ? removalLock : lockPath());
        if (c.heldElsewhere || c.removing == Removing::Held) {
            ASSERT_NO_FATAL_FAILURE(holdFlockOf(held));
        }
        if (c.readOnlyFolder) {
            ASSERT_EQ(::chmod(folderName.constData(), 0555), 0) << c.name;
        }

        StoreLock lock(lockPath());
        const StoreLock::Outcome outcome =
            c.readOnlyFolder ? takeWithoutOverridingPermissions(lock) : lock.take();
        ASSERT_EQ(::chmod(folderName.constData(), 0755), 0) << c.name;
        held.close();
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(QFileInfo::exists(removalLock), c.removing == Removing::Held) << c.name;
        QFile::remove(removalLock);
        if (c.outcome == StoreLock::Outcome::Taken) {
            lock.release();
            EXPECT_FALSE(QFileInfo::exists(lockPath())) << c.name;
            continue;
        }
        if (c.outcome == StoreLock::Outcome::HeldByAnother) {
            EXPECT_EQ(lock.holderPid(), c.heldElsewhere ? QCoreApplication::applicationPid() : 0) << c.name;
        }
        if (c.outcome == StoreLock::Outcome::Unremovable) {
            EXPECT_EQ(lock.failureReason(), QString::fromLocal8Bit(std::strerror(EACCES))) << c.name;
            EXPECT_EQ(lock.blockingFile(), removalLock) << c.name << ": no removal lock can be made there";
        }
        EXPECT_EQ(contentsOf(lockPath()), content) << c.name;
    }
}

namespace {

// Processes of the test's own making that a lock may name: one that runs (the test program, so its
// program is theirs), one that has ended but is not reaped (a zombie), one that has ended.
class ProcessesNamed {
public:
    ProcessesNamed() {
        running = startedTestProgram(WaitUntilKilledArgument);
        zombie = startedTestProgram(EndAtOnceArgument);
        dead = anEndedProcess();
        // A zombie's state shows once it has exited.
        siginfo_t exited{};
        ::waitid(P_PID, id_t(zombie), &exited, WEXITED | WNOWAIT);
    }
    ~ProcessesNamed() {
        ::kill(running, SIGKILL);
        ::waitpid(running, nullptr, 0);
        ::waitpid(zombie, nullptr, 0);
    }
    ProcessesNamed(const ProcessesNamed&) = delete;
    ProcessesNamed& operator=(const ProcessesNamed&) = delete;

    pid_t running = 0;
    pid_t zombie = 0;
    pid_t dead = 0;
};

QByteArray linkTargetOf(const char* link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// A lock as a copy writes it on a machine: its host name, machine and boot.
QByteArray lockWrittenOn(const QByteArray& host, const QByteArray& machine, const QByteArray& boot,
                         qint64 pid, const QByteArray& program, const QByteArray& pidNamespace) {
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' + boot + '\n' +
           pidNamespace + '\n';
}

// A lock of this host and machine, as a copy writes it.
QByteArray lockNaming(qint64 pid, const QByteArray& program, const QByteArray& boot,
                      const QByteArray& pidNamespace) {
    return lockWrittenOn(QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(), boot, pid,
                         program, pidNamespace);
}

// The line a copy that holds its lock without flock adds, with its reason.
const QByteArray WithoutFlock = "no-flock " + QByteArray::number(ENOLCK) + '\n';

// As older copies (QLockFile) write it: no PID namespace, and before that no machine or boot.
QByteArray olderLockNaming(qint64 pid, const QByteArray& boot = {}) {
    QByteArray lock =
        QByteArray::number(pid) + "\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    if (!boot.isEmpty())
        lock += QSysInfo::machineUniqueId() + '\n' + boot + '\n';
    return lock;
}

const QByteArray EarlierBoot = "00000000-0000-4000-8000-000000000001";
const QByteArray AnotherMachine = "0123456789abcdef0123456789abcdef";
// A container's own host name, on this very kernel.
const QByteArray AnotherHostName = "container-host";
// No namespace has this number: a copy in a container or sandbox wrote it.
const QByteArray AnotherPidNamespace = "pid:[1]";

} // namespace

// A lock is judged by what holds it. Where the file system gives flock, a running copy holds its
// lock file's, so a lock whose flock is free is a dead copy's whatever its number names now: a
// process that is no copy, one of an earlier boot, a zombie, process 1 of another PID namespace. A
// refusal names the number only where it means the holder here. Without flock, a lock is a dead
// copy's only where that is certain: written in an earlier boot, or naming a process of this very
// namespace that has ended or runs another program; any other is refused as unverifiable. A copy
// that held its lock without flock said so: its free flock tells nothing then. A lock belongs to the
// machine its boot and machine lines name, whatever host name it gives: another machine's numbers
// mean nothing here.
TEST_F(StoreLockTest, ALockIsJudgedByWhatHoldsIt) {
    const ProcessesNamed processes;
    const QByteArray thisProgram = linkTargetOf("/proc/self/exe").split('/').last();
    const QByteArray thisBoot = QSysInfo::bootUniqueId();
    const QByteArray here = linkTargetOf("/proc/self/ns/pid");
    const qint64 self = QCoreApplication::applicationPid();
    ASSERT_FALSE(here.isEmpty());
    enum class Named { Nobody, TheRunningProcess, ThisProcess };
    const struct {
        const char* name;
        QByteArray content;
        int flockFailure;
        bool heldHere; // its flock, through a descriptor of the test's
        StoreLock::Outcome outcome;
        Named named;
        bool inAnotherNamespace;
    } cases[] = {
        {"a running process that is no copy", lockNaming(processes.running, thisProgram, thisBoot, here), 0,
         false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"a running process, an earlier boot", lockNaming(processes.running, thisProgram, EarlierBoot, here),
         0, false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"a zombie", lockNaming(processes.zombie, thisProgram, thisBoot, here), 0, false,
         StoreLock::Outcome::Taken, Named::Nobody, false},
        {"process 1 of another namespace", lockNaming(1, thisProgram, thisBoot, AnotherPidNamespace), 0,
         false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"process 1 of another namespace, held", lockNaming(1, thisProgram, thisBoot, AnotherPidNamespace), 0,
         true, StoreLock::Outcome::HeldByAnother, Named::Nobody, true},
        {"a running process, held by another", lockNaming(processes.running, thisProgram, thisBoot, here), 0,
         true, StoreLock::Outcome::HeldByAnother, Named::Nobody, false},
        {"this process, held", lockNaming(self, thisProgram, thisBoot, here), 0, true,
         StoreLock::Outcome::HeldByAnother, Named::ThisProcess, false},
        {"an older copy's, held", olderLockNaming(processes.running), 0, true,
         StoreLock::Outcome::HeldByAnother, Named::Nobody, false},
        {"without flock: a running process of another program",
         lockNaming(processes.running, "quorvantell", thisBoot, here), ENOLCK, false,
         StoreLock::Outcome::Taken, Named::Nobody, false},
        {"without flock: a running process of this program",
         lockNaming(processes.running, thisProgram, thisBoot, here), ENOLCK, false,
         StoreLock::Outcome::HeldByAnother, Named::TheRunningProcess, false},
        {"without flock: a running process, an earlier boot",
         lockNaming(processes.running, thisProgram, EarlierBoot, here), ENOLCK, false,
         StoreLock::Outcome::Taken, Named::Nobody, false},
        {"without flock: a zombie", lockNaming(processes.zombie, thisProgram, thisBoot, here), EOPNOTSUPP,
         false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"without flock: this process's number, not held here", lockNaming(self, thisProgram, thisBoot, here),
         ENOLCK, false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"without flock: process 1 of another namespace",
         lockNaming(1, thisProgram, thisBoot, AnotherPidNamespace), ENOLCK, false,
         StoreLock::Outcome::Unverifiable, Named::Nobody, false},
        {"without flock: an older copy's naming a dead process", olderLockNaming(processes.dead), ENOLCK,
         false, StoreLock::Outcome::Unverifiable, Named::Nobody, false},
        {"without flock: an older copy's of an earlier boot", olderLockNaming(processes.running, EarlierBoot),
         ENOLCK, false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"held without flock: a running process of this program",
         lockNaming(processes.running, thisProgram, thisBoot, here) + WithoutFlock, 0, false,
         StoreLock::Outcome::HeldByAnother, Named::TheRunningProcess, false},
        {"held without flock: process 1 of another namespace",
         lockNaming(1, thisProgram, thisBoot, AnotherPidNamespace) + WithoutFlock, 0, false,
         StoreLock::Outcome::Unverifiable, Named::Nobody, false},
        {"held without flock: a zombie",
         lockNaming(processes.zombie, thisProgram, thisBoot, here) + WithoutFlock, 0, false,
         StoreLock::Outcome::Taken, Named::Nobody, false},
        {"held without flock, its flock held all the same",
         lockNaming(processes.running, thisProgram, thisBoot, here) + WithoutFlock, 0, true,
         StoreLock::Outcome::HeldByAnother, Named::Nobody, false},
        {"this boot, another host name",
         lockWrittenOn(AnotherHostName, QSysInfo::machineUniqueId(), thisBoot, 1, thisProgram,
                       AnotherPidNamespace),
         0, false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"this boot, another host name and machine, held",
         lockWrittenOn(AnotherHostName, AnotherMachine, thisBoot, 1, thisProgram, AnotherPidNamespace), 0,
         true, StoreLock::Outcome::HeldByAnother, Named::Nobody, true},
        {"an earlier boot of this machine, another host name",
         lockWrittenOn(AnotherHostName, QSysInfo::machineUniqueId(), EarlierBoot, processes.running,
                       thisProgram, here),
         0, false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"without flock: an earlier boot of this machine, another host name",
         lockWrittenOn(AnotherHostName, QSysInfo::machineUniqueId(), EarlierBoot, processes.running,
                       thisProgram, here),
         ENOLCK, false, StoreLock::Outcome::Taken, Named::Nobody, false},
        {"another machine, this host name",
         lockWrittenOn(QSysInfo::machineHostName().toUtf8(), AnotherMachine, EarlierBoot, processes.dead,
                       thisProgram, here),
         0, false, StoreLock::Outcome::HeldElsewhere, Named::Nobody, false},
        {"another machine, this host name, held",
         lockWrittenOn(QSysInfo::machineHostName().toUtf8(), AnotherMachine, EarlierBoot, processes.dead,
                       thisProgram, here),
         0, true, StoreLock::Outcome::HeldElsewhere, Named::Nobody, false},
        {"without flock: another machine, this host name, a number that runs nothing here",
         lockWrittenOn(QSysInfo::machineHostName().toUtf8(), AnotherMachine, EarlierBoot, processes.dead,
                       thisProgram, here),
         ENOLCK, false, StoreLock::Outcome::Unverifiable, Named::Nobody, false},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), c.content));
        QFile held(lockPath());
        if (c.heldHere) {
            ASSERT_NO_FATAL_FAILURE(holdFlockOf(held));
        }
        StoreLock lock(lockPath());
        EXPECT_EQ(takeWhereFlockFails(lock, c.flockFailure), c.outcome);
        held.close();
        if (c.outcome == StoreLock::Outcome::Taken) {
            lock.release();
            EXPECT_FALSE(QFileInfo::exists(lockPath()));
            continue;
        }
        const qint64 named = c.named == Named::ThisProcess         ? self
                             : c.named == Named::TheRunningProcess ? processes.running
                                                                   : 0;
        EXPECT_EQ(lock.holderPid(), named);
        EXPECT_EQ(lock.holderInAnotherPidNamespace(), c.inAnotherNamespace);
        // Held, or its process runs this program: a running holder is seen.
        EXPECT_EQ(lock.holderSeen(), c.heldHere || c.named == Named::TheRunningProcess);
        EXPECT_EQ(lock.holderHost(), c.outcome == StoreLock::Outcome::HeldElsewhere
                                         ? QString::fromUtf8(c.content.split('\n').value(2))
                                         : QString());
        if (c.outcome == StoreLock::Outcome::Unverifiable) {
            EXPECT_EQ(lock.blockingFile(), lockPath());
            // This file system's reason, or the one its holder wrote.
            EXPECT_EQ(lock.failureReason(),
                      QString::fromLocal8Bit(std::strerror(c.flockFailure != 0 ? c.flockFailure : ENOLCK)));
        }
        EXPECT_EQ(contentsOf(lockPath()), c.content);
    }
}

// The removal lock older copies use (<lock>.rmlock), left by a copy killed while it took a lock
// over, is judged as a lock is: by its flock, or without one by what is certain. One whose holder
// has ended is removed and made anew, never written over in place (two copies would each take it
// so), and removed by the copy that takes the lock; one that cannot be judged is named in the
// refusal as the file to remove.
TEST_F(StoreLockTest, ARemovalLockLeftBehindIsJudgedAsALockIs) {
    const ProcessesNamed processes;
    const QByteArray thisProgram = linkTargetOf("/proc/self/exe").split('/').last();
    const QByteArray thisBoot = QSysInfo::bootUniqueId();
    const QByteArray here = linkTargetOf("/proc/self/ns/pid");
    const QByteArray deadHere = lockNaming(processes.dead, thisProgram, thisBoot, here);
    const QByteArray zombieHere = lockNaming(processes.zombie, thisProgram, thisBoot, here);
    const QByteArray ofAnotherNamespace = lockNaming(1, thisProgram, thisBoot, AnotherPidNamespace);
    const QByteArray runningWithoutFlock =
        lockNaming(processes.running, thisProgram, thisBoot, here) + WithoutFlock;
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    const struct {
        const char* name;
        int flockFailure;
        QByteArray lock; // none: no lock file
        QByteArray removal;
        bool removalHeld;
        StoreLock::Outcome outcome;
        bool removalKept;
    } cases[] = {
        {"without flock: a dead copy's, beside a dead copy's lock", ENOLCK, zombieHere, deadHere, false,
         StoreLock::Outcome::Taken, false},
        {"without flock: another namespace's, beside a dead copy's lock", ENOLCK, zombieHere,
         ofAnotherNamespace, false, StoreLock::Outcome::Unverifiable, true},
        {"without flock: a dead copy's, alone",
         ENOLCK,
         {},
         deadHere,
         false,
         StoreLock::Outcome::Taken,
         false},
        {"without flock: another namespace's, alone",
         ENOLCK,
         {},
         ofAnotherNamespace,
         false,
         StoreLock::Outcome::Taken,
         true},
        {"its flock free, alone", 0, {}, ofAnotherNamespace, false, StoreLock::Outcome::Taken, false},
        {"held, alone", 0, {}, ofAnotherNamespace, true, StoreLock::Outcome::Taken, true},
        {"its flock free, beside a dead copy's lock", 0, zombieHere, ofAnotherNamespace, false,
         StoreLock::Outcome::Taken, false},
        {"held without flock by a running copy, beside a dead copy's lock", 0, zombieHere,
         runningWithoutFlock, false, StoreLock::Outcome::HeldByAnother, true},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.lock.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), c.lock));
        }
        ASSERT_NO_FATAL_FAILURE(writeFile(removalLock, c.removal));
        QFile left(removalLock);
        if (c.removalHeld) {
            ASSERT_NO_FATAL_FAILURE(holdFlockOf(left));
        } else {
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        }
        StoreLock lock(lockPath());
        EXPECT_EQ(takeWhereFlockFails(lock, c.flockFailure), c.outcome);
        EXPECT_EQ(QFileInfo::exists(removalLock), c.removalKept);
        EXPECT_EQ(left.readAll(), c.removal) << "written over";
        left.close();
        if (c.outcome == StoreLock::Outcome::Unverifiable) {
            EXPECT_EQ(lock.blockingFile(), removalLock);
            EXPECT_EQ(contentsOf(lockPath()), c.lock);
        }
        lock.release();
        QFile::remove(lockPath());
        QFile::remove(removalLock);
    }
}

// A copy that holds its lock without flock says so in it: a copy whose flock works finds that flock
// free, and would otherwise take the lock of a running copy over. Its process runs this program, so
// a running holder is seen.
TEST_F(StoreLockTest, ALockHeldWithoutFlockKeepsOutACopyWhoseFlockWorks) {
    StoreLock first(lockPath());
    ASSERT_EQ(takeWhereFlockFails(first, ENOLCK), StoreLock::Outcome::Taken);
    StoreLock second(lockPath());
    EXPECT_EQ(second.take(), StoreLock::Outcome::HeldByAnother);
    EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());
    EXPECT_TRUE(second.holderSeen());
    first.release();
    EXPECT_EQ(second.take(), StoreLock::Outcome::Taken);
}

// The warning for a lock held without flock names it as the user knows it, not through the folder
// held open.
TEST_F(StoreLockTest, TheWarningForALockHeldWithoutFlockNamesItAsTheUserKnowsIt) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const HeldFolder held(QFile::encodeName(folder()));
    ASSERT_FALSE(held.pathThrough().isEmpty());
    const CaughtWarnings warnings;
    StoreLock lock(held.pathThrough() + QStringLiteral("/Quorvantell.storedata.lock"));
    EXPECT_EQ(takeWhereFlockFails(lock, ENOLCK), StoreLock::Outcome::Taken);
    ASSERT_EQ(warnings.texts().size(), 1);
    EXPECT_TRUE(warnings.texts()[0].contains(QDir(folder()).canonicalPath() +
                                             QStringLiteral("/Quorvantell.storedata.lock ")))
        << warnings.texts()[0].toStdString();
}

// Another account's files (a copy run with sudo, another user sharing the folder) are judged where
// they can be read, a removal lock this copy may only read included. A lock that cannot be read is
// refused as unreadable, unless its flock, which /proc/locks shows without reading it, is held. A
// dead copy's lock is removed only under a removal lock: where none can be had (one that cannot be
// read, is no file, or cannot be removed), it is left in place and the removal lock is named.
TEST_F(StoreLockTest, WhatAnotherAccountLeftIsJudgedWhereItCanBeReadAndNamedWhereNot) {
    constexpr uid_t Another = 65534;
    enum class Removal { None, Anothers, AnothersUnreadable, Folder };
    const struct {
        const char* name;
        bool lockOfAnother; // unreadable; else this account's, a dead copy's
        bool lockHeld;
        Removal removal; // left by a dead copy
        bool inAnothersStickyFolder;
        StoreLock::Outcome outcome;
        QString reason;
    } cases[] = {
        {"another account's lock", true, false, Removal::None, false, StoreLock::Outcome::Unreadable,
         QString::fromLocal8Bit(std::strerror(EACCES))},
        {"another account's lock, its flock held",
         true,
         true,
         Removal::None,
         false,
         StoreLock::Outcome::HeldByAnother,
         {}},
        {"another account's removal lock",
         false,
         false,
         Removal::Anothers,
         false,
         StoreLock::Outcome::Taken,
         {}},
        {"another account's unreadable removal lock", false, false, Removal::AnothersUnreadable, false,
         StoreLock::Outcome::Unremovable, QString::fromLocal8Bit(std::strerror(EACCES))},
        {"a folder at the removal lock", false, false, Removal::Folder, false,
         StoreLock::Outcome::Unremovable, QStringLiteral("it is a folder, not a regular file")},
        {"another account's removal lock in its sticky folder", false, false, Removal::Anothers, true,
         StoreLock::Outcome::Unremovable, QString::fromLocal8Bit(std::strerror(EPERM))},
    };
    const QByteArray dead = aDeadProcesssLock();
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    const QByteArray folderName = QFile::encodeName(folder());
    ASSERT_TRUE(QDir().mkpath(folder()));
    const auto write = [](const QString& path, const QByteArray& bytes, uid_t owner, mode_t mode) {
        ASSERT_NO_FATAL_FAILURE(writeFile(path, bytes));
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chown(name.constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(lockPath(), dead, c.lockOfAnother ? Another : 0, c.lockOfAnother ? 0600 : 0644);
        if (c.removal == Removal::Folder)
            ASSERT_TRUE(QDir().mkpath(removalLock));
        else if (c.removal != Removal::None)
            write(removalLock, dead, Another, c.removal == Removal::AnothersUnreadable ? 0600 : 0644);
        if (c.inAnothersStickyFolder) {
            ASSERT_EQ(::chown(folderName.constData(), Another, Another), 0);
            ASSERT_EQ(::chmod(folderName.constData(), 01777), 0);
        }
        QFile held(lockPath());
        if (c.lockHeld) {
            ASSERT_NO_FATAL_FAILURE(holdFlockOf(held));
        }

        StoreLock lock(lockPath());
        EXPECT_EQ(takeWithoutOverridingPermissions(lock), c.outcome);
        held.close();
        ASSERT_EQ(::chown(folderName.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(folderName.constData(), 0755), 0);
        EXPECT_EQ(lock.failureReason(), c.reason);
        EXPECT_EQ(lock.blockingFile(),
                  c.outcome == StoreLock::Outcome::Unremovable ? removalLock : lockPath());
        EXPECT_EQ(lock.holderSeen(), c.lockHeld);
        EXPECT_EQ(lock.holderPid(), c.lockHeld ? QCoreApplication::applicationPid() : 0);
        EXPECT_EQ(QFileInfo::exists(removalLock),
                  c.removal != Removal::None && c.outcome != StoreLock::Outcome::Taken);
        if (c.outcome == StoreLock::Outcome::Taken) {
            lock.release();
            EXPECT_FALSE(QFileInfo::exists(lockPath()));
        } else {
            EXPECT_EQ(contentsOf(lockPath()), dead) << "the dead lock was not left in place";
        }
        QFile::remove(lockPath());
        if (QFileInfo(removalLock).isDir())
            ASSERT_TRUE(QDir(removalLock).removeRecursively());
        else
            QFile::remove(removalLock);
    }
}

// A change to the system calls, made for one case of a table.
using SystemFault = std::function<void(ReplacedSystemCalls&)>;

// Whether the file open at fd is one whose name ends so.
bool isOpenOn(int fd, const char* ending) {
    return linkTargetOf(("/proc/self/fd/" + QByteArray::number(fd)).constData()).endsWith(ending);
}

// flock fails for the files whose names end so with error, for the operation (LOCK_SH or LOCK_EX;
// 0: either), on the first `times` calls.
SystemFault flockFailingOn(const char* ending, int operation, int error, int times = INT_MAX) {
    return [=](ReplacedSystemCalls& calls) {
        const auto failed = std::make_shared<int>(0);
        calls->flock = [=, system = calls.earlier().flock](int fd, int called) {
            const bool named = isOpenOn(fd, ending) && (operation == 0 || (called & ~LOCK_NB) == operation);
            if (!named || (*failed)++ >= times)
                return system(fd, called);
            errno = error;
            return -1;
        };
    };
}

// Writing the lines of a file just made whose name ends so fails with error, or, cut short, writes
// half of them (a full disk).
SystemFault writeFailingOn(const char* ending, int error, bool cutShort = false) {
    return [=](ReplacedSystemCalls& calls) {
        calls->pwrite = [=, system = calls.earlier().pwrite](int fd, const void* from, size_t length,
                                                             off_t offset) -> ssize_t {
            if (!isOpenOn(fd, ending))
                return system(fd, from, length, offset);
            if (cutShort)
                return system(fd, from, length / 2, offset);
            errno = error;
            return -1;
        };
    };
}

// Only a held flock means a holder, and only what means no flock here (ENOLCK, EOPNOTSUPP) means
// none: a call a signal interrupted is made again, and any other failure is refused with the
// system's reason, never taken for a copy judging the lock or holding it. A file this copy made and
// cannot hold (its flock or the write of its lines failing, or cut short) is removed, and a dead
// lock is left in place where no removal lock can be had.
TEST_F(StoreLockTest, AFailingFlockOrWriteIsRefusedWithItsReasonAndLeavesNothing) {
    const struct {
        const char* name;
        bool deadLock;
        bool deadRemovalLock;
        SystemFault fault;
        StoreLock::Outcome outcome;
        bool blockedByRemovalLock;
        int reason;
    } cases[] = {
        {"EINTR once on the lock made", false, false, flockFailingOn(".lock", LOCK_EX, EINTR, 1),
         StoreLock::Outcome::Taken, false, 0},
        {"EINTR on every try on the lock made", false, false, flockFailingOn(".lock", LOCK_EX, EINTR),
         StoreLock::Outcome::Unavailable, false, EINTR},
        {"EIO on the lock made", false, false, flockFailingOn(".lock", LOCK_EX, EIO),
         StoreLock::Outcome::Unavailable, false, EIO},
        {"EINTR once judging a dead copy's lock", true, false, flockFailingOn(".lock", LOCK_SH, EINTR, 1),
         StoreLock::Outcome::Taken, false, 0},
        {"EIO judging a dead copy's lock", true, false, flockFailingOn(".lock", LOCK_SH, EIO),
         StoreLock::Outcome::Unverifiable, false, EIO},
        {"EIO judging a removal lock left", true, true, flockFailingOn(".rmlock", 0, EIO),
         StoreLock::Outcome::Unverifiable, true, EIO},
        {"EIO on the removal lock made", true, false, flockFailingOn(".rmlock", 0, EIO),
         StoreLock::Outcome::Unremovable, true, EIO},
        {"a write failing on the lock made", false, false, writeFailingOn(".lock", EIO),
         StoreLock::Outcome::Unavailable, false, EIO},
        {"a write cut short on the lock made", false, false, writeFailingOn(".lock", 0, true),
         StoreLock::Outcome::Unavailable, false, ENOSPC},
        {"a write failing on the removal lock made", true, false, writeFailingOn(".rmlock", EIO),
         StoreLock::Outcome::Unremovable, true, EIO},
    };
    const QByteArray dead = aDeadProcesssLock();
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [path, left] :
             {std::pair{lockPath(), c.deadLock}, {removalLock, c.deadRemovalLock}}) {
            if (left) {
                ASSERT_NO_FATAL_FAILURE(writeFile(path, dead));
            }
        }
        StoreLock lock(lockPath());
        {
            ReplacedSystemCalls calls;
            c.fault(calls);
            EXPECT_EQ(lock.take(), c.outcome);
        }
        if (c.outcome == StoreLock::Outcome::Taken) {
            lock.release();
            EXPECT_FALSE(QFileInfo::exists(lockPath()));
        } else {
            EXPECT_EQ(lock.failureReason(), QString::fromLocal8Bit(std::strerror(c.reason)));
            EXPECT_EQ(lock.blockingFile(), c.blockedByRemovalLock ? removalLock : lockPath());
            EXPECT_EQ(QFileInfo::exists(lockPath()), c.deadLock)
                << "what was made is left, or the dead lock is not";
        }
        EXPECT_EQ(QFileInfo::exists(removalLock), c.deadRemovalLock);
        QFile::remove(lockPath());
        QFile::remove(removalLock);
    }
}

// A copy without flock makes its lock empty and names itself in it a moment later: a copy whose
// flock works, finding it empty and its flock free, reads it again under the removal lock and
// keeps it once it says it is held without flock.
TEST_F(StoreLockTest, ALockNamedWithoutFlockWhileItIsJudgedIsKept) {
    const ProcessesNamed processes;
    const QByteArray named = lockNaming(processes.running, linkTargetOf("/proc/self/exe").split('/').last(),
                                        QSysInfo::bootUniqueId(), linkTargetOf("/proc/self/ns/pid")) +
                             WithoutFlock;
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        QFile made(lockPath());
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    ReplacedSystemCalls calls;
    // Its maker names itself while the judging copy takes the removal lock.
    calls->flock = [&, system = calls.earlier().flock](int fd, int operation) {
        if (isOpenOn(fd, ".rmlock")) {
            QFile file(lockPath());
            if (file.size() == 0 && file.open(QIODevice::WriteOnly))
                file.write(named);
        }
        return system(fd, operation);
    };
    StoreLock lock(lockPath());
    EXPECT_EQ(lock.take(), StoreLock::Outcome::HeldByAnother);
    EXPECT_EQ(lock.holderPid(), processes.running);
    EXPECT_EQ(contentsOf(lockPath()), named);
}

namespace {

// Every status the calls give answers one inode number, as sshfs gives a file made at a name
// through another mount the number of the file held here.
void givingOneInodeNumber(ReplacedSystemCalls& calls) {
    calls->fstat = [system = calls.earlier().fstat](int fd, struct stat* status) {
        const int result = system(fd, status);
        status->st_ino = 1;
        return result;
    };
    calls->fstatat = [system = calls.earlier().fstatat](int folder, const char* path, struct stat* status,
                                                        int flags) {
        const int result = system(folder, path, status, flags);
        status->st_ino = 1;
        return result;
    };
}

} // namespace

// A copy in another PID namespace, or through another mount of the folder, may take the lock over
// the moment this one lets it go, and make its own lock file at the path: releasing, this copy
// removes only the file it holds, known by what it holds, whatever numbers the file system gives.
TEST_F(StoreLockTest, ReleasingRemovesOnlyTheLockFileHeld) {
    const QByteArray anothers = "1\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const auto renamedOverIt = [&](const QString& another) {
        const QByteArray lock = QFile::encodeName(lockPath());
        return ::rename(QFile::encodeName(another).constData(), lock.constData()) == 0;
    };
    const auto removedAndAnotherMade = [&](const QString& another) {
        return QFile::remove(lockPath()) && QFile::rename(another, lockPath());
    };
    const struct {
        const char* name;
        std::function<bool(const QString& anotherFile)> replace;
        bool oneInodeNumber;
    } cases[] = {
        {"another file renamed over it", renamedOverIt, false},
        {"removed, and another made there", removedAndAnotherMade, false},
        {"another file with its inode number renamed over it", renamedOverIt, true},
        {"removed, and another made there with its inode number", removedAndAnotherMade, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplacedSystemCalls calls;
        if (c.oneInodeNumber)
            givingOneInodeNumber(calls);
        StoreLock lock(lockPath());
        ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken);
        const QString another = folder() + QStringLiteral("/another");
        {
            QFile file(another);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(anothers);
        }
        ASSERT_TRUE(c.replace(another));
        lock.release();
        EXPECT_EQ(contentsOf(lockPath()), anothers);
        QFile::remove(lockPath());
    }
}

// Without flock only the lock files this process holds tell a lock naming this very process from a
// killed copy's that had its number (in a PID namespace every copy may start as the same process):
// they are known by what they hold, never by a number another file may share.
TEST_F(StoreLockTest, AKilledCopysLockNamingThisProcessIsNotTakenForOneHeldHere) {
    const QByteArray killed = thisProcesssLock();
    ReplacedSystemCalls calls;
    givingOneInodeNumber(calls);
    StoreLock heldHere(dir.filePath(QStringLiteral("another.storedata.lock")));
    ASSERT_EQ(heldHere.take(), StoreLock::Outcome::Taken);
    ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), killed));
    StoreLock lock(lockPath());
    EXPECT_EQ(takeWhereFlockFails(lock, ENOLCK), StoreLock::Outcome::Taken);
    lock.release();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
}

// A file system that shows what is written only once the file is closed: one reads the lock this
// copy holds open as empty at its name, another (gvfs's WebDAV, through FUSE) shows no file there at
// all until it is closed. The lock is still known as this copy's own: taken, and removed at the
// release.
TEST_F(StoreLockTest, ALockWrittenOnlyAtItsCloseIsStillKnownAsTheCopysOwn) {
    const struct {
        const char* name;
        FileSystemTraits traits;
    } cases[] = {
        {"read empty at its name", {.writtenShown = FileSystemTraits::WrittenShown::EmptyUntilClosed}},
        {"not at its name until closed, through FUSE",
         {.fuse = true, .writtenShown = FileSystemTraits::WrittenShown::AbsentUntilClosed}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const ModelledFileSystem fileSystem(each.traits);
        StoreLock lock(lockPath());
        ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken) << lock.failureReason().toStdString();
        lock.release();
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
    }
}

// SMB removes no file that is open (EBUSY), its holder's own included: a lock is removed all the
// same, so that neither a copy that quit nor one that was killed keeps every later one out, and no
// removal lock is left behind.
TEST_F(StoreLockTest, WhereNoOpenFileCanBeRemovedNoLockKeepsTheNextCopyOut) {
    const QByteArray dead = aDeadProcesssLock();
    const QString removalLock = lockPath() + QStringLiteral(".rmlock");
    ModelledFileSystem smb({.busyWhileOpen = true});
    const auto refused = std::make_shared<int>(0);
    smb.calls().unlinkat = [refused, modelled = smb.calls().unlinkat](int folder, const char* path,
                                                                      int flags) {
        const int result = modelled(folder, path, flags);
        if (result != 0 && errno == EBUSY)
            ++*refused;
        return result;
    };
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"released by the copy that held it",
         [&] {
             StoreLock quitting(lockPath());
             ASSERT_EQ(quitting.take(), StoreLock::Outcome::Taken);
             quitting.release();
             EXPECT_FALSE(QFileInfo::exists(lockPath())) << "left by the copy that quit";
         }},
        {"left by a killed copy", [&] { ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), dead)); }},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.leave());
        StoreLock next(lockPath());
        EXPECT_EQ(next.take(), StoreLock::Outcome::Taken);
        EXPECT_FALSE(QFileInfo::exists(removalLock));
        next.release();
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
        QFile::remove(lockPath());
    }
    EXPECT_GT(*refused, 0) << "nothing open was ever removed: the model was not met";
}

namespace {

// What statfs answers for FUSE, overlayfs, NFS, SMB (SMB2 and the older CIFS), and ext4, a local
// file system; and a statfs that fails.
constexpr long FuseFileSystem = 0x65735546;
constexpr long Overlay = 0x794c7630;
constexpr long Nfs = 0x6969;
constexpr long Smb2 = 0xfe534d42;
constexpr long Cifs = 0xff534d42;
constexpr long LocalFileSystem = 0xEF53;
constexpr long StatfsFails = -1;

// Two ways to one folder whose flocks do not meet: a FUSE view (bindfs, mergerfs) and the folder it
// shows, an overlay and its upper folder, a loopback NFS or SMB mount and the local folder, or two
// mounts of one share, each of the kind given. Calls come through one way at a time: the first way's
// flocks are the system's, the second's meet none of them, and nobody else comes that way, so they
// are always free.
class TwoWaysToOneFolder {
public:
    TwoWaysToOneFolder(long firstKind, long secondKind) : m_kinds{firstKind, secondKind} {
        m_calls->flock = [this, system = m_calls.earlier().flock](int fd, int operation) {
            return m_way == 0 ? system(fd, operation) : 0;
        };
        m_calls->fstatfs = [this, system = m_calls.earlier().fstatfs](int fd, struct statfs* status) {
            if (m_kinds[m_way] == StatfsFails) {
                errno = EIO;
                return -1;
            }
            const int result = system(fd, status);
            status->f_type = m_kinds[m_way];
            return result;
        };
    }
    void comeThroughTheSecond() { m_way = 1; }

private:
    long m_kinds[2];
    std::atomic<int> m_way = 0;
    // Last, so that it ends first: its end waits for the calls still inside, which use the members above.
    ReplacedSystemCalls m_calls;
};

} // namespace

// flock on FUSE is kept on the FUSE inode, on overlayfs apart from its upper folder, on a loopback
// NFS or SMB mount apart from the local folder: a copy coming to the folder another way finds it free
// while a copy holds the lock. That copy is respected all the same, named as a running copy seen,
// whichever way each came, since a holder through anything but a local disk says so in its file;
// flock works there, so no warning is given.
TEST_F(StoreLockTest, OneCopyRunsOnAStoreWhicheverWayToItsFolderEachCame) {
    const struct {
        const char* name;
        long holderCameThrough;
        long laterCameThrough;
    } cases[] = {
        {"the holder through FUSE, a later copy through the folder it shows", FuseFileSystem,
         LocalFileSystem},
        {"the holder through the folder, a later copy through a FUSE view of it", LocalFileSystem,
         FuseFileSystem},
        {"each through a FUSE mount of its own", FuseFileSystem, FuseFileSystem},
        {"the holder through an overlay, a later copy through its upper folder", Overlay, LocalFileSystem},
        {"the holder through the upper folder, a later copy through the overlay", LocalFileSystem, Overlay},
        {"the holder through a loopback NFS mount, a later copy through the folder", Nfs, LocalFileSystem},
        {"the holder through the folder, a later copy through a loopback NFS mount", LocalFileSystem, Nfs},
        {"the holder through the folder, a later copy through a loopback SMB mount", LocalFileSystem, Smb2},
        {"the holder through a loopback CIFS mount, a later copy through the folder", Cifs, LocalFileSystem},
        {"the holder where statfs fails, a later copy through the folder", StatfsFails, LocalFileSystem},
        {"the holder through the folder, a later copy where statfs fails", LocalFileSystem, StatfsFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaughtWarnings warnings;
        TwoWaysToOneFolder ways(c.holderCameThrough, c.laterCameThrough);
        StoreLock holder(lockPath());
        ASSERT_EQ(holder.take(), StoreLock::Outcome::Taken);
        ways.comeThroughTheSecond();
        StoreLock later(lockPath());
        EXPECT_EQ(later.take(), StoreLock::Outcome::HeldByAnother);
        EXPECT_EQ(later.holderPid(), QCoreApplication::applicationPid());
        EXPECT_TRUE(later.holderSeen()) << "told to remove a running copy's lock file";
        holder.release();
        EXPECT_EQ(later.take(), StoreLock::Outcome::Taken) << "kept out once the holder quit";
        later.release();
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
        EXPECT_EQ(warnings.texts(), QStringList());
    }
}

// Where a free flock proves nothing (the judging copy comes through anything but a local disk, or
// where statfs fails, or the holder said it did), a lock is judged by what is certain, as where there
// is no flock: its process of this boot and PID namespace running this program keeps the store, seen
// running, one that has ended or runs another program does not, and one of another namespace cannot
// be checked.
TEST_F(StoreLockTest, WhereAFreeFlockProvesNothingALockIsJudgedByItsProcess) {
    const ProcessesNamed processes;
    const QByteArray thisProgram = linkTargetOf("/proc/self/exe").split('/').last();
    const QByteArray thisBoot = QSysInfo::bootUniqueId();
    const QByteArray here = linkTargetOf("/proc/self/ns/pid");
    const struct {
        const char* name;
        QByteArray content;
        StoreLock::Outcome outcome;
        qint64 named;
    } cases[] = {
        {"a process that has ended", lockNaming(processes.dead, thisProgram, thisBoot, here),
         StoreLock::Outcome::Taken, 0},
        {"a zombie", lockNaming(processes.zombie, thisProgram, thisBoot, here), StoreLock::Outcome::Taken, 0},
        {"a running process of another program", lockNaming(processes.running, "quorvantell", thisBoot, here),
         StoreLock::Outcome::Taken, 0},
        {"a running process of this program, an earlier boot",
         lockNaming(processes.running, thisProgram, EarlierBoot, here), StoreLock::Outcome::Taken, 0},
        {"a running process of this program", lockNaming(processes.running, thisProgram, thisBoot, here),
         StoreLock::Outcome::HeldByAnother, processes.running},
        {"process 1 of another namespace", lockNaming(1, thisProgram, thisBoot, AnotherPidNamespace),
         StoreLock::Outcome::Unverifiable, 0},
    };
    const struct {
        const char* name;
        long judgedThrough;
        QByteArray holderSaid;
    } ways[] = {
        {"judged through FUSE", FuseFileSystem, {}},
        {"judged through an overlay", Overlay, {}},
        {"judged through NFS", Nfs, {}},
        {"judged where statfs fails", StatfsFails, {}},
        {"judged through a local folder, held through a FUSE view of it", LocalFileSystem,
         "flock-this-view-only\n"},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            const QByteArray content = c.content + way.holderSaid;
            ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), content));
            // Only the first way is taken: the folder as this copy reaches it.
            TwoWaysToOneFolder through(way.judgedThrough, way.judgedThrough);
            StoreLock lock(lockPath());
            EXPECT_EQ(lock.take(), c.outcome);
            EXPECT_EQ(lock.holderPid(), c.named);
            EXPECT_EQ(lock.holderSeen(), c.outcome == StoreLock::Outcome::HeldByAnother);
            if (c.outcome == StoreLock::Outcome::Unverifiable) {
                EXPECT_EQ(lock.blockingFile(), lockPath());
                EXPECT_EQ(lock.failureReason(),
                          QStringLiteral(
                              "a file lock on this file system does not reach every way to this folder"));
            }
            lock.release();
            EXPECT_EQ(QFileInfo::exists(lockPath()), c.outcome != StoreLock::Outcome::Taken);
            if (c.outcome != StoreLock::Outcome::Taken) {
                EXPECT_EQ(contentsOf(lockPath()), content);
            }
            QFile::remove(lockPath());
        }
    }
}

// Another account's process does not let this account read its program file (/proc/N/exe), but its
// stat, which names its program cut to 15 bytes, every account may read: where no flock tells, a
// lock naming such a process is judged by that name. One that runs another program has not kept the
// store, whoever owns it; one named as the lock's program runs it.
TEST_F(StoreLockTest, AnotherAccountsProcessIsJudgedByTheNameItsStatGives) {
    const ProcessesNamed processes;
    const QTemporaryDir processFolder;
    const QByteArray process =
        QFile::encodeName(processFolder.path()) + '/' + QByteArray::number(processes.running);
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(process)));
    const struct {
        const char* name;
        QByteArray program; // the lock's program line
        QByteArray stat;    // empty: none can be read either
        StoreLock::Outcome outcome;
    } cases[] = {
        {"another program", "quorvantell", "(bash) S 1", StoreLock::Outcome::Taken},
        {"this program", "quorvantell", "(quorvantell) S 1", StoreLock::Outcome::HeldByAnother},
        {"this program, its name cut to 15 bytes", "quorvantell-nightly", "(quorvantell-nig) S 1",
         StoreLock::Outcome::HeldByAnother},
        {"another program, whose name this program's starts with", "quorvantell-nightly", "(quorvantell) S 1",
         StoreLock::Outcome::Taken},
        {"a name holding a parenthesis and a space", "qv) x", "(qv) x) S 1",
         StoreLock::Outcome::HeldByAnother},
        {"nothing readable: taken to run it", "quorvantell", {}, StoreLock::Outcome::HeldByAnother},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QFile::decodeName(process + "/stat"));
        if (!c.stat.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(writeFile(QFile::decodeName(process + "/stat"),
                                              QByteArray::number(processes.running) + ' ' + c.stat));
        }
        const QByteArray content = lockNaming(processes.running, c.program, QSysInfo::bootUniqueId(),
                                              linkTargetOf("/proc/self/ns/pid"));
        ASSERT_NO_FATAL_FAILURE(writeFile(lockPath(), content));
        TwoWaysToOneFolder through(FuseFileSystem, FuseFileSystem);
        StoreLock lock(lockPath(), QFile::encodeName(processFolder.path()));
        EXPECT_EQ(lock.take(), c.outcome);
        if (c.outcome == StoreLock::Outcome::Taken) {
            lock.release();
            EXPECT_FALSE(QFileInfo::exists(lockPath()));
            continue;
        }
        EXPECT_EQ(lock.holderPid(), processes.running);
        EXPECT_TRUE(lock.holderSeen());
        EXPECT_EQ(contentsOf(lockPath()), content);
    }
}

// A file system may answer an exclusive create that another copy won with something else than
// EEXIST (sshfs: EPERM): where a lock file stands at the name, it is judged as the lock it lost to,
// and its running holder named; where none does, the error is why no lock can be made.
TEST_F(StoreLockTest, ALostCreateIsJudgedAsTheLockItLostTo) {
    const struct {
        const char* name;
        int error;
        bool holderRuns;
        StoreLock::Outcome outcome;
    } cases[] = {
        {"EPERM, a running copy's lock there", EPERM, true, StoreLock::Outcome::HeldByAnother},
        {"EIO, a running copy's lock there", EIO, true, StoreLock::Outcome::HeldByAnother},
        {"EPERM, nothing there", EPERM, false, StoreLock::Outcome::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreLock holder(lockPath());
        if (c.holderRuns) {
            ASSERT_EQ(holder.take(), StoreLock::Outcome::Taken);
        }
        ReplacedSystemCalls calls;
        calls->openat = [&c, system = calls.earlier().openat](int folder, const char* path, int flags,
                                                              mode_t mode) {
            if ((flags & O_EXCL) != 0 && QByteArray(path).endsWith(".storedata.lock")) {
                errno = c.error;
                return -1;
            }
            return system(folder, path, flags, mode);
        };
        StoreLock later(lockPath());
        EXPECT_EQ(later.take(), c.outcome);
        if (c.holderRuns) {
            EXPECT_TRUE(later.holderSeen());
            EXPECT_EQ(later.holderPid(), QCoreApplication::applicationPid());
        } else {
            EXPECT_EQ(later.failureReason(), QString::fromLocal8Bit(std::strerror(c.error)));
        }
    }
}

// smbnetfs made a name with O_CREAT|O_EXCL that another client had made a few milliseconds earlier,
// and both copies held what they took. A copy reads its new lock back once more a moment later, and
// where the other copy's lines have landed at the path meanwhile, steps aside for it: one copy holds
// the lock.
TEST_F(StoreLockTest, WhereAnExclusiveCreateIsNotExclusiveOneCopyHoldsTheLock) {
    TwoWaysToOneFolder ways(FuseFileSystem, FuseFileSystem);
    StoreLock first(lockPath());
    ASSERT_EQ(first.take(), StoreLock::Outcome::Taken);
    const QByteArray firsts = contentsOf(lockPath());
    ways.comeThroughTheSecond();
    ReplacedSystemCalls calls;
    const auto madeAgain = std::make_shared<bool>(false);
    const auto readsSince = std::make_shared<int>(0);
    calls->openat = [madeAgain, system = calls.earlier().openat](int folder, const char* path, int flags,
                                                                 mode_t mode) {
        if ((flags & O_EXCL) != 0 && QByteArray(path).endsWith(".storedata.lock")) {
            *madeAgain = true;
            flags &= ~O_EXCL;
        }
        return system(folder, path, flags, mode);
    };
    // The first copy's lines land at the path right after the later copy first read its own back.
    calls->pread = [&, madeAgain, readsSince, system = calls.earlier().pread](int fd, void* into,
                                                                              size_t length, off_t offset) {
        if (*madeAgain && isOpenOn(fd, ".storedata.lock") && ++*readsSince == 2)
            writeFile(lockPath(), firsts);
        return system(fd, into, length, offset);
    };
    StoreLock later(lockPath());
    EXPECT_EQ(later.take(), StoreLock::Outcome::HeldByAnother);
    EXPECT_TRUE(*madeAgain) << "the model was not met";
    EXPECT_TRUE(later.holderSeen());
    EXPECT_EQ(later.holderPid(), QCoreApplication::applicationPid());
    EXPECT_EQ(contentsOf(lockPath()), firsts);
    later.release();
    EXPECT_EQ(contentsOf(lockPath()), firsts) << "the copy that stepped aside removed the lock";
    first.release();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
}

namespace {

// The descriptors this process holds on files whose names end so.
std::vector<int> descriptorsOn(const char* ending) {
    std::vector<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd"))
                                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (isOpenOn(entry.toInt(), ending))
            found.push_back(entry.toInt());
    }
    return found;
}

} // namespace

// A save asks the lock, by its path, whether it is still this copy's: its own lines there are, even
// where the mount it was held on went away and came back (held again through the path, the dead
// descriptor given up); a lock removed by hand is taken again, or reported missing; another copy's
// lines, or a file that cannot be read, are not.
TEST_F(StoreLockTest, ACheckTellsWhetherTheLockAtItsPathIsStillThisCopys) {
    const QByteArray anothers = "1\nquorvantell\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const auto dead = std::make_shared<std::vector<int>>();
    const struct {
        const char* name;
        std::function<void(ReplacedSystemCalls&)> meanwhile;
        bool mayTakeAgain;
        LockStanding standing;
        int reason; // the system's, for Unreachable
        bool heldAfter;
    } cases[] = {
        {"its own lines", [](ReplacedSystemCalls&) {}, false, LockStanding::Ours, 0, true},
        {"removed by hand, taken again", [&](ReplacedSystemCalls&) { QFile::remove(lockPath()); }, true,
         LockStanding::TakenAgain, 0, true},
        {"removed by hand, not to be taken again", [&](ReplacedSystemCalls&) { QFile::remove(lockPath()); },
         false, LockStanding::Missing, 0, false},
        {"another copy's lines",
         [&](ReplacedSystemCalls&) {
             QFile::remove(lockPath());
             writeFile(lockPath(), anothers);
         },
         true, LockStanding::Another, 0, false},
        {"a file that cannot be read",
         [](ReplacedSystemCalls& calls) {
             calls->pread = [system = calls.earlier().pread](int fd, void* into, size_t length,
                                                             off_t offset) {
                 if (isOpenOn(fd, ".storedata.lock")) {
                     errno = EIO;
                     return ssize_t(-1);
                 }
                 return system(fd, into, length, offset);
             };
         },
         true, LockStanding::Unreachable, EIO, true},
        {"its mount gone and back, its lines in a fresh file at the path",
         [&, dead](ReplacedSystemCalls& calls) {
             *dead = descriptorsOn(".storedata.lock");
             const QByteArray own = contentsOf(lockPath());
             QFile::remove(lockPath());
             writeFile(lockPath(), own);
             calls->fstat = [dead, system = calls.earlier().fstat](int fd, struct stat* status) {
                 if (std::find(dead->begin(), dead->end(), fd) != dead->end()) {
                     errno = ENOTCONN;
                     return -1;
                 }
                 return system(fd, status);
             };
         },
         false, LockStanding::Ours, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreLock lock(lockPath());
        ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken);
        LockCheck checked;
        {
            ReplacedSystemCalls calls;
            c.meanwhile(calls);
            checked = lock.check(c.mayTakeAgain);
        }
        EXPECT_EQ(checked.standing, c.standing);
        EXPECT_EQ(checked.reason,
                  c.reason == 0 ? QString() : QString::fromLocal8Bit(std::strerror(c.reason)));
        EXPECT_EQ(contentsOf(lockPath()) == anothers, c.standing == LockStanding::Another) << "written over";
        // Held: a copy starting now finds its flock held, and its lines at the path.
        StoreLock another(lockPath());
        EXPECT_EQ(another.take() == StoreLock::Outcome::HeldByAnother && another.holderSeen(), c.heldAfter);
        if (!dead->empty()) {
            EXPECT_EQ(descriptorsOn(".storedata.lock (deleted)"), std::vector<int>())
                << "the dead descriptor is kept";
            dead->clear();
        }
        another.release();
        lock.release();
        QFile::remove(lockPath());
    }
}

// The program reaches its lock through the store's folder held open ("/proc/self/fd/N/…"). Where
// that folder's mount went away and came back, the folder held answers nothing for good: a check,
// and the release at quitting, reach the lock by the path the folder had, find this copy's lines
// there and hold, then remove, that very file.
TEST_F(StoreLockTest, ALockReachedThroughAFolderWhoseMountCameBackIsReachedAtItsPlace) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const int held = ::open(QFile::encodeName(folder()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const QString throughHeld =
        QStringLiteral("/proc/self/fd/%1/Quorvantell.storedata.lock").arg(held);
    StoreLock lock(throughHeld);
    ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken);
    {
        // The mount gone: whatever reaches the files through the folder held, or the lock's own
        // descriptor, answers so.
        ReplacedSystemCalls calls;
        const std::vector<int> dead = descriptorsOn(".storedata.lock");
        const QByteArray prefix = QFile::encodeName(throughHeld.section(QLatin1Char('/'), 0, 4));
        calls->openat = [&, system = calls.earlier().openat](int at, const char* path, int flags, mode_t mode) {
            const QByteArray reached(path);
            if (at == held || reached == prefix || reached.startsWith(prefix + '/')) {
                errno = ENOTCONN;
                return -1;
            }
            return system(at, path, flags, mode);
        };
        calls->fstat = [&, system = calls.earlier().fstat](int fd, struct stat* status) {
            if (fd == held || std::find(dead.begin(), dead.end(), fd) != dead.end()) {
                errno = ENOTCONN;
                return -1;
            }
            return system(fd, status);
        };
        const LockCheck checked = lock.check(false);
        EXPECT_EQ(checked.standing, LockStanding::Ours) << checked.reason.toStdString();
        EXPECT_EQ(lock.path().toStdString(), lockPath().toStdString());
        lock.release();
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath())) << "the lock was left at its place";
    ::close(held);
}

// Older copies judge the lock with QLockFile: they read its holder and respect it while it runs.
TEST_F(StoreLockTest, OlderCopiesReadTheLockAsTheirOwnAndRespectIt) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    QLockFile theirs(folder() + QStringLiteral("/theirs.lock"));
    ASSERT_TRUE(theirs.tryLock(0));
    qint64 theirPid = 0;
    QString theirHost;
    QString theirApplication;
    ASSERT_TRUE(theirs.getLockInfo(&theirPid, &theirHost, &theirApplication));

    StoreLock lock(lockPath());
    ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken);
    QLockFile older(lockPath());
    qint64 pid = 0;
    QString host;
    QString application;
    ASSERT_TRUE(older.getLockInfo(&pid, &host, &application));
    EXPECT_EQ(pid, theirPid);
    EXPECT_EQ(host, theirHost);
    EXPECT_EQ(application, theirApplication);
    older.setStaleLockTime(0);
    EXPECT_FALSE(older.tryLock(0));
    EXPECT_EQ(older.error(), QLockFile::LockFailedError);
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
}

TEST_F(StoreLockTest, ALockOfAnotherHostIsRespectedAndNamesTheHost) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/Quorvantell.storedata.lock");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("4242\nquorvantell\nfar-away-host\n");
    }
    ASSERT_TRUE(setLastChanged(path, QDateTime::currentDateTimeUtc().addDays(-30)));
    StoreLock lock(lockPath());
    EXPECT_EQ(lock.take(), StoreLock::Outcome::HeldElsewhere);
    EXPECT_EQ(lock.holderHost(), QStringLiteral("far-away-host"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Nobody's lock file is anything but a regular file: what stands there is named and never removed
// (nor read: a FIFO would wait for a writer).
TEST_F(StoreLockTest, AnythingButARegularFileAtTheLockIsLeftAndNamed) {
    const QString path = folder() + QStringLiteral("/Quorvantell.storedata.lock");
    const struct {
        const char* name;
        std::function<bool()> make;
        QString reason;
    } cases[] = {
        {"folder", [&] { return QDir().mkpath(path); }, QStringLiteral("it is a folder, not a regular file")},
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         QStringLiteral("it is a FIFO, not a regular file")},
        {"link to nothing", [&] { return QFile::link(folder() + QStringLiteral("/nothing"), path); },
         QStringLiteral("it is a symbolic link, not a regular file")},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const auto& c : cases) {
        ASSERT_TRUE(c.make()) << c.name;
        StoreLock lock(lockPath());
        EXPECT_EQ(lock.take(), StoreLock::Outcome::Unavailable) << c.name;
        EXPECT_EQ(lock.failureReason(), c.reason) << c.name;
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo::exists(path)) << c.name;
        ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path)) << c.name;
    }
}

class RunningCopyChannelTest : public StoreLockTest {};

TEST_F(RunningCopyChannelTest, ALaterLaunchAsksTheRunningCopyToShowItself) {
    RunningCopyChannel running(folder());
    ASSERT_TRUE(running.listen());
    QSignalSpy shown(&running, &RunningCopyChannel::showRequested);
    EXPECT_TRUE(RunningCopyChannel(folder()).askToShow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));
}

TEST_F(RunningCopyChannelTest, ASocketLeftByAKilledCopyIsReplaced) {
    RunningCopyChannel running(folder());
    QFile leftOver(running.serverName());
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    ASSERT_TRUE(running.listen());
    QSignalSpy shown(&running, &RunningCopyChannel::showRequested);
    EXPECT_TRUE(RunningCopyChannel(folder()).askToShow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));
}

TEST_F(RunningCopyChannelTest, NoRunningCopyMeansNoAnswerAndNoWait) {
    EXPECT_FALSE(RunningCopyChannel(folder()).askToShow());
}

TEST_F(RunningCopyChannelTest, StoresInOtherFoldersHaveTheirOwnChannel) {
    EXPECT_NE(RunningCopyChannel(folder()).serverName(),
              RunningCopyChannel(dir.filePath("other")).serverName());
}

namespace {

class StoreLocationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        for (const char* folder : {"data/Wembrit-Software.Quorvantell", "shared"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
        for (const char* file : {"shared/Quorvantell.storedata", "shared/Other.storedata"}) {
            QFile made(root + QLatin1Char('/') + QString::fromLatin1(file));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
    }
    StoreLocation locationOf(const QString& folder,
                             const QString& name = QStringLiteral("Quorvantell.storedata")) {
        return StoreLocation::of(root + folder, name);
    }
    void link(const QString& at, const QString& target) const {
        ASSERT_TRUE(QFile::link(target, root + at)) << at.toStdString();
    }

    QTemporaryDir dir;
    QString root;
};

} // namespace

// Every path to one store file meets the one lock beside that file; a link's own lock is named
// only for the copies that locked there.
TEST_F(StoreLocationTest, TheLockGoesBesideTheFileTheStorePathLeadsTo) {
    const QString ownFolder = QStringLiteral("/data/Wembrit-Software.Quorvantell");
    const QString ownStore = ownFolder + QStringLiteral("/Quorvantell.storedata");
    const struct {
        const char* name;
        std::function<void()> make;
        QString folder;
        QString file;
        QString lockPath;
        QString lockBesideLink;
    } cases[] = {
        {"no store yet", [] {}, ownFolder, "Quorvantell.storedata", ownStore + ".lock", ""},
        {"store file is a link", [&] { link(ownStore, root + "/shared/Quorvantell.storedata"); }, ownFolder,
         "Quorvantell.storedata", "/shared/Quorvantell.storedata.lock", ownStore + ".lock"},
        {"store folder is a link", [&] { link("/linked", root + "/shared"); }, "/linked",
         "Quorvantell.storedata", "/shared/Quorvantell.storedata.lock", ""},
        {"link to a missing store", [&] { link("/data/dangling", root + "/drive/store"); }, "/data",
         "dangling", "/data/dangling.lock", ""},
    };
    for (const auto& c : cases) {
        c.make();
        const StoreLocation location = locationOf(c.folder, c.file);
        EXPECT_EQ(shownPath(location.lockPath), root + c.lockPath) << c.name;
        EXPECT_EQ(shownPath(location.lockBesideLink),
                  c.lockBesideLink.isEmpty() ? QString() : root + c.lockBesideLink)
            << c.name;
        EXPECT_EQ(location.unreachableReason, QString()) << c.name;
    }
    // Two stores kept in one shared folder never share a lock.
    EXPECT_NE(shownPath(locationOf("/shared").lockPath),
              shownPath(locationOf("/shared", "Other.storedata").lockPath));
}

// The store's folder is held from the location on, whatever its name: moved aside, or replaced by
// a link to another folder, it is still the one the file and its lock are reached in.
TEST_F(StoreLocationTest, TheFolderHeldIsReachedWhereverItIsMoved) {
    const StoreLocation location = locationOf("/data/Wembrit-Software.Quorvantell");
    ASSERT_EQ(location.unreachableReason, QString());
    ASSERT_TRUE(location.file.startsWith("/proc/self/fd/")) << location.file.toStdString();
    ASSERT_TRUE(QDir(root).rename("data/Wembrit-Software.Quorvantell", "moved"));
    link("/data/Wembrit-Software.Quorvantell", root + "/shared");
    EXPECT_EQ(shownPath(location.file), root + "/moved/Quorvantell.storedata");
    StoreLock lock(location.lockPath);
    ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken);
    EXPECT_TRUE(QFileInfo::exists(root + "/moved/Quorvantell.storedata.lock"));
    EXPECT_FALSE(QFileInfo::exists(root + "/shared/Quorvantell.storedata.lock"));
    lock.release();
    EXPECT_FALSE(QFileInfo::exists(root + "/moved/Quorvantell.storedata.lock"));
}

// A path through the process's descriptors is taken only where it leads to the very folder held:
// where it does not (no /proc mounted, as in a chroot), the store is refused before anything is
// made, since such a path names an ordinary place.
TEST_F(StoreLocationTest, TheHeldPathIsUsedOnlyWhereItLeadsToTheHeldFolder) {
    const HeldFolder held(QFile::encodeName(root + "/shared"));
    ASSERT_TRUE(held.isHeld());
    EXPECT_EQ(held.pathThrough(), QStringLiteral("/proc/self/fd/%1").arg(held.fd()));
    const QString number = QString::number(held.fd());
    ASSERT_TRUE(QDir(root).mkpath("elsewhere/" + number));
    EXPECT_EQ(held.pathThrough(QFile::encodeName(root + "/elsewhere")), QString()) << "another folder";
    ASSERT_TRUE(QDir(root).mkpath("nothing"));
    EXPECT_EQ(held.pathThrough(QFile::encodeName(root + "/nothing")), QString()) << "no such path";
    ASSERT_TRUE(QDir(root).mkpath("linked"));
    link("/linked/" + number, root + "/shared");
    EXPECT_EQ(held.pathThrough(QFile::encodeName(root + "/linked")), root + "/linked/" + number);

    const StoreLocation location = StoreLocation::of(
        root + "/data/new", QStringLiteral("Quorvantell.storedata"), QFile::encodeName(root + "/nothing"));
    EXPECT_EQ(location.unreachableReason,
              QStringLiteral("The store %1/data/new/Quorvantell.storedata is reached through its folder held "
                             "open, and %1/nothing does not show the folders this process holds open (is "
                             "/proc mounted?).")
                  .arg(root));
    EXPECT_FALSE(QFileInfo::exists(root + "/data/new")) << "a folder was made";
}

// Qt names a home or data folder in Latin-1 with replacement characters, and cleans it: its bytes
// come from the variable whose cleaned form decodes to the same, however it is spelled there.
TEST_F(StoreLocationTest, ADataFolderNamedInLatin1IsTakenByItsBytesHoweverItIsSpelled) {
    const QByteArray home = QFile::encodeName(root) + "/h\xff";
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString below = QStringLiteral("/Wembrit-Software.Quorvantell");
    const struct {
        const char* variable;
        QByteArray value;
        QByteArray expected; // empty: refused
    } cases[] = {
        {"HOME", home, home + "/.local/share"},
        {"HOME", home + "/", home + "/.local/share"},
        {"HOME", home + "//", home + "/.local/share"},
        {"HOME", home + "/./", home + "/.local/share"},
        {"XDG_DATA_HOME", home + "/data/", home + "/data"},
        {"XDG_DATA_HOME", home + "/x/../data", home + "/data"},
    };
    for (const auto& c : cases) {
        qunsetenv("XDG_DATA_HOME");
        qputenv(c.variable, c.value);
        const QString asQtNamesIt =
            QDir::cleanPath(QFile::decodeName(c.value) + (qstrcmp(c.variable, "HOME") == 0
                                                              ? QStringLiteral("/.local/share")
                                                              : QString())) +
            below;
        EXPECT_EQ(StoreLocation::folderAsTheSystemNamesIt(asQtNamesIt), c.expected + QFile::encodeName(below))
            << c.variable << "=" << c.value.toStdString();
    }
    // A name with a character Qt could not decode, which no variable gives: never another spelling.
    qputenv("HOME", QFile::encodeName(root));
    const QString unfound = QFile::decodeName(home) + below;
    EXPECT_EQ(StoreLocation::folderAsTheSystemNamesIt(unfound), QByteArray());
    const StoreLocation location = StoreLocation::of(unfound, QStringLiteral("Quorvantell.storedata"));
    EXPECT_TRUE(location.unreachableReason.contains(unfound)) << location.unreachableReason.toStdString();
    qputenv("HOME", savedHome);
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
    struct stat status {};
    EXPECT_NE(::lstat(home.constData(), &status), 0) << "a folder was made";
}

// The places are named as the system reaches them, a relative link from the folder that really
// holds it; a loop is told with the system's reason.
TEST_F(StoreLocationTest, AFolderThatIsALinkToNowhereMakesTheStoreUnreachable) {
    link("/data/gone", root + "/drive/qv");
    link("/linkdata", "shared");
    link("/shared/rel", "../nowhere/qv");
    link("/l1", "l2");
    link("/l2", "l1");
    const QString loop = QString::fromLocal8Bit(std::strerror(ELOOP));
    const struct {
        QString folder;
        QString reason;
    } cases[] = {
        {"/data/gone", "The folder %1/data/gone is a symbolic link to %1/drive/qv, which does not exist (a "
                       "drive or network share that is not mounted would explain it)."},
        {"/data/gone/below", "The folder %1/data/gone is a symbolic link to %1/drive/qv, which does not "
                             "exist (a drive or network share that is not mounted would explain it)."},
        {"/linkdata/rel", "The folder %1/shared/rel is a symbolic link to %1/nowhere/qv, which does not "
                          "exist (a drive or network share that is not mounted would explain it)."},
        {"/l1", "The folder %1/l1 is a symbolic link to %1/l2, which cannot be followed: " + loop + "."},
        {"/data/new/folder", ""}, // a missing folder the path itself names is made
    };
    for (const auto& c : cases)
        EXPECT_EQ(locationOf(c.folder).unreachableReason, c.reason.isEmpty() ? QString() : c.reason.arg(root))
            << c.folder.toStdString();
}

// A folder whose name is not text (Latin-1) is reached through the folder held open, so that the
// lock and the store are made in it and nowhere else; messages name it as well as text can.
TEST_F(StoreLocationTest, AFolderNamedInBytesThatAreNotTextIsHeldOpen) {
    const QByteArray latin = QFile::encodeName(root) + "/r\xe9"
                                                       "el";
    ASSERT_EQ(::mkdir(latin.constData(), 0700), 0);
    ASSERT_EQ(::symlink(latin.constData(), QFile::encodeName(root + "/data/latin").constData()), 0);
    const StoreLocation location = locationOf("/data/latin");
    EXPECT_EQ(location.unreachableReason, QString());
    EXPECT_TRUE(location.file.startsWith("/proc/self/fd/")) << location.file.toStdString();
    EXPECT_EQ(location.lockPath, location.file + ".lock");
    EXPECT_EQ(shownPath(location.file), QFile::decodeName(latin) + "/Quorvantell.storedata");
    EXPECT_NE(location.channelKey, locationOf("/shared").channelKey);
    StoreLock lock(location.lockPath);
    ASSERT_EQ(lock.take(), StoreLock::Outcome::Taken);
    struct stat status {};
    EXPECT_EQ(::stat((latin + "/Quorvantell.storedata.lock").constData(), &status), 0)
        << "the lock is not in the folder the link leads to";
    lock.release();

    // A file name that is not text cannot be carried at all: it is refused.
    const QByteArray latinFile = latin + "/st\xf6"
                                         "re";
    const int made = ::open(latinFile.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    ASSERT_EQ(::symlink(latinFile.constData(), QFile::encodeName(root + "/data/file").constData()), 0);
    EXPECT_TRUE(locationOf("/data", "file").unreachableReason.contains("is not text"));
}
