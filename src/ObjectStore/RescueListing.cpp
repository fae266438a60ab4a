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
#include <map>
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
    if (const std::optional<QString> write = value(RecoveryWriteKey))
        head.write = WriteToken::fromText(*write);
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

namespace {

// A folder or file that is not this user's, told with its owner.
RescuedFile notUsersOwn(const QString& path, const struct stat& status, const QString& what) {
    RescuedFile file(path, RescuedFile::Holds::NotUsersOwn, {});
    file.owner = ownerName(status.st_uid);
    file.reason = what;
    return file;
}

} // namespace

HeldFolder usersOwnRescueFolder(const QString& folder, std::optional<RescuedFile>* refused) {
    const QByteArray place = QFile::encodeName(folder);
    struct stat status {};
    if (systemCalls().fstatat(AT_FDCWD, place.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    // A link at its name made by another user leads where they chose.
    const bool link = S_ISLNK(status.st_mode);
    if (link && status.st_uid != ::geteuid()) {
        *refused = notUsersOwn(folder, status, QStringLiteral("a link"));
        return {};
    }
    // A folder is held where it stands: a link put in its place since it was looked at is not followed.
    HeldFolder held = link ? HeldFolder(place) : HeldFolder::atItsPlace(place);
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

namespace {

// Whether a regular file of the user's own stands at the name now; *absent where nothing does.
bool usersOwnEntry(const HeldFolder& folder, const QByteArray& name, bool* absent) {
    struct stat status {};
    const bool looked = systemCalls().fstatat(folder.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    *absent = !looked && errno == ENOENT;
    return looked && isUsersOwnFile(status);
}

} // namespace

bool removedUsersOwnEntry(const HeldFolder& folder, const QByteArray& name) {
    if (!folder.isHeld())
        return false;
    bool absent = false;
    if (!usersOwnEntry(folder, name, &absent))
        return absent;
    return systemCalls().unlinkat(folder.fd(), name.constData(), 0) == 0 || errno == ENOENT;
}

int renamedUsersOwnEntry(const HeldFolder& folder, const QByteArray& from, const QByteArray& to) {
    bool absent = false;
    if (!folder.isHeld() || !usersOwnEntry(folder, from, &absent))
        return ENOENT;
    const SystemCalls& system = systemCalls();
    if (system.renameat2(folder.fd(), from.constData(), folder.fd(), to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    if (system.linkat(folder.fd(), from.constData(), folder.fd(), to.constData(), 0) != 0)
        return errno;
    system.unlinkat(folder.fd(), from.constData(), 0);
    return 0;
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
// its file carries and it records, and the writes the store file's saves record. A recovery file of
// another store file, which may be that copy's live one, is left untold for that copy's start.
RescuedFile judged(const QString& path, const RescueHead& head, const QString& entry, bool othersRecovery,
                   const RescuePlan& plan, const QString& storeUUID, const StoreRecords& store) {
    const QString folder = QFileInfo(path).absolutePath();
    RescuedFile file(path, RescuedFile::Holds::ThisStore, {}, head.moment);
    const std::optional<QString> recorded = head.storeFile ? head.storeFile : recordedStoreFile(folder, entry);
    const bool recordsThisFile = recorded && sameFile(*recorded, plan.storeFile);
    const bool noStoreFile = store.state == QLatin1String(NoFileMark);
    const bool sameUUID = !head.uuid.isEmpty() && head.uuid.compare(storeUUID, Qt::CaseInsensitive) == 0;
    // Without a file, the store this copy opened has an identifier made anew at this start (never
    // saved, or its file on a share not mounted): what records its file is its own.
    const bool thisStore = sameUUID || ((head.uuid.isEmpty() || noStoreFile) && recordsThisFile);
    const bool anotherCopys = thisStore && !recordsThisFile && recorded && holdsStoreOf(*recorded, storeUUID);
    if (othersRecovery && (!thisStore || anotherCopys)) {
        file.holds = RescuedFile::Holds::AnotherStore;
        file.verdict = RescuedFile::Verdict::Leave;
        return file;
    }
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
    // Written beside the save that put this very mark in the store file, or a write a save that landed
    // recorded: the file holds its changes.
    const bool heldBySave = head.write && std::any_of(store.heldWrites.begin(), store.heldWrites.end(),
                                                      [&](const WriteToken& held) { return head.write->heldBy(held); });
    if ((head.ownMark && QString::fromUtf8(*head.ownMark) == store.state) || heldBySave) {
        file.holds = RescuedFile::Holds::AlreadyHeld;
        file.verdict = RescuedFile::Verdict::Remove;
        file.reason = QStringLiteral("the store file holds its changes");
        return file;
    }
    if (noStoreFile && recordsThisFile) {
        file.holds = RescuedFile::Holds::Newer; // whatever it extends, the store now holds nothing of it
        file.verdict = RescuedFile::Verdict::Offer;
        return file;
    }
    if (!head.extendsMarks)
        return file; // an older program's: what its store file holds is not known
    if (head.extendsMarks->contains(store.state)) {
        file.holds = RescuedFile::Holds::Newer;
        file.verdict = RescuedFile::Verdict::Offer;
    } else {
        const bool declined = head.ownMark && store.declinedMarks.contains(QString::fromUtf8(*head.ownMark));
        file.holds = declined ? RescuedFile::Holds::Declined : RescuedFile::Holds::SavedSince;
    }
    return file;
}

// Calls `own` with each entry of a held folder, in name order, that matches `wanted` and is a regular
// file of the user's own; those that match and are not are given to refused as they come.
void forEachUsersOwnEntry(const QString& folder, const HeldFolder& held,
                          const std::function<bool(const QString&)>& wanted,
                          const std::function<void(const QString&)>& own,
                          const std::function<void(const RescuedFile&)>& refused) {
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!wanted(entry))
            continue;
        struct stat status {};
        if (systemCalls().fstatat(held.fd(), QFile::encodeName(entry).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (const std::optional<QString> because = notUsersFileBecause(status)) {
            refused(notUsersOwn(folder + QLatin1Char('/') + entry, status, *because));
            continue;
        }
        own(entry);
    }
}

} // namespace

StoreRecords StoreRecords::of(const QString& state, const QByteArray& metadata) {
    StoreRecords records;
    records.state = state;
    const auto words = [&](const char* key) {
        return MetadataDict::stringValue(metadata, QString::fromLatin1(key))
            .value_or(QString())
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    for (const QString& text : words(HeldWritesKey))
        if (const std::optional<WriteToken> write = WriteToken::fromText(text))
            records.heldWrites << *write;
    records.declinedMarks = words(DeclinedKey);
    return records;
}

QList<RescuedFile> findRescuedFiles(const RescuePlan& plan, const QString& storeUUID, const StoreRecords& store) {
    const QRegularExpression whole = rescueNamePattern(plan.storeName, QStringLiteral("(-[0-9]+)?"));
    const QRegularExpression cut =
        rescueNamePattern(plan.storeName, QRegularExpression::escape(QLatin1String(CutMark)) +
                                              QStringLiteral("[0-9a-f]{%1}").arg(CutDigits));
    const QRegularExpression recovery = recoveryNamePattern(plan.storeName);
    const QString ownRecovery = QFile::decodeName(recoveryNameOf(plan));
    const QString ownCutPrefix = ownRecovery + QLatin1String(CutMark);
    const auto isOwnCutWrite = [&](const QString& entry) {
        return entry.startsWith(ownCutPrefix) && entry.size() == ownCutPrefix.size() + CutDigits;
    };
    const auto wanted = [&](const QString& entry) {
        return whole.match(entry).hasMatch() || cut.match(entry).hasMatch() || recovery.match(entry).hasMatch() ||
               isOwnCutWrite(entry);
    };
    QList<RescuedFile> found;
    for (const QString& folder : plan.folders) {
        std::optional<RescuedFile> refused;
        const HeldFolder held = usersOwnRescueFolder(folder, &refused);
        if (refused)
            found.append(*refused);
        if (!held.isHeld())
            continue;
        const auto judge = [&](const QString& entry) {
            const QString path = folder + QLatin1Char('/') + entry;
            const RescueHead head = headOfRescue(path);
            const bool cutWrite = cut.match(entry).hasMatch() || isOwnCutWrite(entry);
            if (cutWrite && !head.whole) {
                RescuedFile file(path, RescuedFile::Holds::CutShort, {});
                // The recovery file's own write cut short holds nothing a whole file does not: it goes.
                if (isOwnCutWrite(entry)) {
                    file.verdict = RescuedFile::Verdict::Remove;
                    file.reason = QStringLiteral("a recovery write cut short");
                }
                found.append(file);
            } else {
                const bool othersRecovery = recovery.match(entry).hasMatch() && entry != ownRecovery;
                found.append(judged(path, head, entry, othersRecovery, plan, storeUUID, store));
            }
        };
        // Those that match and are not the user's own regular files are told as they come, never read.
        forEachUsersOwnEntry(folder, held, wanted, judge, [&](const RescuedFile& file) { found.append(file); });
    }
    return found;
}

RescuePlan usersOwnPlan(const RescuePlan& plan) {
    RescuePlan own = plan;
    own.folders.clear();
    const QString recovery = QFile::decodeName(recoveryNameOf(plan));
    for (const QString& folder : plan.folders) {
        std::optional<RescuedFile> refused;
        const HeldFolder held = usersOwnRescueFolder(folder, &refused);
        struct stat status {};
        if (held.isHeld() &&
            (systemCalls().fstatat(held.fd(), QFile::encodeName(recovery).constData(), &status,
                                   AT_SYMLINK_NOFOLLOW) != 0 ||
             isUsersOwnFile(status)))
            own.folders << folder;
    }
    return own;
}

namespace {

// A file a newer one may hold: this store's, whole by its end, of a counted write.
struct Candidate {
    qsizetype index;
    WriteToken write;
    bool cut; // still under its temporary name
};

} // namespace

void rescue_names::removeThoseANewerFileHolds(QList<RescuedFile>& files,
                                              const std::function<bool(const QString&)>& readsWhole) {
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const RescuedFile::Holds holds = files[i].holds;
        if (holds != RescuedFile::Holds::Newer && holds != RescuedFile::Holds::SavedSince &&
            holds != RescuedFile::Holds::Declined)
            continue;
        if (const RescueHead head = headOfRescue(files[i].path); head.whole && head.write)
            candidates.push_back({i, *head.write, files[i].path.contains(QLatin1String(CutMark))});
    }
    // Read whole only where the rule would use it, once each: a damaged file neither holds nor is held.
    std::map<qsizetype, bool> read;
    const auto whole = [&](qsizetype index) {
        const auto known = read.find(index);
        return known != read.end() ? known->second : (read[index] = readsWhole(files[index].path));
    };
    for (const Candidate& held : candidates)
        for (const Candidate& holder : candidates) {
            const bool sameCount = holder.write.changes == held.write.changes;
            const bool holds = holder.index != held.index && held.write.heldBy(holder.write) &&
                               (holder.write.changes > held.write.changes || (sameCount && held.cut && !holder.cut) ||
                                (sameCount && held.cut == holder.cut && holder.index < held.index));
            if (!holds || !whole(held.index) || !whole(holder.index))
                continue;
            RescuedFile& file = files[held.index];
            file.holds = RescuedFile::Holds::AlreadyHeld;
            file.verdict = RescuedFile::Verdict::Remove;
            file.reason = QStringLiteral("%1 holds its changes").arg(QFileInfo(files[holder.index].path).fileName());
            break;
        }
}
