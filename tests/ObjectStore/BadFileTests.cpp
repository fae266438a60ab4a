/*
 * Tests how the store treats files it must refuse or may tolerate: hand-built XML, large generated
 * stores read in parts, randomly damaged copies, and paths that are not regular files or lead
 * through symbolic links. Small files are made by wrapping item and attribute output in storeFile.
 * expectRefused writes the bytes and opens them. It expects a NotAStore error naming the path and
 * a reason, and the file left byte-for-byte as written. largeStore saves enough rows to give a
 * file of several megabytes, which later tests alter. XmlStoreReader is also driven directly
 * through a FileSource callback that limits how far it may read.
 */
#include "FileTypes.h"
#include "StoreTestSupport.h"
#include "XmlStoreReader.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Item = QStringLiteral("Item");

// One object element of entity ITEM on its own indented line. The cases pass ids of the form z
// followed by a positive number, the only form the refusal cases below leave readable.
QByteArray item(const QByteArray& id, const QByteArray& attributes) {
    return "    <object type=\"ITEM\" id=\"" + id + "\">" + attributes + "</object>\n";
}

// Name, type and value are pasted in unescaped, so a case can put any bytes, even broken markup,
// into any of the three.
QByteArray attribute(const QByteArray& name, const QByteArray& type, const QByteArray& value) {
    return "<attribute name=\"" + name + "\" type=\"" + type + "\">" + value + "</attribute>";
}

// Two rows the model accepts, used as the readable body that faulty cases are built around: z1
// with a string and an integer, z2 with a date written as a number.
const QByteArray ValidObjects =
    item("z1", attribute("id", "string", "a") + attribute("count", "int64", "1")) +
    item("z2", attribute("id", "string", "b") + attribute("when", "date", "0.5"));

class BadFiles : public StoreTest {
protected:
    // Opens a file that must be refused, and checks that the refusal left it as it was.
    void expectRefused(const char* name, const QByteArray& bytes) {
        // The file is written first, so the final comparison with fileBytes proves that opening
        // and refusing it changed nothing on disk.
        writeFile(bytes);
        StoreError error;
        // The static open is called directly, not the fixture's open, so the error it fills can be
        // checked.
        const std::unique_ptr<ManagedObjectContext> context =
            ManagedObjectContext::open(m_model, path(), &error);
        EXPECT_FALSE(context) << name;
        EXPECT_EQ(error.domain, QStringLiteral("ObjectStore")) << name;
        EXPECT_EQ(error.code, StoreErrorCode::NotAStore) << name;
        // Only the reason's presence is checked here, since each case fails for its own reason.
        EXPECT_FALSE(error.userInfo.value(QStringLiteral("reason")).toString().isEmpty()) << name;
        EXPECT_EQ(error.userInfo.value(QStringLiteral("path")).toString(), path()) << name;
        EXPECT_EQ(fileBytes(), bytes) << name;
    }

    // Many rows, so that the file is parsed in parts on several threads.
    QByteArray largeStore() {
        // Removing any earlier file makes open start an empty store, so the saved rows are exactly
        // the ones inserted below.
        QFile::remove(path());
        std::unique_ptr<ManagedObjectContext> context = open();
        // Rows whose index is a multiple of 7 get a null text and so no text value. The others get
        // text holding < and &, which the writer must escape. That text repeats every 100 rows.
        for (int i = 0; i < 40000; ++i) {
            ManagedObjectPtr row =
                insertItem(*context, QStringLiteral("item-%1").arg(i), i,
                           i % 7 ? QVariant(QStringLiteral("text <%1> & more").arg(i % 100)) : QVariant());
            // Each row's date is a fixed base plus its index in seconds, so every row's date is
            // distinct and can be checked against its index.
            row->setValue(QStringLiteral("when"), utc(2020, 1, 1).addSecs(i));
        }
        EXPECT_TRUE(context->save());
        return fileBytes();
    }
};

} // namespace

