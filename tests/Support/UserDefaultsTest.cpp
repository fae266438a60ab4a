/*
 * Checks UserDefaults, a preference store over QSettings. A stored value reads back at once on any
 * thread, and it reads only as its own kind, so a page keeps its own value otherwise. Writing to
 * the settings file happens in syncs on a writer thread, and holdSyncs installs a hook that each
 * sync calls. freshSettings opens a separate QSettings to see what has reached the file. Each test
 * starts and ends with a cleared store.
 */
#include "UserDefaults.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

// A separate settings object, which sees only what the writer has put into the file.
QSettings freshSettings() {
    return QSettings(QStringLiteral("Wembrit-Software"), QStringLiteral("Quorvantell"));
}

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override {
        // Resets the sync hook to an empty one before clearing, so the final clear isn't held by a
        // hook left from the test.
        UserDefaults::holdSyncs({});
        clear();
    }
    static void clear() { UserDefaults::clear(); }
};

TEST_F(UserDefaultsTest, AbsentKeyReadsAsNothing) {
    // An absent key reads as 0, an invalid QVariant and empty text, never as an error.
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
    // The file must lie under XDG_CONFIG_HOME, the test's config folder.
    EXPECT_TRUE(settings.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_EQ(settings.value("Season").toLongLong(), 3);
    EXPECT_TRUE(UserDefaults::contains("Season"));
    EXPECT_EQ(UserDefaults::integer("Season"), 3);
    EXPECT_EQ(UserDefaults::integer("Big"), Q_INT64_C(5000000000));
}

// Text is parsed as a whole number, and text that is not a number, or is empty, reads as 0.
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

// A preference of the wrong kind must read as absent, so that the page keeps its own value.
TEST_F(UserDefaultsTest, StoredPreferenceReadsOnlyAsItsKind) {
    // storedInteger accepts whole numbers, numeric text and whole doubles (4.0 gives 4), but never
    // fractions. storedBool is true for any non-zero integer, and it also reads "true" and "false"
    // text. Dates, other text and empty text read as neither.
    const struct {
        const char* name;
        std::optional<QVariant> stored; // nullopt: the key is absent
        std::optional<qint64> integer;
        std::optional<bool> flag;
    } cases[] = {
        {"Absent", std::nullopt, std::nullopt, std::nullopt},
        {"Zero", QVariant::fromValue<qint64>(0), 0, false},
        {"Number", QVariant::fromValue<qint64>(2), 2, true},
        {"Negative", QVariant::fromValue<qint64>(-7), -7, true},
        {"Big", QVariant::fromValue<qint64>(Q_INT64_C(5000000000)), Q_INT64_C(5000000000), true},
        {"NumberAsText", QStringLiteral("3"), 3, true},
        {"ZeroAsText", QStringLiteral("0"), 0, false},
        {"WholeDouble", 4.0, 4, true},
        {"Fraction", 2.5, std::nullopt, std::nullopt},
        {"FractionAsText", QStringLiteral("2.5"), std::nullopt, std::nullopt},
        {"TrueText", QStringLiteral("true"), std::nullopt, true},
        {"FalseText", QStringLiteral("false"), std::nullopt, false},
        {"OtherText", QStringLiteral("abc"), std::nullopt, std::nullopt},
        {"EmptyText", QString(), std::nullopt, std::nullopt},
        {"Date", QDate(1927, 4, 12).startOfDay(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::remove("Stored");
        if (c.stored)
            UserDefaults::setObject("Stored", *c.stored);
        EXPECT_EQ(UserDefaults::storedInteger("Stored"), c.integer);
        EXPECT_EQ(UserDefaults::storedBool("Stored"), c.flag);

        // readInto overwrites the target only when a value is present, and otherwise keeps 42.
        qint64 kept = 42;
        UserDefaults::readInto(kept, UserDefaults::storedInteger("Stored"));
        EXPECT_EQ(kept, c.integer.value_or(42));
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

// Storing an invalid QVariant removes the key rather than keeping the old 4.
TEST_F(UserDefaultsTest, StoringNothingRemovesTheKey) {
    UserDefaults::setInteger("Season", 4);
    UserDefaults::setObject("Season", QVariant());
    EXPECT_FALSE(UserDefaults::contains("Season"));
    EXPECT_EQ(UserDefaults::integer("Season"), 0);
}

// What the settings file holds on the disk now.
QByteArray settingsFile() {
    QFile file(freshSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The writer's sync held as a busy disk holds it: whoever stores or reads a preference meanwhile goes
// on at once and reads what it stored. The changes made during the sync go to the file together in
// the next one, and every sync runs on the writer's thread.
TEST_F(UserDefaultsTest, StoringNeverWaitsForTheFilesSync) {
    // Syncs before installing the hook, so the first held sync counted below is the one set off by
    // the next store.
    UserDefaults::sync();
    // Shared with the writer's thread, which may outlive a failed test's locals.
    struct HeldSyncs {
        // Lets the test release the held sync.
        std::promise<void> release;
        // A shared future, so the hook, which runs on another thread, can wait on it.
        std::shared_future<void> released = release.get_future().share();
        // Counts each time a sync reaches the hook.
        std::atomic<int> count{0};
        // Set if any sync ever runs on the test thread.
        std::atomic<bool> onTestThread{false};
    };
    const auto held = std::make_shared<HeldSyncs>();
    UserDefaults::holdSyncs([held, testThread = std::this_thread::get_id()] {
        if (std::this_thread::get_id() == testThread)
            held->onTestThread = true;
        ++held->count;
        held->released.wait_for(std::chrono::minutes(2)); // a guard only: the test releases it
    });

    UserDefaults::setInteger("LastPage", 7);
    // Waits until the writer is inside the held sync, so every store below happens while the file
    // is busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->count == 1; }));
    for (int page = 1; page <= 12; ++page)
        UserDefaults::setInteger("LastPage", page);
    UserDefaults::setObject("Name", QStringLiteral("Spring League"));
    UserDefaults::remove("Name");
    UserDefaults::setInteger("Season", 3);
    // Reads give the latest values while the file's sync is still held.
    EXPECT_EQ(UserDefaults::integer("LastPage"), 12);
    EXPECT_FALSE(UserDefaults::contains("Name"));
    EXPECT_EQ(UserDefaults::storedInteger("Season"), 3);
    // No second sync starts while the first is held, so the changes made meanwhile are queued
    // rather than written.
    EXPECT_EQ(held->count, 1);

    held->release.set_value();
    // Once released, sync waits for the writer. All the queued changes go in one more sync,
    // leaving the last LastPage, the new Season and no trace of the removed Name.
    UserDefaults::sync();
    EXPECT_EQ(held->count, 2);
    EXPECT_FALSE(held->onTestThread);
    const QByteArray file = settingsFile();
    EXPECT_TRUE(file.contains("LastPage=12")) << file.toStdString();
    EXPECT_TRUE(file.contains("Season=3")) << file.toStdString();
    EXPECT_FALSE(file.contains("Name")) << file.toStdString();
}

// A thread without an event loop stores too: the value reads back on every thread at once and
// reaches the file without anyone syncing on that thread.
TEST_F(UserDefaultsTest, APreferenceStoredOnAnotherThreadReachesTheFile) {
    UserDefaults::setInteger("StartPage", 5);
    std::optional<qint64> seenThere;
    // A plain std::thread with no Qt event loop, which reads a value stored on the test thread and
    // stores one of its own.
    std::thread worker([&] {
        seenThere = UserDefaults::storedInteger("StartPage");
        UserDefaults::setInteger("Season", 2);
    });
    worker.join();
    EXPECT_EQ(seenThere, 5);
    EXPECT_EQ(UserDefaults::integer("Season"), 2);
    // Syncs only on the test thread, yet the worker's value still reaches the file.
    UserDefaults::sync();
    EXPECT_TRUE(settingsFile().contains("Season=2"));
    EXPECT_EQ(freshSettings().value("StartPage").toLongLong(), 5);
}

} // namespace
