/*
 * Exercises fetching through ManagedObjectContext: predicates, sorting, pending unsaved work, key
 * indexes, error reporting and the conversion setValue applies. The fixture saves four Items with
 * present, absent and empty values and reopens them, so that rows come from the file. Every fetch
 * through fetchIds is also checked against count(). Predicate cases are checked a second time row
 * by row through BoundPredicate, so that the fetch path and in-memory evaluation must agree.
 */
#include "BoundPredicate.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString Item = QStringLiteral("Item");
const QString Part = QStringLiteral("Part");

// Four items, saved, covering present, absent and empty values of every type.
class Fetching : public StoreTest {
protected:
    // A: count 1, ratio 1.5, flag true, 2020, "apple". B: 2, 2.0, false, 2021, "Banana". C: 3,
    // 2.5, true, with no date or text. D: every value absent but a date of 2019-06-01 12:00 and
    // the empty text.
    void SetUp() override {
        std::unique_ptr<ManagedObjectContext> setup = open();
        addItem(*setup, "A", 1, 1.5f, true, utc(2020, 1, 1), QStringLiteral("apple"));
        addItem(*setup, "B", 2, 2.0f, false, utc(2021, 1, 1), QStringLiteral("Banana"));
        addItem(*setup, "C", 3, 2.5f, true, {}, {});
        addItem(*setup, "D", {}, {}, {}, utc(2019, 6, 1, 12), QStringLiteral(""));
        context = saveAndReopen(std::move(setup));
    }

    // id, count and text go through insertItem and the rest through setValue; an empty QVariant
    // leaves that attribute absent, as the conversion test at the end shows.
    static void addItem(ManagedObjectContext& store, const char* id, const QVariant& count,
                        const QVariant& ratio, const QVariant& flag, const QVariant& when,
                        const QVariant& text) {
        ManagedObjectPtr item = insertItem(store, QString::fromLatin1(id), count, text);
        item->setValue(QStringLiteral("ratio"), ratio);
        item->setValue(QStringLiteral("flag"), flag);
        item->setValue(QStringLiteral("when"), when);
    }

    // Fails the test if fetch sets an error or if count() disagrees with the number of rows
    // fetched.
    std::vector<QString> fetchIds(const FetchRequest& request) {
        StoreError error;
        const std::vector<ManagedObjectPtr> rows = context->fetch(request, &error);
        EXPECT_FALSE(error.isSet()) << error.description.toStdString();
        EXPECT_EQ(context->count(request), qint64(rows.size()));
        return idsOf(rows);
    }

    std::vector<QString> where(const Predicate& predicate) {
        return fetchIds(FetchRequest(Item).where(predicate));
    }

    std::unique_ptr<ManagedObjectContext> context;
};

using Ids = std::vector<QString>;

} // namespace