TEST_F(BadFiles, FilesThatAreNotStoresAreRefusedAndLeftAlone) {
    // The whole valid store is the starting point for the truncation cases. Dropping its last 40
    // bytes loses the closing tags, and cutting 5 bytes into the first attribute element leaves an
    // unfinished tag.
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
    // Each case rewrites the file, so one case's refusal never depends on another's leftovers.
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
    // Puts one bad sequence in six places: a value, an attribute name, the metadata, a comment,
    // between objects and after the root. The 13 sequences then give 78 refusals, showing the
    // check does not depend on where the text stands.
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
    // The failure label joins the sequence's name and its place, so a failing message names both.
    for (const auto& sequence : sequences)
        for (const auto& [place, bytes] : places(sequence.bytes))
            expectRefused((std::string(sequence.name) + " " + place).c_str(), bytes);
}

// The file gets bytes prepended before its XML declaration, and the id holds multi-byte
// characters, a DEL byte and a tab. The id must read back as exactly those UTF-8 bytes.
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
    // 200,000 nested open tags of an unknown element, then as many closes.
    const QByteArray deep = QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000);
    const struct {
        const char* name;
        QByteArray bytes;
        // Whether the file must open. Depth in the metadata is refused, as the refusal cases above
        // also expect. Depth inside an unknown element, a value or a relationship is passed over.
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
        // Both rows around the deep part are still read, so skipping it lost nothing after it.
        EXPECT_EQ(context->count(FetchRequest(Item)), 2) << c.name;
    }
}

TEST_F(BadFiles, ReadingToleratesAnOlderOrNewerModel) {
    // Models an older or newer writer. z1 has an attribute unknown to the model whose integer text
    // is invalid, and a relationship the model does not know. An unknown element stands between
    // rows. z3 has one attribute without a type and one without a name.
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
    // z2 has no attributes, so none of the model's keys may have a value.
    EXPECT_FALSE(items[0]->hasValue(QStringLiteral("retired")));
    for (const char* key : {"id", "count", "ratio", "flag", "when", "text"})
        EXPECT_FALSE(items[1]->hasValue(QString::fromLatin1(key))) << key;
    // The attribute without a name is dropped. The one without a type is read with the model's
    // integer type.
    EXPECT_EQ(items[2]->intValue(QStringLiteral("count")), 7)
        << "a value without a declared type reads as the model's";

    // The change makes the save rewrite the whole file, and it then holds only what the model
    // knows: the retired attribute and the relationship are gone.
    items[1]->setValue(QStringLiteral("count"), 1);
    context = saveAndReopen(std::move(context));
    EXPECT_FALSE(fileBytes().contains("retired"));
    EXPECT_FALSE(fileBytes().contains("relationship"));
    EXPECT_EQ(context->count(FetchRequest(Item)), 3);
}

TEST_F(BadFiles, LargeFilesReadTheSameInParts) {
    const QByteArray original = largeStore();
    // The generated store must exceed 8 MiB, the size this test counts on for the file to be read
    // in parts.
    ASSERT_GT(original.size(), 8 * 1024 * 1024);
    // Checks all 40000 rows by count and samples rows: the first two, row 7 (a multiple of 7, so
    // it has no text), the two rows either side of the middle, and the last.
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
        // Rows with i % 100 == 5 number 400, of which 57 are multiples of 7 and have no text,
        // leaving 343.
        EXPECT_EQ(
            context->count(FetchRequest(Item).where(keyEquals(QStringLiteral("text"), "text <5> & more"))),
            343);
    };
    expectAllRows("as written");

    // Markup the parts cannot vouch for sends the file to the whole-document parse.
    const qsizetype middle = original.indexOf("    <object", original.size() / 2);
    // A comment holding an object tag looks like a row to a scan for object tags. The
    // whole-document parse must ignore it, so the count stays 40000 and z1 is not repeated.
    writeFile(QByteArray(original).insert(middle, "<!-- a comment <object type=\"ITEM\" id=\"z1\"> -->\n"));
    expectAllRows("with a comment");
    // A processing instruction holding an object tag is ignored by the whole-document parse in the
    // same way.
    writeFile(QByteArray(original).insert(middle, "<?pi <object ?>\n"));
    expectAllRows("with a processing instruction");

    // Runs without an object tag over several parts, wherever they stand.
    const QByteArray blanks(3 << 20, ' ');
    // Each run is read in full; the last puts a 3 MiB value of an attribute the model lacks inside
    // a row, just after the middle row's opening tag.
    const struct {
        const char* name;
        QByteArray bytes;
    } runs[] = {
        {"with blanks before the first object",
         QByteArray(original).insert(original.indexOf("<object"), blanks)},
        {"with blanks between objects", QByteArray(original).insert(middle, blanks)},
        {"with blanks before the close",
         QByteArray(original).insert(original.lastIndexOf("</database>"), blanks)},
        {"with blanks after the close", original + blanks},
        {"with a long value of a retired attribute",
         QByteArray(original).insert(original.indexOf(">", middle) + 1,
                                     attribute("retired", "string", QByteArray(3 << 20, 'r')))},
    };
    // Every run must still give all rows with the same values as the file as written.
    for (const auto& run : runs) {
        writeFile(run.bytes);
        expectAllRows(run.name);
    }
}

