#include "RescueFile.h"
#include "RescueNames.h"

#include "FileDescriptor.h"
#include "HeldFolder.h"
#include "MetadataDict.h"
#include "SystemCalls.h"
#include "XmlStoreHeader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rescue_names {

QByteArray recordNameOf(const QByteArray& rescueName) {
    return '.' + rescueName + RecordEnd;
}

QByteArray recoveryNameOf(const RescuePlan& plan) {
    const QByteArray digest =
        QCryptographicHash::hash(plan.storeFile.toUtf8(), QCryptographicHash::Sha1).left(CutDigits / 2);
    return QFile::encodeName(plan.storeName + QLatin1String(RecoveryMark)) + digest.toHex();
}

QDateTime onThisMachinesClock(const QDateTime& moment) {
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch());
}

QByteArray rescueStemAt(const RescuePlan& plan, const QDateTime& moment) {
    return QFile::encodeName(plan.storeName + QLatin1String(RescueMark) + moment.toString(MomentFormat));
}

RescueHead headOfRescue(const QString& path) {
    RescueHead head;
    const FileDescriptor file = openedToRead(AT_FDCWD, QFile::encodeName(path).constData());
    if (!file.isOpen())
        return head;
    const StoreHeadRead read = readStoreHead(file.fd());
    head.uuid = read.uuid;
    head.ownMark = saveMarkIn(read.metadata);
    const auto value = [&](const char* key) {
        return MetadataDict::stringValue(read.metadata, QString::fromLatin1(key));
    };
    head.storeFile = value(RecoveryOfKey);
    if (const std::optional<QString> marks = value(RecoveryExtendsKey))
        head.extendsMarks = marks->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (const std::optional<QString> moment = value(RecoveryMomentKey))
        if (const QDateTime at = QDateTime::fromString(*moment, Qt::ISODate); at.isValid())
            head.moment = onThisMachinesClock(at);
    struct stat status {};
    const qsizetype tail = qsizetype(sizeof StoreTail - 1);
    if (systemCalls().fstat(file.fd(), &status) == 0 && status.st_size >= tail) {
        QByteArray end(tail, Qt::Uninitialized);
        head.whole = systemCalls().pread(file.fd(), end.data(), size_t(tail), off_t(status.st_size - tail)) == tail &&
                     end == StoreTail;
    }
    return head;
}

bool isUsersOwnFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

QString ownerName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace rescue_names

using namespace rescue_names;

namespace {

QRegularExpression rescueNamePattern(const QString& storeName, const QString& end) {
    return QRegularExpression(QLatin1Char('^') +
                              QRegularExpression::escape(storeName + QLatin1String(RescueMark)) +
                              QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}") + end + QLatin1Char('$'));
}

QRegularExpression recoveryNamePattern(const QString& storeName) {
    return QRegularExpression(QLatin1Char('^') +
                              QRegularExpression::escape(storeName + QLatin1String(RecoveryMark)) +
                              QStringLiteral("[0-9a-f]{%1}$").arg(CutDigits));
}

// The first bytes of a regular file of this user's, read without following a link or waiting on a FIFO;
// empty where it cannot be read.
QByteArray headOf(const QString& path, qsizetype bytes) {
    const FileDescriptor file = openedToRead(AT_FDCWD, QFile::encodeName(path).constData());
    struct stat status {};
    if (!file.isOpen() || systemCalls().fstat(file.fd(), &status) != 0 || !isUsersOwnFile(status))
        return {};
    QByteArray head(bytes, Qt::Uninitialized);
    const ssize_t got = systemCalls().pread(file.fd(), head.data(), size_t(bytes), 0);
    head.resize(got > 0 ? qsizetype(got) : 0);
    return head;
}

// The store file an older rescue's record names; none where it has no record that names one.
std::optional<QString> recordedStoreFile(const QString& folder, const QString& entry) {
    const QByteArray record =
        headOf(folder + QStringLiteral("/.") + entry + QLatin1String(RecordEnd), RecordBytes);
    const QString storeFile = QJsonDocument::fromJson(record).object().value(StoreFileKey).toString();
    if (storeFile.isEmpty())
        return std::nullopt;
    return storeFile;
}

// A folder or file that is not this user's, told with its owner.
RescuedFile notUsersOwn(const QString& path, const struct stat& status, const QString& what) {
    RescuedFile file(path, RescuedFile::Holds::NotUsersOwn, {});
    file.owner = ownerName(status.st_uid);
    file.reason = what;
    return file;
}

// What a rescue folder is to this user: held where it is the user's own and no one else may write to
// it (what is in it holds the whole store, and a file there is restored into the user's); where it is
// there and is not, *refused tells it. Nothing where there is no folder.
HeldFolder usersOwnFolder(const QString& folder, std::optional<RescuedFile>* refused) {
    const QByteArray place = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(place.constData(), &status) != 0)
        return {};
    // A link at its name made by another user leads where they chose.
    if (S_ISLNK(status.st_mode) && status.st_uid != ::geteuid()) {
        *refused = notUsersOwn(folder, status, QStringLiteral("a link"));
        return {};
    }
    HeldFolder held(place);
    if (!held.isHeld() || systemCalls().fstat(held.fd(), &status) != 0)
        return {};
    if (status.st_uid != ::geteuid())
        *refused = notUsersOwn(folder, status, QStringLiteral("a folder"));
    else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        *refused = notUsersOwn(folder, status, QStringLiteral("a folder others may write to"));
    else
        return held;
    return {};
}

