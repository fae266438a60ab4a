#include "FileReplacement.h"

#include "FileDescriptor.h"
#include "FileKind.h"
#include "SystemCalls.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

namespace {

// A store's bytes go through the widest vector unit the processor has, where the library can choose
// it as it runs; the digest is the same whichever it takes.
void digestedBytes(XXH3_state_t* state, const void* bytes, size_t length) {
#if defined(__x86_64__)
    XXH3_128bits_update_dispatch(state, bytes, length);
#else
    XXH3_128bits_update(state, bytes, length);
#endif
}

XXH128_hash_t digestOfBytes(const void* bytes, size_t length) {
#if defined(__x86_64__)
    return XXH3_128bits_dispatch(bytes, length);
#else
    return XXH3_128bits(bytes, length);
#endif
}


constexpr int NameAttempts = 100;
// A mark and a number of exactly this many hex digits: no name a user gives a copy of the file
// (".bak", ".old", a date) looks so.
constexpr char SavingMark[] = ".being-saved-";
constexpr qsizetype SavingDigits = 16;
// A file put beside another's: no killed save's, so never removed as one.
constexpr char BesideMark[] = ".saved-beside-";

QByteArray randomDigits() {
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(SavingDigits, '0');
}

QByteArray savingNameFor(const QByteArray& name) {
    return name + SavingMark + randomDigits();
}

// What the system answers to a file without a name where the file system cannot make one.
bool meansNoUnnamedFiles(int errorNumber) {
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

// A running save holds its new file's flock from its making until it is closed, in the folder's turn.
bool isHeldByASave(int folderFd, const char* name) {
    const SystemCalls& system = systemCalls();
    int fd = system.openat(folderFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        fd = system.openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    // Where it cannot be told, it is a killed save's, as it always was.
    if (fd < 0)
        return false;
    const bool held = system.flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    system.close(fd);
    return held;
}

int errorOf(int result) {
    return result == 0 ? 0 : errno;
}

// Set-user-id names the file's owner and set-group-id its group: each stays only where the new file
// has the old one's, or it would name the saver.
mode_t keptMode(const struct stat& old, const struct stat& made) {
    mode_t mode = old.st_mode & 07777;
    if (made.st_uid != old.st_uid)
        mode &= ~mode_t(S_ISUID);
    if (made.st_gid != old.st_gid)
        mode &= ~mode_t(S_ISGID);
    return mode;
}

constexpr size_t DigestReadStep = 1024 * 1024;

XXH3_state_t* stateOf(void* state) {
    return static_cast<XXH3_state_t*>(state);
}

struct FreeState {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

using DigestOfBlock = XXH128_canonical_t;

DigestOfBlock canonicalOf(XXH128_hash_t hash) {
    DigestOfBlock canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return canonical;
}

QByteArray bytesOf(const DigestOfBlock& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.digest), sizeof digest.digest);
}

} // namespace

ContentDigest::ContentDigest() : m_block(XXH3_createState()), m_blocks(XXH3_createState()) {
    XXH3_128bits_reset(stateOf(m_block));
    XXH3_128bits_reset(stateOf(m_blocks));
}

ContentDigest::~ContentDigest() {
    XXH3_freeState(stateOf(m_block));
    XXH3_freeState(stateOf(m_blocks));
}

void ContentDigest::add(const char* data, size_t length) {
    while (length > 0) {
        const size_t taken = std::min(length, DigestBlockBytes - m_inBlock);
        digestedBytes(stateOf(m_block), data, taken);
        m_inBlock += taken;
        data += taken;
        length -= taken;
        if (m_inBlock == DigestBlockBytes)
            endBlock();
    }
}

void ContentDigest::endBlock() {
    const DigestOfBlock block = canonicalOf(XXH3_128bits_digest(stateOf(m_block)));
    XXH3_128bits_update(stateOf(m_blocks), block.digest, sizeof block.digest);
    XXH3_128bits_reset(stateOf(m_block));
    m_inBlock = 0;
}

// The last block is shorter, or none where the length is a multiple of a block's.
QByteArray ContentDigest::value() const {
    const std::unique_ptr<XXH3_state_t, FreeState> blocks(XXH3_createState());
    XXH3_copyState(blocks.get(), stateOf(m_blocks));
    if (m_inBlock > 0) {
        const DigestOfBlock last = canonicalOf(XXH3_128bits_digest(stateOf(m_block)));
        XXH3_128bits_update(blocks.get(), last.digest, sizeof last.digest);
    }
    return bytesOf(canonicalOf(XXH3_128bits_digest(blocks.get())));
}

// Below this a thread's hand-over costs more than the digest it would hide.
constexpr size_t DigestAlongsideBytes = 64 * 1024;

DigestAlongside::~DigestAlongside() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard held(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void DigestAlongside::start(const char* data, size_t length) {
    if (length < DigestAlongsideBytes) {
        m_digest.add(data, length);
        return;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { addWhenAsked(); });
    {
        const std::lock_guard held(m_mutex);
        m_data = data;
        m_length = length;
        m_pending = true;
    }
    m_changed.notify_all();
}

void DigestAlongside::waitUntilAdded() {
    std::unique_lock held(m_mutex);
    m_changed.wait(held, [&] { return !m_pending; });
}

void DigestAlongside::addWhenAsked() {
    std::unique_lock held(m_mutex);
    for (;;) {
        m_changed.wait(held, [&] { return m_pending || m_ending; });
        if (!m_pending)
            return;
        held.unlock();
        m_digest.add(m_data, m_length);
        held.lock();
        m_pending = false;
        m_changed.notify_all();
    }
}

// The ranges of a block that reads gave so far, and their bytes.
struct ReadDigest::Pieces {
    std::unique_ptr<char[]> bytes;
    std::vector<std::pair<size_t, size_t>> held; // [begin, end), in order, none touching another

    // Whether the block is whole with [begin, end) held too.
    bool hold(size_t begin, size_t end, size_t length) {
        held.emplace_back(begin, end);
        std::sort(held.begin(), held.end());
        std::vector<std::pair<size_t, size_t>> joined;
        for (const auto& [from, to] : held)
            if (!joined.empty() && from <= joined.back().second)
                joined.back().second = std::max(joined.back().second, to);
            else
                joined.emplace_back(from, to);
        held = std::move(joined);
        return held.size() == 1 && held.front() == std::pair<size_t, size_t>(0, length);
    }
};

ReadDigest::ReadDigest(size_t size)
    : m_size(size), m_digests((size + DigestBlockBytes - 1) / DigestBlockBytes * sizeof(DigestOfBlock)),
      m_digested(std::make_unique<std::atomic<bool>[]>(m_digests.size() / sizeof(DigestOfBlock))) {}

ReadDigest::~ReadDigest() = default;

size_t ReadDigest::blockLength(size_t block) const {
    return std::min(DigestBlockBytes, m_size - block * DigestBlockBytes);
}

void ReadDigest::add(size_t from, const char* bytes, size_t length) {
    const size_t end = std::min(m_size, from + length);
    for (size_t block = from / DigestBlockBytes; from < end && block * DigestBlockBytes < end; ++block) {
        const size_t start = block * DigestBlockBytes;
        const size_t stop = start + blockLength(block);
        const size_t pieceFrom = std::max(from, start);
        const size_t pieceTo = std::min(end, stop);
        const char* piece = bytes + (pieceFrom - from);
        if (pieceFrom == start && pieceTo == stop)
            digestBlock(block, piece);
        else
            addPiece(block, pieceFrom - start, piece, pieceTo - pieceFrom);
    }
}

// Whichever read holds the block whole first digests it; no other writes its digest.
void ReadDigest::digestBlock(size_t block, const char* bytes) {
    if (m_digested[block].exchange(true))
        return;
    keepDigestOf(block, bytes);
    const std::lock_guard held(m_guard);
    m_pieces.erase(block);
}

void ReadDigest::addPiece(size_t block, size_t offset, const char* bytes, size_t length) {
    const std::lock_guard held(m_guard);
    if (m_digested[block])
        return;
    Pieces& pieces = m_pieces[block];
    if (!pieces.bytes)
        pieces.bytes = std::make_unique_for_overwrite<char[]>(blockLength(block));
    std::memcpy(pieces.bytes.get() + offset, bytes, length);
    if (!pieces.hold(offset, offset + length, blockLength(block)))
        return;
    if (!m_digested[block].exchange(true))
        keepDigestOf(block, pieces.bytes.get());
    m_pieces.erase(block);
}

void ReadDigest::keepDigestOf(size_t block, const char* bytes) {
    const DigestOfBlock digest = canonicalOf(digestOfBytes(bytes, blockLength(block)));
    std::memcpy(m_digests.data() + block * sizeof digest, digest.digest, sizeof digest);
}

std::optional<QByteArray> ReadDigest::value() const {
    const size_t blocks = m_digests.size() / sizeof(DigestOfBlock);
    for (size_t block = 0; block < blocks; ++block)
        if (!m_digested[block])
            return std::nullopt;
    return bytesOf(canonicalOf(XXH3_128bits(m_digests.data(), m_digests.size())));
}

FileDigest digestOfFile(int fd) {
    ContentDigest digest;
    QByteArray buffer(qsizetype(DigestReadStep), Qt::Uninitialized);
    for (off_t from = 0;;) {
        const ssize_t got = systemCalls().pread(fd, buffer.data(), DigestReadStep, from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {{}, errno};
        if (got == 0)
            return {digest.value(), 0};
        digest.add(buffer.constData(), size_t(got));
        from += got;
    }
}

FileIdentity FileIdentity::of(const struct stat& status, std::optional<QByteArray> mark) {
    return {std::move(mark), status.st_size, status.st_mtim, std::nullopt};
}

FileReplacement::FileReplacement(int folderFd, QByteArray name, SaveTarget target,
                                 std::optional<QByteArray> mark, FileReplacementHooks hooks,
                                 WithoutTurn withoutTurn)
    : m_folderFd(folderFd), m_name(std::move(name)), m_target(std::move(target)), m_mark(std::move(mark)),
      m_hooks(std::move(hooks)), m_withoutTurn(withoutTurn) {}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::open() {
    if (!readOldStatus())
        return false;
    // The new file is this user's alone until it has the old one's owner and mode; a first file
    // gets what the user's mask leaves.
    if (!makeFile(m_old ? 0600 : 0666))
        return false;
    if (m_old)
        keepOwner();
    return true;
}

// Opened as the store is read: no link followed, nothing waited on. Only a regular file can be the
// file expected.
FileReplacement::Look FileReplacement::lookAtTheName() const {
    const FileDescriptor file = openedToRead(m_folderFd, m_target.name.constData());
    if (!file.isOpen())
        return lookAtTheUnopenedName(errno);
    return lookAtTheOpenedName(file.fd());
}

// The head is read only where the size agrees, a few KB; the whole file only where the mark agrees
// too and nothing but the time moved since this copy read or wrote it, or where a write in place
// would not have moved the time (fusefat).
FileReplacement::Look FileReplacement::lookAtTheOpenedName(int fd) const {
    Look look;
    look.standing = Standing::Other;
    const auto failed = [&](int failure, const char* step) {
        look.failure = failure;
        look.failedStep = step;
        return look;
    };
    if (systemCalls().fstat(fd, &look.status) != 0)
        return failed(errno, "cannot read the status of the file");
    const std::optional<FileIdentity>& expected = m_target.expected;
    if (!S_ISREG(look.status.st_mode) || !expected || look.status.st_size != expected->size)
        return look;
    const SaveMarkRead read = readSaveMark(fd);
    if (read.failure != 0)
        return failed(read.failure, "cannot read the file");
    if (read.mark != expected->mark)
        return look;
    if (expected->sameTimeAs(look.status) && (!expected->digest || writesInPlaceMoveTheTime(fd))) {
        look.standing = Standing::Expected;
        return look;
    }
    if (!expected->digest)
        return look;
    const FileDigest digest = digestOfFile(fd);
    if (digest.failure != 0)
        return failed(digest.failure, "cannot read the file");
    if (digest.digest == *expected->digest)
        look.standing = Standing::Expected;
    return look;
}

FileReplacement::Look FileReplacement::lookAtTheUnopenedName(int failure) const {
    Look look;
    if (failure == ENOENT)
        return look;
    look.standing = Standing::Other;
    // A link, a socket, a FIFO with no writer: not a file this copy wrote.
    if (failure == ELOOP || failure == ENXIO || failure == EWOULDBLOCK || failure == ETXTBSY)
        return look;
    struct stat standing {};
    const bool statusRead =
        systemCalls().fstatat(m_folderFd, m_target.name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0;
    const std::optional<FileIdentity>& expected = m_target.expected;
    const bool mayBeExpected = statusRead && S_ISREG(standing.st_mode) && expected &&
                               standing.st_size == expected->size && expected->sameTimeAs(standing);
    // Another's file this user may not read is another's; this copy's own that it no longer may
    // read cannot be told from a change, and the user must hear why.
    if ((failure == EACCES || failure == EPERM) && !mayBeExpected)
        return look;
    look.failure = failure;
    look.failedStep = mayBeExpected ? "cannot read the file" : "cannot read the status of the file";
    return look;
}

bool FileReplacement::readOldStatus() {
    const Look look = lookAtTheName();
    // Saved without it, the file would lose its owner, group and mode.
    if (look.failure != 0)
        return failWith(
            QStringLiteral("%1: %2").arg(QLatin1String(look.failedStep), systemErrorText(look.failure)));
    if (look.standing != Standing::Expected) {
        // Another's file is not judged: the save will go beside it, as this copy's store file was.
        m_old = m_target.status;
        return true;
    }
    m_old = look.status;
    return mayReplaceOldFile();
}

// A file with no write permission for anyone is read-only by its owner's choice, and root, whom the
// system lets write it, keeps it too. Any other must be one this user may write.
bool FileReplacement::mayReplaceOldFile() {
    if ((m_old->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return failWith(QStringLiteral("the file is read-only: make it writable again (in its properties, or "
                                       "with chmod u+w) and save again"));
    if (systemCalls().faccessat(m_folderFd, m_target.name.constData(), W_OK, AT_EACCESS) != 0)
        return failWith(QStringLiteral("the file may not be written: %1").arg(systemErrorText(errno)));
    return true;
}

// The new file's flock is taken before anyone can see it, and held until it is closed: a start
// removes only the leftovers no running save holds.
bool FileReplacement::makeFile(mode_t mode) {
    const SystemCalls& system = systemCalls();
    m_fd = system.openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd >= 0) {
        system.flock(m_fd, LOCK_EX | LOCK_NB);
        return true;
    }
    if (!meansNoUnnamedFiles(errno))
        return fail(errno);
    return makeNamedFile(mode);
}

// Made and held in the folder's turn, so that a start judging leftovers never finds it made and not
// yet held.
bool FileReplacement::makeNamedFile(mode_t mode) {
    const FolderTurn turn = takeTurn();
    if (!turn.mayGoOn() && !goesOnWithoutTurn(turn))
        return failWith(turn.failureReason());
    const int failure = underAFreshName([&](const QByteArray& name) {
        m_fd = systemCalls().openat(m_folderFd, name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return m_fd >= 0 ? 0 : errno;
    });
    if (failure != 0)
        return fail(failure);
    m_named = true;
    systemCalls().flock(m_fd, LOCK_EX | LOCK_NB);
    return true;
}

// An owner only root may give, a group only its members, and a file system may keep none at all
// (fusefat: ENOSYS; gvfs: EOPNOTSUPP): whatever the answer, the file stays as the system made it,
// with what could be kept.
void FileReplacement::keepOwner() {
    if (systemCalls().fchown(m_fd, m_old->st_uid, m_old->st_gid) != 0)
        systemCalls().fchown(m_fd, uid_t(-1), m_old->st_gid);
}

// A change of owner, and a write by a process without CAP_FSETID, clear the set-id bits: the mode
// comes after both, before the file is synced. Where the file system refuses it, the file keeps the
// private mode it was made with: never more open than the old one.
void FileReplacement::keepMode() {
    struct stat made {};
    if (m_old && systemCalls().fstat(m_fd, &made) == 0)
        systemCalls().fchmod(m_fd, keptMode(*m_old, made));
}

int writeWhole(int fd, const char* data, qsizetype length, WriteProgress* progress) {
    while (length > 0) {
        const ssize_t written = systemCalls().write(fd, data, size_t(length));
        if (progress && written > 0)
            progress->wrote(written);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        length -= qsizetype(written);
    }
    return 0;
}

bool FileReplacement::write(const char* data, qsizetype length) {
    m_digest.start(data, size_t(length));
    const int failure = writeWhole(m_fd, data, length, m_progress);
    m_digest.waitUntilAdded();
    return failure == 0 || failWithNewFile(failure);
}

// Named before its one sync (btrfs logs a file without links apart from the name it is given later,
// so a power cut after the rename could leave the name empty), outside the folder's turn: its flock,
// held since it was made, keeps a start from taking it for a killed save's. Closed before any rename:
// SMB refuses to rename an open file, and its server stamps the time at close.
bool FileReplacement::commit() {
    keepMode();
    if (!m_named)
        if (const int failure = giveName())
            return fail(failure);
    answered();
    if (!syncFile())
        return false;
    answered();
    struct stat written {};
    if (systemCalls().fstat(m_fd, &written) != 0)
        return failWithNewFile(errno);
    m_placed.expected = FileIdentity::of(written, m_mark);
    m_placed.expected->digest = m_digest.value();
    m_placed.status = written;
    const FolderTurn turn = takeTurn();
    answered();
    if (!turn.mayGoOn() && !goesOnWithoutTurn(turn))
        return failWith(turn.failureReason());
    if (!closeFile())
        return false;
    if (!turn.mayGoOn())
        noteTurnMissed(turn);
    return place(!turn.mayGoOn());
}

// The deadline starts at the first turn asked for: a save that waited while naming its file waits
// at placing it only for what is left, and one whose wait ran out tries the lock once more, without
// waiting.
FolderTurn FileReplacement::takeTurn() {
    // A save's turns share one wait, which a quit's bound may cut short; the words say how long it was.
    if (!m_turnUntil) {
        const auto now = std::chrono::steady_clock::now();
        m_turnUntil = m_turnLatest ? std::min(now + m_hooks.folderDeadline, *m_turnLatest)
                                   : now + m_hooks.folderDeadline;
        m_turnWait = std::max(std::chrono::milliseconds(0),
                              std::chrono::duration_cast<std::chrono::milliseconds>(*m_turnUntil - now));
    }
    return FolderTurn(m_folderFd, *m_turnUntil, m_turnWait,
                      m_hooks.waitingForTheFolder);
}

// Another save's turn is told as such; a folder that refused is told by the system's reason alone,
// since no other copy had any part in it.
void FileReplacement::noteTurnMissed(const FolderTurn& turn) {
    const bool timedOut = turn.state() == FolderTurn::State::TimedOut;
    m_turnMissedBecause = timedOut ? TurnMissed::TimedOut : TurnMissed::FolderRefused;
    m_turnMissed = timedOut ? turn.failureReason() : systemErrorText(turn.error());
}

// Whatever kept the turn (another copy's save, a folder that cannot be opened or locked), a quit
// loses no change for it.
bool FileReplacement::goesOnWithoutTurn(const FolderTurn& turn) const {
    return !turn.mayGoOn() && m_withoutTurn == WithoutTurn::GoBeside;
}

// The file at the target's name is judged in the folder's turn, right before the new one takes its
// place: only the file expected there is replaced. Without the turn nothing is replaced.
bool FileReplacement::place(bool withoutTurn) {
    if (withoutTurn)
        return putBeside(true);
    const Look look = lookAtTheName();
    answered();
    if (m_hooks.afterTheLook)
        m_hooks.afterTheLook();
    if (look.failure != 0)
        return failWith(
            QStringLiteral("%1: %2").arg(QLatin1String(look.failedStep), systemErrorText(look.failure)));
    bool goesBeside = false;
    if (!lockIsStillOurs(look, &goesBeside))
        return false;
    if (goesBeside)
        return putBeside(false);
    if (look.standing == Standing::Expected)
        return replaceExpectedFile();
    // The file expected there was removed, or none was and none is: nothing of another's is lost.
    if (look.standing == Standing::Nothing) {
        const int taken = renameWithoutReplacing(m_target.name);
        if (taken == 0) {
            placedAt(m_target.name, false);
            return true;
        }
        if (taken != EEXIST)
            return failWithNewFile(taken);
    }
    return putBeside(false);
}

std::optional<LockCheck> lockInTheStoresFolder(const StoreLockChecker& checker,
                                               const std::function<bool()>& lastFileIsThere) {
    LockCheck lock{LockStanding::Missing, {}};
    if (checker)
        lock = checker(false);
    if (lock.standing != LockStanding::Missing)
        return lock;
    if (!lastFileIsThere())
        return std::nullopt;
    return checker ? checker(true) : LockCheck{LockStanding::Ours, {}};
}

QString notTheStoresFolderReason(const QString& folder) {
    return QStringLiteral("the store's folder %1holds neither this copy's lock nor the file it last saved: a "
                          "different share or drive may answer at that place; check that the right one is "
                          "mounted, then save again")
        .arg(folder.isEmpty() ? QString() : folder + QLatin1Char(' '));
}

// A lock removed by hand, and another copy started since, would otherwise find this copy's save
// over the file it holds. A store never saved has no file to show for its folder: its lock is taken
// again there as at a start.
bool FileReplacement::lockIsStillOurs(const Look& look, bool* goesBeside) {
    if (!m_lockChecker)
        return true;
    const std::optional<LockCheck> found = lockInTheStoresFolder(
        m_lockChecker, [&] { return look.standing == Standing::Expected || !m_target.expected; });
    if (!found)
        return failWith(notTheStoresFolderReason(QString()));
    const LockCheck& lock = *found;
    switch (lock.standing) {
    case LockStanding::Ours:
    case LockStanding::TakenAgain:
        return true;
    case LockStanding::Another:
        m_besideBecause = BesideBecause::LockTaken;
        *goesBeside = true;
        return true;
    case LockStanding::Missing:
    case LockStanding::Unreachable:
        break;
    }
    return failWith(QStringLiteral("cannot tell that the store's lock is still this copy's: %1")
                        .arg(lock.reason.isEmpty() ? QStringLiteral("its lock file is gone") : lock.reason));
}

bool FileReplacement::syncFile() {
    const int failure = syncedToDisk(m_fd);
    return failure == 0 || failWithNewFile(failure);
}

bool FileReplacement::replaceExpectedFile() {
    if (systemCalls().renameat2(m_folderFd, m_temporaryName.constData(), m_folderFd,
                                m_target.name.constData(), 0) != 0)
        return failWithNewFile(errno);
    placedAt(m_target.name, false);
    return true;
}

// In the folder's turn the first free name of the moment; without it, where another copy's save
// may be taking a name at this very moment, a name with a fresh random part, which no other save
// places, so that even a plain rename there replaces nobody's file.
bool FileReplacement::putBeside(bool withoutTurn) {
    const QDateTime moment =
        m_hooks.besideMoment.isValid() ? m_hooks.besideMoment : QDateTime::currentDateTime();
    const QByteArray stem =
        m_name + BesideMark + moment.toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toLatin1();
    for (int number = 1; number <= NameAttempts; ++number) {
        const QByteArray name = withoutTurn ? stem + '-' + randomDigits()
                                : number == 1 ? stem
                                              : stem + '-' + QByteArray::number(number);
        const int failure = renameWithoutReplacing(name);
        if (failure == 0) {
            placedAt(name, true);
            return true;
        }
        if (failure != EEXIST)
            return failWithNewFile(failure);
    }
    return fail(EEXIST);
}

// Judged by what each step did, not by what a file system answers when it lacks one: a rename that
// may not replace; where that fails for any reason but the name being taken, a link and the save's
// own name removed; where that fails too, a plain rename once the name is seen free, in the folder's
// turn or under a name no other save places.
int FileReplacement::renameWithoutReplacing(const QByteArray& name) {
    const SystemCalls& system = systemCalls();
    const char* from = m_temporaryName.constData();
    const char* to = name.constData();
    if (system.renameat2(m_folderFd, from, m_folderFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    if (system.linkat(m_folderFd, from, m_folderFd, to, 0) == 0) {
        system.unlinkat(m_folderFd, from, 0);
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat standing {};
    if (system.fstatat(m_folderFd, to, &standing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return errorOf(system.renameat2(m_folderFd, from, m_folderFd, to, 0));
}

// From here on the file stays where it stands: it holds the whole store, synced.
void FileReplacement::placedAt(const QByteArray& name, bool beside) {
    m_named = false;
    m_placed.name = name;
    m_wentBeside = beside;
    recordPlacedIdentity(name);
}

// Still in the folder's turn: no other copy's save has come since. Where the file at the name is not
// the one written (another program at this very moment), what fstat gave stays, and the next save's
// look decides.
void FileReplacement::recordPlacedIdentity(const QByteArray& name) {
    const FileDescriptor file = openedToRead(m_folderFd, name.constData());
    if (!file.isOpen())
        return;
    struct stat status {};
    if (systemCalls().fstat(file.fd(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size == m_placed.expected->size && readSaveMark(file.fd()).mark == m_mark) {
        m_placed.expected->modified = status.st_mtim;
        m_placed.status = status;
    }
}

bool FileReplacement::closeFile() {
    const int fd = std::exchange(m_fd, -1);
    return systemCalls().close(fd) == 0 || errno == EINTR || failWithNewFile(errno);
}

// Linked through the process's descriptors, which needs no privilege; without them mounted, the
// descriptor itself, which needs CAP_DAC_READ_SEARCH.
int FileReplacement::giveName() {
    const int failure = underAFreshName([&](const QByteArray& name) {
        const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(m_fd);
        const int throughDescriptors = errorOf(systemCalls().linkat(
            AT_FDCWD, descriptor.constData(), m_folderFd, name.constData(), AT_SYMLINK_FOLLOW));
        return throughDescriptors == ENOENT
                   ? errorOf(systemCalls().linkat(m_fd, "", m_folderFd, name.constData(), AT_EMPTY_PATH))
                   : throughDescriptors;
    });
    m_named = failure == 0;
    return failure;
}

int FileReplacement::underAFreshName(const std::function<int(const QByteArray&)>& make) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        m_temporaryName = savingNameFor(m_name);
        const int failure = make(m_temporaryName);
        if (failure != EEXIST)
            return failure;
    }
    return EEXIST;
}

bool FileReplacement::fail(int errorNumber) {
    return failWith(systemErrorText(errorNumber));
}

// Some file systems act on a file by its name (sshfs), so a step on a new file another removed
// fails with whatever that gives; the words say what happened.
bool FileReplacement::failWithNewFile(int errorNumber) {
    if (!m_named || !newFileIsGone())
        return fail(errorNumber);
    m_named = false;
    return failWith(QStringLiteral("its new file %1 was removed while it was saved, by another program or "
                                   "another copy of Quorvantell")
                        .arg(QString::fromUtf8(m_temporaryName)));
}

bool FileReplacement::newFileIsGone() const {
    struct stat standing {};
    return systemCalls().fstatat(m_folderFd, m_temporaryName.constData(), &standing, AT_SYMLINK_NOFOLLOW) !=
               0 &&
           errno == ENOENT;
}

bool FileReplacement::failWith(const QString& reason) {
    m_reason = reason;
    discard();
    return false;
}

// Closed before it is removed: a file system may refuse to remove an open file (SMB).
void FileReplacement::discard() {
    if (m_fd >= 0)
        systemCalls().close(std::exchange(m_fd, -1));
    if (m_named)
        systemCalls().unlinkat(m_folderFd, m_temporaryName.constData(), 0);
    m_named = false;
}

bool FileReplacement::isLeftoverOf(const QByteArray& name, const QByteArray& entry) {
    const QByteArray prefix = name + SavingMark;
    if (entry.size() != prefix.size() + SavingDigits || !entry.startsWith(prefix))
        return false;
    const QByteArray digits = entry.sliced(prefix.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

// Calls visit with each regular file of the folder whose name `matches`, judged without following
// a link.
void forEachRegularFile(int folderFd, const std::function<bool(const QByteArray&)>& matches,
                        const std::function<void(const QByteArray&)>& visit) {
    const SystemCalls& system = systemCalls();
    QList<QByteArray> names;
    if (const FileDescriptor folder = openedFolder(folderFd); !folder.isOpen() || system.listFolder(folder.fd(), &names) != 0)
        return;
    for (const QByteArray& name : names) {
        struct stat status {};
        if (matches(name) && system.fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            visit(name);
    }
}

} // namespace

// In the folder's turn: no save makes a named file meanwhile, and one made before is held.
void FileReplacement::removeLeftovers(int folderFd, const QByteArray& name) {
    const FolderTurn turn(folderFd);
    if (!turn.mayGoOn())
        return;
    // The removal of a name never follows a link either.
    forEachRegularFile(
        folderFd, [&](const QByteArray& entry) { return isLeftoverOf(name, entry); },
        [&](const QByteArray& entry) {
            if (!isHeldByASave(folderFd, entry.constData()))
                systemCalls().unlinkat(folderFd, entry.constData(), 0);
        });
}

bool FileReplacement::isSavedBesideOf(const QByteArray& name, const QByteArray& entry) {
    return entry.size() > name.size() + qsizetype(sizeof BesideMark - 1) &&
           entry.startsWith(name + BesideMark);
}

QList<QByteArray> FileReplacement::filesSavedBeside(int folderFd, const QByteArray& name) {
    QList<QByteArray> found;
    forEachRegularFile(
        folderFd, [&](const QByteArray& entry) { return isSavedBesideOf(name, entry); },
        [&](const QByteArray& entry) { found.append(entry); });
    std::sort(found.begin(), found.end());
    return found;
}