// Faults placed in the later parts of a large file, where a reader working in parts must still
// find them and refuse the whole file.
TEST_F(BadFiles, LargeFilesWithAFaultAreRefusedAndLeftAlone) {
    const QByteArray original = largeStore();
    // A count attribute in the file's last quarter, and the start of its closing tag. Replacing
    // that span keeps the closing tag and changes only the value.
    const qsizetype late = original.indexOf("<attribute name=\"count\"", original.size() * 3 / 4);
    const qsizetype lateEnd = original.indexOf("</attribute>", late);
    // Among the cases, the last row's id becomes z3, repeating an early row so the duplicate check
    // must span parts. Several faults follow 3 MiB of blanks. The closing group tag is placed 7
    // bytes later than its original offset because the opening group tag, 7 bytes long, was
    // already inserted before it.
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
        {"NUL after blanks between objects",
         QByteArray(original).insert(original.indexOf("    <object", original.size() / 2),
                                     QByteArray(3 << 20, ' ') + '\0')},
        {"bad value after blanks",
         QByteArray(original)
             .replace(late, lateEnd - late, "<attribute name=\"count\" type=\"int64\">x")
             .insert(late, QByteArray(3 << 20, '\n'))},
        {"unclosed root after blanks",
         QByteArray(original).replace("</database>", QByteArray(3 << 20, ' ') + "</databasX>")},
        {"objects in an unknown element late",
         QByteArray(original)
             .insert(original.indexOf("    <object", original.size() * 3 / 4), "<group>")
             .insert(original.indexOf("    <object", original.size() * 7 / 8) + 7, "</group>")},
    };
    // expectRefused also checks that none of these large files was changed.
    for (const auto& c : cases)
        expectRefused(c.name, c.bytes);
}

TEST_F(BadFiles, DamagedLargeCopiesNeverCrashAndNeverChangeTheFile) {
    const QByteArray original = largeStore();
    // A fixed seed makes the 24 damaged copies the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 24; ++round) {
        QByteArray bytes = original;
        const qsizetype at = qsizetype(random() % quint32(bytes.size()));
        // round % 3 picks the damage: overwrite one byte with a random value, insert a <, or
        // remove 1 to 64 bytes.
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
        // A damaged copy may still open, for instance when the damage falls inside a text value.
        // Otherwise the error must be NotAStore, never a crash or another code.
        EXPECT_TRUE(context || error.code == StoreErrorCode::NotAStore) << round;
        if (context) {
            // When the copy opens, the test allows at most two of the 40000 rows to be lost to the
            // damage.
            EXPECT_GE(context->count(FetchRequest(Item)), 39998) << round;
        }
        // ASSERT stops at the first round whose file changed, since later rounds would only repeat
        // the failure.
        ASSERT_EQ(fileBytes(), bytes) << round;
    }
}

