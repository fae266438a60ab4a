#pragma once

// The built program run as a real process, offscreen, with data, settings, state, runtime and machine
// rescue folders of its own under a temporary root, and optionally the system call shim preloaded.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

inline constexpr int LongWait = 180 * 1000; // a sanitized build reading and writing a large store
// What the program says on standard output when a save fails.
inline constexpr char SaveFailureLine[] = "Could not save";
// What the program says when a save found another program's file at the name and went beside it.
inline constexpr char TheOtherProgramWrote[] =
    "Another program, or another copy of Quorvantell, changed a file";

// Where the players of a store of an earlier layout find their season: in their own rows, or, of a
// layout earlier still, only in the rows of their teams.
enum class PlayerSeasons { Named, FromTheirTeams };

// Player i plays for team i modulo this.
inline constexpr int EarlierLayoutTeamCount = 30;

inline QByteArray earlierLayoutTeamID(int team) {
    return "5C1D7E2A-1111-4222-8333-0000000000" + QByteArray::number(10 + team % EarlierLayoutTeamCount);
}

inline constexpr char EarlierLayoutSeasonID[] = "5C1D7E2A-1111-4222-8333-000000000001";

// The teams a store of that layout holds, as many as its players name.
inline int earlierLayoutTeams(int players, PlayerSeasons seasons) {
    return seasons == PlayerSeasons::FromTheirTeams ? std::min(players, EarlierLayoutTeamCount) : 0;
}

// Players that a store of an earlier layout left inactive: the launch upgrade activates them all
// and saves, so a first launch on this store always has changes to write. Where the players find
// their season only in their teams' rows, it gives each its team's season and saves first: two saves
// in a row.
inline QByteArray inactivePlayersStore(int players, PlayerSeasons seasons = PlayerSeasons::Named) {
    const int teams = earlierLayoutTeams(players, seasons);
    const QByteArray playerSeason = seasons == PlayerSeasons::Named ? QByteArray(EarlierLayoutSeasonID) : "";
    QByteArray bytes = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                       "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n\n"
                       "<database>\n    <databaseInfo>\n        <version>134481920</version>\n"
                       "        <UUID>0A1B2C3D-0000-4000-8000-00000000ABCD</UUID>\n"
                       "        <nextObjectID>" +
                       QByteArray::number(players + teams + 1) +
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
                 "        <attribute name=\"team_id\" type=\"string\">" +
                 earlierLayoutTeamID(i) +
                 "</attribute>\n"
                 "        <attribute name=\"season_id\" type=\"string\">" +
                 playerSeason +
                 "</attribute>\n"
                 "        <attribute name=\"id\" type=\"string\">PLAYER-" +
                 n + "</attribute>\n    </object>\n";
    }
    for (int team = 0; team < teams; ++team) {
        const QByteArray n = QByteArray::number(team);
        bytes += "    <object type=\"TEAM\" id=\"z" + QByteArray::number(players + 1 + team) +
                 "\">\n"
                 "        <attribute name=\"city\" type=\"string\">City" +
                 n +
                 "</attribute>\n"
                 "        <attribute name=\"name\" type=\"string\">Team" +
                 n +
                 "</attribute>\n"
                 "        <attribute name=\"abbr\" type=\"string\">T" +
                 n +
                 "</attribute>\n"
                 "        <attribute name=\"league\" type=\"string\">AL</attribute>\n"
                 "        <attribute name=\"division\" type=\"string\">East</attribute>\n"
                 "        <attribute name=\"id\" type=\"string\">" +
                 earlierLayoutTeamID(team) +
                 "</attribute>\n"
                 "        <attribute name=\"season_id\" type=\"string\">" +
                 EarlierLayoutSeasonID + "</attribute>\n    </object>\n";
    }
    return bytes + "</database>\n";
}

