// The built program ended in the middle of its work (killed, or its save failing) and launched
// again on what it left: a launch upgrade's flag is in the settings only once the store file holds
// its work, and the page shown is there even when nothing ended the program the orderly way. Launched
// again after its store file went missing from a folder that holds other files, or was cut short
// beside a file a save put there, it says so.
#include "ManagedObjectContext.h"
#include "StoreLock.h"
#include "StoreStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <utility>

namespace {

constexpr int LongWait = 180 * 1000; // a sanitized build reading and writing a large store

class ProgramRelaunch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("config/Wembrit-Software"))));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("runtime"))));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("var-tmp"))));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished();
        }
    }

    QString storeFolder() const { return root.filePath(QStringLiteral("data/Wembrit-Software.Quorvantell")); }
    QString storePath() const { return storeFolder() + QStringLiteral("/Quorvantell.storedata"); }
    QString settingsPath() const {
        return root.filePath(QStringLiteral("config/Wembrit-Software/Quorvantell.conf"));
    }
    QByteArray settings() const { return contentsOf(settingsPath()); }

    static QByteArray contentsOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A store of an earlier layout: every player inactive, so the launch upgrade activates them all
    // and saves.
    void writeInactivePlayers(int players) const {
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), storePath(), &error);
        ASSERT_NE(context, nullptr) << error.description.toStdString();
        for (int i = 0; i < players; ++i) {
            const ManagedObjectPtr player = context->insertNewObject(QStringLiteral("Player"));
            player->setValue(QStringLiteral("id"), QStringLiteral("PLAYER-%1").arg(i));
            player->setValue(QStringLiteral("last_name"), QStringLiteral("Last%1").arg(i));
            player->setValue(QStringLiteral("season_id"), QStringLiteral("S1"));
            player->setValue(QStringLiteral("active"), 0);
        }
        ASSERT_TRUE(context->save(&error)) << error.description.toStdString();
    }

    // The players of the store file by their "active" value.
    std::map<qint64, int> playersByActive() const {
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), storePath(), &error);
        std::map<qint64, int> counts;
        if (context == nullptr)
            return counts;
        for (const ManagedObjectPtr& player : context->fetch(FetchRequest(QStringLiteral("Player"))))
            ++counts[player->intValue(QStringLiteral("active"))];
        return counts;
    }

    // fileSizeLimit > 0: no file the program writes may grow past it (the store's saves fail).
    // holdTheSave: the save's first write of its new file never returns (the system call shim), so
    // that the program can be killed while it writes, whatever the machine's speed.
    void launch(rlim_t fileSizeLimit = 0, bool holdTheSave = false) {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] :
             {std::pair{"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
              {"XDG_DATA_HOME", root.filePath(QStringLiteral("data"))},
              {"XDG_CONFIG_HOME", root.filePath(QStringLiteral("config"))},
              {"XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime"))},
              {"XDG_STATE_HOME", root.filePath(QStringLiteral("state"))},
              // The machine's rescue folder too: never the user's real one below /var/tmp.
              {"QUORVANTELL_MACHINE_RESCUE_BASE", root.filePath(QStringLiteral("var-tmp"))},
              // A preloaded library comes before the sanitizers' runtime, which they check unless told.
              {"ASAN_OPTIONS", QStringLiteral("detect_leaks=0:abort_on_error=1:verify_asan_link_order=0")}})
            environment.insert(QString::fromLatin1(name), value);
        if (holdTheSave)
            for (const auto& [name, value] :
                 {std::pair{"LD_PRELOAD", QStringLiteral(QV_SHIM_PATH)},
                  {"QV_SHIM_STALL_WRITES_IN", QFileInfo(storeFolder()).canonicalFilePath()},
                  // Past what a lock file holds: only the store's new file grows so far.
                  {"QV_SHIM_STALL_PAST_BYTES", QStringLiteral("4096")},
                  {"QV_SHIM_STALLED", heldSavePath()}})
                environment.insert(QString::fromLatin1(name), value);
        program->setProcessEnvironment(environment);
        if (fileSizeLimit > 0)
            program->setChildProcessModifier([fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the program
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fileSizeLimit;
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        program->start(QStringLiteral(QV_PROGRAM_PATH), QStringList());
        ASSERT_TRUE(program->waitForStarted());
    }

    // Made by the shim once it holds the save's write.
    QString heldSavePath() const { return root.filePath(QStringLiteral("save-held")); }

    bool settingsSoonHold(const QByteArray& text) const {
        return QTest::qWaitFor(
                   [&] { return settings().contains(text) || program->state() == QProcess::NotRunning; },
                   LongWait) &&
               settings().contains(text);
    }

    // The store's new file is being written: the program holds a file of the store's folder open
    // that is neither the store nor its lock (unnamed until the save ends).
    bool isWritingTheStore() const {
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(program->processId()));
        const QStringList others{storePath(), StoreLock::pathFor(storePath())};
        const QStringList entries = descriptors.entryList(QDir::Files | QDir::System);
        return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
            const QString file = QFile::symLinkTarget(descriptors.filePath(entry));
            return file.startsWith(storeFolder() + QLatin1Char('/')) && !others.contains(file);
        });
    }

    // All the program wrote on standard error by the time it wrote text, or ended.
    QByteArray standardErrorOnceItSaid(const QByteArray& text) const {
        QByteArray seen;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                seen += program->readAllStandardError();
                return seen.contains(text) || program->state() == QProcess::NotRunning;
            },
            LongWait));
        EXPECT_TRUE(seen.contains(text)) << seen.toStdString();
        return seen;
    }

    void end(int signal) const {
        ASSERT_EQ(::kill(pid_t(program->processId()), signal), 0);
        ASSERT_TRUE(program->waitForFinished(LongWait));
    }

    // The next launch runs the upgrade again; its flag is recorded once its save is written, and a
    // signal then ends the program the orderly way.
    void relaunchUntilUpgraded() {
        launch();
        ASSERT_TRUE(settingsSoonHold("AddActive=1")) << settings().toStdString();
        end(SIGTERM);
        EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    }

    QTemporaryDir root;
    std::unique_ptr<QProcess> program;
};

} // namespace