namespace {

// The exact reason the reader is expected to give for bytes that are not UTF-8 or not allowed in
// XML.
const QString NotXmlText = QStringLiteral("text that is not UTF-8, or a character XML does not allow");

// The store's header, up to where its first object would stand.
QByteArray headerOnly(const QByteArray& metadata = "<plist version=\"1.0\"><dict/></plist>") {
    // An empty store cut just before its closing root tag, so the file ends where the first object
    // would begin.
    const QByteArray file = storeFile("", metadata);
    return file.left(file.indexOf("</database>"));
}

} // namespace

// A store whose rows were overwritten with NUL bytes (2 GB of them, as a file system may leave a
// file after a crash) is refused from its first bytes: the reader looking for the first object
// stops at the first byte XML does not allow, and reads at most one part beyond it.
TEST_F(BadFiles, BadTextBeforeTheFirstObjectIsRefusedWithoutReadingOn) {
    // The part size of the reader's default splitting, which bounds how far past a fault it may
    // read.
    const size_t part = XmlStoreReader::Splitting().bytesPerPart;
    // 2 GiB is only reported as the file's size. The source below serves the text and then zeros,
    // so nothing that large is held in memory.
    const size_t fileSize = size_t(2) << 30;
    const QByteArray header = headerOnly();
    // A character whose bytes straddle the end of the first part is no fault.
    const QByteArray straddling =
        header + QByteArray(qsizetype(part) - header.size() - 1, ' ') + "\xe2\x82\xac";
    const struct {
        const char* name;
        QByteArray valid; // the file's first bytes, all text XML allows
        QByteArray bad;   // then these; NUL bytes follow up to the file's size
    } cases[] = {
        {"NUL bytes after the header", header, ""},
        {"NUL bytes from the first byte", "", ""},
        {"NUL bytes after a header of several parts",
         headerOnly("<plist><dict><key>" + QByteArray(qsizetype(3 * part), 'k') + "</key></dict></plist>"),
         ""},
        {"a byte never in UTF-8 after the header", header, "\xff"},
        {"a sequence cut short after the header", header, "\xe2\x82"},
        {"NUL bytes after a character across a part's end", straddling, ""},
    };
    for (const auto& c : cases) {
        const QByteArray text = c.valid + c.bad;
        // The first bad byte's offset is the length of the valid prefix; in the NUL-only cases the
        // NUL bytes start there.
        const size_t bad = size_t(c.valid.size());
        size_t readUpTo = 0;
        const XmlStoreReader::FileSource source{
            fileSize, [&](size_t from, size_t length, char* into, StoreError* error) {
                // Records the furthest byte requested, checked against the limit after the read.
                readUpTo = std::max(readUpTo, from + length);
                // A read past one part beyond the fault fails with ReadFailed. The reader then
                // reports that code instead of NotAStore and the case fails.
                if (from + length > bad + part) {
                    *error = StoreError::make(StoreErrorCode::ReadFailed, QStringLiteral("read too far"));
                    return false;
                }
                // Serves the case's text where it reaches and zeros beyond it, so the source looks
                // like a file of that text followed by NUL bytes up to fileSize.
                const size_t given =
                    from < size_t(text.size()) ? std::min(length, size_t(text.size()) - from) : 0;
                std::memcpy(into, text.constData() + from, given);
                std::memset(into + given, 0, length - given);
                return true;
            }};
        XmlStoreHeader storeHeader;
        std::vector<ManagedObjectPtr> rows;
        StoreError error;
        EXPECT_FALSE(XmlStoreReader(*m_model, nullptr).read(source, &storeHeader, &rows, &error)) << c.name;
        EXPECT_EQ(error.code, StoreErrorCode::NotAStore)
            << c.name << " " << error.userInfoText().toStdString();
        EXPECT_EQ(error.userInfo.value(QStringLiteral("reason")).toString(), NotXmlText) << c.name;
        // The reported offset must be the first bad byte itself, not the start of the part holding
        // it.
        EXPECT_EQ(error.userInfo.value(QStringLiteral("offset")).toLongLong(), qint64(bad)) << c.name;
        // At most one part past the fault may be read. For the straddling case that is 2 × part +
        // 2 bytes.
        EXPECT_LE(readUpTo, bad + part) << c.name;
    }
}

