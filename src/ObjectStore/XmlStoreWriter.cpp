#include "XmlStoreWriter.h"

#include "ManagedObjectAccess.h"
#include "StoreValueText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr size_t RowsPerThread = 16384;

const char* const DefaultMetadata = "            <plist version=\"1.0\">\n"
                                    "                <dict/>\n"
                                    "            </plist>\n";

// A growing buffer written through raw pointers: callers reserve the most they may need.
class Output {
public:
    explicit Output(qsizetype capacity) { m_bytes.resize(std::max<qsizetype>(capacity, 4096)); }

    char* reserve(size_t needed) {
        if (m_used + qsizetype(needed) > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + qsizetype(needed)));
        return m_bytes.data() + m_used;
    }
    void commit(const char* end) { m_used = end - m_bytes.constData(); }
    void append(const char* data, size_t length) {
        char* out = reserve(length);
        std::memcpy(out, data, length);
        commit(out + length);
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), size_t(bytes.size())); }
    void appendText(const QString& text) {
        char* out = reserve(StoreValueText::maxEscapedLength(text.size()));
        commit(StoreValueText::appendEscapedText(out, text.constData(), text.size()));
    }
    void appendInteger(qint64 value) {
        commit(StoreValueText::appendInteger(reserve(StoreValueText::MaxNumberLength), value));
    }
    QByteArray take() {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

const char* typeName(AttributeType type) {
    switch (type) {
    case AttributeType::Integer64:
        return "int64";
    case AttributeType::Float:
        return "float";
    case AttributeType::Boolean:
        return "bool";
    case AttributeType::Date:
        return "date";
    case AttributeType::String:
        return "string";
    }
    return "string";
}

QByteArray escaped(const QString& text) {
    Output out(text.size() * 6);
    out.appendText(text);
    return out.take();
}

// The fixed text around each value of an entity, made once per save.
struct EntityTexts {
    QByteArray objectOpen;
    std::vector<QByteArray> attributeOpen;

    explicit EntityTexts(const EntityDescription& entity) {
        objectOpen = "    <object type=\"" + escaped(entity.name().toUpper()) + "\" id=\"z";
        for (const AttributeDescription& attribute : entity.attributes())
            attributeOpen.push_back("        <attribute name=\"" + escaped(attribute.name) + "\" type=\"" +
                                    typeName(attribute.type) + "\">");
    }
};

template <typename T> const T* held(const QVariant& value, QMetaType::Type type) {
    return value.metaType().id() == type ? static_cast<const T*>(value.constData()) : nullptr;
}

void appendValue(Output& out, AttributeType type, const QVariant& value) {
    char* at = out.reserve(StoreValueText::MaxNumberLength);
    switch (type) {
    case AttributeType::Integer64: {
        const qint64* number = held<qint64>(value, QMetaType::LongLong);
        out.commit(StoreValueText::appendInteger(at, number ? *number : value.toLongLong()));
        return;
    }
    case AttributeType::Float: {
        const float* number = held<float>(value, QMetaType::Float);
        out.commit(StoreValueText::appendFloat(at, number ? *number : value.toFloat()));
        return;
    }
    case AttributeType::Boolean:
        *at = value.toBool() ? '1' : '0';
        out.commit(at + 1);
        return;
    case AttributeType::Date:
        out.commit(StoreValueText::appendDate(at, value.toDateTime().toMSecsSinceEpoch()));
        return;
    case AttributeType::String:
        if (const QString* text = held<QString>(value, QMetaType::QString))
            out.appendText(*text);
        else
            out.appendText(value.toString());
        return;
    }
}

void appendRow(Output& out, const EntityTexts& texts, const EntityDescription& entity,
               const ManagedObject& row) {
    out.append(texts.objectOpen);
    out.appendInteger(ManagedObjectAccess::fileID(row));
    out.append("\">\n", 3);
    const std::vector<QVariant>& values = ManagedObjectAccess::values(row);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i].isValid())
            continue;
        out.append(texts.attributeOpen[i]);
        appendValue(out, entity.attributes()[i].type, values[i]);
        out.append("</attribute>\n", 13);
    }
    out.append("    </object>\n", 14);
}

void appendHeader(Output& out, const XmlStoreHeader& header) {
    out.append(QByteArrayLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                                 "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n\n"
                                 "<database>\n"
                                 "    <databaseInfo>\n"
                                 "        <version>134481920</version>\n"
                                 "        <UUID>"));
    out.appendText(header.uuid);
    out.append(QByteArrayLiteral("</UUID>\n        <nextObjectID>"));
    out.appendInteger(header.nextObjectID);
    out.append(QByteArrayLiteral("</nextObjectID>\n        <metadata>\n"));
    if (header.metadata.trimmed().isEmpty())
        out.append(DefaultMetadata, std::strlen(DefaultMetadata));
    else
        out.append(header.metadata);
    out.append(QByteArrayLiteral("        </metadata>\n    </databaseInfo>\n"));
}

} // namespace

std::vector<QByteArray> XmlStoreWriter::write(const XmlStoreHeader& header, const std::vector<Table>& tables,
                                              qsizetype sizeHint) {
    std::vector<const ManagedObject*> rows;
    std::vector<const EntityTexts*> rowTexts;
    std::vector<std::unique_ptr<EntityTexts>> texts;
    for (const Table& table : tables) {
        texts.push_back(std::make_unique<EntityTexts>(*table.entity));
        for (const ManagedObjectPtr& row : *table.rows) {
            if (!row->isDeleted()) {
                rows.push_back(row.get());
                rowTexts.push_back(texts.back().get());
            }
        }
    }
    const size_t parts = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8), 1,
                                            rows.size() / RowsPerThread + 1);
    std::vector<QByteArray> chunks(parts + 2);
    Output head(4096);
    appendHeader(head, header);
    chunks.front() = head.take();
    const auto writePart = [&](size_t part) {
        Output out(sizeHint / qsizetype(parts));
        for (size_t i = rows.size() * part / parts; i < rows.size() * (part + 1) / parts; ++i)
            appendRow(out, *rowTexts[i], rows[i]->entity(), *rows[i]);
        chunks[part + 1] = out.take();
    };
    std::vector<std::thread> threads;
    for (size_t part = 1; part < parts; ++part)
        threads.emplace_back(writePart, part);
    writePart(0);
    for (std::thread& thread : threads)
        thread.join();
    chunks.back() = QByteArrayLiteral("</database>\n");
    return chunks;
}
