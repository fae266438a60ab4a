/*
 * Tests that a table snapshot is taken in chunks of rows, and that retaking it after changes
 * copies only the chunks holding changed rows while sharing the rest with the earlier snapshot.
 * The IncrementalSnapshot fixture saves ManyItems items and reopens the store, so each test starts
 * from rows read from the file with no pending changes. SavedAfterChanges runs each change case
 * through three save rounds and compares a freshly opened store with what the context saw before
 * each save. ContextSnapshotTest takes snapshots of the whole context and checks several things:
 * they answer fetches as the context does, they stay fixed after later changes, they copy few
 * rows, and they outlive the context even while another thread reads them.
 */
#include "ContextSnapshot.h"
#include "StoreTestSupport.h"
#include "TableSnapshot.h"
#include "XmlStoreWriter.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <type_traits>

namespace {

const QString Item = QStringLiteral("Item");
const QString Count = QStringLiteral("count");

// Enough items for several chunks, so that a save can share some and retake others.
constexpr int ManyItems = int(3 * TableSnapshot::ChunkRows + 100);

// Chunk pointers, so that a test can tell a shared chunk from a retaken one by identity rather
// than by contents.
std::vector<const TableSnapshot::Chunk*> chunksOf(const TableSnapshot& snapshot) {
    std::vector<const TableSnapshot::Chunk*> chunks;
    for (const auto& chunk : snapshot.chunks())
        chunks.push_back(chunk.get());
    return chunks;
}

// Flattens the chunks in order and reads the value at index 1, which assumes count is the entity's
// second attribute.
std::vector<qint64> countsOf(const TableSnapshot& snapshot) {
    std::vector<qint64> counts;
    for (const auto& chunk : snapshot.chunks())
        for (const TableSnapshot::Row& row : *chunk)
            counts.push_back(row.values[1].toLongLong());
    return counts;
}

// Same counts read from live rows in the order given, so they can be compared with the snapshot's
// flattened order.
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

// Each row's id and count, in the order given.
std::vector<std::pair<QString, qint64>> contentsOf(const std::vector<TakenRow>& rows) {
    std::vector<std::pair<QString, qint64>> contents;
    for (const TakenRow& row : rows)
        contents.emplace_back(row.values.stringValue(QStringLiteral("id")), row.values.intValue(Count));
    return contents;
}

// Raw object pointers, so tests compare which objects were returned, not just their values; if
// constexpr picks the TakenRow member or the pointer itself at compile time.
template <typename Row> std::vector<const ManagedObject*> rowsOf(const std::vector<Row>& rows) {
    std::vector<const ManagedObject*> held;
    for (const Row& row : rows) {
        if constexpr (std::is_same_v<Row, TakenRow>)
            held.push_back(row.row.get());
        else
            held.push_back(row.get());
    }
    return held;
}

// Inserts without saving and hands the object back so a case can change or delete it before the
// save.
ManagedObjectPtr addItem(ManagedObjectContext& context, const QString& id, qint64 count) {
    ManagedObjectPtr item = context.insertNewObject(Item);
    item->setValue(QStringLiteral("id"), id);
    item->setValue(Count, count);
    return item;
}

// Gathers the writer's output in memory; the sink returns true for every piece. A failed write is
// flagged by the expectation, but the bytes gathered so far are still returned.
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
    // Each item i gets count i, so after the reopen m_rows[i] holds count i in store order, which
    // later checks rely on. The entity is read from the first row, so ManyItems must be above
    // zero.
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

    // Five rows past the first chunk's end, so the change lands in chunk 1 whatever size chunk 0
    // has.
    const size_t inSecondChunk = before.chunks()[0]->size() + 5;
    const ManagedObjectPtr changed = m_rows[inSecondChunk];
    changed->setValue(Count, -1);
    // Only the store order of the changed row is passed; the retake uses it to find the one chunk
    // to copy.
    const TableSnapshot after = before.retaken(m_rows, {changed->storeOrder()});