// The same on the disk: a sparse file of 2 GB, its header followed by nothing but NUL bytes.
TEST_F(BadFiles, ASparseStoreOfNulBytesPastItsHeaderIsRefusedAndLeftAlone) {
    const QByteArray header = headerOnly();
    writeFile(header);
    const qint64 fileSize = qint64(2) << 30;
    // Resizing extends the file with zero bytes up to 2 GiB after the header.
    ASSERT_TRUE(QFile::resize(path(), fileSize));
    StoreError error;
    EXPECT_FALSE(ManagedObjectContext::open(m_model, path(), &error));
    EXPECT_EQ(error.code, StoreErrorCode::NotAStore) << error.userInfoText().toStdString();
    EXPECT_EQ(error.userInfo.value(QStringLiteral("reason")).toString(), NotXmlText);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("offset")).toLongLong(), header.size());
    EXPECT_EQ(error.filePath(), path());
    // The refusal must leave the file's size and its first bytes as written.
    EXPECT_EQ(QFileInfo(path()).size(), fileSize);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(header.size() + 16), header + QByteArray(16, '\0'));
}

namespace {

// A socket file left at the path, as a program listening there makes one.
bool makeSocketFile(const QString& path) {
    // Binding a Unix socket to the path leaves a socket file there, which remains after the
    // descriptor is closed. A failed socket or bind gives false.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The address is zeroed and one byte is held back, so a path longer than sun_path is cut and
    // still ends in NUL.
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

} // namespace

// Only a regular file is read as the store. Whatever else stands at its path is refused at once,
// without waiting (a FIFO has no writer), named with what it is, and left as it was; a link whose
// target is gone (an unmounted drive) is refused too, not taken for a new store.
TEST_F(BadFiles, OnlyARegularFileIsOpenedAsTheStore) {
    // A target inside a folder that never exists. Each case checks afterwards that opening did not
    // create that folder.
    const QString missingTarget = QFileInfo(path()).absolutePath() + QStringLiteral("/gone/store.xml");
    const struct {
        const char* name;
        // Makes the non-regular thing at the store's path and returns whether it could.
        std::function<bool(const QString&)> make;
        QString reason;
    } cases[] = {
        {"FIFO", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         QStringLiteral("it is a FIFO, not a regular file")},
        {"socket", makeSocketFile, QStringLiteral("it is a socket, not a regular file")},
        {"device", [](const QString& at) { return QFile::link(QStringLiteral("/dev/zero"), at); },
         QStringLiteral("it is a device, not a regular file")},
        {"folder", [](const QString& at) { return QDir().mkpath(at); },
         QStringLiteral("it is a folder, not a regular file")},
        {"link to a missing file", [&](const QString& at) { return QFile::link(missingTarget, at); },
         QStringLiteral("it is a symbolic link to %1, which does not exist (a drive or network share that is "
                        "not mounted would explain it)")
             .arg(missingTarget)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.make(path())) << c.name;
        // The type is taken before opening, so the check after it shows the open neither replaced
        // nor removed what stood there.
        const mode_t type = fileTypeAt(path());
        StoreError error;
        EXPECT_FALSE(ManagedObjectContext::open(m_model, path(), &error)) << c.name;
        EXPECT_EQ(error.domain, QStringLiteral("ObjectStore")) << c.name;
        EXPECT_EQ(error.userInfo.value(QStringLiteral("reason")).toString(), c.reason) << c.name;
        EXPECT_EQ(error.filePath(), path()) << c.name;
        EXPECT_EQ(fileTypeAt(path()), type) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(missingTarget).absolutePath())) << c.name;
        // Folders are removed with their contents and everything else with QFile::remove, links
        // included. Each case then starts with nothing at the path.
        ASSERT_TRUE(QFileInfo(path()).isDir() && !QFileInfo(path()).isSymLink()
                        ? QDir(path()).removeRecursively()
                        : QFile::remove(path()))
            << c.name;
    }
}

