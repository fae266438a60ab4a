/*
 * Round-trip tests for the object store: each test opens a context on the fixture's file, inserts
 * rows or writes store XML directly, saves and reopens, then checks both the values read back and
 * the bytes written. Rows are fetched by entity name and read through typed accessors that take a
 * fallback for a missing attribute. Changes reach the file only through save or saveAndReopen, so
 * every check of fileBytes follows one of them. Raw files written with writeFile stand for stores
 * made by an earlier writer and must open without being seen as changed.
 */
#include "StoreTestSupport.h"

#include <QRegularExpression>
#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Entity name used in fetches; the file records it as type "ITEM", and a file using "Item" is read
// too.
const QString Item = QStringLiteral("Item");

// Reports a failure unless exactly one row exists, but still returns the first row, or nullptr
// when none, so callers can ASSERT on the result.
ManagedObjectPtr onlyItem(ManagedObjectContext& context) {
    const std::vector<ManagedObjectPtr> items = context.fetch(FetchRequest(Item));
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? nullptr : items.front();
}

} // namespace

using RoundTrip = StoreTest;

TEST_F(RoundTrip, EveryTypeComesBackExactly) {
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"count", QVariant::fromValue<qint64>(0)},
        {"count", QVariant::fromValue<qint64>(-1)},
        {"count", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max())},
        {"count", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())},
        {"ratio", QVariant(6.2f)},
        {"ratio", QVariant(0.1f)},
        {"ratio", QVariant(-1.0e-30f)},
        {"ratio", QVariant(FLT_MAX)},
        {"ratio", QVariant(FLT_MIN / 4)}, // subnormal
        {"ratio", QVariant(3.0f)},
        {"flag", QVariant(true)},
        {"flag", QVariant(false)},
        {"when", utc(2001, 1, 1)},
        {"when", utc(2024, 4, 1, 12, 34, 56, 789)},
        {"when", utc(2000, 12, 31, 23, 59, 59, 999)},
        {"when", utc(1969, 7, 20, 20, 17, 40, 1)},
        {"when", utc(1900, 1, 1)},
        {"when", utc(1871, 5, 4, 3, 2, 1, 500)},
        {"when", utc(9999, 12, 31, 23, 59, 59, 999)},
        {"text", QStringLiteral("")},
        {"text", QStringLiteral(" ")},
        {"text", QStringLiteral("  leading and trailing  ")},
        {"text", QStringLiteral("a<b>&c\"d'e")},
        {"text", QStringLiteral("&amp; is already escaped; &#38; too")},
        {"text", QStringLiteral("]]> and <![CDATA[x]]>")},
        {"text", QStringLiteral("line1\nline2\r\nline3\rend\n")},
        {"text", QStringLiteral("\ttab\t")},
        {"text", QString::fromUtf8("Ünïcödé – 日本語 😀")},
        {"text", QStringLiteral("delete") + QChar(0x7F) + QChar(0x80) + QChar(0xFFFD)},
        {"text", QStringLiteral("<attribute name=\"x\">y</attribute></object>")},
    };
    // Each case starts from a removed file, so the reopened store holds only that case's row.
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        QFile::remove(path());
        std::unique_ptr<ManagedObjectContext> context = open();
        context->insertNewObject(Item)->setValue(key, c.value);
        context = saveAndReopen(std::move(context));
        const ManagedObjectPtr item = onlyItem(*context);
        ASSERT_TRUE(item);
        const QVariant read = item->value(key);
        // The type is checked apart from the value, so a float read back as double or an int64 as
        // a smaller integer fails here even where equality alone might not.
        EXPECT_EQ(read.metaType(), c.value.metaType()) << c.key << " " << c.value.toString().toStdString();
        EXPECT_EQ(read, c.value) << c.key << " " << c.value.toString().toStdString() << " read "
                                 << read.toString().toStdString();
        // memcmp compares the bit patterns, stricter than ==, so the subnormal FLT_MIN / 4 and the
        // extremes must come back bit for bit.
        if (c.value.metaType().id() == QMetaType::Float) {
            const float written = c.value.toFloat(), back = read.toFloat();
            EXPECT_EQ(std::memcmp(&written, &back, sizeof(float)), 0) << c.value.toString().toStdString();
        }
        // Dates must keep the millisecond and come back in UTC, not in local time.
        if (c.value.metaType().id() == QMetaType::QDateTime) {
            EXPECT_EQ(read.toDateTime().toMSecsSinceEpoch(), c.value.toDateTime().toMSecsSinceEpoch());
            EXPECT_EQ(read.toDateTime().timeSpec(), Qt::UTC);
        }
    }
}

