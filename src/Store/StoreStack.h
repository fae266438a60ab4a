#pragma once

#include "ManagedObjectContext.h"
#include "StoreError.h"
#include "StoreOwner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;

// The store stack, kept for the life of the process: the folder "Wembrit-Software.Quorvantell"
// under the generic data location, the model, and the store file "Quorvantell.storedata". The
// program opens it in the background (openInBackground); tests and benchmarks let the first request
// for the context build it on the spot.
class StoreStack : public StoreOwner {
public:
    StoreStack();
    ~StoreStack() override;

    // The folder that holds the store file.
    QString applicationDocumentsDirectory() const { return storeFolder(); }
    // The same, before any stack exists (the program locks the store there first).
    static QString storeFolder();
    // The store file the program located and locked (StoreLocation): read and saved as it is, no
    // link on its way followed again. Without it the stack takes the store folder's file as given,
    // following its links once, as it reads it. Main thread, before the store is opened.
    void setStoreFile(const QString& file);
    // The file the stack reads and saves.
    QString storeFile() const;
    // The lock the program holds on the store file, which every save asks whether it is still this
    // copy's (ManagedObjectContext::setLockChecker). Main thread, once the lock is taken; without
    // it saves ask nothing.
    void setLockChecker(StoreLockChecker checker);
    std::shared_ptr<const ManagedObjectModel> managedObjectModel();

    // Builds the stack on first use. When it cannot be built the error is printed on standard
    // error (setupErrorLine) and shown to the user (setupErrorDetails below the description), and
    // the process ends at once (leave, status 1), writing nothing. Once openInBackground was asked for, the
    // context is only handed out after the open finished: before, this refuses (nullptr; a debug build stops)
    // rather than read the whole file on the caller's thread.
    ManagedObjectContext* managedObjectContext() override;

    // Runs on the worker with the freshly read context, before anyone else can see it.
    using PrepareOnWorker = std::function<void(ManagedObjectContext& context)>;
    // Runs on the main thread once the context is handed over and the game-date zone adopted.
    using Opened = std::function<void()>;
    // Reads the store on a thread of its own, then, back on the main thread, adopts the store's
    // game-date zone and calls opened. A store that cannot be opened is reported as
    // managedObjectContext reports it, and the process ends. Call from the main thread, once.
    void openInBackground(PrepareOnWorker prepare, Opened opened);
    // A background open was asked for and has not been handed over yet.
    bool isOpening() const { return m_opening; }
    // Drops a background open without waiting for it: neither opened nor the failure report runs,
    // nothing is ever written, and the stack stays unopened (isOpening). A reader still reading
    // goes on alone (it may be blocked in the system for good) and drops what it read at its end.
    void abandonOpen();
    // The reader of an abandoned open has not ended. A program that abandoned its open ends by
    // leave, which neither waits for the reader nor frees what it read.
    bool leftAReaderBehind() const;

    // What the program does right before the process ends at once (a refused store, a quit while
    // the store opens): gives up the store's lock and the like. Main thread.
    void setBeforeLeaving(std::function<void()> beforeLeaving) { m_beforeLeaving = std::move(beforeLeaving); }
    // Ends the process now with status: beforeLeaving, then no destructor and no other thread
    // runs again. Main thread.
    [[noreturn]] void leave(int status);
    // Test seam: the background open calls gate on its thread before it reads anything, so a test
    // can hold the open until it has looked at the window.
    void setOpenGate(std::function<void()> gate) { m_openGate = std::move(gate); }

    // The build itself, without the alert and the exit: the context, or nullptr and *error with
    // domain "YOUR_ERROR_DOMAIN", code 9999, the failure reason under "NSLocalizedFailureReason",
    // the file or folder at fault under "path", and the store's own reason with its place in the
    // file under "reason" when the store refused the file.
    std::unique_ptr<ManagedObjectContext> buildContext(StoreError* error);

    static QString storeFileName() { return QStringLiteral("Quorvantell.storedata"); }
    // Where a quit's save that cannot reach the store's folder writes the whole store, tried in turn:
    // the state home's "Wembrit-Software.Quorvantell/rescued" ($XDG_STATE_HOME, else ~/.local/state),
    // the data home's "Wembrit-Software.Quorvantell-rescued" and the home folder's
    // "Wembrit-Software.Quorvantell-rescued", leaving out any that is the store file's folder or
    // inside it (through a link too), decided here from the places the paths lead to, and any that
    // leads where one before it does.
    // Then "/var/tmp/Wembrit-Software.Quorvantell-<user id>", on the machine's own disk. Those not on the
    // store's file system come first, in that order.
    static QStringList rescueFoldersFor(const QString& storeFile);
    // Test seam: the folder standing for /var/tmp. A program started by a test takes it from
    // QUORVANTELL_MACHINE_RESCUE_BASE where that names an absolute folder.
    static void setMachineRescueBase(const QString& folder);
    // Makes the machine's rescue folder, this user's alone, where it is missing; one that stands is left
    // as it is, for the start to judge. Each start, as the store is read.
    static void makeMachineRescueFolder();
    // The failure reason when something other than a folder stands where the store's folder goes.
    static QString expectedFolderReason(const QString& folder);
    // The failure reason when the store's folder went from under the program (a share that went away).
    static QString folderGoneReason(const QString& folder);

private:
    struct BackgroundOpen;
    // The folder checks and the reading, without the game-date zone (which is the process's).
    struct FileToRead {
        QString file;
        StorePathKind kind = StorePathKind::AsGiven;
    };
    FileToRead fileToRead() const;
    static std::unique_ptr<ManagedObjectContext> readStore(const FileToRead& store,
                                                           std::shared_ptr<const ManagedObjectModel> model,
                                                           const StoreLockChecker& lockChecker,
                                                           StoreError* error);
    void finishBackgroundOpen();
    [[noreturn]] void reportSetupFailureAndLeave(const StoreError& error);

