#include "Alerts.h"
#include "BoundedCall.h"
#include "AppDelegate.h"
#include "EndThroughExit.h"
#include "FileKind.h"
#include "MainWindow.h"
#include "QuitSignals.h"
#include "ResolvedPath.h"
#include "RunningCopyChannel.h"
#include "StoreLocation.h"
#include "StoreLock.h"
#include "StoreStack.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QSessionManager>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A copy that has just taken the lock listens for later launches a moment later: it is asked again for as
// long as a lock being made is looked at again (StoreLock), before its window is taken to be out of reach
// (another account's copy, or one held up before it listens). An ask that finds no listener fails at once.
bool askedToShow(const RunningCopyChannel& channel) {
    const QDeadlineTimer patience(2000);
    while (!channel.askToShow()) {
        if (patience.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A second copy would save its whole store over the first one's: it shows the running copy instead
// (stepAsideFor), and leaves without touching the store or the settings. A copy on another machine
// cannot be shown; its lock file is named for a user who may know that no copy runs there.
int stepAsideForTheHolder(const StoreLock& lock, const StoreLocation& store) {
    if (!lock.holderHost().isEmpty())
        return refuseToStart(
            (lock.holderHost() == QSysInfo::machineHostName()
                 ? QStringLiteral("The store %1 is in use by a copy of Quorvantell on another machine, whose "
                                  "host name is also %2.")
                 : QStringLiteral("The store %1 is in use by a copy of Quorvantell on the host %2."))
                .arg(shownPath(store.file), lock.holderHost()),
            QStringLiteral("If no copy runs there, remove its lock file %1.")
                .arg(shownPath(lock.blockingFile())));
    const bool raised = askedToShow(RunningCopyChannel(store.channelKey));
    return stepAsideFor({shownPath(store.file), shownPath(lock.path()), lock.holderPid(),
                         lock.holderInAnotherPidNamespace(), lock.holderSeen()},
                        raised);
}

// Without its lock a second copy could run on the store and the later save would silently
// replace the earlier: the store is not opened at all. A folder that went from under the program
// (a share gone, as GNOME's network folders show one) is told as such.
int refuseWithoutLock(const StoreLock& lock, const QString& storeFolder) {
    QString details = QStringLiteral("The lock file %1 could not be made: %2.")
                          .arg(shownPath(lock.path()), lock.failureReason());
    const QFileInfo folder(storeFolder);
    if (folder.exists() && !folder.isDir())
        details += QLatin1Char('\n') + StoreStack::expectedFolderReason(storeFolder);
    else if (lock.failureReason() == systemErrorText(ENOENT))
        details += QLatin1Char('\n') +
                   StoreStack::folderGoneReason(shownPath(QFileInfo(lock.path()).absolutePath()));
    return refuseToStart(QStringLiteral("Quorvantell cannot lock its store, so it does not open it."),
                         details);
}

// The copy that left the lock no longer runs, but its lock file cannot be removed (a folder this
// user may not change), or no removal lock can be had to remove it under, so this copy can take no
// lock of its own: the store is not opened.
int refuseDeadCopysLock(const StoreLock& lock) {
    const QString details =
        lock.blockingFile() == lock.path()
            ? QStringLiteral("The lock file %1 could not be removed: %2.")
                  .arg(shownPath(lock.path()), lock.failureReason())
            : QStringLiteral(
                  "The removal lock file %1 cannot be used: %2. Copies remove a lock only under it, "
                  "so the lock file %3 of the copy that no longer runs was left in place. If no copy "
                  "of Quorvantell runs, remove that removal lock file (as its owner, if another "
                  "account owns it).")
                  .arg(shownPath(lock.blockingFile()), lock.failureReason(), shownPath(lock.path()));
    return refuseToStart(
        QStringLiteral("Quorvantell cannot take over the lock of a copy that no longer runs, so it does not "
                       "open its store."),
        details);
}

// A lock file this account may not read (another account's, mode 0600) may be a running copy's:
// without its lines its holder cannot be judged, so the store is not opened.
int refuseUnreadableLock(const StoreLock& lock) {
    return refuseToStart(
        QStringLiteral("Quorvantell cannot read the lock of its store, so it does not open it."),
        QStringLiteral("The lock file %1 cannot be read: %2. Without it, Quorvantell cannot tell whether the "
                       "copy that holds it still runs. Start Quorvantell as the account that owns that lock "
                       "file, or, if no copy of Quorvantell runs, remove it.")
            .arg(shownPath(lock.path()), lock.failureReason()));
}

// Where the file system has no flock, a lock whose holder may run in another PID namespace cannot
// be told from a killed copy's: refusing is the safe side, and the user is told what to remove (the
// lock, or the removal lock a copy killed while it took the lock over left).
int refuseUnverifiableLock(const StoreLock& lock) {
    return refuseToStart(
        QStringLiteral(
            "Quorvantell cannot check whether another copy holds the lock of its store, so it does "
            "not open it."),
        QStringLiteral("The holder of the lock file %1 cannot be checked on this file system: %2. If no copy "
                       "of Quorvantell runs, remove that lock file.")
            .arg(shownPath(lock.blockingFile()), lock.failureReason()));
}

// A folder on the way is a link to a place that is not there (a drive that is not mounted) or
// that cannot be followed: a new store made in its place would be taken for the user's.
int refuseUnreachable(const StoreLocation& store) {
    return refuseToStart(QStringLiteral("Quorvantell cannot reach its store, so it does not open it."),
                         store.unreachableReason);
}

// The user is told why this copy does not open its store; the status it leaves with.
int refuseFor(StoreLock::Outcome outcome, const StoreLock& lock, const StoreLocation& store,
              const QString& storeFolder) {
    switch (outcome) {
    case StoreLock::Outcome::Taken:
        break;
    case StoreLock::Outcome::HeldByAnother:
    case StoreLock::Outcome::HeldElsewhere:
        return stepAsideForTheHolder(lock, store);
    case StoreLock::Outcome::Unavailable:
        return refuseWithoutLock(lock, storeFolder);
    case StoreLock::Outcome::Unremovable:
        return refuseDeadCopysLock(lock);
    case StoreLock::Outcome::Unverifiable:
        return refuseUnverifiableLock(lock);
    case StoreLock::Outcome::Unreadable:
        return refuseUnreadableLock(lock);
    }
    return 0;
}

// A lock beside the store's link that cannot be made, or a dead copy's that cannot be removed,
// stands for no running copy; one held, or whose holder cannot be checked or read, may stand for one.
bool mayStandForARunningCopy(StoreLock::Outcome outcome) {
    return outcome == StoreLock::Outcome::HeldByAnother || outcome == StoreLock::Outcome::HeldElsewhere ||
           outcome == StoreLock::Outcome::Unverifiable || outcome == StoreLock::Outcome::Unreadable;
}

// Giving up the locks reaches the store's folder, which may not answer (a share gone silent): the process
// ends without waiting for it, the lock left behind for the next start to take over, its copy having ended.
// Whether they were given up in time. After a quit that left its saves to a silent share it hardly waits:
// that share is not answering.
bool locksReleasedInTime(StoreLock& lock, std::optional<StoreLock>& besideLink, bool shareSilent) {
    const std::chrono::milliseconds bound(shareSilent ? 250 : 2000);
    return finishedWithin(
        [&lock, &besideLink] {
            lock.release();
            if (besideLink)
                besideLink->release();
        },
        bound);
}

// The settings may be in a home folder on a share that stopped answering: the end does not wait for them
// long.
constexpr std::chrono::milliseconds SettingsBound{2'000};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Wembrit-Software"));
    QApplication::setApplicationName(QStringLiteral("Quorvantell"));
    QApplication::setQuitOnLastWindowClosed(true);

    // From the first moment the store may be in use, a signal ends the program the orderly way.
    QuitSignals quitSignals;
    // A folder missing where a store was opened before is asked about before anything is made there.
    Alerts::installAsUserPrompts();
    // The icon theme's folders are in the data home and the home: a quit's alert once they stop
    // answering must not look them up.
    Alerts::takeIcons();
    // Before anything reads or writes the store, or writes the settings. The store path is resolved here
    // once: the lock, the channel, the read and every save go to the file it led to.
    const QString storeFolder = StoreStack::storeFolder();
    const std::optional<StoreLocation> located =
        StoreLocation::forStart(storeFolder, StoreStack::storeFileName());
    if (!located)
        return 1; // the user chose to quit, having been told on standard error
    const StoreLocation& store = *located;
    if (!store.unreachableReason.isEmpty())
        return refuseUnreachable(store);
    StoreLock lock(store.lockPath);
    const StoreLock::Outcome outcome = lock.take();
    if (outcome != StoreLock::Outcome::Taken)
        return refuseFor(outcome, lock, store, storeFolder);
    // Copies that locked beside the link may still run: their lock is respected, and taken so
    // that they respect this copy too.
    std::optional<StoreLock> besideLink;
    if (!store.lockBesideLink.isEmpty()) {
        besideLink.emplace(store.lockBesideLink);
        const StoreLock::Outcome besideOutcome = besideLink->take();
        if (mayStandForARunningCopy(besideOutcome)) {
            lock.release();
            return refuseFor(besideOutcome, *besideLink, store, storeFolder);
        }
    }

    // The user chose a new store there: the start does not tell it again as a store file missing.
    if (store.newStoreChosen)
        forgetStoreFileOpened(store.file);

    // Later launches reach this copy from the moment it holds the lock, so that one starting right
    // after it can show its window rather than tell that it cannot; an ask is read once the event
    // loop runs, the window made by then.
    RunningCopyChannel channel(store.channelKey);
    channel.listen();
    AppDelegate delegate;
    delegate.storeStack().setStoreFile(store.file);
    // Every save asks, in the folder's turn, whether the lock is still this copy's.
    delegate.storeStack().setLockChecker([&lock](bool mayTakeAgain) { return lock.check(mayTakeAgain); });
    MainWindow window(delegate);
    Alerts::setDialogParent(&window);
    QObject::connect(&channel, &RunningCopyChannel::showRequested, &window, &MainWindow::bringToFront);
    // A refused store, a quit while the store opens, or a quit that left its saves to a share that does
    // not answer, ends the process at once: what an orderly end gives up goes first.
    delegate.storeStack().setBeforeLeaving([&channel, &lock, &besideLink, &delegate] {
        channel.close();
        locksReleasedInTime(lock, besideLink, delegate.leftSavesBehind());
    });
    QObject::connect(&quitSignals, &QuitSignals::closing, &delegate, &AppDelegate::quitWithoutQuestions);
    quitSignals.setWindow(&window);
    // A session manager asking the program to save before the session ends (a logout) gets a save as a
    // quit's; the session's end is never cancelled. Interaction is asked for only where a question is to
    // be asked, and given back after: Qt's request waits for the grant in an event loop of its own, run
    // inside libICE's handling of the save request, where a read of the connection can find nothing
    // (EAGAIN), which libICE takes for a broken connection, its default handler calling exit().
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager& manager) {
                         delegate.commitSessionData([&manager] { return manager.allowsErrorInteraction(); });
                         manager.release();
                     });
    window.show();
    delegate.applicationDidFinishLaunching();
    // An end through exit() meanwhile (Qt's, where the display's or the session manager's connection
    // breaks) keeps the changes in memory in the recovery file, which the next start offers back.
    keepChangesAtExit(&delegate);
    const int status = QApplication::exec();
    keepChangesAtExit(nullptr);
    const int exitStatus = status != 0 ? status : delegate.exitStatus();
    // The store never opened: its reader, perhaps blocked in the system for good, and whatever it
    // read are left to the process's end rather than waited for or freed. So are saves a quit left
    // to a share that does not answer, the whole store having gone elsewhere.
    if (delegate.isOpeningStore() || delegate.leftSavesBehind()) {
        UserDefaults::syncWithin(SettingsBound);
        delegate.storeStack().leave(exitStatus);
    }
    // The settings are on the local disk; the lock may be on a share that stopped answering since the
    // last save, and then the process ends without it, the settings written.
    if (!locksReleasedInTime(lock, besideLink, false)) {
        UserDefaults::syncWithin(SettingsBound);
        std::fflush(nullptr);
        std::_Exit(exitStatus);
    }
    return exitStatus;
}
