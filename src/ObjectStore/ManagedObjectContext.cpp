#include "ManagedObjectContext.h"

#include "BoundPredicate.h"
#include "ContextSnapshot.h"
#include "EntityTable.h"
#include "ManagedObjectAccess.h"
#include "MetadataDict.h"
#include "ParallelWork.h"
#include "RecoveryWriter.h"
#include "RescueNames.h"
#include "RowSorter.h"
#include "SaveQueue.h"
#include "TableSnapshot.h"
#include "XmlStore.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <deque>

namespace {

// The rows a save wrote as inserted or changed.
struct WrittenChanges {
    std::vector<ManagedObjectPtr> inserted;
    std::vector<ManagedObjectPtr> updated;
};

} // namespace

struct ManagedObjectContext::Impl {
    Impl(const QString& path, StorePathKind kind) : store(path, kind) {}

    XmlStore store;
    std::vector<EntityTable> tables; // in the model's entity order
    // The tables as the last save or snapshot took them (as read, before the first), in the same order.
    std::vector<TableSnapshot> lastTaken;
    // By table, the store orders of the rows inserted, changed or deleted since lastTaken was taken;
    // a row is noted once per taking.
    std::vector<std::vector<quint64>> changedSinceTaken;
    quint32 taking = 1;
    // Every row inserted, changed or deleted since the last save took the store, or left pending
    // again by a failed writing; a row may be here twice.
    std::vector<ManagedObjectPtr> touched;
    quint64 nextStoreOrder = 0;
    qint64 insertedCount = 0;
    qint64 updatedCount = 0;
    qint64 deletedCount = 0;
    int failingFetches = 0;
    int failingSaves = 0;
    int failingWrites = 0;
    WriteStep failingWriteStep = WriteStep::Writing;
    bool unwritten = false; // the last save's writing failed
    quint64 snapshotsTaken = 0;
    quint64 serial = 0;
    quint64 changes = 0;
    std::chrono::steady_clock::time_point lastChange = std::chrono::steady_clock::now();
    // Every change up to this count is in the file; whenWritten's callers wait, in order, for theirs.
    quint64 changesWritten = 0;
    int savesInFlight = 0;
    std::deque<std::pair<quint64, std::function<void()>>> awaitingWritten;
    WrittenBeside writtenBeside;
    // The marks of the store files that every change made so far extends: the one last written or
    // read, and those of the saves being written. Main thread.
    QStringList landedMarks;
    std::vector<QString> marksInFlight;
    // The last save's snapshot and the change count it holds, for a quit's recovery file.
    std::shared_ptr<const XmlStoreWriter::Snapshot> lastSaveSnapshot;
    quint64 lastSaveChanges = 0;
    std::unique_ptr<RecoveryWriter> recovery; // before the saves: they go first, then it
    // The same writer, for the saves' thread once it exists.
    std::atomic<RecoveryWriter*> recoveryForSaves{nullptr};
    SaveQueue saves; // last: it waits for its writes before the rest goes

    QStringList marksExtended() const {
        QStringList marks = landedMarks;
        for (const QString& mark : marksInFlight)
            if (!marks.contains(mark))
                marks << mark;
        return marks;
    }

    RecoveryWriter& recoveryWriter() {
        if (!recovery)
            recovery = std::make_unique<RecoveryWriter>(
                [this](std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot, const QStringList& marks,
                       quint64 changes, QString* reason) {
                    return store.writeRecoveryFile(std::move(snapshot), marks, changes, reason);
                },
                [this](const QString& file) {
                    removeRecovery(store.rescuePlan(), file.isEmpty() ? QString() : QFileInfo(file).absolutePath());
                });
        recoveryForSaves.store(recovery.get());
        return *recovery;
    }

    bool hasChanges() const { return unwritten || insertedCount + updatedCount + deletedCount > 0; }