TEST_F(RoundTrip, AbsentIsNotTheEmptyText) {
    std::unique_ptr<ManagedObjectContext> context = open();
    // The first row gets an empty text, the second none at all; the two must stay apart after a
    // save.
    insertItem(*context, QStringLiteral("empty"), {}, QStringLiteral(""));
    insertItem(*context, QStringLiteral("absent"));
    context = saveAndReopen(std::move(context));
    const std::vector<ManagedObjectPtr> items = context->fetch(FetchRequest(Item));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->hasValue(QStringLiteral("text")));
    EXPECT_TRUE(items[0]->hasStringValue(QStringLiteral("text")));
    // An empty stored text counts as a value, so the fallback is not used and the result is empty.
    EXPECT_EQ(items[0]->stringValue(QStringLiteral("text"), QStringLiteral("fallback")), QString());
    EXPECT_FALSE(items[1]->hasValue(QStringLiteral("text")));
    EXPECT_FALSE(items[1]->value(QStringLiteral("text")).isValid());
    EXPECT_EQ(items[1]->stringValue(QStringLiteral("text"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
    EXPECT_FALSE(items[1]->hasValue(QStringLiteral("count")));
    // An absent count falls back to the given 7.
    EXPECT_EQ(items[1]->intValue(QStringLiteral("count"), 7), 7);
    // The empty text is written as an attribute with nothing between its tags; the absent one
    // writes no attribute, so the name appears once.
    EXPECT_TRUE(fileBytes().contains("<attribute name=\"text\" type=\"string\"></attribute>"));
    EXPECT_EQ(fileBytes().count("name=\"text\""), 1);
}

TEST_F(RoundTrip, WritesTheStoreLayout) {
    std::unique_ptr<ManagedObjectContext> context = open();
    ManagedObjectPtr item = insertItem(*context, QStringLiteral("A1"), QVariant::fromValue<qint64>(4));
    item->setValue(QStringLiteral("ratio"), 6.2f);
    item->setValue(QStringLiteral("flag"), true);
    item->setValue(QStringLiteral("when"), utc(2020, 1, 2));
    ASSERT_TRUE(context->save());
    const QString file = QString::fromUtf8(fileBytes());
    // The header must match byte for byte, blank line and four-space indents included.
    EXPECT_TRUE(file.startsWith(
        QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                       "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n"
                       "\n<database>\n    <databaseInfo>\n"
                       "        <version>134481920</version>\n        <UUID>")))
        << file.toStdString();
    // The UUID is upper-case hex in 8-4-4-4-12 groups.
    EXPECT_TRUE(file.contains(
        QRegularExpression(QStringLiteral("<UUID>[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                          "[0-9A-F]{12}</UUID>"))));
    // The one inserted row took z1, so the next number is 2.
    EXPECT_TRUE(file.contains(QStringLiteral("<nextObjectID>2</nextObjectID>")));
    EXPECT_TRUE(file.contains(QStringLiteral("<metadata>")));
    // A new store's metadata holds nothing but the save's mark.
    EXPECT_TRUE(file.contains(QRegularExpression(QStringLiteral(
        "<dict>\\s*<key>QuorvantellSaveMark</key>\\s*<string>[0-9a-f]{32}</string>\\s*</dict>"))))
        << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("<object type=\"ITEM\" id=\"z1\">")));
    EXPECT_TRUE(file.contains(QStringLiteral("<attribute name=\"id\" type=\"string\">A1</attribute>")));
    EXPECT_TRUE(file.contains(QStringLiteral("<attribute name=\"count\" type=\"int64\">4</attribute>")));
    // The float is written as 6.2, not the long expansion 6.19999980926513671875 found in older
    // files.
    EXPECT_TRUE(file.contains(QStringLiteral("<attribute name=\"ratio\" type=\"float\">6.2</attribute>")));
    EXPECT_TRUE(file.contains(QStringLiteral("<attribute name=\"flag\" type=\"bool\">1</attribute>")));
    // Dates are seconds after the reference instant with 20 decimals: 599616000 is 6940 days of
    // 86400 seconds.
    EXPECT_TRUE(file.contains(
        QStringLiteral("<attribute name=\"when\" type=\"date\">599616000.00000000000000000000</attribute>")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("</database>\n")));
}

TEST_F(RoundTrip, IdsStayStableAndNewRowsTakeTheNextNumber) {
    std::unique_ptr<ManagedObjectContext> context = open();
    for (const char* id : {"a", "b", "c"})
        insertItem(*context, QString::fromLatin1(id));
    context = saveAndReopen(std::move(context));
    const QByteArray first = fileBytes();
    EXPECT_TRUE(first.contains("id=\"z1\"") && first.contains("id=\"z2\"") && first.contains("id=\"z3\""));
    // The 36 characters after the 6-character "<UUID>" tag.
    const QString uuid = QString::fromUtf8(first.mid(first.indexOf("<UUID>") + 6, 36));

    // Deleting "a" frees z1, which is not reused: "d" takes z4 and the next number becomes 5.
    context->deleteObject(
        context->fetch(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), "a"))).front());
    insertItem(*context, QStringLiteral("d"));
    context = saveAndReopen(std::move(context));
    const QByteArray second = fileBytes();
    EXPECT_FALSE(second.contains("id=\"z1\""));
    EXPECT_TRUE(second.contains(
        "<object type=\"ITEM\" id=\"z2\">\n        <attribute name=\"id\" type=\"string\">b<"));
    EXPECT_TRUE(second.contains(
        "<object type=\"ITEM\" id=\"z4\">\n        <attribute name=\"id\" type=\"string\">d<"));
    EXPECT_TRUE(second.contains("<nextObjectID>5</nextObjectID>"));
    // The store keeps the same UUID from one save to the next.
    EXPECT_TRUE(second.contains(("<UUID>" + uuid + "</UUID>").toUtf8()));

    // A deleted number is never handed out again, even once it is the highest.
    context->deleteObject(
        context->fetch(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), "d"))).front());
    // Saving after deleting "d" leaves z3 as the highest id in the file, yet "e" still takes z5.
    ASSERT_TRUE(context->save());
    insertItem(*context, QStringLiteral("e"));
    context = saveAndReopen(std::move(context));
    EXPECT_TRUE(fileBytes().contains("id=\"z5\""));
    // Rows come back as b, c, e, the order of their numbers.
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item))), (std::vector<QString>{"b", "c", "e"}));
}

