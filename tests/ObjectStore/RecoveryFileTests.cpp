// The store's recovery file on the local disk: written whole from memory, replaced, removed once a save
// holds every change; what a start makes of it and of rescues, judged against the store file; and a
// recovered store taken in place of the store file's rows.
#include "FileKind.h"
#include "MetadataDict.h"
#include "RescueFile.h"
#include "SilentFolder.h"
#include "StoreTestSupport.h"
#include "SystemCalls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString StoreName = QStringLiteral("store.xml");
constexpr char ThisUUID[] = "0A1B2C3D-0000-4000-8000-00000000ABCD";
constexpr char OtherUUID[] = "9F8E7D6C-0000-4000-8000-00000000DCBA";
constexpr auto WriterBound = 30s;

// Items with the metadata given: a store file, or a rescue's bytes.
QByteArray storeWith(const QStringList& items, const QByteArray& metadata, const char* uuid = ThisUUID) {
    QByteArray objects;
    for (qsizetype i = 0; i < items.size(); ++i)
        objects += "    <object type=\"ITEM\" id=\"z" + QByteArray::number(i + 1) +
                   "\">\n        <attribute name=\"id\" type=\"string\">" + items[i].toUtf8() +
                   "</attribute>\n    </object>\n";
    return storeFile(objects, metadata).replace(ThisUUID, uuid);
}

// A plist of the text keys and values given.
QByteArray metadataOf(const std::vector<std::pair<QString, QString>>& values) {
    QByteArray dict;
    for (const auto& [key, value] : values)
        dict += "<key>" + key.toUtf8() + "</key><string>" + value.toUtf8() + "</string>";
    return "<plist version=\"1.0\"><dict>" + dict + "</dict></plist>";
}

class RecoveryFile : public StoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(elsewhere.isValid()); }

    QString folder() const { return elsewhere.filePath(QStringLiteral("state/rescued")); }
    std::unique_ptr<ManagedObjectContext> openWithPlan() {
        std::unique_ptr<ManagedObjectContext> context = open();
        context->setRescueFolder({folder()}, StoreName);
        return context;
    }
    QStringList filesThere() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QStringList recoveryFiles() const {
        return QDir(folder()).entryList({StoreName + QStringLiteral(".recovery-*")}, QDir::Files | QDir::Hidden);
    }
    // The recovery file written from the context as it stands, and that write ended.
    static void writeRecoveryAndWait(ManagedObjectContext& context) {
        ASSERT_TRUE(context.writeRecovery());
        ASSERT_TRUE(context.waitForRecovery(WriterBound));
    }
    void writeThere(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir elsewhere;
};

} // namespace

