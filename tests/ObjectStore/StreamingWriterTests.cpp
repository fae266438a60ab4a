#include "StoreTestSupport.h"
#include "XmlStoreWriter.h"

#include <gtest/gtest.h>
#include <new>

namespace {

const QString Item = QStringLiteral("Item");

// Writes the rows of the Item table into memory with the given block size (as bytes per row).
struct MemoryWrite {
    QByteArray bytes;
    int calls = 0;
    int refuseAtCall = -1; // the sink refuses its n-th call
    int throwAtCall = -1;  // the sink runs out of memory at its n-th call

    bool run(const std::vector<ManagedObjectPtr>& rows, const EntityDescription& entity, double bytesPerRow) {
        XmlStoreHeader header;
        header.uuid = QStringLiteral("UUID");
        header.nextObjectID = 1000;
        return XmlStoreWriter::write(XmlStoreWriter::Snapshot(header, {{&entity, &rows}}), bytesPerRow,
                                     [&](const char* data, qsizetype size) {
                                         ++calls;
                                         if (calls == throwAtCall)
                                             throw std::bad_alloc();
                                         if (calls == refuseAtCall)
                                             return false;
                                         bytes.append(data, size);
                                         return true;
                                     });
    }
};

} // namespace

class StreamingWriter : public StoreTest {
protected:
    void SetUp() override {
        std::unique_ptr<ManagedObjectContext> context = open();
        for (int i = 0; i < 300; ++i)
            insertItem(*context, QStringLiteral("item %1").arg(i), i,
                       i % 3 ? QVariant(QStringLiteral("<&>")) : QVariant());
        m_context = saveAndReopen(std::move(context));
        m_rows = m_context->fetch(FetchRequest(Item));
        m_entity = &m_rows.front()->entity();
    }

    std::unique_ptr<ManagedObjectContext> m_context;
    std::vector<ManagedObjectPtr> m_rows;
    const EntityDescription* m_entity = nullptr;
};

// However the rows are cut into blocks (one block; a block per row, far more blocks than buffers
// and threads), the file holds the same bytes in the same order.
TEST_F(StreamingWriter, EveryBlockSizeWritesTheSameFile) {
    MemoryWrite whole;
    ASSERT_TRUE(whole.run(m_rows, *m_entity, 1));
    EXPECT_EQ(whole.calls, 3) << "header, one block, tail";
    for (double bytesPerRow :
         {0.0, 1000.0, double(XmlStoreWriter::BlockBytes) / 7, double(XmlStoreWriter::BlockBytes)}) {
        MemoryWrite split;
        ASSERT_TRUE(split.run(m_rows, *m_entity, bytesPerRow));
        EXPECT_EQ(split.bytes, whole.bytes) << bytesPerRow;
    }
    MemoryWrite perRow;
    ASSERT_TRUE(perRow.run(m_rows, *m_entity, double(XmlStoreWriter::BlockBytes)));
    EXPECT_EQ(perRow.calls, 302);
    EXPECT_TRUE(whole.bytes.endsWith("    </object>\n</database>\n"));
    EXPECT_EQ(whole.bytes.count("<object "), 300);

    std::vector<ManagedObjectPtr> none;
    MemoryWrite empty;
    ASSERT_TRUE(empty.run(none, *m_entity, double(XmlStoreWriter::BlockBytes)));
    EXPECT_TRUE(empty.bytes.endsWith("</databaseInfo>\n</database>\n"));
}

// A refusing sink stops the writing at once; running out of memory on the way comes back as
// the exception, after every thread stopped, instead of ending the process.
TEST_F(StreamingWriter, AFailureStopsEveryThread) {
    for (int at : {1, 2, 150, 302}) {
        MemoryWrite refused;
        refused.refuseAtCall = at;
        EXPECT_FALSE(refused.run(m_rows, *m_entity, double(XmlStoreWriter::BlockBytes))) << at;
        EXPECT_EQ(refused.calls, at);

        MemoryWrite thrown;
        thrown.throwAtCall = at;
        EXPECT_THROW(thrown.run(m_rows, *m_entity, double(XmlStoreWriter::BlockBytes)), std::bad_alloc) << at;
        EXPECT_EQ(thrown.calls, at);
    }
}
