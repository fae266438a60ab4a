// A quit's rescue of the whole store into a folder of its own on the local disk: the folders tried in
// turn, a file named only once it is whole, the record of the store it holds, and what a start finds
// in those folders.
#include "FileKind.h"
#include "ResolvedPath.h"
#include "StoreTestSupport.h"
#include "SystemCalls.h"
#include "TableSnapshot.h"
#include "XmlStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

static void PrintTo(const RescuedFile& file, std::ostream* out) {
    const char* holds[] = {"this store", "another store", "cut short", "newer",       "saved since",
                           "already held", "not the user's own", "damaged", "restore copy"};
    *out << file.path.toStdString() << " (" << holds[int(file.holds)]
         << (file.storeFile.isEmpty() ? std::string() : ", of " + file.storeFile.toStdString()) << ")";
}

namespace {

const QString Item = QStringLiteral("Item");
const QString StoreName = QStringLiteral("store.xml");
constexpr char ThisUUID[] = "0A1B2C3D-0000-4000-8000-00000000ABCD";
constexpr char OtherUUID[] = "9F8E7D6C-0000-4000-8000-00000000DCBA";

const QRegularExpression
    WholeName(QStringLiteral("^store\\.xml\\.rescued-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?$"));
const QRegularExpression
    CutName(QStringLiteral("^store\\.xml\\.rescued-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.incomplete-[0-9a-f]{16}$"));

// A store file of the items named, with the identifier given.
QByteArray storeOf(const QStringList& items, const char* uuid = ThisUUID) {
    QByteArray objects;
    for (qsizetype i = 0; i < items.size(); ++i)
        objects += "    <object type=\"ITEM\" id=\"z" + QByteArray::number(i + 1) +
                   "\">\n        <attribute name=\"id\" type=\"string\">" + items[i].toUtf8() +
                   "</attribute>\n    </object>\n";
    return storeFile(objects).replace(ThisUUID, uuid);
}

// The place a call names, from the folder it is relative to, as the system names it.
QString placeOf(int at, const char* name) {
    const QString given = QFile::decodeName(name);
    if (given.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(given);
    const QString from = at == AT_FDCWD
                             ? QDir::currentPath()
                             : QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(at)).symLinkTarget();
    return QDir::cleanPath(from + QLatin1Char('/') + given);
}

QString placeOf(int fd) {
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

bool liesIn(const QString& place, const QString& folder) {
    return place == folder || place.startsWith(folder + QLatin1Char('/'));
}

// The files in a folder, hidden ones too, by name.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void writeTo(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// A store file read as a save reads it, and a snapshot of every row it holds.
struct ReadStore {
    std::unique_ptr<XmlStore> store;
    std::vector<ManagedObjectPtr> rows;
    std::shared_ptr<XmlStoreWriter::Snapshot> snapshot;
};

ReadStore readStore(const ManagedObjectModel& model, const QString& file, const QStringList& rescueFolders) {
    ReadStore read{std::make_unique<XmlStore>(file), {}, {}};
    StoreError error;
    EXPECT_TRUE(read.store->load(model, nullptr, &read.rows, &error)) << error.userInfoText().toStdString();
    read.store->setRescueFolder(rescueFolders, StoreName);
    std::vector<TableSnapshot> tables;
    tables.push_back(TableSnapshot::whole(model.entity(Item), read.rows));
    read.snapshot = read.store->snapshot(std::move(tables));
    return read;
}

// The store's folder as a share that stopped answering while a save wrote there: the first write into a
// file of the folder never returns until released, and meanwhile every other call on the folder, or on a
// file in it, fails and is counted.
class HangingStoreFolder {
public:
    explicit HangingStoreFolder(QString folder)
        : m_folder(std::move(folder)), m_released(m_release.get_future()) {
        const SystemCalls beneath = m_calls.earlier();
        SystemCalls& calls = m_calls.calls();
        calls.openat = atPlace(beneath.openat);
        calls.fstatat = atPlace(beneath.fstatat);
        calls.faccessat = atPlace(beneath.faccessat);
        calls.unlinkat = atPlace(beneath.unlinkat);
        calls.renameat2 = [this, beneath](int fromFolder, const char* from, int toFolder, const char* to,
                                          unsigned flags) {
            return refuses(placeOf(fromFolder, from)) || refuses(placeOf(toFolder, to))
                       ? -1
                       : beneath.renameat2(fromFolder, from, toFolder, to, flags);
        };
        calls.linkat = [this, beneath](int fromFolder, const char* from, int toFolder, const char* to,
                                       int flags) {
            return refuses(placeOf(fromFolder, from)) || refuses(placeOf(toFolder, to))
                       ? -1
                       : beneath.linkat(fromFolder, from, toFolder, to, flags);
        };
        calls.close = byDescriptor(beneath.close);
        calls.fstat = byDescriptor(beneath.fstat);
        calls.fstatfs = byDescriptor(beneath.fstatfs);
        calls.pread = byDescriptor(beneath.pread);
        calls.pwrite = byDescriptor(beneath.pwrite);
        calls.fsync = byDescriptor(beneath.fsync);
        calls.fchown = byDescriptor(beneath.fchown);
        calls.fchmod = byDescriptor(beneath.fchmod);
        calls.flock = byDescriptor(beneath.flock);
        calls.listFolder = byDescriptor(beneath.listFolder);
        calls.mountType = [this, beneath](int fd) {
            return refuses(placeOf(fd)) ? std::string() : beneath.mountType(fd);
        };
        calls.write = [this, beneath](int fd, const void* from, size_t length) -> ssize_t {
            if (liesIn(placeOf(fd), m_folder) && !m_hanging.exchange(true)) {
                m_hung.set_value();
                m_released.wait();
            } else if (refuses(placeOf(fd))) {
                return -1;
            }
            return beneath.write(fd, from, length);
        };
    }
    ~HangingStoreFolder() { release(); }
    HangingStoreFolder(const HangingStoreFolder&) = delete;
    HangingStoreFolder& operator=(const HangingStoreFolder&) = delete;

    bool waitUntilHung() {
        return m_hung.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    // The folder answers again, and the write that hung goes on.
    void release() {
        if (m_refusing.exchange(false))
            m_release.set_value();
    }
    int callsRefused() const { return m_refused; }

private:
    bool refuses(const QString& place) {
        if (!m_hanging || !m_refusing || !liesIn(place, m_folder))
            return false;
        ++m_refused;
        errno = EIO;
        return true;
    }
    template <typename Call> Call atPlace(Call beneath) {
        return [this, beneath](int folder, const char* name, auto... rest) {
            return refuses(placeOf(folder, name)) ? -1 : beneath(folder, name, rest...);
        };
    }
    template <typename Call> Call byDescriptor(Call beneath) {
        return [this, beneath](int fd, auto... rest) -> decltype(beneath(fd, rest...)) {
            return refuses(placeOf(fd)) ? -1 : beneath(fd, rest...);
        };
    }

    const QString m_folder;
    std::atomic<bool> m_hanging = false;
    std::atomic<bool> m_refusing = true;
    std::atomic<int> m_refused = 0;
    std::promise<void> m_hung;
    std::promise<void> m_release;
    std::shared_future<void> m_released;
    // Last, so that it ends first: its end waits for the calls still inside, which use the members above.
    ReplacedSystemCalls m_calls;
};

class Rescuing : public StoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(elsewhere.isValid()); }

    QString storeFolder() const { return QFileInfo(QFileInfo(path()).absolutePath()).canonicalFilePath(); }
    QString place(const QString& name) const { return elsewhere.filePath(name); }
    // Where the state home's, the data home's and the home folder's rescue folders stand, in the order tried.
    QStringList rescueFolders() const {
        return {place(QStringLiteral("state/rescued")), place(QStringLiteral("data/rescued")),
                place(QStringLiteral("home/rescued"))};
    }

    // The store of two items in its file, rescued into these folders.
    std::unique_ptr<ManagedObjectContext> savedStore(const QStringList& folders) {
        writeFile(storeOf({QStringLiteral("first"), QStringLiteral("second")}));
        std::unique_ptr<ManagedObjectContext> context = open();
        context->setRescueFolder(folders, StoreName);
        return context;
    }

    // A third item, then a quit's save while the store's folder takes no file (a read-only file system).
    StoreError quitWithTheFolderReadOnly(ManagedObjectContext& context) {
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        const QString folder = storeFolder();
        calls->openat = [beneath, folder](int at, const char* name, int flags, mode_t mode) {
            const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
            if (makes && liesIn(placeOf(at, name), folder)) {
                errno = EROFS;
                return -1;
            }
            return beneath.openat(at, name, flags, mode);
        };
        insertItem(context, QStringLiteral("third"));
        StoreError error;
        EXPECT_FALSE(context.save(&error, ManagedObjectContext::SaveMoment::Quitting));
        return error;
    }

    QTemporaryDir elsewhere;
};

const std::vector<QString> ThreeItems{QStringLiteral("first"), QStringLiteral("second"),
                                      QStringLiteral("third")};

struct FolderRefusal {
    const char* name;
    int refusing; // how many folders, from the first, refuse the rescue
    // Why: each fills up halfway through the writing; otherwise a file stands in each one's place.
    bool fillsUp;
};

} // namespace