// A link to a regular file is read and saved through: the save replaces the link's target, the
// link stays, and the folder made durable after the rename is the target's.
TEST_F(BadFiles, ALinkToTheStoreIsReadAndSavedThroughToItsTarget) {
    const QString elsewhere = QFileInfo(path()).absolutePath() + QStringLiteral("/elsewhere");
    const QString target = elsewhere + QStringLiteral("/store.xml");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(storeFile(ValidObjects));
    }
    // The store's path becomes a link into a separate folder holding the real file.
    ASSERT_TRUE(QFile::link(target, path()));

    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->count(FetchRequest(Item)), 2);
    insertItem(*context, QStringLiteral("c"), 3);
    context = saveAndReopen(std::move(context));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->count(FetchRequest(Item)), 3);
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), target);
    // Listing regular and system files shows only the link itself, so no temporary or spare file
    // was left beside it.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::System),
              QStringList{QStringLiteral("store.xml")})
        << "the save left a file beside the link";

    insertItem(*context, QStringLiteral("d"), 4);
    // The folder sync is made to fail so that its error names the folder synced, which must be the
    // target's.
    context->failNextWrites(1, ManagedObjectContext::WriteStep::SyncingFolder);
    StoreError error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_TRUE(error.userInfo.value(QStringLiteral("reason"))
                    .toString()
                    .startsWith(QStringLiteral("cannot sync the folder %1:").arg(elsewhere)))
        << error.userInfoText().toStdString();
}

// A store whose way leads nowhere through a link is refused naming the link and where it leads, and
// nothing is made there: a store made in the place of an unmounted drive would be taken for the user's.
TEST_F(BadFiles, AWayThroughALinkToNowhereIsRefusedAndNothingIsMade) {
    const QString folder = QFileInfo(path()).absolutePath();
    const QString linked = folder + QStringLiteral("/linked");
    const QString drive = folder + QStringLiteral("/drive");
    const QString loopStart = folder + QStringLiteral("/loop1");
    const struct {
        const char* name;
        std::function<void()> make;
        QString store;
        QString reason;
    } cases[] = {
        {"folder linking to a missing place", [&] { ASSERT_TRUE(QFile::link(drive + "/qv", linked)); },
         linked + "/store.xml",
         QStringLiteral("the folder %1 is a symbolic link to %2/qv, which does not exist (a drive or network "
                        "share that is not mounted would explain it)")
             .arg(linked, drive)},
        {"folder in a loop",
         [&] {
             ASSERT_TRUE(QFile::link(folder + "/loop2", loopStart));
             ASSERT_TRUE(QFile::link(loopStart, folder + "/loop2"));
         },
         loopStart + "/store.xml",
         QStringLiteral("the folder %1 is a symbolic link to %2/loop2, which cannot be followed: %3")
             .arg(loopStart, folder, QString::fromLocal8Bit(std::strerror(ELOOP)))},
    };
    for (const auto& c : cases) {
        c.make();
        StoreError error;
        EXPECT_FALSE(ManagedObjectContext::open(m_model, c.store, &error)) << c.name;
        EXPECT_EQ(error.userInfo.value(QStringLiteral("reason")).toString(), c.reason) << c.name;
        EXPECT_EQ(error.filePath(), c.store) << c.name;
    }
    // Neither case may create the missing folder a link points to.
    EXPECT_FALSE(QFileInfo::exists(drive));
}

