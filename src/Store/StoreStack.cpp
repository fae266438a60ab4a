#include "StoreStack.h"

#include "GameDate.h"
#include "HeldFolder.h"
#include "ResolvedPath.h"
#include "SystemCalls.h"
#include "UserDefaults.h"
#include "UserPrompts.h"
#include "XmlStore.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

static void initStoreResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString kGeneralReason =
    QStringLiteral("There was an error creating or loading the application's saved data.");

StoreError setupError(const QString& failureReason, const QString& path, const StoreError* underlying) {
    StoreError error;
    error.domain = QStringLiteral("YOUR_ERROR_DOMAIN");
    error.code = 9999;
    error.description = QStringLiteral("Failed to initialize the application's saved data");
    error.userInfo.insert(QStringLiteral("NSLocalizedDescription"), error.description);
    error.userInfo.insert(QStringLiteral("NSLocalizedFailureReason"), failureReason);
    error.userInfo.insert(QStringLiteral("path"), path);
    if (underlying != nullptr && underlying->isSet()) {
        error.userInfo.insert(QStringLiteral("NSUnderlyingError"),
                              underlying->domain + QStringLiteral(" ") + QString::number(underlying->code) +
                                  QStringLiteral(": ") + underlying->description);
        error.userInfo.insert(QStringLiteral("reason"), underlying->descriptionWithReason());
    }
    return error;
}

// What the user is told when a save found something else than this copy's file where it saves, found
// another copy holding the store's lock, or, quitting, could not have the folder's turn and so judged
// nothing there: another copy is named only where its save held the turn for the whole wait; a folder
// that could not be opened or locked is named with the system's reason.
UserQuestion writtenBesideQuestion(const SavedBeside& beside) {
    if (beside.missedBecause != TurnMissed::No) {
        const bool timedOut = beside.missedBecause == TurnMissed::TimedOut;
        // The file beside is in the very folder that refused.
        const QString held =
            timedOut ? QStringLiteral("Another copy of Quorvantell held the store's folder")
                     : QStringLiteral("The store's folder %1 could not be opened or locked for the save (%2)")
                           .arg(QFileInfo(shownPath(beside.besideFile)).path(), beside.turnMissed);
        return {held + QStringLiteral(", so this copy's changes were saved beside the store file as it quit."),
                QStringLiteral("%1 was left as it stands%2. This copy's whole store, with your changes, was "
                               "saved to %3.")
                    .arg(shownPath(beside.changedFile),
                         timedOut ? QStringLiteral(" (%1)").arg(beside.turnMissed) : QString(),
                         shownPath(beside.besideFile)),
                {QStringLiteral("OK")},
                QuestionIcon::Warning};
    }
    return {beside.because == BesideBecause::LockTaken
                ? QStringLiteral("Another copy of Quorvantell now holds this store (its lock file was "
                                 "removed or taken while this copy ran), so this copy's changes were saved "
                                 "beside its file.")
                : QStringLiteral("Another program, or another copy of Quorvantell, changed a file this copy "
                                 "saves to, so this copy's changes were saved beside it."),
            QStringLiteral("%1 was left as it stands. This copy's whole store, with your changes, was "
                           "saved to %2, and its later saves go there too.")
                .arg(shownPath(beside.changedFile), shownPath(beside.besideFile)),
            {QStringLiteral("OK")},
            QuestionIcon::Warning};
}

// The user hears of a save that went beside another's file wherever they are: the console line is
// all there is after a signal, when questions are answered unseen.
void tellWrittenBeside(const SavedBeside& beside) {
    const UserQuestion question = writtenBesideQuestion(beside);
    std::cerr << (question.message + QLatin1Char(' ') + question.informative).toStdString() << std::endl;
    askUser(question);
}

// The words every mention of the files saved beside a store file shares: how many were found, where,
// what they hold and how to open one of them instead.
QString besideFoundWords(qsizetype count) {
    return count == 1 ? QStringLiteral("Quorvantell found a file saved beside its store file.")
                      : QStringLiteral("Quorvantell found %1 files saved beside its store file.").arg(count);
}

QString folderWords(const QString& folder) {
    return QStringLiteral("In the folder %1:").arg(shownPath(folder));
}

QStringList namesOf(const QStringList& files) {
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    return names;
}

QString besideHoldsWords(bool one) {
    return QStringLiteral(
               "%1 the whole store as a copy of Quorvantell saved it when it could not save over the "
               "file it had read or last saved, which another program, or another copy of "
               "Quorvantell, had changed.")
        .arg(one ? QStringLiteral("It holds") : QStringLiteral("Each holds"));
}

// The steps, after firstStep (which ends this copy), that put one of those files in the store file's place
// while the store file is kept under another name.
QString openBesideInsteadWords(const QString& storeName, bool one, const QString& firstStep) {
    return QStringLiteral(
               "To open %1 instead and keep both: %2, move %3 aside (to a new name or another folder, "
               "never over another file), then rename %4 to %3")
        .arg(one ? QStringLiteral("that file") : QStringLiteral("one of them"), firstStep, storeName,
             one ? QStringLiteral("that file") : QStringLiteral("the file you want"));
}

// What is told of files found in one folder (saved beside a store file, or rescued): for an alert, the
// folder once and then each file by its name, one to a line (whole paths would wrap into each other), then
// paragraphs; and the same words on one console line.
struct BesideWords {
    QString alert;
    QString line;
};

BesideWords filesListing(const QString& folder, const QStringList& files, const QStringList& paragraphs) {
    const QStringList names = namesOf(files);
    const QString where = folderWords(folder);
    const QString blankLine = QStringLiteral("\n\n");
    return {where + QLatin1Char('\n') + names.join(QLatin1Char('\n')) + blankLine +
                paragraphs.join(blankLine),
            where + QLatin1Char(' ') + names.join(QStringLiteral(", ")) + QStringLiteral(". ") +
                paragraphs.join(QLatin1Char(' '))};
}