TEST_F(RoundTrip, KeepsTheUuidAndMetadataOfAFileItOpens) {
    // The file has a single object, z7, and metadata with an escaped key and nested data.
    writeFile(storeFile(
        "    <object type=\"ITEM\" id=\"z7\"><attribute name=\"id\" type=\"string\">x</attribute></object>\n",
        "<plist version=\"1.0\"><dict><key>Origin &amp; Kind</key><string>kept</string>"
        "<key>Versions</key><dict><key>Item</key><data>AbC=</data></dict></dict></plist>"));
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("y"));
    context = saveAndReopen(std::move(context));
    const QByteArray file = fileBytes();
    EXPECT_TRUE(file.contains("<UUID>0A1B2C3D-0000-4000-8000-00000000ABCD</UUID>"));
    EXPECT_TRUE(file.contains("<nextObjectID>101</nextObjectID>"));
    // The new row takes z100, not z8, so the number comes from the file's header rather than from
    // its highest id; the next number becomes 101.
    EXPECT_TRUE(file.contains("id=\"z100\""));
    EXPECT_TRUE(file.contains("<key>Origin &amp; Kind</key>"));
    EXPECT_TRUE(file.contains("<string>kept</string>"));
    // Metadata the store does not use is written back unchanged, escapes and data included.
    EXPECT_TRUE(file.contains("<data>AbC=</data>"));
    // Saved twice, the metadata stays the same but for the mark each save makes anew.
    insertItem(*context, QStringLiteral("z"));
    ASSERT_TRUE(context->save());
    const QByteArray again = fileBytes();
    const QRegularExpression mark(
        QStringLiteral("<key>QuorvantellSaveMark</key>\\s*<string>([0-9a-f]{32})</string>"));
    // The text from "<metadata>" up to, not including, "</metadata>".
    const auto metadataOf = [&](const QByteArray& bytes) {
        const qsizetype from = bytes.indexOf("<metadata>");
        return QString::fromUtf8(bytes.mid(from, bytes.indexOf("</metadata>") - from));
    };
    const QRegularExpressionMatch first = mark.match(metadataOf(file));
    const QRegularExpressionMatch second = mark.match(metadataOf(again));
    ASSERT_TRUE(first.hasMatch() && second.hasMatch()) << again.toStdString();
    // Each save makes a new mark.
    EXPECT_NE(first.captured(1), second.captured(1));
    // With the mark removed, the two metadata texts must be identical.
    EXPECT_EQ(metadataOf(again).remove(mark), metadataOf(file).remove(mark));
}

