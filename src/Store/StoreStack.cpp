#include "StoreStack.h"

#include "GameDate.h"
#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QStandardPaths>
#include <cstdlib>
#include <iostream>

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

} // namespace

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
};

std::unique_ptr<ManagedObjectContext> StoreStack::readStore(const QString& folder,
                                                            std::shared_ptr<const ManagedObjectModel> model,
                                                            StoreError* error) {
    QString failureReason = kGeneralReason;
    bool failed = false;
    StoreError underlying;

    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(folder)) {
            underlying.domain = QStringLiteral("NSCocoaErrorDomain");
            underlying.code = 260;
            underlying.description =
                QStringLiteral("The folder ") + folder + QStringLiteral(" could not be created.");
            *error = setupError(failureReason, folder, &underlying);
            return nullptr;
        }
    } else if (!info.isDir()) {
        failureReason = QStringLiteral("Expected a folder to store application data, found a file ") +
                        folder + QStringLiteral(".");
        failed = true;
    }

    const QString storeFile = folder + QStringLiteral("/") + storeFileName();
    std::unique_ptr<ManagedObjectContext> context;
    if (!failed) {
        context = ManagedObjectContext::open(std::move(model), storeFile, &underlying);
        failed = context == nullptr;
    }
    if (failed) {
        *error = setupError(failureReason, underlying.isSet() ? storeFile : folder,
                            underlying.isSet() ? &underlying : nullptr);
        return nullptr;
    }
    return context;
}

std::unique_ptr<ManagedObjectContext> StoreStack::buildContext(StoreError* error) {
    std::unique_ptr<ManagedObjectContext> context =
        readStore(applicationDocumentsDirectory(), managedObjectModel(), error);
    if (context)
        adoptStoreGameDateZone(*context);
    return context;
}

void StoreStack::reportSetupFailureAndExit(const StoreError& error) {
    // The console line comes first: it stays when the alert is never answered.
    std::cerr << setupErrorLine(error).toStdString() << std::endl;
    reportError(error.description, setupErrorDetails(error));
    // Nothing may be written after a failed set-up: leave at once, without the quit decision.
    std::_Exit(1);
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
        reportSetupFailureAndExit(error);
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
    m_background = work;
    // The model loads from the program's resources: on this thread, before the worker starts.
    std::shared_ptr<const ManagedObjectModel> model = managedObjectModel();
    QObject* receiver = m_receiver.get();
    m_worker = std::thread(
        [this, work, model, receiver, folder = applicationDocumentsDirectory(), gate = m_openGate] {
            if (gate)
                gate();
            work->context = readStore(folder, model, &work->error);
            if (work->context && work->prepare)
                work->prepare(*work->context);
            QMetaObject::invokeMethod(
                receiver, [this] { finishBackgroundOpen(); }, Qt::QueuedConnection);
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
        reportSetupFailureAndExit(work->error);
    m_context = std::move(work->context);
    adoptStoreGameDateZone(*m_context);
    if (work->opened)
        work->opened();
}

void StoreStack::abandonOpen() {
    if (m_worker.joinable())
        m_worker.join();
    // The queued hand-over goes with its receiver; what was read goes unseen. The stack stays
    // unopened for good: nothing may read the file on this thread now.
    m_receiver.reset();
    m_background.reset();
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