// The file is taken once, when the store is read: a link re-pointed afterwards changes neither what
// the saves replace nor the file it now leads to.
TEST_F(BadFiles, ALinkRePointedAfterTheReadLeavesTheSavesWithTheFileRead) {
    const QString folder = QFileInfo(path()).absolutePath();
    const QString first = folder + QStringLiteral("/first.xml");
    const QString second = folder + QStringLiteral("/second.xml");
    for (const QString& file : {first, second}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(storeFile(ValidObjects));
    }
    // The link points at the first file when the store is read.
    ASSERT_TRUE(QFile::link(first, path()));
    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    // The link is re-pointed after the read and before the save.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::link(second, path()));
    insertItem(*context, QStringLiteral("c"), 3);
    ASSERT_TRUE(context->save());
    const auto bytesOf = [](const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    // The new row's id value shows up in the file the store was read from.
    EXPECT_TRUE(bytesOf(first).contains(">c<")) << "the save missed the file read";
    EXPECT_EQ(bytesOf(second), storeFile(ValidObjects)) << "the save went where the link leads now";
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), second);
}

// The folder of the file read is held from the read on: moved aside, or replaced by a link to
// another store's folder, it still receives the saves, and nothing is written or made where its
// name leads now. A link that appears at the store's own name is never saved through.
TEST_F(BadFiles, AFolderMovedOrReplacedAfterTheReadKeepsTheSavesInTheFolderRead) {
    const QString root = QFileInfo(path()).absolutePath();
    const QString folder = root + QStringLiteral("/store");
    const QString moved = root + QStringLiteral("/moved");
    const QString other = root + QStringLiteral("/other");
    const QString name = QStringLiteral("/league.xml");
    const auto bytesOf = [](const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const struct {
        const char* name;
        bool linkInItsPlace;
    } cases[] = {{"moved", false}, {"replaced by a link", true}};
    for (const auto& c : cases) {
        // Both folders get a store file under the same name, so a save going to the wrong folder
        // would show as a change there.
        for (const QString& made : {folder, other}) {
            ASSERT_TRUE(QDir().mkpath(made));
            QFile file(made + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(storeFile(ValidObjects));
        }
        StoreError error;
        std::unique_ptr<ManagedObjectContext> context =
            ManagedObjectContext::open(m_model, folder + name, &error);
        ASSERT_TRUE(context) << c.name;
        // The folder read is renamed after the open, with the context still holding it.
        ASSERT_TRUE(QDir().rename(folder, moved)) << c.name;
        if (c.linkInItsPlace) {
            // In the second case a link to the other folder then takes the old folder's name.
            ASSERT_TRUE(QFile::link(other, folder)) << c.name;
        }
        insertItem(*context, QStringLiteral("c"), 3);
        EXPECT_TRUE(context->save(&error)) << c.name << " " << error.userInfoText().toStdString();
        EXPECT_TRUE(bytesOf(moved + name).contains(">c<")) << c.name << ": the save missed the folder read";
        EXPECT_EQ(bytesOf(other + name), storeFile(ValidObjects)) << c.name;
        EXPECT_EQ(QFileInfo(folder).isSymLink(), c.linkInItsPlace) << c.name << ": a folder was made anew";
        // The moved folder holds only the store file, hidden files included, so the save left no
        // temporary file behind.
        EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden), QStringList{name.mid(1)}) << c.name;
        context.reset();
        // Clears all three places so the next case can make them again.
        for (const QString& made : {folder, moved, other})
            ASSERT_TRUE(QFileInfo(made).isSymLink() ? QFile::remove(made) : QDir(made).removeRecursively());
    }
}

// The file read, replaced by a link after the read: the save neither writes through the link nor
// replaces it, and the whole store goes beside it; the file the link leads to is left as it was.
TEST_F(BadFiles, AFileReplacedByALinkAfterTheReadIsNotSavedThrough) {
    const QString other = QFileInfo(path()).absolutePath() + QStringLiteral("/other.xml");
    writeFile(storeFile(ValidObjects));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(storeFile(ValidObjects));
    }
    std::unique_ptr<ManagedObjectContext> context = open();
    ASSERT_TRUE(context);
    QString besideFile;
    // Records where the save put the store when it wrote it beside the original instead of in its
    // place.
    context->setWrittenBesideHandler([&](const SavedBeside& beside) { besideFile = beside.besideFile; });
    ASSERT_TRUE(QFile::remove(path()));
    // The file read is swapped for a link to another store after the open.
    ASSERT_TRUE(QFile::link(other, path()));
    insertItem(*context, QStringLiteral("c"), 3);
    StoreError error;
    EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    // The store written beside the link must hold the new row, while the link's target stays as it
    // was and the link remains.
    QFile saved(besideFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << besideFile.toStdString();
    EXPECT_TRUE(saved.readAll().contains(">c<"));
    QFile read(other);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), storeFile(ValidObjects));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
}

