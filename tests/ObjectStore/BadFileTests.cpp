#include "StoreTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <random>

namespace {

const QString Item = QStringLiteral("Item");

QByteArray item(const QByteArray& id, const QByteArray& attributes) {
    return "    <object type=\"ITEM\" id=\"" + id + "\">" + attributes + "</object>\n";
}

QByteArray attribute(const QByteArray& name, const QByteArray& type, const QByteArray& value) {
    return "<attribute name=\"" + name + "\" type=\"" + type + "\">" + value + "</attribute>";
}

const QByteArray ValidObjects =
    item("z1", attribute("id", "string", "a") + attribute("count", "int64", "1")) +
    item("z2", attribute("id", "string", "b") + attribute("when", "date", "0.5"));

class BadFiles : public StoreTest {
protected:
    // Opens a file that must be refused, and checks that the refusal left it as it was.
    void expectRefused(const char* name, const QByteArray& bytes) {
        writeFile(bytes);
        StoreError error;
        const std::unique_ptr<ManagedObjectContext> context =
            ManagedObjectContext::open(m_model, path(), &error);
        EXPECT_FALSE(context) << name;
        EXPECT_EQ(error.domain, QStringLiteral("ObjectStore")) << name;
        EXPECT_EQ(error.code, StoreErrorCode::NotAStore) << name;
        EXPECT_FALSE(error.userInfo.value(QStringLiteral("reason")).toString().isEmpty()) << name;
        EXPECT_EQ(error.userInfo.value(QStringLiteral("path")).toString(), path()) << name;
        EXPECT_EQ(fileBytes(), bytes) << name;
    }

    // Many rows, so that the file is parsed in parts on several threads.
    QByteArray largeStore() {
        QFile::remove(path());
        std::unique_ptr<ManagedObjectContext> context = open();
        for (int i = 0; i < 40000; ++i) {
            ManagedObjectPtr row =
                insertItem(*context, QStringLiteral("item-%1").arg(i), i,
                           i % 7 ? QVariant(QStringLiteral("text <%1> & more").arg(i % 100)) : QVariant());
            row->setValue(QStringLiteral("when"), utc(2020, 1, 1).addSecs(i));
        }
        EXPECT_TRUE(context->save());
        return fileBytes();
    }
};

} // namespace

TEST_F(BadFiles, FilesThatAreNotStoresAreRefusedAndLeftAlone) {
    const QByteArray valid = storeFile(ValidObjects);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"blank", " \n\t\n"},
        {"truncated", valid.left(valid.size() - 40)},
        {"cut in a tag", valid.left(valid.indexOf("<attribute") + 5)},
        {"not XML", "this is not a store"},
        {"JSON", R"({"database": []})"},
        {"other root", "<?xml version=\"1.0\"?><store><object type=\"ITEM\" id=\"z1\"/></store>"},
        {"two roots", storeFile(ValidObjects) + "<database/>"},
        {"mismatched tags", storeFile(item("z1", "<attribute name=\"id\" type=\"string\">a</attribut>"))},
        {"unknown entity", storeFile(item("z1", "").replace("ITEM", "GADGET"))},
        {"missing entity", storeFile("<object id=\"z1\"></object>")},
        {"integer text", storeFile(item("z1", attribute("count", "int64", "abc")))},
        {"integer fraction", storeFile(item("z1", attribute("count", "int64", "1.5")))},
        {"integer overflow", storeFile(item("z1", attribute("count", "int64", "99999999999999999999")))},
        {"empty integer", storeFile(item("z1", attribute("count", "int64", "")))},
        {"float text", storeFile(item("z1", attribute("ratio", "float", "x")))},
        {"float overflow", storeFile(item("z1", attribute("ratio", "float", "1e60")))},
        {"boolean word", storeFile(item("z1", attribute("flag", "bool", "yes")))},
        {"date text", storeFile(item("z1", attribute("when", "date", "x")))},
        {"date out of range", storeFile(item("z1", attribute("when", "date", "1e300")))},
        {"date not a number", storeFile(item("z1", attribute("when", "date", "nan")))},
        {"type against the model", storeFile(item("z1", attribute("count", "string", "1")))},
        {"unknown type", storeFile(item("z1", attribute("count", "decimal", "1")))},
        {"missing id", storeFile("<object type=\"ITEM\"></object>")},
        {"id without z", storeFile(item("12", ""))},
        {"id not a number", storeFile(item("zabc", ""))},
        {"id zero", storeFile(item("z0", ""))},
        {"negative id", storeFile(item("z-3", ""))},
        {"repeated id", storeFile(item("z1", "") + item("z2", "") + item("z1", ""))},
        {"bad nextObjectID", storeFile("").replace("<nextObjectID>100", "<nextObjectID>many")},
        {"fractional nextObjectID", storeFile("").replace("<nextObjectID>100", "<nextObjectID>100.5")},
        {"empty nextObjectID", storeFile("").replace("<nextObjectID>100", "<nextObjectID>")},
        {"declared entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE database [<!ENTITY boom \"BOOM\">]>\n<database>" +
             item("z1", attribute("id", "string", "&boom;")) + "</database>"},
        {"declared entity unused",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE database [<!ENTITY x \"y\">]>\n<database></database>"},
        {"undeclared entity", storeFile(item("z1", attribute("id", "string", "&boom;")))},
        {"unfinished reference", storeFile(item("z1", attribute("id", "string", "a &amp b")))},
        {"bad character reference", storeFile(item("z1", attribute("id", "string", "&#xD800;")))},
        {"entity in the metadata",
         storeFile("", "<plist version=\"1.0\"><dict><key>&boom;</key></dict></plist>")},
        {"entity in an integer", storeFile(item("z1", attribute("count", "int64", "&boom;")))},
        {"control character reference in the metadata",
         storeFile("", "<plist version=\"1.0\"><dict><key>a&#1;b</key></dict></plist>")},
        {"NUL after the root", storeFile(ValidObjects) + QByteArray(1, '\0') + "garbage"},
        {"UTF-16",
         QByteArray("\xff\xfe") +
             QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(storeFile(ValidObjects)).utf16()),
                        storeFile(ValidObjects).size() * 2)},
        {"id beyond the id range", storeFile(item("z9007199254740992", ""))},
        {"object in an unknown element", storeFile(ValidObjects + "<group>" + item("z3", "") + "</group>")},
        {"object in an object", storeFile(item("z1", item("z2", "")))},
        {"object in an attribute",
         storeFile(item("z1", "<attribute name=\"id\" type=\"string\">a" + item("z2", "") + "</attribute>"))},
        {"object in the database info",
         storeFile("").replace("</databaseInfo>", item("z1", "") + "</databaseInfo>")},
        {"object in the metadata",
         storeFile(ValidObjects, "<plist version=\"1.0\"><dict>" + item("z3", "") + "</dict></plist>")},
        {"metadata nested 200,000 deep",
         storeFile(ValidObjects, QByteArray("<plist>") + QByteArray("<dict>").repeated(200000) +
                                     QByteArray("</dict>").repeated(200000) + "</plist>")},
    };
    for (const auto& c : cases)
        expectRefused(c.name, c.bytes);
}

