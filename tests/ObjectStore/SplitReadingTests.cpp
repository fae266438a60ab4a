#include "FileReplacement.h"
#include "ParallelWork.h"
#include "StoreTestSupport.h"
#include "XmlStoreReader.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <random>

namespace {

const QString Item = QStringLiteral("Item");

// Small parts, so that a file of a few hundred rows is read in four parts on any machine.
const XmlStoreReader::Splitting InParts{8 * 1024, 4};
const XmlStoreReader::Splitting Whole{std::numeric_limits<size_t>::max(), 1};

struct Reading {
    bool opened = false;
    std::vector<std::vector<QVariant>> rows; // every value of every row, in file order
    XmlStoreHeader header;
    StoreError error;
};

class SplitReading : public StoreTest {
protected:
    // The file the store writes for the given number of items.
    QByteArray writtenStore(int items) {
        std::unique_ptr<ManagedObjectContext> context = open();
        for (int i = 0; i < items; ++i) {
            ManagedObjectPtr row =
                insertItem(*context, QStringLiteral("item-%1").arg(i), i,
                           i % 5 ? QVariant(QStringLiteral("text & <%1>").arg(i)) : QVariant());
            row->setValue(QStringLiteral("ratio"), float(i) / 8);
            row->setValue(QStringLiteral("when"), utc(2020, 1, 1).addSecs(i));
        }
        EXPECT_TRUE(context->save());
        return fileBytes();
    }

    Reading read(const QByteArray& bytes, XmlStoreReader::Splitting splitting,
                 const XmlStoreReader::FileSource& source = {}) const {
        const XmlStoreReader::FileSource copy{size_t(bytes.size()),
                                              [&](size_t from, size_t length, char* into, StoreError*) {
                                                  std::memcpy(into, bytes.constData() + from, length);
                                                  return true;
                                              }};
        XmlStoreReader reader(*m_model, nullptr, splitting);
        Reading reading;
        std::vector<ManagedObjectPtr> rows;
        reading.opened = reader.read(source.read ? source : copy, &reading.header, &rows, &reading.error);
        for (const ManagedObjectPtr& row : rows) {
            std::vector<QVariant> values;
            for (const AttributeDescription& attribute : row->entity().attributes())
                values.push_back(row->value(attribute.name));
            reading.rows.push_back(std::move(values));
        }
        return reading;
    }

    // A read in parts, and what it cost at the file's source. A whole-document parse reads the
    // file in one piece, so a largest read below the file's size shows that the parts were kept.
    struct CountedReading {
        Reading reading;
        size_t bytesRead = 0;
        size_t largestRead = 0;
    };
    CountedReading readCounting(const QByteArray& bytes, XmlStoreReader::Splitting splitting) const {
        std::atomic<size_t> bytesRead = 0;
        std::atomic<size_t> largestRead = 0;
        const XmlStoreReader::FileSource counting{
            size_t(bytes.size()), [&](size_t from, size_t length, char* into, StoreError*) {
                bytesRead += length;
                size_t seen = largestRead;
                while (length > seen && !largestRead.compare_exchange_weak(seen, length)) {
                }
                std::memcpy(into, bytes.constData() + from, length);
                return true;
            }};
        Reading reading = read(bytes, splitting, counting);
        return {std::move(reading), bytesRead, largestRead};
    }
};

size_t rowsThatDiffer(const Reading& reading, const Reading& original) {
    size_t differ = 0;
    for (size_t i = 0; i < reading.rows.size() && i < original.rows.size(); ++i)
        differ += reading.rows[i] != original.rows[i] ? 1 : 0;
    return differ;
}

} // namespace

TEST_F(SplitReading, InPartsOrWholeTheRowsAreTheSame) {
    const QByteArray original = writtenStore(600);
    const Reading whole = read(original, Whole);
    const Reading parts = read(original, InParts);
    ASSERT_TRUE(whole.opened);
    ASSERT_TRUE(parts.opened);
    ASSERT_EQ(whole.rows.size(), 600u);
    EXPECT_EQ(parts.rows, whole.rows);
    EXPECT_EQ(whole.rows[599][0], QVariant(QStringLiteral("item-599")));
}

