/*
 * Tests how MetadataDict reads and sets a string under a key of the top-level plist dict:
 * escaping, nested dicts and non-string values when reading, and keeping every other entry when
 * writing. The store tests check that a metadata string set on a context survives reopening, and
 * that setting it alone makes no change, so a save with nothing else leaves the file bytes as they
 * were.
 */
#include "MetadataDict.h"
#include "StoreTestSupport.h"

#include <optional>

namespace {

// ---- the dict itself ----

struct ReadCase {
    const char* label;
    QByteArray metadata;
    std::optional<QString> value;
};

class MetadataRead : public testing::TestWithParam<ReadCase> {};

// Each case reads the Zone key and expects its text, or nullopt if it is absent or not a string.
TEST_P(MetadataRead, FindsTheTextOfItsKey) {
    EXPECT_EQ(MetadataDict::stringValue(GetParam().metadata, QStringLiteral("Zone")), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Metadata, MetadataRead,
    testing::Values(
        ReadCase{"Empty", "", std::nullopt},
        ReadCase{"EmptyDict", "<plist version=\"1.0\"><dict/></plist>", std::nullopt},
        ReadCase{"Present",
                 "<plist><dict><key>A</key><integer>1</integer><key>Zone</key><string>Asia/Tokyo</string>"
                 "</dict></plist>",
                 QStringLiteral("Asia/Tokyo")},
        ReadCase{"EscapedText", "<plist><dict><key>Zone</key><string>a &amp; b</string></dict></plist>",
                 QStringLiteral("a & b")},
        ReadCase{"NotAString", "<plist><dict><key>Zone</key><integer>3</integer></dict></plist>",
                 std::nullopt},
        // Only the top-level dict names the store's own keys.
        ReadCase{
            "InANestedDict",
            "<plist><dict><key>Hashes</key><dict><key>Zone</key><string>UTC</string></dict></dict></plist>",
            std::nullopt},
        ReadCase{"NoDict", "<plist><array/></plist>", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MetadataWrite, AddsReplacesAndKeepsEverythingElse) {
    const QByteArray original =
        "<plist version=\"1.0\"><dict><key>Origin &amp; Kind</key><string>kept</string>"
        "<key>Versions</key><dict><key>Item</key><data>AbC=</data></dict></dict></plist>";
    // The value holds a bare less-than sign, which must be escaped on write and read back as
    // given, while the escaped key and the nested data stay as they were.
    const auto added = MetadataDict::withStringValue(original, QStringLiteral("Zone"), QStringLiteral("A<B"));
    ASSERT_TRUE(added.has_value());
    EXPECT_TRUE(added->contains("<key>Origin &amp; Kind</key>"));
    EXPECT_TRUE(added->contains("<data>AbC=</data>"));
    EXPECT_EQ(MetadataDict::stringValue(*added, QStringLiteral("Zone")), QStringLiteral("A<B"));
    EXPECT_EQ(MetadataDict::stringValue(*added, QStringLiteral("Origin & Kind")), QStringLiteral("kept"));

    const auto replaced =
        MetadataDict::withStringValue(*added, QStringLiteral("Zone"), QStringLiteral("UTC"));
    ASSERT_TRUE(replaced.has_value());
    // Replacing must not leave a second Zone key.
    EXPECT_EQ(replaced->count("<key>Zone</key>"), 1);
    EXPECT_EQ(MetadataDict::stringValue(*replaced, QStringLiteral("Zone")), QStringLiteral("UTC"));
    // Setting what it already holds gives the same text back.
    EXPECT_EQ(MetadataDict::withStringValue(*replaced, QStringLiteral("Zone"), QStringLiteral("UTC")),
              replaced);
}

TEST(MetadataWrite, AValueOfAnotherKindBecomesTheString) {
    // The integer, with its attribute, gives way to a string; the true value beside it stays, in
    // either spelling of an empty element.
    const auto written = MetadataDict::withStringValue(
        "<plist><dict><key>Zone</key><integer kind=\"x\">3</integer><key>B</key><true/></dict></plist>",
        QStringLiteral("Zone"), QStringLiteral("UTC"));
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(written->contains("integer"));
    EXPECT_TRUE(written->contains("<true />") || written->contains("<true/>"));
    EXPECT_EQ(MetadataDict::stringValue(*written, QStringLiteral("Zone")), QStringLiteral("UTC"));
}

TEST(MetadataWrite, EmptyMetadataGetsADictAndOneWithoutADictIsLeftAlone) {
    const auto fromEmpty = MetadataDict::withStringValue("", QStringLiteral("Zone"), QStringLiteral("UTC"));
    ASSERT_TRUE(fromEmpty.has_value());
    EXPECT_EQ(MetadataDict::stringValue(*fromEmpty, QStringLiteral("Zone")), QStringLiteral("UTC"));
    // Metadata with no top-level dict yields an empty optional rather than metadata built from
    // scratch.
    EXPECT_FALSE(MetadataDict::withStringValue("<plist><array/></plist>", QStringLiteral("Zone"),
                                               QStringLiteral("UTC")));
}

// ---- through the store file ----

class StoreMetadata : public StoreTest {};

TEST_F(StoreMetadata, ATextSetGoesOutWithTheNextSaveThatWrites) {
    // The store file holds one item and metadata with an Origin key that must survive the saves
    // below.
    writeFile(storeFile(
        "    <object type=\"ITEM\" id=\"z7\"><attribute name=\"id\" type=\"string\">x</attribute></object>\n",
        "<plist version=\"1.0\"><dict><key>Origin</key><string>kept</string></dict></plist>"));
    const QByteArray before = fileBytes();
    std::unique_ptr<ManagedObjectContext> context = open();
    EXPECT_EQ(context->metadataString(QStringLiteral("Zone")), std::nullopt);
    ASSERT_TRUE(context->setMetadataString(QStringLiteral("Zone"), QStringLiteral("America/New_York")));
    EXPECT_EQ(context->metadataString(QStringLiteral("Zone")), QStringLiteral("America/New_York"));
    // The metadata alone is no change: a save with nothing else writes nothing.
    EXPECT_FALSE(context->hasChanges());
    // The save after a metadata-only change must leave the file byte for byte as read.
    ASSERT_TRUE(context->save());
    EXPECT_EQ(fileBytes(), before);

    // Inserting a row makes the next save write, and that write carries the Zone text and keeps
    // Origin.
    insertItem(*context, QStringLiteral("y"));
    context = saveAndReopen(std::move(context));
    EXPECT_EQ(context->metadataString(QStringLiteral("Zone")), QStringLiteral("America/New_York"));
    EXPECT_EQ(context->metadataString(QStringLiteral("Origin")), QStringLiteral("kept"));
}

TEST_F(StoreMetadata, ANewStoreHoldsTheTextFromItsFirstSave) {
    std::unique_ptr<ManagedObjectContext> context = open();
    // Set on a store with no file yet; the first save that writes must include it.
    ASSERT_TRUE(context->setMetadataString(QStringLiteral("Zone"), QStringLiteral("UTC")));
    insertItem(*context, QStringLiteral("a"));
    context = saveAndReopen(std::move(context));
    EXPECT_EQ(context->metadataString(QStringLiteral("Zone")), QStringLiteral("UTC"));
}

} // namespace
