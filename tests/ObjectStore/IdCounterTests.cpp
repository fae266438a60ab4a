// Row ids run from z1 to z9007199254740991 (2^53 - 1), the largest integer a double holds exactly.
// Whatever the file's counter says, a store of valid rows opens and keeps taking new rows.

#include "FileIDAllocator.h"
#include "StoreTestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString Item = QStringLiteral("Item");

// Each row carries its "z" row id and a string attribute named "id" holding the key, which is the
// text fileIdOf later searches for.
QByteArray item(const QByteArray& id, const QByteArray& key) {
    return "    <object type=\"ITEM\" id=\"" + id + "\"><attribute name=\"id\" type=\"string\">" + key +
           "</attribute></object>\n";
}

// The counter is set by text replacement, so it only takes effect where storeFile writes its
// counter as 100; the new value goes in verbatim, which is how the negative and over-64-bit
// counters reach the file.
QByteArray withCounter(const QByteArray& counter, const QByteArray& objects) {
    return storeFile(objects).replace("<nextObjectID>100<", "<nextObjectID>" + counter + "<");
}

// The largest row id here is 7, so wherever the counter is unusable the next row is expected at z8
// and the counter written is 9.
const QByteArray TwoRows = item("z1", "a") + item("z7", "b");
// With the last id in the range held, no id lies past the largest row, so new rows must fill gaps
// starting at z2, and the counter written stays 2^53.
const QByteArray LastIdTaken = item("z1", "a") + item("z9007199254740991", "b");

// The "z" id of the written row whose "id" is the key; empty when there is none.
QString fileIdOf(const QByteArray& file, const QString& key) {
    // The key is escaped and must be followed by '<', so a key "a" cannot match a row whose key is
    // "ab"; the row's "z" id is the one capture.
    const QRegularExpression row(
        QStringLiteral("id=\"(z\\d+)\">\\s*<attribute name=\"id\" type=\"string\">") +
        QRegularExpression::escape(key) + QLatin1Char('<'));
    // With no match, captured(1) gives an empty string, which is the "none" case above.
    return row.match(QString::fromUtf8(file)).captured(1);
}

// A take() that yields nothing is skipped, so the result is shorter than count once the ids run
// out.
std::vector<qint64> takeAll(FileIDAllocator& ids, int count) {
    std::vector<qint64> taken;
    for (int i = 0; i < count; ++i)
        if (const std::optional<qint64> id = ids.take())
            taken.push_back(*id);
    return taken;
}

} // namespace

using IdCounter = StoreTest;

// Open, add a row, save, reopen: the row is there under the id expected, and the counter written
// is one past the largest id (2^53 once the last id is held).
TEST_F(IdCounter, ACounterNeverLocksTheStore) {
    const struct {
        const char* name;
        QByteArray counter;
        QByteArray objects;
        QByteArray newID;
        QByteArray counterWritten;
    } cases[] = {
        {"2^53 - 1 leaves one id", "9007199254740991", TwoRows, "z9007199254740991", "9007199254740992"},
        {"2^53", "9007199254740992", TwoRows, "z8", "9"},
        {"2^53 + 1", "9007199254740993", TwoRows, "z8", "9"},
        {"2^63 - 1", "9223372036854775807", TwoRows, "z8", "9"},
        {"past 64 bits", "99999999999999999999999", TwoRows, "z8", "9"},
        {"zero", "0", TwoRows, "z8", "9"},
        {"negative", "-12", TwoRows, "z8", "9"},
        {"2^53 over no rows", "9007199254740992", "", "z1", "2"},
        {"2^63 - 1 over no rows", "9223372036854775807", "", "z1", "2"},
        {"below the largest row id", "3", TwoRows, "z8", "9"},
        {"the last id held, counter 2^53", "9007199254740992", LastIdTaken, "z2", "9007199254740992"},
        {"the last id held, counter 2^63 - 1", "9223372036854775807", LastIdTaken, "z2", "9007199254740992"},
        {"the last id held, counter 100", "100", LastIdTaken, "z2", "9007199254740992"},
    };
    // Every case writes its own file, so no case sees ids taken by an earlier one.
    for (const auto& c : cases) {
        writeFile(withCounter(c.counter, c.objects));
        std::unique_ptr<ManagedObjectContext> context = open();
        ASSERT_TRUE(context) << c.name;
        const std::vector<QString> before = idsOf(context->fetch(FetchRequest(Item)));
        insertItem(*context, QStringLiteral("new"));
        context = saveAndReopen(std::move(context));
        ASSERT_TRUE(context) << c.name;
        std::vector<QString> expected = before;
        expected.push_back(QStringLiteral("new"));
        EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item))), expected) << c.name;
        const QByteArray file = fileBytes();
        // Example: counter "2^53 + 1" is out of range and TwoRows' largest id is 7, so the new row
        // is z8 and 9 is written.
        EXPECT_EQ(fileIdOf(file, QStringLiteral("new")), QString::fromLatin1(c.newID)) << c.name;
        EXPECT_TRUE(file.contains("<nextObjectID>" + c.counterWritten + "</nextObjectID>")) << c.name;
    }
}