// What a start says of the files saved beside its store file, below the count it found.
BesideWords savedBesideNotice(const QString& storeFile, bool storeWasNew, const QStringList& besideFiles) {
    const bool one = besideFiles.size() == 1;
    const QString storeName = QFileInfo(storeFile).fileName();
    const QString opened =
        storeWasNew
            ? QStringLiteral("There was no %1 in that folder, so Quorvantell opened a new, empty store.")
            : QStringLiteral("Quorvantell opened %1, in that folder.");
    const QString holds =
        besideHoldsWords(one) +
        QStringLiteral(" %1 Changes saved only in %2 are not in it.")
            .arg(opened.arg(storeName), one ? QStringLiteral("that file") : QStringLiteral("those files"));
    const QString howTo =
        openBesideInsteadWords(storeName, one, QStringLiteral("quit Quorvantell")) +
        QStringLiteral(
            ". One store opens at a time, so changes kept only in %1 you do not open must be entered "
            "again.")
            .arg(one ? QStringLiteral("the file") : QStringLiteral("the files"));
    const QString until =
        QStringLiteral("This message comes at every start until %1 moved or removed from that folder.")
            .arg(one ? QStringLiteral("that file is") : QStringLiteral("those files are"));
    return filesListing(QFileInfo(storeFile).absolutePath(), besideFiles, {holds, howTo, until});
}

// What a refused start says of the files saved beside the store file it refused: one of them may hold
// the whole store that file no longer does (a save that went beside a file cut short since).
BesideWords refusalBesideWords(const QString& storeFile, const QStringList& besideFiles) {
    const bool one = besideFiles.size() == 1;
    const QString howTo =
        openBesideInsteadWords(QFileInfo(storeFile).fileName(), one,
                               QStringLiteral("close this message (Quorvantell then quits)")) +
        QStringLiteral(", and start Quorvantell again.");
    const BesideWords listing =
        filesListing(QFileInfo(storeFile).absolutePath(), besideFiles, {besideHoldsWords(one), howTo});
    const QString found = besideFoundWords(besideFiles.size());
    return {found + QLatin1Char('\n') + listing.alert, found + QLatin1Char(' ') + listing.line};
}

// The files saves put beside the store file, as its folder holds them now, as the user knows them.
QStringList filesSavedBesideIn(const QString& storeFile) {
    QStringList files = XmlStore::filesSavedBesideOf(storeFile);
    for (QString& file : files)
        file = shownPath(file);
    return files;
}

// What a start asks or tells: the console line (the message, then line) first, as it is all a user gets
// whom nobody asks, then the question itself.
int askAtStart(const UserQuestion& question, const QString& line) {
    std::cerr << (question.message + QLatin1Char(' ') + line).toStdString() << std::endl;
    return askUser(question);
}

// What a start tells once the store is open: a question of one button, as a save that goes beside asks:
// its OK changes nothing.
void tellAtStart(const QString& message, const QString& informative, const QString& line) {
    askAtStart({message, informative, {QStringLiteral("OK")}, QuestionIcon::Information}, line);
}

// Where a refusal's error keeps the files found saved beside the refused store file.
const QString kSavedBesideKey = QStringLiteral("savedBeside");

// The settings key that lists the store files (as the user knows them) that have held a store: read at a
// start, or saved there.
const QString kStoreFilesHeldKey = QStringLiteral("StoreFilesOpened");

QStringList storeFilesHeld() {
    return UserDefaults::object(kStoreFilesHeldKey).toStringList();
}

} // namespace

bool storeFileWasOpenedBefore(const QString& storeFile) {
    return storeFilesHeld().contains(shownPath(storeFile));
}

void rememberStoreFileOpened(const QString& storeFile) {
    QStringList held = storeFilesHeld();
    const QString shown = shownPath(storeFile);
    if (held.contains(shown))
        return; // the settings file is written only the first time
    held << shown;
    UserDefaults::setObject(kStoreFilesHeldKey, held);
}

void forgetStoreFileOpened(const QString& storeFile) {
    QStringList held = storeFilesHeld();
    if (held.removeAll(shownPath(storeFile)) > 0)
        UserDefaults::setObject(kStoreFilesHeldKey, held);
}

namespace {

// What the question of a start that found the folder of a store opened before missing or empty says
// below its message: why, what to do to open that store, and what a new store there does.
QStringList unmountedFolderParagraphs(const QString& storeFile, StoreFolderFound found) {
    if (found == StoreFolderFound::Missing)
        return {
            QStringLiteral("Quorvantell opened the store file %1 before, and its folder is gone now: %2, or "
                           "the file may have been moved or removed with its folder.")
                .arg(shownPath(storeFile), notMountedWords()),
            QStringLiteral(
                "To open your store: quit, mount the drive or share (or put the folder back), then start "
                "Quorvantell again. Nothing is made there before you choose, since a folder made where "
                "a drive or share mounts can keep it from mounting."),
            QStringLiteral(
                "To start a new, empty store there instead, choose Start a New Store: Quorvantell then "
                "makes the folder.")};
    // The folder is there: a store started in it, and its lock, are hidden once a share mounts over it.
    return {QStringLiteral("Quorvantell opened the store file %1 before, and its folder holds nothing now: a "
                           "drive or network share that is not mounted at that folder would explain it, or "
                           "the file may have been moved or removed.")
                .arg(shownPath(storeFile)),
            QStringLiteral(
                "To open your store: quit, mount the drive or share (or put the file back in that folder), "
                "then start Quorvantell again. Nothing is made there before you choose, since a store "
                "started in a folder where a drive or share mounts is hidden once it mounts."),
            QStringLiteral("To start a new, empty store there instead, choose Start a New Store.")};
}

} // namespace

bool startNewStoreInMissingFolder(const QString& storeFile, StoreFolderFound found) {
    const QString folder = shownPath(QFileInfo(storeFile).absolutePath());
    const QString message =
        QStringLiteral("The folder of the store Quorvantell opened before is %1: %2.")
            .arg(found == StoreFolderFound::Missing ? QStringLiteral("missing") : QStringLiteral("empty"),
                 folder);
    const QStringList paragraphs = unmountedFolderParagraphs(storeFile, found);
    // Quit, the last button, is the default and what a signal or a start without a display answers.
    const UserQuestion question{message,
                                paragraphs.join(QStringLiteral("\n\n")),
                                {QStringLiteral("Start a New Store"), QStringLiteral("Quit")}};
    return askAtStart(question, paragraphs.join(QLatin1Char(' '))) == 0;
}

