#include "RescueFile.h"

#include "FileDescriptor.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "HeldFolder.h"
#include "ResolvedPath.h"
#include "SystemCalls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr char RescueMark[] = ".rescued-";
constexpr char CutMark[] = ".incomplete-";
constexpr char RecordEnd[] = ".about";
constexpr qsizetype CutDigits = 16;
constexpr int NameAttempts = 100;
// An older rescue's identifier stands in its header, well within this.
constexpr qsizetype HeadBytes = 4096;
constexpr qsizetype RecordBytes = 64 * 1024;
const QString StoreUUIDKey = QStringLiteral("storeUUID");
const QString StoreFileKey = QStringLiteral("storeFile");

QByteArray randomDigits() {
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(CutDigits, '0');
}

QByteArray recordNameOf(const QByteArray& rescueName) {
    return '.' + rescueName + RecordEnd;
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

// One folder's try: the whole store under a name of its own there, then, once whole and synced, its
// record and its final name. What it made is removed where it fails, as far as the folder lets it.
class RescueInFolder {
public:
    RescueInFolder(const RescuePlan& plan, const QString& folder, const QByteArray& stem)
        : m_plan(plan), m_folder(folder), m_stem(stem) {}
    ~RescueInFolder() {
        if (m_name.isEmpty() || !m_reason.isEmpty())
            discard();
    }
    RescueInFolder(const RescueInFolder&) = delete;
    RescueInFolder& operator=(const RescueInFolder&) = delete;

    // The file's path, or empty and *reason.
    QString write(const XmlStoreWriter::Snapshot& snapshot, double bytesPerRow, QString* reason) {
        if (holdFolder() && writeStore(snapshot, bytesPerRow) &&
            giveFinalName(recordOf(m_plan, snapshot.header().uuid)) && syncFolder())
            return pathOf(m_name);
        *reason = m_reason;
        return {};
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

    bool holdFolder() {
        const QString shownFolder = shownPath(m_folder);
        if (!QDir().mkpath(m_folder))
            return fail(QStringLiteral("cannot create the folder %1").arg(shownFolder));
        m_held = HeldFolder(QFile::encodeName(m_folder));
        if (!m_held.isHeld())
            return fail(QStringLiteral("cannot open the folder %1: %2")
                            .arg(shownFolder, systemErrorText(m_held.error())));
        return true;
    }

    bool writeStore(const XmlStoreWriter::Snapshot& snapshot, double bytesPerRow) {
        FileDescriptor file;
        int failure = EEXIST;
        for (int attempt = 0; attempt < NameAttempts && failure == EEXIST; ++attempt) {
            m_temporary = m_stem + CutMark + randomDigits();
            file.reset(madeAnew(m_held.fd(), m_temporary));
            failure = file.isOpen() ? 0 : errno;
        }
        if (failure != 0) {
            m_temporary.clear();
            return fail(QStringLiteral("cannot create a file in the folder %1: %2")
                            .arg(shownPath(m_folder), systemErrorText(failure)));
        }
        bool whole = false;
        try {
            whole = XmlStoreWriter::write(snapshot, bytesPerRow, [&](const char* data, qsizetype length) {
                failure = writeWhole(file.fd(), data, length);
                return failure == 0;
            });
        } catch (const std::bad_alloc&) {
            failure = ENOMEM;
        }
        failure = syncedAndClosed(file, failure);
        if (whole && failure == 0)
            return true;
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(shownPathOf(m_temporary),
                             failure != 0 ? systemErrorText(failure)
                                          : QStringLiteral("the store could not be written")));
    }

    // The record goes first, made anew beside the name it is for: a rescue that has its name tells whose
    // it is. A name taken meanwhile (another rescue of the same moment, an older program's without a
    // record) is left as it stands, and the next number tried.
    bool giveFinalName(const QByteArray& record) {
        for (int number = 1; number <= NameAttempts; ++number) {
            const QByteArray name = number == 1 ? m_stem : m_stem + '-' + QByteArray::number(number);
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
            const int failure = renamedWithoutReplacing(name);
            if (failure == 0) {
                m_name = name;
                m_temporary.clear();
                return true;
            }
            systemCalls().unlinkat(m_held.fd(), std::exchange(m_record, {}).constData(), 0);
            if (failure != EEXIST)
                return fail(
                    QStringLiteral("cannot rename %1 to %2: %3")
                        .arg(shownPathOf(m_temporary), QFile::decodeName(name), systemErrorText(failure)));
        }
        return fail(
            QStringLiteral("cannot rename %1: %2").arg(shownPathOf(m_temporary), systemErrorText(EEXIST)));
    }

    // A rename that may not replace; where the file system or the kernel refuses it (EINVAL from FUSE,
    // ENOSYS, EPERM from a seccomp profile), a link, which never replaces either, and the temporary name
    // removed. 0, EEXIST where the name is taken, or the system's error number.
    int renamedWithoutReplacing(const QByteArray& name) {
        const SystemCalls& system = systemCalls();
        const int folder = m_held.fd();
        if (system.renameat2(folder, m_temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) ==
            0)
            return 0;
        if (errno == EEXIST)
            return EEXIST;
        if (system.linkat(folder, m_temporary.constData(), folder, name.constData(), 0) != 0)
            return errno;
        system.unlinkat(folder, m_temporary.constData(), 0);
        return 0;
    }

    // A name is on disk only once its folder is.
    bool syncFolder() {
        const int failure = folderSyncedToDisk(m_held.fd());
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
                systemCalls().unlinkat(m_held.fd(), name.constData(), 0);
    }

    const RescuePlan& m_plan;
    const QString m_folder;
    const QByteArray m_stem;
    HeldFolder m_held;
    // What this try made there and has not given up: the file while it has its temporary name, its
    // record, its final name.
    QByteArray m_temporary;
    QByteArray m_record;
    QByteArray m_name;
    QString m_reason;
};

QRegularExpression rescueNamePattern(const QString& storeName, const QString& end) {
    return QRegularExpression(QLatin1Char('^') +
                              QRegularExpression::escape(storeName + QLatin1String(RescueMark)) +
                              QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}") + end + QLatin1Char('$'));
}

// The first bytes of a regular file, read without following a link or waiting on a FIFO; empty where it
// cannot be read.
QByteArray headOf(const QString& path, qsizetype bytes) {
    const FileDescriptor file = openedToRead(AT_FDCWD, QFile::encodeName(path).constData());
    QByteArray head(bytes, Qt::Uninitialized);
    const ssize_t got = file.isOpen() ? systemCalls().pread(file.fd(), head.data(), size_t(bytes), 0) : -1;
    head.resize(got > 0 ? qsizetype(got) : 0);
    return head;
}

// The store file a rescue's record names; none where it has no record that names one.
std::optional<QString> recordedStoreFile(const QString& folder, const QString& entry) {
    const QByteArray record =
        headOf(folder + QStringLiteral("/.") + entry + QLatin1String(RecordEnd), RecordBytes);
    const QString storeFile = QJsonDocument::fromJson(record).object().value(StoreFileKey).toString();
    if (storeFile.isEmpty())
        return std::nullopt;
    return storeFile;
}

// The identifier in a store file's header, before its first object; empty where it holds none.
QString uuidInHeadOf(const QString& path) {
    const QByteArray head = headOf(path, HeadBytes);
    const QByteArray opening = "<UUID>";
    const qsizetype start = head.indexOf(opening);
    const qsizetype end = start < 0 ? -1 : head.indexOf("</UUID>", start);
    const qsizetype object = head.indexOf("<object");
    if (end < 0 || (object >= 0 && object < end))
        return {};
    return QString::fromUtf8(head.mid(start + opening.size(), end - start - opening.size())).trimmed();
}

RescuedFile judged(const QString& folder, const QString& entry, const RescuePlan& plan,
                   const QString& storeUUID) {
    const QString path = folder + QLatin1Char('/') + entry;
    if (const std::optional<QString> storeFile = recordedStoreFile(folder, entry))
        return *storeFile == plan.storeFile ? RescuedFile{path, RescuedFile::Holds::ThisStore, {}}
                                            : RescuedFile{path, RescuedFile::Holds::AnotherStore, *storeFile};
    const QString uuid = uuidInHeadOf(path);
    if (uuid.isEmpty() || uuid.compare(storeUUID, Qt::CaseInsensitive) == 0)
        return {path, RescuedFile::Holds::ThisStore, {}};
    return {path, RescuedFile::Holds::AnotherStore, {}};
}

} // namespace

