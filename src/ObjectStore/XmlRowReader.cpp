/*
 * Converts parsed object elements into rows. The Schema, built once from the model, maps
 * upper-case entity names and attribute names to indexes. Each reader goes through read,
 * readObject, readAttribute and readValue, recording the failure in m_error through fail. Per
 * entity it keeps the attribute order of the previous row to name attributes with one comparison,
 * and per attribute a TextSharing trial that decides whether string values go through the
 * TextPool. Every valid id is appended to m_ids in reading order.
 */
#include "XmlRowReader.h"

#include "ManagedObjectAccess.h"
#include "StoreValueText.h"
#include "XmlNodes.h"
#include "XmlStoreHeader.h"

#include <QDateTime>
#include <cstring>

namespace {

// Texts up to this length may be shared between rows: keys such as a parent's id repeat in
// thousands of rows. An attribute whose texts rarely repeat (a row's own id) stops being shared
// after a trial, since the lookups would then cost more than they save.
constexpr size_t MaxSharedTextLength = 64;
// After 4096 shared lookups, an attribute keeps sharing only if at least one in eight found its
// text already pooled, that is 512 hits or more.
constexpr quint32 SharingTrialLookups = 4096;

// Inlined: called several times for each of millions of values.
inline bool named(const char* name, const char* expected) {
    // Exact equality: walks both strings while they agree, then both must end together.
    while (*name && *name == *expected) {
        ++name;
        ++expected;
    }
    return *name == *expected;
}

} // namespace

// An attribute's index is its position in description->attributes(), the same index readAttribute
// uses into the row's values.
XmlRowReader::Schema::Schema(const ManagedObjectModel& model) : model(model) {
    for (const std::shared_ptr<const EntityDescription>& description : model.entities()) {
        Entity entity{description, {}, {}};
        for (const AttributeDescription& attribute : description->attributes()) {
            entity.byName.emplace(attribute.name.toStdString(), int(entity.names.size()));
            entity.names.push_back(attribute.name.toStdString());
        }
        byType.emplace(description->name().toUpper().toStdString(), int(entities.size()));
        entities.push_back(std::move(entity));
    }
}

// A type spelt exactly as an upper-cased entity name is found in byType. Any other spelling is
// left to the model, whose description is then matched to an entity by pointer; -1 when neither
// finds one.
int XmlRowReader::Schema::entityFor(const char* type) const {
    const auto it = byType.find(type);
    if (it != byType.end())
        return it->second;
    const EntityDescription* found = model.entityForStoreType(QString::fromUtf8(type));
    for (size_t i = 0; found && i < entities.size(); ++i)
        if (entities[i].description.get() == found)
            return int(i);
    return -1;
}

// One state per entity, with sharing starting enabled for every attribute; previousOrder grows as
// rows show positions.
XmlRowReader::XmlRowReader(const Schema& schema, ManagedObjectContext* context)
    : m_schema(schema), m_context(context), m_states(schema.entities.size()) {
    for (size_t i = 0; i < m_states.size(); ++i)
        m_states[i].sharing.resize(schema.entities[i].names.size());
}

// Every failure reports NotAStore; returning false lets callers return it directly.
bool XmlRowReader::fail(const QString& reason, const QVariantMap& details) {
    m_error = StoreError::make(StoreErrorCode::NotAStore,
                               QStringLiteral("The file is not a store this program can open."), details);
    m_error.userInfo.insert(QStringLiteral("reason"), reason);
    return false;
}

// On failure, the rows before the failing object stay filled and rows[i] holds null.
bool XmlRowReader::read(std::span<const pugi::xml_node> objects, size_t firstOrder, ManagedObjectPtr* rows) {
    for (size_t i = 0; i < objects.size(); ++i) {
        rows[i] = readObject(objects[i], firstOrder + i);
        if (!rows[i])
            return false;
    }
    return true;
}

// The returned pointer into m_name stays good only until the next call that decodes.
const char* XmlRowReader::decodedName(const char* raw) {
    // Names are plain words; a reference in one is rare, so decoded only when present.
    if (!std::strchr(raw, '&'))
        return raw;
    if (!StoreValueText::decodeReferences(raw, &m_name))
        return nullptr;
    return m_name.c_str();
}