// A quit's rescue goes to the first folder that takes the whole file: the state home's, else the data
// home's, else the home folder's. A folder whose place a file takes refuses it at once; one on a disk
// that fills up midway is left as it was, nothing of the rescue in it. Where every folder refuses, the
// reason names each one's failure.
TEST_F(Rescuing, TheFirstFolderThatTakesTheWholeFileHoldsTheRescue) {
    const FolderRefusal cases[] = {
        {"the state home's place taken by a file", 1, false},
        {"the state home's and the data home's places taken by files", 2, false},
        {"the state home's disk full", 1, true},
        {"every folder refusing", 3, false},
    };
    for (const FolderRefusal& each : cases) {
        SCOPED_TRACE(each.name);
        QFile::remove(path());
        ASSERT_TRUE(QDir(elsewhere.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(elsewhere.path()));
        const QStringList folders = rescueFolders();
        std::unique_ptr<ManagedObjectContext> context = savedStore(folders);
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        for (int i = 0; i < each.refusing; ++i) {
            if (each.fillsUp)
                ASSERT_TRUE(QDir().mkpath(folders[i]));
            else
                writeTo(QFileInfo(folders[i]).absolutePath(), "in the way");
        }
        const QStringList full = folders.mid(0, each.fillsUp ? each.refusing : 0);
        calls->write = [&](int fd, const void* from, size_t length) -> ssize_t {
            const bool onFullDisk = std::any_of(
                full.begin(), full.end(), [&](const QString& folder) { return liesIn(placeOf(fd), folder); });
            if (onFullDisk && length > 1)
                return beneath.write(fd, from, length / 2);
            if (onFullDisk) {
                errno = ENOSPC;
                return -1;
            }
            return beneath.write(fd, from, length);
        };
        const StoreError error = quitWithTheFolderReadOnly(*context);
        const QString rescued = error.userInfo.value(RescuedFileKey).toString();
        if (each.refusing == folders.size()) {
            EXPECT_TRUE(rescued.isEmpty());
            const QString reason = error.userInfo.value(RescueFailureKey).toString();
            for (const QString& folder : folders)
                EXPECT_TRUE(
                    reason.contains(QStringLiteral("cannot create the folder %1").arg(shownPath(folder))))
                    << reason.toStdString();
            continue;
        }
        ASSERT_FALSE(rescued.isEmpty()) << error.userInfoText().toStdString();
        EXPECT_EQ(QFileInfo(rescued).absolutePath(), folders[each.refusing]);
        EXPECT_TRUE(WholeName.match(QFileInfo(rescued).fileName()).hasMatch()) << rescued.toStdString();
        EXPECT_EQ(itemsIn(rescued), ThreeItems);
        for (const QString& folder : full)
            EXPECT_EQ(filesIn(folder), QStringList()) << folder.toStdString();
    }
}

// The bounded quit's rescue: on the main thread, from the snapshot a save still writes, while that save
// hangs in a write into the store's folder (a share that stopped answering). The rescue holds the whole
// store and asks nothing of the store's folder; the save, once the folder answers, goes on as before.
TEST_F(Rescuing, TheMainThreadRescuesTheStoreWhileASaveHangsInTheStoresFolder) {
    writeFile(storeOf(QStringList(ThreeItems.begin(), ThreeItems.end())));
    ReadStore read = readStore(*m_model, path(), {place(QStringLiteral("state/rescued"))});
    HangingStoreFolder folder(storeFolder());
    StoreError saveError;
    bool saved = false;
    std::thread save([&] { saved = read.store->write(read.snapshot, &saveError); });
    const bool hung = folder.waitUntilHung();
    QString reason;
    const QString rescued = hung ? read.store->rescue(read.snapshot, read.store->marksExtended(), &reason) : QString();
    const int refused = folder.callsRefused();
    folder.release();
    save.join();
    ASSERT_TRUE(hung) << "the save never wrote into the store's folder";
    EXPECT_EQ(refused, 0) << "the rescue made calls on the store's folder";
    ASSERT_FALSE(rescued.isEmpty()) << reason.toStdString();
    EXPECT_EQ(itemsIn(rescued), ThreeItems);
    EXPECT_TRUE(saved) << saveError.userInfoText().toStdString();
}

// A rescue whose writing fails midway (a disk that fills up) and whose file cannot be removed either is
// left under its temporary name, never its final one: a start tells it as cut short, not as the store.
TEST_F(Rescuing, ARescueCutShortIsNeverNamedAsTheStore) {
    const QString folder = place(QStringLiteral("state/rescued"));
    std::unique_ptr<ManagedObjectContext> context = savedStore({folder});
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->write = [&](int fd, const void* from, size_t length) -> ssize_t {
        if (!liesIn(placeOf(fd), folder))
            return beneath.write(fd, from, length);
        if (length > 1)
            return beneath.write(fd, from, length / 2);
        errno = ENOSPC;
        return -1;
    };
    calls->unlinkat = [&](int at, const char* name, int flags) {
        if (liesIn(placeOf(at, name), folder)) {
            errno = EACCES;
            return -1;
        }
        return beneath.unlinkat(at, name, flags);
    };
    const StoreError error = quitWithTheFolderReadOnly(*context);
    EXPECT_FALSE(error.userInfo.contains(RescuedFileKey));
    EXPECT_TRUE(error.userInfo.value(RescueFailureKey).toString().contains(systemErrorText(ENOSPC)))
        << error.userInfoText().toStdString();
    const QStringList left = filesIn(folder);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(CutName.match(left.front()).hasMatch()) << left.front().toStdString();
    EXPECT_EQ(
        context->filesRescued(),
        (QList<RescuedFile>{{folder + QLatin1Char('/') + left.front(), RescuedFile::Holds::CutShort, {}}}));
}

namespace {

struct Naming {
    const char* name;
    // What the folder does when the rescue is given its name: refuses the rename that may not replace
    // (FUSE), or another file takes that name first.
    bool refusesRenameWithoutReplacing;
    bool nameTakenFirst;
};

} // namespace

// A rescue gets its final name only once it is whole, never over another file: a name taken meanwhile
// stays as it is and the rescue takes the next number; where the rename that may not replace is refused,
// a link gives it the name. Its record, naming the store's identifier and file, is whole before then.
TEST_F(Rescuing, ARescueIsNamedWithoutReplacingAnythingOnceItAndItsRecordAreWhole) {
    const Naming cases[] = {
        {"a local folder", false, false},
        {"a folder that refuses the rename that may not replace", true, false},
        {"the name taken by another file meanwhile", false, true},
    };
    for (const Naming& each : cases) {
        SCOPED_TRACE(each.name);
        const QString folder = place(QStringLiteral("state/rescued"));
        ASSERT_TRUE(QDir(folder).removeRecursively());
        std::unique_ptr<ManagedObjectContext> context = savedStore({folder});
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        std::vector<QJsonObject> recordsAtNaming;
        const auto naming = [&](int to, const char* name) {
            if (!WholeName.match(QFile::decodeName(name)).hasMatch())
                return;
            QFile record(placeOf(to, (QByteArray(".") + name + ".about").constData()));
            recordsAtNaming.push_back(record.open(QIODevice::ReadOnly)
                                          ? QJsonDocument::fromJson(record.readAll()).object()
                                          : QJsonObject());
            if (each.nameTakenFirst && recordsAtNaming.size() == 1)
                writeTo(placeOf(to, name), "another file");
        };
        calls->renameat2 = [&](int fromFolder, const char* from, int toFolder, const char* to,
                               unsigned flags) {
            naming(toFolder, to);
            if (each.refusesRenameWithoutReplacing && flags != 0) {
                errno = EINVAL;
                return -1;
            }
            return beneath.renameat2(fromFolder, from, toFolder, to, flags);
        };
        calls->linkat = [&](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
            if (!each.refusesRenameWithoutReplacing)
                naming(toFolder, to);
            return beneath.linkat(fromFolder, from, toFolder, to, flags);
        };
        const StoreError error = quitWithTheFolderReadOnly(*context);
        const QString rescued = error.userInfo.value(RescuedFileKey).toString();
        ASSERT_FALSE(rescued.isEmpty()) << error.userInfoText().toStdString();
        EXPECT_EQ(itemsIn(rescued), ThreeItems);
        EXPECT_EQ(rescued.endsWith(QStringLiteral("-2")), each.nameTakenFirst) << rescued.toStdString();
        ASSERT_EQ(recordsAtNaming.size(), each.nameTakenFirst ? 2U : 1U);
        for (const QJsonObject& record : recordsAtNaming) {
            EXPECT_EQ(record.value(QStringLiteral("storeUUID")).toString(), QLatin1String(ThisUUID));
            EXPECT_EQ(record.value(QStringLiteral("storeFile")).toString(), path());
        }
        QStringList expected{QLatin1Char('.') + QFileInfo(rescued).fileName() + QStringLiteral(".about"),
                             QFileInfo(rescued).fileName()};
        if (each.nameTakenFirst) {
            const QString taken = QFileInfo(rescued).fileName().chopped(2);
            EXPECT_EQ(bytesOf(QDir(folder).filePath(taken)), "another file");
            expected << taken;
        }
        expected.sort();
        EXPECT_EQ(filesIn(folder), expected);
    }
}

// Stores of one file name (in other data homes) share the rescue folders. A start tells each whole
// rescue as its own store's where its record names its store file, another store's (naming that file)
// where it names another; a rescue an older program wrote, without a record, by the identifier in its
// header, and as this store's where it has none. A leftover temporary file is a rescue cut short, and
// nothing else in the folder is a rescue.
TEST_F(Rescuing, AStartTellsEachRescueAsWhatItHolds) {
    const QString folder = place(QStringLiteral("state/rescued"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(place(QStringLiteral("other"))));
    const QString otherPath = place(QStringLiteral("other/store.xml"));
    writeFile(storeOf({QStringLiteral("mine")}));
    writeTo(otherPath, storeOf({QStringLiteral("theirs")}, OtherUUID));
    const QString older = QStringLiteral("store.xml.rescued-2001-02-03-040506");
    const QString olderOfOther = older + QStringLiteral("-2");
    const QString olderWithoutHeader = QStringLiteral("store.xml.rescued-2001-02-03-040507");
    const QString leftover =
        QStringLiteral("store.xml.rescued-2001-02-03-040508.incomplete-0123456789abcdef");
    writeTo(QDir(folder).filePath(older), storeOf({QStringLiteral("mine")}));
    writeTo(QDir(folder).filePath(olderOfOther), storeOf({QStringLiteral("theirs")}, OtherUUID));
    writeTo(QDir(folder).filePath(olderWithoutHeader), "");
    writeTo(QDir(folder).filePath(leftover), storeOf({QStringLiteral("mine")}).left(100));
    for (const char* notARescue :
         {"store.xml.rescued-", "other.xml.rescued-2001-02-03-040506",
          "store.xml.rescued-2001-02-03-040506.bak", "store.xml.rescued-2001-02-03-04050"})
        writeTo(QDir(folder).filePath(QString::fromLatin1(notARescue)), storeOf({}));
    ASSERT_TRUE(
        QFile::link(QDir(folder).filePath(older), QDir(folder).filePath(older + QStringLiteral("-3"))));

    ReadStore mine = readStore(*m_model, path(), {folder});
    ReadStore theirs = readStore(*m_model, otherPath, {folder});
    QString reason;
    const QString myRescue = mine.store->rescue(mine.snapshot, mine.store->marksExtended(), &reason);
    ASSERT_FALSE(myRescue.isEmpty()) << reason.toStdString();
    const QString theirRescue = theirs.store->rescue(theirs.snapshot, theirs.store->marksExtended(), &reason);
    ASSERT_FALSE(theirRescue.isEmpty()) << reason.toStdString();
    EXPECT_EQ(itemsIn(theirRescue), std::vector<QString>{QStringLiteral("theirs")});

    using Holds = RescuedFile::Holds;
    const auto at = [&](const QString& name) { return QDir(folder).filePath(name); };
    // An empty file holds no store: damaged for either. A link is told, never followed.
    EXPECT_EQ(mine.store->filesRescued(),
              (QList<RescuedFile>{{at(older), Holds::ThisStore, {}},
                                  {at(olderOfOther), Holds::AnotherStore, {}},
                                  {at(older + QStringLiteral("-3")), Holds::NotUsersOwn, {}},
                                  {at(olderWithoutHeader), Holds::Damaged, {}},
                                  {at(leftover), Holds::CutShort, {}},
                                  {myRescue, Holds::Newer, {}},
                                  {theirRescue, Holds::AnotherStore, otherPath}}));
    EXPECT_EQ(theirs.store->filesRescued(),
              (QList<RescuedFile>{{at(older), Holds::AnotherStore, {}},
                                  {at(olderOfOther), Holds::ThisStore, {}},
                                  {at(older + QStringLiteral("-3")), Holds::NotUsersOwn, {}},
                                  {at(olderWithoutHeader), Holds::Damaged, {}},
                                  {at(leftover), Holds::CutShort, {}},
                                  {myRescue, Holds::AnotherStore, path()},
                                  {theirRescue, Holds::Newer, {}}}));
}
