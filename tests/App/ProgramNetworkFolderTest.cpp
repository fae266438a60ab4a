// The built program on a store in a folder that behaves as a network or FUSE file system does (the
// shim's QV_SHIM_LIKE_SMB, QV_SHIM_LIKE_RCLONE, QV_SHIM_LIKE_FUSE_EXFAT), and copies that reach one
// store through two views of its folder whose flock does not reach each other's
// (QV_SHIM_FLOCK_VIEW), as a bindfs view and its source.
#include "ManagedObjectContext.h"
#include "ProgramRun.h"
#include "StoreLock.h"
#include "StoreStack.h"

#include <QDir>
#include <QFileInfo>
#include <ostream>

namespace {

// What a copy that steps aside for a running one says.
constexpr char InUse[] = "is in use by another running copy of Quorvantell";

// Players another session added, each in a team but in no season yet, as an earlier layout left
// them: the next start's launch upgrade gives them their team's season and saves. Written by this
// process through the store's own save, on the real file system.
void addPlayersWithoutSeason(const QString& store, int from, int count) {
    StoreError error;
    const auto context = ManagedObjectContext::open(loadQuorvantellModel(), store, &error);
    ASSERT_NE(context, nullptr) << error.description.toStdString();
    for (int number = from + 1; number <= from + count; ++number) {
        const ManagedObjectPtr player = context->insertNewObject(QStringLiteral("Player"));
        player->setValue(QStringLiteral("id"), QStringLiteral("PLAYER-%1").arg(number));
        player->setValue(QStringLiteral("last_name"), QStringLiteral("Last%1").arg(number));
        player->setValue(QStringLiteral("team_id"), QString::fromLatin1(earlierLayoutTeamID(number)));
        player->setValue(QStringLiteral("active"), 1);
    }
    ASSERT_TRUE(context->save(&error)) << error.description.toStdString();
}

struct NetworkFolderCase {
    const char* name;
    // The shim's setting that makes the store's folder behave as that file system.
    const char* fileSystem;
    // As rclone's upload lands seconds after the save, the file's time moves again at this open for
    // reading after its rename (the save reads its file back at once, the next save looks again);
    // 0: it never moves after the rename.
    int uploadLandsAtRead;
};

void PrintTo(const NetworkFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class StoreInANetworkFolder : public ProgramRun, public testing::WithParamInterface<NetworkFolderCase> {
protected:
    static constexpr int PlayersAStart = 60;
    // Players that find their season only in their teams' rows: the first start saves twice in a row.
    static constexpr PlayerSeasons Seasons = PlayerSeasons::FromTheirTeams;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        preloadShim(QString::fromLatin1(GetParam().fileSystem), QFileInfo(storeFolder()).canonicalFilePath());
        if (GetParam().uploadLandsAtRead > 0)
            preloadShim(QStringLiteral("QV_SHIM_TIME_MOVES_LATER"),
                        QString::number(GetParam().uploadLandsAtRead));
    }

    // Settings of the start's own, so that its launch upgrades look at the store again.
    void useSettingsOfStart(int number) { configHome = QStringLiteral("config-%1").arg(number); }

    // The program, quit by SIGTERM once upgraded, said that no save failed or found another's file,
    // and left these files in the store's folder: no lock, removal lock, new file or file beside.
    // Where it did not, the next start has nothing to show.
    void expectQuitLeaving(QProcess* program, const std::string& files) const {
        const QByteArray errors = quitOnceUpgraded(program);
        ASSERT_FALSE(HasFailure()) << errors.toStdString();
        ASSERT_FALSE(errors.contains(SaveFailureLine)) << errors.toStdString();
        ASSERT_FALSE(errors.contains(TheOtherProgramWrote)) << errors.toStdString();
        ASSERT_EQ(folderFiles(), files) << errors.toStdString();
    }
};

} // namespace