// Changes are written, whole and under one name, replaced by later ones, and the file goes once a save
// holds every change; a store with nothing unsaved writes nothing.
TEST_F(RecoveryFile, HoldsTheUnsavedStoreUntilASaveHoldsEveryChange) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    EXPECT_TRUE(filesThere().isEmpty()) << "nothing unsaved, nothing written";

    insertItem(*context, QStringLiteral("first"));
    ASSERT_TRUE(context->save());
    insertItem(*context, QStringLiteral("second"));
    EXPECT_FALSE(context->recoveryIsCurrent());
    ASSERT_TRUE(context->writeRecovery());
    EXPECT_TRUE(context->recoveryIsCurrent());
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    ASSERT_EQ(recoveryFiles().size(), 1);
    EXPECT_EQ(filesThere(), recoveryFiles()) << "nothing left beside it";
    const QString recovery = QDir(folder()).filePath(recoveryFiles().front());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^store\\.xml\\.recovery-[0-9a-f]{16}$"))
                    .match(recoveryFiles().front())
                    .hasMatch());
    EXPECT_EQ(QFile::permissions(recovery) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(itemsIn(recovery), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));

    insertItem(*context, QStringLiteral("third"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    EXPECT_EQ(recoveryFiles(), QStringList{QFileInfo(recovery).fileName()}) << "replaced, not added to";
    EXPECT_EQ(itemsIn(recovery),
              (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));

    ASSERT_TRUE(context->save());
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    EXPECT_TRUE(filesThere().isEmpty()) << filesThere().join(' ').toStdString();
}

// A save that lands holding fewer changes than the recovery file leaves the file: it holds changes that
// only memory holds besides, and a start offers it over the store the save wrote.
TEST_F(RecoveryFile, ASaveOfOlderChangesKeepsTheFileOfNewerOnes) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    insertItem(*context, QStringLiteral("saved"));
    ASSERT_TRUE(context->saveInBackground({}));
    insertItem(*context, QStringLiteral("only in memory"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    context->waitForSaves();
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    ASSERT_EQ(recoveryFiles().size(), 1);
    const QString recovery = QDir(folder()).filePath(recoveryFiles().front());
    EXPECT_EQ(itemsIn(recovery), (std::vector<QString>{QStringLiteral("only in memory"), QStringLiteral("saved")}));
    context.reset();

    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(int(found.front().holds), int(RescuedFile::Holds::Newer)) << "it extends the save that landed";
}

// Nothing is given the recovery file's name before its bytes are on disk, and the write is not done
// before the folder that names it is: where either sync fails, the file it replaces stays.
TEST_F(RecoveryFile, IsNamedOnlyOnceSyncedAndDoneOnlyOnceItsFolderIs) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    insertItem(*context, QStringLiteral("kept"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    ASSERT_EQ(recoveryFiles().size(), 1);
    const QString recovery = QDir(folder()).filePath(recoveryFiles().front());

    struct Case {
        const char* name;
        bool failFileSync;
    };
    for (const Case& c : {Case{"the file's sync fails", true}, Case{"the folder's sync fails", false}}) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::vector<std::string> steps;
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        const QString place = QFileInfo(folder()).canonicalFilePath();
        const auto inFolder = [&](int fd) {
            const QString target = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
            return target == place ? 2 : target.startsWith(place + QLatin1Char('/')) ? 1 : 0;
        };
        calls->fsync = [&](int fd) {
            const int where = inFolder(fd);
            {
                const std::lock_guard lock(mutex);
                if (where != 0)
                    steps.push_back(where == 2 ? "folder synced" : "file synced");
            }
            if ((where == 1 && c.failFileSync) || (where == 2 && !c.failFileSync)) {
                errno = EIO;
                return -1;
            }
            return beneath.fsync(fd);
        };
        calls->renameat2 = [&](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
            {
                const std::lock_guard lock(mutex);
                steps.push_back("named");
            }
            return beneath.renameat2(fromAt, from, toAt, to, flags);
        };
        insertItem(*context, QStringLiteral("lost"));
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
        const std::lock_guard lock(mutex);
        if (c.failFileSync) {
            EXPECT_EQ(steps, (std::vector<std::string>{"file synced"}));
            EXPECT_EQ(itemsIn(recovery), std::vector<QString>{QStringLiteral("kept")}) << "the one before stays";
        } else {
            EXPECT_EQ(steps, (std::vector<std::string>{"file synced", "named", "folder synced"}));
        }
        for (const QString& name : filesThere())
            EXPECT_FALSE(name.contains(QStringLiteral(".incomplete-"))) << name.toStdString();
    }
}

// One file, written by one writer at a time: asks that come while a write is on the way wait for it, and
// only the newest of them is written.
TEST_F(RecoveryFile, OneWriteAtATimeAndOnlyTheNewestOfThoseWaiting) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};
    std::atomic<int> made{0};
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    const QString place = QFileInfo(elsewhere.path()).canonicalFilePath();
    calls->openat = [&](int at, const char* name, int flags, mode_t mode) {
        const int fd = beneath.openat(at, name, flags, mode);
        if (fd >= 0 && (flags & O_CREAT) != 0 &&
            QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget().startsWith(place)) {
            ++made;
            mostOpen = std::max(mostOpen.load(), ++open);
            std::this_thread::sleep_for(50ms); // a slow disk: the next asks arrive meanwhile
        }
        return fd;
    };
    calls->close = [&](int fd) {
        if (QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget().startsWith(place))
            --open;
        return beneath.close(fd);
    };
    for (int i = 0; i < 10; ++i) {
        insertItem(*context, QStringLiteral("item%1").arg(i));
        ASSERT_TRUE(context->writeRecovery());
    }
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    EXPECT_EQ(mostOpen.load(), 1);
    EXPECT_LE(made.load(), 2) << "the first, then the newest of those that waited";
    ASSERT_EQ(recoveryFiles().size(), 1);
    EXPECT_EQ(itemsIn(QDir(folder()).filePath(recoveryFiles().front())).size(), 10u);
}