    EXPECT_EQ(countsOf(after), countsOf(m_rows));
    const std::vector<const TableSnapshot::Chunk*> now = chunksOf(after);
    ASSERT_EQ(now.size(), old.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i] == old[i], i != 1) << "chunk " << i;
    // The changed row is now -1 in the context, but the first snapshot still reads the count SetUp
    // gave it, which equals its index.
    EXPECT_EQ(countsOf(before)[inSecondChunk], qint64(inSecondChunk))
        << "the earlier snapshot keeps what it took";
}

// Deleted rows leave their chunk; rows inserted after the last chunk are cut into new chunks.
TEST_F(IncrementalSnapshot, FollowsDeletesAndInsertsPastTheLastChunk) {
    const TableSnapshot before = TableSnapshot::whole(m_entity, m_rows);
    std::vector<quint64> changed;
    // Row 3 sits in the first chunk, so that chunk must shrink while the inserts go past the last
    // chunk.
    const ManagedObjectPtr deleted = m_rows[3];
    m_context->deleteObject(deleted);
    changed.push_back(deleted->storeOrder());
    for (int i = 0; i < int(3 * TableSnapshot::ChunkRows); ++i)
        changed.push_back(insertItem(*m_context, QStringLiteral("new %1").arg(i), -i)->storeOrder());
    const std::vector<ManagedObjectPtr> rows = m_context->fetch(FetchRequest(Item));

    const TableSnapshot after = before.retaken(rows, changed);
    EXPECT_EQ(after.rowCount(), rows.size());
    EXPECT_EQ(countsOf(after), countsOf(rows));
    // 3 * ChunkRows inserted rows need at least two chunks beyond the old ones, so more than one
    // new chunk is expected.
    EXPECT_GT(after.chunks().size(), before.chunks().size() + 1);
    // No chunk may grow past twice ChunkRows, so the inserts must be cut up rather than all
    // appended to the last chunk.
    for (const auto& chunk : after.chunks())
        EXPECT_LE(chunk->size(), 2 * TableSnapshot::ChunkRows);
}

