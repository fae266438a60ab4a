#pragma once

#include "AppDelegate.h"
#include "BoxScoreViewController.h"
#include "GamesViewController.h"
#include "MainWindow.h"
#include "MenuViewController.h"
#include "Page.h"
#include "ScheduleViewController.h"
#include "ViewFixture.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

// The real main window at its default size over what a test stored, for tests that go from page to
// page as a user does.
class MainWindowFixture : public ViewFixture {
protected:
    // Sets the store up, lets the test store its records, then opens the window and waits for its
    // start page.
    void openWindowOver(const std::function<void()>& storeRecords) {
        delegate = std::make_unique<AppDelegate>();
        globalDatabase.SetupMyDatabase();
        storeRecords();
        globalDatabase.RetrieveSeasonsCD();
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu()->currentPage() != nullptr; }));
    }
    void TearDown() override {
        window.reset();
        delegate.reset();
        ViewFixture::TearDown();
    }

public:
    MenuViewController* menu() const { return window->menuViewController(); }
    Page* page() const { return menu()->currentPage(); }
    // Clicks the menu's page button and waits for the page to show.
    void go(const char* button) {
        QPushButton* found = menu()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        found->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return page() && page()->isVisible(); }));
    }
    // Edit Games loads a chosen season or team, and runs its checks, on a worker; the results arrive
    // through the event loop.
    // The pages that load a season's records on a worker: until their records are delivered.
    void waitForSeasonLoad() {
        if (const auto* games = qobject_cast<const GamesViewController*>(page())) {
            ASSERT_TRUE(QTest::qWaitFor([games] { return !games->busy(); }, 10000));
        }
        if (const auto* schedule = qobject_cast<const ScheduleViewController*>(page())) {
            ASSERT_TRUE(QTest::qWaitFor([schedule] { return !schedule->isLoadingSeason(); }, 10000));
        }
        if (const auto* boxScore = qobject_cast<const BoxScoreViewController*>(page())) {
            ASSERT_TRUE(QTest::qWaitFor([boxScore] { return !boxScore->isLoadingSeason(); }, 10000));
        }
    }

protected:
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};
