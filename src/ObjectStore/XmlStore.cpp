#include "XmlStore.h"

#include "FileIDAllocator.h"
#include "FileDescriptor.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "FreedMemory.h"
#include "HeldFolder.h"
#include "ManagedObjectAccess.h"
#include "MetadataDict.h"
#include "ParallelWork.h"
#include "ResolvedPath.h"
#include "RescueNames.h"
#include "SystemCalls.h"
#include "XmlStoreReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

XmlStore::XmlStore(QString path, StorePathKind kind)
    : m_path(std::move(path)), m_kind(kind), m_session(QUuid::createUuid().toString(QUuid::Id128)) {
    m_header.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

StoreError XmlStore::fileError(qint64 code, const QString& description, const QString& reason) const {
    return StoreError::make(
        code, description, {{QStringLiteral("path"), shownPath(m_path)}, {QStringLiteral("reason"), reason}});
}

namespace {

constexpr size_t BytesPerReadThread = 16 * 1024 * 1024;

// What stopped a read of the file: the system's error number, or EndedEarly when the file holds
// fewer bytes than when it was opened.
constexpr int EndedEarly = -1;

QString readFailureReason(int failure) {
    return failure == EndedEarly ? QStringLiteral("the file became shorter while it was read")
                                 : systemErrorText(failure);
}

// Copies [from, from + length) of the open file; 0, or what stopped it. pread leaves the file
// position alone, so several threads can read their own ranges at once.
int readRange(int fd, char* into, size_t from, size_t length) {
    while (length > 0) {
        const ssize_t got = systemCalls().pread(fd, into, length, off_t(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EndedEarly;
        into += got;
        from += size_t(got);
        length -= size_t(got);
    }
    return 0;
}

// Copying a large range out of the page cache is faster on several threads.
int readInParallel(int fd, char* into, size_t from, size_t length) {
    const size_t threads = std::clamp<size_t>(length / BytesPerReadThread + 1, 1, maxParallelParts());
    if (threads == 1)
        return readRange(fd, into, from, length);
    std::vector<int> failures(threads, 0);
    runInParallel(threads, [&](size_t part) {
        const size_t start = length * part / threads;
        failures[part] = readRange(fd, into + start, from + start, length * (part + 1) / threads - start);
    });
    const auto failed =
        std::find_if(failures.begin(), failures.end(), [](int failure) { return failure != 0; });
    return failed == failures.end() ? 0 : *failed;
}

// Whether the file open at fd still has the size and time it had when its read began.
bool stillAsWhenRead(int fd, const FileIdentity& read) {
    struct stat now {};
    return systemCalls().fstat(fd, &now) == 0 && now.st_size == read.size && read.sameTimeAs(now);
}

// The folder synced after a save placed its file; a test may have it fail.
int syncFolder(int folderFd, bool injectFailure) {
    return injectFailure ? EIO : folderSyncedToDisk(folderFd);
}

// What a store file holds, as a rescue records the file it extends: its mark; for a file an earlier build
// wrote without one, its size and time; NoFileMark where there is none.
QString fileState(const std::optional<FileIdentity>& file) {
    if (!file)
        return QString::fromLatin1(NoFileMark);
    if (file->mark)
        return QString::fromUtf8(*file->mark);
    return QStringLiteral("unmarked-%1-%2-%3").arg(file->size).arg(file->modified.tv_sec).arg(file->modified.tv_nsec);
}

// 128 random bits: no other save, of this copy or another, writes the same.
QString newSaveMark() {
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex());
}

// Why the store path cannot be taken: a link on its way leads nowhere. Empty when it can.
QString unreachableReason(const ResolvedPath& resolved, const QString& path) {
    if (!resolved.failedThroughLink())
        return QString();
    if (resolved.throughLastName)
        return QStringLiteral("it is ") + linkToNowhereWords(path);
    return QStringLiteral("the folder %1 is %2")
        .arg(QFile::decodeName(resolved.throughLink), linkToNowhereWords(resolved.throughLink));
}

} // namespace

bool XmlStore::locateFile(StoreError* error) {
    QByteArray file = QFile::encodeName(m_path);
    if (m_kind == StorePathKind::AsGiven) {
        const ResolvedPath resolved = resolvePath(m_path);
        QString reason = unreachableReason(resolved, m_path);
        // A name the system's encoding cannot carry as text would be read and saved somewhere else.
        if (reason.isEmpty() && !resolved.isText())
            reason = QStringLiteral("it leads to %1, whose name is not text in the system's encoding")
                         .arg(resolved.path);
        if (!reason.isEmpty()) {
            *error = fileError(StoreErrorCode::ReadFailed,
                               QStringLiteral("The store file could not be read."), reason);
            return false;
        }
        file = resolved.bytes;
    }
    m_folderPath = folderOf(file);
    m_reachPath = placeOfHeld(m_folderPath);
    m_shownFolder = QFile::decodeName(folderOf(QFile::encodeName(shownPath(m_path))));
    m_fileName = lastNameOf(file);
    m_saveTarget = {m_fileName, std::nullopt, std::nullopt};
    // Held from now on: the read and every save reach the file through this folder.
    m_folder = HeldFolder(m_folderPath);
    return true;
}

bool XmlStore::holdMissingFolder(StoreError* error) {
    const QString folder = QFile::decodeName(m_folderPath);
    // The folders missing on the way were named by the path itself, never by a link.
    if (!QDir().mkpath(folder)) {
        *error = saveError(QStringLiteral("cannot create the folder %1").arg(shownPath(folder)));
        return false;
    }
    m_folder = HeldFolder(m_folderPath);
    if (!m_folder.isHeld()) {
        *error = saveError(QStringLiteral("cannot open the folder %1: %2")
                               .arg(shownPath(folder), systemErrorText(m_folder.error())));
        return false;
    }
    return true;
}

bool XmlStore::reachFolderAgain(int gone, StoreError* error) {
    m_folderWentAway = true;
    // By the path alone: a folder moved while its mount answers is never followed.
    HeldFolder found = HeldFolder::atItsPlace(m_reachPath);
    const QString reason = !found.isHeld() || found.mountGoneError() != 0
                               ? folderSilentReason(systemErrorText(gone))
                               : notThisStoresReason(found, gone);
    if (!reason.isEmpty()) {
        *error = saveError(reason);
        return false;
    }
    m_folder = std::move(found);
    return true;
}

// Another share, or another store mounted at the same place, must not take this copy's store: the
// folder is this store's by the rule every save keeps (lockInTheStoresFolder), the file saves go to
// known by this copy's last mark. A store never saved has nothing to show for a folder found again.
QString XmlStore::notThisStoresReason(const HeldFolder& found, int gone) const {
    const std::optional<LockCheck> inTheFolder =
        lockInTheStoresFolder(lockChecker(), [&] { return holdsLastSave(found); });
    if (!inTheFolder)
        return notTheStoresFolderReason(m_shownFolder);
    const LockCheck& lock = *inTheFolder;
    switch (lock.standing) {
    case LockStanding::Ours:
    case LockStanding::TakenAgain:
        return QString();
    case LockStanding::Another:
        return QStringLiteral("the store's folder %1 answers again, but another copy of Quorvantell holds "
                              "the store there now")
            .arg(m_shownFolder);
    case LockStanding::Missing:
    case LockStanding::Unreachable:
        break;
    }
    return folderSilentReason(lock.reason.isEmpty() ? systemErrorText(gone) : lock.reason);
}

bool XmlStore::holdsLastSave(const HeldFolder& found) const {
    const std::optional<FileIdentity>& expected = m_saveTarget.expected;
    if (!expected || !expected->mark)
        return false;
    const FileDescriptor file = openedToRead(found.fd(), m_saveTarget.name.constData());
    return file.isOpen() && readSaveMark(file.fd()).mark == expected->mark;
}

QString XmlStore::folderSilentReason(const QString& why) const {
    return QStringLiteral("the store's folder %1 does not answer (%2): if it is on a network share or a "
                          "drive, check that it is connected and mounted, then save again")
        .arg(m_shownFolder, why);
}

StoreError XmlStore::saveError(const QString& reason) const {
    return StoreError::make(
        StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
        {{QStringLiteral("path"), shownPath(savedFilePath())}, {QStringLiteral("reason"), reason}});
}

// A path as given names the store as the user knows it; a located one names it through the folder
// held, which names nothing once its mount went away.
QString XmlStore::savedFilePath() const {
    if (m_saveTarget.name == m_fileName && m_kind == StorePathKind::AsGiven)
        return m_path;
    return QFile::decodeName(filesFolder() + '/' + m_saveTarget.name);
}

QStringList XmlStore::filesSavedBeside() const {
    QStringList files;
    if (!m_folder.isHeld())
        return files;
    for (const QByteArray& name : FileReplacement::filesSavedBeside(m_folder.fd(), m_fileName))
        files << QFile::decodeName(filesFolder() + '/' + name);
    return files;
}

QStringList XmlStore::filesSavedBesideOf(const QString& file) {
    const QByteArray bytes = QFile::encodeName(file);
    const QByteArray folderPath = folderOf(bytes);
    const HeldFolder folder(folderPath);
    QStringList files;
    if (!folder.isHeld())
        return files;
    for (const QByteArray& name : FileReplacement::filesSavedBeside(folder.fd(), lastNameOf(bytes)))
        files << QFile::decodeName(folderPath + '/' + name);
    return files;
}

bool XmlStore::load(const ManagedObjectModel& model, ManagedObjectContext* context,
                    std::vector<ManagedObjectPtr>* rows, StoreError* error) {
    rows->clear();
    // Once, before the file is opened: the read and every save go to the file taken here.
    if (!locateFile(error))
        return false;
    const auto refuse = [&](qint64 code, const QString& reason) {
        *error =
            code == StoreErrorCode::NotAStore
                ? fileError(code, QStringLiteral("The file is not a store this program can open."), reason)
                : fileError(code, QStringLiteral("The store file could not be read."), reason);
        return false;
    };
    // Nothing there, not even a folder for it: a new store, which its first save makes.
    if (!m_folder.isHeld())
        return m_folder.error() == ENOENT || m_folder.error() == ENOTDIR ||
               refuse(StoreErrorCode::ReadFailed, systemErrorText(m_folder.error()));
    // What a killed save left beside the file goes before anything else: the caller holds the
    // store's lock, so no save of it runs.
    FileReplacement::removeLeftovers(m_folder.fd(), m_fileName);
    const char* name = m_fileName.constData();
    // Without blocking, and judged on what was opened: a FIFO would wait for a writer for ever.
    // The links on the way were followed when the file was taken: none is followed again.
    const FileDescriptor file = openedToRead(m_folder.fd(), name);
    struct stat status {};
    if (file.fd() < 0) {
        const int failure = errno;
        if (systemCalls().fstatat(m_folder.fd(), name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return failure == ENOENT || refuse(StoreErrorCode::ReadFailed, systemErrorText(failure));
        // The link of a store on a drive that is not there: a new store in its place would be
        // taken for the user's. One that appeared after the file was taken is not followed.
        if (S_ISLNK(status.st_mode))
            return refuse(
                StoreErrorCode::ReadFailed,
                resolvePath(m_path).exists
                    ? QStringLiteral(
                          "it became a symbolic link after the store was located, and is not followed")
                    : QStringLiteral("it is ") + linkToNowhereWords(m_path));
        // A socket cannot be opened at all.
        if (systemCalls().fstatat(m_folder.fd(), name, &status, 0) == 0 && !S_ISREG(status.st_mode))
            return refuse(StoreErrorCode::NotAStore, notARegularFileReason(status.st_mode));
        return refuse(StoreErrorCode::ReadFailed, systemErrorText(failure));
    }
    std::optional<QByteArray> digest;
    if (!readRows(file.fd(), shownPath(m_path), model, context, rows, &m_header, &digest, &status, error))
        return false;
    // What the first save expects to replace: the file as it was opened, known by the mark its
    // header holds.
    m_saveTarget.expected = FileIdentity::of(status, saveMarkIn(m_header.metadata));
    m_saveTarget.expected->digest = digest;
    m_saveTarget.status = status;
    m_lastSize = qsizetype(status.st_size);
    m_lastRows = qsizetype(rows->size());
    return true;
}

bool XmlStore::readRows(int fd, const QString& shownFile, const ManagedObjectModel& model,
                        ManagedObjectContext* context, std::vector<ManagedObjectPtr>* rows, XmlStoreHeader* header,
                        std::optional<QByteArray>* digestKept, struct stat* status, StoreError* error) {
    const auto refuse = [&](qint64 code, const QString& reason) {
        *error = StoreError::make(code,
                                  code == StoreErrorCode::NotAStore
                                      ? QStringLiteral("The file is not a store this program can open.")
                                      : QStringLiteral("The store file could not be read."),
                                  {{QStringLiteral("path"), shownFile}, {QStringLiteral("reason"), reason}});
        return false;
    };
    if (systemCalls().fstat(fd, status) != 0)
        return refuse(StoreErrorCode::ReadFailed, systemErrorText(errno));
    if (!S_ISREG(status->st_mode))
        return refuse(StoreErrorCode::NotAStore, notARegularFileReason(status->st_mode));
    XmlStoreReader::FileSource source;
    source.size = size_t(status->st_size);
    // Of the very bytes parsed, each block digested where a read holds it: the file is read once.
    ReadDigest digest(source.size);
    source.read = [&](size_t from, size_t length, char* into, StoreError* readError) {
        if (const int failure = readInParallel(fd, into, from, length)) {
            *readError = StoreError::make(StoreErrorCode::ReadFailed, QStringLiteral("The store file could not be read."),
                                          {{QStringLiteral("path"), shownFile},
                                           {QStringLiteral("reason"), readFailureReason(failure)}});
            return false;
        }
        digest.add(from, into, length);
        return true;
    };
    XmlStoreReader reader(model, context);
    const bool read = reader.read(source, header, rows, error);
    // The buffers and parsed documents of the parts were freed, many on threads that have ended.
    returnFreedMemoryInBackground();
    if (!read) {
        error->userInfo.insert(QStringLiteral("path"), shownFile);
        return false;
    }
    // Its bytes vouch for the file under another time (a copy started before the last save's upload
    // landed, a server stamping its close late) only where they are the bytes of that size and time:
    // a file that moved while it was read keeps no digest, and a save that finds its time moved goes
    // beside it.
    if (stillAsWhenRead(fd, FileIdentity::of(*status, std::nullopt)))
        *digestKept = digest.value();
    return true;
}

bool XmlStore::readRecovered(const QString& recoveredFile, const ManagedObjectModel& model,
                             ManagedObjectContext* context, std::vector<ManagedObjectPtr>* rows,
                             XmlStoreHeader* header, struct stat* status, StoreError* error) {
    const auto failed = [&](const QString& reason) {
        *error = fileError(StoreErrorCode::ReadFailed, QStringLiteral("The recovered changes could not be read."),
                           reason);
        error->userInfo.insert(QStringLiteral("path"), shownPath(recoveredFile));
        return false;
    };
    const FileDescriptor file = openedToRead(AT_FDCWD, QFile::encodeName(recoveredFile).constData());
    if (!file.isOpen())
        return failed(systemErrorText(errno));
    // The file as opened, not as listed: one put in its place since is not taken.
    if (systemCalls().fstat(file.fd(), status) != 0)
        return failed(systemErrorText(errno));
    if (!rescue_names::isUsersOwnFile(*status))
        return failed(QStringLiteral("it is not a file of this user's own (it belongs to %1)")
                          .arg(rescue_names::ownerName(status->st_uid)));
    std::optional<QByteArray> digest;
    if (readRows(file.fd(), shownPath(recoveredFile), model, context, rows, header, &digest, status, error))
        return true;
    for (const ManagedObjectPtr& row : *rows)
        ManagedObjectAccess::detach(*row);
    rows->clear();
    return false;
}

bool XmlStore::readsWhole(const QString& recoveredFile, const ManagedObjectModel& model,
                          ManagedObjectContext* context, StoreError* error) {
    std::vector<ManagedObjectPtr> rows;
    XmlStoreHeader header;
    struct stat status {};
    const bool read = readRecovered(recoveredFile, model, context, &rows, &header, &status, error);
    for (const ManagedObjectPtr& row : rows)
        ManagedObjectAccess::detach(*row);
    return read;
}

bool XmlStore::loadRecovered(const QString& recoveredFile, const ManagedObjectModel& model,
                             ManagedObjectContext* context, std::vector<ManagedObjectPtr>* rows, QString* keptFile,
                             StoreError* error) {
    std::vector<ManagedObjectPtr> recovered;
    XmlStoreHeader header;
    struct stat status {};
    if (!readRecovered(recoveredFile, model, context, &recovered, &header, &status, error))
        return false;
    // The file it replaces stays whole beside it: where the user chose wrongly, nothing is lost.
    QString reason;
    if (m_saveTarget.expected) {
        *keptFile = keepStoreFileBeside(&reason);
        if (keptFile->isEmpty()) {
            for (const ManagedObjectPtr& row : recovered)
                ManagedObjectAccess::detach(*row);
            *error = fileError(StoreErrorCode::WriteFailed,
                               QStringLiteral("The store file could not be kept beside the recovered store."),
                               reason);
            return false;
        }
    }
    for (const ManagedObjectPtr& row : *rows)
        ManagedObjectAccess::detach(*row);
    *rows = std::move(recovered);
    // Its next save records the write it came from; what the store file recorded carries over.
    m_restoredWrite = rescue_names::headOfRescue(recoveredFile).write;
    header.metadata = withoutRecoveryRecord(header.metadata);
    for (const char* key : {HeldWritesKey, DeclinedKey}) {
        const QString name = QString::fromLatin1(key);
        const std::optional<QString> kept = MetadataDict::stringValue(m_header.metadata, name);
        if (const std::optional<QByteArray> carried =
                kept ? MetadataDict::withStringValue(header.metadata, name, *kept)
                     : MetadataDict::withoutKey(header.metadata, name))
            header.metadata = *carried;
    }
    m_header = header;
    m_lastSize = qsizetype(status.st_size);
    m_lastRows = qsizetype(rows->size());
    return true;
}

namespace {

// The store file's bytes copied into the file open at `to`, synced: 0, or what stopped it.
int copiedAndSynced(int from, int to) {
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    off_t at = 0;
    for (;;) {
        const ssize_t got = systemCalls().pread(from, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return syncedToDisk(to);
        if (const int failure = writeWhole(to, buffer.constData(), qsizetype(got)))
            return failure;
        at += got;
    }
}

} // namespace

// Written under a temporary name and named only once whole and synced: a kill during the copy leaves no
// prefix under a whole copy's name, and the next start removes what it left (removeUnneededRestoreCopies).
QString XmlStore::keepStoreFileBeside(QString* reason) {
    const QByteArray stem = m_fileName + ".before-restore-" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toLatin1();
    const FileDescriptor from = openedToRead(m_folder.fd(), m_fileName.constData());
    if (!from.isOpen()) {
        *reason = systemErrorText(errno);
        return {};
    }
    const QByteArray temporary =
        stem + rescue_names::CutMark +
        QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(rescue_names::CutDigits, '0');
    FileDescriptor to(systemCalls().openat(m_folder.fd(), temporary.constData(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                           m_saveTarget.status ? (m_saveTarget.status->st_mode & 07777) : 0600));
    if (!to.isOpen()) {
        *reason = systemErrorText(errno);
        return {};
    }
    int failure = copiedAndSynced(from.fd(), to.fd());
    if (systemCalls().close(to.release()) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    QByteArray name;
    for (int number = 1; failure == 0 && number <= 100; ++number) {
        name = stem + (number == 1 ? QByteArray() : '-' + QByteArray::number(number));
        failure = rescue_names::renamedUsersOwnEntry(m_folder, temporary, name);
        if (failure == EEXIST)
            name.clear();
        else
            break;
    }
    if (failure == 0 && name.isEmpty())
        failure = EEXIST;
    if (failure != 0) {
        rescue_names::removedUsersOwnEntry(m_folder, temporary);
        *reason = systemErrorText(failure);
        return {};
    }
    if ((failure = folderSyncedToDisk(m_folder.fd())) != 0) {
        rescue_names::removedUsersOwnEntry(m_folder, name);
        *reason = systemErrorText(failure);
        return {};
    }
    return QFile::decodeName(filesFolder() + '/' + name);
}

bool XmlStore::assignFileIDs(const std::vector<ManagedObjectPtr>& newRows,
                             const std::vector<XmlStoreWriter::Table>& tables, StoreError* error) {
    const auto needsID = [](const ManagedObjectPtr& row) {
        return !row->isDeleted() && ManagedObjectAccess::fileID(*row) == 0;
    };
    const qint64 needed = std::count_if(newRows.begin(), newRows.end(), needsID);
    if (needed == 0)
        return true;
    // While the counter lasts the ids are its next numbers; past it, the lowest numbers no row holds.
    std::vector<qint64> used;
    if (needed > XmlStoreHeader::MaxObjectID + 1 - m_header.nextObjectID)
        for (const XmlStoreWriter::Table& table : tables)
            for (const ManagedObjectPtr& row : *table.rows)
                if (const qint64 id = ManagedObjectAccess::fileID(*row))
                    used.push_back(id);
    FileIDAllocator ids(std::move(used), m_header.nextObjectID, XmlStoreHeader::MaxObjectID);
    // An id the reader would refuse is never written: the save fails instead, keeping the file.
    if (!ids.canTake(needed)) {
        *error = saveError(QStringLiteral("no ids are left for new rows"));
        return false;
    }
    for (const ManagedObjectPtr& row : newRows)
        if (needsID(row))
            ManagedObjectAccess::setFileID(*row, *ids.take());
    m_header.nextObjectID = ids.nextID();
    return true;
}

std::unique_ptr<XmlStoreWriter::Snapshot> XmlStore::snapshot(std::vector<TableSnapshot> tables) const {
    XmlStoreHeader header = m_header;
    // Metadata that holds no dict keeps no mark: that file is known by its size and time alone.
    if (const std::optional<QByteArray> marked =
            MetadataDict::withStringValue(header.metadata, QString::fromLatin1(SaveMarkKey), newSaveMark()))
        header.metadata = *marked;
    return std::make_unique<XmlStoreWriter::Snapshot>(header, std::move(tables));
}

bool XmlStore::write(const std::shared_ptr<const XmlStoreWriter::Snapshot>& snapshotHeld, StoreError* error,
                     SavedBeside* beside,
                     FileReplacement::WithoutTurn withoutTurn, bool failFolderSync,
                     std::optional<std::chrono::steady_clock::time_point> turnEndsBy) {
    // Only a store that was read knows its file.
    Q_ASSERT(!m_fileName.isEmpty());
    const XmlStoreWriter::Snapshot& snapshot = *snapshotHeld;
    const bool quitting = withoutTurn == FileReplacement::WithoutTurn::GoBeside;
    if (!m_folder.isHeld() && !holdMissingFolder(error)) {
        if (quitting)
            rescueFailedQuit(snapshotHeld, error);
        return false;
    }
    // A mount that went away (a share's FUSE client ended) leaves the folder held answering nothing
    // for good: the save reaches the folder mounted again at its place.
    if (const int gone = m_folder.mountGoneError(); gone != 0 && !reachFolderAgain(gone, error)) {
        if (quitting)
            rescueFailedQuit(snapshotHeld, error);
        return false;
    }
    FileReplacement file(m_folder.fd(), m_fileName, m_saveTarget, saveMarkIn(snapshot.header().metadata),
                         m_hooks, withoutTurn);
    file.checkLockWith(lockChecker());
    if (turnEndsBy)
        file.endTurnWaitBy(*turnEndsBy);
    file.reportProgressTo(&m_saveProgress);
    qsizetype size = 0;
    const auto sink = [&](const char* data, qsizetype length) {
        size += length;
        return file.write(data, length);
    };
    m_saveProgress.countBytesAnew();
    QString reason;
    bool written = file.open();
    try {
        written = written && XmlStoreWriter::write(
                                 snapshot, m_lastRows ? double(m_lastSize) / double(m_lastRows) : 0, sink);
    } catch (const std::bad_alloc&) {
        written = false;
        reason = QStringLiteral("out of memory");
    }
    // The commit syncs the new file to disk before it renames it over the old one.
    m_saveProgress.answered();
    const bool committed = written && file.commit();
    m_saveProgress.answered();
    if (file.wasPlaced())
        notePlaced(file, size, snapshot.rowCount(), beside);
    if (!committed) {
        // A step met the mount gone: the next save reaches the folder again.
        const int gone = file.wasPlaced() ? 0 : m_folder.mountGoneError();
        m_folderWentAway = m_folderWentAway || gone != 0;
        *error = saveError(gone != 0          ? folderSilentReason(systemErrorText(gone))
                           : reason.isEmpty() ? file.failureReason()
                                              : reason);
        if (quitting)
            keepQuitsChanges(snapshotHeld, file.wasPlaced(), error);
        return false;
    }
    if (const int failure = syncFolder(m_folder.fd(), failFolderSync)) {
        *error = saveError(QStringLiteral("cannot sync the folder %1: %2")
                               .arg(shownPath(QFile::decodeName(filesFolder())), systemErrorText(failure)));
        if (quitting)
            keepQuitsChanges(snapshotHeld, true, error);
        return false;
    }
    return true;
}

// A file put in the folder holds the whole store, even where something failed after: the quit saved,
// and says where. It may yet not survive a power cut, so the rescue holds the store too.
void XmlStore::keepQuitsChanges(const std::shared_ptr<const XmlStoreWriter::Snapshot>& snapshot, bool placed,
                                StoreError* error) const {
    if (placed)
        error->userInfo.insert(PlacedFileKey, savedFilePath());
    rescueFailedQuit(snapshot, error);
}

// The new file is where the next save goes, even where something failed after it was put there.
void XmlStore::notePlaced(const FileReplacement& file, qsizetype size, size_t rows, SavedBeside* beside) {
    if (file.wentBeside() && beside != nullptr)
        beside->changedFile = savedFilePath();
    m_saveTarget = file.placed();
    if (file.wentBeside() && beside != nullptr) {
        beside->besideFile = savedFilePath();
        beside->turnMissed = file.turnMissed();
        beside->missedBecause = file.turnMissedBecause();
        beside->because = file.besideBecause();
    }
    m_lockLost = m_lockLost || (file.wentBeside() && file.besideBecause() == BesideBecause::LockTaken);
    m_lastSize = size;
    m_lastRows = qsizetype(rows);
}

void XmlStore::setRescueFolder(const QStringList& folders, const QString& storeName) {
    m_rescuePlan = {folders, storeName, shownPath(m_path)};
}

QList<RescuedFile> XmlStore::filesRescued() const {
    return findRescuedFiles(m_rescuePlan, m_header.uuid,
                            StoreRecords::of(fileState(m_saveTarget.expected), m_header.metadata)) +
           restoreCopiesLeft();
}

namespace {

constexpr qsizetype EarlierWritesKept = 8;
constexpr qsizetype DeclinedKept = 32;

// The words of a text value in the metadata.
QStringList wordsIn(const QByteArray& metadata, const char* key) {
    return MetadataDict::stringValue(metadata, QString::fromLatin1(key))
        .value_or(QString())
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

void XmlStore::recordHeldWrites(quint64 changes) {
    QStringList held{WriteToken{m_session, changes}.text()};
    if (m_restoredWrite)
        held << m_restoredWrite->text();
    // A few of earlier sessions': a file a kill left after their save, whose removal failed, stays known.
    for (const QString& earlier : wordsIn(m_header.metadata, HeldWritesKey)) {
        const std::optional<WriteToken> write = WriteToken::fromText(earlier);
        if (write && write->session != m_session && !held.contains(earlier) && held.size() < EarlierWritesKept)
            held << earlier;
    }
    QStringList declined = wordsIn(m_header.metadata, DeclinedKey);
    for (const QString& mark : m_declined)
        if (!declined.contains(mark))
            declined << mark;
    declined = declined.mid(std::max<qsizetype>(0, declined.size() - DeclinedKept));
    QByteArray metadata = m_header.metadata;
    for (const auto& [key, words] : {std::pair{HeldWritesKey, held}, std::pair{DeclinedKey, declined}})
        if (!words.isEmpty())
            if (const std::optional<QByteArray> recorded =
                    MetadataDict::withStringValue(metadata, QString::fromLatin1(key), words.join(QLatin1Char(' '))))
                metadata = *recorded;
    m_header.metadata = metadata;
}

void XmlStore::noteDeclined(const QString& file) {
    if (const std::optional<QByteArray> mark = rescue_names::headOfRescue(file).ownMark)
        m_declined << QString::fromUtf8(*mark);
}

namespace {

// "<store file>.before-restore-<moment>[-N]", as keepStoreFileBeside names its copies.
bool isRestoreCopyOf(const QByteArray& fileName, const QByteArray& entry) {
    static const QRegularExpression moment(QStringLiteral("^\\.before-restore-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?$"));
    return entry.startsWith(fileName) && moment.match(QString::fromLatin1(entry.mid(fileName.size()))).hasMatch();
}

// "<store file>.before-restore-<moment>.incomplete-<16 hex digits>": a copy a kill cut before its name.
bool isCutRestoreCopyOf(const QByteArray& fileName, const QByteArray& entry) {
    static const QRegularExpression cut(
        QStringLiteral("^\\.before-restore-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.incomplete-[0-9a-f]{16}$"));
    return entry.startsWith(fileName) && cut.match(QString::fromLatin1(entry.mid(fileName.size()))).hasMatch();
}

} // namespace

QList<RescuedFile> XmlStore::restoreCopiesLeft() const {
    QList<RescuedFile> left;
    const std::optional<FileIdentity>& store = m_saveTarget.expected;
    if (!m_folder.isHeld() || !store || !store->mark)
        return left; // without a mark the store file cannot tell which restore it was
    const QString folder = QFile::decodeName(filesFolder());
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QByteArray name = QFile::encodeName(entry);
        if (!isRestoreCopyOf(m_fileName, name))
            continue;
        const FileDescriptor copy = openedToRead(m_folder.fd(), name.constData());
        struct stat status {};
        if (!copy.isOpen() || systemCalls().fstat(copy.fd(), &status) != 0 || !S_ISREG(status.st_mode) ||
            readSaveMark(copy.fd()).mark != store->mark)
            continue;
        left.append(RescuedFile(folder + QLatin1Char('/') + entry, RescuedFile::Holds::RestoreCopy, shownPath(m_path),
                                QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec)));
    }
    return left;
}

void XmlStore::removeUnneededRestoreCopies() {
    if (m_folder.isHeld()) {
        QList<QByteArray> names;
        if (const FileDescriptor listed = openedFolder(m_folder.fd());
            listed.isOpen() && systemCalls().listFolder(listed.fd(), &names) == 0)
            for (const QByteArray& name : names)
                if (isCutRestoreCopyOf(m_fileName, name))
                    rescue_names::removedUsersOwnEntry(m_folder, name);
    }
    const std::optional<FileIdentity>& store = m_saveTarget.expected;
    if (!store || !store->digest)
        return;
    for (const RescuedFile& copy : restoreCopiesLeft()) {
        const QByteArray name = QFile::encodeName(QFileInfo(copy.path).fileName());
        const FileDescriptor file = openedToRead(m_folder.fd(), name.constData());
        struct stat status {};
        if (!file.isOpen() || systemCalls().fstat(file.fd(), &status) != 0 || status.st_size != store->size)
            continue;
        if (const FileDigest copyDigest = digestOfFile(file.fd()); copyDigest.failure == 0 &&
                                                                    copyDigest.digest == *store->digest)
            rescue_names::removedUsersOwnEntry(m_folder, name);
    }
}

double XmlStore::bytesPerRowHint() const {
    const qsizetype rows = m_lastRows.load(std::memory_order_relaxed);
    return rows ? double(m_lastSize.load(std::memory_order_relaxed)) / double(rows) : 0;
}

void XmlStore::rescueFailedQuit(const std::shared_ptr<const XmlStoreWriter::Snapshot>& snapshot,
                                StoreError* error) const {
    QString reason;
    const QString rescued = rescue(snapshot, marksExtended(), &reason);
    if (rescued.isEmpty())
        error->userInfo.insert(RescueFailureKey, reason);
    else
        error->userInfo.insert(RescuedFileKey, rescued);
}

QStringList XmlStore::marksExtended() const {
    return {fileState(m_saveTarget.expected)};
}

QString XmlStore::rescue(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot, const QStringList& extendsMarks,
                         QString* reason, std::optional<quint64> changes) const {
    std::optional<WriteToken> write;
    if (changes)
        write = WriteToken{m_session, *changes};
    const XmlStoreHeader header = withRecoveryRecord(
        snapshot->header(), {m_rescuePlan.storeFile, extendsMarks, QDateTime::currentDateTimeUtc(), write});
    return writeRescue(m_rescuePlan, std::move(snapshot), header, bytesPerRowHint(), reason);
}

QString XmlStore::writeRecoveryFile(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                                    const QStringList& extendsMarks, quint64 changes, QString* reason) const {
    const XmlStoreHeader header =
        withRecoveryRecord(snapshot->header(), {m_rescuePlan.storeFile, extendsMarks,
                                                QDateTime::currentDateTimeUtc(), WriteToken{m_session, changes}});
    return writeRecovery(m_rescuePlan, std::move(snapshot), header, bytesPerRowHint(), reason);
}
