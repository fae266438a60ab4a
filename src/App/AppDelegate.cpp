#include "AppDelegate.h"

#include "Alerts.h"
#include "BoundedCall.h"
#include "GameBookkeeping.h"
#include "LaunchUpgrades.h"
#include "ResolvedPath.h"
#include "UserPrompts.h"
#include "myCoreData.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <memory>

namespace {

void printError(const QString& description, const QString& details) {
    QString line = description;
    if (!details.isEmpty())
        line += QLatin1Char(' ') + QString(details).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::cerr << line.toStdString() << std::endl;
}

// How a program told to end by a signal reports: on standard error, never in a dialog.
class ConsolePrompts : public UserPrompts {
public:
    int ask(const UserQuestion& question) override { return answerThatChangesNothing(question); }
    void showError(const QString& description, const QString& failureReason) override {
        printError(description, failureReason);
    }
};

// While the quit waits for saves, a failed save's report is held back: the quit saves again and
// tells the outcome itself, in one question at most. A session's end that may not ask anything gets
// the answer that changes nothing to every question.
class HeldErrorReports : public UserPrompts {
public:
    explicit HeldErrorReports(bool mayAsk = true) : HeldErrorReports([mayAsk] { return mayAsk; }) {}
    // mayAsk is asked only when a question comes (a session manager grants interaction only on request).
    explicit HeldErrorReports(std::function<bool()> mayAsk)
        : m_previous(UserPrompts::installed()), m_mayAsk(std::move(mayAsk)) {
        UserPrompts::install(this);
    }
    ~HeldErrorReports() override { UserPrompts::install(m_previous); }
    HeldErrorReports(const HeldErrorReports&) = delete;
    HeldErrorReports& operator=(const HeldErrorReports&) = delete;

    int ask(const UserQuestion& question) override {
        if (!m_mayAsk()) {
            printError(question.message, question.informative);
            return answerThatChangesNothing(question);
        }
        return m_previous ? m_previous->ask(question) : -1;
    }
    void showError(const QString&, const QString&) override {}

private:
    UserPrompts* m_previous;
    std::function<bool()> m_mayAsk;
};

// Errors the context makes up itself name no file; the user still needs to know which, as the
// user knows it.
StoreError namingFile(StoreError error, const QString& storeFile) {
    if (error.filePath().isEmpty())
        error.userInfo.insert(QStringLiteral("path"), shownPath(storeFile));
    return error;
}

// The start's one judgement of the files in the rescue folders: each file's verdict against the store
// file as read and its records (findRescuedFiles, the cut-write rule and the restore copies included),
// with every file to offer read whole first as a restore reads it: one that does not read is told as
// damaged, with why, and left in place. On the worker that read the store, before anything is asked.
QList<RescuedFile> verdictsAtStart(ManagedObjectContext& context) {
    QList<RescuedFile> files = context.filesRescued();
    for (RescuedFile& file : files) {
        StoreError unread;
        if (file.verdict != RescuedFile::Verdict::Offer || context.readsWhole(file.path, &unread))
            continue;
        file.holds = RescuedFile::Holds::Damaged;
        file.verdict = RescuedFile::Verdict::Tell;
        file.reason = unread.reasonText().isEmpty() ? unread.description : unread.reasonText();
    }
    return files;
}

} // namespace

QString quitFailureDetails(const StoreError& error) {
    QString details = saveFailureDetails(error);
    const QString rescueFailure = error.userInfo.value(RescueFailureKey).toString();
    if (!rescueFailure.isEmpty())
        details += QStringLiteral("\nNor could the whole store be saved to a file elsewhere: ") + rescueFailure;
    return details;
}

QString saveFailureDetails(const StoreError& error) {
    QStringList lines;
    const QString reason = error.reasonText();
    if (!reason.isEmpty())
        lines << reason;
    if (!error.filePath().isEmpty())
        lines << error.filePath();
    return lines.join(QLatin1Char('\n'));
}

