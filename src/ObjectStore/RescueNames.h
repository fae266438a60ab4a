#pragma once

// What the writing and the listing of rescue and recovery files share: their names and what a file says
// of itself in its head. Internal to the object store.
#include "RescueFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace rescue_names {

inline constexpr char RescueMark[] = ".rescued-";
inline constexpr char RecoveryMark[] = ".recovery-";
inline constexpr char CutMark[] = ".incomplete-";
inline constexpr char RecordEnd[] = ".about";
inline constexpr qsizetype CutDigits = 16;
inline constexpr int NameAttempts = 100;
inline constexpr qsizetype RecordBytes = 64 * 1024;
inline constexpr char StoreTail[] = "</database>\n";
inline const QString StoreUUIDKey = QStringLiteral("storeUUID");
inline const QString StoreFileKey = QStringLiteral("storeFile");
inline const QString MomentFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// A rescue's hidden record beside it.
QByteArray recordNameOf(const QByteArray& rescueName);
// The store's recovery file is named after the store file's path, so that stores of one file name
// sharing a folder keep one each.
QByteArray recoveryNameOf(const RescuePlan& plan);
// A moment recorded in UTC as this machine's clock shows it, as rescues are named and told.
QDateTime onThisMachinesClock(const QDateTime& moment);
QByteArray rescueStemAt(const RescuePlan& plan, const QDateTime& moment);

// What a rescue says of itself in its head.
struct RescueHead {
    QString uuid;
    std::optional<QByteArray> ownMark;
    std::optional<QString> storeFile;
    std::optional<QStringList> extendsMarks;
    QDateTime moment;
    bool whole = false; // it reads to its end
};
RescueHead headOfRescue(const QString& path);

// What a start may read a store from: a regular file of this user's own.
bool isUsersOwnFile(const struct stat& status);
// The user a file belongs to, by name where the system knows one, else by number.
QString ownerName(uid_t uid);

} // namespace rescue_names
