/*
 * Builds a model of entities and their typed attributes from a JSON description, given as bytes or
 * read from a file. fromFile reads the file and hands its bytes to fromJson, which requires an
 * "entities" array, reads each entity's attributes through readAttributes and adds each entity
 * with addEntity. The first failure stops the whole read, leaves its message in *error and gives
 * nullopt. addEntity keeps two indexes into one list of entities: one by exact name, one by
 * upper-cased name for entityForStoreType.
 */
#include "ManagedObjectModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Sets *error only when a pointer is given, and always returns false, so callers can return its
// result directly.
bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// Type names must match exactly, case included; any other name gives nullopt, which the caller
// reports as an unknown type.
std::optional<AttributeType> attributeTypeNamed(const QString& name) {
    if (name == QLatin1String("integer64"))
        return AttributeType::Integer64;
    if (name == QLatin1String("float"))
        return AttributeType::Float;
    if (name == QLatin1String("boolean"))
        return AttributeType::Boolean;
    if (name == QLatin1String("date"))
        return AttributeType::Date;
    if (name == QLatin1String("string"))
        return AttributeType::String;
    return std::nullopt;
}

bool readAttributes(const QJsonArray& array, const QString& entityName,
                    std::vector<AttributeDescription>* out, QString* error) {
    QHash<QString, bool> seen;
    for (const QJsonValue& value : array) {
        // An entry that is not an object reads as an empty object, so it fails for having no name
        // rather than being skipped.
        const QJsonObject object = value.toObject();
        AttributeDescription attribute;
        attribute.name = object.value(QLatin1String("name")).toString();
        if (attribute.name.isEmpty())
            return fail(error, QStringLiteral("An attribute of %1 has no name").arg(entityName));
        // Names are compared exactly, so "Size" and "size" count as two different attributes.
        if (seen.contains(attribute.name))
            return fail(error, QStringLiteral("%1.%2 is described twice").arg(entityName, attribute.name));
        seen.insert(attribute.name, true);
        const QString typeName = object.value(QLatin1String("type")).toString();
        const std::optional<AttributeType> type = attributeTypeNamed(typeName);
        if (!type)
            return fail(error, QStringLiteral("%1.%2 has the unknown type \"%3\"")
                                   .arg(entityName, attribute.name, typeName));
        attribute.type = *type;
        // Absent or non-boolean "optional" reads as false.
        attribute.optional = object.value(QLatin1String("optional")).toBool(false);
        out->push_back(std::move(attribute));
    }
    return true;
}

} // namespace

std::optional<ManagedObjectModel> ManagedObjectModel::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, QStringLiteral("The model description is not JSON: %1").arg(parseError.errorString()));
        return std::nullopt;
    }
    // A root that is not an object (an array, say) reads as an empty object, so it fails here as
    // having no entities.
    const QJsonValue entities = document.object().value(QLatin1String("entities"));
    if (!entities.isArray()) {
        fail(error, QStringLiteral("The model description has no entities"));
        return std::nullopt;
    }
    ManagedObjectModel model;
    for (const QJsonValue& value : entities.toArray()) {
        const QJsonObject object = value.toObject();
        const QString name = object.value(QLatin1String("name")).toString();
        if (name.isEmpty()) {
            fail(error, QStringLiteral("An entity has no name"));
            return std::nullopt;
        }
        std::vector<AttributeDescription> attributes;
        // A missing or non-array "attributes" reads as an empty array, giving an entity with no
        // attributes.
        if (!readAttributes(object.value(QLatin1String("attributes")).toArray(), name, &attributes, error))
            return std::nullopt;
        // On failure, addEntity has already put its message in *error.
        if (!model.addEntity(std::make_shared<const EntityDescription>(name, std::move(attributes)), error))
            return std::nullopt;
    }
    return model;
}

std::optional<ManagedObjectModel> ManagedObjectModel::fromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("Cannot read the model description %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

bool ManagedObjectModel::addEntity(std::shared_ptr<const EntityDescription> entity, QString* error) {
    // Names differing only in case, such as "Note" and "NOTE", share the key "NOTE", so the second
    // is refused as described twice.
    const QString storeType = entity->name().toUpper();
    if (m_byName.contains(entity->name()) || m_byStoreType.contains(storeType))
        return fail(error, QStringLiteral("The entity %1 is described twice").arg(entity->name()));
    // The index is taken before push_back, so it is the slot the entity lands in, and entities
    // keep the order they were added.
    const int index = int(m_entities.size());
    m_byName.insert(entity->name(), index);
    m_byStoreType.insert(storeType, index);
    m_entities.push_back(std::move(entity));
    return true;
}

const EntityDescription* ManagedObjectModel::entity(const QString& name) const {
    const int index = m_byName.value(name, -1);
    return index < 0 ? nullptr : m_entities[size_t(index)].get();
}

const EntityDescription* ManagedObjectModel::entityForStoreType(const QString& type) const {
    // Upper-cased as in addEntity, so "note" finds the entity named "Note".
    const int index = m_byStoreType.value(type.toUpper(), -1);
    return index < 0 ? nullptr : m_entities[size_t(index)].get();
}