// A start on no store file writes none and leaves nothing. Then start after start each start's launch
// upgrade saves and the copy quits by SIGTERM: status 0, no save failed or went beside, nothing left
// beside the store, and the next start opens the store with every earlier start's changes in it. The
// first start's first save finds no file at the name (removed while the store was read, as a new
// store's first save finds none), and its second save replaces the file the first one placed.
TEST_P(StoreInANetworkFolder, SavesStartAfterStartLeavingTheStoreAlone) {
    ASSERT_NO_FATAL_FAILURE(expectQuitLeaving(start(), ""));

    ASSERT_NO_FATAL_FAILURE(writeStore(inactivePlayersStore(PlayersAStart, Seasons)));
    useSettingsOfStart(1);
    QProcess* first = startHeldAtTheFirstRead();
    ASSERT_EQ(first->state(), QProcess::Running);
    ASSERT_TRUE(QFile::remove(storePath()));
    letTheReadGoOn();
    ASSERT_NO_FATAL_FAILURE(expectQuitLeaving(first, "Quorvantell.storedata"));
    expectWholeUpgradedStore(readFile(storePath()), PlayersAStart, Seasons);

    for (int number = 2; number <= 4; ++number) {
        SCOPED_TRACE("start " + std::to_string(number));
        const int players = number * PlayersAStart;
        ASSERT_NO_FATAL_FAILURE(addPlayersWithoutSeason(storePath(), players - PlayersAStart, PlayersAStart));
        useSettingsOfStart(number);
        ASSERT_NO_FATAL_FAILURE(expectQuitLeaving(start(), "Quorvantell.storedata"));
        expectWholeUpgradedStore(readFile(storePath()), players, Seasons);
    }
}

// While the program runs, the store's folder shows another, empty, volume (a server that went on
// serving another share at the same place, a drive that did not mount), its mount answering all the
// while: the store's lock and file are gone from it. The launch upgrade's save fails saying that the
// folder holds neither this copy's lock nor the file it last saved, and the quit's save, told by
// SIGTERM, writes the whole store into the rescue folder and ends with status 0. Nothing is made in
// that folder, lock included, and the store's own files are left as they were.
TEST_P(StoreInANetworkFolder, AFolderShowingAnotherVolumeGetsNothingAndTheQuitRescuesTheStore) {
    const QByteArray store = inactivePlayersStore(PlayersAStart, Seasons);
    ASSERT_NO_FATAL_FAILURE(writeStore(store));
    QProcess* program = startHeldAtTheFirstRead();
    ASSERT_EQ(program->state(), QProcess::Running);
    const QString away = root.filePath(QStringLiteral("the store's volume"));
    ASSERT_TRUE(QDir().mkpath(away));
    const QString lock = StoreLock::pathFor(storePath());
    const QByteArray lockLines = readFile(lock);
    for (const QString& file : {storePath(), lock})
        ASSERT_TRUE(QDir().rename(file, QDir(away).filePath(QFileInfo(file).fileName())));
    letTheReadGoOn();

    QByteArray out;
    ASSERT_TRUE(waitUntilLaunched(program, &out));
    ASSERT_TRUE(out.contains(SaveFailureLine)) << out.toStdString() << folderFiles();
    endWith(program, SIGTERM);
    const QByteArray errors = program->readAllStandardError();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("holds neither this copy's lock nor the file it last saved")) << errors.toStdString();
    EXPECT_EQ(folderFiles(), "") << errors.toStdString();
    const QStringList rescued =
        QDir(rescueFolder()).entryList({QStringLiteral("Quorvantell.storedata.rescued-*")}, QDir::Files);
    ASSERT_EQ(rescued.size(), 1) << errors.toStdString();
    expectWholeUpgradedStore(readFile(QDir(rescueFolder()).filePath(rescued.front())), PlayersAStart, Seasons);
    EXPECT_EQ(readFile(QDir(away).filePath(QStringLiteral("Quorvantell.storedata"))), store);
    EXPECT_EQ(readFile(QDir(away).filePath(QFileInfo(lock).fileName())), lockLines);
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, StoreInANetworkFolder,
    testing::Values(NetworkFolderCase{"smb", "QV_SHIM_LIKE_SMB", 0},
                    NetworkFolderCase{"rclone", "QV_SHIM_LIKE_RCLONE", 0},
                    NetworkFolderCase{"rcloneUploadLandingAtTheFirstReadBack", "QV_SHIM_LIKE_RCLONE", 1},
                    NetworkFolderCase{"rcloneUploadLandingAtTheSecondReadBack", "QV_SHIM_LIKE_RCLONE", 2},
                    NetworkFolderCase{"exfat", "QV_SHIM_LIKE_FUSE_EXFAT", 0}),
    [](const testing::TestParamInfo<NetworkFolderCase>& info) { return std::string(info.param.name); });

