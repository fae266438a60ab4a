#include "StoreTestSupport.h"
#include "TableSnapshot.h"
#include "XmlStoreWriter.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const QString Item = QStringLiteral("Item");
const QString Count = QStringLiteral("count");

// Enough items for several chunks, so that a save can share some and retake others.
constexpr int ManyItems = int(3 * TableSnapshot::ChunkRows + 100);

std::vector<const TableSnapshot::Chunk*> chunksOf(const TableSnapshot& snapshot) {
    std::vector<const TableSnapshot::Chunk*> chunks;
    for (const auto& chunk : snapshot.chunks())
        chunks.push_back(chunk.get());
    return chunks;
}

std::vector<qint64> countsOf(const TableSnapshot& snapshot) {
    std::vector<qint64> counts;
    for (const auto& chunk : snapshot.chunks())
        for (const TableSnapshot::Row& row : *chunk)
            counts.push_back(row.values[1].toLongLong());
    return counts;
}

std::vector<qint64> countsOf(const std::vector<ManagedObjectPtr>& rows) {
    std::vector<qint64> counts;
    for (const ManagedObjectPtr& row : rows)
        counts.push_back(row->intValue(Count));
    return counts;
}

// Each item's id and count, in store order: what the file must hold after a save.
std::vector<std::pair<QString, qint64>> contentsOf(ManagedObjectContext& context) {
    std::vector<std::pair<QString, qint64>> contents;
    for (const ManagedObjectPtr& row : context.fetch(FetchRequest(Item)))
        contents.emplace_back(row->stringValue(QStringLiteral("id")), row->intValue(Count));
    return contents;
}

ManagedObjectPtr addItem(ManagedObjectContext& context, const QString& id, qint64 count) {
    ManagedObjectPtr item = context.insertNewObject(Item);
    item->setValue(QStringLiteral("id"), id);
    item->setValue(Count, count);
    return item;
}

QByteArray written(const XmlStoreWriter::Snapshot& snapshot, double bytesPerRow) {
    QByteArray bytes;
    EXPECT_TRUE(XmlStoreWriter::write(snapshot, bytesPerRow, [&](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    }));
    return bytes;
}

} // namespace

class IncrementalSnapshot : public StoreTest {
protected:
    void SetUp() override {
        std::unique_ptr<ManagedObjectContext> context = open();
        for (int i = 0; i < ManyItems; ++i)
            insertItem(*context, QStringLiteral("item %1").arg(i), i);
        m_context = saveAndReopen(std::move(context));
        m_rows = m_context->fetch(FetchRequest(Item));
        m_entity = &m_rows.front()->entity();
    }

    std::unique_ptr<ManagedObjectContext> m_context;
    std::vector<ManagedObjectPtr> m_rows;
    const EntityDescription* m_entity = nullptr;
};

// A retaken snapshot holds the rows as they are now, yet shares every chunk no change touched.
TEST_F(IncrementalSnapshot, RetakesOnlyTheChunksOfTheChangedRows) {
    const TableSnapshot before = TableSnapshot::whole(m_entity, m_rows);
    ASSERT_EQ(before.rowCount(), m_rows.size());
    ASSERT_GE(before.chunks().size(), 3u);
    const std::vector<const TableSnapshot::Chunk*> old = chunksOf(before);

    const size_t inSecondChunk = before.chunks()[0]->size() + 5;
    const ManagedObjectPtr changed = m_rows[inSecondChunk];
    changed->setValue(Count, -1);
    const TableSnapshot after = before.retaken(m_rows, {changed->storeOrder()});

    EXPECT_EQ(countsOf(after), countsOf(m_rows));
    const std::vector<const TableSnapshot::Chunk*> now = chunksOf(after);
    ASSERT_EQ(now.size(), old.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i] == old[i], i != 1) << "chunk " << i;
    EXPECT_EQ(countsOf(before)[inSecondChunk], qint64(inSecondChunk))
        << "the earlier snapshot keeps what it took";
}

// Deleted rows leave their chunk; rows inserted after the last chunk are cut into new chunks.
TEST_F(IncrementalSnapshot, FollowsDeletesAndInsertsPastTheLastChunk) {
    const TableSnapshot before = TableSnapshot::whole(m_entity, m_rows);
    std::vector<quint64> changed;
    const ManagedObjectPtr deleted = m_rows[3];
    m_context->deleteObject(deleted);
    changed.push_back(deleted->storeOrder());
    for (int i = 0; i < int(3 * TableSnapshot::ChunkRows); ++i)
        changed.push_back(insertItem(*m_context, QStringLiteral("new %1").arg(i), -i)->storeOrder());
    const std::vector<ManagedObjectPtr> rows = m_context->fetch(FetchRequest(Item));

    const TableSnapshot after = before.retaken(rows, changed);
    EXPECT_EQ(after.rowCount(), rows.size());
    EXPECT_EQ(countsOf(after), countsOf(rows));
    EXPECT_GT(after.chunks().size(), before.chunks().size() + 1);
    for (const auto& chunk : after.chunks())
        EXPECT_LE(chunk->size(), 2 * TableSnapshot::ChunkRows);
}