ManagedObjectPtr XmlRowReader::readObject(pugi::xml_node node, size_t storeOrder) {
    const auto failed = [this](const QString& reason, const QVariantMap& details) {
        fail(reason, details);
        return nullptr;
    };
    const char* type = decodedName(node.attribute("type").value());
    const char* id = node.attribute("id").value();
    if (!type)
        return failed(QStringLiteral("an undeclared entity reference"),
                      {{QStringLiteral("id"), QString::fromUtf8(id)}});
    const int entityIndex = m_schema.entityFor(type);
    if (entityIndex < 0)
        return failed(QStringLiteral("an object of an unknown entity"),
                      {{QStringLiteral("type"), QString::fromUtf8(type)}});
    // Only ids of 'z' followed by digits are taken: "z42" gives 42, while "z", "zx" and "z0" fail,
    // the last for being below 1.
    const std::optional<qint64> number =
        id[0] == 'z' && id[1] >= '0' && id[1] <= '9' ? StoreValueText::parseInteger(id + 1) : std::nullopt;
    if (!number || *number < 1 || *number > XmlStoreHeader::MaxObjectID)
        return failed(QStringLiteral("an object without a valid id"),
                      {{QStringLiteral("id"), QString::fromUtf8(id)}});
    // Recorded before the attributes are read, so an object that fails later still leaves its id
    // here.
    m_ids.push_back(quint64(*number));

    ManagedObjectPtr object = ManagedObjectAccess::create(m_schema.entities[size_t(entityIndex)].description,
                                                          m_context, storeOrder);
    ManagedObjectAccess::setFileID(*object, *number);
    size_t attributePosition = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Relationship elements of older files carry nothing this store keeps.
        const char* name = child.name();
        if (child.type() != pugi::node_element)
            continue;
        // A nested object is refused at any depth; holdsObject only runs for children that have
        // children of their own.
        if (named(name, "object") || (child.first_child() && XmlNodes::holdsObject(child)))
            return failed(QStringLiteral("an object inside another object"),
                          {{QStringLiteral("id"), QString::fromUtf8(id)}});
        // Only attribute elements advance the position, so positions line up between rows of one
        // entity.
        if (name[0] == 'a' && named(name, "attribute") &&
            !readAttribute(child, entityIndex, attributePosition++, *object))
            return nullptr;
    }
    return object;
}

// Suppose the previous row listed attributes 3, 0, 5. A name at position 1 equal to names[0]
// returns 0 after one comparison. Otherwise the hash lookup answers, and its result, -1 included,
// becomes the guess for the next row.
int XmlRowReader::attributeFor(int entityIndex, const char* name, size_t position) {
    const Schema::Entity& entity = m_schema.entities[size_t(entityIndex)];
    std::vector<int>& previousOrder = m_states[size_t(entityIndex)].previousOrder;
    if (position < previousOrder.size()) {
        const int guess = previousOrder[position];
        if (guess >= 0 && named(name, entity.names[size_t(guess)].c_str()))
            return guess;
    } else {
        previousOrder.resize(position + 1, -1);
    }
    const auto it = entity.byName.find(name);
    const int index = it == entity.byName.end() ? -1 : it->second;
    previousOrder[position] = index;
    return index;
}

bool XmlRowReader::readAttribute(pugi::xml_node node, int entityIndex, size_t position,
                                 ManagedObject& object) {
    // An element without a name or type keeps an empty string here; an empty type reads as
    // Missing.
    const char* name = "";
    const char* type = "";
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const char* key = attribute.name();
        if (key[0] == 'n' && named(key, "name"))
            name = attribute.value();
        else if (key[0] == 't' && named(key, "type"))
            type = attribute.value();
    }
    name = decodedName(name);
    if (!name)
        return fail(QStringLiteral("an undeclared entity reference"),
                    {{QStringLiteral("id"), QStringLiteral("z%1").arg(ManagedObjectAccess::fileID(object))}});
    const int index = attributeFor(entityIndex, name, position);
    // Its value is skipped and the row is still accepted.
    if (index < 0)
        return true; // an attribute this model no longer has
    const AttributeDescription& attribute = object.entity().attributes()[size_t(index)];
    const DeclaredType declared = declaredType(type);
    const auto failHere = [&](const QString& reason) {
        return fail(reason,
                    {{QStringLiteral("id"), QStringLiteral("z%1").arg(ManagedObjectAccess::fileID(object))},
                     {QStringLiteral("attribute"), attribute.name}});
    };
    // The declared type is checked before the text is decoded, so a mismatch costs no decoding.
    if (!declaredTypeFits(attribute.type, declared))
        return failHere(QStringLiteral("a value of another type"));
    const std::optional<XmlTextDecoder::Text> text = m_decoder.textOf(node);
    if (!text)
        return failHere(QStringLiteral("an undeclared entity reference"));
    TextSharing& sharing = m_states[size_t(entityIndex)].sharing[size_t(index)];
    // Parsed straight into the row's value slot at the attribute's index.
    if (!readValue(attribute.type, declared, *text, sharing,
                   &ManagedObjectAccess::values(object)[index]))
        return failHere(QStringLiteral("a value that does not read as its type"));
    return true;
}