void tellStoreFileMissing(const QString& storeFile) {
    const QString message = QStringLiteral(
        "Quorvantell found no store file where it opened one before, so it opened a new, empty store.");
    const QStringList paragraphs{
        QStringLiteral(
            "In the folder %1 there is no %2, though Quorvantell opened a store from there before.")
            .arg(shownPath(QFileInfo(storeFile).absolutePath()), QFileInfo(storeFile).fileName()),
        QStringLiteral("A drive or network share that is not mounted there would explain it, or the file may "
                       "have been moved or removed. What you enter now goes into the new, empty store, not "
                       "into the store you had."),
        QStringLiteral(
            "To open your store: quit Quorvantell without entering anything, mount the drive or share "
            "(or put the file back in that folder), then start Quorvantell again. To start anew "
            "there instead, go on: this message no longer comes once the new store is saved.")};
    tellAtStart(message, paragraphs.join(QStringLiteral("\n\n")), paragraphs.join(QLatin1Char(' ')));
}

void tellFilesSavedBeside(const QString& storeFile, bool storeWasNew, const QStringList& besideFiles) {
    if (besideFiles.isEmpty())
        return;
    const BesideWords notice = savedBesideNotice(storeFile, storeWasNew, besideFiles);
    tellAtStart(besideFoundWords(besideFiles.size()), notice.alert, notice.line);
}

namespace {

QStringList pathsOf(const QList<RescuedFile>& files) {
    QStringList paths;
    for (const RescuedFile& file : files)
        paths << file.path;
    return paths;
}

QList<RescuedFile> holding(const QList<RescuedFile>& files, RescuedFile::Holds holds) {
    QList<RescuedFile> found;
    std::copy_if(files.begin(), files.end(), std::back_inserter(found),
                 [&](const RescuedFile& file) { return file.holds == holds; });
    return found;
}

// Rescued files stand in up to three folders: each folder once, its files below it, then the paragraphs.
BesideWords rescuedListing(const QList<RescuedFile>& files, const QStringList& paragraphs) {
    std::vector<std::pair<QString, QList<RescuedFile>>> folders;
    for (const RescuedFile& file : files) {
        const QString folder = QFileInfo(file.path).absolutePath();
        if (folders.empty() || folders.back().first != folder)
            folders.emplace_back(folder, QList<RescuedFile>());
        folders.back().second << file;
    }
    BesideWords words;
    for (size_t i = 0; i < folders.size(); ++i) {
        const BesideWords part = filesListing(folders[i].first, pathsOf(folders[i].second),
                                              i + 1 == folders.size() ? paragraphs : QStringList());
        words.alert += part.alert;
        words.line += part.line;
    }
    return words;
}

// The words for one file, or for `count` of them (%1).
QString countedWords(qsizetype count, const QString& one, const QString& many) {
    return count == 1 ? one : many.arg(count);
}

QString untilMovedOutWords(bool one, const QString& orElse = {}) {
    return QStringLiteral("This message comes at every start until %1 moved out of that folder%2.")
        .arg(one ? QStringLiteral("that file is") : QStringLiteral("those files are"), orElse);
}

void tellRescued(const QString& message, const QList<RescuedFile>& files, const QStringList& paragraphs) {
    const BesideWords notice = rescuedListing(files, paragraphs);
    tellAtStart(message, notice.alert, notice.line);
}

// When a rescue was written, as the user reads a moment: to the second, as its changes are counted.
QString momentWords(const RescuedFile& file) {
    const QDateTime moment = file.moment.isValid() ? file.moment : QFileInfo(file.path).lastModified();
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::LongFormat) + QStringLiteral(", ") +
           moment.time().toString(QStringLiteral("HH:mm:ss"));
}

void tellThisStoresRescues(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    const QString storeName = QFileInfo(storeFile).fileName();
    const QString message = countedWords(
        files.size(),
        QStringLiteral(
            "Quorvantell found a file it saved its whole store to when it could not save the store file."),
        QStringLiteral(
            "Quorvantell found %1 files it saved its whole store to when it could not save the store "
            "file."));
    tellRescued(
        message, files,
        {QStringLiteral(
             "%1 the whole store, with the changes of a copy of Quorvantell that could not save them to "
             "the folder of %2. Quorvantell opened %2, which may not hold those changes.")
             .arg(one ? QStringLiteral("It holds") : QStringLiteral("Each holds"), shownPath(storeFile)),
         QStringLiteral(
             "To open %1 instead: quit Quorvantell, move %2 aside (to a new name or another folder, "
             "never over another file), then move %3 into the folder %4 and rename it to %2.")
             .arg(one ? QStringLiteral("that file") : QStringLiteral("one of them"), storeName,
                  one ? QStringLiteral("that file") : QStringLiteral("the file you want"),
                  shownPath(QFileInfo(storeFile).absolutePath())),
         untilMovedOutWords(one)});
}

// The store file was saved after they were written: their changes may be there, or may not, and they
// never take its place unasked.
void tellRescuesSavedOver(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    QStringList when;
    for (const RescuedFile& file : files)
        when << QStringLiteral("%1 was written on %2.").arg(QFileInfo(file.path).fileName(), momentWords(file));
    tellRescued(
        countedWords(files.size(),
                     QStringLiteral("Quorvantell found a file holding changes it could not save to the store "
                                    "file then; the store file was saved since."),
                     QStringLiteral("Quorvantell found %1 files holding changes it could not save to the store "
                                    "file then; the store file was saved since.")),
        files,
        {when.join(QLatin1Char(' ')),
         QStringLiteral("%1 the whole store as it stood then. %2 was saved after that (by another copy of "
                        "Quorvantell, on another machine, or by a save that landed late), so it may hold those "
                        "changes or newer ones: %3 not offered in its place. Keep %4 until you are sure %2 "
                        "holds what you need.")
             .arg(one ? QStringLiteral("It holds") : QStringLiteral("Each holds"), shownPath(storeFile),
                  one ? QStringLiteral("it is") : QStringLiteral("they are"),
                  one ? QStringLiteral("it") : QStringLiteral("them")),
         untilMovedOutWords(one, QStringLiteral(" or removed"))});
}

