#include "ManagedObjectContext.h"

#include "BoundPredicate.h"
#include "EntityTable.h"
#include "ManagedObjectAccess.h"
#include "RowSorter.h"
#include "XmlStore.h"

#include <algorithm>

struct ManagedObjectContext::Impl {
    explicit Impl(const QString& path) : store(path) {}

    XmlStore store;
    std::vector<EntityTable> tables; // in the model's entity order
    quint64 nextStoreOrder = 0;
    qint64 insertedCount = 0;
    qint64 updatedCount = 0;
    qint64 deletedCount = 0;
    int failingFetches = 0;
    int failingSaves = 0;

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

bool takeInjectedFailure(int* remaining, StoreError* error, const QString& what) {
    if (*remaining <= 0)
        return false;
    --*remaining;
    setError(error,
             StoreError::make(StoreErrorCode::InjectedFailure, QStringLiteral("The %1 failed.").arg(what),
                              {{QStringLiteral("reason"), QStringLiteral("a test asked for this failure")}}));
    return true;
}

} // namespace

ManagedObjectContext::ManagedObjectContext(std::unique_ptr<Impl> impl,
                                           std::shared_ptr<const ManagedObjectModel> model)
    : m_impl(std::move(impl)), m_model(std::move(model)) {}

ManagedObjectContext::~ManagedObjectContext() {
    // Rows may outlive the context in their holders' hands; they must stop reporting to it.
    for (const EntityTable& table : m_impl->tables)
        for (const ManagedObjectPtr& row : table.rows())
            ManagedObjectAccess::detach(*row);
}

std::unique_ptr<ManagedObjectContext>
ManagedObjectContext::open(std::shared_ptr<const ManagedObjectModel> model, const QString& path,
                           StoreError* error) {
    clearError(error);
    if (!model) {
        setError(error, StoreError::make(StoreErrorCode::NotAStore,
                                         QStringLiteral("No model to open the store with.")));
        return nullptr;
    }
    std::unique_ptr<ManagedObjectContext> context(
        new ManagedObjectContext(std::make_unique<Impl>(path), model));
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
    return context;
}

const QString& ManagedObjectContext::storePath() const {
    return m_impl->store.path();
}

ManagedObjectPtr ManagedObjectContext::insertNewObject(const QString& entityName) {
    const EntityDescription* entity = m_model->entity(entityName);
    EntityTable* table = entity ? m_impl->tableFor(entity) : nullptr;
    if (!table)
        return nullptr;
    ManagedObjectPtr object = ManagedObjectAccess::create(table->entity(), this, m_impl->nextStoreOrder++);
    ManagedObjectAccess::setInserted(*object, true);
    ++m_impl->insertedCount;
    table->append(object);
    return object;
}

void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
    if (!object || object->isDeleted() || object->m_context != this)
        return;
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
    if (!object.isInserted() && !object.isUpdated()) {
        ManagedObjectAccess::setUpdated(object, true);
        ++m_impl->updatedCount;
    }
    m_impl->tableFor(&object.entity())->valueChanged(object, attributeIndex, oldValue);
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

bool ManagedObjectContext::hasChanges() const {
    return m_impl->insertedCount + m_impl->updatedCount + m_impl->deletedCount > 0;
}

bool ManagedObjectContext::save(StoreError* error) {
    clearError(error);
    if (takeInjectedFailure(&m_impl->failingSaves, error, QStringLiteral("save")))
        return false;
    if (!hasChanges())
        return true;
    std::vector<XmlStoreWriter::Table> tables;
    for (const EntityTable& table : m_impl->tables)
        tables.push_back({table.entity().get(), &table.rows()});
    StoreError saveError;
    if (!m_impl->store.save(tables, &saveError)) {
        setError(error, saveError);
        return false;
    }
    for (EntityTable& table : m_impl->tables) {
        for (const ManagedObjectPtr& row : table.rows()) {
            ManagedObjectAccess::setInserted(*row, false);
            ManagedObjectAccess::setUpdated(*row, false);
            if (row->isDeleted())
                ManagedObjectAccess::detach(*row);
        }
        table.purgeDeleted();
    }
    m_impl->insertedCount = m_impl->updatedCount = m_impl->deletedCount = 0;
    return true;
}

void ManagedObjectContext::failNextFetches(int n) {
    m_impl->failingFetches = std::max(0, n);
}

void ManagedObjectContext::failNextSaves(int n) {
    m_impl->failingSaves = std::max(0, n);
}