AppDelegate::AppDelegate() {
    StoreOwner::setShared(this);
    m_recoveryTimer.setInterval(RecoveryCheckInterval);
    connect(&m_recoveryTimer, &QTimer::timeout, this, &AppDelegate::keepRecoveryCurrent);
}

AppDelegate::~AppDelegate() {
    if (StoreOwner::shared() == this)
        StoreOwner::setShared(nullptr);
}

ManagedObjectContext* AppDelegate::managedObjectContext() {
    return m_stack.managedObjectContext();
}

void AppDelegate::applicationDidFinishLaunching() {
    const QFileInfo storeFile(m_stack.storeFile());
    m_openingStoreBytes = storeFile.isFile() ? storeFile.size() : -1;
    // The flags are user defaults, read here; the costly deciding reads the rows on the worker.
    const QStringList pending = pendingStartupUpgrades();
    auto plan = std::make_shared<LaunchUpgradePlan>();
    auto savedBeside = std::make_shared<QStringList>();
    auto rescued = std::make_shared<QList<RescuedFile>>();
    auto restore = std::make_shared<Restore>();
    m_stack.openInBackground(
        [pending, plan, savedBeside, rescued, restore, file = m_stack.storeFile()](ManagedObjectContext& context) {
            // Looked for as the store was read, before any save of this copy: a save of its own that
            // goes beside is told when it does. The folders are read here, off the main thread.
            context.keepEarlierRecovery();
            *rescued = verdictsAtStart(context);
            // Before anything is planned on the rows: a restore replaces them.
            restoreIfAsked(context, file, *rescued, restore.get());
            // A file of today's program may hold games a page had not settled yet: they are settled
            // before the restored store is saved.
            if (!restore->from.isEmpty() && !restore->error.isSet())
                settleGamesDisagreeingWithTheirLines(context);
            prepareLookupIndexes(context);
            if (!pending.isEmpty())
                *plan = planStartupUpgrades(context, pending);
            *savedBeside = context.filesSavedBeside();
        },
        [this, plan, savedBeside, rescued, restore] { finishLaunching(*plan, *savedBeside, *rescued, *restore); });
    emit storeOpening(m_openingStoreBytes);
}

// On the worker that read the store, the judge's verdicts carried out: files no longer needed removed
// (told as their kind only where they stay), then the files of changes the store file lacks offered in
// turn, newest first, until one is taken; those not taken are recorded as declined at the next save.
void AppDelegate::restoreIfAsked(ManagedObjectContext& context, const QString& storeFile,
                                 QList<RescuedFile>& rescued, Restore* restore) {
    for (qsizetype i = rescued.size() - 1; i >= 0; --i)
        if (rescued[i].verdict == RescuedFile::Verdict::Remove) {
            if (removeRescuedFile(rescued[i].path))
                rescued.removeAt(i);
            else
                rescued[i].verdict = RescuedFile::Verdict::Tell;
        }
    const QList<RescuedFile> offered = rescuesToOffer(rescued);
    bool taken = false;
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const RescuedFile& file = rescued[rescued.indexOf(offered[i])];
        if (taken) {
            context.declineRescuedFile(file.path);
            continue;
        }
        if (!askToRestore(storeFile, file, offered.size() - i - 1)) {
            context.declineRescuedFile(file.path);
            continue;
        }
        restore->from = file.path;
        if (!context.restoreFrom(file.path, &restore->keptFile, &restore->error))
            return;
        rescued.removeAll(offered[i]);
        taken = true;
    }
}

void AppDelegate::finishLaunching(const LaunchUpgradePlan& plan, const QStringList& savedBeside,
                                  const QList<RescuedFile>& rescued, const Restore& restore) {
    runStartupUpgrades(myDatabase, plan);
    emit upgradesFinished();
    // From here changes can be made; the notices below may stay up a long while.
    m_recoveryTimer.start();
    const QString storeFile = managedObjectContext()->storePath();
    const bool storeWasNew = m_openingStoreBytes < 0;
    // Told once the window is ready behind it: a start page due meanwhile waits for the alert to close.
    // A new store where one was opened before may stand in a folder whose drive is not mounted.
    if (!storeWasNew)
        rememberStoreFileOpened(storeFile);
    else if (storeFileWasOpenedBefore(storeFile))
        tellStoreFileMissing(storeFile);
    if (!restore.from.isEmpty())
        saveRestored(restore);
    tellFilesSavedBeside(storeFile, storeWasNew, savedBeside);
    tellFilesRescued(storeFile, rescued);
}