// Past the end of the range each save fills the lowest ids no row holds, those of deleted rows among
// them, so new rows are saved as long as any id is left.
TEST_F(IdCounter, PastTheLastIdNewRowsTakeTheLowestFreeIds) {
    // A counter of 2^53 - 2 leaves two ids, which a and b take; c and d then fill the lowest free
    // ids, z1 and z3, since z2 is held.
    writeFile(withCounter("9007199254740990", item("z2", "two") + item("z4", "four")));
    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    for (const char* key : {"a", "b", "c", "d"})
        insertItem(*context, QString::fromLatin1(key));
    context = saveAndReopen(std::move(context));
    ASSERT_TRUE(context);
    QByteArray file = fileBytes();
    EXPECT_EQ(fileIdOf(file, QStringLiteral("a")), QStringLiteral("z9007199254740990"));
    EXPECT_EQ(fileIdOf(file, QStringLiteral("b")), QStringLiteral("z9007199254740991"));
    EXPECT_EQ(fileIdOf(file, QStringLiteral("c")), QStringLiteral("z1"));
    EXPECT_EQ(fileIdOf(file, QStringLiteral("d")), QStringLiteral("z3"));

    // Deleting the row keyed "four" frees z4.
    for (const ManagedObjectPtr& row : context->fetch(FetchRequest(Item)))
        if (row->stringValue(QStringLiteral("id")) == QStringLiteral("four"))
            context->deleteObject(row);
    // The delete is saved before e and f are added, so z4 is free when they are numbered and they
    // take z4 and z5.
    ASSERT_TRUE(context->save());
    insertItem(*context, QStringLiteral("e"));
    insertItem(*context, QStringLiteral("f"));
    context = saveAndReopen(std::move(context));
    ASSERT_TRUE(context);
    file = fileBytes();
    EXPECT_EQ(fileIdOf(file, QStringLiteral("e")), QStringLiteral("z4"));
    EXPECT_EQ(fileIdOf(file, QStringLiteral("f")), QStringLiteral("z5"));
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item))),
              (std::vector<QString>{"two", "a", "b", "c", "d", "e", "f"}));
}

TEST(FileIDAllocator, TakesTheCounterThenTheLowestFreeIdsUntilNoneIsLeft) {
    const struct {
        const char* name;
        std::vector<qint64> used;
        qint64 counter;
        qint64 max;
        int wanted;
        std::vector<qint64> taken;
        bool canTakeAll;
    } cases[] = {
        {"counter only", {1, 2}, 3, 10, 3, {3, 4, 5}, true},
        {"counter, then the gaps", {2, 4}, 9, 10, 5, {9, 10, 1, 3, 5}, true},
        {"counter run out", {1, 3, 10}, 11, 10, 3, {2, 4, 5}, true},
        {"counter below a used id", {1, 6}, 2, 10, 2, {7, 8}, true},
        {"counter beyond the range", {}, 1000, 10, 2, {1, 2}, true},
        {"every id but two held", {1, 2, 3, 5, 6, 7, 8, 10}, 11, 10, 3, {4, 9}, false},
        {"every id held", {1, 2, 3}, 4, 3, 1, {}, false},
    };
    for (const auto& c : cases) {
        // Arguments are the ids held, the counter and the largest id allowed.
        FileIDAllocator ids(c.used, c.counter, c.max);
        // Example: in "every id but two held" only 4 and 9 are free, so three cannot all be taken
        // and takeAll returns just {4, 9}.
        EXPECT_EQ(ids.canTake(c.wanted), c.canTakeAll) << c.name;
        EXPECT_EQ(takeAll(ids, c.wanted), c.taken) << c.name;
        // One more id can be taken only while the ids held and taken number fewer than max; in
        // "every id held" 3 ids fill a range of 3, so it cannot.
        EXPECT_EQ(ids.canTake(1), c.used.size() + c.taken.size() < size_t(c.max)) << c.name;
    }
}