    // A save that took every change up to takenChanges is in the file; with nothing pending and no
    // save being written, so is every change made since (an insert deleted again leaves nothing).
    void noteWritten(quint64 takenChanges) {
        changesWritten = std::max(changesWritten, takenChanges);
        if (savesInFlight == 0 && !hasChanges())
            changesWritten = changes;
        while (!awaitingWritten.empty() && awaitingWritten.front().first <= changesWritten) {
            const std::function<void()> written = std::move(awaitingWritten.front().second);
            awaitingWritten.pop_front();
            written();
        }
    }

    // After a failed writing: what it held is not in the file. Rows deleted since stay deleted
    // (unwritten covers them), rows changed since are pending already.
    void markPendingAgain(const WrittenChanges& written) {
        for (const ManagedObjectPtr& row : written.inserted) {
            if (row->isDeleted())
                continue;
            if (row->isUpdated()) {
                ManagedObjectAccess::setUpdated(*row, false);
                --updatedCount;
            }
            if (!row->isInserted()) {
                ManagedObjectAccess::setInserted(*row, true);
                ++insertedCount;
            }
            touched.push_back(row);
        }
        for (const ManagedObjectPtr& row : written.updated) {
            if (!row->isDeleted() && !row->isInserted() && !row->isUpdated()) {
                ManagedObjectAccess::setUpdated(*row, true);
                ++updatedCount;
                touched.push_back(row);
            }
        }
    }

    size_t tableIndexFor(const EntityDescription* entity) const {
        for (size_t i = 0; i < tables.size(); ++i)
            if (tables[i].entity().get() == entity)
                return i;
        return tables.size();
    }

    // The touched rows once each, table by table in store order: the order new rows get their ids.
    std::vector<ManagedObjectPtr> touchedInFileOrder() const {
        std::vector<std::pair<size_t, ManagedObjectPtr>> keyed;
        keyed.reserve(touched.size());
        for (const ManagedObjectPtr& row : touched)
            keyed.emplace_back(tableIndexFor(&row->entity()), row);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second->storeOrder() < b.second->storeOrder();
        });
        std::vector<ManagedObjectPtr> rows;
        rows.reserve(keyed.size());
        for (auto& [table, row] : keyed)
            if (rows.empty() || rows.back() != row)
                rows.push_back(std::move(row));
        return rows;
    }

    void noteChange(ManagedObject& row) {
        lastChange = std::chrono::steady_clock::now();
        quint32& noted = ManagedObjectAccess::changeNotedIn(row);
        if (noted == taking)
            return;
        noted = taking;
        changedSinceTaken[tableIndexFor(&row.entity())].push_back(row.storeOrder());
    }

    // The tables as they are now, sharing what has not changed with the last taking; every row changed
    // since it must be named. From here they are the last taken.
    std::vector<TableSnapshot> retakeTables(std::vector<std::vector<quint64>> changedOrders) {
        std::vector<TableSnapshot> taken;
        taken.reserve(tables.size());
        for (size_t i = 0; i < tables.size(); ++i)
            taken.push_back(lastTaken[i].retaken(tables[i].rows(), std::move(changedOrders[i])));
        lastTaken = taken;
        changedSinceTaken.assign(tables.size(), {});
        ++taking;
        return taken;
    }

    // What changed since the last taking, and the rows a save writes as changed (which may be more).
    std::vector<std::vector<quint64>> changedOrders(const std::vector<ManagedObjectPtr>& savedRows) const {
        std::vector<std::vector<quint64>> orders = changedSinceTaken;
        for (const ManagedObjectPtr& row : savedRows)
            orders[tableIndexFor(&row->entity())].push_back(row->storeOrder());
        return orders;
    }

    // From here the snapshot is what the file will hold: the rows go on as unchanged, and
    // become pending again should the writing fail.
    std::shared_ptr<WrittenChanges> markTaken(const std::vector<ManagedObjectPtr>& changedRows) {
        auto written = std::make_shared<WrittenChanges>();
        bool anyDeleted = false;
        for (const ManagedObjectPtr& row : changedRows) {
            if (row->isInserted())
                written->inserted.push_back(row);
            else if (row->isUpdated())
                written->updated.push_back(row);
            ManagedObjectAccess::setInserted(*row, false);
            ManagedObjectAccess::setUpdated(*row, false);
            if (row->isDeleted()) {
                ManagedObjectAccess::detach(*row);
                anyDeleted = true;
            }
        }
        if (anyDeleted)
            for (EntityTable& table : tables)
                table.purgeDeleted();
        touched.clear();
        insertedCount = updatedCount = deletedCount = 0;
        return written;
    }

    // What a save of every row as it stands now writes: the changed rows get their file ids first.
    // nullptr and *error where no ids are left.
    std::shared_ptr<XmlStoreWriter::Snapshot> takeSaveSnapshot(const std::vector<ManagedObjectPtr>& changedRows,
                                                               StoreError* error) {
        std::vector<XmlStoreWriter::Table> written;
        for (const EntityTable& table : tables)
            written.push_back({table.entity().get(), &table.rows()});
        StoreError idError;
        if (!store.assignFileIDs(changedRows, written, &idError)) {
            if (error)
                *error = idError;
            return nullptr;
        }
        return store.snapshot(retakeTables(changedOrders(changedRows)));
    }

    EntityTable* tableFor(const EntityDescription* entity) {
        for (EntityTable& table : tables)
            if (table.entity().get() == entity)
                return &table;
        return nullptr;
    }
};