// Rows in chunks shared between saves write the same bytes as rows taken whole, however the
// writer cuts them into blocks across the chunks.
TEST_F(IncrementalSnapshot, SharedChunksWriteTheSameFileAsAWholeTable) {
    const TableSnapshot before = TableSnapshot::whole(m_entity, m_rows);
    m_rows[2 * TableSnapshot::ChunkRows]->setValue(Count, 12345);
    const TableSnapshot after = before.retaken(m_rows, {m_rows[2 * TableSnapshot::ChunkRows]->storeOrder()});
    XmlStoreHeader header;
    header.uuid = QStringLiteral("UUID");
    const QByteArray whole = written(XmlStoreWriter::Snapshot(header, {{m_entity, &m_rows}}), 0);
    EXPECT_EQ(whole.count("<object "), ManyItems);
    for (double bytesPerRow :
         {0.0, double(XmlStoreWriter::BlockBytes) / 700, double(XmlStoreWriter::BlockBytes)})
        EXPECT_EQ(written(XmlStoreWriter::Snapshot(header, std::vector<TableSnapshot>{after}), bytesPerRow),
                  whole)
            << bytesPerRow;
}

// Whatever happened since the last save, and whatever saves came before, the file holds exactly
// what the store sees: each case changes the store and saves, round after round.
struct SaveRounds {
    const char* name;
    std::function<void(ManagedObjectContext&, std::vector<ManagedObjectPtr>&)> change;
};

class SavedAfterChanges : public IncrementalSnapshot, public testing::WithParamInterface<SaveRounds> {};

TEST_P(SavedAfterChanges, TheFileHoldsWhatTheStoreSees) {
    for (int round = 0; round < 3; ++round) {
        GetParam().change(*m_context, m_rows);
        m_rows = m_context->fetch(FetchRequest(Item));
        const auto expected = contentsOf(*m_context);
        StoreError error;
        ASSERT_TRUE(m_context->save(&error)) << error.userInfoText().toStdString();
        EXPECT_FALSE(m_context->hasChanges());
        EXPECT_EQ(contentsOf(*open()), expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, SavedAfterChanges,
    testing::Values(SaveRounds{"OneChangeInTheMiddle",
                               [](ManagedObjectContext&, std::vector<ManagedObjectPtr>& rows) {
                                   rows[rows.size() / 2]->setValue(
                                       Count, rows[rows.size() / 2]->intValue(Count) + 1000);
                               }},
                    SaveRounds{"ADeleteInEveryChunk",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   for (size_t i = 7; i < rows.size(); i += TableSnapshot::ChunkRows)
                                       context.deleteObject(rows[i]);
                               }},
                    SaveRounds{"ManyDeletesPurgedBeforeTheSave",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   for (size_t i = 0; i < rows.size(); i += 2)
                                       context.deleteObject(rows[i]);
                               }},
                    SaveRounds{"InsertsPastTheLastChunk",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>&) {
                                   for (int i = 0; i < int(2 * TableSnapshot::ChunkRows + 10); ++i)
                                       addItem(context, QStringLiteral("more %1").arg(i), -i);
                               }},
                    SaveRounds{"InsertedChangedAndDeletedBeforeTheSave",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   ManagedObjectPtr brief = addItem(context, QStringLiteral("brief"), 1);
                                   brief->setValue(Count, 2);
                                   context.deleteObject(brief);
                                   rows.front()->setValue(Count, rows.front()->intValue(Count) - 1);
                                   context.deleteObject(rows.front());
                               }},
                    SaveRounds{"ChangesAfterAFailedWriting",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   rows[10]->setValue(Count, rows[10]->intValue(Count) + 7);
                                   addItem(context, QStringLiteral("kept pending"), 99);
                                   context.failNextWrites(1);
                                   EXPECT_FALSE(context.save());
                                   rows[2 * TableSnapshot::ChunkRows]->setValue(Count, 77);
                               }},
                    SaveRounds{"ChangesWhileASaveIsWritten",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   rows[1]->setValue(Count, rows[1]->intValue(Count) + 3);
                                   ASSERT_TRUE(context.saveInBackground(nullptr));
                                   rows[1]->setValue(Count, rows[1]->intValue(Count) + 3);
                                   context.deleteObject(rows.back());
                               }}),
    [](const testing::TestParamInfo<SaveRounds>& info) { return std::string(info.param.name); });