// Written beside the save that landed with those very changes: the store file holds them.
void tellRescuesNoLongerNeeded(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    tellRescued(countedWords(files.size(),
                             QStringLiteral("Quorvantell found a file holding changes the store file holds "
                                            "now: it is no longer needed."),
                             QStringLiteral("Quorvantell found %1 files holding changes the store file holds "
                                            "now: they are no longer needed.")),
                files,
                {QStringLiteral("%1 saved when Quorvantell could not be sure of saving to %2, whose save then "
                                "landed: %2 holds those changes. %3 may be removed.")
                     .arg(one ? QStringLiteral("It was") : QStringLiteral("Each was"), shownPath(storeFile),
                          one ? QStringLiteral("It") : QStringLiteral("They")),
                 untilMovedOutWords(one, QStringLiteral(" or removed"))});
}

// Each names the store it holds, never this one's place: stores of one file name share the folders.
void tellOtherStoresRescues(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    const QString message = countedWords(
        files.size(),
        QStringLiteral(
            "Quorvantell found a file it saved another store to when it could not save that store's "
            "file."),
        QStringLiteral(
            "Quorvantell found %1 files it saved other stores to when it could not save their store "
            "files."));
    QStringList whose;
    for (const RescuedFile& file : files)
        whose << (file.storeFile.isEmpty()
                      ? QStringLiteral(
                            "%1 holds the whole store of another store file of this name (its header "
                            "names another store).")
                            .arg(QFileInfo(file.path).fileName())
                      : QStringLiteral("%1 holds the whole store of %2.")
                            .arg(QFileInfo(file.path).fileName(), file.storeFile));
    tellRescued(
        message, files,
        {whose.join(QLatin1Char(' ')),
         (one ? QStringLiteral(
                    "It was saved by a copy of Quorvantell that quit when it could not save that "
                    "store's file. It is not the store Quorvantell opened, %1, and must never take its "
                    "place. Quorvantell tells how to open it when it opens that store.")
              : QStringLiteral(
                    "Each was saved by a copy of Quorvantell that quit when it could not save the "
                    "file of the store it holds. None of them is the store Quorvantell opened, %1, and "
                    "none may ever take its place. Quorvantell tells how to open one of them when it "
                    "opens that store."))
             .arg(shownPath(storeFile)),
         untilMovedOutWords(one)});
}

void tellCutRescues(const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    const QString message = countedWords(
        files.size(),
        QStringLiteral("Quorvantell found a file it began to save a whole store to when it could not "
                       "save the store file, cut short before it was whole."),
        QStringLiteral("Quorvantell found %1 files it began to save a whole store to when it could "
                       "not save the store file, each cut short before it was whole."));
    tellRescued(
        message, files,
        {one ? QStringLiteral("It is a rescue that was cut short and does not hold the whole store: no "
                              "store can be opened from it, and it must never take a store file's "
                              "place. The changes it was to hold may be missing from their store.")
             : QStringLiteral("Each is a rescue that was cut short and does not hold the whole store: "
                              "no store can be opened from them, and none may ever take a store "
                              "file's place. The changes they were to hold may be missing from their "
                              "stores."),
         untilMovedOutWords(one, QStringLiteral(" or removed"))});
}

// Each file by name with the moment its changes reach.
QString changesUpToWords(const QList<RescuedFile>& files) {
    QStringList what;
    for (const RescuedFile& file : files)
        what << QStringLiteral("%1 holds the whole store with changes up to %2.")
                    .arg(QFileInfo(file.path).fileName(), momentWords(file));
    return what.join(QLatin1Char(' '));
}

// Changes the store file lacks, kept for the start's question (Open Without Them chosen, or an older file
// than the one asked of): Restore is the way to them, not moving files by hand.
void tellChangesKept(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    tellRescued(
        countedWords(files.size(),
                     QStringLiteral("Quorvantell keeps a file with changes not saved to %1.").arg(shownPath(storeFile)),
                     QStringLiteral("Quorvantell keeps %1 files with changes not saved to ") + shownPath(storeFile) +
                         QLatin1Char('.')),
        files,
        {changesUpToWords(files),
         QStringLiteral("As long as nothing is saved to %1 (leaving a page saves), Quorvantell asks at each start "
                        "whether to restore %2. Once anything is saved, %3 can no longer be restored from that "
                        "question, and %4 named as declined, with %5 moment.")
             .arg(shownPath(storeFile), one ? QStringLiteral("them") : QStringLiteral("each of them, newest first"),
                  one ? QStringLiteral("they") : QStringLiteral("none of them"),
                  one ? QStringLiteral("the file is") : QStringLiteral("the files are"),
                  one ? QStringLiteral("its") : QStringLiteral("each one's"))});
}

// Not taken at a start's question, and the store file saved since without them: the changes are in no
// file but these, whatever the store file holds.
void tellDeclinedRescues(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    tellRescued(
        countedWords(files.size(),
                     QStringLiteral("Quorvantell found a file of changes you declined to restore; the store file was "
                                    "saved since without them."),
                     QStringLiteral("Quorvantell found %1 files of changes you declined to restore; the store file "
                                    "was saved since without them.")),
        files,
        {changesUpToWords(files),
         QStringLiteral("When Quorvantell asked at a start, %1 not restored (Open Without Them, or another file "
                        "restored instead), and %2 was saved after that: it does not hold those changes. To open "
                        "%3 instead: quit Quorvantell, move %4 aside (to a new name or another folder, never over "
                        "another file), then move %3 into the folder %5 and rename it to %4.")
             .arg(one ? QStringLiteral("it was") : QStringLiteral("they were"), shownPath(storeFile),
                  one ? QStringLiteral("that file") : QStringLiteral("the file you want"),
                  QFileInfo(storeFile).fileName(), shownPath(QFileInfo(storeFile).absolutePath())),
         untilMovedOutWords(one, QStringLiteral(" or removed"))});
}