// Killed while the upgrade's save is written, after the launch has stored its last setting: the
// store keeps the inactive players, and the flag is absent, so the next launch activates them.
TEST_F(ProgramRelaunch, AKillDuringTheUpgradesSaveLeavesTheUpgradeToTheNextLaunch) {
    writeInactivePlayers(100000);
    const QByteArray store = contentsOf(storePath());
    launch(0, true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(heldSavePath()) && settings().contains("ListFormat=2"); }, LongWait));
    ASSERT_TRUE(isWritingTheStore());
    end(SIGKILL);
    ASSERT_TRUE(contentsOf(storePath()) == store) << "the save ended before the kill";
    EXPECT_FALSE(settings().contains("AddActive")) << settings().toStdString();

    relaunchUntilUpgraded();
    EXPECT_EQ(playersByActive(), (std::map<qint64, int>{{1, 100000}}));
}

// The disk has no room for the store: the save fails, and so does the quit's save. The flag stays
// absent; the launch after room was made upgrades the store.
TEST_F(ProgramRelaunch, AFailedUpgradeSaveLeavesTheUpgradeToTheNextLaunch) {
    writeInactivePlayers(300);
    launch(16 * 1024);
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += program->readAllStandardOutput();
            return out.contains("Could not save") || program->state() == QProcess::NotRunning;
        },
        LongWait))
        << out.toStdString();
    end(SIGTERM);
    EXPECT_EQ(program->exitCode(), 1);
    EXPECT_TRUE(settings().contains("ListFormat=2")) << settings().toStdString();
    EXPECT_FALSE(settings().contains("AddActive")) << settings().toStdString();
    EXPECT_EQ(playersByActive(), (std::map<qint64, int>{{0, 300}}));

    relaunchUntilUpgraded();
    EXPECT_EQ(playersByActive(), (std::map<qint64, int>{{1, 300}}));
}

// A signal during the upgrade's save: the quit waits for the save, and the flag of the save that
// was written reaches the settings before the program ends.
TEST_F(ProgramRelaunch, ASignalDuringTheUpgradesSaveRecordsItsFlag) {
    writeInactivePlayers(100000);
    launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isWritingTheStore(); }, LongWait));
    end(SIGTERM);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_TRUE(settings().contains("AddActive=1")) << settings().toStdString();
    EXPECT_EQ(playersByActive(), (std::map<qint64, int>{{1, 100000}}));
}