namespace {

void setError(StoreError* error, const StoreError& value) {
    if (error)
        *error = value;
}

void clearError(StoreError* error) {
    if (error)
        *error = StoreError();
}

StoreError injectedFailure(const QString& what) {
    return StoreError::make(StoreErrorCode::InjectedFailure, QStringLiteral("The %1 failed.").arg(what),
                            {{QStringLiteral("reason"), QStringLiteral("a test asked for this failure")}});
}

bool takeInjectedFailure(int* remaining, StoreError* error, const QString& what) {
    if (*remaining <= 0)
        return false;
    --*remaining;
    setError(error, injectedFailure(what));
    return true;
}

} // namespace

ManagedObjectContext::ManagedObjectContext(std::unique_ptr<Impl> impl,
                                           std::shared_ptr<const ManagedObjectModel> model)
    : m_impl(std::move(impl)), m_model(std::move(model)) {
    static std::atomic<quint64> opened{0};
    m_impl->serial = ++opened;
}

ManagedObjectContext::~ManagedObjectContext() {
    waitForSaves();
    // Rows may outlive the context in their holders' hands; they must stop reporting to it.
    for (const EntityTable& table : m_impl->tables)
        for (const ManagedObjectPtr& row : table.rows())
            ManagedObjectAccess::detach(*row);
}

std::unique_ptr<ManagedObjectContext>
ManagedObjectContext::open(std::shared_ptr<const ManagedObjectModel> model, const QString& path,
                           StoreError* error, StorePathKind kind) {
    clearError(error);
    SaveQueue::waitForAll();
    if (!model) {
        setError(error, StoreError::make(StoreErrorCode::NotAStore,
                                         QStringLiteral("No model to open the store with.")));
        return nullptr;
    }
    std::unique_ptr<ManagedObjectContext> context(
        new ManagedObjectContext(std::make_unique<Impl>(path, kind), model));
    Impl& impl = *context->m_impl;
    for (const std::shared_ptr<const EntityDescription>& entity : model->entities())
        impl.tables.emplace_back(entity);
    std::vector<ManagedObjectPtr> rows;
    StoreError loadError;
    if (!impl.store.load(*model, context.get(), &rows, &loadError)) {
        setError(error, loadError);
        for (const ManagedObjectPtr& row : rows)
            ManagedObjectAccess::detach(*row);
        return nullptr;
    }
    for (ManagedObjectPtr& row : rows)
        impl.tableFor(&row->entity())->append(std::move(row));
    impl.nextStoreOrder = rows.size();
    for (const EntityTable& table : impl.tables)
        impl.lastTaken.push_back(TableSnapshot::whole(table.entity().get(), table.rows()));
    impl.changedSinceTaken.resize(impl.tables.size());
    impl.landedMarks = impl.store.marksExtended();
    return context;
}