    std::shared_ptr<const ManagedObjectModel> m_model;
    QString m_locatedFile;
    StoreLockChecker m_lockChecker;
    std::unique_ptr<ManagedObjectContext> m_context;
    bool m_opening = false;
    std::function<void()> m_openGate;
    std::shared_ptr<BackgroundOpen> m_background;
    std::shared_ptr<const BackgroundOpen> m_abandoned; // to tell whether its reader has ended
    std::thread m_worker;
    std::function<void()> m_beforeLeaving;
    std::unique_ptr<QObject> m_receiver; // on the main thread; what it was sent dies with it
};

// What a failed set-up tells below its description: the failure reason, the path at fault and,
// when the store refused the file, its reason and place, one to a line; then, when the refused file's
// folder holds files saved beside it, which they are and how to open one of them instead.
QString setupErrorDetails(const StoreError& error);
// The description and the details on one console line.
QString setupErrorLine(const StoreError& error);

// The program's settings remember each store file (as the user knows it) that has held a store, read at a
// start or saved there, so that a start finding none there can tell a share that is not mounted from a
// first start. Main thread; remembering writes the settings only the first time.
bool storeFileWasOpenedBefore(const QString& storeFile);
void rememberStoreFileOpened(const QString& storeFile);
// A store the user chose to start anew where one was opened before is not told as a store file missing.
void forgetStoreFileOpened(const QString& storeFile);
// What a start found of the folder of a store file opened before, where it asks before making anything:
// no folder, or one that holds nothing at all, as the mount point of a drive or share not mounted does.
enum class StoreFolderFound { Missing, Empty };
// Asks a start that found the folder of a store file opened before (storeFileWasOpenedBefore) missing or
// empty whether to start a new, empty store there or quit, before anything is made there: a folder made
// in the mount point of a drive or share not mounted keeps some from mounting, and a store started in an
// empty one is hidden once it mounts. One line on standard error first, then a warning with "Start a New
// Store" and "Quit", the default and the answer of a signal or of a start nobody is asked at (no
// prompts). True only where the user chose the new store.
bool startNewStoreInMissingFolder(const QString& storeFile, StoreFolderFound found);
// Tells a start that found no file where a store was opened before (storeFileWasOpenedBefore) that it
// opened a new, empty store, why the file may be missing and what to do: one line on standard error
// first, then an information alert with one OK.
void tellStoreFileMissing(const QString& storeFile);

// Tells a start that found files saved beside its store file (besideFiles, by this copy or another;
// none: nothing is said) which they are, what they hold, which store it opened (storeWasNew: there
// was no store file) and how to open one of them instead: one line on standard error first, then an
// information alert with one OK.
void tellFilesSavedBeside(const QString& storeFile, bool storeWasNew, const QStringList& besideFiles);

// Tells a start that found files a quit saved a whole store to, in a folder of its own, when it could not
// save the store file (ManagedObjectContext::filesRescued; none: nothing is said), one notice for each
// kind found, in this order: this store's, which they are, what they hold and how to open one of them
// instead; another store's of the same file name, naming that store's file, and that they never take this
// store's place; and those cut short, which hold no whole store. Each: one line on standard error first,
// then an information alert with one OK.
// Only files whose verdict is to be told are (RescuedFile::Verdict::Tell, and Offer for those not taken):
// files removed or left as the judge decided are not. Those of this store that its file holds the changes
// of (no longer needed, where they could not be removed), those whose store file was saved since they were
// written (never offered over it, and their changes may be in it), and those the user did not take at a
// start's question and saved over since (declined, each with its moment) are told as such. Files of changes
// the store file lacks (Newer) that were not restored are told as kept for the start's question; folders
// and files not this user's own, with their owners, first; damaged ones with what is wrong with them;
// copies of the store file a restore that never landed kept, last.
void tellFilesRescued(const QString& storeFile, const QList<RescuedFile>& rescuedFiles);

// The files to offer at a start, newest first: this store's files holding changes its file lacks
// (RescuedFile::Verdict::Offer); none where there is none.
QList<RescuedFile> rescuesToOffer(const QList<RescuedFile>& rescuedFiles);
// Asks whether to restore the changes `offered` holds (up to the moment it was written) into the store
// file: "Restore" or "Open Without Them" (the default, a signal's answer, and the answer where nobody can
// be asked: it changes nothing, and the file is offered again at the next start while nothing is saved).
// olderOffered: how many older files of changes the store lacks the start asks about next, in turn, where
// this one is not taken. From any thread; the question is asked on the window's. True for Restore.
bool askToRestore(const QString& storeFile, const RescuedFile& offered, qsizetype olderOffered = 0);
// Tells how a restore ended: the store saved with the recovered changes, the file it replaced kept
// beside it (keptFile; empty where there was no store file), the file restored from removed or, where
// it could not be, still there; or why it failed, the changes still in their file.
void tellRestored(const QString& storeFile, const QString& restoredFrom, const QString& keptFile, bool removed);
void tellRestoreFailed(const QString& restoredFrom, const StoreError& error);

// The metadata key that names the time zone the store's game dates are written in (an IANA name).
inline const QString kGameDateZoneKey = QStringLiteral("QuorvantellGameDateZone");

// Makes the store's game-date zone the process's: the zone its metadata names, or, for a store without
// one, the machine's zone, which the store then records at its next save.
void adoptStoreGameDateZone(ManagedObjectContext& context);

// The data model of the eight stored entities, from the program's resources.
std::shared_ptr<const ManagedObjectModel> loadQuorvantellModel();