namespace {

enum class StoreFileNow { Marked, Missing };

struct JudgedCase {
    const char* name;
    QByteArray (*rescue)();
    const char* fileName; // in the rescue folder
    StoreFileNow storeFile;
    RescuedFile::Holds holds;
};

// The store file carries M0; rescues record what they extend, and their own marks.
QByteArray recorded(const char* uuid, const QString& ownMark, const QString& storeFile, const QString& extends,
                    const QStringList& items = {QStringLiteral("first"), QStringLiteral("second")}) {
    std::vector<std::pair<QString, QString>> values{{QStringLiteral("QuorvantellSaveMark"), ownMark},
                                                    {QStringLiteral("QuorvantellRecoveryOf"), storeFile},
                                                    {QStringLiteral("QuorvantellRecoveryExtends"), extends},
                                                    {QStringLiteral("QuorvantellRecoveryMoment"),
                                                     QStringLiteral("2026-12-01T10:11:12Z")}};
    return storeWith(items, metadataOf(values), uuid);
}

// The path the tests' store file has is not known when the table is made: "@store" stands for it.
const QString StorePlaceholder = QStringLiteral("@store");

const JudgedCase JudgedCases[] = {
    {"changesTheFileLacks", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M0"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::Newer},
    {"theSameStoreReachedAtAnotherPath",
     [] { return recorded(ThisUUID, "R1", QStringLiteral("/mnt/old-share/store.xml"), "M0"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::Newer},
    {"extendingASaveInFlight", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M9 M0"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::Newer},
    {"theFileSavedSince", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M9"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::SavedSince},
    {"theSaveItWasWrittenBesideLanded", [] { return recorded(ThisUUID, "M0", StorePlaceholder, "M9"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::AlreadyHeld},
    {"anotherStoreAtThisPath", [] { return recorded(OtherUUID, "R1", StorePlaceholder, "M0"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::AnotherStore},
    {"wholeButNeverRenamed", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M0"); },
     "store.xml.rescued-2026-12-01-101112.incomplete-0123456789abcdef", StoreFileNow::Marked,
     RescuedFile::Holds::Newer},
    {"cutShort", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M0").chopped(30); },
     "store.xml.rescued-2026-12-01-101112.incomplete-0123456789abcdef", StoreFileNow::Marked,
     RescuedFile::Holds::CutShort},
    {"anOlderProgramsRescue", [] { return storeWith({QStringLiteral("first")}, metadataOf({})); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::ThisStore},
    {"anotherCopysRecoveryFile", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M0"); },
     "store.xml.recovery-0123456789abcdef", StoreFileNow::Marked, RescuedFile::Holds::Newer},
    {"aNewStoreNeverSaved", [] { return recorded(OtherUUID, "R1", StorePlaceholder, "none"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Missing, RescuedFile::Holds::Newer},
    {"noIdentifierRecordingAnotherFile",
     [] { return recorded("", "R1", QStringLiteral("/elsewhere/store.xml"), "M0"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::AnotherStore},
    {"noIdentifierRecordingThisFile", [] { return recorded("", "R1", StorePlaceholder, "M0"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Marked, RescuedFile::Holds::Newer},
    {"theStoreFileMissing", [] { return recorded(ThisUUID, "R1", StorePlaceholder, "M0"); },
     "store.xml.recovery-0123456789abcdef", StoreFileNow::Missing, RescuedFile::Holds::Newer},
    {"anotherNewStoresOfThisName",
     [] { return recorded(OtherUUID, "R1", QStringLiteral("/elsewhere/store.xml"), "none"); },
     "store.xml.rescued-2026-12-01-101112", StoreFileNow::Missing, RescuedFile::Holds::AnotherStore},
};

class JudgedRescue : public RecoveryFile, public testing::WithParamInterface<JudgedCase> {};

} // namespace

// A start judges what each file holds against the store file as it stands: by the store's identifier, not
// the path it was reached at; by the marks of the files it extends, so that a file saved since is never
// offered over it; and by its end, so that a whole file under its temporary name is never called cut.
TEST_P(JudgedRescue, IsToldByWhatTheStoreFileHolds) {
    const JudgedCase& c = GetParam();
    if (c.storeFile == StoreFileNow::Marked)
        writeFile(storeWith({QStringLiteral("first")}, metadataOf({{QStringLiteral("QuorvantellSaveMark"),
                                                                    QStringLiteral("M0")}})));
    writeThere(QString::fromLatin1(c.fileName), c.rescue().replace(StorePlaceholder.toUtf8(), path().toUtf8()));
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    const QList<RescuedFile> found = context->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().path, QDir(folder()).filePath(QString::fromLatin1(c.fileName)));
    EXPECT_EQ(int(found.front().holds), int(c.holds));
    if (c.holds == RescuedFile::Holds::Newer) {
        EXPECT_EQ(found.front().moment.toMSecsSinceEpoch(), utc(2026, 12, 1, 10, 11, 12).toMSecsSinceEpoch());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, JudgedRescue, testing::ValuesIn(JudgedCases),
                         [](const testing::TestParamInfo<JudgedCase>& info) { return std::string(info.param.name); });

namespace {

using Verdict = RescuedFile::Verdict;
using Holds = RescuedFile::Holds;

// A file of this store: its own mark, the mark it extends, the moment it records and, where given, its write
// ("<session>:<changes>").
QByteArray written(const QString& ownMark, const QString& extends, const QString& moment, const QString& write = {},
                   const char* uuid = ThisUUID) {
    std::vector<std::pair<QString, QString>> values{{QStringLiteral("QuorvantellSaveMark"), ownMark},
                                                    {QStringLiteral("QuorvantellRecoveryOf"), StorePlaceholder},
                                                    {QStringLiteral("QuorvantellRecoveryExtends"), extends},
                                                    {QStringLiteral("QuorvantellRecoveryMoment"), moment}};
    if (!write.isEmpty())
        values.emplace_back(QStringLiteral("QuorvantellRecoveryWrite"), write);
    return storeWith({QStringLiteral("first"), QStringLiteral("second")}, metadataOf(values), uuid);
}

// "@recovery" in a planted name stands for this store file's recovery file's name.
const QString RecoveryPlaceholder = QStringLiteral("@recovery");
const QString CutSuffix = QStringLiteral(".incomplete-0123456789abcdef");

struct PlantedFile {
    QString name;
    QByteArray bytes;
};

struct JudgedFile {
    QString name; // as the start leaves it
    Verdict verdict;
    Holds holds;
};

struct VerdictCase {
    const char* name;
    std::vector<std::pair<QString, QString>> store; // the store file's records besides its mark, M0
    std::vector<PlantedFile> planted;
    std::vector<JudgedFile> judged; // every file the start tells of, with its verdict
    QStringList gone;               // removed by the start before it judged
};

const QString First = QStringLiteral("2026-12-01T10:11:12Z");
const QString Second = QStringLiteral("2026-12-02T10:11:12Z");
const QString FirstName = QStringLiteral("store.xml.rescued-2026-12-01-101112");
const QString SecondName = QStringLiteral("store.xml.rescued-2026-12-02-101112");

const VerdictCase VerdictCases[] = {
    {"twoNewerFilesOneDeclinedThenACrash",
     {},
     {{FirstName, written("R1", "M0", First, "S1:3")}, {SecondName, written("R2", "M0", Second, "S2:2")}},
     {{FirstName, Verdict::Offer, Holds::Newer}, {SecondName, Verdict::Offer, Holds::Newer}},
     {}},
    {"aWholeCutWriteTheOnlyCopy",
     {},
     {{RecoveryPlaceholder + CutSuffix, written("R1", "M0", First, "S1:4")}},
     {{FirstName, Verdict::Offer, Holds::Newer}},
     {RecoveryPlaceholder + CutSuffix}},
    {"aCutWrite",
     {},
     {{RecoveryPlaceholder + CutSuffix, written("R1", "M0", First, "S1:4").chopped(40)}},
     {},
     {RecoveryPlaceholder + CutSuffix}},
    {"aWholeCutWriteANewerFileHolds",
     {},
     {{RecoveryPlaceholder + CutSuffix, written("R1", "M0", First, "S1:4")},
      {SecondName, written("R2", "M0", Second, "S1:9")}},
     {{FirstName, Verdict::Remove, Holds::AlreadyHeld}, {SecondName, Verdict::Offer, Holds::Newer}},
     {}},
    {"filesALandedSaveHoldsByItsRecord",
     {{QStringLiteral("QuorvantellHeldWrites"), QStringLiteral("S1:5 S0:2")}},
     {{FirstName, written("R1", "M9", First, "S1:5")}, {SecondName, written("R2", "M9", Second, "S0:1")}},
     {{FirstName, Verdict::Remove, Holds::AlreadyHeld}, {SecondName, Verdict::Remove, Holds::AlreadyHeld}},
     {}},
    {"aFileWithChangesPastTheLandedSave",
     {{QStringLiteral("QuorvantellHeldWrites"), QStringLiteral("S1:5")}},
     {{FirstName, written("R1", "M9", First, "S1:6")}, {SecondName, written("R2", "M0", Second, "S1:7")}},
     {{FirstName, Verdict::Remove, Holds::AlreadyHeld}, {SecondName, Verdict::Offer, Holds::Newer}},
     {}},
    {"aFileDeclinedThenSavedOver",
     {{QStringLiteral("QuorvantellDeclinedFiles"), QStringLiteral("R1")}},
     {{FirstName, written("R1", "M9", First, "S1:3")}, {SecondName, written("R2", "M9", Second, "S2:3")}},
     {{FirstName, Verdict::Tell, Holds::Declined}, {SecondName, Verdict::Tell, Holds::SavedSince}},
     {}},
    {"anOlderProgramsFileWithoutRecords",
     {{QStringLiteral("QuorvantellHeldWrites"), QStringLiteral("S1:5")}},
     {{FirstName, written("R1", "M9", First)}},
     {{FirstName, Verdict::Tell, Holds::SavedSince}},
     {}},
    {"anotherStoresLiveRecoveryFile",
     {},
     {{QStringLiteral("store.xml.recovery-0123456789abcdef"), written("R1", "M0", First, "S1:3", OtherUUID)}},
     {{QStringLiteral("store.xml.recovery-0123456789abcdef"), Verdict::Leave, Holds::AnotherStore}},
     {}},
};

class VerdictTable : public RecoveryFile, public testing::WithParamInterface<VerdictCase> {
protected:
    QString withRecoveryName(QString name) const {
        const QByteArray digest =
            QCryptographicHash::hash(path().toUtf8(), QCryptographicHash::Sha1).left(8).toHex();
        return name.replace(RecoveryPlaceholder, StoreName + QStringLiteral(".recovery-") + QString::fromLatin1(digest));
    }
};

} // namespace

// The one judge of a start: each file the folders hold, against the store file as read and its records,
// gets one verdict (offer, tell as its kind, remove, leave); what a write left under its temporary name is
// made a rescue where whole and removed where cut before anything is judged, and a removal verdict is
// carried out by the one remover, leaving every other file as it stands.
TEST_P(VerdictTable, EachFileGetsOneVerdict) {
    const VerdictCase& c = GetParam();
    std::vector<std::pair<QString, QString>> store{{QStringLiteral("QuorvantellSaveMark"), QStringLiteral("M0")}};
    store.insert(store.end(), c.store.begin(), c.store.end());
    writeFile(storeWith({QStringLiteral("first")}, metadataOf(store)));
    for (const PlantedFile& file : c.planted)
        ASSERT_NO_FATAL_FAILURE(writeThere(withRecoveryName(file.name),
                                           QByteArray(file.bytes).replace(StorePlaceholder.toUtf8(), path().toUtf8())));

    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    context->keepEarlierRecovery();
    for (const QString& name : c.gone)
        EXPECT_FALSE(filesThere().contains(withRecoveryName(name))) << name.toStdString();
    const QList<RescuedFile> found = context->filesRescued();
    ASSERT_EQ(size_t(found.size()), c.judged.size()) << filesThere().join(' ').toStdString();
    for (const JudgedFile& expected : c.judged) {
        const auto file = std::find_if(found.begin(), found.end(), [&](const RescuedFile& judged) {
            return QFileInfo(judged.path).fileName() == withRecoveryName(expected.name);
        });
        ASSERT_NE(file, found.end()) << expected.name.toStdString();
        EXPECT_EQ(int(file->verdict), int(expected.verdict)) << expected.name.toStdString();
        EXPECT_EQ(int(file->holds), int(expected.holds)) << expected.name.toStdString();
    }
    // Carried out: what is removed goes, everything else stays as it was.
    for (const RescuedFile& file : found) {
        if (file.verdict == Verdict::Remove) {
            EXPECT_TRUE(removeRescuedFile(file.path)) << file.path.toStdString();
        }
    }
    for (const RescuedFile& file : found)
        EXPECT_EQ(QFileInfo::exists(file.path), file.verdict != Verdict::Remove) << file.path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, VerdictTable, testing::ValuesIn(VerdictCases),
                         [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// A start turns the recovery file a session before left into a rescue, so that this session's own never
// takes its place; its changes are judged and offered as any rescue's.
TEST_F(RecoveryFile, ASessionsRecoveryFileIsKeptAsARescueByTheNext) {
    {
        std::unique_ptr<ManagedObjectContext> context = openWithPlan();
        insertItem(*context, QStringLiteral("first"));
        ASSERT_TRUE(context->save());
        insertItem(*context, QStringLiteral("unsaved"));
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
        ASSERT_EQ(recoveryFiles().size(), 1);
        // Killed here: nothing removes it.
    }
    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    EXPECT_TRUE(recoveryFiles().isEmpty());
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(QFileInfo(found.front().path).fileName().startsWith(StoreName + QStringLiteral(".rescued-")))
        << found.front().path.toStdString();
    EXPECT_EQ(int(found.front().holds), int(RescuedFile::Holds::Newer));

    // Restored: the rows are the rescue's, the store file as it stood is kept beside it, and the next
    // save puts the recovered store at its place, without the rescue's record.
    const QByteArray before = fileBytes();
    QString kept;
    StoreError error;
    ASSERT_TRUE(next->restoreFrom(found.front().path, &kept, &error)) << error.userInfoText().toStdString();
    EXPECT_EQ(bytesOf(kept), before);
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(path()).absolutePath());
    EXPECT_TRUE(next->hasChanges());
    EXPECT_EQ(next->count(FetchRequest(QStringLiteral("Item"))), 2);
    ASSERT_TRUE(next->save(&error)) << error.userInfoText().toStdString();
    EXPECT_EQ(itemsIn(path()), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("unsaved")}));
    EXPECT_FALSE(fileBytes().contains("QuorvantellRecovery"));
}

// The rescue the start makes of a session's recovery file takes a name no other file has: a rescue of the
// same second (another session's, a quit's) is never replaced, and the new one takes the next number.
TEST_F(RecoveryFile, ASessionsRecoveryFileNeverTakesTheNameOfARescueOfTheSameSecond) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    {
        std::unique_ptr<ManagedObjectContext> context = openWithPlan();
        insertItem(*context, QStringLiteral("unsaved"));
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
        ASSERT_EQ(recoveryFiles().size(), 1);
    }
    // Every second the recovery file may record its moment in already has a rescue of another store.
    QStringList planted;
    const QByteArray another = storeWith({QStringLiteral("another's")}, metadataOf({}), OtherUUID);
    for (QDateTime at = before; at <= QDateTime::currentDateTime().addSecs(1); at = at.addSecs(1)) {
        planted << StoreName + QStringLiteral(".rescued-") + at.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        ASSERT_NO_FATAL_FAILURE(writeThere(planted.back(), another));
    }
    std::unique_ptr<ManagedObjectContext> next = openWithPlan();
    next->keepEarlierRecovery();
    EXPECT_TRUE(recoveryFiles().isEmpty());
    for (const QString& name : planted)
        EXPECT_EQ(bytesOf(QDir(folder()).filePath(name)), another) << name.toStdString() << " left as it was";
    QStringList numbered;
    for (const QString& name : filesThere())
        if (!planted.contains(name))
            numbered << name;
    ASSERT_EQ(numbered.size(), 1) << filesThere().join(' ').toStdString();
    EXPECT_TRUE(numbered.front().endsWith(QStringLiteral("-2"))) << numbered.front().toStdString();
    EXPECT_EQ(itemsIn(QDir(folder()).filePath(numbered.front())), std::vector<QString>{QStringLiteral("unsaved")});
}

// A rescue that cannot be read is not taken: the rows read from the store file stay, and nothing is kept
// beside it.
TEST_F(RecoveryFile, ARestoreThatCannotReadItsFileChangesNothing) {
    writeFile(storeWith({QStringLiteral("first")}, metadataOf({{QStringLiteral("QuorvantellSaveMark"),
                                                                QStringLiteral("M0")}})));
    writeThere(QStringLiteral("store.xml.rescued-2026-12-01-101112"), "<database>not a store");
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    QString kept;
    StoreError error;
    EXPECT_FALSE(context->restoreFrom(QDir(folder()).filePath(QStringLiteral("store.xml.rescued-2026-12-01-101112")),
                                      &kept, &error));
    EXPECT_TRUE(error.isSet());
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->count(FetchRequest(QStringLiteral("Item"))), 1);
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{StoreName});
}

namespace {

// Whether the descriptor is open on the folder itself (2), on something in it (1), or elsewhere (0).
int placeOf(int fd, const QString& folder) {
    const QString target = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    return target == folder ? 2 : target.startsWith(folder + QLatin1Char('/')) ? 1 : 0;
}

enum class FailingAt { Create, Write, FileSync };

struct EveryFolderCase {
    const char* name;
    FailingAt at;
    int error;
};

const EveryFolderCase EveryFolderCases[] = {
    {"fullAtCreate", FailingAt::Create, ENOSPC},
    {"fullAtWrite", FailingAt::Write, ENOSPC},
    {"failingDiskAtWrite", FailingAt::Write, EIO},
    {"failingDiskAtSync", FailingAt::FileSync, EIO},
};

class EveryFolderFailing : public RecoveryFile, public testing::WithParamInterface<EveryFolderCase> {
protected:
    QString secondFolder() const { return elsewhere.filePath(QStringLiteral("data/rescued")); }
};

} // namespace

// A recovery file no folder takes is told once, with each folder's reason, however many writes fail
// after; once one has succeeded, the next failure is told again. The file before is never removed.
TEST_P(EveryFolderFailing, IsToldOnceAndAgainOnlyAfterAWriteSucceeded) {
    const EveryFolderCase& c = GetParam();
    std::unique_ptr<ManagedObjectContext> context = open();
    context->setRescueFolder({folder(), secondFolder()}, StoreName);
    insertItem(*context, QStringLiteral("kept"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    EXPECT_EQ(context->recoveryFailureToTell(), std::nullopt) << "written";

    std::atomic<bool> failing{true};
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    const QString place = QFileInfo(elsewhere.path()).canonicalFilePath();
    calls->openat = [&, beneath](int at, const char* name, int flags, mode_t mode) {
        if (failing && c.at == FailingAt::Create && (flags & O_CREAT) != 0 && placeOf(at, place) != 0) {
            errno = c.error;
            return -1;
        }
        return beneath.openat(at, name, flags, mode);
    };
    calls->write = [&, beneath](int fd, const void* from, size_t length) -> ssize_t {
        if (failing && c.at == FailingAt::Write && placeOf(fd, place) == 1) {
            errno = c.error;
            return -1;
        }
        return beneath.write(fd, from, length);
    };
    calls->fsync = [&, beneath](int fd) {
        if (failing && c.at == FailingAt::FileSync && placeOf(fd, place) == 1) {
            errno = c.error;
            return -1;
        }
        return beneath.fsync(fd);
    };
    const auto writeAnother = [&](const QString& item) {
        insertItem(*context, item);
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    };

    ASSERT_NO_FATAL_FAILURE(writeAnother(QStringLiteral("lost 1")));
    const std::optional<QString> told = context->recoveryFailureToTell();
    ASSERT_TRUE(told.has_value()) << "the first failure is told";
    for (const QString& each : {folder(), secondFolder()})
        EXPECT_TRUE(told->contains(each)) << told->toStdString();
    EXPECT_TRUE(told->contains(systemErrorText(c.error))) << told->toStdString();
    for (const QString& item : {QStringLiteral("lost 2"), QStringLiteral("lost 3")}) {
        ASSERT_NO_FATAL_FAILURE(writeAnother(item));
        EXPECT_EQ(context->recoveryFailureToTell(), std::nullopt) << "told once, not at every write";
    }
    ASSERT_EQ(recoveryFiles().size(), 1) << "the file before stays";
    EXPECT_EQ(itemsIn(QDir(folder()).filePath(recoveryFiles().front())), std::vector<QString>{QStringLiteral("kept")});

    failing = false;
    ASSERT_NO_FATAL_FAILURE(writeAnother(QStringLiteral("written again")));
    EXPECT_EQ(context->recoveryFailureToTell(), std::nullopt);
    failing = true;
    ASSERT_NO_FATAL_FAILURE(writeAnother(QStringLiteral("lost 4")));
    EXPECT_TRUE(context->recoveryFailureToTell().has_value()) << "told again after a write succeeded";
    for (const QString& each : {folder(), secondFolder()})
        for (const QString& name : QDir(each).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".incomplete-"))) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, EveryFolderFailing, testing::ValuesIn(EveryFolderCases),
                         [](const testing::TestParamInfo<EveryFolderCase>& info) {
                             return std::string(info.param.name);
                         });

// Where the folder's sync fails once the newer file took the recovery name, that file stays (the one it
// replaced is gone), and the writer knows it holds every change: a quit past its bound may name it.
TEST_F(RecoveryFile, AFileThatTookItsNameStaysWhereTheFolderSyncFails) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    insertItem(*context, QStringLiteral("first"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    {
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        const QString place = QFileInfo(folder()).canonicalFilePath();
        calls->fsync = [place, beneath](int fd) {
            if (placeOf(fd, place) == 2) {
                errno = EIO;
                return -1;
            }
            return beneath.fsync(fd);
        };
        insertItem(*context, QStringLiteral("second"));
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    }
    ASSERT_EQ(recoveryFiles().size(), 1) << filesThere().join(' ').toStdString();
    EXPECT_EQ(itemsIn(QDir(folder()).filePath(recoveryFiles().front())),
              (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    const QString rescue = context->recoveryAsRescue();
    ASSERT_FALSE(rescue.isEmpty()) << "the writer knows the file holds every change";
    EXPECT_EQ(itemsIn(rescue), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

// A file older than the changes in memory is never named as holding them: where the write in hand fails
// in every folder, the recovery file is not made the rescue, and a quit writes the whole store instead.
TEST_F(RecoveryFile, AnOlderFileIsNotTheRescueWhereTheWriteInHandFailed) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    insertItem(*context, QStringLiteral("first"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    const QString place = QFileInfo(folder()).canonicalFilePath();
    calls->openat = [place, beneath](int at, const char* name, int flags, mode_t mode) {
        if ((flags & O_CREAT) != 0 && placeOf(at, place) == 2 && QByteArray(name).contains(".recovery-")) {
            errno = ENOSPC; // the new file needs room beside the old
            return -1;
        }
        return beneath.openat(at, name, flags, mode);
    };
    insertItem(*context, QStringLiteral("second"));
    ASSERT_TRUE(context->writeRecovery());
    EXPECT_TRUE(context->recoveryIsCurrent()) << "asked for";
    ASSERT_TRUE(context->waitForRecovery(WriterBound));
    EXPECT_TRUE(context->recoveryAsRescue().isEmpty());
    ASSERT_EQ(recoveryFiles().size(), 1) << "left as it was";
    QString reason;
    const QString rescue = context->rescueEverything(&reason);
    ASSERT_FALSE(rescue.isEmpty()) << reason.toStdString();
    EXPECT_EQ(itemsIn(rescue), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

// A save that lands removes the recovery file it holds on its own thread: the window's thread, held
// here and never hearing of the save, is not waited for, so a kill then leaves nothing to offer.
TEST_F(RecoveryFile, ALandedSaveRemovesTheFileWithoutTheWindowsThread) {
    std::unique_ptr<ManagedObjectContext> context = openWithPlan();
    insertItem(*context, QStringLiteral("first"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    ASSERT_EQ(recoveryFiles().size(), 1);
    bool finished = false;
    ASSERT_TRUE(context->saveInBackground([&finished](const StoreError&) { finished = true; }));
    // No event runs here: the save's report waits for the window's thread.
    for (int look = 0; look < 3'000 && !recoveryFiles().isEmpty(); ++look)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(recoveryFiles().isEmpty()) << filesThere().join(' ').toStdString();
    EXPECT_FALSE(finished);
    context->waitForSaves();
    EXPECT_TRUE(finished);
}

// A folder's fsync slower than its bound: the writer goes on to the next folder, and the try it left
// never names its file, nor does any later write go to that folder until the left try ended. One
// recovery file, of the newest changes; nothing left under a temporary name.
TEST_F(RecoveryFile, ATryLeftForASlowSyncNeverNamesItsFile) {
    const QString second = elsewhere.filePath(QStringLiteral("data/rescued"));
    std::unique_ptr<ManagedObjectContext> context = open();
    context->setRescueFolder({folder(), second}, StoreName);
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString slow = QFileInfo(folder()).canonicalFilePath();
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
    std::atomic<int> waiting{0};
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->fsync = [&, beneath](int fd) {
        if (placeOf(fd, slow) == 1) {
            ++waiting;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return !held; });
        }
        return beneath.fsync(fd);
    };
    const auto recoveryIn = [](const QString& where) {
        return QDir(where)
            .entryList({StoreName + QStringLiteral(".recovery-*")}, QDir::Files | QDir::Hidden)
            .filter(QRegularExpression(QStringLiteral("^[^-]*-[0-9a-f]{16}$")));
    };
    insertItem(*context, QStringLiteral("first"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    insertItem(*context, QStringLiteral("second"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    EXPECT_EQ(waiting.load(), 1) << "the folder with a try left in it is passed over";
    ASSERT_EQ(recoveryIn(second).size(), 1);
    EXPECT_EQ(itemsIn(QDir(second).filePath(recoveryIn(second).front())),
              (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    {
        const std::lock_guard lock(mutex);
        held = false;
    }
    released.notify_all();
    // The left try ends: its file goes, and the first folder takes the next write again.
    insertItem(*context, QStringLiteral("third"));
    for (int attempt = 0; attempt < 300 && recoveryIn(folder()).isEmpty(); ++attempt) {
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
        if (recoveryIn(folder()).isEmpty())
            std::this_thread::sleep_for(10ms);
        insertItem(*context, QStringLiteral("more %1").arg(attempt));
    }
    ASSERT_EQ(recoveryIn(folder()).size(), 1);
    EXPECT_GE(itemsIn(QDir(folder()).filePath(recoveryIn(folder()).front())).size(), 3u) << "the newest, not the left try's";
    for (const QString& name : filesThere())
        EXPECT_FALSE(name.contains(QStringLiteral(".incomplete-"))) << name.toStdString();
}

// A try the writer left (its folder's sync slower than the bound) never names its file once it ends: it
// removes it, and the folder holds nothing of it before any later write.
TEST_F(RecoveryFile, ATryLeftRemovesItsFileOnceItEnds) {
    const QString second = elsewhere.filePath(QStringLiteral("data/rescued"));
    std::unique_ptr<ManagedObjectContext> context = open();
    context->setRescueFolder({folder(), second}, StoreName);
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString slow = QFileInfo(folder()).canonicalFilePath();
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->fsync = [&, beneath](int fd) {
        if (placeOf(fd, slow) == 1) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return !held; });
        }
        return beneath.fsync(fd);
    };
    insertItem(*context, QStringLiteral("first"));
    ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
    ASSERT_EQ(QDir(second).entryList({StoreName + QStringLiteral(".recovery-*")}, QDir::Files).size(), 1);
    {
        const std::lock_guard lock(mutex);
        held = false;
    }
    released.notify_all();
    // The left try ends: its temporary file is given up one way or the other.
    for (int attempt = 0; attempt < 1000 && !filesThere().filter(QStringLiteral(".incomplete-")).isEmpty(); ++attempt)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(filesThere().isEmpty()) << "nothing of the left try named: " << filesThere().join(' ').toStdString();
    // Nothing of it may still run once the calls are put back.
    for (int attempt = 0; attempt < 300; ++attempt) {
        insertItem(*context, QStringLiteral("more %1").arg(attempt));
        ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
        if (!recoveryFiles().isEmpty())
            break;
        std::this_thread::sleep_for(10ms);
    }
}

// A folder that stops answering (a home on a share gone silent) holds the recovery write no longer than
// its bound: the file goes to the next folder, and nothing waits on the silent one for ever.
TEST_F(RecoveryFile, ASilentFolderIsLeftForTheNext) {
    const QString second = elsewhere.filePath(QStringLiteral("data/rescued"));
    ASSERT_TRUE(QDir().mkpath(folder()));
    std::unique_ptr<ManagedObjectContext> context = open();
    context->setRescueFolder({folder(), second}, StoreName);
    {
        ReplacedSystemCalls calls;
        SilentFolder silent(calls, QFileInfo(folder()).canonicalFilePath(), SilentFolder::Call::Every);
        insertItem(*context, QStringLiteral("first"));
        ASSERT_TRUE(context->writeRecovery());
        EXPECT_TRUE(context->waitForRecovery(WriterBound)) << "the writer waits on the silent folder";
        EXPECT_TRUE(silent.reached());
        const QStringList there =
            QDir(second).entryList({StoreName + QStringLiteral(".recovery-*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(there.size(), 1);
        EXPECT_EQ(itemsIn(QDir(second).filePath(there.front())), std::vector<QString>{QStringLiteral("first")});
        silent.release();
        // The left try ends before the table goes: the silent folder takes a later write again. One listing
        // per look: the left try removes its own cut file at any moment, and two listings could straddle it.
        const auto holdsAWholeFile = [this] {
            const QStringList files = recoveryFiles();
            return files.filter(QStringLiteral(".incomplete-")).size() != files.size();
        };
        for (int attempt = 0; attempt < 300 && !holdsAWholeFile(); ++attempt) {
            insertItem(*context, QStringLiteral("more %1").arg(attempt));
            ASSERT_NO_FATAL_FAILURE(writeRecoveryAndWait(*context));
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_EQ(recoveryFiles().size(), 1) << filesThere().join(' ').toStdString();
}