const QString& ManagedObjectContext::storePath() const {
    return m_impl->store.path();
}

std::optional<QString> ManagedObjectContext::metadataString(const QString& key) const {
    return MetadataDict::stringValue(m_impl->store.header().metadata, key);
}

bool ManagedObjectContext::setMetadataString(const QString& key, const QString& value) {
    const std::optional<QByteArray> metadata =
        MetadataDict::withStringValue(m_impl->store.header().metadata, key, value);
    if (!metadata)
        return false;
    m_impl->store.setMetadata(*metadata);
    return true;
}

ManagedObjectPtr ManagedObjectContext::insertNewObject(const QString& entityName) {
    const EntityDescription* entity = m_model->entity(entityName);
    EntityTable* table = entity ? m_impl->tableFor(entity) : nullptr;
    if (!table)
        return nullptr;
    ManagedObjectPtr object = ManagedObjectAccess::create(table->entity(), this, m_impl->nextStoreOrder++);
    ManagedObjectAccess::setInserted(*object, true);
    ++m_impl->insertedCount;
    ++m_impl->changes;
    table->append(object);
    m_impl->touched.push_back(object);
    m_impl->noteChange(*object);
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
    if (!object || object->isDeleted() || object->m_context != this)
        return;
    if (!object->isInserted() && !object->isUpdated())
        m_impl->touched.push_back(object);
    ++m_impl->changes;
    m_impl->noteChange(*object);
    if (object->isInserted()) {
        // Never saved: it simply goes, leaving nothing to write.
        ManagedObjectAccess::setInserted(*object, false);
        --m_impl->insertedCount;
    } else {
        if (object->isUpdated()) {
            ManagedObjectAccess::setUpdated(*object, false);
            --m_impl->updatedCount;
        }
        ++m_impl->deletedCount;
    }
    ManagedObjectAccess::setDeleted(*object, true);
    m_impl->tableFor(&object->entity())->rowDeleted(*object);
}

void ManagedObjectContext::objectChanged(ManagedObject& object, int attributeIndex,
                                         const QVariant& oldValue) {
    EntityTable* table = m_impl->tableFor(&object.entity());
    ++m_impl->changes;
    m_impl->noteChange(object);
    if (!object.isInserted() && !object.isUpdated()) {
        ManagedObjectAccess::setUpdated(object, true);
        ++m_impl->updatedCount;
        if (ManagedObjectPtr row = table->find(object.storeOrder()))
            m_impl->touched.push_back(std::move(row));
    }
    table->valueChanged(object, attributeIndex, oldValue);
}

std::vector<ManagedObjectPtr> ManagedObjectContext::fetch(const FetchRequest& request, StoreError* error) {
    clearError(error);
    if (takeInjectedFailure(&m_impl->failingFetches, error, QStringLiteral("fetch")))
        return {};
    const EntityDescription* entity = m_model->entity(request.entityName);
    if (!entity) {
        setError(error, StoreError::make(StoreErrorCode::UnknownEntity,
                                         QStringLiteral("The fetch names no known entity."),
                                         {{QStringLiteral("entity"), request.entityName}}));
        return {};
    }
    std::optional<BoundPredicate> predicate;
    if (request.predicate)
        predicate.emplace(*request.predicate, *entity);
    std::vector<ManagedObjectPtr> rows = m_impl->tableFor(entity)->select(predicate ? &*predicate : nullptr);
    sortRows(&rows, request.sortDescriptors, *entity);
    return rows;
}

