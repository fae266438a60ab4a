#include "RescueFile.h"
#include "RescueNames.h"

#include "FileDescriptor.h"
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
#include <sys/stat.h>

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

// The first bytes of a regular file, read without following a link or waiting on a FIFO; empty where it
// cannot be read.
QByteArray headOf(const QString& path, qsizetype bytes) {
    const FileDescriptor file = openedToRead(AT_FDCWD, QFile::encodeName(path).constData());
    QByteArray head(bytes, Qt::Uninitialized);
    const ssize_t got = file.isOpen() ? systemCalls().pread(file.fd(), head.data(), size_t(bytes), 0) : -1;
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

// A rescue told against the store this copy opened: by its identifier first (the same store reached at
// another path is this one), then by the marks its file carries and the rescue records.
RescuedFile judged(const QString& path, const QString& entry, const RescuePlan& plan, const QString& storeUUID,
                   const QString& storeState) {
    const RescueHead head = headOfRescue(path);
    const QString folder = QFileInfo(path).absolutePath();
    RescuedFile file(path, RescuedFile::Holds::ThisStore, {}, head.moment);
    const bool noStoreFile = storeState == QLatin1String(NoFileMark);
    const bool sameStore = head.uuid.isEmpty() || head.uuid.compare(storeUUID, Qt::CaseInsensitive) == 0;
    // A store never saved had an identifier of its own, made anew at each start: its file tells it.
    const bool newStoresOwn = noStoreFile && head.extendsMarks && head.storeFile == plan.storeFile &&
                              head.extendsMarks->contains(QLatin1String(NoFileMark));
    if (!sameStore && !newStoresOwn) {
        file.holds = RescuedFile::Holds::AnotherStore;
        file.storeFile = head.storeFile.value_or(recordedStoreFile(folder, entry).value_or(QString()));
        return file;
    }
    // Written beside the save that put this very mark in the store file: the file holds its changes.
    if (head.ownMark && QString::fromUtf8(*head.ownMark) == storeState) {
        file.holds = RescuedFile::Holds::AlreadyHeld;
        return file;
    }
    if (!head.extendsMarks)
        return file; // an older program's: what its store file holds is not known
    file.holds = head.extendsMarks->contains(storeState) ? RescuedFile::Holds::Newer : RescuedFile::Holds::SavedSince;
    return file;
}

} // namespace

QList<RescuedFile> findRescuedFiles(const RescuePlan& plan, const QString& storeUUID, const QString& storeState) {
    const QRegularExpression whole = rescueNamePattern(plan.storeName, QStringLiteral("(-[0-9]+)?"));
    const QRegularExpression cut =
        rescueNamePattern(plan.storeName, QRegularExpression::escape(QLatin1String(CutMark)) +
                                              QStringLiteral("[0-9a-f]{%1}").arg(CutDigits));
    const QRegularExpression recovery = recoveryNamePattern(plan.storeName);
    QList<RescuedFile> found;
    for (const QString& folder : plan.folders)
        for (const QString& entry :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
            const QString path = folder + QLatin1Char('/') + entry;
            if (cut.match(entry).hasMatch() && !headOfRescue(path).whole)
                found.append(RescuedFile(path, RescuedFile::Holds::CutShort, {}));
            else if (whole.match(entry).hasMatch() || cut.match(entry).hasMatch() || recovery.match(entry).hasMatch())
                found.append(judged(path, entry, plan, storeUUID, storeState));
        }
    return found;
}