// Only the domain and that some error was set are checked here; the folder's exact reason is
// checked with the other non-regular files.
TEST_F(BadFiles, AFolderInPlaceOfTheFileIsAnError) {
    ASSERT_TRUE(QDir().mkpath(path()));
    StoreError error;
    EXPECT_FALSE(ManagedObjectContext::open(m_model, path(), &error));
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_TRUE(error.isSet());
}

TEST_F(BadFiles, DamagedCopiesNeverCrashAndNeverChangeTheFile) {
    // A small store with escaped text, a character reference, a float, a bool, a date and a
    // relationship, so damage can fall in each kind of value.
    const QByteArray valid =
        storeFile(item("z1", attribute("id", "string", "a&amp;b") + attribute("count", "int64", "12") +
                                 attribute("ratio", "float", "6.2") + attribute("flag", "bool", "1")) +
                  item("z2", attribute("id", "string", "c") +
                                 attribute("when", "date", "599616000.00000000000000000000") +
                                 attribute("text", "string", "&lt;x&gt; &#233;")) +
                  item("z3", "<relationship name=\"r\" type=\"0/0\" destination=\"ITEM\"></relationship>"));
    // Fragments that matter to XML markup. The "\0" literal builds an empty QByteArray, because
    // construction from a C string stops at the NUL.
    const QByteArray inserts[] = {"<",  ">",   "&",         "\"",   "'",  "&amp;",
                                  "&#", "]]>", "<![CDATA[", "<!--", "\0", "\xff"};
    // A fixed seed makes the 2000 damaged copies the same on every run.
    std::mt19937 random(20240401);
    // A random position from 0 up to limit - 1. The limit is held at 1 or more, so an emptied file
    // never makes the modulo divide by zero.
    const auto pick = [&](qsizetype limit) {
        return qsizetype(random() % quint32(std::max<qsizetype>(limit, 1)));
    };
    int opened = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        // One to three damages per round, each chosen from five kinds.
        const int mutations = 1 + int(random() % 3);
        for (int m = 0; m < mutations; ++m) {
            switch (random() % 5) {
            case 0:
                if (!bytes.isEmpty())
                    bytes[pick(bytes.size())] = char(random() % 256);
                break;
            case 1:
                // Truncation may cut the file to nothing, which the empty case of the byte
                // overwrite above allows for.
                bytes.truncate(pick(bytes.size() + 1));
                break;
            case 2: {
                const QByteArray& insert = inserts[random() % std::size(inserts)];
                // The empty fragment from the NUL literal is replaced by one NUL byte, so that
                // pick inserts a real NUL.
                bytes.insert(pick(bytes.size() + 1), insert.isEmpty() ? QByteArray(1, '\0') : insert);
                break;
            }
            case 3: {
                const qsizetype from = pick(bytes.size());
                // Copies up to 199 bytes of the file into another place, which can duplicate tags,
                // ids or whole rows.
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
            // A fetch sorted by id reads every opened row's values, so whatever the damaged file
            // yielded is used.
            context->fetch(FetchRequest(Item).sortedBy(QStringLiteral("id")));
        } else {
            EXPECT_TRUE(error.isSet()) << round;
        }
        ASSERT_EQ(fileBytes(), bytes) << round;
    }
    // Some rounds must open and some must be refused, so the damage reached both the reading path
    // and the refusing path.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, 2000);
}