void ManagedObjectContext::prepareIndexes(const QStringList& keys) {
    struct Job {
        EntityTable* table;
        QString key;
    };
    std::vector<Job> jobs;
    for (EntityTable& table : m_impl->tables)
        for (const QString& key : keys)
            if (table.entity()->indexOf(key) >= 0)
                jobs.push_back({&table, key});
    // The biggest tables first, so the last part to finish is a small one.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return a.table->rows().size() > b.table->rows().size();
    });
    std::atomic<size_t> next{0};
    runInParallel(std::min(jobs.size(), maxParallelParts()), [&](size_t) {
        for (size_t job = next++; job < jobs.size(); job = next++)
            jobs[job].table->buildIndex(jobs[job].key);
    });
}

ContextSnapshotPtr ManagedObjectContext::snapshot(StoreError* error) {
    clearError(error);
    if (takeInjectedFailure(&m_impl->failingFetches, error, QStringLiteral("snapshot")))
        return nullptr;
    std::vector<TableSnapshot> tables = m_impl->retakeTables(std::move(m_impl->changedSinceTaken));
    return std::make_shared<const ContextSnapshot>(m_model, std::move(tables), m_impl->serial,
                                                   m_impl->changes);
}

qint64 ManagedObjectContext::count(const FetchRequest& request, StoreError* error) {
    clearError(error);
    if (takeInjectedFailure(&m_impl->failingFetches, error, QStringLiteral("count")))
        return 0;
    const EntityDescription* entity = m_model->entity(request.entityName);
    if (!entity) {
        setError(error, StoreError::make(StoreErrorCode::UnknownEntity,
                                         QStringLiteral("The count names no known entity."),
                                         {{QStringLiteral("entity"), request.entityName}}));
        return 0;
    }
    std::optional<BoundPredicate> predicate;
    if (request.predicate)
        predicate.emplace(*request.predicate, *entity);
    return m_impl->tableFor(entity)->count(predicate ? &*predicate : nullptr);
}

quint64 ManagedObjectContext::storeSerial() const {
    return m_impl->serial;
}

std::chrono::steady_clock::time_point ManagedObjectContext::lastChangeMoment() const {
    return m_impl->lastChange;
}

quint64 ManagedObjectContext::changeCount() const {
    return m_impl->changes;
}

bool ManagedObjectContext::hasChanges() const {
    return m_impl->hasChanges();
}

bool ManagedObjectContext::saveInBackground(const SaveFinished& finished, StoreError* error) {
    return saveInBackground(finished, error, SaveMoment::Ordinary);
}

bool ManagedObjectContext::saveInBackground(const SaveFinished& finished, StoreError* error,
                                            SaveMoment moment) {
    return saveInBackground(finished, error, moment, std::nullopt);
}

