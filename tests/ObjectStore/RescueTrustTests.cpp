// What a start trusts of the rescue and recovery files it finds: only this user's own folders and files,
// only this store file's (not a copy of it at another path), only files a restore can read whole; and
// what it clears: a recovery write cut short, a copy of the store file a restore that never landed kept.
#include "RescueFile.h"
#include "StoreTestSupport.h"
#include "SystemCalls.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <mutex>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Holds = RescuedFile::Holds;

const QString StoreName = QStringLiteral("store.xml");
constexpr auto WriterBound = 30s;
// Another user of the machine, as the tests (run as root) make one's files.
constexpr uid_t OtherUser = 65534;

QString otherUsersName() {
    const passwd* entry = ::getpwuid(OtherUser);
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString::number(OtherUser);
}

// A folder's files, hidden ones and links too, with their bytes: what a start must leave as it stands.
QMap<QString, QByteArray> contentsOf(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile file(entry.filePath());
        contents.insert(entry.fileName(), entry.isSymLink() ? "-> " + QFile::encodeName(entry.symLinkTarget())
                                          : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                            : QByteArray());
    }
    return contents;
}

class RescueTrust : public StoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(elsewhere.isValid()); }

    QString folder() const { return elsewhere.filePath(QStringLiteral("state/rescued")); }
    std::unique_ptr<ManagedObjectContext> openAt(const QString& file) {
        StoreError error;
        std::unique_ptr<ManagedObjectContext> context = ManagedObjectContext::open(m_model, file, &error);
        EXPECT_TRUE(context) << error.userInfoText().toStdString();
        if (context)
            context->setRescueFolder({folder()}, StoreName);
        return context;
    }
    std::unique_ptr<ManagedObjectContext> openWithPlan() { return openAt(path()); }
    QStringList named(const QString& pattern) const {
        return QDir(folder()).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // A session at `file` that saved "saved", then recorded "unsaved", which only its recovery file
    // holds, and was killed: the recovery file's path.
    QString killedSessionAt(const QString& file) {
        std::unique_ptr<ManagedObjectContext> session = openAt(file);
        if (!session)
            return {};
        insertItem(*session, QStringLiteral("saved"));
        EXPECT_TRUE(session->save());
        insertItem(*session, QStringLiteral("unsaved"));
        EXPECT_TRUE(session->writeRecovery());
        EXPECT_TRUE(session->waitForRecovery(WriterBound));
        const QStringList written = named(QStringLiteral("*.recovery-*"));
        EXPECT_EQ(written.size(), 1);
        return written.size() == 1 ? QDir(folder()).filePath(written.front()) : QString();
    }
    // What a start tells or offers: every verdict but leave.
    static QList<RescuedFile> toldOrOffered(const QList<RescuedFile>& files) {
        QList<RescuedFile> told;
        for (const RescuedFile& file : files)
            if (file.verdict != RescuedFile::Verdict::Leave)
                told << file;
        return told;
    }
    static QList<RescuedFile> holding(const QList<RescuedFile>& files, Holds holds) {
        QList<RescuedFile> found;
        for (const RescuedFile& file : files)
            if (file.holds == holds)
                found << file;
        return found;
    }

    QTemporaryDir elsewhere;
};

enum class Planted { FolderOfAnother, FolderOthersMayWriteTo, FileOfAnother, LinkToAFile };

struct PlantedCase {
    const char* name;
    Planted planted;
};

class NotTheUsersOwn : public RescueTrust, public testing::WithParamInterface<PlantedCase> {};

} // namespace