QString writeRescue(const RescuePlan& plan, const XmlStoreWriter::Snapshot& snapshot, double bytesPerRow,
                    QString* reason) {
    if (plan.folders.isEmpty()) {
        *reason = QStringLiteral("there is no folder to save it to elsewhere");
        return {};
    }
    const QByteArray stem =
        QFile::encodeName(plan.storeName + QLatin1String(RescueMark) +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    QStringList reasons;
    for (const QString& folder : plan.folders) {
        RescueInFolder rescue(plan, folder, stem);
        QString failure;
        if (QString file = rescue.write(snapshot, bytesPerRow, &failure); !file.isEmpty())
            return file;
        reasons << failure;
    }
    *reason = reasons.join(QStringLiteral("; "));
    return {};
}

QList<RescuedFile> findRescuedFiles(const RescuePlan& plan, const QString& storeUUID) {
    const QRegularExpression whole = rescueNamePattern(plan.storeName, QStringLiteral("(-[0-9]+)?"));
    const QRegularExpression cut =
        rescueNamePattern(plan.storeName, QRegularExpression::escape(QLatin1String(CutMark)) +
                                              QStringLiteral("[0-9a-f]{%1}").arg(CutDigits));
    QList<RescuedFile> found;
    for (const QString& folder : plan.folders)
        for (const QString& entry :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
            if (cut.match(entry).hasMatch())
                found.append({folder + QLatin1Char('/') + entry, RescuedFile::Holds::CutShort, {}});
            else if (whole.match(entry).hasMatch())
                found.append(judged(folder, entry, plan, storeUUID));
        }
    return found;
}
