/*
 * Checks how opening a store settles the zone its game dates are written in. A store that has no
 * zone key takes the machine's zone and writes it on the next save, whether the store is new or
 * already exists. A key the machine knows replaces the machine's zone for game-day arithmetic. A
 * key the machine does not know leaves the machine's zone in effect, but the key stays in the
 * file. Each test points the data home at a temporary directory, writes or removes the store file
 * there, opens it through a StoreStack and reads the key back from disk after a save.
 */
#include "Alerts.h"
#include "ScopedTimeZone.h"
#include "StoreStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The zone a store's game dates are written in, as the store stack sets it up on opening the store.
class GameDateZoneSetup : public testing::Test {
protected:
    void SetUp() override {
        // Every store path below lives under this temporary directory, so pointing XDG_DATA_HOME
        // at it keeps each test off the real data home.
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        // Alerts are put in scripted mode and their script is emptied, so no scripted answers from
        // an earlier test remain.
        Alerts::setScripted(true);
        Alerts::clearScript();
    }
    // gameDateZone() is process-wide state, as the checks below show by reading it with no
    // context. Resetting it here stops one test's store zone from reaching the next test.
    void TearDown() override { followMachineGameDateZone(); }

    QString storeFile() const {
        return dataHome.path() + QStringLiteral("/Wembrit-Software.Quorvantell/Quorvantell.storedata");
    }
    // A store file with one season and the given metadata dict entries.
    void writeStore(const QByteArray& dictEntries) const {
        // The store's directory may not exist yet in a fresh temporary home, so it is created
        // before the file is opened.
        QDir().mkpath(QFileInfo(storeFile()).absolutePath());
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
            "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n\n"
            "<database>\n    <databaseInfo>\n        <version>134481920</version>\n"
            "        <UUID>0A1B2C3D-0000-4000-8000-00000000ABCD</UUID>\n"
            "        <nextObjectID>2</nextObjectID>\n"
            "        <metadata><plist version=\"1.0\"><dict>" +
            dictEntries +
            "</dict></plist></metadata>\n    </databaseInfo>\n"
            "    <object type=\"SEASON\" id=\"z1\"><attribute name=\"id\" type=\"string\">S1</attribute>"
            "</object>\n</database>\n");
    }
    // Opens the store as the program does, changes a row and saves, and gives the key the file then holds.
    std::optional<QString> zoneKeyAfterASave(ManagedObjectContext& context) const {
        // The new row gives the context a change, so save() has something to write and the
        // metadata reaches the file.
        context.insertNewObject(QStringLiteral("Season"))
            ->setValue(QStringLiteral("id"), QStringLiteral("S2"));
        EXPECT_TRUE(context.save());
        StoreError error;
        // Reopening from disk checks what the file holds, not the metadata kept in the first
        // context's memory.
        auto reread = ManagedObjectContext::open(loadQuorvantellModel(), storeFile(), &error);
        EXPECT_NE(reread, nullptr);
        // A failed reopen gives nullopt, which fails the caller's comparison as well as the check
        // above.
        return reread ? reread->metadataString(kGameDateZoneKey) : std::nullopt;
    }

    QTemporaryDir dataHome;
};

TEST_F(GameDateZoneSetup, AStoreWithoutTheKeyTakesTheMachinesZoneAndRecordsIt) {
    // The same checks run against a missing store file and a file with unrelated metadata.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing store" : "a new store");
        if (existing)
            writeStore("<key>Origin</key><string>kept</string>");
        else
            QFile::remove(storeFile());
        ScopedTimeZone machine("Asia/Tokyo");
        StoreStack stack;
        StoreError error;
        auto context = stack.buildContext(&error);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(gameDateZone().id(), "Asia/Tokyo");
        EXPECT_EQ(zoneKeyAfterASave(*context), QStringLiteral("Asia/Tokyo"));
        if (existing) {
            // Recording the zone key must not drop metadata that was already in the store.
            EXPECT_EQ(context->metadataString(QStringLiteral("Origin")), QStringLiteral("kept"));
        }
    }
}

TEST_F(GameDateZoneSetup, TheStoresZoneWinsOverTheMachinesAndStays) {
    writeStore("<key>QuorvantellGameDateZone</key><string>America/New_York</string>");
    ScopedTimeZone machine("Pacific/Auckland");
    StoreStack stack;
    StoreError error;
    auto context = stack.buildContext(&error);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(gameDateZone().id(), "America/New_York");
    // 03:00 UTC on June 12 is 23:00 on June 11 in New York at UTC−4, so the game day is June 11
    // rather than the machine's June 12.
    EXPECT_EQ(gameDay(QDateTime(QDate(2019, 6, 12), QTime(3, 0), Qt::UTC)), QDate(2019, 6, 11));
    EXPECT_EQ(zoneKeyAfterASave(*context), QStringLiteral("America/New_York"));
}

TEST_F(GameDateZoneSetup, AZoneThisMachineDoesNotKnowIsKeptForTheMachinesThatDo) {
    writeStore("<key>QuorvantellGameDateZone</key><string>Nowhere/Atlantis</string>");
    ScopedTimeZone machine("Europe/Paris");
    StoreStack stack;
    StoreError error;
    auto context = stack.buildContext(&error);
    ASSERT_NE(context, nullptr);
    // The unknown zone cannot be used here, so the machine's zone applies, but the stored key is
    // not overwritten with it.
    EXPECT_EQ(gameDateZone().id(), "Europe/Paris");
    EXPECT_EQ(zoneKeyAfterASave(*context), QStringLiteral("Nowhere/Atlantis"));
}

} // namespace
