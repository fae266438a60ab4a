#include "StoreStack.h"

#include "GameDate.h"
#include "ResolvedPath.h"
#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <utility>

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

// What the user is told when a save found something else than this copy's file where it saves.
UserQuestion writtenBesideQuestion(const QString& changedFile, const QString& besideFile) {
    return {QStringLiteral("Another program, or another copy of Quorvantell, changed a file this copy "
                           "saves to, so this copy's changes were saved beside it."),
            QStringLiteral("%1 was left as it stands. This copy's whole store, with your changes, was "
                           "saved to %2, and its later saves go there too.")
                .arg(shownPath(changedFile), shownPath(besideFile)),
            {QStringLiteral("OK")},
            QuestionIcon::Warning};
}

// The user hears of a save that went beside another's file wherever they are: the console line is
// all there is after a signal, when questions are answered unseen.
void tellWrittenBeside(const QString& changedFile, const QString& besideFile) {
    const UserQuestion question = writtenBesideQuestion(changedFile, besideFile);
    std::cerr << (question.message + QLatin1Char(' ') + question.informative).toStdString() << std::endl;
    askUser(question);
}

// What a start says of the files saved beside its store file: an alert that names their folder once
// and then each file by its name, one to a line (whole paths would wrap into each other), and the
// same words on one console line.
struct SavedBesideNotice {
    UserQuestion question;
    QString line;
};

SavedBesideNotice savedBesideNotice(const QString& storeFile, bool storeWasNew,
                                    const QStringList& besideFiles) {
    const bool one = besideFiles.size() == 1;
    QStringList names;
    for (const QString& file : besideFiles)
        names << QFileInfo(file).fileName();
    const QString storeName = QFileInfo(storeFile).fileName();
    const QString found =
        one ? QStringLiteral("Quorvantell found a file saved beside its store file.")
            : QStringLiteral("Quorvantell found %1 files saved beside its store file.").arg(names.size());
    const QString where =
        QStringLiteral("In the folder %1:").arg(shownPath(QFileInfo(storeFile).absolutePath()));
    const QString opened =
        storeWasNew
            ? QStringLiteral("There was no %1 in that folder, so Quorvantell opened a new, empty store.")
            : QStringLiteral("Quorvantell opened %1, in that folder.");
    const QString holds =
        QStringLiteral(
            "%1 the whole store as a copy of Quorvantell saved it when it could not save over the file "
            "it had read or last saved, which another program, or another copy of Quorvantell, had "
            "changed. %2 Changes saved only in %3 are not in it.")
            .arg(one ? QStringLiteral("It holds") : QStringLiteral("Each holds"), opened.arg(storeName),
                 one ? QStringLiteral("that file") : QStringLiteral("those files"));
    const QString howTo =
        QStringLiteral("To open %1 instead and keep both: quit Quorvantell, move %2 aside (to a new name or "
                       "another folder, never over another file), then rename %3 to %2. One store opens at a "
                       "time, so changes kept only in %4 you do not open must be entered again.")
            .arg(one ? QStringLiteral("that file") : QStringLiteral("one of them"), storeName,
                 one ? QStringLiteral("that file") : QStringLiteral("the file you want"),
                 one ? QStringLiteral("the file") : QStringLiteral("the files"));
    const QString until =
        QStringLiteral("This message comes at every start until %1 moved or removed from that folder.")
            .arg(one ? QStringLiteral("that file is") : QStringLiteral("those files are"));
    const QString paragraphs = QStringLiteral("\n\n");
    return {{found,
             where + QLatin1Char('\n') + names.join(QLatin1Char('\n')) + paragraphs + holds + paragraphs +
                 howTo + paragraphs + until,
             {QStringLiteral("OK")},
             QuestionIcon::Information},
            found + QLatin1Char(' ') + where + QLatin1Char(' ') + names.join(QStringLiteral(", ")) +
                QStringLiteral(". ") + holds + QLatin1Char(' ') + howTo + QLatin1Char(' ') + until};
}

} // namespace

void tellFilesSavedBeside(const QString& storeFile, bool storeWasNew, const QStringList& besideFiles) {
    if (besideFiles.isEmpty())
        return;
    const SavedBesideNotice notice = savedBesideNotice(storeFile, storeWasNew, besideFiles);
    // The console line comes first: it is all a user gets whom nobody asks.
    std::cerr << notice.line.toStdString() << std::endl;
    // A question of one button, as a save that goes beside asks: its OK changes nothing.
    askUser(notice.question);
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
                                                            StoreError* error) {
    QString failureReason = kGeneralReason;
    bool failed = false;
    StoreError underlying;

    const QString folder = QFileInfo(store.file).absolutePath();
    const QString shownFolder = shownPath(folder);
    const QFileInfo info(folder);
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
        return nullptr;
    }
    context->setWrittenBesideHandler(tellWrittenBeside);
    return context;
}

QString StoreStack::expectedFolderReason(const QString& folder) {
    return QStringLiteral("Expected a folder to store application data, found a file ") + folder +
           QStringLiteral(".");
}

std::unique_ptr<ManagedObjectContext> StoreStack::buildContext(StoreError* error) {
    std::unique_ptr<ManagedObjectContext> context = readStore(fileToRead(), managedObjectModel(), error);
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
    work->receiver = m_receiver.get();
    m_background = work;
    // The model loads from the program's resources: on this thread, before the worker starts.
    std::shared_ptr<const ManagedObjectModel> model = managedObjectModel();
    m_worker = std::thread([this, work, model, store = fileToRead(), gate = m_openGate] {
        if (gate)
            gate();
        work->context = readStore(store, model, &work->error);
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

QString setupErrorDetails(const StoreError& error) {
    QStringList lines{error.userInfo.value(QStringLiteral("NSLocalizedFailureReason")).toString(),
                      error.filePath()};
    const QString reason = error.reasonText();
    if (!reason.isEmpty())
        lines << reason;
    return lines.join(QLatin1Char('\n'));
}

QString setupErrorLine(const StoreError& error) {
    return error.description + QStringLiteral(": ") +
           setupErrorDetails(error).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