// Absent values match no comparison, so count != 2 gives A and C, but never D. Text compares by
// code point, so "Banana" < "a" because 'B' is 66 and 'a' is 97, and D's "" is lower still.
// Numbers compare across int, float, double and bool, while text against a number matches nothing.
TEST_F(Fetching, PredicatesSelectTheRightRows) {
    const QString count = QStringLiteral("count"), ratio = QStringLiteral("ratio"),
                  flag = QStringLiteral("flag"), when = QStringLiteral("when"), text = QStringLiteral("text");
    const struct {
        const char* name;
        Predicate predicate;
        Ids expected;
    } cases[] = {
        {"int equal", keyEquals(count, 2), {"B"}},
        {"absent is never equal or unequal", keyNotEquals(count, 2), {"A", "C"}},
        {"less", keyLess(count, 3), {"A", "B"}},
        {"less or equal", keyLessOrEqual(count, 3), {"A", "B", "C"}},
        {"greater", keyGreater(count, 1), {"B", "C"}},
        {"greater or equal", keyGreaterOrEqual(count, 1), {"A", "B", "C"}},
        {"int against a double", keyLess(count, 2.5), {"A", "B"}},
        {"int against a whole double", keyEquals(count, 2.0), {"B"}},
        {"float against an int", keyEquals(ratio, 2), {"B"}},
        {"float above an int", keyGreater(ratio, 2), {"C"}},
        {"float against a double constant", keyEquals(ratio, 1.5), {"A"}},
        {"float at a bound", keyLessOrEqual(ratio, 2.5), {"A", "B", "C"}},
        {"boolean true", keyEquals(flag, true), {"A", "C"}},
        {"boolean as a number", keyEquals(flag, 0), {"B"}},
        {"date before", keyLess(when, utc(2020, 6, 1)), {"A", "D"}},
        {"date equal to the millisecond", keyEquals(when, utc(2019, 6, 1, 12)), {"D"}},
        {"date off by a millisecond", keyEquals(when, utc(2019, 6, 1, 12, 0, 0, 1)), {}},
        {"date in another zone", keyEquals(when, utc(2021, 1, 1).toOffsetFromUtc(3600)), {"B"}},
        {"text equal", keyEquals(text, "apple"), {"A"}},
        {"text is case sensitive", keyEquals(text, "Apple"), {}},
        {"text by code point", keyLess(text, "a"), {"B", "D"}},
        {"empty text", keyEquals(text, ""), {"D"}},
        {"absent operand", keyEquals(text, QVariant()), {}},
        {"text against a number", keyEquals(text, 5), {}},
        {"number against a text", keyEquals(count, "2"), {}},
        {"unknown key", keyEquals(QStringLiteral("nope"), 1), {}},
        {"and", keyGreater(count, 1) && keyEquals(flag, true), {"C"}},
        {"or", keyEquals(count, 1) || keyEquals(text, ""), {"A", "D"}},
        {"or over absent", keyNotEquals(count, 1) || keyNotEquals(text, "apple"), {"B", "C", "D"}},
        {"nested",
         (keyEquals(QStringLiteral("id"), "A") || keyEquals(QStringLiteral("id"), "C")) &&
             keyGreater(count, 1),
         {"C"}},
        {"indexed key and more", keyEquals(QStringLiteral("id"), "B") && keyLess(count, 5), {"B"}},
        {"more and indexed key", keyLess(count, 2) && keyEquals(QStringLiteral("id"), "B"), {}},
        {"two indexed keys", keyEquals(QStringLiteral("id"), "A") && keyEquals(text, "apple"), {"A"}},
        {"indexed key never used", keyEquals(QStringLiteral("id"), "Z"), {}},
    };
    // The same rows, fetched once, are filtered again one by one by a predicate bound to each
    // row's entity; the order must match the fetch, which is store order.
    const std::vector<ManagedObjectPtr> all = context->fetch(FetchRequest(Item));
    for (const auto& c : cases) {
        EXPECT_EQ(where(c.predicate), c.expected) << c.name;
        Ids evaluated;
        for (const ManagedObjectPtr& item : all)
            if (BoundPredicate(c.predicate, item->entity()).matches(*item))
                evaluated.push_back(item->stringValue(QStringLiteral("id")));
        EXPECT_EQ(evaluated, c.expected) << c.name << " (row by row)";
    }
}

// E holds 6.2f, which is not the double 6.2. A double constant is compared in the attribute's
// float precision, so equality holds and "less than 6.2, more than 6" finds nothing.
TEST_F(Fetching, DoubleConstantsMatchFloatsInTheirPrecision) {
    addItem(*context, "E", {}, 6.2f, {}, {}, {});
    const QString ratio = QStringLiteral("ratio");
    EXPECT_EQ(where(keyEquals(ratio, 6.2)), Ids{"E"});
    EXPECT_EQ(where(keyLess(ratio, 6.2) && keyGreater(ratio, 6)), Ids{});
    EXPECT_EQ(where(keyGreaterOrEqual(ratio, 6.2)), Ids{"E"});
    EXPECT_EQ(where(keyEquals(ratio, 6.2f)), Ids{"E"});
}