// Damage of a fixed, seeded set: single changed bytes, NULs and truncations, many of them where
// the file is cut into parts. A file read in parts is opened or refused exactly as the whole
// file is; a NUL or a truncation is always refused; an opened file holds every row, and a
// changed byte alters one row at the most.
TEST_F(SplitReading, DamageIsRefusedOrEveryRowIsKept) {
    const QByteArray original = writtenStore(300);
    const Reading intact = read(original, Whole);
    ASSERT_TRUE(intact.opened);

    std::vector<qsizetype> tags;
    for (qsizetype at = original.indexOf("<object"); at >= 0; at = original.indexOf("<object", at + 1))
        tags.push_back(at);
    // The object tags around each quarter of the file: the parts are cut at some of them.
    std::vector<qsizetype> nearCuts;
    for (qsizetype part = 1; part < 4; ++part) {
        const auto next = std::lower_bound(tags.begin(), tags.end(), original.size() * part / 4);
        for (auto tag = std::max(next - 2, tags.begin()); tag < std::min(next + 2, tags.end()); ++tag)
            nearCuts.push_back(*tag);
    }

    struct Damage {
        std::string name;
        QByteArray bytes;
        bool refused; // must be refused; otherwise either outcome may be right
    };
    std::vector<Damage> damages;
    std::mt19937 random(11);
    const char interesting[] = {'<', '>', '/', '"', '&', ' ', 'a', '1', '\0', '\xff', '\x80'};
    const auto changedByte = [&](qsizetype at) {
        QByteArray bytes = original;
        bytes[at] = random() % 2 ? interesting[random() % sizeof interesting] : char(random() % 256);
        return Damage{"byte " + std::to_string(at) + " changed", bytes, bytes[at] == '\0'};
    };
    for (const qsizetype tag : nearCuts) {
        damages.push_back({"NUL before the object at " + std::to_string(tag),
                           QByteArray(original).insert(tag, '\0'), true});
        damages.push_back({"NUL in place of byte " + std::to_string(tag - 1),
                           QByteArray(original).replace(tag - 1, 1, QByteArray(1, '\0')), true});
        for (const qsizetype at : {tag - 1, tag, tag + 1})
            damages.push_back({"cut at " + std::to_string(at), original.left(at), true});
        for (qsizetype at = tag - 2; at < tag + 8; ++at)
            damages.push_back(changedByte(at));
    }
    for (int round = 0; round < 80; ++round)
        damages.push_back(changedByte(qsizetype(random() % quint32(original.size()))));
    for (int round = 0; round < 12; ++round) {
        const qsizetype at = qsizetype(random() % quint32(original.size()));
        damages.push_back(
            {"NUL inserted at " + std::to_string(at), QByteArray(original).insert(at, '\0'), true});
    }

    for (const Damage& damage : damages) {
        const Reading parts = read(damage.bytes, InParts);
        const Reading whole = read(damage.bytes, Whole);
        EXPECT_EQ(parts.opened, whole.opened) << damage.name;
        EXPECT_TRUE(!damage.refused || !parts.opened) << damage.name << " was opened";
        if (!parts.opened)
            continue;
        EXPECT_TRUE(parts.rows == whole.rows) << damage.name;
        ASSERT_EQ(parts.rows.size(), intact.rows.size()) << damage.name;
        EXPECT_LE(rowsThatDiffer(parts, intact), 1u) << damage.name;
    }
}