TEST_F(BadFiles, TextThatIsNotUtf8OrNotXmlIsRefusedWhereverItStands) {
    const struct {
        const char* name;
        QByteArray bytes;
    } sequences[] = {
        {"NUL", QByteArray(1, '\0')},
        {"control character", "\x01"},
        {"escape character", "\x1b"},
        {"lone continuation byte", "\x80"},
        {"lead byte without its continuation", "\xc3("},
        {"sequence cut short", "\xe2\x82"},
        {"overlong slash", "\xc0\xaf"},
        {"overlong three bytes", "\xe0\x80\xaf"},
        {"encoded surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"byte never in UTF-8", "\xff"},
        {"U+FFFE", "\xef\xbf\xbe"},
        {"U+FFFF", "\xef\xbf\xbf"},
    };
    const auto places = [](const QByteArray& bad) {
        return std::vector<std::pair<const char*, QByteArray>>{
            {"in a value", storeFile(item("z1", attribute("id", "string", "a" + bad + "b")))},
            {"in an attribute name", storeFile(item("z1", attribute("i" + bad, "string", "a")))},
            {"in the metadata", storeFile("", "<plist><dict><key>" + bad + "</key></dict></plist>")},
            {"in a comment", storeFile("<!-- " + bad + " -->" + ValidObjects)},
            {"between objects", storeFile(item("z1", "") + bad + item("z2", ""))},
            {"at the end", storeFile(ValidObjects) + bad},
        };
    };
    for (const auto& sequence : sequences)
        for (const auto& [place, bytes] : places(sequence.bytes))
            expectRefused((std::string(sequence.name) + " " + place).c_str(), bytes);
}

TEST_F(BadFiles, TextXmlAllowsIsRead) {
    writeFile(
        storeFile(item("z1", attribute("id", "string", "\xc2\x80 \xef\xbf\xbd \xf4\x8f\xbf\xbf \x7f\t")),
                  "<plist><dict><key>\xe2\x82\xac</key></dict></plist>")
            .prepend("\xef\xbb\xbf"));
    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item))),
              std::vector<QString>{QString::fromUtf8("\xc2\x80 \xef\xbf\xbd \xf4\x8f\xbf\xbf \x7f\t")});
}

