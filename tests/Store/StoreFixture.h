#pragma once

#include "Alerts.h"
#include "AppState.h"
#include "GameDate.h"
#include "StoreFileReading.h"
#include "StoreStack.h"
#include "myCoreData.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// A fresh, empty store in a temporary data folder for every test, set up the way the program sets it
// up (SetupMyDatabase through the shared store owner), with alerts scripted.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
        Alerts::setScripted(true);
        Alerts::clearScript();
        stack = std::make_unique<StoreStack>();
        StoreOwner::setShared(stack.get());
        db.SetupMyDatabase();
        ASSERT_NE(managedContext, nullptr);
    }

    void TearDown() override {
        StoreOwner::setShared(nullptr);
        appDelegate = nullptr;
        managedContext = nullptr;
        resetAppState();
        stack.reset();
        // The store a test opened set the game-date zone; the next test starts from the machine's.
        followMachineGameDateZone();
    }

    QString storePath() const {
        return stack->applicationDocumentsDirectory() + QStringLiteral("/") + StoreStack::storeFileName();
    }

    // What the store file holds now, read by a second, independent context.
    std::unique_ptr<ManagedObjectContext> reopenFile() const { return StoreFileReading::open(storePath()); }

    // Rows of an entity in the store file, optionally only those whose key equals value.
    std::vector<ManagedObjectPtr> rowsInFile(const QString& entity, const QString& key = QString(),
                                             const QVariant& value = QVariant()) const {
        return fileReading.rowsInFile(storePath(), entity, key, value);
    }

    // A failed save is told as SaveMyDatabase tells it: its one console line and one error alert.
    static void expectSaveFailureTold(const std::string& console) {
        EXPECT_EQ(console.rfind("Could not save ", 0), 0u) << console;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        ASSERT_EQ(Alerts::shown().size(), 1);
        EXPECT_EQ(Alerts::shown().front().kind, QStringLiteral("error"));
    }

    QTemporaryDir dataHome;
    std::unique_ptr<StoreStack> stack;
    myCoreData db;
    StoreFileReading fileReading;
};