// Parts far smaller than a row, so that objects, long values and the head each span many
// windows of the file, and many parts hold no object tag at all. Whatever the split, the file
// opens with the same rows and header, or is refused with the same error, as when read whole.
TEST_F(SplitReading, TinyPartsOpenAndRefuseAsTheWholeFile) {
    std::unique_ptr<ManagedObjectContext> context = open();
    for (int i = 0; i < 40; ++i)
        insertItem(*context, QStringLiteral("item-%1").arg(i), i,
                   i % 9 == 4 ? QString(3000, QChar(u'é')) : QStringLiteral("short & <%1>").arg(i));
    ASSERT_TRUE(context->save());
    const QByteArray longKey = "<key>" + QByteArray(5000, 'k') + "</key>";
    const QByteArray original =
        fileBytes().replace("        </metadata>", "<plist version=\"1.0\"><dict>" + longKey +
                                                       "</dict></plist>\n        </metadata>");
    const qsizetype longValue = original.indexOf(QByteArray(200, 'x').replace('x', "\xc3\xa9"));
    const qsizetype middle = original.indexOf("<object", original.size() / 2);
    const qsizetype last = original.lastIndexOf("<object");
    ASSERT_GT(longValue, 0);

    const qsizetype closing = original.lastIndexOf("</object>", middle);
    const QByteArray middleObject = original.mid(middle, original.indexOf("</object>", middle) + 9 - middle);
    // Runs without an object tag across many parts, wherever they stand.
    const QByteArray blanks = QByteArray(" \t\r\n").repeated(1250);
    const qsizetype first = original.indexOf("<object");
    const qsizetype end = original.lastIndexOf("</database>");
    const qsizetype inValue = original.indexOf("short &amp;", middle) + 5;
    const qsizetype inTag = middle + qsizetype(std::strlen("<object"));
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
    } files[] = {
        {"intact", original, true},
        {"comment between objects", QByteArray(original).insert(middle, "<!-- a comment -->"), true},
        {"database info among the objects",
         QByteArray(original).insert(middle, "<databaseInfo><nextObjectID>500</nextObjectID></databaseInfo>"),
         true},
        {"counter that leaves no id among the objects",
         QByteArray(original).insert(
             middle, "<databaseInfo><nextObjectID>9223372036854775807</nextObjectID></databaseInfo>"),
         true},
        {"characters across parts in the header",
         QByteArray(original).replace(longKey, "<key>" + QByteArray(2500, 'x').replace("x", "\xe2\x82\xac") +
                                                   "</key>"),
         true},
        {"NUL in the header",
         QByteArray(original).replace(original.indexOf(longKey) + 3001, 1, QByteArray(1, '\0')), false},
        {"sequence cut short in the header",
         QByteArray(original).replace(original.indexOf(longKey) + 3001, 2, "\xe2\x82"), false},
        {"NUL in a long value", QByteArray(original).replace(longValue + 1001, 1, QByteArray(1, '\0')),
         false},
        {"bad UTF-8 in a long value", QByteArray(original).replace(longValue + 2001, 1, "\xff"), false},
        {"object in the metadata",
         QByteArray(original).replace(longKey, "<object type=\"ITEM\" id=\"z99\"/>"), false},
        {"unclosed object", QByteArray(original).remove(closing, 9), false},
        {"unknown entity in the last object", QByteArray(original).replace(last + 14, 4, "GIZMO"), false},
        {"repeated id", QByteArray(original).insert(last, middleObject), false},
        {"truncated", original.left(original.size() - 4), false},
        {"text after the root", original + "<database/>", false},
        {"blanks before the first object", QByteArray(original).insert(first, blanks), true},
        {"blanks between objects", QByteArray(original).insert(middle, blanks), true},
        {"blanks before the close", QByteArray(original).insert(end, blanks), true},
        {"blanks in the close", QByteArray(original).insert(end + 10, blanks), true},
        {"blanks after the close", original + blanks, true},
        {"blanks in a value", QByteArray(original).insert(inValue, blanks), true},
        {"blanks in an object tag", QByteArray(original).insert(inTag, blanks), true},
        {"blanks after an object's start tag",
         QByteArray(original).insert(original.indexOf(">", middle) + 1, blanks), true},
        {"NUL after blanks between objects", QByteArray(original).insert(middle, blanks + '\0'), false},
        {"unclosed object before blanks", QByteArray(original).remove(closing, 9).insert(closing, blanks),
         false},
        {"object tag cut by blanks", QByteArray(original).insert(middle, "<object" + blanks), false},
        {"a second root after blanks", original + blanks + "<database/>", false},
    };
    const XmlStoreReader::Splitting splittings[] = {{61, 3}, {1000, 8}, {size_t(original.size()) / 2, 4}};
    for (const auto& file : files) {
        const Reading whole = read(file.bytes, Whole);
        EXPECT_EQ(whole.opened, file.opens) << file.name;
        for (const XmlStoreReader::Splitting& splitting : splittings) {
            const std::string name =
                std::string(file.name) + ", parts of " + std::to_string(splitting.bytesPerPart);
            const Reading parts = read(file.bytes, splitting);
            ASSERT_EQ(parts.opened, whole.opened) << name;
            EXPECT_EQ(parts.rows, whole.rows) << name;
            EXPECT_EQ(parts.header.uuid, whole.header.uuid) << name;
            EXPECT_EQ(parts.header.nextObjectID, whole.header.nextObjectID) << name;
            EXPECT_EQ(parts.header.metadata, whole.header.metadata) << name;
            EXPECT_EQ(parts.error.code, whole.error.code) << name;
            EXPECT_EQ(parts.error.userInfoText(), whole.error.userInfoText()) << name;
        }
    }
}

