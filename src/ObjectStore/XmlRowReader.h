#pragma once

#include "ManagedObject.h"
#include "ManagedObjectModel.h"
#include "StoreError.h"
#include "TextPool.h"
#include "XmlTextDecoder.h"

#include <pugixml.hpp>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class ManagedObjectContext;

// Turns object elements into rows. One reader per thread: several can share one schema and
// convert disjoint ranges of the same document at once.
class XmlRowReader {
public:
    // How the model's entities and attributes are named in a file; read-only once built.
    struct Schema {
        struct Entity {
            std::shared_ptr<const EntityDescription> description;
            std::vector<std::string> names; // UTF-8, by attribute index
            std::unordered_map<std::string, int> byName;
        };
        explicit Schema(const ManagedObjectModel& model);
        int entityFor(const char* type) const;

        const ManagedObjectModel& model;
        std::vector<Entity> entities;
        std::unordered_map<std::string, int> byType; // upper-case entity names
    };

    XmlRowReader(const Schema& schema, ManagedObjectContext* context);

    // Reads objects into rows[0, objects.size()), the first with store order firstOrder and each
    // next one after it. Stops at the first object that is not valid.
    bool read(std::span<const pugi::xml_node> objects, size_t firstOrder, ManagedObjectPtr* rows);

    const StoreError& error() const { return m_error; }
    // The number of every "z" id read, in reading order.
    const std::vector<quint64>& ids() const { return m_ids; }

private:
    struct TextSharing {
        quint32 lookups = 0;
        quint32 hits = 0;
        bool enabled = true;
    };
    struct EntityState {
        // The attribute index found at each position of the previous row: rows of one entity
        // list their attributes in the same order, so the name check is usually one comparison.
        std::vector<int> previousOrder;
        std::vector<TextSharing> sharing; // by attribute index
    };
    enum class DeclaredType { Missing, Integer, Float, Double, Boolean, Date, String, Unknown };

    ManagedObjectPtr readObject(pugi::xml_node node, size_t storeOrder);
    int attributeFor(int entityIndex, const char* name, size_t position);
    bool readAttribute(pugi::xml_node node, int entityIndex, size_t position, ManagedObject& object);
    bool readValue(AttributeType type, DeclaredType declared, const XmlTextDecoder::Text& text,
                   TextSharing& sharing, QVariant* value);
    QString makeString(const XmlTextDecoder::Text& text, TextSharing& sharing);
    // The name with its references decoded; nullptr when it holds an undeclared one.
    const char* decodedName(const char* raw);
    bool fail(const QString& reason, const QVariantMap& details);
    static DeclaredType declaredType(const char* type);
    static bool declaredTypeFits(AttributeType type, DeclaredType declared);

    const Schema& m_schema;
    ManagedObjectContext* m_context;
    std::vector<EntityState> m_states;
    TextPool m_texts;
    XmlTextDecoder m_decoder;
    std::string m_name;
    std::vector<quint64> m_ids;
    StoreError m_error;
};