// Rows in chunks shared between saves write the same bytes as rows taken whole, however the
// writer cuts them into blocks across the chunks.
TEST_F(IncrementalSnapshot, SharedChunksWriteTheSameFileAsAWholeTable) {
    const TableSnapshot before = TableSnapshot::whole(m_entity, m_rows);
    // The row at index 2 * ChunkRows is changed, so that a chunk other than the first is retaken
    // and the others are shared.
    m_rows[2 * TableSnapshot::ChunkRows]->setValue(Count, 12345);
    const TableSnapshot after = before.retaken(m_rows, {m_rows[2 * TableSnapshot::ChunkRows]->storeOrder()});
    XmlStoreHeader header;
    header.uuid = QStringLiteral("UUID");
    // The reference file is written from the live rows, not from a snapshot, with 0 as the
    // bytes-per-row figure.
    const QByteArray whole = written(XmlStoreWriter::Snapshot(header, {{m_entity, &m_rows}}), 0);
    EXPECT_EQ(whole.count("<object "), ManyItems);
    // Taken as bytes per row, the three values shift where blocks fall across chunk edges: 0, a
    // figure at which about 700 rows fill one block, and one row per block. Each must give the
    // reference bytes.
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

// Each round starts from what the earlier saves left, so the incremental path runs on top of its
// own output. m_rows is refetched because a change may delete or insert rows.
TEST_P(SavedAfterChanges, TheFileHoldsWhatTheStoreSees) {
    for (int round = 0; round < 3; ++round) {
        GetParam().change(*m_context, m_rows);
        m_rows = m_context->fetch(FetchRequest(Item));
        const auto expected = contentsOf(*m_context);
        StoreError error;
        // The expected contents are read before the save, so any pending change that the save
        // drops or duplicates shows up in the reopened store.
        ASSERT_TRUE(m_context->save(&error)) << error.userInfoText().toStdString();
        EXPECT_FALSE(m_context->hasChanges());
        EXPECT_EQ(contentsOf(*open()), expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, SavedAfterChanges,
    testing::Values(SaveRounds{"OneChangeInTheMiddle",
                               [](ManagedObjectContext&, std::vector<ManagedObjectPtr>& rows) {
                                   // With no deletes the same middle row is hit each round, and
                                   // its count grows by 1000 per round.
                                   rows[rows.size() / 2]->setValue(
                                       Count, rows[rows.size() / 2]->intValue(Count) + 1000);
                               }},
                    SaveRounds{"ADeleteInEveryChunk",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   // Deletes row 7 and every row ChunkRows further on, spreading
                                   // the deletes across the chunks.
                                   for (size_t i = 7; i < rows.size(); i += TableSnapshot::ChunkRows)
                                       context.deleteObject(rows[i]);
                               }},
                    SaveRounds{"ManyDeletesPurgedBeforeTheSave",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   // Removes every even index, halving the rows in each of the
                                   // three rounds.
                                   for (size_t i = 0; i < rows.size(); i += 2)
                                       context.deleteObject(rows[i]);
                               }},
                    SaveRounds{"InsertsPastTheLastChunk",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>&) {
                                   // 2 * ChunkRows + 10 new rows, enough for more than two chunks
                                   // past the end of the store.
                                   for (int i = 0; i < int(2 * TableSnapshot::ChunkRows + 10); ++i)
                                       addItem(context, QStringLiteral("more %1").arg(i), -i);
                               }},
                    SaveRounds{"InsertedChangedAndDeletedBeforeTheSave",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   // The brief item is inserted, changed and deleted before any
                                   // save, so it must never reach the file.
                                   ManagedObjectPtr brief = addItem(context, QStringLiteral("brief"), 1);
                                   brief->setValue(Count, 2);
                                   context.deleteObject(brief);
                                   // The first row is changed and then deleted; only the delete
                                   // may show in the file.
                                   rows.front()->setValue(Count, rows.front()->intValue(Count) - 1);
                                   context.deleteObject(rows.front());
                               }},
                    SaveRounds{"ChangesAfterAFailedWriting",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   rows[10]->setValue(Count, rows[10]->intValue(Count) + 7);
                                   addItem(context, QStringLiteral("kept pending"), 99);
                                   // The one injected write failure makes this inner save fail, so
                                   // the outer save must still write the change and the pending
                                   // insert from before it, plus the change made after it.
                                   context.failNextWrites(1);
                                   EXPECT_FALSE(context.save());
                                   rows[2 * TableSnapshot::ChunkRows]->setValue(Count, 77);
                               }},
                    SaveRounds{"SnapshotsTakenBetweenTheChanges",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   // An ASSERT inside this lambda returns only from the lambda.
                                   // Each snapshot marks a point between changes, and the outer
                                   // save must still write everything since the last save.
                                   ManagedObjectPtr added = addItem(context, QStringLiteral("added"), 5);
                                   ASSERT_TRUE(context.snapshot());
                                   rows[3]->setValue(Count, rows[3]->intValue(Count) + 11);
                                   added->setValue(Count, 6);
                                   ASSERT_TRUE(context.snapshot());
                                   context.deleteObject(rows[TableSnapshot::ChunkRows + 1]);
                                   addItem(context, QStringLiteral("added later"), 8);
                                   ASSERT_TRUE(context.snapshot());
                               }},
                    SaveRounds{"ChangesWhileASaveIsWritten",
                               [](ManagedObjectContext& context, std::vector<ManagedObjectPtr>& rows) {
                                   rows[1]->setValue(Count, rows[1]->intValue(Count) + 3);
                                   // The change made after the background save starts must still
                                   // be written by the outer save, along with the delete.
                                   ASSERT_TRUE(context.saveInBackground(nullptr));
                                   rows[1]->setValue(Count, rows[1]->intValue(Count) + 3);
                                   context.deleteObject(rows.back());
                               }}),
    [](const testing::TestParamInfo<SaveRounds>& info) { return std::string(info.param.name); });

// Snapshots of the whole context, taken as the background work of the pages takes them.
class ContextSnapshotTest : public IncrementalSnapshot {
protected:
    // Reports the error's description when taking fails and returns whatever it got, which may be
    // null.
    ContextSnapshotPtr take() {
        StoreError error;
        ContextSnapshotPtr snapshot = m_context->snapshot(&error);
        EXPECT_TRUE(snapshot) << error.description.toStdString();
        return snapshot;
    }