TEST_F(RoundTrip, ReadsTheOlderWritersForms) {
    // Forms an older writer used: exponent dates, numeric and named character references, CDATA, a
    // double for a float attribute, int16 and int32 types, a relationship element and the type
    // name "Item".
    writeFile(
        storeFile("    <object type=\"ITEM\" id=\"z3\">\n"
                  "        <attribute name=\"when\" type=\"date\">5.99616000123e8</attribute>\n"
                  "        <attribute name=\"text\" type=\"string\">caf&#233; &#x1F600; "
                  "&lt;&gt;&amp;&quot;&apos;</attribute>\n"
                  "        <attribute name=\"ratio\" type=\"double\">6.2000000000000002</attribute>\n"
                  "        <attribute name=\"id\" type=\"string\"><![CDATA[a<b]]></attribute>\n"
                  "        <attribute name=\"flag\" type=\"bool\">0</attribute>\n"
                  "        <attribute name=\"count\" type=\"int16\">-12</attribute>\n"
                  "        <relationship name=\"parts\" type=\"0/0\" destination=\"PART\" idrefs=\"z4 "
                  "z5\"></relationship>\n"
                  "    </object>\n"
                  "    <object type=\"Item\" id=\"z4\">\n"
                  "        <attribute name=\"count\" type=\"int32\">2147483647</attribute>\n"
                  "        <attribute name=\"ratio\" type=\"float\">6.19999980926513671875</attribute>\n"
                  "        <attribute name=\"when\" type=\"date\">-31622400.5</attribute>\n"
                  "    </object>\n"));
    std::unique_ptr<ManagedObjectContext> context = open();
    const std::vector<ManagedObjectPtr> items = context->fetch(FetchRequest(Item));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->intValue(QStringLiteral("count")), -12);
    // The double text is read into the attribute's float type, equal to 6.2f.
    EXPECT_EQ(items[0]->value(QStringLiteral("ratio")), QVariant(6.2f));
    EXPECT_EQ(items[0]->value(QStringLiteral("flag")), QVariant(false));
    // 5.99616000123e8 is 599616000.123 seconds, 123 ms past the same day as the layout test's
    // date.
    EXPECT_EQ(items[0]->dateValue(QStringLiteral("when")), utc(2020, 1, 2, 0, 0, 0, 123));
    EXPECT_EQ(items[0]->stringValue(QStringLiteral("text")), QString::fromUtf8("café 😀 <>&\"'"));
    EXPECT_EQ(items[0]->stringValue(QStringLiteral("id")), QStringLiteral("a<b"));
    EXPECT_EQ(items[1]->intValue(QStringLiteral("count")), 2147483647);
    EXPECT_EQ(items[1]->value(QStringLiteral("ratio")), QVariant(6.2f));
    // -31622400.5 is 366 days of 86400 seconds and half a second before the reference instant.
    EXPECT_EQ(items[1]->dateValue(QStringLiteral("when")), utc(2000, 1, 1, 0, 0, 0, 0).addMSecs(-500));
    EXPECT_FALSE(items[1]->hasValue(QStringLiteral("id")));
    // Reading older forms counts as no change, so nothing is pending to save.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(RoundTrip, DatesRoundToTheNearestMillisecond) {
    const struct {
        const char* text;
        qint64 msecsAfterReference;
    } cases[] = {
        {"0.0004", 0},      {"0.0005", 1},   {"0.00049999999999", 0}, {"1.9996", 2000},
        {"-0.0004", 0},     {"-0.0006", -1}, {"-1.5", -1500},         {"12", 12000},
        {"1.5e3", 1500000}, {"7.", 7000},    {"0.1234567", 123},      {"+2.5", 2500},
    };
    for (const auto& c : cases) {
        writeFile(
            storeFile(QByteArray("<object type=\"ITEM\" id=\"z1\"><attribute name=\"when\" type=\"date\">") +
                      c.text + "</attribute></object>"));
        std::unique_ptr<ManagedObjectContext> context = open();
        // Each text form must open without an error.
        ASSERT_TRUE(context) << c.text;
        EXPECT_EQ(onlyItem(*context)->dateValue(QStringLiteral("when")),
                  utc(2001, 1, 1).addMSecs(c.msecsAfterReference))
            << c.text;
    }
}

