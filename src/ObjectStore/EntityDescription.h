#pragma once

#include <QHash>
#include <QString>
#include <vector>

enum class AttributeType { Integer64, Float, Boolean, Date, String };

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::String;
    bool optional = false; // rows written by earlier versions may lack it
};

// One entity of the model: its name and its typed attributes, addressed by index for speed.
class EntityDescription {
public:
    EntityDescription(QString name, std::vector<AttributeDescription> attributes);

    const QString& name() const { return m_name; }
    const std::vector<AttributeDescription>& attributes() const { return m_attributes; }
    // Index of the attribute named key, -1 when the entity has no such attribute.
    int indexOf(const QString& key) const { return m_index.value(key, -1); }

private:
    QString m_name;
    std::vector<AttributeDescription> m_attributes;
    QHash<QString, int> m_index;
};