bool XmlRowReader::readValue(AttributeType type, DeclaredType declared, const XmlTextDecoder::Text& text,
                             TextSharing& sharing, QVariant* value) {
    // Each parser gives nullopt for text that does not read as the type, which becomes false.
    switch (type) {
    case AttributeType::Integer64:
        if (const std::optional<qint64> number = StoreValueText::parseInteger(text.view)) {
            *value = QVariant::fromValue<qint64>(*number);
            return true;
        }
        return false;
    case AttributeType::Float:
        if (const std::optional<float> number =
                StoreValueText::parseFloat(text.view, declared == DeclaredType::Double)) {
            *value = QVariant(*number);
            return true;
        }
        return false;
    case AttributeType::Boolean:
        if (const std::optional<bool> flag = StoreValueText::parseBoolean(text.view)) {
            *value = QVariant(*flag);
            return true;
        }
        return false;
    case AttributeType::Date:
        if (const std::optional<qint64> msecs = StoreValueText::parseDate(text.view)) {
            *value = QVariant(QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC));
            return true;
        }
        return false;
    case AttributeType::String:
        *value = QVariant(makeString(text, sharing));
        return true;
    }
    // Reached only for an AttributeType the switch does not list.
    return false;
}

QString XmlRowReader::makeString(const XmlTextDecoder::Text& text, TextSharing& sharing) {
    // Texts over 64 bytes, or of an attribute whose trial failed, get their own QString.
    if (!sharing.enabled || text.view.size() > MaxSharedTextLength)
        return QString::fromUtf8(text.view.data(), qsizetype(text.view.size()));
    bool added = false;
    const QString& shared = m_texts.intern(text.view, &added);
    sharing.hits += added ? 0 : 1;
    // The trial is judged when lookups reaches 4096. Lookups are only counted while sharing is
    // enabled, so once disabled, sharing for that attribute is not tried again by this reader.
    if (++sharing.lookups == SharingTrialLookups)
        sharing.enabled = sharing.hits * 8 >= sharing.lookups;
    return shared;
}

// Matched by first character, then exactly: "int16", "int32" and "int64" all read as Integer, an
// empty type as Missing, and any other text as Unknown.
XmlRowReader::DeclaredType XmlRowReader::declaredType(const char* type) {
    switch (type[0]) {
    case 0:
        return DeclaredType::Missing;
    case 'i':
        return named(type, "int64") || named(type, "int32") || named(type, "int16") ? DeclaredType::Integer
                                                                                    : DeclaredType::Unknown;
    case 's':
        return named(type, "string") ? DeclaredType::String : DeclaredType::Unknown;
    case 'd':
        return named(type, "date") ? DeclaredType::Date
                                   : (named(type, "double") ? DeclaredType::Double : DeclaredType::Unknown);
    case 'f':
        return named(type, "float") ? DeclaredType::Float : DeclaredType::Unknown;
    case 'b':
        return named(type, "bool") ? DeclaredType::Boolean : DeclaredType::Unknown;
    default:
        return DeclaredType::Unknown;
    }
}

bool XmlRowReader::declaredTypeFits(AttributeType type, DeclaredType declared) {
    // A missing declared type fits every attribute. Integer also fits Float and Boolean
    // attributes, Double fits Float, and Unknown fits none.
    if (declared == DeclaredType::Missing)
        return true;
    switch (type) {
    case AttributeType::Integer64:
        return declared == DeclaredType::Integer;
    case AttributeType::Float:
        return declared == DeclaredType::Float || declared == DeclaredType::Double ||
               declared == DeclaredType::Integer;
    case AttributeType::Boolean:
        return declared == DeclaredType::Boolean || declared == DeclaredType::Integer;
    case AttributeType::Date:
        return declared == DeclaredType::Date;
    case AttributeType::String:
        return declared == DeclaredType::String;
    }
    return false;
}
