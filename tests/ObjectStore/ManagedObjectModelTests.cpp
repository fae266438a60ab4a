/*
 * Tests that the object model is read from JSON: the typed attribute list of Item in the test
 * model, lookups by exact entity name versus case-blind store type, and rejection of bad
 * descriptions with a message. It also checks that the program's own model file loads and that a
 * missing file is an error.
 */
#include "ManagedObjectModel.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

TEST(ManagedObjectModel, ReadsEntitiesWithTypedAttributes) {
    const std::shared_ptr<const ManagedObjectModel> model = testModel();
    const EntityDescription* item = model->entity(QStringLiteral("Item"));
    ASSERT_TRUE(item);
    // Six attributes are expected, in file order; index 0 is required and index 5 is optional.
    ASSERT_EQ(item->attributes().size(), 6u);
    EXPECT_EQ(item->attributes()[1].name, QStringLiteral("count"));
    EXPECT_EQ(item->attributes()[1].type, AttributeType::Integer64);
    EXPECT_EQ(item->attributes()[2].type, AttributeType::Float);
    EXPECT_EQ(item->attributes()[3].type, AttributeType::Boolean);
    EXPECT_EQ(item->attributes()[4].type, AttributeType::Date);
    EXPECT_EQ(item->attributes()[5].type, AttributeType::String);
    EXPECT_FALSE(item->attributes()[0].optional);
    EXPECT_TRUE(item->attributes()[5].optional);
    // indexOf gives the attribute's position and -1 for a name the entity lacks.
    EXPECT_EQ(item->indexOf(QStringLiteral("when")), 4);
    EXPECT_EQ(item->indexOf(QStringLiteral("nope")), -1);
    // Entity lookup by name is case-sensitive, unlike the store-type lookup below.
    EXPECT_EQ(model->entity(QStringLiteral("item")), nullptr);
}

TEST(ManagedObjectModel, FindsStoreTypesIgnoringCase) {
    const std::shared_ptr<const ManagedObjectModel> model = testModel();
    const EntityDescription* item = model->entity(QStringLiteral("Item"));
    // Store types match in any case, but only in full: a longer word finds nothing.
    EXPECT_EQ(model->entityForStoreType(QStringLiteral("ITEM")), item);
    EXPECT_EQ(model->entityForStoreType(QStringLiteral("item")), item);
    EXPECT_EQ(model->entityForStoreType(QStringLiteral("ITEMS")), nullptr);
}

TEST(ManagedObjectModel, RejectsBadDescriptions) {
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"not JSON", "{entities"},
        {"no entities", R"({"things":[]})"},
        {"entity without a name", R"({"entities":[{"attributes":[]}]})"},
        {"attribute without a name", R"({"entities":[{"name":"A","attributes":[{"type":"string"}]}]})"},
        {"unknown type", R"({"entities":[{"name":"A","attributes":[{"name":"x","type":"decimal"}]}]})"},
        {"attribute twice", R"({"entities":[{"name":"A","attributes":[{"name":"x","type":"string"},
                                                                      {"name":"x","type":"date"}]}]})"},
        {"entity twice in store case",
         R"({"entities":[{"name":"Ab","attributes":[]},{"name":"AB","attributes":[]}]})"},
    };
    // Each case must fail and must leave a non-empty message.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ManagedObjectModel::fromJson(c.json, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(ManagedObjectModel, LoadsTheProgramsModel) {
    QString error;
    // Read from the source tree, so the test follows the model the program ships.
    const std::optional<ManagedObjectModel> model = ManagedObjectModel::fromFile(
        QStringLiteral(QV_SOURCE_DIR "/resources/Quorvantell.model.json"), &error);
    ASSERT_TRUE(model) << error.toStdString();
    const EntityDescription* hitting = model->entityForStoreType(QStringLiteral("HITTINGGAME"));
    ASSERT_TRUE(hitting);
    EXPECT_EQ(hitting->name(), QStringLiteral("HittingGame"));
    // Looks up the ab attribute through its index and expects a 64-bit integer.
    EXPECT_EQ(hitting->attributes()[size_t(hitting->indexOf(QStringLiteral("ab")))].type,
              AttributeType::Integer64);
    EXPECT_GE(hitting->indexOf(QStringLiteral("player_id")), 0);
}

TEST(ManagedObjectModel, MissingFileIsAnError) {
    QString error;
    EXPECT_FALSE(ManagedObjectModel::fromFile(QStringLiteral("/nonexistent/model.json"), &error));
    EXPECT_FALSE(error.isEmpty());
}