// Never read, restored from, renamed or removed: another user of the machine may have put it there.
void tellNotUsersOwn(const QList<RescuedFile>& files) {
    QStringList which;
    for (const RescuedFile& file : files)
        which << QStringLiteral("%1 is %2, owned by %3.").arg(shownPath(file.path), file.reason, file.owner);
    const QString informative =
        which.join(QLatin1Char(' ')) +
        QStringLiteral(" Quorvantell keeps the whole store in those folders, so it reads, restores from, renames "
                       "and removes only folders and files of your own that no one else may write to: these are "
                       "left as they stand and never offered. If you made them, make them yours alone (files, not "
                       "links, writable only by you); otherwise another user of this machine may have made them, "
                       "and the machine's administrator can remove them. This message comes at every start while "
                       "they stand there.");
    tellAtStart(countedWords(files.size(),
                             QStringLiteral("Quorvantell found a folder or file for its store that is not yours."),
                             QStringLiteral("Quorvantell found %1 folders or files for its store that are not yours.")),
                informative, informative);
}

// A file under a whole store's name that no store can be read from: never offered, left where it is.
void tellDamagedRescues(const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    QStringList why;
    for (const RescuedFile& file : files)
        why << QStringLiteral("%1: %2.").arg(QFileInfo(file.path).fileName(), file.reason);
    tellRescued(
        countedWords(files.size(),
                     QStringLiteral("Quorvantell found a file of unsaved changes that is damaged."),
                     QStringLiteral("Quorvantell found %1 files of unsaved changes that are damaged.")),
        files,
        {why.join(QLatin1Char(' ')),
         QStringLiteral("No store can be opened from %1, so %2 not offered and %3 left as %4 %5.")
             .arg(one ? QStringLiteral("it") : QStringLiteral("them"), one ? QStringLiteral("it is") : QStringLiteral("they are"),
                  one ? QStringLiteral("is") : QStringLiteral("are"), one ? QStringLiteral("it") : QStringLiteral("they"),
                  one ? QStringLiteral("is") : QStringLiteral("are")),
         untilMovedOutWords(one, QStringLiteral(" or removed"))});
}

// What a restore kept of the store file before a save that never landed: the store file holds as much.
void tellRestoreCopies(const QString& storeFile, const QList<RescuedFile>& files) {
    const bool one = files.size() == 1;
    tellRescued(
        countedWords(files.size(),
                     QStringLiteral("Quorvantell found a copy of the store file it kept before a restore that "
                                    "did not finish."),
                     QStringLiteral("Quorvantell found %1 copies of the store file it kept before restores that "
                                    "did not finish.")),
        files,
        {QStringLiteral("Quorvantell keeps the store file beside it before it restores changes into it. That "
                        "restore ended before its save landed, so %1 is still as it was, and holds everything %2: "
                        "%3 not needed. %4 not byte for byte the same as %1 (the restore may have ended while it "
                        "copied), so Quorvantell left %5 for you to remove.")
             .arg(shownPath(storeFile), one ? QStringLiteral("the copy holds") : QStringLiteral("the copies hold"),
                  one ? QStringLiteral("it is") : QStringLiteral("they are"),
                  one ? QStringLiteral("It is") : QStringLiteral("They are"),
                  one ? QStringLiteral("it") : QStringLiteral("them")),
         untilMovedOutWords(one, QStringLiteral(" or removed"))});
}

} // namespace

void tellFilesRescued(const QString& storeFile, const QList<RescuedFile>& judgedFiles) {
    // Removed or left as the judge decided: not told.
    QList<RescuedFile> rescuedFiles;
    std::copy_if(judgedFiles.begin(), judgedFiles.end(), std::back_inserter(rescuedFiles), [](const RescuedFile& file) {
        return file.verdict == RescuedFile::Verdict::Tell || file.verdict == RescuedFile::Verdict::Offer;
    });
    // What is not this user's comes first: a folder taken by another user is told at once.
    if (const QList<RescuedFile> others = holding(rescuedFiles, RescuedFile::Holds::NotUsersOwn); !others.isEmpty())
        tellNotUsersOwn(others);
    // A file of changes the store lacks that was not taken (an older one, or the user chose to open
    // without it) stays for the start's question.
    if (const QList<RescuedFile> kept = holding(rescuedFiles, RescuedFile::Holds::Newer); !kept.isEmpty())
        tellChangesKept(storeFile, kept);
    if (const QList<RescuedFile> own = holding(rescuedFiles, RescuedFile::Holds::ThisStore); !own.isEmpty())
        tellThisStoresRescues(storeFile, own);
    if (const QList<RescuedFile> since = holding(rescuedFiles, RescuedFile::Holds::SavedSince); !since.isEmpty())
        tellRescuesSavedOver(storeFile, since);
    if (const QList<RescuedFile> declined = holding(rescuedFiles, RescuedFile::Holds::Declined); !declined.isEmpty())
        tellDeclinedRescues(storeFile, declined);
    if (const QList<RescuedFile> held = holding(rescuedFiles, RescuedFile::Holds::AlreadyHeld); !held.isEmpty())
        tellRescuesNoLongerNeeded(storeFile, held);
    if (const QList<RescuedFile> others = holding(rescuedFiles, RescuedFile::Holds::AnotherStore);
        !others.isEmpty())
        tellOtherStoresRescues(storeFile, others);
    if (const QList<RescuedFile> cut = holding(rescuedFiles, RescuedFile::Holds::CutShort); !cut.isEmpty())
        tellCutRescues(cut);
    if (const QList<RescuedFile> damaged = holding(rescuedFiles, RescuedFile::Holds::Damaged); !damaged.isEmpty())
        tellDamagedRescues(damaged);
    if (const QList<RescuedFile> copies = holding(rescuedFiles, RescuedFile::Holds::RestoreCopy); !copies.isEmpty())
        tellRestoreCopies(storeFile, copies);
}