// The page shown is in the settings file while the program runs: killed after it, with no quit to
// write anything, the program leaves the page there for the next launch.
TEST_F(ProgramRelaunch, ThePageShownSurvivesAKill) {
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nStartPage=7\n");
    }
    launch();
    ASSERT_TRUE(settingsSoonHold("LastPage=7")) << settings().toStdString();
    end(SIGKILL);
    const QByteArray left = settings();
    EXPECT_TRUE(left.contains("LastPage=7")) << left.toStdString();
    EXPECT_TRUE(left.contains("StartPage=7")) << left.toStdString();
    EXPECT_TRUE(left.contains("AddActive=1")) << left.toStdString();
}

// The store file read at the last start is gone from its folder, which still holds another file (the
// store renamed by hand). Each start opens a new, empty store, as a first start does, but says so,
// naming the folder and the file; quitting without entering anything writes no file there, so the next
// start says it again.
TEST_F(ProgramRelaunch, AStoreFileOpenedBeforeAndMissingNowIsTold) {
    writeInactivePlayers(50);
    relaunchUntilUpgraded();
    ASSERT_TRUE(QFile::rename(storePath(), storeFolder() + QStringLiteral("/Quorvantell-2025.storedata")));

    const QByteArray told =
        "Quorvantell found no store file where it opened one before, so it opened a new, empty store. In the "
        "folder " +
        QFile::encodeName(QFileInfo(storeFolder()).canonicalFilePath()) +
        " there is no Quorvantell.storedata, though Quorvantell opened a store from there before. A drive or "
        "network share that is not mounted there would explain it";
    for (const char* start : {"first start without it", "second start without it"}) {
        SCOPED_TRACE(start);
        launch();
        QByteArray errors = standardErrorOnceItSaid("once the new store is saved.\n");
        end(SIGTERM);
        errors += program->readAllStandardError();
        EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(told)) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(storePath())) << "nothing was entered, yet a store file was written";
    }
}

// A save went beside another's file, which was cut short since: the start refuses it, and its refusal
// names the file beside, which holds the whole store, and how to open it, writing nothing: the store
// file, the file beside and the settings stay as they were.
TEST_F(ProgramRelaunch, ARefusedStoreNamesTheFileSavedBesideIt) {
    writeInactivePlayers(50);
    const QString beside = storePath() + QStringLiteral(".saved-beside-2026-03-04-050607");
    ASSERT_TRUE(QFile::rename(storePath(), beside));
    const QByteArray whole = contentsOf(beside);
    const QByteArray cutShort = whole.left(whole.indexOf("<object"));
    {
        QFile store(storePath());
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        ASSERT_EQ(store.write(cutShort), cutShort.size());
    }

    launch();
    QByteArray errors = standardErrorOnceItSaid(", and start Quorvantell again.\n");
    end(SIGTERM);
    errors += program->readAllStandardError();
    EXPECT_EQ(program->exitCode(), 1) << errors.toStdString();
    const QByteArray folder = QFile::encodeName(QFileInfo(storeFolder()).canonicalFilePath());
    EXPECT_TRUE(errors.contains("Failed to initialize the application's saved data: "))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(" Quorvantell found a file saved beside its store file. In the folder " +
                                folder +
                                ": Quorvantell.storedata.saved-beside-2026-03-04-050607. It holds the whole "
                                "store "))
        << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(" To open that file instead and keep both: close this message (Quorvantell then "
                        "quits), move Quorvantell.storedata aside (to a new name or another folder, never "
                        "over another file), then rename that file to Quorvantell.storedata, and start "
                        "Quorvantell again.\n"))
        << errors.toStdString();
    EXPECT_TRUE(contentsOf(storePath()) == cutShort) << "the store file was written";
    EXPECT_TRUE(contentsOf(beside) == whole) << "the file beside was written";
    EXPECT_FALSE(QFileInfo::exists(settingsPath())) << settings().toStdString();
}