TEST_F(BadFiles, DeepNestingIsWalkedWithoutRecursion) {
    const QByteArray deep = QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000);
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"in the metadata", storeFile(ValidObjects, "<plist><dict>" + deep + "</dict></plist>"), false},
        {"in an unknown element", storeFile(ValidObjects + "<note>" + deep + "</note>"), true},
        {"in a value", storeFile(item("z1", attribute("id", "string", deep)) + item("z2", "")), true},
        {"in a relationship",
         storeFile(item("z1", "<relationship>" + deep + "</relationship>") + item("z2", "")), true},
    };
    for (const auto& c : cases) {
        if (!c.opens) {
            expectRefused(c.name, c.bytes);
            continue;
        }
        writeFile(c.bytes);
        std::unique_ptr<ManagedObjectContext> context = open();
        ASSERT_TRUE(context) << c.name;
        EXPECT_EQ(context->count(FetchRequest(Item)), 2) << c.name;
    }
}

TEST_F(BadFiles, ReadingToleratesAnOlderOrNewerModel) {
    writeFile(storeFile(
        item("z1", attribute("id", "string", "a") + attribute("retired", "int64", "not checked") +
                       attribute("count", "int64", "4") +
                       "<relationship name=\"parts\" type=\"0/0\" destination=\"PART\" "
                       "idrefs=\"z2\"></relationship>") +
        item("z2", "") + "    <note>an element the store does not know</note>\n" +
        item("z3", "<attribute name=\"count\">7</attribute><attribute type=\"int64\">8</attribute>")));
    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    const std::vector<ManagedObjectPtr> items = context->fetch(FetchRequest(Item));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->stringValue(QStringLiteral("id")), QStringLiteral("a"));
    EXPECT_EQ(items[0]->intValue(QStringLiteral("count")), 4);
    EXPECT_FALSE(items[0]->hasValue(QStringLiteral("retired")));
    for (const char* key : {"id", "count", "ratio", "flag", "when", "text"})
        EXPECT_FALSE(items[1]->hasValue(QString::fromLatin1(key))) << key;
    EXPECT_EQ(items[2]->intValue(QStringLiteral("count")), 7)
        << "a value without a declared type reads as the model's";

    items[1]->setValue(QStringLiteral("count"), 1);
    context = saveAndReopen(std::move(context));
    EXPECT_FALSE(fileBytes().contains("retired"));
    EXPECT_FALSE(fileBytes().contains("relationship"));
    EXPECT_EQ(context->count(FetchRequest(Item)), 3);
}

TEST_F(BadFiles, LargeFilesReadTheSameInParts) {
    const QByteArray original = largeStore();
    ASSERT_GT(original.size(), 8 * 1024 * 1024);
    const auto expectAllRows = [&](const char* name) {
        std::unique_ptr<ManagedObjectContext> context = open();
        ASSERT_TRUE(context) << name;
        const std::vector<ManagedObjectPtr> items = context->fetch(FetchRequest(Item));
        ASSERT_EQ(items.size(), 40000u) << name;
        for (int i : {0, 1, 7, 19999, 20000, 39999}) {
            EXPECT_EQ(items[size_t(i)]->stringValue(QStringLiteral("id")), QStringLiteral("item-%1").arg(i))
                << name;
            EXPECT_EQ(items[size_t(i)]->intValue(QStringLiteral("count")), i) << name;
            EXPECT_EQ(items[size_t(i)]->hasValue(QStringLiteral("text")), i % 7 != 0) << name;
            EXPECT_EQ(items[size_t(i)]->dateValue(QStringLiteral("when")), utc(2020, 1, 1).addSecs(i))
                << name;
        }
        EXPECT_EQ(
            context->count(FetchRequest(Item).where(keyEquals(QStringLiteral("text"), "text <5> & more"))),
            343);
    };
    expectAllRows("as written");

    // Markup the parts cannot vouch for sends the file to the whole-document parse.
    const qsizetype middle = original.indexOf("    <object", original.size() / 2);
    writeFile(QByteArray(original).insert(middle, "<!-- a comment <object type=\"ITEM\" id=\"z1\"> -->\n"));
    expectAllRows("with a comment");
    writeFile(QByteArray(original).insert(middle, "<?pi <object ?>\n"));
    expectAllRows("with a processing instruction");
}