QList<RescuedFile> rescuesToOffer(const QList<RescuedFile>& rescuedFiles) {
    QList<RescuedFile> offered;
    std::copy_if(rescuedFiles.begin(), rescuedFiles.end(), std::back_inserter(offered),
                 [](const RescuedFile& file) { return file.verdict == RescuedFile::Verdict::Offer; });
    std::stable_sort(offered.begin(), offered.end(),
                     [](const RescuedFile& a, const RescuedFile& b) { return a.moment > b.moment; });
    return offered;
}

bool askToRestore(const QString& storeFile, const RescuedFile& offered, qsizetype olderOffered) {
    const QString shownStore = shownPath(storeFile);
    const QString moment = momentWords(offered);
    QString informative =
        QStringLiteral("They are kept in %1. Changes made after %2 are not in it.\n\nRestore opens the store with "
                       "them and saves it to %3; the file it replaces is kept beside it under a name of its own. "
                       "Open Without Them opens %3 as it is and leaves %1 where it is: as long as nothing is saved "
                       "to %3 (leaving a page saves), Quorvantell asks again at the next start. Once anything is "
                       "saved, these changes can no longer be restored from this question.")
            .arg(shownPath(offered.path), moment, shownStore);
    if (olderOffered > 0)
        informative += QStringLiteral("\n\n") +
                       countedWords(olderOffered,
                                    QStringLiteral("Quorvantell also keeps an older file with changes not saved to %1, "
                                                   "which it asks about next if you open without these.")
                                        .arg(shownStore),
                                    QStringLiteral("Quorvantell also keeps %1 older files with changes not saved to ") +
                                        shownStore +
                                        QStringLiteral(", which it asks about in turn, newest first, if you open "
                                                       "without these."));
    const UserQuestion question{
        QStringLiteral("Quorvantell ended with changes up to %1 not saved to %2.").arg(moment, shownStore),
        informative,
        {QStringLiteral("Restore"), QStringLiteral("Open Without Them")},
        QuestionIcon::Warning};
    std::cerr << (question.message + QLatin1Char(' ') +
                  QString(question.informative).replace(QStringLiteral("\n\n"), QStringLiteral(" ")))
                     .toStdString()
              << std::endl;
    return askUserFromAnyThread(question) == 0;
}

void tellRestored(const QString& storeFile, const QString& restoredFrom, const QString& keptFile, bool removed) {
    QString informative =
        removed ? QStringLiteral("The changes kept in %1 are in %2 now; that file was removed.")
                      .arg(shownPath(restoredFrom), shownPath(storeFile))
                : QStringLiteral("The changes kept in %1 are in %2 now; that file could not be removed and is "
                                 "still there, no longer needed.")
                      .arg(shownPath(restoredFrom), shownPath(storeFile));
    if (!keptFile.isEmpty())
        informative += QStringLiteral(" The store file as it stood before is kept beside it as %1.").arg(shownPath(keptFile));
    tellAtStart(QStringLiteral("Quorvantell restored your changes."), informative, informative);
}

void tellRestoreFailed(const QString& restoredFrom, const StoreError& error) {
    const QString informative =
        QStringLiteral("%1 %2 They are still kept in %3, which Quorvantell offers again at the next start.")
            .arg(error.description, error.reasonText(), shownPath(restoredFrom));
    askAtStart({QStringLiteral("Quorvantell could not restore your changes."), informative, {QStringLiteral("OK")},
                QuestionIcon::Warning},
               informative);
}

void adoptStoreGameDateZone(ManagedObjectContext& context) {
    if (const std::optional<QString> id = context.metadataString(kGameDateZoneKey)) {
        const QTimeZone zone(id->toUtf8());
        if (zone.isValid()) {
            setGameDateZone(zone);
            return;
        }
        // A zone this machine does not know: its own zone stands in, and the key stays as written for
        // the machines that know it.
        followMachineGameDateZone();
        return;
    }
    const QTimeZone machine = QTimeZone::systemTimeZone();
    // Only a name that names the same zone again is recorded; otherwise the store keeps following
    // whichever machine opens it, as it did before.
    if (!machine.isValid() || !QTimeZone(machine.id()).isValid()) {
        followMachineGameDateZone();
        return;
    }
    setGameDateZone(machine);
    context.setMetadataString(kGameDateZoneKey, QString::fromUtf8(machine.id()));
}

std::shared_ptr<const ManagedObjectModel> loadQuorvantellModel() {
    initStoreResources();
    static std::shared_ptr<const ManagedObjectModel> model = [] {
        auto loaded = ManagedObjectModel::fromFile(QStringLiteral(":/Quorvantell.model.json"));
        // The model is part of the program itself: without it nothing can run.
        if (!loaded)
            qFatal("The data model resource is missing");
        return std::make_shared<const ManagedObjectModel>(std::move(*loaded));
    }();
    return model;
}

StoreStack::StoreStack() = default;

StoreStack::~StoreStack() {
    abandonOpen();
}

QString StoreStack::storeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Wembrit-Software.Quorvantell");
}

std::shared_ptr<const ManagedObjectModel> StoreStack::managedObjectModel() {
    if (!m_model)
        m_model = loadQuorvantellModel();
    return m_model;
}

// What the worker hands over: read there, looked at on the main thread only after the join.
struct StoreStack::BackgroundOpen {
    PrepareOnWorker prepare;
    Opened opened;
    StoreLockChecker lockChecker;
    std::unique_ptr<ManagedObjectContext> context;
    StoreError error;
    // Where the worker sends the hand-over; null once the open is abandoned, and then the worker
    // sends nothing and drops what it read itself.
    std::mutex handOver;
    QObject* receiver = nullptr;
    std::atomic<bool> ended{false};
};

void StoreStack::setStoreFile(const QString& file) {
    m_locatedFile = file;
}

void StoreStack::setLockChecker(StoreLockChecker checker) {
    m_lockChecker = std::move(checker);
    if (m_context)
        m_context->setLockChecker(m_lockChecker);
}

QString StoreStack::storeFile() const {
    return fileToRead().file;
}

StoreStack::FileToRead StoreStack::fileToRead() const {
    if (!m_locatedFile.isEmpty())
        return {m_locatedFile, StorePathKind::Located};
    return {storeFolder() + QLatin1Char('/') + storeFileName(), StorePathKind::AsGiven};
}