// The recovered store goes to the store's place through the ordinary save (its lock, its turn, the file
// it expects there); once there, the file it came from is no longer needed.
void AppDelegate::saveRestored(const Restore& restore) {
    const QString storeFile = m_stack.storeFile();
    if (restore.error.isSet()) {
        tellRestoreFailed(restore.from, restore.error);
        return;
    }
    const auto finished = [storeFile, restore](const StoreError& error) {
        if (error.isSet()) {
            tellRestoreFailed(restore.from, namingFile(error, storeFile));
            return;
        }
        const QString from = restore.from;
        // Through the one remover (its folder held by the start's rule, the user's own file, no link
        // followed); its folder is the local disk's, but may be on a home that stopped answering:
        // "removed" is said only where it was.
        const bool removed = removeRescuedFile(from, RecoveryRemovalBound);
        tellRestored(storeFile, from, restore.keptFile, removed);
    };
    StoreError error;
    if (!managedObjectContext()->saveInBackground(finished, &error))
        finished(error);
}

// A store that started without a file may have one now that its changes are saved: a later start that
// finds none there then tells it.
void AppDelegate::rememberSavedStoreFile(ManagedObjectContext& context) const {
    if (m_openingStoreBytes >= 0 || context.changeCount() == 0)
        return; // remembered at the start, or nothing was ever saved
    if (QFileInfo(context.storePath()).isFile())
        rememberStoreFileOpened(context.storePath());
}

// Widgets commit their edits as they go, so there is never an edit left to commit here. The store
// is written on its own thread, as the pages' saves are: the window is held only while the save
// takes what to write, and a failure is told when the writing ends.
void AppDelegate::saveAction() {
    if (isOpeningStore())
        return; // nothing can have changed yet
    ManagedObjectContext* context = managedObjectContext();
    if (!context->hasChanges())
        return;
    const auto report = [file = m_stack.storeFile()](const StoreError& error) {
        if (error.isSet())
            reportSaveFailure(namingFile(error, file));
    };
    StoreError error;
    if (!context->saveInBackground(report, &error))
        report(error);
}

// Changes not yet saved go to the recovery file once the user pauses (counted from the change itself),
// and at least every so often while they go on; never more often than ten times the time a write takes
// (the longest of the last few and the one in hand; before the first, the store's size tells), so that a
// large store on a slow disk is not rewritten without end. Edits the shown page still holds outside the
// store are unsaved changes too: the store's count does not show them until the settler writes them. A
// write that failed is tried again spaced by its failures, not at every look.
void AppDelegate::keepRecoveryCurrent() {
    ManagedObjectContext* context = isOpeningStore() ? nullptr : managedObjectContext();
    if (context == nullptr || m_quitting)
        return;
    tellRecoveryFailure(*context);
    const auto now = std::chrono::steady_clock::now();
    if (!m_lastRecoveryAsked)
        m_lastRecoveryAsked = now; // the first write is spaced from the store's opening
    const std::optional<std::chrono::steady_clock::time_point> pageEdit = shownPageHeldEdit();
    if (context->recoveryIsCurrent() && !pageEdit) {
        m_unrecordedSince.reset();
        return;
    }
    if (!m_unrecordedSince)
        m_unrecordedSince = now;
    const auto lastChange =
        std::max(context->lastChangeMoment(), pageEdit.value_or(std::chrono::steady_clock::time_point{}));
    const bool paused = now - lastChange >= m_recoveryPause;
    const bool overdue = now - *m_unrecordedSince >= m_recoveryAtLeastEvery;
    // A save that moves will hold the changes in a moment: the disk is left to it, unless it has kept
    // changes waiting long.
    if (context->isSaving() && context->saveSilentFor() < m_recoveryPause && !overdue)
        return;
    const bool spacedOut = now - *m_lastRecoveryAsked >=
                                 context->recoveryWriteTime(m_recoveryBytesPerSecond) * RecoveryCostFactor;
    const std::optional<RecoveryWriter::FailedWrites> failed = context->failedRecoveryWrites();
    const bool retryDue = !failed || now - failed->lastEnded >= recoveryRetrySpacing(failed->inARow);
    if (!(paused || overdue) || !spacedOut || !retryDue)
        return;
    if (writeSettledRecovery(*context)) {
        m_lastRecoveryAsked = now;
        m_unrecordedSince.reset();
    }
}

