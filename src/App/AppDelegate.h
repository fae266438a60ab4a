#pragma once

#include "LaunchUpgrades.h"
#include "StoreOwner.h"
#include "StoreStack.h"
#include "myCoreData.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// Owns the store stack for the life of the process, runs the launch-time upgrades, saves on
// request and decides at quit time whether pending changes can be saved.
class AppDelegate : public QObject, public StoreOwner {
    Q_OBJECT
public:
    enum TerminateReply { TerminateNow, TerminateCancel };

    AppDelegate();
    ~AppDelegate() override;

    // Refused (nullptr) while the store still opens in the background.
    ManagedObjectContext* managedObjectContext() override;
    StoreStack& storeStack() { return m_stack; }

    // Starts opening the store in the background and returns at once; storeOpening tells the
    // window. Once it is open, on the main thread: the launch upgrades run, then upgradesFinished; a
    // store file read is remembered in the settings, and a new store where one was read or saved
    // before is told (tellStoreFileMissing); then the files found saved beside the store file, if
    // any, are named (tellFilesSavedBeside), and the files a quit saved the whole store to elsewhere
    // (tellFilesRescued).
    void applicationDidFinishLaunching();
    // The store is being opened in the background: nothing may read it yet.
    bool isOpeningStore() const { return m_stack.isOpening(); }
    // The size of the store file being opened, in bytes; -1 when there is no file yet.
    qint64 openingStoreBytes() const { return m_openingStoreBytes; }
    void saveAction();
    // Saves what is not yet in the file, waiting on the store's folder for quitBound() at most in all
    // (saves already being written included) while the window's events flow; past it, the whole store
    // goes from memory into a rescue file on the local disk (ManagedObjectContext::rescueEverything),
    // named, and leftSavesBehind() tells main to end the process without waiting for those saves.
    // A second call while a quit waits is refused (TerminateCancel).
    TerminateReply applicationShouldTerminate();
    // The quit ended past its bound with saves still being written, perhaps blocked in the system for
    // good: the process must end without waiting for them (StoreStack::leave).
    bool leftSavesBehind() const { return m_leftSavesBehind; }
    // A quit is deciding now.
    bool isQuitting() const { return m_quitting; }
    static constexpr std::chrono::milliseconds QuitBound{10'000};
    std::chrono::milliseconds quitBound() const { return m_quitBound; }
    // Test seam: a shorter bound.
    void setQuitBound(std::chrono::milliseconds bound) { m_quitBound = bound; }

    // The recovery file brought up to date from memory where it is not (said on standard error), and its
    // write waited for at most `bound`: for the process's end where nothing else runs (an exit handler),
    // on the main thread.
    void bringRecoveryUpToDate(std::chrono::milliseconds bound);
    // The session manager asks the program to save before the session ends: the recovery file first,
    // then a save as a quit's, waited for while the folder answers. A question on the way is asked only
    // where askToInteract(), called then and only then, at most once, says the session manager grants it
    // (the caller gives the interaction back after this returns). Never cancels the session's end.
    // After a session's save that asked no question, or was granted none, the quit that follows (nothing
    // changed since) asks none either: it tells on standard error and ends.
    void commitSessionData(const std::function<bool()>& askToInteract);
    // The same where the answer is known beforehand.
    void commitSessionData(bool mayAsk);
    // Whether the shown page goes on once a copy of the store is written (an action of it halfway under an
    // open question resumes when it is answered), or the process ends right after (the end through exit()).
    enum class PageAfterCopy { GoesOn, Ends };
    // What the shown page would settle before File > Save (the games of the lines it changed), settled
    // before every copy of the store is written while it stays shown: the recovery file, the session's
    // save, the exit path's snapshot. The window installs it; the delegate knows no page.
    void setShownPageSettler(std::function<void(PageAfterCopy)> settler) { m_settleShownPage = std::move(settler); }
    // When the shown page last took a store edit it still holds outside the store (none where it holds
    // none): such edits are unsaved changes, so the recovery file's pause counts from that moment and a
    // pause writes them, settled. The window installs it beside the settler.
    using HeldEditMoment = std::function<std::optional<std::chrono::steady_clock::time_point>()>;
    void setShownPageHeldEdits(HeldEditMoment heldEditMoment) {
        m_shownPageHeldEdit = std::move(heldEditMoment);
    }
    // Test seam: the recovery file's timing (a pause of `pause` without a change, or `atLeastEvery` while
    // changes go on), looked at every checkEvery; the first write spaced as if the store file were
    // written at assumedBytesPerSecond. A write that failed is tried again `pause` after its failure at
    // the soonest, twice as long after each failure in a row, never longer than `atLeastEvery`.
    static constexpr double RecoveryBytesPerSecond = 200e6;
    void setRecoveryTiming(std::chrono::milliseconds pause, std::chrono::milliseconds atLeastEvery,
                           std::chrono::milliseconds checkEvery,
                           double assumedBytesPerSecond = RecoveryBytesPerSecond);

    // From now on nobody is asked anything (the program was told to end by a signal): errors go
    // to standard error, a question gets its Escape answer, and a quit whose save fails ends the
    // program anyway, keeping the old file, with exitStatus() 1, unless the whole store went into a
    // file of its own elsewhere (status 0).
    void quitWithoutQuestions();
    int exitStatus() const { return m_exitStatus; }

    // The delegate's own data-access object, used by the launch-time upgrades.
    myCoreData myDatabase;

signals:
    // The store started opening in the background (fileBytes -1: there is no store file yet).
    void storeOpening(qint64 fileBytes);
    // The store is open and the launch upgrades ran: pages may read it.
    void upgradesFinished();
    // A quit started saving to the store file (as the user knows it): the window says so and takes no input.
    void quitSaving(const QString& storeFile);
    // How far the quit's save is, 0 to 100.
    void quitProgress(const QString& storeFile, int percent);
    // The quit's bound passed: the whole store is being saved to a file on the local disk.
    void quitRescuing();

private:
    // What a start's restore of changes the store file lacked came to.
    struct Restore {
        QString from;     // the file offered and taken; empty where none was
        QString keptFile; // the store file as it stood, kept beside it
        StoreError error; // why the recovered store could not be taken
    };
    static void restoreIfAsked(ManagedObjectContext& context, const QString& storeFile, QList<RescuedFile>& rescued,
                               Restore* restore);
    // granted: whether the session manager grants interaction, where known beforehand.
    void commitSession(const std::function<bool()>& askToInteract, std::optional<bool> granted);
    void finishLaunching(const LaunchUpgradePlan& plan, const QStringList& savedBeside,
                         const QList<RescuedFile>& rescued, const Restore& restore);
    void saveRestored(const Restore& restore);
    void keepRecoveryCurrent();
    // A recovery write that failed in a row of `failures` is tried again only once this long has passed
    // since the last failure.
    std::chrono::milliseconds recoveryRetrySpacing(int failures) const;
    std::optional<std::chrono::steady_clock::time_point> shownPageHeldEdit() const;
    void settleShownPage(PageAfterCopy after = PageAfterCopy::GoesOn) const;
    // The shown page settled, then the recovery file written from the store as it then stands.
    bool writeSettledRecovery(ManagedObjectContext& context) const;
    // Whether the user may be asked now: not after a signal, nor after a session's save that allowed no
    // questions while nothing changed since.
    bool mayAsk();
    void tellRecoveryFailure(ManagedObjectContext& context);
    static constexpr std::chrono::milliseconds RecoveryCheckInterval{250};
    static constexpr int RecoveryCostFactor = 10;
    static constexpr std::chrono::milliseconds RecoveryRemovalBound{2'000};

    // A quit's save that failed: where the whole store went into a file of its own elsewhere, that file
    // is named and the quit goes on; otherwise the user is asked whether to quit anyway (after a signal:
    // told on standard error, status 1), both failures named.
    TerminateReply answerFailedQuitSave(const StoreError& error);
    void tellQuitRescued(const StoreError& error, const QString& rescuedFile);
    void tellQuitPlaced(const StoreError& error, const QString& placedFile, const QString& rescuedFile);
    TerminateReply saveForQuit();
    TerminateReply quitPastBound();
    // Waits, the events flowing, for the saves asked for to report, while the store's folder answers:
    // false once a save's calls on it have not returned for the quit's bound. Tells how far it is.
    bool savesEndWhileAnswering();
    // Runs the event loop, user input held back, until done() or givenUp(); whether done() holds.
    static bool eventsFlowUntil(const std::function<bool()>& done, const std::function<bool()>& givenUp);
    // How long a quit past its bound waits for the recovery file's write in hand before it writes the
    // rescue itself: it writes to the local disk, each folder bounded.
    static constexpr std::chrono::milliseconds RecoveryWaitBound{8'000};
    static constexpr std::chrono::milliseconds QuitPollInterval{20};
    // What of the quit's bound its own save keeps, at least, to put the store beside the file once the
    // wait for the folder's turn ends.
    static constexpr std::chrono::milliseconds QuitPlacingAllowance{3'000};
    void rememberSavedStoreFile(ManagedObjectContext& context) const;

    StoreStack m_stack;
    qint64 m_openingStoreBytes = -1;
    bool m_asksQuestions = true;
    // The change count at a session's save that allowed no questions.
    std::optional<quint64> m_quietSessionAt;
    std::function<void(PageAfterCopy)> m_settleShownPage;
    HeldEditMoment m_shownPageHeldEdit;
    bool m_quitting = false;
    bool m_leftSavesBehind = false;
    bool m_saveMayStillLand = false;
    std::chrono::milliseconds m_quitBound = QuitBound;
    int m_exitStatus = 0;
    QTimer m_recoveryTimer;
    std::chrono::milliseconds m_recoveryPause{2'000};
    std::chrono::milliseconds m_recoveryAtLeastEvery{30'000};
    double m_recoveryBytesPerSecond = RecoveryBytesPerSecond;
    std::optional<std::chrono::steady_clock::time_point> m_unrecordedSince;
    // The last write asked for; the store's opening before the first.
    std::optional<std::chrono::steady_clock::time_point> m_lastRecoveryAsked;
};

// What a user is told of a failed save below its description: the reason, then the file.
QString saveFailureDetails(const StoreError& error);
// The same for a quit's save, with why the store could not be saved to a file elsewhere either.
QString quitFailureDetails(const StoreError& error);

// A start that does not open its store: told on standard error first (the line stays when the alert is
// never answered), then in an error alert, which a signal answers. The status it leaves with: 1.
int refuseToStart(const QString& description, const QString& details);

// A running copy on this machine that holds the store's lock, as a later start sees it.
struct RunningHolder {
    QString storeFile; // as the user knows it
    QString lockFile;
    qint64 pid = 0; // its process, where the number means it here; 0 otherwise
    bool inAnotherPidNamespace = false;
    bool seen = false; // its lock is held: it runs
};

// A later start steps aside for that copy, having asked it to show its window (raised: the ask reached
// it), since a second copy would save its whole store over the first one's. Where the window came to
// the front it says enough, and the refusal goes to standard error alone; otherwise it is told as every
// refusal is (refuseToStart). The status it leaves with: 1.
int stepAsideFor(const RunningHolder& holder, bool raised);