// E shares count 2 with B and F shares count 1 with A, and F has no ratio and a text of "é".
// Ascending by count gives absent D first, then A, F (1), B, E (2), and C (3), with ties in store
// order. Descending reverses the keys but keeps ties in store order and puts absent last. "é"
// (U+00E9) sorts after "b".
TEST_F(Fetching, SortingIsStableWithAbsentValuesFirst) {
    addItem(*context, "E", 2, 9.0f, true, utc(2020, 1, 1), QStringLiteral("b"));
    addItem(*context, "F", 1, {}, false, {}, QString::fromUtf8("é"));
    const struct {
        const char* name;
        FetchRequest request;
        Ids expected;
    } cases[] = {
        {"store order", FetchRequest(Item), {"A", "B", "C", "D", "E", "F"}},
        {"equal keys keep store order",
         FetchRequest(Item).sortedBy(QStringLiteral("count")),
         {"D", "A", "F", "B", "E", "C"}},
        {"descending puts absent last",
         FetchRequest(Item).sortedBy(QStringLiteral("count"), false),
         {"C", "B", "E", "A", "F", "D"}},
        {"second key breaks ties",
         FetchRequest(Item).sortedBy(QStringLiteral("count")).sortedBy(QStringLiteral("id"), false),
         {"D", "F", "A", "E", "B", "C"}},
        {"floats", FetchRequest(Item).sortedBy(QStringLiteral("ratio")), {"D", "F", "A", "B", "C", "E"}},
        {"dates", FetchRequest(Item).sortedBy(QStringLiteral("when")), {"C", "F", "D", "A", "E", "B"}},
        {"booleans", FetchRequest(Item).sortedBy(QStringLiteral("flag")), {"D", "B", "F", "A", "C", "E"}},
        {"texts by code point",
         FetchRequest(Item).sortedBy(QStringLiteral("text")),
         {"C", "D", "B", "A", "E", "F"}},
        {"unknown key keeps store order",
         FetchRequest(Item).sortedBy(QStringLiteral("nope")),
         {"A", "B", "C", "D", "E", "F"}},
        {"filtered and sorted",
         FetchRequest(Item)
             .where(keyEquals(QStringLiteral("flag"), true))
             .sortedBy(QStringLiteral("id"), false),
         {"E", "C", "A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fetchIds(c.request), c.expected) << c.name;
}

// An unsaved insert, a changed value and a deletion are all seen by fetch and count: A now matches
// count 2 beside N, and the deleted B is gone from every result.
TEST_F(Fetching, SeesPendingWorkBeforeTheSave) {
    insertItem(*context, QStringLiteral("N"), 2);
    const ManagedObjectPtr a =
        context->fetch(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), "A"))).front();
    a->setValue(QStringLiteral("count"), 2);
    const ManagedObjectPtr b =
        context->fetch(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), "B"))).front();
    context->deleteObject(b);
    EXPECT_EQ(where(keyEquals(QStringLiteral("count"), 2)), (Ids{"A", "N"}));
    EXPECT_EQ(fetchIds(FetchRequest(Item)), (Ids{"A", "C", "D", "N"}));
    EXPECT_EQ(context->count(FetchRequest(Item)), 4);
    EXPECT_TRUE(a->isUpdated());
    EXPECT_TRUE(b->isDeleted());

    // Inserted and deleted before any save: it simply goes, and leaves nothing to save.
    ManagedObjectPtr passing = insertItem(*context, QStringLiteral("P"), 2);
    // Deleting an object inserted since the last save drops its insert, so the save after it has
    // nothing to write for P.
    context->deleteObject(passing);
    EXPECT_FALSE(passing->isInserted());
    EXPECT_TRUE(passing->isDeleted());
    EXPECT_EQ(where(keyEquals(QStringLiteral("id"), "P")), Ids{});

    context = saveAndReopen(std::move(context));
    EXPECT_EQ(fetchIds(FetchRequest(Item)), (Ids{"A", "C", "D", "N"}));
    EXPECT_EQ(where(keyEquals(QStringLiteral("count"), 2)), (Ids{"A", "N"}));
}

// The first lookup by id builds the index. Each later setValue, deletion and insert must move,
// drop or add the entry, with results still in store order.
TEST_F(Fetching, IndexesFollowChangesAndDeletes) {
    const QString id = QStringLiteral("id");
    EXPECT_EQ(where(keyEquals(id, "A")), Ids{"A"}); // builds the index
    const ManagedObjectPtr a = context->fetch(FetchRequest(Item).where(keyEquals(id, "A"))).front();
    a->setValue(id, QStringLiteral("A2"));
    EXPECT_EQ(where(keyEquals(id, "A")), Ids{});
    EXPECT_EQ(where(keyEquals(id, "A2")), Ids{"A2"});
    // A comes before B in the store, so the two "B" rows are A, then B.
    a->setValue(id, QStringLiteral("B")); // now shares its key with B, which comes later in the store
    EXPECT_EQ(where(keyEquals(id, "B")), (Ids{"B", "B"}));
    a->setValue(id, QStringLiteral("A2"));
    a->setValue(id, QStringLiteral("B"));
    EXPECT_EQ(where(keyEquals(id, "B")), (Ids{"B", "B"})) << "a key set twice is listed once";
    a->setValue(id, QVariant());
    EXPECT_EQ(where(keyEquals(id, "B")), Ids{"B"});
    a->setValue(id, QStringLiteral("A"));
    context->deleteObject(a);
    EXPECT_EQ(where(keyEquals(id, "A")), Ids{});
    const ManagedObjectPtr late = insertItem(*context, QStringLiteral("A"));
    EXPECT_EQ(where(keyEquals(id, "A")), Ids{"A"});
    EXPECT_EQ(where(keyEquals(id, "A")).size(), 1u);
    EXPECT_EQ(context->fetch(FetchRequest(Item).where(keyEquals(id, "A"))).front(), late);
}