// A run of a megabyte without an object tag, wherever it stands, read in parts of 4 kB: each part
// that starts in the run looks at its own range only and one part reads through the run, so the
// file is read a few times over, not once per part in the run. No read takes the run, or the
// file, in one piece, unless the markup sends the file to the whole-document parse.
TEST_F(SplitReading, LongRunsWithoutAnObjectTagAreReadAFewTimesOver) {
    const QByteArray original = writtenStore(300);
    const qsizetype middle = original.indexOf("<object", original.size() / 2);
    const qsizetype inValue = original.indexOf("text &amp;", middle) + 5;
    const QByteArray blanks(1 << 20, ' ');
    const QByteArray text(1 << 20, 'x');
    const qsizetype root = original.indexOf("<database>");
    const struct {
        const char* name;
        QByteArray bytes;
        bool inParts; // read in parts, not sent to the whole-document parse
    } files[] = {
        {"blanks before the root", QByteArray(original).insert(root, blanks), true},
        {"blanks after the root's start tag",
         QByteArray(original).insert(root + qsizetype(std::strlen("<database>")), blanks), true},
        {"blanks before the first object", QByteArray(original).insert(original.indexOf("<object"), blanks),
         true},
        {"blanks between objects", QByteArray(original).insert(middle, blanks), true},
        {"blanks before the close", QByteArray(original).insert(original.lastIndexOf("</database>"), blanks),
         true},
        {"blanks after the close", original + blanks, true},
        {"text in a value", QByteArray(original).insert(inValue, text), true},
        {"blanks in a value", QByteArray(original).insert(inValue, blanks), true},
        {"text in the metadata",
         QByteArray(original).replace("        </metadata>",
                                      "<plist version=\"1.0\"><dict><key>" + text +
                                          "</key></dict></plist>\n        </metadata>"),
         true},
        {"a comment between objects", QByteArray(original).insert(middle, "<!--" + text + "-->"), false},
    };
    for (const auto& file : files) {
        const size_t size = size_t(file.bytes.size());
        const CountedReading parts = readCounting(file.bytes, {4096, 4});
        const Reading whole = read(file.bytes, Whole);
        ASSERT_TRUE(parts.reading.opened)
            << file.name << " " << parts.reading.error.userInfoText().toStdString();
        EXPECT_TRUE(parts.reading.rows == whole.rows) << file.name;
        EXPECT_EQ(parts.reading.header.metadata, whole.header.metadata) << file.name;
        EXPECT_LE(parts.bytesRead, 3 * size) << file.name;
        if (file.inParts) {
            EXPECT_LE(parts.largestRead, size / 8) << file.name;
        }
    }
}