std::unique_ptr<ManagedObjectContext> StoreStack::readStore(const FileToRead& store,
                                                            std::shared_ptr<const ManagedObjectModel> model,
                                                            const StoreLockChecker& lockChecker,
                                                            StoreError* error) {
    QString failureReason = kGeneralReason;
    bool failed = false;
    StoreError underlying;

    const QString folder = QFileInfo(store.file).absolutePath();
    const QString shownFolder = shownPath(folder);
    const QFileInfo info(folder);
    // The folder of a located file was there, or made where the user agreed (StoreLocation), before the
    // lock: one missing now went from under the program, as a share that went away does, and making it
    // again would put a new store where the user's was.
    if (!info.exists() && store.kind == StorePathKind::Located) {
        *error = setupError(folderGoneReason(shownFolder), shownFolder, nullptr);
        return nullptr;
    }
    // A folder that a link leads to is never made: the store refuses the way to it, naming the link.
    if (!info.exists() && !resolvePath(folder).failedThroughLink()) {
        if (!QDir().mkpath(folder)) {
            underlying.domain = QStringLiteral("NSCocoaErrorDomain");
            underlying.code = 260;
            underlying.description =
                QStringLiteral("The folder ") + shownFolder + QStringLiteral(" could not be created.");
            *error = setupError(failureReason, shownFolder, &underlying);
            return nullptr;
        }
    } else if (info.exists() && !info.isDir()) {
        failureReason = expectedFolderReason(shownFolder);
        failed = true;
    }

    std::unique_ptr<ManagedObjectContext> context;
    if (!failed) {
        context = ManagedObjectContext::open(std::move(model), store.file, &underlying, store.kind);
        failed = context == nullptr;
    }
    if (failed) {
        *error = setupError(failureReason, underlying.isSet() ? shownPath(store.file) : shownFolder,
                            underlying.isSet() ? &underlying : nullptr);
        // Listed here, off the main thread: a file saved beside may hold the whole store this one does not.
        if (underlying.isSet())
            if (const QStringList beside = filesSavedBesideIn(store.file); !beside.isEmpty())
                error->userInfo.insert(kSavedBesideKey, beside);
        return nullptr;
    }
    context->setWrittenBesideHandler(tellWrittenBeside);
    makeMachineRescueFolder();
    context->setRescueFolder(rescueFoldersFor(store.file), storeFileName());
    // Before anything can save, the launch's work on the worker included.
    context->setLockChecker(lockChecker);
    return context;
}