// 300 parts: i % 3 == 0 gives 100 in A and 200 in B. Deleting every even i leaves 50 in A (i % 6
// == 3) and 100 in B. Moving i % 6 == 1 into A takes 50 from B, giving 100 and 50. Ranks rise in
// store order.
TEST_F(Fetching, IndexedBucketsSurviveManyChangesAndDeletes) {
    const QString itemID = QStringLiteral("item_id");
    std::vector<ManagedObjectPtr> parts;
    for (int i = 0; i < 300; ++i) {
        ManagedObjectPtr part = context->insertNewObject(Part);
        part->setValue(QStringLiteral("id"), QStringLiteral("P%1").arg(i));
        part->setValue(itemID, i % 3 == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        part->setValue(QStringLiteral("rank"), i);
        parts.push_back(part);
    }
    const auto countFor = [&](const char* item) {
        return context->count(FetchRequest(Part).where(keyEquals(itemID, item)));
    };
    EXPECT_EQ(countFor("A"), 100);
    EXPECT_EQ(countFor("B"), 200);
    for (int i = 0; i < 300; i += 2)
        context->deleteObject(parts[size_t(i)]);
    for (int i = 1; i < 300; i += 6)
        parts[size_t(i)]->setValue(itemID, QStringLiteral("A"));
    EXPECT_EQ(countFor("A"), 50 + 50);
    EXPECT_EQ(countFor("B"), 50);
    const std::vector<ManagedObjectPtr> inA =
        context->fetch(FetchRequest(Part).where(keyEquals(itemID, "A")));
    for (size_t i = 1; i < inA.size(); ++i)
        EXPECT_LT(inA[i - 1]->intValue(QStringLiteral("rank")), inA[i]->intValue(QStringLiteral("rank")));
    context = saveAndReopen(std::move(context));
    EXPECT_EQ(countFor("A"), 100);
    EXPECT_EQ(countFor("B"), 50);
}

// Of 40 parts, i % 4 == 0 puts 0, 4, …, 36 in A. Deleting 0 and moving 1 leaves A as 1, 4, …, 36
// (10) and B as 29. prepareIndexes builds the indexes before any lookup asks for them.
TEST_F(Fetching, IndexesPreparedAheadServeWhatLookupsWouldHave) {
    const QString itemID = QStringLiteral("item_id");
    const QString id = QStringLiteral("id");
    std::vector<ManagedObjectPtr> parts;
    for (int i = 0; i < 40; ++i) {
        ManagedObjectPtr part = context->insertNewObject(Part);
        part->setValue(id, QStringLiteral("P%1").arg(i));
        part->setValue(itemID, i % 4 == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        part->setValue(QStringLiteral("rank"), i);
        parts.push_back(part);
    }
    context->deleteObject(parts[0]);
    parts[1]->setValue(itemID, QStringLiteral("A"));
    // A key no entity has and a key that is no text are passed over.
    context->prepareIndexes({id, itemID, QStringLiteral("count"), QStringLiteral("nothing")});
    const auto ranksIn = [&](const char* item) {
        std::vector<qint64> ranks;
        for (const ManagedObjectPtr& part : context->fetch(FetchRequest(Part).where(keyEquals(itemID, item))))
            ranks.push_back(part->intValue(QStringLiteral("rank")));
        return ranks;
    };
    EXPECT_EQ(ranksIn("A"), (std::vector<qint64>{1, 4, 8, 12, 16, 20, 24, 28, 32, 36}));
    EXPECT_EQ(ranksIn("B").size(), 29u);
    EXPECT_EQ(where(keyEquals(id, "B")), Ids{"B"});
    EXPECT_EQ(where(keyEquals(QStringLiteral("count"), 2)), Ids{"B"});
    // Prepared indexes follow later work like those built by a lookup.
    parts[4]->setValue(itemID, QStringLiteral("B"));
    // Moving 4 to B and deleting 8 leaves 8 ranks in A, and the inserted Item shares id "B" with
    // the old B.
    context->deleteObject(parts[8]);
    insertItem(*context, QStringLiteral("B"));
    EXPECT_EQ(ranksIn("A"), (std::vector<qint64>{1, 12, 16, 20, 24, 28, 32, 36}));
    EXPECT_EQ(where(keyEquals(id, "B")), (Ids{"B", "B"}));
    context->prepareIndexes({itemID}); // already built: nothing changes
    EXPECT_EQ(ranksIn("A").size(), 8u);
}

// An unknown entity fails fetch and count with UnknownEntity, and insertNewObject gives nullptr.
TEST_F(Fetching, ReportsUnknownEntitiesAndRequestedFailures) {
    StoreError error;
    EXPECT_TRUE(context->fetch(FetchRequest(QStringLiteral("Nope")), &error).empty());
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_EQ(error.code, StoreErrorCode::UnknownEntity);
    EXPECT_EQ(context->count(FetchRequest(QStringLiteral("Nope")), &error), 0);
    EXPECT_TRUE(error.isSet());
    EXPECT_EQ(context->insertNewObject(QStringLiteral("Nope")), nullptr);

    // The two injected failures are used by one fetch and one count, so the third call, a fetch,
    // returns all four rows and clears the error.
    context->failNextFetches(2);
    EXPECT_TRUE(context->fetch(FetchRequest(Item), &error).empty());
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_EQ(error.code, StoreErrorCode::InjectedFailure);
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_EQ(context->count(FetchRequest(Item), &error), 0);
    EXPECT_TRUE(error.isSet());
    EXPECT_EQ(context->fetch(FetchRequest(Item), &error).size(), 4u);
    EXPECT_FALSE(error.isSet()) << "a success clears the error";
}

// Each given value is stored as the attribute's type: count as qint64, ratio as float, flag as
// bool, text as QString. A time at +01:00 becomes the same instant in UTC, 01:00+01:00 being 00:00
// UTC.
TEST_F(Fetching, ValuesAreConvertedToTheAttributesType) {
    const ManagedObjectPtr item = context->insertNewObject(Item);
    const struct {
        const char* key;
        QVariant given;
        QVariant stored;
    } cases[] = {
        {"count", QVariant(int(5)), QVariant::fromValue<qint64>(5)},
        {"count", QVariant(QStringLiteral("12")), QVariant::fromValue<qint64>(12)},
        {"ratio", QVariant(int(3)), QVariant(3.0f)},
        {"ratio", QVariant(6.2), QVariant(6.2f)},
        {"flag", QVariant(int(1)), QVariant(true)},
        {"flag", QVariant(0.0), QVariant(false)},
        {"when", QVariant(QDateTime(QDate(2020, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 3600)),
         QVariant(utc(2020, 1, 1))},
        {"text", QVariant(qint64(7)), QVariant(QStringLiteral("7"))},
        {"text", QVariant(QByteArray("bytes")), QVariant(QStringLiteral("bytes"))},
    };
    for (const auto& c : cases) {
        item->setValue(QString::fromLatin1(c.key), c.given);
        const QVariant stored = item->value(QString::fromLatin1(c.key));
        EXPECT_EQ(stored.metaType(), c.stored.metaType()) << c.key;
        EXPECT_EQ(stored, c.stored) << c.key;
    }
    // A value that cannot be converted leaves the earlier 12. An invalid date or an empty QVariant
    // removes the value, and an unknown key stores nothing.
    item->setValue(QStringLiteral("count"), QVariant(QStringLiteral("not a number")));
    EXPECT_EQ(item->value(QStringLiteral("count")), QVariant::fromValue<qint64>(12))
        << "unconvertible is ignored";
    item->setValue(QStringLiteral("when"), QVariant(QDateTime()));
    EXPECT_FALSE(item->hasValue(QStringLiteral("when")));
    item->setValue(QStringLiteral("count"), QVariant());
    EXPECT_FALSE(item->hasValue(QStringLiteral("count")));
    item->setValue(QStringLiteral("nope"), 1);
    EXPECT_FALSE(item->hasValue(QStringLiteral("nope")));
}
