#pragma once

#include "EntityDescription.h"

#include <QByteArray>
#include <QHash>
#include <memory>
#include <optional>

// The entities a store holds. Built from a JSON description:
// {"entities":[{"name":"Season","attributes":[{"name":"al","type":"integer64","optional":false}, ...]}]}
// with types "integer64", "float", "boolean", "date", "string".
class ManagedObjectModel {
public:
    static std::optional<ManagedObjectModel> fromJson(const QByteArray& json, QString* error = nullptr);
    static std::optional<ManagedObjectModel> fromFile(const QString& path, QString* error = nullptr);

    // Exact entity name ("HittingGame"); nullptr when unknown.
    const EntityDescription* entity(const QString& name) const;
    // Entity named in a store file's object type ("HITTINGGAME"), compared case-insensitively.
    const EntityDescription* entityForStoreType(const QString& type) const;
    const std::vector<std::shared_ptr<const EntityDescription>>& entities() const { return m_entities; }

private:
    bool addEntity(std::shared_ptr<const EntityDescription> entity, QString* error);

    std::vector<std::shared_ptr<const EntityDescription>> m_entities;
    QHash<QString, int> m_byName;
    QHash<QString, int> m_byStoreType;
};