TEST_F(RoundTrip, NamesWithMarkupCharactersSurvive) {
    // Entity and attribute names hold every character that needs escaping in XML, so the writer
    // must escape names as well as values.
    const std::optional<ManagedObjectModel> odd = ManagedObjectModel::fromJson(
        R"({"entities":[{"name":"Odd&\"Co'","attributes":[{"name":"a<b>&\"c'","type":"integer64"}]}]})");
    ASSERT_TRUE(odd);
    // open takes a shared model, so the parsed model is copied into one.
    const auto model = std::make_shared<const ManagedObjectModel>(*odd);
    StoreError error;
    std::unique_ptr<ManagedObjectContext> context = ManagedObjectContext::open(model, path(), &error);
    ASSERT_TRUE(context);
    context->insertNewObject(QStringLiteral("Odd&\"Co'"))->setValue(QStringLiteral("a<b>&\"c'"), 5);
    ASSERT_TRUE(context->save(&error));
    context = ManagedObjectContext::open(model, path(), &error);
    ASSERT_TRUE(context) << error.userInfoText().toStdString();
    const std::vector<ManagedObjectPtr> rows = context->fetch(FetchRequest(QStringLiteral("Odd&\"Co'")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->intValue(QStringLiteral("a<b>&\"c'")), 5);
}

// XML has no form for some characters, not even a reference: a text holds none of them, from
// the moment it is set, so that the value in memory is the one a save and a reopen give.
TEST_F(RoundTrip, TextsDropWhatXmlCannotHold) {
    // The two halves of one character; alone, each is not valid text.
    const QChar high(0xD83D), low(0xDE00);
    const struct {
        const char* name;
        QString set;
        QString held;
    } cases[] = {
        {"control character", QStringLiteral("Red\x01 Sox"), QStringLiteral("Red Sox")},
        {"NUL and unit separator", QString(QChar(0)) + QStringLiteral("A") + QChar(0x1F),
         QStringLiteral("A")},
        {"escape", QStringLiteral("\x1b[1mBold"), QStringLiteral("[1mBold")},
        {"U+FFFE and U+FFFF", QStringLiteral("x") + QChar(0xFFFE) + QStringLiteral("y") + QChar(0xFFFF),
         QStringLiteral("xy")},
        {"lone surrogates", QStringLiteral("a") + high + QStringLiteral("b") + low,
         QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b") + QChar(0xFFFD)},
        {"tab, line feed, carriage return", QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {"a pair of surrogates", QStringLiteral("smile ") + high + low,
         QStringLiteral("smile ") + high + low},
    };
    for (const auto& c : cases) {
        QFile::remove(path());
        std::unique_ptr<ManagedObjectContext> context = open();
        ManagedObjectPtr item = insertItem(*context, c.set, {}, c.set);
        // Characters are dropped when the value is set, so memory already holds the filtered text
        // before any save.
        EXPECT_EQ(item->stringValue(QStringLiteral("id")), c.held) << c.name;
        // A query with the unfiltered text still finds the one row, before and after the reopen.
        EXPECT_EQ(context->count(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), c.set))), 1)
            << c.name;
        context = saveAndReopen(std::move(context));
        const QByteArray file = fileBytes();
        // Each numeric character reference written must be 0xD or at least 0x20, so tab and line
        // feed have to be written as they are, never as references.
        for (const QRegularExpressionMatch& reference :
             QRegularExpression(QStringLiteral("&#(x?)([0-9a-fA-F]+);"))
                 .globalMatch(QString::fromUtf8(file))) {
            // Base 16 after "&#x", base 10 after "&#".
            const uint code =
                reference.captured(2).toUInt(nullptr, reference.captured(1).isEmpty() ? 10 : 16);
            EXPECT_TRUE(code == 0xD || code >= 0x20) << c.name << " wrote &#" << code << ";";
        }
        EXPECT_FALSE(file.contains("\xef\xbf\xbe") || file.contains("\xef\xbf\xbf")) << c.name;
        const ManagedObjectPtr read = onlyItem(*context);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->stringValue(QStringLiteral("id")), c.held) << c.name;
        EXPECT_EQ(read->stringValue(QStringLiteral("text")), c.held) << c.name;
        EXPECT_EQ(context->count(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), c.set))), 1)
            << c.name;
    }
}

TEST_F(RoundTrip, ControlCharacterReferencesOfEarlierFilesAreDropped) {
    writeFile(storeFile("    <object type=\"ITEM\" id=\"z1\"><attribute name=\"id\" type=\"string\">"
                        "Red&#1; So&#x1F;x&#13;&#65534;</attribute></object>\n"));
    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    // &#1; and &#x1F; are dropped, &#13; becomes a carriage return and &#65534; (0xFFFE) is
    // dropped, leaving "Red Sox\r".
    EXPECT_EQ(onlyItem(*context)->stringValue(QStringLiteral("id")), QStringLiteral("Red Sox\r"));
}
