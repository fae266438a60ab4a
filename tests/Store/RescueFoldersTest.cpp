// Where a quit that cannot reach the store's folder rescues the whole store, and what a start says of the
// rescues it finds there.
#include "Alerts.h"
#include "StoreStack.h"
#include "SystemCalls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The variable as it was, put back when the test ends.
class KeptVariable {
public:
    explicit KeptVariable(const char* name)
        : m_name(name),
          m_value(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {}
    ~KeptVariable() {
        if (m_value)
            qputenv(m_name, *m_value);
        else
            qunsetenv(m_name);
    }
    KeptVariable(const KeptVariable&) = delete;
    KeptVariable& operator=(const KeptVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_value;
};

struct PlanCase {
    const char* name;
    // Under the scratch folder; a null state home is not set (~/.local/state stands for it).
    const char* stateHome;
    const char* dataHome;
    const char* home;
    // The folder of the store file, under the scratch folder: a link to `linksTo` where that is given.
    const char* storeFolder;
    const char* linksTo;
    std::vector<const char*> expected;
};

const PlanCase PlanCases[] = {
    {"everyHomeApart",
     "state",
     "data",
     "home",
     "data/Wembrit-Software.Quorvantell",
     nullptr,
     {"state/Wembrit-Software.Quorvantell/rescued", "data/Wembrit-Software.Quorvantell-rescued",
      "home/Wembrit-Software.Quorvantell-rescued"}},
    {"stateHomeUnset",
     nullptr,
     "data",
     "home",
     "data/Wembrit-Software.Quorvantell",
     nullptr,
     {"home/.local/state/Wembrit-Software.Quorvantell/rescued", "data/Wembrit-Software.Quorvantell-rescued",
      "home/Wembrit-Software.Quorvantell-rescued"}},
    {"stateHomeInsideTheStoresFolder",
     "data/Wembrit-Software.Quorvantell/state",
     "data",
     "home",
     "data/Wembrit-Software.Quorvantell",
     nullptr,
     {"data/Wembrit-Software.Quorvantell-rescued", "home/Wembrit-Software.Quorvantell-rescued"}},
    {"dataHomeIsTheHomeFolder",
     "state",
     "home",
     "home",
     "home/Wembrit-Software.Quorvantell",
     nullptr,
     {"state/Wembrit-Software.Quorvantell/rescued", "home/Wembrit-Software.Quorvantell-rescued"}},
    {"storeInTheHomeFolderThroughALink",
     "home/.local/state",
     "home/.local/share",
     "home",
     "link",
     "home",
     {}},
};

class RescueFolders : public testing::TestWithParam<PlanCase> {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString under(const char* name) const { return root.filePath(QString::fromLatin1(name)); }

    QTemporaryDir root;
    const KeptVariable state{"XDG_STATE_HOME"};
    const KeptVariable data{"XDG_DATA_HOME"};
    const KeptVariable home{"HOME"};
};

} // namespace

// The state home's folder, the data home's and the home folder's, in that order, leaving out any that
// lies in the store file's folder (its links followed) and any reached again.
TEST_P(RescueFolders, TriesEachHomeOutsideTheStoresFolderOnce) {
    const PlanCase& c = GetParam();
    if (c.stateHome)
        qputenv("XDG_STATE_HOME", under(c.stateHome).toUtf8());
    else
        qunsetenv("XDG_STATE_HOME");
    qputenv("XDG_DATA_HOME", under(c.dataHome).toUtf8());
    qputenv("HOME", under(c.home).toUtf8());
    if (c.linksTo) {
        ASSERT_TRUE(QDir().mkpath(under(c.linksTo)));
        ASSERT_TRUE(QFile::link(under(c.linksTo), under(c.storeFolder)));
    }
    StoreStack::setMachineRescueBase(under("var-tmp"));
    QStringList expected;
    for (const char* folder : c.expected)
        expected << under(folder);
    // The machine's own folder comes last: every one of these is on the same file system.
    expected << under("var-tmp") + QStringLiteral("/Wembrit-Software.Quorvantell-%1").arg(::geteuid());
    EXPECT_EQ(StoreStack::rescueFoldersFor(under(c.storeFolder) + QStringLiteral("/Quorvantell.storedata")),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Homes, RescueFolders, testing::ValuesIn(PlanCases),
                         [](const testing::TestParamInfo<PlanCase>& info) {
                             return std::string(info.param.name);
                         });

// A home on the same file system as the store (a home folder on the share that holds it) is tried only
// after the machine's own folder, which the share going silent does not take with it.
TEST(RescueFolderOrder, FoldersOffTheStoresFileSystemComeFirst) {
    QTemporaryDir onDisk;
    QTemporaryDir onShare(QStringLiteral("/dev/shm/quorvantell-XXXXXX"));
    struct stat disk {};
    struct stat share {};
    if (!onShare.isValid() || ::stat(QFile::encodeName(onDisk.path()).constData(), &disk) != 0 ||
        ::stat(QFile::encodeName(onShare.path()).constData(), &share) != 0 || disk.st_dev == share.st_dev)
        GTEST_SKIP() << "no second file system to stand for the share";
    const KeptVariable state{"XDG_STATE_HOME"};
    const KeptVariable data{"XDG_DATA_HOME"};
    const KeptVariable home{"HOME"};
    qputenv("XDG_STATE_HOME", onShare.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_DATA_HOME", onShare.filePath(QStringLiteral("data")).toUtf8());
    qputenv("HOME", onShare.filePath(QStringLiteral("home")).toUtf8());
    StoreStack::setMachineRescueBase(onDisk.path());
    ASSERT_TRUE(QDir().mkpath(onShare.filePath(QStringLiteral("store"))));
    EXPECT_EQ(StoreStack::rescueFoldersFor(onShare.filePath(QStringLiteral("store/Quorvantell.storedata"))),
              (QStringList{onDisk.filePath(QStringLiteral("Wembrit-Software.Quorvantell-%1").arg(::geteuid())),
                           onShare.filePath(QStringLiteral("state/Wembrit-Software.Quorvantell/rescued")),
                           onShare.filePath(QStringLiteral("data/Wembrit-Software.Quorvantell-rescued")),
                           onShare.filePath(QStringLiteral("home/Wembrit-Software.Quorvantell-rescued"))}));
}

// A home on a share (statfs names a network or FUSE file system) is tried only after every folder on a
// local disk, whatever file system the store is on: a share that stops answering would hold the recovery
// file's writer in its calls. The order among the local ones stays.
TEST(RescueFolderOrder, FoldersOnALocalDiskComeFirst) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto under = [&](const char* name) { return root.filePath(QString::fromLatin1(name)); };
    {
        const int fd = ::open(QFile::encodeName(root.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool local = fd >= 0 && isOnLocalDisk(fd);
        if (fd >= 0)
            ::close(fd);
        if (!local)
            GTEST_SKIP() << "the scratch folder is not on a local disk itself";
    }
    const KeptVariable state{"XDG_STATE_HOME"};
    const KeptVariable data{"XDG_DATA_HOME"};
    const KeptVariable home{"HOME"};
    struct Share {
        const char* name;
        const char* folder;
        long magic;
    };
    for (const Share& share : {Share{"nfs", "state", 0x6969}, Share{"sshfs", "state", 0x65735546},
                               Share{"smb", "data", 0xfe534d42}}) {
        SCOPED_TRACE(share.name);
        qputenv("XDG_STATE_HOME", under("state").toUtf8());
        qputenv("XDG_DATA_HOME", under("data").toUtf8());
        qputenv("HOME", under("home").toUtf8());
        StoreStack::setMachineRescueBase(under("var-tmp"));
        const QString shared = under(share.folder);
        ASSERT_TRUE(QDir().mkpath(shared));
        const QByteArray sharedPlace = QFile::encodeName(QFileInfo(shared).canonicalFilePath());
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        calls->fstatfs = [&, beneath](int fd, struct statfs* status) {
            const int answer = beneath.fstatfs(fd, status);
            char target[4096];
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            const QByteArray place(target, length > 0 ? int(length) : 0);
            if (answer == 0 && (place == sharedPlace || place.startsWith(sharedPlace + '/')))
                status->f_type = share.magic;
            return answer;
        };
        const QStringList folders = StoreStack::rescueFoldersFor(
            under("data/Wembrit-Software.Quorvantell") + QStringLiteral("/Quorvantell.storedata"));
        ASSERT_FALSE(folders.isEmpty());
        EXPECT_TRUE(folders.last().startsWith(shared + QLatin1Char('/'))) << folders.join(' ').toStdString();
        EXPECT_EQ(folders.size(), 4) << folders.join(' ').toStdString();
    }
}

// A start tells each kind of rescue apart, each folder named once above its files: this store's with the
// steps to open one; another store's naming that store's file (or that its header names another store),
// never with steps that put it in this store's place; and those cut short as such, never as a store.
TEST(RescueNotices, EachKindIsToldApartAndOnlyThisStoresWithTheStepsToOpenIt) {
    Alerts::setScripted(true);
    Alerts::clearScript();
    const QString store = QStringLiteral("/stores/a/Quorvantell.storedata");
    const QString name = QStringLiteral("Quorvantell.storedata.rescued-2026-03-04-050607");
    using Holds = RescuedFile::Holds;
    tellFilesRescued(
        store, {{QStringLiteral("/state/rescued/") + name, Holds::ThisStore, {}},
                {QStringLiteral("/state/rescued/") + name + QStringLiteral("-2"), Holds::AnotherStore,
                 QStringLiteral("/stores/b/Quorvantell.storedata")},
                {QStringLiteral("/state/rescued/") + name + QStringLiteral("-3"), Holds::AnotherStore, {}},
                {QStringLiteral("/state/rescued/") + name + QStringLiteral(".incomplete-0123456789abcdef"),
                 Holds::CutShort,
                 {}},
                {QStringLiteral("/data/rescued/") + name, Holds::ThisStore, {}}});
    ASSERT_EQ(Alerts::shown().size(), 3);
    const Alerts::Question& own = Alerts::shown()[0].question;
    EXPECT_EQ(own.message,
              QStringLiteral("Quorvantell found 2 files it saved its whole store to when it could not "
                             "save the store file."));
    EXPECT_TRUE(
        own.informative.startsWith(QStringLiteral("In the folder /state/rescued:\n%1\n\nIn the folder "
                                                  "/data/rescued:\n%1\n\nEach holds the whole store, with "
                                                  "the changes of a copy of Quorvantell")
                                       .arg(name)))
        << own.informative.toStdString();
    EXPECT_TRUE(own.informative.contains(QStringLiteral("To open one of them instead: quit Quorvantell, move "
                                                        "Quorvantell.storedata aside")))
        << own.informative.toStdString();

    const Alerts::Question& others = Alerts::shown()[1].question;
    EXPECT_EQ(others.message,
              QStringLiteral("Quorvantell found 2 files it saved other stores to when it could not "
                             "save their store files."));
    EXPECT_TRUE(others.informative.startsWith(
        QStringLiteral(
            "In the folder /state/rescued:\n%1-2\n%1-3\n\n%1-2 holds the whole store of "
            "/stores/b/Quorvantell.storedata. %1-3 holds the whole store of another store file of this "
            "name (its header names another store).")
            .arg(name)))
        << others.informative.toStdString();
    EXPECT_TRUE(others.informative.contains(
        QStringLiteral("None of them is the store Quorvantell opened, %1, and none may ever take its place.")
            .arg(store)))
        << others.informative.toStdString();

    const Alerts::Question& cut = Alerts::shown()[2].question;
    EXPECT_EQ(cut.message,
              QStringLiteral("Quorvantell found a file it began to save a whole store to when it could "
                             "not save the store file, cut short before it was whole."));
    EXPECT_TRUE(
        cut.informative.contains(QStringLiteral("It is a rescue that was cut short and does not hold the "
                                                "whole store")))
        << cut.informative.toStdString();
    for (const Alerts::Question* notice : {&others, &cut}) {
        EXPECT_FALSE(notice->informative.contains(QStringLiteral("To open")))
            << notice->informative.toStdString();
        EXPECT_FALSE(notice->informative.contains(QStringLiteral("rename it to")))
            << notice->informative.toStdString();
    }
    EXPECT_FALSE(cut.informative.contains(QStringLiteral("holds the whole store")))
        << cut.informative.toStdString();
}

namespace {

struct NoticeCase {
    const char* name;
    RescuedFile file;
    QString message;
    QStringList says;
    QStringList never;
};

RescuedFile withDetails(RescuedFile file, const QString& owner, const QString& reason, const QDateTime& moment = {}) {
    file.owner = owner;
    file.reason = reason;
    file.moment = moment;
    return file;
}

class RescueNoticeWords : public testing::TestWithParam<NoticeCase> {};

const QString NoticeStore = QStringLiteral("/stores/a/Quorvantell.storedata");
const QString NoticeRescue = QStringLiteral("/state/rescued/Quorvantell.storedata.rescued-2026-03-04-050607");

} // namespace

// Each kind a start finds is told in words true of it: changes kept for the start's question never as a
// failed save's nor with steps by hand past Restore; what is not the user's with its owner and path; a
// damaged file with why; a restore's copy as not needed.
TEST_P(RescueNoticeWords, TellEachKindTruly) {
    const NoticeCase& c = GetParam();
    Alerts::setScripted(true);
    Alerts::clearScript();
    tellFilesRescued(NoticeStore, {c.file});
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Question& notice = Alerts::shown()[0].question;
    EXPECT_EQ(notice.message, c.message);
    for (const QString& words : c.says)
        EXPECT_TRUE(notice.informative.contains(words)) << notice.informative.toStdString();
    for (const QString& words : c.never)
        EXPECT_FALSE(notice.informative.contains(words)) << notice.informative.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RescueNoticeWords,
    testing::Values(
        NoticeCase{"changesKeptForTheQuestion",
                   withDetails({NoticeRescue, RescuedFile::Holds::Newer, {}}, {}, {},
                               QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
                   QStringLiteral("Quorvantell keeps a file with changes not saved to %1.").arg(NoticeStore),
                   {QStringLiteral("Quorvantell.storedata.rescued-2026-03-04-050607 holds the whole store with "
                                   "changes up to "),
                    QStringLiteral("05:06:07."),
                    QStringLiteral("Once anything is saved, they can no longer be restored from that question")},
                   {QStringLiteral("could not save them"), QStringLiteral("To open"), QStringLiteral("rename it")}},
        NoticeCase{"aFolderOfAnotherUser",
                   withDetails({QStringLiteral("/var/tmp/Wembrit-Software.Quorvantell-1000"),
                                RescuedFile::Holds::NotUsersOwn,
                                {}},
                               QStringLiteral("mallory"), QStringLiteral("a folder")),
                   QStringLiteral("Quorvantell found a folder or file for its store that is not yours."),
                   {QStringLiteral("/var/tmp/Wembrit-Software.Quorvantell-1000 is a folder, owned by mallory.")},
                   {QStringLiteral("To open")}},
        NoticeCase{"aDamagedFile",
                   withDetails({NoticeRescue, RescuedFile::Holds::Damaged, {}}, {}, QStringLiteral("the file is empty")),
                   QStringLiteral("Quorvantell found a file of unsaved changes that is damaged."),
                   {QStringLiteral("Quorvantell.storedata.rescued-2026-03-04-050607: the file is empty."),
                    QStringLiteral("not offered")},
                   {QStringLiteral("holds the whole store"), QStringLiteral("To open")}},
        NoticeCase{"aRestoresCopy",
                   {QStringLiteral("/stores/a/Quorvantell.storedata.before-restore-2026-03-04-050607"),
                    RescuedFile::Holds::RestoreCopy,
                    {}},
                   QStringLiteral("Quorvantell found a copy of the store file it kept before a restore that did "
                                  "not finish."),
                   {QStringLiteral("is not needed")},
                   {QStringLiteral("To open")}}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// A restore says the file it came from was removed only where it was.
TEST(RestoreNotice, SaysRemovedOnlyWhereItWas) {
    Alerts::setScripted(true);
    for (const bool removed : {true, false}) {
        Alerts::clearScript();
        tellRestored(NoticeStore, NoticeRescue, {}, removed);
        ASSERT_EQ(Alerts::shown().size(), 1);
        const QString& informative = Alerts::shown()[0].question.informative;
        EXPECT_EQ(informative.contains(QStringLiteral("that file was removed")), removed) << informative.toStdString();
        EXPECT_EQ(informative.contains(QStringLiteral("could not be removed and is still there")), !removed)
            << informative.toStdString();
    }
}
