#include "UserDefaults.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

QSettings freshSettings() {
    return QSettings(QStringLiteral("Wembrit-Software"), QStringLiteral("Quorvantell"));
}

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        QSettings settings = freshSettings();
        settings.clear();
        settings.sync();
    }
};

TEST_F(UserDefaultsTest, AbsentKeyReadsAsNothing) {
    EXPECT_FALSE(UserDefaults::contains("Season"));
    EXPECT_EQ(UserDefaults::integer("Season"), 0);
    EXPECT_FALSE(UserDefaults::object("Season").isValid());
    EXPECT_EQ(UserDefaults::string("Season"), "");
}

TEST_F(UserDefaultsTest, IntegerSurvivesAFreshSettingsObjectInTheTestConfigFolder) {
    UserDefaults::setInteger("Season", 3);
    UserDefaults::setInteger("Big", Q_INT64_C(5000000000));
    UserDefaults::sync();

    QSettings settings = freshSettings();
    EXPECT_TRUE(settings.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_EQ(settings.value("Season").toLongLong(), 3);
    EXPECT_TRUE(UserDefaults::contains("Season"));
    EXPECT_EQ(UserDefaults::integer("Season"), 3);
    EXPECT_EQ(UserDefaults::integer("Big"), Q_INT64_C(5000000000));
}

TEST_F(UserDefaultsTest, IntegerReadsNumbersStoredAsText) {
    const struct {
        const char* stored;
        qint64 read;
    } cases[] = {{"2", 2}, {"-7", -7}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        UserDefaults::setObject("Stored", QString::fromUtf8(c.stored));
        EXPECT_EQ(UserDefaults::integer("Stored"), c.read);
    }
}

TEST_F(UserDefaultsTest, ObjectRoundTripAndRemoval) {
    UserDefaults::setObject("Name", QStringLiteral("Spring League"));
    UserDefaults::sync();
    EXPECT_EQ(freshSettings().value("Name").toString(), "Spring League");
    EXPECT_EQ(UserDefaults::object("Name").toString(), "Spring League");
    EXPECT_EQ(UserDefaults::string("Name"), "Spring League");

    UserDefaults::remove("Name");
    EXPECT_FALSE(UserDefaults::contains("Name"));
    EXPECT_FALSE(UserDefaults::object("Name").isValid());
}

TEST_F(UserDefaultsTest, StoringNothingRemovesTheKey) {
    UserDefaults::setInteger("Season", 4);
    UserDefaults::setObject("Season", QVariant());
    EXPECT_FALSE(UserDefaults::contains("Season"));
    EXPECT_EQ(UserDefaults::integer("Season"), 0);
}

} // namespace