// A display server of the test's own, ended when the test says so.
class DisplayServer {
public:
    // Starts it: false, with the reason, where it cannot run here.
    bool start(const QString& program, const QStringList& arguments, std::string* reason) {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted()) {
            *reason = program.toStdString() + " cannot start: " + m_process.errorString().toStdString();
            return false;
        }
        return true;
    }
    QProcess& process() { return m_process; }
    // An X server of its own (Xvfb), its display name read once it is ready: false, with the reason,
    // where it cannot run here.
    bool startXvfb(std::string* reason) {
        if (!start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                   reason))
            return false;
        QByteArray number;
        const bool ready = QTest::qWaitFor(
            [&] {
                number += m_process.readAllStandardOutput();
                return number.contains('\n') || m_process.state() == QProcess::NotRunning;
            },
            LongWait);
        if (ready && number.contains('\n'))
            m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }
    // ":<number>" once startXvfb has read it.
    QString display() const { return m_display; }
    void end() {
        m_process.kill();
        m_process.waitForFinished();
    }
    ~DisplayServer() {
        if (m_process.state() != QProcess::NotRunning)
            end();
    }

private:
    QProcess m_process;
    QString m_display;
};

class ProgramRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"data", "config", "runtime", "var-tmp"})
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

    QString storeFolder() const { return root.filePath(dataHome + "/Wembrit-Software.Quorvantell"); }
    QString storePath() const { return storeFolder() + QStringLiteral("/Quorvantell.storedata"); }
    QString settingsPath() const { return root.filePath(configHome + "/Wembrit-Software/Quorvantell.conf"); }
    // Where a quit that cannot reach the store's folder saves the whole store.
    QString rescueFolder() const { return root.filePath(stateHome + "/Wembrit-Software.Quorvantell/rescued"); }
    // The folder standing for /var/tmp in the programs started, which hold their machine rescue folder
    // there: the user's real one is never read nor written by a test.
    QString machineBase() const { return root.filePath(QStringLiteral("var-tmp")); }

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

    // The programs started from now on run with the system call shim preloaded, set up so.
    void preloadShim(const QString& setting, const QString& value) {
        shimSettings.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_SHIM_PATH));
        shimSettings.insert(setting, value);
    }

    // The programs started from now on run on `xvfb`, an X server of the test's own, started here: false,
    // with the reason, where it cannot start.
    bool onAnXServerOfItsOwn(DisplayServer& xvfb, std::string* reason) {
        if (!xvfb.startXvfb(reason))
            return false;
        EXPECT_FALSE(xvfb.display().isEmpty()) << "Xvfb named no display";
        shimSettings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        shimSettings.insert(QStringLiteral("DISPLAY"), xvfb.display());
        return true;
    }

    // limitFileBytes > 0: files the program writes may not grow past it, as on a full disk.
    QProcess* start(rlim_t limitFileBytes = 0) {
        QProcess* process = prepare(limitFileBytes);
        process->start();
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }
    QProcess* prepare(rlim_t limitFileBytes = 0) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(dataHome));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(configHome));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath("runtime"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(stateHome));
        environment.insert(QStringLiteral("QUORVANTELL_MACHINE_RESCUE_BASE"), machineBase());
        // A preloaded library comes before the sanitizers' runtime, which they check unless told.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("detect_leaks=0:abort_on_error=1:verify_asan_link_order=0"));
        environment.insert(shimSettings);
        process->setProcessEnvironment(environment);
        if (limitFileBytes > 0)
            process->setChildProcessModifier([limitFileBytes] {
                std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the program
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = limitFileBytes;
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        process->setProgram(QStringLiteral(QV_PROGRAM_PATH));
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    // Starts the program through a launcher (unshare, a shell) given these arguments, the program last.
    QProcess* startThrough(const QString& launcher, const QStringList& arguments) {
        QProcess* process = prepare();
        process->setArguments(QStringList(arguments) << process->program());
        process->setProgram(launcher);
        process->start();
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Why unshare cannot run a command with these arguments here (it needs privileges a container
    // may withhold); empty where it can.
    static std::string unshareRefusal(const QStringList& arguments) {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), arguments);
        if (probe.waitForFinished(LongWait) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return {};
        return "unshare " + arguments.join(QLatin1Char(' ')).toStdString() +
               " failed: " + (probe.readAllStandardError() + probe.errorString().toUtf8()).toStdString();
    }

    // The launch upgrade that activates the players is in the file (its setting is recorded only
    // then), or the program ended. Given `out`, which collects standard output, also once a save
    // failed, as the program says there: the setting would never come.
    bool waitUntilLaunched(QProcess* program, QByteArray* out = nullptr) const {
        return QTest::qWaitFor(
            [&] {
                if (out != nullptr) {
                    program->setReadChannel(QProcess::StandardOutput);
                    *out += program->readAll();
                }
                return readFile(settingsPath()).contains("AddActive") ||
                       program->state() == QProcess::NotRunning ||
                       (out != nullptr && out->contains(SaveFailureLine));
            },
            LongWait);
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

    // Starts the program with its first read of the store held by the shim, the file already open,
    // until letTheReadGoOn; the hold is this start's alone.
    QProcess* startHeldAtTheFirstRead() {
        const QProcessEnvironment settings = shimSettings;
        preloadShim(QStringLiteral("QV_SHIM_STALL_FIRST_READ_OF"),
                    QFileInfo(storePath()).canonicalFilePath());
        preloadShim(QStringLiteral("QV_SHIM_RESUME"), heldReadResume());
        preloadShim(QStringLiteral("QV_SHIM_STALLED"), heldReadMarker());
        QProcess* program = start();
        shimSettings = settings;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(heldReadMarker()) || program->state() == QProcess::NotRunning; },
            LongWait));
        EXPECT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
        return program;
    }
    void letTheReadGoOn() const { QFile(heldReadResume()).open(QIODevice::WriteOnly); }

    // Once its launch upgrade is in the file, every save having worked, the program is told to quit
    // by SIGTERM and must end with status 0. All it said on standard error, from `seen` on.
    QByteArray quitOnceUpgraded(QProcess* program, QByteArray seen = {}) const {
        QByteArray out;
        EXPECT_TRUE(waitUntilLaunched(program, &out));
        EXPECT_FALSE(out.contains(SaveFailureLine)) << out.toStdString();
        endWith(program, SIGTERM);
        seen += program->readAllStandardError();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << seen.toStdString();
        return seen;
    }

    // The names of the files in the store's folder, hidden ones too, by name (the store's own
    // first), one space apart.
    std::string folderFiles() const {
        return QDir(storeFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
            .join(QLatin1Char(' '))
            .toStdString();
    }

    // The program has ended, now or within the wait. waitForFinished alone answers false for a
    // program that ended before it was called (as one refused at once does, while a test waited for
    // what it says).
    static bool hasEnded(QProcess* process, int wait = LongWait) {
        return process->state() == QProcess::NotRunning || process->waitForFinished(wait);
    }

    static void endWith(QProcess* process, int signal) {
        // An ended process has no id: kill(0) would signal the test itself.
        ASSERT_GT(process->processId(), 0) << "the program has already ended";
        ASSERT_EQ(::kill(pid_t(process->processId()), signal), 0);
        ASSERT_TRUE(process->waitForFinished(LongWait));
    }

    QTemporaryDir root;
    // The data and settings folders of the programs started from now on, under the root: another
    // account, say, when changed.
    QString dataHome = QStringLiteral("data");
    QString configHome = QStringLiteral("config");
    QString stateHome = QStringLiteral("state");
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcessEnvironment shimSettings;

private:
    QString heldReadResume() const { return root.filePath(QStringLiteral("read-resume")); }
    QString heldReadMarker() const { return root.filePath(QStringLiteral("read-stalled")); }
};

// The store as the launch upgrade leaves it, whole: every player there and active, each in a season.
inline void expectWholeUpgradedStore(const QByteArray& saved, int players, PlayerSeasons seasons) {
    EXPECT_TRUE(saved.endsWith("</database>\n"));
    EXPECT_EQ(saved.count("<object type=\"PLAYER\""), players);
    EXPECT_EQ(saved.count("<attribute name=\"active\" type=\"int64\">1</attribute>"), players);
    EXPECT_EQ(saved.count(QByteArray("<attribute name=\"season_id\" type=\"string\">") +
                          EarlierLayoutSeasonID + "</attribute>"),
              players + earlierLayoutTeams(players, seasons));
}