namespace {

// The place, as the system reaches it, is the folder or inside it.
bool liesIn(const QByteArray& place, const QByteArray& folder) {
    return place == folder || place.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// The user's state home, as the XDG variable names it, else where it is by default.
QString stateHome() {
    const QString named = qEnvironmentVariable("XDG_STATE_HOME");
    return QDir::isAbsolutePath(named) ? named : QDir::homePath() + QStringLiteral("/.local/state");
}

} // namespace

namespace {

// /var/tmp, unless QUORVANTELL_MACHINE_RESCUE_BASE names another absolute folder: the process tests
// give the program they start a machine folder of their own with it, so that none reads or leaves a
// file in the user's real one. A relative or empty name counts as none.
QString& machineRescueBase() {
    static QString base = [] {
        const QString named = qEnvironmentVariable("QUORVANTELL_MACHINE_RESCUE_BASE");
        return QDir::isAbsolutePath(named) ? QDir::cleanPath(named) : QStringLiteral("/var/tmp");
    }();
    return base;
}

// The nearest existing folder on the way to a place, held: what tells the file system the place is on.
// Not held where nothing on the way can be opened.
HeldFolder nearestFolder(QString place) {
    for (;;) {
        if (HeldFolder held(QFile::encodeName(place)); held.isHeld())
            return held;
        const QString up = QFileInfo(place).absolutePath();
        if (up == place)
            return {};
        place = up;
    }
}

// Whether a place is on a local disk (statfs, through the system-call table); not where nothing on the
// way can be opened.
bool onLocalDisk(const QString& place) {
    const HeldFolder held = nearestFolder(place);
    return held.isHeld() && isOnLocalDisk(held.fd());
}

// The file system a place is on; none where nothing on the way can be looked at.
std::optional<dev_t> deviceOf(const QString& place) {
    const HeldFolder held = nearestFolder(place);
    struct stat status {};
    if (!held.isHeld() || systemCalls().fstat(held.fd(), &status) != 0)
        return std::nullopt;
    return status.st_dev;
}

} // namespace

void StoreStack::makeMachineRescueFolder() {
    // Made this user's alone at every start, so that a name another user took first is told at once
    // (findRescuedFiles) rather than found when a quit needs it.
    const QString folder = machineRescueBase() + QStringLiteral("/Wembrit-Software.Quorvantell-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

void StoreStack::setMachineRescueBase(const QString& folder) {
    machineRescueBase() = folder;
}

QStringList StoreStack::rescueFoldersFor(const QString& storeFile) {
    const QByteArray storeFolders[] = {resolvePath(QFileInfo(storeFile).absolutePath()).bytes,
                                       resolvePath(storeFolder()).bytes};
    // Last, one on the machine's own disk outside the home, this user's alone, as an editor's swap
    // files fall back to /var/tmp: a home on a share that stopped answering keeps nothing.
    const QString candidates[] = {stateHome() + QStringLiteral("/Wembrit-Software.Quorvantell/rescued"),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                      QStringLiteral("/Wembrit-Software.Quorvantell-rescued"),
                                  QDir::homePath() + QStringLiteral("/Wembrit-Software.Quorvantell-rescued"),
                                  machineRescueBase() +
                                      QStringLiteral("/Wembrit-Software.Quorvantell-%1").arg(::geteuid())};
    QStringList folders;
    QList<QByteArray> places;
    for (const QString& candidate : candidates) {
        const QByteArray place = resolvePath(candidate).bytes;
        if (!places.contains(place) &&
            std::none_of(std::begin(storeFolders), std::end(storeFolders),
                         [&](const QByteArray& folder) { return liesIn(place, folder); })) {
            places << place;
            folders << candidate;
        }
    }
    // Those on a local disk come first: a home on a share that stops answering holds the writer's calls
    // for as long as it is silent. Among each kind, those on another file system than the store's come
    // first: the share that holds the store may be the one that went silent.
    const std::optional<dev_t> storeDevice = deviceOf(QFileInfo(storeFile).absolutePath());
    QList<std::pair<int, QString>> ranked;
    for (const QString& folder : std::as_const(folders))
        ranked.append({(onLocalDisk(folder) ? 0 : 2) + (!storeDevice || deviceOf(folder) != storeDevice ? 0 : 1),
                       folder});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    folders.clear();
    for (const auto& [rank, folder] : std::as_const(ranked))
        folders << folder;
    return folders;
}

QString StoreStack::folderGoneReason(const QString& folder) {
    return QStringLiteral("The folder %1 of the store is no longer there: %2.")
        .arg(folder, notMountedWords());
}

QString StoreStack::expectedFolderReason(const QString& folder) {
    return QStringLiteral("Expected a folder to store application data, found a file ") + folder +
           QStringLiteral(".");
}

std::unique_ptr<ManagedObjectContext> StoreStack::buildContext(StoreError* error) {
    std::unique_ptr<ManagedObjectContext> context =
        readStore(fileToRead(), managedObjectModel(), m_lockChecker, error);
    if (context)
        adoptStoreGameDateZone(*context);
    return context;
}

void StoreStack::reportSetupFailureAndLeave(const StoreError& error) {
    // The console line comes first: it stays when the alert is never answered.
    std::cerr << setupErrorLine(error).toStdString() << std::endl;
    reportError(error.description, setupErrorDetails(error));
    // Nothing may be written after a failed set-up: leave at once, without the quit decision.
    leave(1);
}

void StoreStack::leave(int status) {
    if (m_beforeLeaving)
        m_beforeLeaving();
    std::fflush(nullptr);
    std::_Exit(status);
}

ManagedObjectContext* StoreStack::managedObjectContext() {
    if (m_context)
        return m_context.get();
    if (m_opening) {
        Q_ASSERT_X(false, "StoreStack::managedObjectContext", "the store was asked for while it still opens");
        return nullptr;
    }
    StoreError error;
    m_context = buildContext(&error);
    if (!m_context)
        reportSetupFailureAndLeave(error);
    return m_context.get();
}

void StoreStack::openInBackground(PrepareOnWorker prepare, Opened opened) {
    if (m_context || m_opening)
        return;
    m_opening = true;
    m_receiver = std::make_unique<QObject>();
    auto work = std::make_shared<BackgroundOpen>();
    work->prepare = std::move(prepare);
    work->opened = std::move(opened);
    work->lockChecker = m_lockChecker;
    work->receiver = m_receiver.get();
    m_background = work;
    // The model loads from the program's resources: on this thread, before the worker starts.
    std::shared_ptr<const ManagedObjectModel> model = managedObjectModel();
    m_worker = std::thread([this, work, model, store = fileToRead(), gate = m_openGate] {
        if (gate)
            gate();
        work->context = readStore(store, model, work->lockChecker, &work->error);
        if (work->context && work->prepare)
            work->prepare(*work->context);
        bool sent = false;
        {
            const std::lock_guard lock(work->handOver);
            if (work->receiver != nullptr)
                sent = QMetaObject::invokeMethod(
                    work->receiver, [this] { finishBackgroundOpen(); }, Qt::QueuedConnection);
        }
        if (!sent)
            work->context.reset();
        work->ended = true;
    });
}

void StoreStack::finishBackgroundOpen() {
    // The worker's last act was to send this: the join is at once, and makes what it wrote ours.
    if (m_worker.joinable())
        m_worker.join();
    const std::shared_ptr<BackgroundOpen> work = std::move(m_background);
    m_opening = false;
    if (!work)
        return;
    if (!work->context)
        reportSetupFailureAndLeave(work->error);
    m_context = std::move(work->context);
    adoptStoreGameDateZone(*m_context);
    if (work->opened)
        work->opened();
}

void StoreStack::abandonOpen() {
    if (const std::shared_ptr<BackgroundOpen> work = std::exchange(m_background, nullptr)) {
        {
            const std::lock_guard lock(work->handOver);
            work->receiver = nullptr;
        }
        m_abandoned = work;
    }
    // A hand-over already sent goes with its receiver; what was read goes unseen. The stack stays
    // unopened for good: nothing may read the file on this thread now.
    m_receiver.reset();
    if (!m_worker.joinable())
        return;
    if (leftAReaderBehind())
        m_worker.detach(); // it holds what it uses; the process's end ends it
    else
        m_worker.join(); // at once: it has ended
}

bool StoreStack::leftAReaderBehind() const {
    return m_abandoned && !m_abandoned->ended;
}

namespace {

// The failure reason, the path at fault and the store's own reason, one to a line.
QStringList setupErrorLines(const StoreError& error) {
    QStringList lines{error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString(),
                      error.filePath()};
    const QString reason = error.reasonText();
    if (!reason.isEmpty())
        lines << reason;
    return lines;
}

// What the refusal says of the files found saved beside the refused store file; nothing without any.
std::optional<BesideWords> refusedStoresBesideWords(const StoreError& error) {
    const QStringList beside = error.userInfo.value(kSavedBesideKey).toStringList();
    if (beside.isEmpty())
        return std::nullopt;
    return refusalBesideWords(error.filePath(), beside);
}

} // namespace

QString setupErrorDetails(const StoreError& error) {
    QString details = setupErrorLines(error).join(QLatin1Char('\n'));
    if (const std::optional<BesideWords> beside = refusedStoresBesideWords(error))
        details += QStringLiteral("\n\n") + beside->alert;
    return details;
}

QString setupErrorLine(const StoreError& error) {
    QString line = error.description + QStringLiteral(": ") +
                   setupErrorLines(error).join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (const std::optional<BesideWords> beside = refusedStoresBesideWords(error))
        line += QLatin1Char(' ') + beside->line;
    return line;
}
