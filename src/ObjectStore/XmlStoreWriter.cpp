#include "XmlStoreWriter.h"

#include "ManagedObjectAccess.h"
#include "ParallelWork.h"
#include "StoreValueText.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr double DefaultBytesPerRow = 1024;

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
    const char* data() const { return m_bytes.constData(); }
    qsizetype size() const { return m_used; }
    void clear() { m_used = 0; }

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

// A run of rows of one entity, next to each other in the snapshot.
struct RowRun {
    const TableSnapshot::Row* rows;
    size_t count;
    const EntityTexts* texts;
    const EntityDescription* entity;
};

void appendRow(Output& out, const TableSnapshot::Row& row, const RowRun& run) {
    out.append(run.texts->objectOpen);
    out.appendInteger(row.fileID);
    out.append("\">\n", 3);
    for (qsizetype i = 0; i < row.values.size(); ++i) {
        const QVariant& value = row.values[i];
        if (!value.isValid())
            continue;
        out.append(run.texts->attributeOpen[size_t(i)]);
        appendValue(out, run.entity->attributes()[size_t(i)].type, value);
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

// The rows of a save in file order: the tables' chunks one after another, each with the fixed
// texts of its entity.
struct XmlStoreWriter::Snapshot::Rows {
    std::vector<TableSnapshot> tables;
    std::vector<std::unique_ptr<EntityTexts>> entityTexts;
    std::vector<RowRun> runs;
    std::vector<size_t> runStarts; // the index in file order of each run's first row
    size_t rowCount = 0;

    // The runs' rows from first (in file order) on, as long as visit wants more.
    template <typename Visit> void visitFrom(size_t first, const Visit& visit) const {
        size_t run =
            size_t(std::upper_bound(runStarts.begin(), runStarts.end(), first) - runStarts.begin()) - 1;
        size_t offset = first - runStarts[run];
        for (; run < runs.size(); ++run, offset = 0)
            for (size_t i = offset; i < runs[run].count; ++i)
                if (!visit(runs[run].rows[i], runs[run]))
                    return;
    }
};

namespace {

std::vector<TableSnapshot> wholeTables(const std::vector<XmlStoreWriter::Table>& tables) {
    std::vector<TableSnapshot> taken;
    for (const XmlStoreWriter::Table& table : tables)
        taken.push_back(TableSnapshot::whole(table.entity, *table.rows));
    return taken;
}

} // namespace

XmlStoreWriter::Snapshot::Snapshot(const XmlStoreHeader& header, const std::vector<Table>& tables)
    : Snapshot(header, wholeTables(tables)) {}

XmlStoreWriter::Snapshot::Snapshot(const XmlStoreHeader& header, std::vector<TableSnapshot> tables)
    : m_header(header), m_rows(std::make_unique<Rows>()) {
    m_rows->tables = std::move(tables);
    for (const TableSnapshot& table : m_rows->tables) {
        m_rows->entityTexts.push_back(std::make_unique<EntityTexts>(*table.entity()));
        for (const std::shared_ptr<const TableSnapshot::Chunk>& chunk : table.chunks()) {
            if (chunk->empty())
                continue;
            m_rows->runStarts.push_back(m_rows->rowCount);
            m_rows->runs.push_back(
                {chunk->data(), chunk->size(), m_rows->entityTexts.back().get(), table.entity()});
            m_rows->rowCount += chunk->size();
        }
    }
}

XmlStoreWriter::Snapshot::~Snapshot() = default;

size_t XmlStoreWriter::Snapshot::rowCount() const {
    return m_rows->rowCount;
}

namespace {

using RowList = XmlStoreWriter::Snapshot::Rows;

// Blocks of rows pass through a ring of buffers: serialisers claim the next block as soon as
// its buffer is free, the sink's thread hands the blocks over in order and serialises a block
// itself when no one has claimed it yet. No thread ever waits while holding a claim, so any
// number of serialisers (none at all) finishes; a failure anywhere stops every thread.
class Pipeline {
public:
    Pipeline(const RowList& rows, size_t rowsPerBlock, size_t slotCount, qsizetype bufferBytes)
        : m_rows(rows), m_rowsPerBlock(rowsPerBlock),
          m_blocks((rows.rowCount + rowsPerBlock - 1) / rowsPerBlock), m_slots(slotCount) {
        for (size_t i = 0; i < slotCount; ++i)
            m_buffers.push_back(std::make_unique<Output>(bufferBytes));
        m_ready.assign(slotCount, NoBlock);
    }

    void serialise() {
        guarded([&] {
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_changed.wait(
                    lock, [&] { return m_stopped || m_next >= m_blocks || m_written + m_slots > m_next; });
                if (m_stopped || m_next >= m_blocks)
                    return;
                const size_t block = m_next++;
                lock.unlock();
                fill(block);
                lock.lock();
                m_ready[block % m_slots] = block;
                m_changed.notify_all();
            }
        });
    }

    bool hand(const XmlStoreWriter::Sink& sink) {
        bool handed = true;
        guarded([&] {
            std::unique_lock lock(m_mutex);
            for (size_t block = 0; block < m_blocks; ++block) {
                const size_t slot = block % m_slots;
                m_changed.wait(lock, [&] { return m_stopped || m_ready[slot] == block || m_next == block; });
                if (m_stopped)
                    return;
                const bool unclaimed = m_next == block;
                if (unclaimed)
                    ++m_next; // nobody took it: serialise it here
                lock.unlock();
                if (unclaimed)
                    fill(block);
                handed = sink(m_buffers[slot]->data(), m_buffers[slot]->size());
                lock.lock();
                m_ready[slot] = NoBlock;
                m_written = block + 1;
                if (!handed)
                    m_stopped = true;
                m_changed.notify_all();
            }
        });
        return handed;
    }

private:
    static constexpr size_t NoBlock = size_t(-1);

    template <typename Work> void guarded(const Work& work) {
        try {
            work();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_changed.notify_all();
            throw;
        }
    }

    void fill(size_t block) {
        Output& out = *m_buffers[block % m_slots];
        out.clear();
        const size_t first = block * m_rowsPerBlock;
        size_t left = std::min(m_rows.rowCount, first + m_rowsPerBlock) - first;
        m_rows.visitFrom(first, [&](const TableSnapshot::Row& row, const RowRun& run) {
            appendRow(out, row, run);
            return --left > 0;
        });
    }

    const RowList& m_rows;
    const size_t m_rowsPerBlock;
    const size_t m_blocks;
    const size_t m_slots;
    std::vector<std::unique_ptr<Output>> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<size_t> m_ready; // per slot: the block it holds, serialised
    size_t m_next = 0;           // the first block nobody has claimed
    size_t m_written = 0;        // blocks handed to the sink
    bool m_stopped = false;
};

} // namespace

bool XmlStoreWriter::write(const Snapshot& snapshot, double bytesPerRow, const Sink& sink) {
    return write(snapshot, snapshot.m_header, bytesPerRow, sink);
}

bool XmlStoreWriter::write(const Snapshot& snapshot, const XmlStoreHeader& header, double bytesPerRow,
                           const Sink& sink) {
    const RowList& rows = *snapshot.m_rows;
    const double perRow = bytesPerRow > 0 ? bytesPerRow : DefaultBytesPerRow;
    const size_t rowsPerBlock = std::max<size_t>(1, size_t(double(BlockBytes) / perRow));
    const size_t blocks = (rows.rowCount + rowsPerBlock - 1) / rowsPerBlock;
    const size_t serialisers = std::min(maxParallelParts() - 1, blocks > 1 ? blocks - 1 : 0);
    // A little room over the block size, so that a block rarely grows its buffer.
    const qsizetype bufferBytes =
        qsizetype(std::min(double(BlockBytes + BlockBytes / 4), perRow * double(rows.rowCount) * 1.25));
    // A block for each serialiser and one for the sink to hand over: every thread has work, and the
    // buffers held stay a few blocks, whatever the store's size.
    Pipeline pipeline(rows, rowsPerBlock, std::min(blocks, serialisers + 2), bufferBytes);

    Output head(4096);
    appendHeader(head, header);
    if (!sink(head.data(), head.size()))
        return false;
    bool handed = false;
    // A part that could not get its own thread runs here before the sink's part; it serialises
    // nothing, leaving every block to the sink's part.
    const std::thread::id caller = std::this_thread::get_id();
    runInParallel(serialisers + 1, [&](size_t part) {
        if (part == 0)
            handed = pipeline.hand(sink);
        else if (std::this_thread::get_id() != caller)
            pipeline.serialise();
    });
    static const char Tail[] = "</database>\n";
    return handed && sink(Tail, qsizetype(sizeof Tail - 1));
}
