// The built program run as real processes, offscreen, on stores in a temporary folder.
#include "StoreLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int LongWait = 180 * 1000; // a sanitized build reading and writing a large store

// Players that a store of an earlier layout left inactive: the launch upgrade activates them all
// and saves, so a first launch on this store always has changes to write.
QByteArray inactivePlayersStore(int players) {
    QByteArray bytes = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                       "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n\n"
                       "<database>\n    <databaseInfo>\n        <version>134481920</version>\n"
                       "        <UUID>0A1B2C3D-0000-4000-8000-00000000ABCD</UUID>\n"
                       "        <nextObjectID>" +
                       QByteArray::number(players + 1) +
                       "</nextObjectID>\n        <metadata>\n"
                       "            <plist version=\"1.0\">\n                <dict/>\n            </plist>\n"
                       "        </metadata>\n    </databaseInfo>\n";
    bytes.reserve(bytes.size() + qsizetype(players) * 560);
    for (int i = 1; i <= players; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "    <object type=\"PLAYER\" id=\"z" + n +
                 "\">\n"
                 "        <attribute name=\"pitcher\" type=\"int64\">" +
                 QByteArray::number(i % 2) +
                 "</attribute>\n"
                 "        <attribute name=\"active\" type=\"int64\">0</attribute>\n"
                 "        <attribute name=\"first_name\" type=\"string\">First" +
                 n +
                 "</attribute>\n"
                 "        <attribute name=\"last_name\" type=\"string\">Last" +
                 n +
                 "</attribute>\n"
                 "        <attribute name=\"team_id\" type=\"string\">5C1D7E2A-1111-4222-8333-0000000000" +
                 QByteArray::number(10 + i % 30) +
                 "</attribute>\n"
                 "        <attribute name=\"season_id\" type=\"string\">5C1D7E2A-1111-4222-8333-000000000001"
                 "</attribute>\n"
                 "        <attribute name=\"id\" type=\"string\">PLAYER-" +
                 n + "</attribute>\n    </object>\n";
    }
    return bytes + "</database>\n";
}

class ProgramProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"data", "config", "runtime"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(root.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        for (const auto& process : processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
    }

    QString storeFolder() const { return root.filePath("data/Wembrit-Software.Quorvantell"); }
    QString storePath() const { return storeFolder() + QStringLiteral("/Quorvantell.storedata"); }
    QString lockPath() const { return storeFolder() + QLatin1Char('/') + StoreLock::fileName(); }
    QString settingsPath() const { return root.filePath("config/Wembrit-Software/Quorvantell.conf"); }

    void writeStore(const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // limitFileBytes > 0: files the program writes may not grow past it, as on a full disk.
    QProcess* start(rlim_t limitFileBytes = 0) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath("data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath("config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath("runtime"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
        process->setProcessEnvironment(environment);
        if (limitFileBytes > 0)
            process->setChildProcessModifier([limitFileBytes] {
                std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the program
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = limitFileBytes;
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        process->start(QStringLiteral(QV_PROGRAM_PATH), QStringList());
        EXPECT_TRUE(process->waitForStarted());
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    // The process that holds the store's lock, 0 when none has written one.
    qint64 lockHolder() const { return readFile(lockPath()).split('\n').value(0).toLongLong(); }

    // A save is being written: the program has a file open in the store's folder that is
    // neither the store nor its lock.
    bool isSaving(const QProcess& process) const {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
            const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
            if (target.startsWith(storeFolder() + QLatin1Char('/')) && target != storePath() &&
                target != lockPath())
                return true;
        }
        return false;
    }

    static bool waitForOutput(QProcess* process, QProcess::ProcessChannel channel, const QByteArray& text,
                              QByteArray* seen) {
        return QTest::qWaitFor(
                   [&] {
                       process->setReadChannel(channel);
                       *seen += process->readAll();
                       return seen->contains(text) || process->state() == QProcess::NotRunning;
                   },
                   LongWait) &&
               seen->contains(text);
    }

    static void endWith(QProcess* process, int signal) {
        ASSERT_EQ(::kill(pid_t(process->processId()), signal), 0);
        ASSERT_TRUE(process->waitForFinished(LongWait));
    }

    QTemporaryDir root;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(ProgramProcess, ASecondCopyOnTheSameStoreShowsTheFirstAndLeavesWithoutWriting) {
    writeStore(inactivePlayersStore(20));
    QProcess* first = start();
    // The first copy has finished launching once the upgrades have recorded their last setting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(settingsPath()).contains("ListFormat"); }, LongWait));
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
    const QString expected = QStringLiteral("The store %1 is in use by another running copy of Quorvantell "
                                            "(process %2).")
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

// A signal ends the program as closing the window does. Once the store is open, the launch
// upgrade's changes, pending or being written when it comes, are all in the file. While the store
// still opens (on its own thread, the window already shown) nothing has changed yet: the program
// waits for the reading, drops it and leaves the file as it was.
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
    QProcess* program = start();
    QByteArray errors;
    ASSERT_TRUE(waitForOutput(program, QProcess::StandardError, "Failed to initialize", &errors));
    endWith(program, SIGTERM);
    errors += program->readAllStandardError();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_TRUE(
        errors.contains(storePath().toUtf8() + " The file is not a store this program can open. Reason: "))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("(line 3, offset ")) << errors.toStdString();
    EXPECT_EQ(readFile(storePath()), QByteArray("<?xml version=\"1.0\"?>\n<database>\n<databaseInfo>"));
}