// A folder another user owns or may write to, a file of another user's, a link: with this store's very
// marks, each is told once with its owner and path, and never offered, renamed or removed, nor restored
// from.
TEST_P(NotTheUsersOwn, IsToldWithItsOwnerAndNeverTaken) {
    const PlantedCase& c = GetParam();
    const QString recovery = killedSessionAt(path());
    ASSERT_FALSE(recovery.isEmpty());
    QString planted = folder();
    QString offeredFile = recovery;
    switch (c.planted) {
    case Planted::FolderOfAnother:
        ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), OtherUser, OtherUser), 0);
        break;
    case Planted::FolderOthersMayWriteTo:
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
        break;
    case Planted::FileOfAnother:
        planted = recovery;
        ASSERT_EQ(::chown(QFile::encodeName(recovery).constData(), OtherUser, OtherUser), 0);
        break;
    case Planted::LinkToAFile: {
        // The whole store with this store's marks, elsewhere, reached through a link at a rescue's name.
        const QString target = elsewhere.filePath(QStringLiteral("planted.xml"));
        ASSERT_TRUE(QFile::rename(recovery, target));
        planted = QDir(folder()).filePath(StoreName + QStringLiteral(".rescued-2026-12-01-101112"));
        ASSERT_TRUE(QFile::link(target, planted));
        offeredFile = planted;
        break;
    }
    }
    const QMap<QString, QByteArray> before = contentsOf(folder());

    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1) << "told once, nothing in it read";
    EXPECT_EQ(found.front().holds, Holds::NotUsersOwn);
    EXPECT_EQ(found.front().path, planted);
    EXPECT_EQ(found.front().owner, c.planted == Planted::FolderOthersMayWriteTo || c.planted == Planted::LinkToAFile
                                       ? QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name)
                                       : otherUsersName());
    EXPECT_EQ(contentsOf(folder()), before) << "nothing renamed or removed";

    if (c.planted == Planted::FileOfAnother || c.planted == Planted::LinkToAFile) {
        QString kept;
        StoreError error;
        EXPECT_FALSE(next->restoreFrom(offeredFile, &kept, &error)) << "restore opens only the user's own file";
        EXPECT_EQ(next->count(FetchRequest(QStringLiteral("Item"))), 1);
    }
    ::chmod(QFile::encodeName(folder()).constData(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Planted, NotTheUsersOwn,
                         testing::Values(PlantedCase{"aFolderOfAnotherUser", Planted::FolderOfAnother},
                                         PlantedCase{"aFolderOthersMayWriteTo", Planted::FolderOthersMayWriteTo},
                                         PlantedCase{"aFileOfAnotherUser", Planted::FileOfAnother},
                                         PlantedCase{"aLinkToAFile", Planted::LinkToAFile}),
                         [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// Two store files of one store (a copy kept at another path) sharing one state home: the other copy's
// recovery file, live or left by a kill, is never offered to this one, never renamed or removed, and
// never told as a rescue; its rescue is that store's. The same store reached at a path that holds it no
// longer (a share mounted elsewhere) is this one's.
TEST_F(RescueTrust, AnotherCopysFilesAreNeverTakenForThisStoreFiles) {
    // This store, then its copy at another path, with one UUID.
    {
        std::unique_ptr<ManagedObjectContext> first = openWithPlan();
        insertItem(*first, QStringLiteral("both"));
        ASSERT_TRUE(first->save());
    }
    const QString copy = elsewhere.filePath(QStringLiteral("copy/store.xml"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(QFile::copy(path(), copy));

    // The copy runs, with changes in its live recovery file.
    std::unique_ptr<ManagedObjectContext> running = openAt(copy);
    insertItem(*running, QStringLiteral("the copy's"));
    ASSERT_TRUE(running->writeRecovery());
    ASSERT_TRUE(running->waitForRecovery(WriterBound));
    const QStringList live = named(QStringLiteral("*.recovery-*"));
    ASSERT_EQ(live.size(), 1);
    const QMap<QString, QByteArray> before = contentsOf(folder());

    std::unique_ptr<ManagedObjectContext> self = openWithPlan();
    self->keepEarlierRecovery();
    EXPECT_TRUE(toldOrOffered(self->filesRescued()).isEmpty()) << "its live file is left, not told here";
    EXPECT_EQ(contentsOf(folder()), before) << "nor renamed";
    self.reset();

    // Killed; its next start made it a rescue: that store's, named at most.
    running.reset();
    std::unique_ptr<ManagedObjectContext> copysNext = openAt(copy);
    copysNext->keepEarlierRecovery();
    ASSERT_EQ(copysNext->filesRescued().size(), 1);
    EXPECT_EQ(copysNext->filesRescued().front().holds, Holds::Newer) << "offered to its own store";
    copysNext.reset();
    self = openWithPlan();
    self->keepEarlierRecovery();
    const QList<RescuedFile> found = self->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().holds, Holds::AnotherStore);
    EXPECT_EQ(found.front().storeFile, QFileInfo(copy).canonicalFilePath());
    self.reset();

    // The copy's store file gone from that path (its share mounted elsewhere): the same store's changes.
    ASSERT_TRUE(QFile::remove(copy));
    self = openWithPlan();
    ASSERT_EQ(self->filesRescued().size(), 1);
    EXPECT_EQ(self->filesRescued().front().holds, Holds::Newer);
}

// Another store (another UUID) sharing the state home: its live recovery file is not told here at all,
// never as a rescue of another store's.
TEST_F(RescueTrust, AnotherStoresLiveRecoveryFileIsNotTold) {
    {
        std::unique_ptr<ManagedObjectContext> first = openWithPlan();
        insertItem(*first, QStringLiteral("mine"));
        ASSERT_TRUE(first->save());
    }
    const QString other = elsewhere.filePath(QStringLiteral("other/store.xml"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    std::unique_ptr<ManagedObjectContext> running = openAt(other); // a new store: a UUID of its own
    insertItem(*running, QStringLiteral("theirs"));
    ASSERT_TRUE(running->writeRecovery());
    ASSERT_TRUE(running->waitForRecovery(WriterBound));
    ASSERT_EQ(named(QStringLiteral("*.recovery-*")).size(), 1);

    std::unique_ptr<ManagedObjectContext> self = openWithPlan();
    self->keepEarlierRecovery();
    const QList<RescuedFile> found = self->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(int(found.front().verdict), int(RescuedFile::Verdict::Leave)) << "never told, nor removed";
    EXPECT_EQ(named(QStringLiteral("*.recovery-*")).size(), 1) << "left as it is";
}

namespace {

struct DamagedCase {
    const char* name;
    QByteArray (*damage)(const QByteArray& whole);
    bool toldByTheListing; // its end tells it; else only a read to its end does
};

const DamagedCase DamagedCases[] = {
    {"cut", [](const QByteArray& whole) { return whole.chopped(100); }, true},
    {"cutWithItsTailPutBack", [](const QByteArray& whole) { return whole.chopped(100) + "</database>\n"; }, false},
    {"aValueDamaged",
     [](const QByteArray& whole) {
         QByteArray damaged = whole;
         return damaged.replace("<attribute name=\"count\" type=\"int64\">7</attribute>",
                                "<attribute name=\"count\" type=\"int64\">zz</attribute>");
     },
     false},
    {"empty", [](const QByteArray&) { return QByteArray(); }, true},
};

class DamagedRescue : public RescueTrust, public testing::WithParamInterface<DamagedCase> {};

} // namespace

// A file under a whole rescue's name that no store can be read from is never offered as whole: its end
// tells the listing, else a read to its end does, as a restore reads it; it is left where it is.
TEST_P(DamagedRescue, IsNeverOfferedAndLeftInPlace) {
    const DamagedCase& c = GetParam();
    QString recovery;
    {
        std::unique_ptr<ManagedObjectContext> session = openWithPlan();
        insertItem(*session, QStringLiteral("saved"));
        ASSERT_TRUE(session->save());
        insertItem(*session, QStringLiteral("unsaved"), 7);
        ASSERT_TRUE(session->writeRecovery());
        ASSERT_TRUE(session->waitForRecovery(WriterBound));
        ASSERT_EQ(named(QStringLiteral("*.recovery-*")).size(), 1);
        recovery = QDir(folder()).filePath(named(QStringLiteral("*.recovery-*")).front());
    }
    QFile file(recovery);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = c.damage(file.readAll());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(damaged), damaged.size());
    file.close();

    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    const QString rescue = found.front().path;
    if (c.toldByTheListing) {
        EXPECT_EQ(found.front().holds, Holds::Damaged);
        EXPECT_FALSE(found.front().reason.isEmpty());
    } else {
        StoreError error;
        EXPECT_FALSE(next->readsWhole(rescue, &error));
        EXPECT_FALSE(error.reasonText().isEmpty());
    }
    EXPECT_EQ(contentsOf(folder()).value(QFileInfo(rescue).fileName()), damaged) << "left as it is";
    EXPECT_EQ(next->count(FetchRequest(QStringLiteral("Item"))), 1);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedRescue, testing::ValuesIn(DamagedCases),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// What writes of the recovery file left under their temporary name: one a kill cut short is removed by the
// next start; one whole and synced (the kill came before its rename) is the only copy of its changes, made
// a rescue and judged as one, removed only where a file of its write or a newer one holds its changes.
// Another store file's stays.
TEST_F(RescueTrust, RecoveryWritesLeftUnderTheirTemporaryNameAreJudged) {
    const QString recovery = killedSessionAt(path());
    ASSERT_FALSE(recovery.isEmpty());
    const QString cut = recovery + QStringLiteral(".incomplete-0123456789abcdef");
    ASSERT_TRUE(QFile::copy(recovery, cut));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 30));
    const QString sameWrite = recovery + QStringLiteral(".incomplete-fedcba9876543210");
    ASSERT_TRUE(QFile::copy(recovery, sameWrite));
    const QString othersCut =
        QDir(folder()).filePath(StoreName + QStringLiteral(".recovery-fedcba9876543210.incomplete-0123456789abcdef"));
    ASSERT_TRUE(QFile::copy(recovery, othersCut));

    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    EXPECT_FALSE(QFileInfo::exists(cut));
    EXPECT_FALSE(QFileInfo::exists(sameWrite)) << "made a rescue";
    EXPECT_FALSE(QFileInfo::exists(recovery)) << "made a rescue";
    EXPECT_TRUE(QFileInfo::exists(othersCut));
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(holding(found, Holds::Newer).size(), 1) << "the write offered once";
    ASSERT_EQ(holding(found, Holds::AlreadyHeld).size(), 1) << "its twin removed";
    EXPECT_EQ(int(holding(found, Holds::AlreadyHeld).front().verdict), int(RescuedFile::Verdict::Remove));

    // The only copy: offered, never removed unread.
    next.reset();
    for (const RescuedFile& file : found)
        ASSERT_TRUE(QFile::remove(file.path));
    ASSERT_TRUE(QFile::remove(othersCut));
    const QString alone = killedSessionAt(path());
    ASSERT_TRUE(QFile::rename(alone, alone + QStringLiteral(".incomplete-0123456789abcdef")));
    std::unique_ptr<ManagedObjectContext> after = openWithPlan();
    after->keepEarlierRecovery();
    const QList<RescuedFile> only = after->filesRescued();
    ASSERT_EQ(only.size(), 1);
    EXPECT_EQ(int(only.front().verdict), int(RescuedFile::Verdict::Offer));
    StoreError error;
    EXPECT_TRUE(after->readsWhole(only.front().path, &error)) << error.userInfoText().toStdString();
}

// A save that placed its file and failed after (a folder sync): later recovery files extend the placed
// file too, and are offered over it.
TEST_F(RescueTrust, ChangesAfterASaveThatPlacedItsFileAndFailedAreOffered) {
    {
        std::unique_ptr<ManagedObjectContext> session = openWithPlan();
        insertItem(*session, QStringLiteral("first"));
        ASSERT_TRUE(session->save());
        session->failNextWrites(1, ManagedObjectContext::WriteStep::SyncingFolder);
        insertItem(*session, QStringLiteral("placed"));
        EXPECT_FALSE(session->save());
        insertItem(*session, QStringLiteral("after"));
        ASSERT_TRUE(session->writeRecovery());
        ASSERT_TRUE(session->waitForRecovery(WriterBound));
    }
    ASSERT_EQ(itemsIn(path()).size(), 2u) << "the placed file stands";
    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().holds, Holds::Newer);
}

// A store file missing at the start (its share not mounted): the store opened anew has an identifier of
// its own, yet this store file's recovery file is still offered.
TEST_F(RescueTrust, AStoreFileMissingAtTheStartIsOfferedItsOwnFile) {
    const QString recovery = killedSessionAt(path());
    ASSERT_FALSE(recovery.isEmpty());
    ASSERT_TRUE(QFile::remove(path()));
    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().holds, Holds::Newer);
    QString kept;
    StoreError error;
    ASSERT_TRUE(next->restoreFrom(found.front().path, &kept, &error)) << error.userInfoText().toStdString();
    EXPECT_TRUE(kept.isEmpty()) << "no store file to keep";
    EXPECT_EQ(next->count(FetchRequest(QStringLiteral("Item"))), 2);
}

// A restore killed before its save landed: the copy of the store file it kept holds the very bytes the
// store file holds, and the next start removes it; a copy cut short is named; the copy of a restore that
// landed is the user's, left alone.
TEST_F(RescueTrust, ACopyKeptByARestoreThatNeverLandedIsRemovedOrNamed) {
    const QString recovery = killedSessionAt(path());
    ASSERT_FALSE(recovery.isEmpty());
    const QString storeFolder = QFileInfo(path()).absolutePath();
    const auto copies = [&] {
        return QDir(storeFolder).entryList({StoreName + QStringLiteral(".before-restore-*")}, QDir::Files);
    };
    QString kept;
    {
        std::unique_ptr<ManagedObjectContext> restoring = openWithPlan();
        restoring->keepEarlierRecovery();
        StoreError error;
        ASSERT_TRUE(restoring->restoreFrom(restoring->filesRescued().front().path, &kept, &error));
        ASSERT_EQ(copies().size(), 1);
        // Killed before its save.
    }
    const QString cutCopy = kept + QStringLiteral("-2");
    ASSERT_TRUE(QFile::copy(kept, cutCopy));
    ASSERT_TRUE(QFile::resize(cutCopy, QFileInfo(kept).size() - 10));

    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    EXPECT_FALSE(QFileInfo::exists(kept)) << "the store file holds the same bytes";
    const QList<RescuedFile> named = holding(next->filesRescued(), Holds::RestoreCopy);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.front().path, cutCopy);

    // Restored and saved: the copy of this restore is left alone, and no longer named.
    StoreError error;
    QString landedCopy;
    ASSERT_TRUE(next->restoreFrom(holding(next->filesRescued(), Holds::Newer).front().path, &landedCopy, &error));
    ASSERT_TRUE(next->save(&error)) << error.userInfoText().toStdString();
    next.reset();
    std::unique_ptr<ManagedObjectContext> after = openWithPlan();
    after->keepEarlierRecovery();
    EXPECT_TRUE(QFileInfo::exists(landedCopy));
    EXPECT_TRUE(holding(after->filesRescued(), Holds::RestoreCopy).isEmpty());
}

namespace {

// Where a kill comes around a save that holds every change of the recovery file (or of the file a Restore
// came from): the disk as the kill leaves it, modelled by the step that never came.
enum class KillAt { BeforeTheRename, BeforeTheFolderSync, BeforeTheRemoval, WithAWriteDuringTheSave, AfterARestoresSave };

struct KillCase {
    const char* name;
    KillAt at;
    RescuedFile::Verdict verdict; // of the one file left
};

class KilledAroundASave : public RescueTrust, public testing::WithParamInterface<KillCase> {};

} // namespace

// A kill at each step between a save's rename and the recovery file's removal, or after a Restore's save:
// the next start removes the file the store file holds (by the save's record) and names nothing; before
// the rename the store file lacks its changes, and it is offered.
TEST_P(KilledAroundASave, TheNextStartNamesNothingTheStoreFileHolds) {
    const KillCase& c = GetParam();
    if (c.at == KillAt::AfterARestoresSave) {
        ASSERT_FALSE(killedSessionAt(path()).isEmpty());
        std::unique_ptr<ManagedObjectContext> restoring = openWithPlan();
        restoring->keepEarlierRecovery();
        const QList<RescuedFile> offered = restoring->filesRescued();
        ASSERT_EQ(offered.size(), 1);
        QString kept;
        StoreError error;
        ASSERT_TRUE(restoring->restoreFrom(offered.front().path, &kept, &error));
        ASSERT_TRUE(restoring->save(&error)) << error.userInfoText().toStdString();
        // Killed before the file it came from went.
    } else {
        std::unique_ptr<ManagedObjectContext> session = openWithPlan();
        insertItem(*session, QStringLiteral("saved"));
        ASSERT_TRUE(session->save());
        insertItem(*session, QStringLiteral("unsaved"));
        ASSERT_TRUE(session->writeRecovery());
        ASSERT_TRUE(session->waitForRecovery(WriterBound));
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        const KillAt at = c.at;
        calls->renameat2 = [at, beneath](int fromFolder, const char* from, int toFolder, const char* to,
                                         unsigned flags) {
            if (at == KillAt::BeforeTheRename && QByteArray(to) == StoreName.toUtf8()) {
                errno = EIO;
                return -1;
            }
            return beneath.renameat2(fromFolder, from, toFolder, to, flags);
        };
        calls->unlinkat = [beneath](int folder, const char* name, int flags) {
            if (QByteArray(name).contains(".recovery-")) {
                errno = EIO; // the kill: nothing removes it
                return -1;
            }
            return beneath.unlinkat(folder, name, flags);
        };
        if (c.at == KillAt::BeforeTheFolderSync)
            session->failNextWrites(1, ManagedObjectContext::WriteStep::SyncingFolder);
        if (c.at == KillAt::WithAWriteDuringTheSave) {
            ASSERT_TRUE(session->saveInBackground({}));
            ASSERT_TRUE(session->writeRecovery()) << "a write of the very changes the save flies with";
            session->waitForSaves();
        } else {
            session->save();
        }
        ASSERT_TRUE(session->waitForRecovery(WriterBound));
        session.reset();
    }

    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(int(found.front().verdict), int(c.verdict)) << int(found.front().holds);
    if (c.verdict != RescuedFile::Verdict::Remove)
        return;
    EXPECT_TRUE(removeRescuedFile(found.front().path));
    next.reset();
    std::unique_ptr<ManagedObjectContext> after = openWithPlan();
    after->keepEarlierRecovery();
    EXPECT_TRUE(after->filesRescued().isEmpty()) << "nothing named";
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledAroundASave,
    testing::Values(KillCase{"beforeTheRename", KillAt::BeforeTheRename, RescuedFile::Verdict::Offer},
                    KillCase{"beforeTheFolderSync", KillAt::BeforeTheFolderSync, RescuedFile::Verdict::Remove},
                    KillCase{"beforeTheRemoval", KillAt::BeforeTheRemoval, RescuedFile::Verdict::Remove},
                    KillCase{"withAWriteDuringTheSave", KillAt::WithAWriteDuringTheSave, RescuedFile::Verdict::Remove},
                    KillCase{"afterARestoresSave", KillAt::AfterARestoresSave, RescuedFile::Verdict::Remove}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// The copy a Restore keeps of the store file is written under a temporary name and named only once whole
// and synced; a copy a kill cut under that name goes at the next start, unnamed, and a copy of the store
// file's size with other bytes is the user's, told and left.
TEST_F(RescueTrust, ABeforeRestoreCopyTakesItsNameOnlyOnceWhole) {
    ASSERT_FALSE(killedSessionAt(path()).isEmpty());
    const QString storeFolder = QFileInfo(path()).absolutePath();
    const auto copies = [&] {
        return QDir(storeFolder).entryList({StoreName + QStringLiteral(".before-restore-*")}, QDir::Files);
    };
    QString kept;
    QStringList writtenTo;
    {
        std::unique_ptr<ManagedObjectContext> restoring = openWithPlan();
        restoring->keepEarlierRecovery();
        std::mutex mutex;
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        calls->write = [&, beneath](int fd, const void* from, size_t length) {
            const QString name = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
            if (name.contains(QStringLiteral(".before-restore-"))) {
                const std::lock_guard lock(mutex);
                writtenTo << QFileInfo(name).fileName() + QLatin1Char(' ') + copies().join(QLatin1Char(' '));
            }
            return beneath.write(fd, from, length);
        };
        StoreError error;
        ASSERT_TRUE(restoring->restoreFrom(restoring->filesRescued().front().path, &kept, &error));
    }
    ASSERT_FALSE(writtenTo.isEmpty());
    for (const QString& seen : writtenTo)
        EXPECT_FALSE(seen.contains(QRegularExpression(QStringLiteral("before-restore-[0-9-]+( |$)"))))
            << "no copy under a whole copy's name while it is written: " << seen.toStdString();
    EXPECT_EQ(copies(), QStringList{QFileInfo(kept).fileName()});
    EXPECT_EQ(bytesOf(kept), bytesOf(path()));

    // Killed inside a later copy, and a copy of the store's size with other bytes beside it.
    const QByteArray store = bytesOf(path());
    const QString cut = path() + QStringLiteral(".before-restore-2026-12-01-101112.incomplete-0123456789abcdef");
    const QString otherBytes = path() + QStringLiteral(".before-restore-2026-12-01-101113");
    for (const auto& [file, bytes] :
         {std::pair{cut, store.left(store.size() / 2)}, std::pair{otherBytes, QByteArray(store).replace("saved", "SAVED")}}) {
        QFile planted(file);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        ASSERT_EQ(planted.write(bytes), bytes.size());
    }
    ASSERT_EQ(bytesOf(otherBytes).size(), store.size());
    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    EXPECT_FALSE(QFileInfo::exists(cut)) << "no cut copy left";
    EXPECT_FALSE(QFileInfo::exists(kept)) << "the store file holds the same bytes";
    EXPECT_TRUE(QFileInfo::exists(otherBytes)) << "other bytes: the user's";
    const QList<RescuedFile> named = holding(next->filesRescued(), Holds::RestoreCopy);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.front().path, otherBytes);
}

// The writer and every remover keep the start's rule: a link another user made at a folder's name
// (leading to a folder of the user's own) and a folder another user owns that anyone may write to are
// never written to, nor is anything in them removed; the recovery file goes to the next folder.
TEST_F(RescueTrust, TheWriterAndTheRemoversKeepOutOfFoldersTheStartWouldNotRead) {
    const QString mine = elsewhere.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0700), 0);
    const QString linked = elsewhere.filePath(QStringLiteral("machine"));
    ASSERT_TRUE(QFile::link(mine, linked));
    ASSERT_EQ(::lchown(QFile::encodeName(linked).constData(), OtherUser, OtherUser), 0);
    const QString shared = elsewhere.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), OtherUser, OtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);

    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    context->setRescueFolder({linked, shared, folder()}, StoreName);
    insertItem(*context, QStringLiteral("unsaved"));
    ASSERT_TRUE(context->writeRecovery());
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    // What the other user's folders hold now, the store's recovery name among them.
    const QString recovery = named(QStringLiteral("*.recovery-*")).value(0);
    ASSERT_FALSE(recovery.isEmpty()) << "written to the folder the start reads";
    QFile theirs(QDir(shared).filePath(recovery));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("theirs");
    theirs.close();
    ASSERT_EQ(::chown(QFile::encodeName(theirs.fileName()).constData(), OtherUser, OtherUser), 0);
    const QMap<QString, QByteArray> mineBefore = contentsOf(mine);
    const QMap<QString, QByteArray> sharedBefore = contentsOf(shared);
    EXPECT_TRUE(mineBefore.isEmpty()) << "nothing written through the link";

    insertItem(*context, QStringLiteral("more"));
    ASSERT_TRUE(context->writeRecovery());
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    ASSERT_TRUE(context->save());
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    EXPECT_TRUE(named(QStringLiteral("*.recovery-*")).isEmpty()) << "its own removed";
    EXPECT_EQ(contentsOf(mine), mineBefore);
    EXPECT_EQ(contentsOf(shared), sharedBefore) << "another user's file never removed";
}