// A full disk or a refusing folder fails at once: the tries are spaced from the last failure, by the
// pause at first, twice as long at each failure in a row, at most the ceiling for changes that go on.
std::chrono::milliseconds AppDelegate::recoveryRetrySpacing(int failures) const {
    std::chrono::milliseconds spacing = m_recoveryPause;
    for (int failure = 1; failure < failures && spacing < m_recoveryAtLeastEvery; ++failure)
        spacing *= 2;
    return std::min(spacing, m_recoveryAtLeastEvery);
}

void AppDelegate::settleShownPage(PageAfterCopy after) const {
    if (m_settleShownPage)
        m_settleShownPage(after);
}

std::optional<std::chrono::steady_clock::time_point> AppDelegate::shownPageHeldEdit() const {
    return m_shownPageHeldEdit ? m_shownPageHeldEdit() : std::nullopt;
}

// Settled only when a write is due: the settling's own changes go into that write, so they are never
// seen as new typing.
bool AppDelegate::writeSettledRecovery(ManagedObjectContext& context) const {
    settleShownPage();
    return context.writeRecovery();
}

// A recovery file no folder takes leaves the changes in memory alone: told once, as a failed save is,
// and again only after a write has succeeded since or a save has held what the failed writes were to
// keep (the notice promises the changes kept once File > Save succeeds).
void AppDelegate::tellRecoveryFailure(ManagedObjectContext& context) {
    const std::optional<QString> failure = context.recoveryFailureToTell();
    if (!failure)
        return;
    const QString description = QStringLiteral(
        "Could not write the recovery file: your changes are not kept on disk until File > Save succeeds.");
    const QString details = *failure;
    printError(description, details);
    reportError(description, details);
}

void AppDelegate::setRecoveryTiming(std::chrono::milliseconds pause, std::chrono::milliseconds atLeastEvery,
                                    std::chrono::milliseconds checkEvery, double assumedBytesPerSecond) {
    m_recoveryPause = pause;
    m_recoveryAtLeastEvery = atLeastEvery;
    m_recoveryTimer.setInterval(checkEvery);
    m_recoveryBytesPerSecond = assumedBytesPerSecond;
}

void AppDelegate::bringRecoveryUpToDate(std::chrono::milliseconds bound) {
    ManagedObjectContext* context = isOpeningStore() ? nullptr : managedObjectContext();
    if (context == nullptr)
        return;
    // Nothing goes on after this: a page's action halfway under a question never resumes.
    settleShownPage(PageAfterCopy::Ends);
    if (!context->recoveryIsCurrent()) {
        printError(QStringLiteral("Quorvantell is ending before it could quit: its unsaved changes go to its "
                                  "recovery file."),
                   QString());
        context->writeRecoveryOfLastSave();
    }
    context->waitForRecovery(bound);
}

void AppDelegate::commitSessionData(bool mayAsk) {
    commitSession([mayAsk] { return mayAsk; }, mayAsk);
}

void AppDelegate::commitSessionData(const std::function<bool()>& askToInteract) {
    commitSession(askToInteract, std::nullopt);
}