bool ManagedObjectContext::saveInBackground(const SaveFinished& finished, StoreError* error, SaveMoment moment,
                                            std::optional<std::chrono::steady_clock::time_point> turnEndsBy) {
    clearError(error);
    if (takeInjectedFailure(&m_impl->failingSaves, error, QStringLiteral("save")))
        return false;
    if (!hasChanges()) {
        m_impl->noteWritten(0);
        if (finished)
            finished(StoreError());
        return true;
    }
    const std::vector<ManagedObjectPtr> changedRows = m_impl->touchedInFileOrder();
    // The file it writes records the recovery writes it holds: a kill between its landing and the
    // recovery file's removal leaves nothing a start names. A session that wrote none records nothing.
    if (m_impl->recovery || m_impl->store.hasWritesToRecord())
        m_impl->store.recordHeldWrites(m_impl->changes);
    std::shared_ptr<XmlStoreWriter::Snapshot> snapshot = m_impl->takeSaveSnapshot(changedRows, error);
    if (!snapshot)
        return false;
    const std::shared_ptr<WrittenChanges> written = m_impl->markTaken(changedRows);
    const quint64 generation = ++m_impl->snapshotsTaken;
    const QString mark = QString::fromUtf8(saveMarkIn(snapshot->header().metadata).value_or(QByteArray()));
    m_impl->marksInFlight.push_back(mark);
    m_impl->lastSaveSnapshot = snapshot;
    m_impl->lastSaveChanges = m_impl->changes;

    const bool failWrite = m_impl->failingWrites > 0;
    if (failWrite)
        --m_impl->failingWrites;
    const bool failBeforeWriting = failWrite && m_impl->failingWriteStep == WriteStep::Writing;
    const bool failFolderSync = failWrite && m_impl->failingWriteStep == WriteStep::SyncingFolder;
    XmlStore* store = &m_impl->store;
    Impl* impl = m_impl.get();
    const quint64 takenChanges = m_impl->changes;
    // The recovery file goes as soon as the save lands, on the save's thread: a kill before the window's
    // thread hears of it leaves nothing a store file holds to be offered. The writer outlives the saves.
    std::atomic<RecoveryWriter*>* const recovery = &m_impl->recoveryForSaves;
    ++m_impl->savesInFlight;
    // Set on the store's thread, read here once the queue reports the writing.
    const auto beside = std::make_shared<SavedBeside>();
    const auto placed = std::make_shared<QStringList>();
    const FileReplacement::WithoutTurn withoutTurn = moment == SaveMoment::Quitting
                                                         ? FileReplacement::WithoutTurn::GoBeside
                                                         : FileReplacement::WithoutTurn::Fail;
    if (!m_impl->saves.isWriting())
        m_impl->store.saveAsked();
    m_impl->saves.submit(
        [store, snapshot, failBeforeWriting, failFolderSync, beside, withoutTurn, turnEndsBy, recovery,
         takenChanges, placed] {
            if (failBeforeWriting)
                return injectedFailure(QStringLiteral("save"));
            StoreError writeError;
            store->write(snapshot, &writeError, beside.get(), withoutTurn, failFolderSync, turnEndsBy);
            if (RecoveryWriter* writer = recovery->load(); writer && !writeError.isSet())
                writer->saved(takenChanges);
            if (writeError.isSet())
                *placed = store->marksExtended();
            return writeError;
        },
        [impl, written, generation, takenChanges, finished, beside, mark, placed](const StoreError& writeError) {
            --impl->savesInFlight;
            // A file placed before the failure (a folder sync) may be what the store file holds now, or
            // the one before it may: later changes extend both.
            if (writeError.isSet() && placed->contains(mark) && !impl->landedMarks.contains(mark))
                impl->landedMarks << mark;
            impl->unwritten = writeError.isSet();
            const auto flying = std::find(impl->marksInFlight.begin(), impl->marksInFlight.end(), mark);
            if (flying != impl->marksInFlight.end())
                impl->marksInFlight.erase(flying);
            // A later snapshot holds these rows too: its writing decides what is pending.
            if (writeError.isSet() && generation == impl->snapshotsTaken)
                impl->markPendingAgain(*written);
            if (!writeError.isSet()) {
                impl->landedMarks = QStringList{mark};
                impl->noteWritten(takenChanges);
                if (impl->recovery)
                    impl->recovery->saved(impl->changesWritten);
            }
            // Told even when something failed once it was there: the file stays all the same.
            if (!beside->besideFile.isEmpty() && impl->writtenBeside)
                impl->writtenBeside(*beside);
            if (finished)
                finished(writeError);
        });
    return true;
}

bool ManagedObjectContext::save(StoreError* error, SaveMoment moment) {
    clearError(error);
    waitForSaves();
    StoreError outcome;
    if (!saveInBackground([&outcome](const StoreError& written) { outcome = written; }, error, moment))
        return false;
    waitForSaves();
    setError(error, outcome);
    return !outcome.isSet();
}

