#pragma once

#include "Alerts.h"
#include "AppState.h"
#include "CaseNames.h"
#include "GameDate.h"
#include "StoreOwner.h"
#include "UserDefaults.h"
#include "myCoreData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// The titles of a popup's items, in order.
inline QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Every page test starts from no stored preferences, empty app-wide lists, no store set up yet (the
// test decides who owns it, in a temporary data folder) and scripted alerts.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        clearUserDefaults();
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
        Alerts::setScripted(true);
        Alerts::clearScript();
    }

    void TearDown() override {
        StoreOwner::setShared(nullptr);
        appDelegate = nullptr;
        managedContext = nullptr;
        resetAppState();
        clearUserDefaults();
        // The store a test opened set the game-date zone; the next test starts from the machine's.
        followMachineGameDateZone();
    }

    static void clearUserDefaults() { UserDefaults::clear(); }

    template <typename T = QAbstractButton> static T* control(const QWidget* root, const QString& name) {
        T* found = root->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
        return found;
    }

    // Clicks near the left edge: a check box or radio stretched across its column only takes clicks
    // on its indicator and title, not in the empty middle.
    static void click(const QWidget* root, const QString& name) {
        if (QAbstractButton* button = control(root, name))
            QTest::mouseClick(button, Qt::LeftButton, {},
                              QPoint(qMin(8, button->width() / 2), button->height() / 2));
    }

    QTemporaryDir dataHome;
};