void AppDelegate::commitSession(const std::function<bool()>& askToInteract, std::optional<bool> granted) {
    if (isOpeningStore() || m_quitting)
        return;
    ManagedObjectContext* context = managedObjectContext();
    // What the file gets is what leaving the page would leave.
    settleShownPage();
    // The session may end the process at any moment from here: the local copy first.
    if (!context->recoveryIsCurrent())
        context->writeRecoveryOfLastSave();
    // Interaction is asked for only where a question is to be asked, once: the answer stands for the
    // rest of this save.
    const auto mayAsk = [&] {
        if (!m_asksQuestions)
            return false;
        if (!granted)
            granted = askToInteract();
        return *granted;
    };
    // A logout that allows no questions closes the window next: its quit must not wait on an alert. One
    // that asked none and got no interaction is taken as such too.
    const auto rememberWhetherQuestionsMayFollow = [&] {
        if (granted.value_or(false))
            m_quietSessionAt.reset();
        else
            m_quietSessionAt = context->changeCount();
    };
    if (!context->hasChanges()) {
        rememberWhetherQuestionsMayFollow();
        return;
    }
    const auto outcome = std::make_shared<StoreError>();
    {
        const HeldErrorReports held{std::function<bool()>(mayAsk)};
        StoreError error;
        if (!context->saveInBackground([outcome](const StoreError& written) { *outcome = written; }, &error))
            *outcome = error;
        else {
            context->writeRecoveryOfLastSave();
            savesEndWhileAnswering();
        }
    }
    rememberWhetherQuestionsMayFollow();
    // The session goes on ending whatever the save came to: the changes stay in memory and in the
    // recovery file, and the quit that follows, if any, saves them or rescues them.
    if (outcome->isSet())
        printError(QStringLiteral("Could not save changes as the session ends. ") + outcome->description,
                   saveFailureDetails(namingFile(*outcome, m_stack.storeFile())));
}

bool AppDelegate::mayAsk() {
    if (!m_asksQuestions)
        return false;
    const ManagedObjectContext* context = isOpeningStore() ? nullptr : managedObjectContext();
    return !m_quietSessionAt || context == nullptr || context->changeCount() != *m_quietSessionAt;
}

void AppDelegate::quitWithoutQuestions() {
    static ConsolePrompts console;
    UserPrompts::install(&console);
    m_asksQuestions = false;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    // Nothing can have changed before the store is open: what the worker read is dropped unwritten.
    if (isOpeningStore()) {
        m_stack.abandonOpen();
        return TerminateNow;
    }
    // The window's close and a signal's come back while the quit waits: that quit decides.
    if (m_quitting)
        return TerminateCancel;
    m_quitting = true;
    const TerminateReply reply = saveForQuit();
    m_quitting = reply == TerminateNow;
    return reply;
}

// The quit waits on the store's folder while it answers, for the saves already being written and for
// its own, with the window's events flowing; a share that stops answering for the bound may hold a save
// for ever, and then the whole store goes from memory to the local disk instead. The recovery file is
// brought up to date first, so that a logout's kill at any moment of the wait loses nothing.
AppDelegate::TerminateReply AppDelegate::saveForQuit() {
    ManagedObjectContext* context = managedObjectContext();
    const auto turnEndsBy = std::chrono::steady_clock::now() + m_quitBound - std::min(m_quitBound / 3, QuitPlacingAllowance);
    emit quitSaving(shownPath(m_stack.storeFile()));
    // A save's question meanwhile (its file saved beside) is not asked after a session's save that
    // allowed none; after a signal the prompts installed then answer it.
    const HeldErrorReports held(mayAsk() || !m_asksQuestions);
    if (!context->recoveryIsCurrent())
        context->writeRecoveryOfLastSave();
    // A save still being written may yet fail and leave changes to save.
    if (!savesEndWhileAnswering())
        return quitPastBound();
    if (!context->hasChanges()) {
        rememberSavedStoreFile(*context);
        return TerminateNow;
    }
    // Shared: a save left behind past the bound still reports, perhaps after this quit returned.
    const auto outcome = std::make_shared<StoreError>();
    const auto finished = [outcome](const StoreError& written) { *outcome = written; };
    // Where another copy's save holds the folder, the quit's own wait ends early enough to go beside.
    if (!context->saveInBackground(finished, outcome.get(), ManagedObjectContext::SaveMoment::Quitting, turnEndsBy))
        return answerFailedQuitSave(*outcome);
    // The recovery file holds what this save writes, under its mark: a start that finds the save landed
    // after all knows the file is no longer needed.
    context->writeRecoveryOfLastSave();
    if (!savesEndWhileAnswering())
        return quitPastBound();
    if (!outcome->isSet()) {
        rememberSavedStoreFile(*context);
        return TerminateNow;
    }
    return answerFailedQuitSave(*outcome);
}