bool ManagedObjectContext::isSaving() const {
    return m_impl->savesInFlight > 0;
}

QString ManagedObjectContext::rescueEverything(QString* reason) {
    // The rows stay as they are: this copy ends once they are in the file, saved or not.
    const std::shared_ptr<XmlStoreWriter::Snapshot> snapshot =
        m_impl->takeSaveSnapshot(m_impl->touchedInFileOrder(), nullptr);
    if (!snapshot) {
        *reason = QStringLiteral("no ids are left for new rows");
        return {};
    }
    return m_impl->store.rescue(snapshot, m_impl->marksExtended(), reason, m_impl->changes);
}

bool ManagedObjectContext::writeRecovery() {
    if (!hasChanges() && m_impl->savesInFlight == 0)
        return true;
    const std::shared_ptr<XmlStoreWriter::Snapshot> snapshot =
        m_impl->takeSaveSnapshot(m_impl->touchedInFileOrder(), nullptr);
    if (!snapshot)
        return false;
    m_impl->recoveryWriter().write(snapshot, m_impl->marksExtended(), m_impl->changes);
    return true;
}

bool ManagedObjectContext::writeRecoveryOfLastSave() {
    if (m_impl->lastSaveSnapshot && m_impl->lastSaveChanges == m_impl->changes && !m_impl->hasChanges()) {
        m_impl->recoveryWriter().write(m_impl->lastSaveSnapshot, m_impl->marksExtended(), m_impl->changes);
        return true;
    }
    return writeRecovery();
}

bool ManagedObjectContext::recoveryIsCurrent() const {
    if (!m_impl->hasChanges() && m_impl->savesInFlight == 0)
        return true;
    return m_impl->recovery && m_impl->recovery->changesAskedFor() >= m_impl->changes;
}

bool ManagedObjectContext::waitForRecovery(std::chrono::milliseconds bound) {
    return !m_impl->recovery || m_impl->recovery->waitUntilIdle(bound);
}

QString ManagedObjectContext::recoveryAsRescue() {
    if (!m_impl->recovery || m_impl->recovery->changesOnDisk() < m_impl->changes)
        return {};
    const QString file = m_impl->recovery->fileOnDisk();
    if (file.isEmpty())
        return {};
    return ::recoveryAsRescue(m_impl->store.rescuePlan(), QFileInfo(file).absolutePath());
}

void ManagedObjectContext::dropRecovery() {
    if (m_impl->recovery)
        m_impl->recovery->saved(m_impl->changes);
}

std::chrono::milliseconds ManagedObjectContext::recoveryWriteTime(double assumedBytesPerSecond) const {
    if (const std::optional<std::chrono::milliseconds> measured =
            m_impl->recovery ? m_impl->recovery->writeTime() : std::nullopt)
        return *measured;
    return std::chrono::milliseconds(
        qint64(double(std::max<qint64>(m_impl->store.expectedBytes(), 0)) * 1000.0 / assumedBytesPerSecond));
}

std::optional<QString> ManagedObjectContext::recoveryFailureToTell() {
    return m_impl->recovery ? m_impl->recovery->failureToTell() : std::nullopt;
}

std::optional<RecoveryWriter::FailedWrites> ManagedObjectContext::failedRecoveryWrites() const {
    return m_impl->recovery ? m_impl->recovery->failedWrites() : std::nullopt;
}

std::chrono::milliseconds ManagedObjectContext::saveSilentFor() const {
    return m_impl->saves.isWriting() ? m_impl->store.saveProgress().silentFor() : std::chrono::milliseconds(0);
}

int ManagedObjectContext::saveProgressPercent() const {
    const qint64 expected = m_impl->store.expectedBytes();
    if (expected <= 0)
        return 0;
    return int(std::clamp<qint64>(m_impl->store.saveProgress().bytes() * 100 / expected, 0, 99));
}

