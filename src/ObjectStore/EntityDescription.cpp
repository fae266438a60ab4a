/*
 * Builds the name-to-index hash once at construction; with duplicate names, the last attribute's
 * index wins.
 */
#include "EntityDescription.h"

EntityDescription::EntityDescription(QString name, std::vector<AttributeDescription> attributes)
    : m_name(std::move(name)), m_attributes(std::move(attributes)) {
    m_index.reserve(qsizetype(m_attributes.size()));
    for (int i = 0; i < int(m_attributes.size()); ++i)
        m_index.insert(m_attributes[size_t(i)].name, i);
}