namespace {

// The views two copies reach the store's folder through: the one that runs first, and the later.
// A view named fuse* is FUSE, whose flock is its own; one named overlay* an overlay whose upper folder
// is the store's, its flock apart from the folder's; another is the local folder itself (ext4).
struct ViewsCase {
    const char* name;
    const char* running;
    const char* later;
};

void PrintTo(const ViewsCase& c, std::ostream* out) {
    *out << c.name;
}

class StoreThroughTwoViews : public ProgramRun, public testing::WithParamInterface<ViewsCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        ASSERT_NO_FATAL_FAILURE(writeStore(inactivePlayersStore(20)));
        preloadShim(QStringLiteral("QV_SHIM_FLOCK_VIEW_FOLDER"),
                    QFileInfo(storeFolder()).canonicalFilePath());
        preloadShim(QStringLiteral("QV_SHIM_FLOCK_VIEW_ROOT"), root.filePath(QStringLiteral("flock-views")));
    }

    QProcess* startThrough(const char* view) {
        preloadShim(QStringLiteral("QV_SHIM_FLOCK_VIEW"), QString::fromLatin1(view));
        return start();
    }

    QString lockPath() const { return StoreLock::pathFor(storePath()); }
    // The process that names itself in the store's lock, 0 where none does.
    qint64 lockHolder() const { return readFile(lockPath()).split('\n').value(0).toLongLong(); }
};

} // namespace

// A copy runs through one view; a copy started through the other, whose flock it cannot see, steps
// aside (status 1, saying the store is in use by a running copy, to be quit) and never takes the lock over:
// the running copy keeps its lock and its store as they were, and quits normally. Once it has quit, a copy
// through the other view opens the store: no lock is left to keep it out.
TEST_P(StoreThroughTwoViews, ACopyThroughTheOtherViewStepsAsideWhileOneRunsAndOpensTheStoreOnceItQuit) {
    QProcess* running = startThrough(GetParam().running);
    ASSERT_TRUE(waitUntilLaunched(running));
    ASSERT_EQ(running->state(), QProcess::Running) << running->readAllStandardError().toStdString();
    ASSERT_EQ(lockHolder(), running->processId());
    const QByteArray lock = readFile(lockPath());
    const QByteArray store = readFile(storePath());

    QProcess* later = startThrough(GetParam().later);
    QByteArray refusal;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            later->setReadChannel(QProcess::StandardError);
            refusal += later->readAll();
            return refusal.contains(InUse) || later->state() == QProcess::NotRunning ||
                   lockHolder() == later->processId();
        },
        LongWait));
    ASSERT_NE(lockHolder(), later->processId()) << "the later copy took the running copy's lock over";
    // A copy that steps aside shows the running one and leaves by itself, often already while its
    // refusal was awaited.
    ASSERT_TRUE(hasEnded(later));
    refusal += later->readAllStandardError();
    EXPECT_TRUE(refusal.contains(InUse)) << refusal.toStdString();
    // Seen running: the user is never told to remove its lock file.
    EXPECT_TRUE(refusal.contains("Quit that copy")) << refusal.toStdString();
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 1) << refusal.toStdString();
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_EQ(readFile(lockPath()), lock);
    EXPECT_EQ(readFile(storePath()), store);

    quitOnceUpgraded(running);
    EXPECT_EQ(folderFiles(), "Quorvantell.storedata");

    configHome = QStringLiteral("config-later");
    quitOnceUpgraded(startThrough(GetParam().later));
    EXPECT_EQ(folderFiles(), "Quorvantell.storedata");
}

INSTANTIATE_TEST_SUITE_P(Views, StoreThroughTwoViews,
                         testing::Values(ViewsCase{"fuseRunningLocalLater", "fuse-a", "local-b"},
                                         ViewsCase{"localRunningFuseLater", "local-a", "fuse-b"},
                                         ViewsCase{"overlayRunningUpperLater", "overlay-a", "local-b"},
                                         ViewsCase{"upperRunningOverlayLater", "local-a", "overlay-b"}),
                         [](const testing::TestParamInfo<ViewsCase>& info) {
                             return std::string(info.param.name);
                         });