    // Parts of the first two items, ranked backwards.
    void addParts() {
        // With i % 2 and 5 - i, item 0 gets ranks 5, 3 and 1, and item 1 gets ranks 4 and 2; the
        // save puts them in the store before any test takes a snapshot.
        for (int i = 0; i < 5; ++i) {
            ManagedObjectPtr part = m_context->insertNewObject(QStringLiteral("Part"));
            part->setValue(QStringLiteral("item_id"), QStringLiteral("item %1").arg(i % 2));
            part->setValue(QStringLiteral("rank"), 5 - i);
        }
        ASSERT_TRUE(m_context->save());
    }
};

// An insert, a change and a delete made a moment before, none of them saved, are in the snapshot, with
// the very rows the context holds.
TEST_F(ContextSnapshotTest, HoldsTheUnsavedChangesOfTheMoment) {
    // The row at 20 is deleted and one item is added, so the taken row count must equal the fetch
    // that excludes the delete and includes the insert.
    m_rows[10]->setValue(Count, -10);
    m_context->deleteObject(m_rows[20]);
    addItem(*m_context, QStringLiteral("new"), 7);
    ASSERT_TRUE(m_context->hasChanges());
    const ContextSnapshotPtr snapshot = take();
    const std::vector<ManagedObjectPtr> now = m_context->fetch(FetchRequest(Item));
    const std::vector<TakenRow> taken = snapshot->fetch(FetchRequest(Item));
    EXPECT_EQ(contentsOf(taken), contentsOf(*m_context));
    // The taken rows must be the context's own objects, not copies with equal values.
    EXPECT_EQ(rowsOf(taken), rowsOf(now));
    EXPECT_EQ(snapshot->table(Item)->rowCount(), now.size());
    EXPECT_EQ(snapshot->storeSerial(), m_context->storeSerial());
    EXPECT_EQ(snapshot->changeCount(), m_context->changeCount());
}

// Whatever the context does after the taking, the snapshot keeps what it took.
TEST_F(ContextSnapshotTest, LaterChangesDoNotReachIt) {
    // Taken before any change, so the save and later snapshot must not alter what it returns.
    const ContextSnapshotPtr snapshot = take();
    const auto before = contentsOf(snapshot->fetch(FetchRequest(Item)));
    m_rows[1]->setValue(Count, 1000);
    m_context->deleteObject(m_rows[2]);
    addItem(*m_context, QStringLiteral("later"), 1);
    ASSERT_TRUE(m_context->save());
    take(); // a later snapshot retakes the chunks this one holds
    EXPECT_EQ(contentsOf(snapshot->fetch(FetchRequest(Item))), before);
    // The delete and the insert came after the taking, so it still holds exactly ManyItems rows.
    EXPECT_EQ(snapshot->table(Item)->rowCount(), size_t(ManyItems));
}

// The snapshot answers a fetch as the context did at the taking: its predicate, its order, store order
// among equal keys, and an unknown entity refused.
TEST_F(ContextSnapshotTest, FetchesAsTheContextFetched) {
    addParts();
    const QString Part = QStringLiteral("Part");
    // Rank 3 is set without saving, so the snapshot must see a pending change, and the Part now
    // ties on rank with another unless it was the one already at 3.
    m_context->fetch(FetchRequest(Part)).front()->setValue(QStringLiteral("rank"), 3);
    // The last request keeps counts 0 to 4 and the last two items, seven rows in all, since count
    // equals index.
    const std::vector<FetchRequest> requests = {
        FetchRequest(Part).where(keyEquals(QStringLiteral("item_id"), QStringLiteral("item 0"))),
        FetchRequest(Part).sortedBy(QStringLiteral("rank")),
        FetchRequest(Part).sortedBy(QStringLiteral("item_id"), false).sortedBy(QStringLiteral("rank")),
        FetchRequest(Item)
            .where(keyLess(Count, 5) || keyGreater(Count, ManyItems - 3))
            .sortedBy(Count, false),
    };
    const ContextSnapshotPtr snapshot = take();
    for (const FetchRequest& request : requests) {
        const std::vector<ManagedObjectPtr> fetched = m_context->fetch(request);
        // A non-empty fetch ensures the comparison that follows is not between two empty lists.
        ASSERT_FALSE(fetched.empty());
        EXPECT_EQ(rowsOf(snapshot->fetch(request)), rowsOf(fetched));
    }
    StoreError error;
    // An unknown entity must give an empty result and the UnknownEntity code rather than a crash
    // or a guess.
    EXPECT_TRUE(snapshot->fetch(FetchRequest(QStringLiteral("Nothing")), &error).empty());
    EXPECT_EQ(error.code, StoreErrorCode::UnknownEntity);
    EXPECT_EQ(snapshot->table(QStringLiteral("Nothing")), nullptr);
}