// What stands at an entry's name, as a start may take it: nothing where it is a regular file of the
// user's own, else why not.
std::optional<QString> notUsersFileBecause(const struct stat& status) {
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("a link");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("a file");
    return std::nullopt;
}

// Two names of one file (the same store reached through a bind mount or a link are one).
bool sameFile(const QString& one, const QString& other) {
    if (one == other)
        return true;
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(one).constData(), &a) == 0 && ::stat(QFile::encodeName(other).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file holds a store of this identifier now: another copy of this store, whose files are its own.
bool holdsStoreOf(const QString& storeFile, const QString& storeUUID) {
    const FileDescriptor file(systemCalls().openat(AT_FDCWD, QFile::encodeName(storeFile).constData(),
                                                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    struct stat status {};
    if (!file.isOpen() || systemCalls().fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return readStoreHead(file.fd()).uuid.compare(storeUUID, Qt::CaseInsensitive) == 0;
}

// Why a file under a whole store's name holds none: empty where it ends as a store does.
QString damagedBecause(const QString& path, const RescueHead& head) {
    if (head.whole)
        return {};
    return QFileInfo(path).size() == 0 ? QStringLiteral("the file is empty")
                                       : QStringLiteral("the file ends before the store does");
}

// A rescue or recovery file told against the store this copy opened: by its identifier first, then by
// the store file it records (the same store at another existing path is that copy's), then by the marks
// its file carries and it records. None where it is not to be told here at all: a recovery file of
// another store file, which may be that copy's live one, is for that copy's start.
std::optional<RescuedFile> judged(const QString& path, const QString& entry, bool othersRecovery,
                                  const RescuePlan& plan, const QString& storeUUID, const QString& storeState) {
    const RescueHead head = headOfRescue(path);
    const QString folder = QFileInfo(path).absolutePath();
    RescuedFile file(path, RescuedFile::Holds::ThisStore, {}, head.moment);
    const std::optional<QString> recorded = head.storeFile ? head.storeFile : recordedStoreFile(folder, entry);
    const bool recordsThisFile = recorded && sameFile(*recorded, plan.storeFile);
    const bool noStoreFile = storeState == QLatin1String(NoFileMark);
    const bool sameUUID = !head.uuid.isEmpty() && head.uuid.compare(storeUUID, Qt::CaseInsensitive) == 0;
    // Without a file, the store this copy opened has an identifier made anew at this start (never
    // saved, or its file on a share not mounted): what records its file is its own.
    const bool thisStore = sameUUID || ((head.uuid.isEmpty() || noStoreFile) && recordsThisFile);
    const bool anotherCopys = thisStore && !recordsThisFile && recorded && holdsStoreOf(*recorded, storeUUID);
    if (othersRecovery && (!thisStore || anotherCopys))
        return std::nullopt;
    // Whoever's it was, no store can be read from it (an empty file says nothing of its store).
    if (const QString damaged = damagedBecause(path, head); !damaged.isEmpty()) {
        file.holds = RescuedFile::Holds::Damaged;
        file.reason = damaged;
        return file;
    }
    if (!thisStore || anotherCopys) {
        file.holds = RescuedFile::Holds::AnotherStore;
        file.storeFile = recorded.value_or(QString());
        return file;
    }
    // Written beside the save that put this very mark in the store file: the file holds its changes.
    if (head.ownMark && QString::fromUtf8(*head.ownMark) == storeState) {
        file.holds = RescuedFile::Holds::AlreadyHeld;
        return file;
    }
    if (noStoreFile && recordsThisFile) {
        file.holds = RescuedFile::Holds::Newer; // whatever it extends, the store now holds nothing of it
        return file;
    }
    if (!head.extendsMarks)
        return file; // an older program's: what its store file holds is not known
    file.holds = head.extendsMarks->contains(storeState) ? RescuedFile::Holds::Newer : RescuedFile::Holds::SavedSince;
    return file;
}

// Calls `own` with each entry of a held folder, in name order, that matches `wanted` and is a regular
// file of the user's own; those that match and are not are told in *refused as they come.
void forEachUsersOwnEntry(const QString& folder, const HeldFolder& held,
                          const std::function<bool(const QString&)>& wanted,
                          const std::function<void(const QString&)>& own, QList<RescuedFile>* refused) {
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!wanted(entry))
            continue;
        struct stat status {};
        if (systemCalls().fstatat(held.fd(), QFile::encodeName(entry).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (const std::optional<QString> because = notUsersFileBecause(status)) {
            if (refused != nullptr)
                refused->append(notUsersOwn(folder + QLatin1Char('/') + entry, status, *because));
            continue;
        }
        own(entry);
    }
}

} // namespace

QList<RescuedFile> findRescuedFiles(const RescuePlan& plan, const QString& storeUUID, const QString& storeState) {
    const QRegularExpression whole = rescueNamePattern(plan.storeName, QStringLiteral("(-[0-9]+)?"));
    const QRegularExpression cut =
        rescueNamePattern(plan.storeName, QRegularExpression::escape(QLatin1String(CutMark)) +
                                              QStringLiteral("[0-9a-f]{%1}").arg(CutDigits));
    const QRegularExpression recovery = recoveryNamePattern(plan.storeName);
    const QString ownRecovery = QFile::decodeName(recoveryNameOf(plan));
    const auto wanted = [&](const QString& entry) {
        return whole.match(entry).hasMatch() || cut.match(entry).hasMatch() || recovery.match(entry).hasMatch();
    };
    QList<RescuedFile> found;
    for (const QString& folder : plan.folders) {
        std::optional<RescuedFile> refused;
        const HeldFolder held = usersOwnFolder(folder, &refused);
        if (refused)
            found.append(*refused);
        if (!held.isHeld())
            continue;
        const auto judge = [&](const QString& entry) {
            const QString path = folder + QLatin1Char('/') + entry;
            if (cut.match(entry).hasMatch() && !headOfRescue(path).whole)
                found.append(RescuedFile(path, RescuedFile::Holds::CutShort, {}));
            else if (const std::optional<RescuedFile> file =
                         judged(path, entry, recovery.match(entry).hasMatch() && entry != ownRecovery, plan,
                                storeUUID, storeState))
                found.append(*file);
        };
        forEachUsersOwnEntry(folder, held, wanted, judge, &found);
    }
    return found;
}

RescuePlan usersOwnPlan(const RescuePlan& plan) {
    RescuePlan own = plan;
    own.folders.clear();
    const QString recovery = QFile::decodeName(recoveryNameOf(plan));
    for (const QString& folder : plan.folders) {
        std::optional<RescuedFile> refused;
        const HeldFolder held = usersOwnFolder(folder, &refused);
        struct stat status {};
        if (held.isHeld() &&
            (systemCalls().fstatat(held.fd(), QFile::encodeName(recovery).constData(), &status,
                                   AT_SYMLINK_NOFOLLOW) != 0 ||
             isUsersOwnFile(status)))
            own.folders << folder;
    }
    return own;
}

void removeCutRecoveryWrites(const RescuePlan& plan) {
    const QString prefix = QFile::decodeName(recoveryNameOf(plan)) + QLatin1String(CutMark);
    const QRegularExpression cut(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                 QStringLiteral("[0-9a-f]{%1}$").arg(CutDigits));
    for (const QString& folder : plan.folders) {
        std::optional<RescuedFile> refused;
        const HeldFolder held = usersOwnFolder(folder, &refused);
        if (!held.isHeld())
            continue;
        const auto wanted = [&](const QString& entry) { return cut.match(entry).hasMatch(); };
        forEachUsersOwnEntry(
            folder, held, wanted,
            [&](const QString& entry) { systemCalls().unlinkat(held.fd(), QFile::encodeName(entry).constData(), 0); },
            nullptr);
    }
}