bool AppDelegate::savesEndWhileAnswering() {
    ManagedObjectContext* context = managedObjectContext();
    const QString storeFile = shownPath(m_stack.storeFile());
    int shown = -1;
    return eventsFlowUntil(
        [&] {
            if (!context->isSaving())
                return true;
            if (const int percent = context->saveProgressPercent(); percent != shown) {
                shown = percent;
                emit quitProgress(storeFile, percent);
            }
            return false;
        },
        [&] { return context->saveSilentFor() >= m_quitBound; });
}

bool AppDelegate::eventsFlowUntil(const std::function<bool()>& done, const std::function<bool()>& givenUp) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(QuitPollInterval);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || givenUp())
            loop.quit();
    });
    poll.start();
    // The window is disabled meanwhile: what the user types waits rather than act on a store being saved.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

// The saves did not end within the bound: they are left where they are (the process's end does not
// wait for them), and the recovery file becomes the rescue where, once the write in hand ended, it holds
// every change; where it does not (that write failed, or is still going), everything in memory goes into
// a rescue file of its own, each folder bounded.
AppDelegate::TerminateReply AppDelegate::quitPastBound() {
    emit quitRescuing();
    StoreError error = namingFile(
        StoreError::make(StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
                         {{QStringLiteral("reason"),
                           QStringLiteral("its folder did not answer within %1 seconds")
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(m_quitBound).count())}}),
        m_stack.storeFile());
    ManagedObjectContext* context = managedObjectContext();
    QString rescued;
    if (context->waitForRecovery(RecoveryWaitBound))
        rescued = context->recoveryAsRescue();
    QString rescueFailure;
    if (rescued.isEmpty())
        rescued = context->rescueEverything(&rescueFailure);
    if (rescued.isEmpty())
        error.userInfo.insert(RescueFailureKey, rescueFailure);
    else
        error.userInfo.insert(RescuedFileKey, rescued);
    m_saveMayStillLand = true;
    const TerminateReply reply = answerFailedQuitSave(error);
    m_leftSavesBehind = reply == TerminateNow;
    return reply;
}

// The changes are in the rescued file, whole and synced: the quit loses nothing, and ends as one that
// saved (status 0), having said where they are.
void AppDelegate::tellQuitRescued(const StoreError& error, const QString& rescuedFile) {
    // A save left writing to a folder that went silent may yet land: the store file may hold the changes too.
    const QString informative =
        m_saveMayStillLand
            ? QStringLiteral("%1 could not be saved in time (%2): the save was left to the folder, and may "
                             "still land there, so %1 may hold your changes too. Your changes are not lost: %3 "
                             "holds the whole store with them. At the next start Quorvantell compares the two and "
                             "offers to restore them where the store file lacks them.")
                  .arg(error.filePath(), error.reasonText(), shownPath(rescuedFile))
            : QStringLiteral("%1 could not be saved (%2) and was left as it stands. Your changes are not lost: %3 "
                             "holds the whole store with them. At the next start Quorvantell offers to restore "
                             "them.")
                  .arg(error.filePath(), error.reasonText(), shownPath(rescuedFile));
    const UserQuestion told{
        QStringLiteral("Could not save changes in the store file while quitting, so the whole store was saved "
                       "to a file of its own: %1")
            .arg(shownPath(rescuedFile)),
        informative,
        {QStringLiteral("OK")},
        QuestionIcon::Warning};
    printError(told.message, told.informative);
    if (mayAsk())
        Alerts::ask(told);
}