TEST_F(BadFiles, LargeFilesWithAFaultAreRefusedAndLeftAlone) {
    const QByteArray original = largeStore();
    const qsizetype late = original.indexOf("<attribute name=\"count\"", original.size() * 3 / 4);
    const qsizetype lateEnd = original.indexOf("</attribute>", late);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"bad value late",
         QByteArray(original).replace(late, lateEnd - late, "<attribute name=\"count\" type=\"int64\">x")},
        {"broken tag late", QByteArray(original).replace(late, 10, "<attribute</object>")},
        {"repeated id across parts", QByteArray(original).replace("id=\"z39999\"", "id=\"z3\"")},
        {"unclosed root", QByteArray(original).replace("</database>", "</databasX>")},
        {"document type among the rows",
         QByteArray(original).insert(original.indexOf("    <object", original.size() / 2),
                                     "<!DOCTYPE database>")},
        {"info among the rows",
         QByteArray(original).insert(original.indexOf("    <object", original.size() / 2),
                                     "<databaseInfo><nextObjectID>x</nextObjectID></databaseInfo>")},
        {"NUL between two objects late",
         QByteArray(original).insert(original.indexOf("    <object", original.size() * 3 / 4), '\0')},
        {"bad UTF-8 late", QByteArray(original).insert(late, "\xc3(")},
        {"objects in an unknown element late",
         QByteArray(original)
             .insert(original.indexOf("    <object", original.size() * 3 / 4), "<group>")
             .insert(original.indexOf("    <object", original.size() * 7 / 8) + 7, "</group>")},
    };
    for (const auto& c : cases)
        expectRefused(c.name, c.bytes);
}

TEST_F(BadFiles, DamagedLargeCopiesNeverCrashAndNeverChangeTheFile) {
    const QByteArray original = largeStore();
    std::mt19937 random(7);
    for (int round = 0; round < 24; ++round) {
        QByteArray bytes = original;
        const qsizetype at = qsizetype(random() % quint32(bytes.size()));
        if (round % 3 == 0)
            bytes[at] = char(random() % 256);
        else if (round % 3 == 1)
            bytes.insert(at, "<");
        else
            bytes.remove(at, 1 + qsizetype(random() % 64));
        writeFile(bytes);
        StoreError error;
        const std::unique_ptr<ManagedObjectContext> context =
            ManagedObjectContext::open(m_model, path(), &error);
        EXPECT_TRUE(context || error.code == StoreErrorCode::NotAStore) << round;
        if (context) {
            EXPECT_GE(context->count(FetchRequest(Item)), 39998) << round;
        }
        ASSERT_EQ(fileBytes(), bytes) << round;
    }
}

TEST_F(BadFiles, AFolderInPlaceOfTheFileIsAnError) {
    ASSERT_TRUE(QDir().mkpath(path()));
    StoreError error;
    EXPECT_FALSE(ManagedObjectContext::open(m_model, path(), &error));
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_TRUE(error.isSet());
}

TEST_F(BadFiles, DamagedCopiesNeverCrashAndNeverChangeTheFile) {
    const QByteArray valid =
        storeFile(item("z1", attribute("id", "string", "a&amp;b") + attribute("count", "int64", "12") +
                                 attribute("ratio", "float", "6.2") + attribute("flag", "bool", "1")) +
                  item("z2", attribute("id", "string", "c") +
                                 attribute("when", "date", "599616000.00000000000000000000") +
                                 attribute("text", "string", "&lt;x&gt; &#233;")) +
                  item("z3", "<relationship name=\"r\" type=\"0/0\" destination=\"ITEM\"></relationship>"));
    const QByteArray inserts[] = {"<",  ">",   "&",         "\"",   "'",  "&amp;",
                                  "&#", "]]>", "<![CDATA[", "<!--", "\0", "\xff"};
    std::mt19937 random(20240401);
    const auto pick = [&](qsizetype limit) {
        return qsizetype(random() % quint32(std::max<qsizetype>(limit, 1)));
    };
    int opened = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        const int mutations = 1 + int(random() % 3);
        for (int m = 0; m < mutations; ++m) {
            switch (random() % 5) {
            case 0:
                if (!bytes.isEmpty())
                    bytes[pick(bytes.size())] = char(random() % 256);
                break;
            case 1:
                bytes.truncate(pick(bytes.size() + 1));
                break;
            case 2: {
                const QByteArray& insert = inserts[random() % std::size(inserts)];
                bytes.insert(pick(bytes.size() + 1), insert.isEmpty() ? QByteArray(1, '\0') : insert);
                break;
            }
            case 3: {
                const qsizetype from = pick(bytes.size());
                bytes.insert(pick(bytes.size() + 1), bytes.mid(from, pick(200)));
                break;
            }
            default:
                bytes.remove(pick(bytes.size()), pick(40));
                break;
            }
        }
        writeFile(bytes);
        StoreError error;
        const std::unique_ptr<ManagedObjectContext> context =
            ManagedObjectContext::open(m_model, path(), &error);
        if (context) {
            ++opened;
            context->fetch(FetchRequest(Item).sortedBy(QStringLiteral("id")));
        } else {
            EXPECT_TRUE(error.isSet()) << round;
        }
        ASSERT_EQ(fileBytes(), bytes) << round;
    }
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, 2000);
}
