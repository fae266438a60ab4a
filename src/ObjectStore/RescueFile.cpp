#include "RescueFile.h"
#include "RescueNames.h"

#include "FileDescriptor.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "HeldFolder.h"
#include "ResolvedPath.h"
#include "SystemCalls.h"

#include "MetadataDict.h"
#include "XmlStoreHeader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <optional>
#include <utility>
#include <vector>

using namespace rescue_names;

namespace {

QByteArray randomDigits() {
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(CutDigits, '0');
}

QByteArray recordOf(const RescuePlan& plan, const QString& storeUUID) {
    return QJsonDocument(QJsonObject{{StoreUUIDKey, storeUUID}, {StoreFileKey, plan.storeFile}}).toJson();
}

// Made anew, never over another file, and this user's alone; -1 with errno where it cannot be.
int madeAnew(int folderFd, const QByteArray& name) {
    return systemCalls().openat(folderFd, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The file synced and closed after what was done to it failed with `failure` (0: nothing failed):
// the first failure.
int syncedAndClosed(FileDescriptor& file, int failure) {
    if (failure == 0)
        failure = syncedToDisk(file.fd());
    if (systemCalls().close(file.release()) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    return failure;
}

// A folder of the plan, made where missing (its last step this user's alone) and held by the start's own
// rule (usersOwnRescueFolder): a folder the start would not read (another's, one others may write to, a
// link another user put at its name) is never written to: what is written there holds the user's whole
// store. Empty *reason where held.
HeldFolder heldRescueFolder(const QString& folder, QString* reason) {
    const QString shownFolder = shownPath(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *reason = QStringLiteral("cannot create the folder %1: %2").arg(shownFolder, systemErrorText(errno));
        return {};
    }
    std::optional<RescuedFile> refused;
    HeldFolder held = usersOwnRescueFolder(folder, &refused);
    if (refused) {
        *reason = QStringLiteral("the folder %1 is not this user's own (%2 of %3)")
                      .arg(shownFolder, refused->reason, refused->owner);
        return {};
    }
    if (!held.isHeld())
        *reason = QStringLiteral("cannot open the folder %1: %2").arg(shownFolder, systemErrorText(errno));
    return held;
}

// One folder's try: the whole store under a name of its own there, then, once whole and synced and only
// where the writer still waits for it (mayName), its final name: a rescue's own (its record made first,
// never over another file), or the store's recovery file, over the one before. What it made is removed
// where it fails, as far as the folder lets it; a recovery file that took its name stays whatever follows,
// for the one it replaced is gone. Every call that returns tells progress.
class FolderWrite {
public:
    enum class Kind { Rescue, Recovery };
    FolderWrite(const RescuePlan& plan, const QString& folder, Kind kind, WriteProgress& progress)
        : m_plan(plan), m_folder(folder), m_kind(kind), m_progress(progress) {}
    ~FolderWrite() {
        if (m_name.isEmpty() || (!m_reason.isEmpty() && m_kind == Kind::Rescue))
            discard();
    }
    FolderWrite(const FolderWrite&) = delete;
    FolderWrite& operator=(const FolderWrite&) = delete;

    // The file's path, or empty and *reason. A recovery file named whose folder then failed to sync is
    // the path with *reason set: it holds the changes, though a power cut may yet take its name back.
    QString write(const XmlStoreWriter::Snapshot& snapshot, const XmlStoreHeader& header, double bytesPerRow,
                  const std::function<bool()>& mayName, QString* reason) {
        if (holdFolder() && writeStore(snapshot, header, bytesPerRow) && stillWanted(mayName) &&
            giveFinalName(header) && syncFolder())
            return pathOf(m_name);
        *reason = m_reason;
        return m_kind == Kind::Recovery && !m_name.isEmpty() ? pathOf(m_name) : QString();
    }

private:
    QString pathOf(const QByteArray& name) const {
        return m_folder + QLatin1Char('/') + QFile::decodeName(name);
    }
    QString shownPathOf(const QByteArray& name) const { return shownPath(pathOf(name)); }

    bool fail(const QString& reason) {
        m_reason = reason;
        return false;
    }

    QByteArray stem(const XmlStoreHeader& header) const {
        if (m_kind == Kind::Recovery)
            return recoveryNameOf(m_plan);
        const std::optional<QString> moment =
            MetadataDict::stringValue(header.metadata, QString::fromLatin1(RecoveryMomentKey));
        const QDateTime at = moment ? QDateTime::fromString(*moment, Qt::ISODate) : QDateTime();
        return rescueStemAt(m_plan, at.isValid() ? onThisMachinesClock(at) : QDateTime::currentDateTime());
    }

    bool holdFolder() {
        m_held = heldRescueFolder(m_folder, &m_reason);
        m_progress.answered();
        return m_held.isHeld();
    }

    bool writeStore(const XmlStoreWriter::Snapshot& snapshot, const XmlStoreHeader& header, double bytesPerRow) {
        FileDescriptor file;
        int failure = EEXIST;
        const QByteArray base = stem(header);
        for (int attempt = 0; attempt < NameAttempts && failure == EEXIST; ++attempt) {
            m_temporary = base + CutMark + randomDigits();
            file.reset(madeAnew(m_held.fd(), m_temporary));
            failure = file.isOpen() ? 0 : errno;
        }
        m_progress.answered();
        if (failure != 0) {
            m_temporary.clear();
            return fail(QStringLiteral("cannot create a file in the folder %1: %2")
                            .arg(shownPath(m_folder), systemErrorText(failure)));
        }
        bool whole = false;
        try {
            whole = XmlStoreWriter::write(snapshot, header, bytesPerRow, [&](const char* data, qsizetype length) {
                failure = writeWhole(file.fd(), data, length, &m_progress);
                return failure == 0;
            });
        } catch (const std::bad_alloc&) {
            failure = ENOMEM;
        }
        failure = syncedAndClosed(file, failure);
        m_progress.answered();
        if (whole && failure == 0)
            return true;
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(shownPathOf(m_temporary),
                             failure != 0 ? systemErrorText(failure)
                                          : QStringLiteral("the store could not be written")));
    }

    // A try the writer left has its copy written elsewhere, or given up: naming this one would add a
    // copy, or put older changes over newer ones.
    bool stillWanted(const std::function<bool()>& mayName) {
        if (!mayName || mayName())
            return true;
        return fail(QStringLiteral("the write in the folder %1 was left before it ended").arg(shownPath(m_folder)));
    }

    bool giveFinalName(const XmlStoreHeader& header) {
        const bool named = m_kind == Kind::Recovery ? replaceRecovery() : nameRescue(header);
        m_progress.answered();
        return named;
    }

    // The recovery file before it goes in the same step: a kill leaves one or the other, whole.
    bool replaceRecovery() {
        const QByteArray name = recoveryNameOf(m_plan);
        if (systemCalls().renameat2(m_held.fd(), m_temporary.constData(), m_held.fd(), name.constData(), 0) != 0)
            return fail(QStringLiteral("cannot rename %1 to %2: %3")
                            .arg(shownPathOf(m_temporary), QFile::decodeName(name), systemErrorText(errno)));
        m_name = name;
        m_temporary.clear();
        return true;
    }

    // The record goes first, made anew beside the name it is for: a rescue that has its name tells whose
    // it is to an older program too. A name taken meanwhile (another rescue of the same moment, an older
    // program's without a record) is left as it stands, and the next number tried.
    bool nameRescue(const XmlStoreHeader& header) {
        const QByteArray record = recordOf(m_plan, header.uuid);
        const QByteArray base = stem(header);
        for (int number = 1; number <= NameAttempts; ++number) {
            const QByteArray name = number == 1 ? base : base + '-' + QByteArray::number(number);
            const QByteArray recordName = recordNameOf(name);
            FileDescriptor file(madeAnew(m_held.fd(), recordName));
            if (!file.isOpen() && errno == EEXIST)
                continue;
            if (!file.isOpen())
                return fail(QStringLiteral("cannot create %1: %2")
                                .arg(shownPathOf(recordName), systemErrorText(errno)));
            m_record = recordName;
            if (const int failure =
                    syncedAndClosed(file, writeWhole(file.fd(), record.constData(), record.size())))
                return fail(QStringLiteral("cannot write %1: %2")
                                .arg(shownPathOf(recordName), systemErrorText(failure)));
            const int failure = renamedUsersOwnEntry(m_held, m_temporary, name);
            if (failure == 0) {
                m_name = name;
                m_temporary.clear();
                return true;
            }
            removedUsersOwnEntry(m_held, std::exchange(m_record, {}));
            if (failure != EEXIST)
                return fail(
                    QStringLiteral("cannot rename %1 to %2: %3")
                        .arg(shownPathOf(m_temporary), QFile::decodeName(name), systemErrorText(failure)));
        }
        return fail(
            QStringLiteral("cannot rename %1: %2").arg(shownPathOf(m_temporary), systemErrorText(EEXIST)));
    }

    // A name is on disk only once its folder is.
    bool syncFolder() {
        const int failure = folderSyncedToDisk(m_held.fd());
        m_progress.answered();
        if (failure == 0)
            return true;
        return fail(QStringLiteral("cannot sync the folder %1: %2")
                        .arg(shownPath(m_folder), systemErrorText(failure)));
    }

    void discard() {
        if (!m_held.isHeld())
            return;
        for (const QByteArray& name : {m_temporary, m_name, m_record})
            if (!name.isEmpty())
                removedUsersOwnEntry(m_held, name);
    }

    const RescuePlan m_plan;
    const QString m_folder;
    const Kind m_kind;
    WriteProgress& m_progress;
    HeldFolder m_held;
    // What this try made there and has not given up: the file while it has its temporary name, its
    // record, its final name.
    QByteArray m_temporary;
    QByteArray m_record;
    QByteArray m_name;
    QString m_reason;
};

// One folder's try on a thread of its own, and what it came to.
struct FolderTry {
    WriteProgress progress;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // The waiter went on without it: what it wrote is not to be named.
    bool left = false;
    QString path;
    QString reason;

    // Asked by the try once its file is whole: whether it may still give it its name.
    bool mayName() {
        const std::lock_guard lock(mutex);
        return !left;
    }
};

// Runs work on a thread of its own and waits for it while its calls keep returning: whether it ended
// before it stayed silent for `silence`. Work left waiting goes on alone, holding what it captured, and is
// not let name what it wrote from then on (one left while already naming it may still do so).
bool endedWhileAnswering(const std::shared_ptr<FolderTry>& attempt, std::function<void(FolderTry&)> work,
                         std::chrono::milliseconds silence) {
    const auto run = [attempt, work = std::move(work)] {
        work(*attempt);
        const std::lock_guard lock(attempt->mutex);
        attempt->done = true;
        attempt->ended.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run(); // no thread to be had: the work runs here, unbounded, rather than not at all
    }
    std::unique_lock lock(attempt->mutex);
    while (!attempt->done && attempt->progress.silentFor() < silence)
        attempt->ended.wait_for(lock, std::chrono::milliseconds(50));
    attempt->left = !attempt->done;
    return attempt->done;
}

// The folders where a recovery write left to itself may still be under way, by the recovery file's path:
// no later write of that file goes there until it ended, so that an older try never names its file over
// a newer one and a slow disk never holds two writes at once.
class FoldersInUse {
public:
    static FoldersInUse& ofTheProcess() {
        static FoldersInUse* folders = new FoldersInUse; // never destroyed: tries left may outlive main
        return *folders;
    }
    bool take(const QString& path) {
        const std::lock_guard lock(m_mutex);
        if (m_paths.contains(path))
            return false;
        m_paths << path;
        return true;
    }
    void release(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_paths.removeAll(path);
    }

private:
    std::mutex m_mutex;
    QStringList m_paths;
};

// One folder's try of writing a file: its path, or empty and *reason (a named file with a failure after
// it: both). mayName is asked once the file is whole: false where the try was left.
using TryInFolder = std::function<QString(const QString& folder, WriteProgress& progress,
                                          const std::function<bool()>& mayName, QString* reason)>;

// Tries each folder in turn until one takes the file: its path (and *reason where something failed once
// it was there), or empty and *reason naming each folder's failure. A try whose folder stays silent for
// `silence` goes on alone, never naming its file, and the next folder is tried: a home on a share that
// stopped answering must not hold the caller. Where `exclusive` names the file, a folder where a try of
// it left earlier is still under way is passed over.
QString firstFolderThatTakes(const QStringList& folders, std::chrono::milliseconds silence, const TryInFolder& tryIn,
                             QString* reason, const QByteArray& exclusive = {}) {
    QStringList reasons;
    for (const QString& folder : folders) {
        const QString taken = exclusive.isEmpty() ? QString() : folder + QLatin1Char('/') + QFile::decodeName(exclusive);
        if (!taken.isEmpty() && !FoldersInUse::ofTheProcess().take(taken)) {
            reasons << QStringLiteral("a write left in the folder %1 has not ended").arg(shownPath(folder));
            continue;
        }
        const auto attempt = std::make_shared<FolderTry>();
        const bool ended = endedWhileAnswering(
            attempt,
            [tryIn, folder, taken](FolderTry& self) {
                QString failure;
                QString path = tryIn(folder, self.progress, [&self] { return self.mayName(); }, &failure);
                if (!taken.isEmpty())
                    FoldersInUse::ofTheProcess().release(taken);
                const std::lock_guard lock(self.mutex);
                self.path = std::move(path);
                self.reason = std::move(failure);
            },
            silence);
        const std::lock_guard lock(attempt->mutex);
        if (!ended)
            reasons << QStringLiteral("the folder %1 did not answer within %2 seconds")
                           .arg(shownPath(folder))
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(silence).count());
        else if (!attempt->path.isEmpty()) {
            *reason = attempt->reason;
            return attempt->path;
        } else
            reasons << attempt->reason;
    }
    *reason = folders.isEmpty() ? QStringLiteral("there is no folder to save it to elsewhere")
                                : reasons.join(QStringLiteral("; "));
    return {};
}

// The key a folder's writes and removals of the store's recovery file are ordered by (FoldersInUse).
QString recoveryKeyIn(const QString& folder, const QByteArray& recoveryName) {
    return folder + QLatin1Char('/') + QFile::decodeName(recoveryName);
}

// The names in a held folder; none where it cannot be listed.
QList<QByteArray> namesIn(const HeldFolder& held) {
    QList<QByteArray> names;
    const FileDescriptor listed = openedFolder(held.fd());
    if (!listed.isOpen() || systemCalls().listFolder(listed.fd(), &names) != 0)
        names.clear();
    return names;
}

// Runs work in each folder held by the start's rule (usersOwnRescueFolder), each on a thread of its own,
// waited for while it answers and left where it stays silent for `silence`. Ordered with the recovery
// writer by the recovery file's name: a folder where a write or removal of it that was left is still
// under way is passed over, and no write goes to a folder while work runs there.
void inEachHeldFolderInTurn(const QStringList& folders, const QByteArray& recoveryName,
                            std::chrono::milliseconds silence,
                            const std::function<void(const QString& folder, const HeldFolder& held)>& work) {
    for (const QString& folder : folders) {
        const QString key = recoveryKeyIn(folder, recoveryName);
        if (!FoldersInUse::ofTheProcess().take(key))
            continue;
        endedWhileAnswering(
            std::make_shared<FolderTry>(),
            [work, folder, key](FolderTry&) {
                std::optional<RescuedFile> refused;
                const HeldFolder held = usersOwnRescueFolder(folder, &refused);
                if (held.isHeld())
                    work(folder, held);
                FoldersInUse::ofTheProcess().release(key);
            },
            silence);
    }
}

// The file at `name` in a held folder given a rescue's name after the moment it records, never over
// another file, the folder synced: its path, or empty.
QString asRescueIn(const RescuePlan& plan, const QString& folder, const HeldFolder& held, const QByteArray& name) {
    const RescueHead head = headOfRescue(folder + QLatin1Char('/') + QFile::decodeName(name));
    const QByteArray stem = rescueStemAt(plan, head.moment.isValid() ? head.moment : QDateTime::currentDateTime());
    for (int number = 1; number <= NameAttempts; ++number) {
        const QByteArray rescue = number == 1 ? stem : stem + '-' + QByteArray::number(number);
        const int failure = renamedUsersOwnEntry(held, name, rescue);
        if (failure == EEXIST)
            continue;
        if (failure == 0 && folderSyncedToDisk(held.fd()) == 0)
            return folder + QLatin1Char('/') + QFile::decodeName(rescue);
        return {};
    }
    return {};
}

QString writeWithKind(FolderWrite::Kind kind, const RescuePlan& plan,
                      std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot, const XmlStoreHeader& header,
                      double bytesPerRow, QString* reason, std::chrono::milliseconds silence) {
    return firstFolderThatTakes(
        plan.folders, silence,
        [plan, snapshot = std::move(snapshot), header, bytesPerRow, kind](
            const QString& folder, WriteProgress& progress, const std::function<bool()>& mayName, QString* why) {
            FolderWrite write(plan, folder, kind, progress);
            return write.write(*snapshot, header, bytesPerRow, mayName, why);
        },
        reason, kind == FolderWrite::Kind::Recovery ? recoveryNameOf(plan) : QByteArray());
}

} // namespace

std::optional<WriteToken> WriteToken::fromText(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool counted = false;
    const quint64 changes = colon > 0 ? text.mid(colon + 1).toULongLong(&counted) : 0;
    if (!counted)
        return std::nullopt;
    return WriteToken{text.left(colon), changes};
}

XmlStoreHeader withRecoveryRecord(const XmlStoreHeader& header, const RecoveryRecord& record) {
    XmlStoreHeader recorded = header;
    std::vector<std::pair<const char*, QString>> values = {
        {RecoveryOfKey, record.storeFile},
        {RecoveryExtendsKey, record.extendsMarks.join(QLatin1Char(' '))},
        {RecoveryMomentKey, record.moment.toUTC().toString(Qt::ISODate)}};
    if (record.write)
        values.emplace_back(RecoveryWriteKey, record.write->text());
    for (const auto& [key, value] : values)
        if (const std::optional<QByteArray> metadata =
                MetadataDict::withStringValue(recorded.metadata, QString::fromLatin1(key), value))
            recorded.metadata = *metadata;
    return recorded;
}

QByteArray withoutRecoveryRecord(const QByteArray& metadata) {
    QByteArray kept = metadata;
    for (const char* key : {RecoveryOfKey, RecoveryExtendsKey, RecoveryMomentKey, RecoveryWriteKey})
        if (MetadataDict::stringValue(kept, QString::fromLatin1(key)))
            if (const std::optional<QByteArray> without = MetadataDict::withoutKey(kept, QString::fromLatin1(key)))
                kept = *without;
    return kept;
}

QString writeRescue(const RescuePlan& plan, std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                    const XmlStoreHeader& header, double bytesPerRow, QString* reason,
                    std::chrono::milliseconds silence) {
    return writeWithKind(FolderWrite::Kind::Rescue, plan, std::move(snapshot), header, bytesPerRow, reason, silence);
}

QString writeRecovery(const RescuePlan& plan, std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                      const XmlStoreHeader& header, double bytesPerRow, QString* reason,
                      std::chrono::milliseconds silence) {
    const QString written =
        writeWithKind(FolderWrite::Kind::Recovery, plan, std::move(snapshot), header, bytesPerRow, reason, silence);
    if (written.isEmpty())
        return written;
    // One recovery file: an older one in a folder tried before, which did not answer then, goes. The one
    // just written is known by its file, not by its folder's name (two names may reach one folder).
    const QByteArray name = recoveryNameOf(plan);
    struct stat justWritten {};
    if (systemCalls().fstatat(AT_FDCWD, QFile::encodeName(written).constData(), &justWritten, 0) != 0)
        return written;
    QStringList others = plan.folders;
    others.removeAll(QFileInfo(written).absolutePath());
    inEachHeldFolderInTurn(others, name, silence, [name, justWritten](const QString&, const HeldFolder& held) {
        struct stat there {};
        if (systemCalls().fstatat(held.fd(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            (there.st_dev != justWritten.st_dev || there.st_ino != justWritten.st_ino))
            removedUsersOwnEntry(held, name);
    });
    return written;
}

void removeRecovery(const RescuePlan& plan, const QString& writtenIn, std::chrono::milliseconds silence) {
    const QByteArray name = recoveryNameOf(plan);
    const QByteArray cutPrefix = name + CutMark;
    // The folder it was written to first; what the others may hold from a write that was left there after.
    QStringList folders = plan.folders;
    if (!writtenIn.isEmpty()) {
        folders.removeAll(writtenIn);
        folders.prepend(writtenIn);
    }
    inEachHeldFolderInTurn(folders, name, silence, [name, cutPrefix](const QString&, const HeldFolder& held) {
        for (const QByteArray& entry : namesIn(held))
            if (entry == name || entry.startsWith(cutPrefix))
                removedUsersOwnEntry(held, entry);
    });
}

QString recoveryAsRescue(const RescuePlan& plan, const QString& writtenIn, std::chrono::milliseconds silence) {
    const QByteArray name = recoveryNameOf(plan);
    const auto rescued = std::make_shared<QStringList>();
    const auto mutex = std::make_shared<std::mutex>();
    inEachHeldFolderInTurn(writtenIn.isEmpty() ? plan.folders : QStringList{writtenIn}, name, silence,
                           [plan, name, rescued, mutex](const QString& folder, const HeldFolder& held) {
        const QString named = asRescueIn(plan, folder, held, name);
        if (named.isEmpty())
            return;
        const std::lock_guard lock(*mutex);
        *rescued << named;
    });
    const std::lock_guard lock(*mutex);
    return rescued->isEmpty() ? QString() : rescued->first();
}

bool removeRescuedFile(const QString& path, std::chrono::milliseconds silence) {
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    const auto attempt = std::make_shared<FolderTry>();
    const auto removed = std::make_shared<std::atomic<bool>>(false);
    const bool ended = endedWhileAnswering(
        attempt,
        [folder, name, removed](FolderTry&) {
            std::optional<RescuedFile> refused;
            const HeldFolder held = usersOwnRescueFolder(folder, &refused);
            if (!removedUsersOwnEntry(held, name))
                return;
            removedUsersOwnEntry(held, recordNameOf(name));
            *removed = true;
        },
        silence);
    return ended && *removed;
}

void keepCutRecoveryWrites(const RescuePlan& plan) {
    const QByteArray name = recoveryNameOf(plan);
    const QByteArray prefix = name + CutMark;
    inEachHeldFolderInTurn(plan.folders, name, LocalFolderSilence,
                           [plan, prefix](const QString& folder, const HeldFolder& held) {
        for (const QByteArray& entry : namesIn(held)) {
            if (!entry.startsWith(prefix) || entry.size() != prefix.size() + CutDigits)
                continue;
            // Whole and synced before a kill took it before its rename: the only copy of its changes.
            if (headOfRescue(folder + QLatin1Char('/') + QFile::decodeName(entry)).whole)
                asRescueIn(plan, folder, held, entry);
            else
                removedUsersOwnEntry(held, entry);
        }
    });
}