// The whole store is in the store's folder, though something failed once it was there (the folder's
// sync): the quit saved (status 0), and says where, and where the rescue holds it too.
void AppDelegate::tellQuitPlaced(const StoreError& error, const QString& placedFile, const QString& rescuedFile) {
    QString informative =
        QStringLiteral("%1 holds the whole store with your changes, but the save could not make sure of it "
                       "(%2): a power cut or a network failure may yet take it back.")
            .arg(shownPath(placedFile), error.reasonText());
    informative += rescuedFile.isEmpty()
                       ? QStringLiteral(" Nor could the whole store be saved to a file elsewhere: %1")
                             .arg(error.userInfo.value(RescueFailureKey).toString())
                       : QStringLiteral(" The whole store was also saved to %1, which Quorvantell names at every "
                                        "start until it is moved out of its folder.")
                             .arg(shownPath(rescuedFile));
    const UserQuestion told{QStringLiteral("Your changes were saved to %1 as Quorvantell quit.").arg(shownPath(placedFile)),
                            informative, {QStringLiteral("OK")}, QuestionIcon::Warning};
    printError(told.message, told.informative);
    if (mayAsk())
        Alerts::ask(told);
}

AppDelegate::TerminateReply AppDelegate::answerFailedQuitSave(const StoreError& failure) {
    const StoreError error = namingFile(failure, m_stack.storeFile());
    const QString rescued = error.userInfo.value(RescuedFileKey).toString();
    const QString placed = error.userInfo.value(PlacedFileKey).toString();
    // The whole store is in a file of its own: the recovery file would only offer it twice.
    if (!placed.isEmpty() || !rescued.isEmpty()) {
        managedObjectContext()->dropRecovery();
        managedObjectContext()->waitForRecovery(RecoveryRemovalBound);
    }
    if (!placed.isEmpty()) {
        tellQuitPlaced(error, placed, rescued);
        return TerminateNow;
    }
    if (!rescued.isEmpty()) {
        tellQuitRescued(error, rescued);
        return TerminateNow;
    }
    if (!mayAsk()) {
        printError(QStringLiteral("Could not save changes while quitting. ") + error.description,
                   quitFailureDetails(error));
        m_exitStatus = 1;
        return TerminateNow;
    }
    const int answer = Alerts::ask(
        {QCoreApplication::translate("AppDelegate", "Could not save changes while quitting. Quit anyway?",
                                     "Quit without saves error question message"),
         QCoreApplication::translate(
             "AppDelegate", "Quitting now will lose any changes you have made since the last successful save",
             "Quit without saves error question info") +
             QStringLiteral("\n\n") + error.description + QLatin1Char('\n') + quitFailureDetails(error),
         {QCoreApplication::translate("AppDelegate", "Quit anyway", "Quit anyway button title"),
          QCoreApplication::translate("AppDelegate", "Cancel", "Cancel button title")}});
    return answer == 0 ? TerminateNow : TerminateCancel;
}

int refuseToStart(const QString& description, const QString& details) {
    printError(description, details);
    Alerts::showError(description, details);
    return 1;
}

int stepAsideFor(const RunningHolder& holder, bool raised) {
    QString description =
        QStringLiteral("The store %1 is in use by another running copy of Quorvantell").arg(holder.storeFile);
    if (holder.inAnotherPidNamespace)
        description += QStringLiteral(" in another PID namespace");
    else if (holder.pid > 0)
        description += QStringLiteral(" (process %1)").arg(holder.pid);
    if (holder.seen && raised)
        description += QStringLiteral(", whose window was asked to come to the front");
    description += QLatin1Char('.');
    // The lock file is named only for a user who may know that no copy runs: where a running holder
    // was seen, removing it would let a second copy in beside that one.
    const QString details = holder.seen ? QStringLiteral("Quit that copy before starting Quorvantell again.")
                                        : QStringLiteral("If no copy runs %1, remove its lock file %2.")
                                              .arg(holder.inAnotherPidNamespace ? QStringLiteral("there")
                                                                                : QStringLiteral("here"),
                                                   holder.lockFile);
    if (!raised)
        return refuseToStart(description, details);
    // The window in front says enough.
    printError(description, details);
    return 1;
}