// A run is scanned a part's length at a time (the close is looked for from the file's end so too),
// so the tag or the close after it may be cut by the end of a step at some lengths and not at
// others. Runs of every length over a part's length and a tag's are put wherever blanks may stand,
// in a small store read in small parts; each file keeps the bounds of a long run, and so is read in
// parts (a whole-document parse would read it in one piece), with the rows and header of the file
// read whole.
TEST_F(SplitReading, RunsOfEveryLengthAcrossAStepAreReadInParts) {
    constexpr qsizetype PartLength = 64;
    const XmlStoreReader::Splitting splitting{PartLength, 2};
    const QByteArray original = writtenStore(6);
    const Reading whole = read(original, Whole);
    ASSERT_TRUE(whole.opened);
    const qsizetype root = original.indexOf("<database>");
    const qsizetype close = original.lastIndexOf("</database>");
    const struct {
        const char* name;
        qsizetype at;
    } places[] = {
        {"before the root", root},
        {"after the root's start tag", root + qsizetype(std::strlen("<database>"))},
        {"before the first object", original.indexOf("<object")},
        {"between objects", original.indexOf("<object", original.size() / 2)},
        {"before the close", close},
        {"in the close", close + qsizetype(std::strlen("</database"))},
        {"after the close", close + qsizetype(std::strlen("</database>"))},
    };
    const qsizetype shortest = 4 * PartLength;
    const qsizetype longest = shortest + PartLength + qsizetype(std::strlen("<object"));
    for (const auto& place : places) {
        for (qsizetype length = shortest; length <= longest; ++length) {
            const QByteArray bytes = QByteArray(original).insert(place.at, QByteArray(length, ' '));
            const size_t size = size_t(bytes.size());
            const std::string name = std::string("blanks ") + place.name + ", " + std::to_string(length);
            const CountedReading parts = readCounting(bytes, splitting);
            ASSERT_TRUE(parts.reading.opened) << name;
            EXPECT_TRUE(parts.reading.rows == whole.rows) << name;
            EXPECT_EQ(parts.reading.header.uuid, whole.header.uuid) << name;
            EXPECT_EQ(parts.reading.header.metadata, whole.header.metadata) << name;
            EXPECT_LE(parts.bytesRead, 3 * size) << name;
            EXPECT_LE(parts.largestRead, size / 8) << name;
        }
    }
}

// Each byte of the file is digested once, however the reader splits it and reads it again (a run
// read through, the close looked for from the end, the whole-document parse after the parts): the
// read gives the digest a save gives of the same bytes written in order. A read that left bytes
// unread gives none.
TEST_F(SplitReading, AReadDigestsTheFileAsASaveWritesIt) {
    const QByteArray original = writtenStore(300);
    const qsizetype middle = original.indexOf("<object", original.size() / 2);
    const QByteArray blanks(1 << 20, ' ');
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"a store", original},
        {"blanks between objects", QByteArray(original).insert(middle, blanks)},
        {"blanks after the close", original + blanks},
        {"a comment between objects",
         QByteArray(original).insert(middle, "<!--" + QByteArray(1 << 20, 'x') + "-->")},
    };
    const XmlStoreReader::Splitting splittings[] = {{4096, 4}, InParts, {100 * 1000, 3}, Whole};
    for (const auto& file : files) {
        ContentDigest written;
        for (qsizetype from = 0; from < file.bytes.size(); from += 1000)
            written.add(file.bytes.constData() + from,
                        size_t(std::min<qsizetype>(1000, file.bytes.size() - from)));
        for (const XmlStoreReader::Splitting& splitting : splittings) {
            SCOPED_TRACE(std::string(file.name) + ", parts of " + std::to_string(splitting.bytesPerPart));
            ReadDigest digest(size_t(file.bytes.size()));
            const XmlStoreReader::FileSource digesting{
                size_t(file.bytes.size()), [&](size_t from, size_t length, char* into, StoreError*) {
                    std::memcpy(into, file.bytes.constData() + from, length);
                    digest.add(from, into, length);
                    return true;
                }};
            const Reading reading = read(file.bytes, splitting, digesting);
            ASSERT_TRUE(reading.opened) << reading.error.userInfoText().toStdString();
            EXPECT_EQ(digest.value(), written.value());
        }
    }
    ReadDigest half(size_t(original.size()));
    half.add(0, original.constData(), size_t(original.size() / 2));
    EXPECT_EQ(half.value(), std::nullopt);
}

