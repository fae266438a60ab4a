#include "AppDelegate.h"

#include "Alerts.h"
#include "LaunchUpgrades.h"
#include "ResolvedPath.h"
#include "UserPrompts.h"
#include "myCoreData.h"

#include <QCoreApplication>
#include <QFileInfo>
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
// tells the outcome itself, in one question at most.
class HeldErrorReports : public UserPrompts {
public:
    HeldErrorReports() : m_previous(UserPrompts::installed()) { UserPrompts::install(this); }
    ~HeldErrorReports() override { UserPrompts::install(m_previous); }
    HeldErrorReports(const HeldErrorReports&) = delete;
    HeldErrorReports& operator=(const HeldErrorReports&) = delete;

    int ask(const UserQuestion& question) override { return m_previous ? m_previous->ask(question) : -1; }
    void showError(const QString&, const QString&) override {}

private:
    UserPrompts* m_previous;
};

// Errors the context makes up itself name no file; the user still needs to know which, as the
// user knows it.
StoreError namingFile(StoreError error, const QString& storeFile) {
    if (error.filePath().isEmpty())
        error.userInfo.insert(QStringLiteral("path"), shownPath(storeFile));
    return error;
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
    m_stack.openInBackground(
        [pending, plan, savedBeside, rescued](ManagedObjectContext& context) {
            prepareLookupIndexes(context);
            if (!pending.isEmpty())
                *plan = planStartupUpgrades(context, pending);
            // Looked for as the store was read, before any save of this copy: a save of its own that
            // goes beside is told when it does. The folders are read here, off the main thread.
            *savedBeside = context.filesSavedBeside();
            *rescued = context.filesRescued();
        },
        [this, plan, savedBeside, rescued] { finishLaunching(*plan, *savedBeside, *rescued); });
    emit storeOpening(m_openingStoreBytes);
}

void AppDelegate::finishLaunching(const LaunchUpgradePlan& plan, const QStringList& savedBeside,
                                  const QList<RescuedFile>& rescued) {
    runStartupUpgrades(myDatabase, plan);
    emit upgradesFinished();
    const QString storeFile = managedObjectContext()->storePath();
    const bool storeWasNew = m_openingStoreBytes < 0;
    // Told once the window is ready behind it: a start page due meanwhile waits for the alert to close.
    // A new store where one was opened before may stand in a folder whose drive is not mounted.
    if (!storeWasNew)
        rememberStoreFileOpened(storeFile);
    else if (storeFileWasOpenedBefore(storeFile))
        tellStoreFileMissing(storeFile);
    tellFilesSavedBeside(storeFile, storeWasNew, savedBeside);
    tellFilesRescued(storeFile, rescued);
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
    ManagedObjectContext* context = managedObjectContext();
    StoreError error;
    {
        const HeldErrorReports held;
        // A save still being written may yet fail and leave changes to save or lose. Where another
        // copy's save holds the folder past the wait, this one goes beside rather than lose them.
        context->waitForSaves();
        if (!context->hasChanges() || context->save(&error, ManagedObjectContext::SaveMoment::Quitting)) {
            rememberSavedStoreFile(*context);
            return TerminateNow;
        }
    }
    return answerFailedQuitSave(error);
}

// The changes are in the rescued file, whole and synced: the quit loses nothing, and ends as one that
// saved (status 0), having said where they are.
void AppDelegate::tellQuitRescued(const StoreError& error, const QString& rescuedFile) const {
    const UserQuestion told{
        QStringLiteral("Could not save changes in the store file while quitting, so the whole store was saved "
                       "to a file of its own: %1")
            .arg(shownPath(rescuedFile)),
        QStringLiteral("%1 could not be saved (%2) and was left as it stands. Your changes are not lost: %3 "
                       "holds the whole store with them. Quorvantell names that file at every start until it "
                       "is moved out of its folder, and says how to open it.")
            .arg(error.filePath(), error.reasonText(), shownPath(rescuedFile)),
        {QStringLiteral("OK")},
        QuestionIcon::Warning};
    printError(told.message, told.informative);
    if (m_asksQuestions)
        Alerts::ask(told);
}

AppDelegate::TerminateReply AppDelegate::answerFailedQuitSave(const StoreError& failure) {
    const StoreError error = namingFile(failure, m_stack.storeFile());
    if (const QString rescued = error.userInfo.value(RescuedFileKey).toString(); !rescued.isEmpty()) {
        tellQuitRescued(error, rescued);
        return TerminateNow;
    }
    if (!m_asksQuestions) {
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