// Taking costs the rows of the chunks changed since the last snapshot or save, never the store.
TEST_F(ContextSnapshotTest, TakingCopiesOnlyTheChunksChangedSince) {
    struct Step {
        const char* name;
        std::function<void()> change;
        // Rows copied by the next taking must fall within these bounds; steps run in order, and
        // each is measured against the taking before it.
        size_t atLeast, atMost; // rows copied by the next taking
    };
    const Step steps[] = {
        {"nothing since the store was read", [] {}, 0, 0},
        {"one change", [this] { m_rows[5]->setValue(Count, -5); }, 1, 2 * TableSnapshot::ChunkRows},
        {"nothing since the last snapshot", [] {}, 0, 0},
        {"the same row changed many times",
         [this] {
             for (int i = 0; i < 100; ++i)
                 m_rows[5]->setValue(Count, i);
         },
         1, 2 * TableSnapshot::ChunkRows},
        {"a delete and an insert",
         [this] {
             // The delete and the insert may touch two chunks, so up to twice the one-chunk bound
             // may be copied.
             m_context->deleteObject(m_rows[2 * TableSnapshot::ChunkRows]);
             addItem(*m_context, QStringLiteral("new"), 1);
         },
         1, 4 * TableSnapshot::ChunkRows},
        {"changes a save has taken",
         [this] {
             m_rows[7]->setValue(Count, -7);
             // After the save has taken the change, the next snapshot must copy nothing.
             ASSERT_TRUE(m_context->save());
         },
         0, 0},
    };
    for (const Step& step : steps) {
        step.change();
        // The contents check guards against the low bound being reached by copying too little.
        const ContextSnapshotPtr snapshot = take();
        EXPECT_GE(snapshot->takenRows(), step.atLeast) << step.name;
        EXPECT_LE(snapshot->takenRows(), step.atMost) << step.name;
        EXPECT_EQ(contentsOf(snapshot->fetch(FetchRequest(Item))), contentsOf(*m_context)) << step.name;
    }
}

// Another thread reads a snapshot while this one changes the rows and even closes the store.
TEST_F(ContextSnapshotTest, AnotherThreadReadsItWhileTheContextGoesOn) {
    const ContextSnapshotPtr snapshot = take();
    const auto expected = contentsOf(*m_context);
    std::vector<std::pair<QString, qint64>> read;
    // Only the reader writes read, and it is compared only after join.
    std::thread reader([&] {
        for (int round = 0; round < 20; ++round)
            read = contentsOf(snapshot->fetch(FetchRequest(Item)));
    });
    // The main thread changes every third row while the reader fetches, and none of those changes
    // may show in the snapshot.
    for (size_t i = 0; i < m_rows.size(); i += 3)
        m_rows[i]->setValue(Count, -1);
    reader.join();
    EXPECT_EQ(read, expected);
    m_rows.clear();
    // Dropping the rows and the context must leave the snapshot readable with the same contents.
    m_context.reset();
    EXPECT_EQ(contentsOf(snapshot->fetch(FetchRequest(Item))), expected);
}

TEST_F(ContextSnapshotTest, FailsWhenATestAsksForAFailedFetch) {
    // One injected fetch failure makes the next taking fail with InjectedFailure, and the taking
    // after it succeeds, so the injection is used up.
    m_context->failNextFetches(1);
    StoreError error;
    EXPECT_EQ(m_context->snapshot(&error), nullptr);
    EXPECT_EQ(error.code, StoreErrorCode::InjectedFailure);
    EXPECT_NE(m_context->snapshot(), nullptr);
}