// A read that fails gives the source's own error, whether the file is read in parts or whole.
TEST_F(SplitReading, AFailedReadGivesTheSourcesError) {
    const QByteArray original = writtenStore(300);
    const StoreError failure = StoreError::make(StoreErrorCode::ReadFailed, QStringLiteral("gone"),
                                                {{QStringLiteral("reason"), QStringLiteral("disk")}});
    const XmlStoreReader::FileSource failing{size_t(original.size()),
                                             [&](size_t, size_t, char*, StoreError* error) {
                                                 *error = failure;
                                                 return false;
                                             }};
    for (const XmlStoreReader::Splitting& splitting : {InParts, Whole}) {
        const Reading reading = read(original, splitting, failing);
        EXPECT_FALSE(reading.opened);
        EXPECT_EQ(reading.error.code, StoreErrorCode::ReadFailed);
        EXPECT_EQ(reading.error.description, failure.description);
        EXPECT_EQ(reading.error.userInfoText(), failure.userInfoText());
    }
}

TEST_F(SplitReading, RunningOutOfMemoryIsAReadError) {
    const QByteArray original = writtenStore(600);
    int wholeReads = 0;
    // The file's bytes cannot be had at all, or not at once, after a read in parts gave up (a
    // comment sends the file to the whole-document parse).
    const QByteArray withComment =
        QByteArray(original).insert(original.indexOf("<object", original.size() / 2), "<!-- a comment -->");
    const size_t size = size_t(withComment.size());
    const XmlStoreReader::FileSource failing[] = {
        {size, [](size_t, size_t, char*, StoreError*) -> bool { throw std::bad_alloc(); }},
        {size,
         [&](size_t from, size_t length, char* into, StoreError*) -> bool {
             if (length == size) {
                 ++wholeReads;
                 throw std::bad_alloc();
             }
             std::memcpy(into, withComment.constData() + from, length);
             return true;
         }},
    };
    for (const XmlStoreReader::FileSource& source : failing) {
        const Reading reading = read(original, InParts, source);
        EXPECT_FALSE(reading.opened);
        EXPECT_EQ(reading.error.domain, QStringLiteral("ObjectStore"));
        EXPECT_EQ(reading.error.code, StoreErrorCode::ReadFailed);
        EXPECT_EQ(reading.error.userInfo.value(QStringLiteral("reason")).toString(),
                  QStringLiteral("there is not enough memory to read it"));
        EXPECT_TRUE(reading.rows.empty());
    }
    EXPECT_EQ(wholeReads, 1);
}

TEST(ParallelWork, AFailedPartIsThrownHereOnceEveryPartHasRun) {
    std::atomic<int> ran = 0;
    const auto work = [&](size_t part) {
        ++ran;
        if (part == 3 || part == 5)
            throw std::bad_alloc();
    };
    EXPECT_THROW(runInParallel(6, work), std::bad_alloc);
    EXPECT_EQ(ran, 6);
    ran = 0;
    EXPECT_NO_THROW(runInParallel(1, [&](size_t) { ++ran; }));
    EXPECT_EQ(ran, 1);
}
