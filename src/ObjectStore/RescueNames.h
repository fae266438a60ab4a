#pragma once

// What the writing and the listing of rescue and recovery files share: their names and what a file says
// of itself in its head. Internal to the object store.
#include "HeldFolder.h"
#include "RescueFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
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
    std::optional<WriteToken> write;
    bool whole = false; // it reads to its end
};
RescueHead headOfRescue(const QString& path);

// What a start may read a store from: a regular file of this user's own.
bool isUsersOwnFile(const struct stat& status);
// The user a file belongs to, by name where the system knows one, else by number.
QString ownerName(uid_t uid);

// The one rule for a rescue folder, the start's and the writer's alike: held where it is the user's own
// and no one else may write to it (what is in it holds the whole store, and a file there is restored
// into the user's). A link at its name is followed only where the user made it; a link put there since
// it was looked at is not followed. Where the folder stands and is refused, *refused tells it (its
// owner, a link, a folder others may write to). Nothing where there is no folder.
HeldFolder usersOwnRescueFolder(const QString& folder, std::optional<RescuedFile>* refused);

// The judge's rule for files of one session: of this store's files whose writes are counted, those a newer
// file holds (more changes of the session; of two alike, the one left under its temporary name, else the
// later listed) get the verdict to remove (AlreadyHeld, the holder named in its reason). Only files that
// read whole (readsWhole, asked once of each file the rule would use) hold or are held: a damaged one is
// neither, and is left to be told.
void removeThoseANewerFileHolds(QList<RescuedFile>& files, const std::function<bool(const QString& path)>& readsWhole);

// The one remover and namer of rescue and recovery files: each acts inside a folder held by that rule,
// on an entry that is a regular file of the user's own at the moment it is looked at (no link followed),
// never by path. Removal: whether nothing stands at the name now.
bool removedUsersOwnEntry(const HeldFolder& folder, const QByteArray& name);
// A rename that may not replace, of a regular file of the user's own; where the file system or the kernel
// refuses RENAME_NOREPLACE (EINVAL from FUSE, ENOSYS, EPERM from a seccomp profile), a link, which never
// replaces either, and the old name removed. 0, EEXIST where the name is taken, or the system's error
// number (ENOENT where nothing, or no file of the user's own, stands at `from`).
int renamedUsersOwnEntry(const HeldFolder& folder, const QByteArray& from, const QByteArray& to);

} // namespace rescue_names