void ManagedObjectContext::keepEarlierRecovery() {
    // Only folders and files of this user's own are renamed in or cleared.
    const RescuePlan own = usersOwnPlan(m_impl->store.rescuePlan());
    ::recoveryAsRescue(own);
    keepCutRecoveryWrites(own);
    m_impl->store.removeUnneededRestoreCopies();
}

void ManagedObjectContext::declineRescuedFile(const QString& file) {
    m_impl->store.noteDeclined(file);
}

bool ManagedObjectContext::readsWhole(const QString& file, StoreError* error) {
    return m_impl->store.readsWhole(file, *m_model, this, error);
}

bool ManagedObjectContext::restoreFrom(const QString& file, QString* keptFile, StoreError* error) {
    Impl& impl = *m_impl;
    std::vector<ManagedObjectPtr> rows;
    for (const EntityTable& table : impl.tables)
        rows.insert(rows.end(), table.rows().begin(), table.rows().end());
    if (!impl.store.loadRecovered(file, *m_model, this, &rows, keptFile, error))
        return false;
    impl.tables.clear();
    impl.lastTaken.clear();
    for (const std::shared_ptr<const EntityDescription>& entity : m_model->entities())
        impl.tables.emplace_back(entity);
    for (ManagedObjectPtr& row : rows)
        impl.tableFor(&row->entity())->append(std::move(row));
    impl.nextStoreOrder = rows.size();
    for (const EntityTable& table : impl.tables)
        impl.lastTaken.push_back(TableSnapshot::whole(table.entity().get(), table.rows()));
    impl.changedSinceTaken.assign(impl.tables.size(), {});
    // Nothing of it is in the store file yet: the next save writes it whole.
    impl.unwritten = true;
    ++impl.changes;
    impl.lastChange = std::chrono::steady_clock::now();
    return true;
}

void ManagedObjectContext::waitForSaves() {
    m_impl->saves.waitUntilIdle();
}

void ManagedObjectContext::whenWritten(std::function<void()> written) {
    m_impl->awaitingWritten.emplace_back(m_impl->changes, std::move(written));
    m_impl->noteWritten(0);
}

void ManagedObjectContext::setWrittenBesideHandler(WrittenBeside handler) {
    m_impl->writtenBeside = std::move(handler);
}

void ManagedObjectContext::setLockChecker(StoreLockChecker checker) {
    waitForSaves();
    m_impl->store.setLockChecker(std::move(checker));
}

QStringList ManagedObjectContext::filesSavedBeside() {
    waitForSaves();
    return m_impl->store.filesSavedBeside();
}

void ManagedObjectContext::setRescueFolder(const QStringList& folders, const QString& storeName) {
    m_impl->store.setRescueFolder(folders, storeName);
}

QList<RescuedFile> ManagedObjectContext::filesRescued() const {
    m_impl->saves.waitUntilIdle();
    QList<RescuedFile> files = m_impl->store.filesRescued();
    // Reading a file whole changes nothing of this context: the rows it makes are let go.
    auto* const self = const_cast<ManagedObjectContext*>(this);
    rescue_names::removeThoseANewerFileHolds(files, [self](const QString& file) {
        StoreError unread;
        return self->readsWhole(file, &unread);
    });
    return files;
}

void ManagedObjectContext::failNextWrites(int n, WriteStep step) {
    m_impl->failingWrites = std::max(0, n);
    m_impl->failingWriteStep = step;
}

void ManagedObjectContext::setReplacementHooks(const FileReplacementHooks& hooks) {
    waitForSaves();
    m_impl->store.setReplacementHooks(hooks);
}

void ManagedObjectContext::failNextFetches(int n) {
    m_impl->failingFetches = std::max(0, n);
}

void ManagedObjectContext::failNextSaves(int n) {
    m_impl->failingSaves = std::max(0, n);
}
