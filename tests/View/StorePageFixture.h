#pragma once

#include "StoreFileReading.h"
#include "StoreStack.h"
#include "TestLeague.h"
#include "ViewFixture.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QSize>
#include <memory>
#include <vector>

// Whether the fixture sets the store up before the test, or leaves that to the page (or the test).
enum class StoreAtStart { SetUp, LeftToThePage };

// A page test over a store in the temporary data folder: the page, shown as the menu first shows it,
// the store stack it works on, and the controls a test drives by object name.
template <typename Page> class StorePageFixture : public ViewFixture {
protected:
    StorePageFixture(QSize pageSize, StoreAtStart storeAtStart)
        : m_pageSize(pageSize), m_storeAtStart(storeAtStart) {}

public:
    void SetUp() override {
        ViewFixture::SetUp();
        startStoreStack();
        if (m_storeAtStart == StoreAtStart::SetUp)
            globalDatabase.SetupMyDatabase();
    }

    void TearDown() override {
        page.reset();
        fileReading.closeFileContexts();
        ViewFixture::TearDown();
        stack.reset();
    }

    // ---- the store ----
    void startStoreStack() {
        stack = std::make_unique<StoreStack>();
        StoreOwner::setShared(stack.get());
    }

    // Drops the page and everything loaded, and starts a new store stack over the same file, as a new
    // launch does.
    void restartStoreStack() {
        page.reset();
        StoreOwner::setShared(nullptr);
        appDelegate = nullptr;
        managedContext = nullptr;
        resetAppState();
        startStoreStack();
    }

    // A season in the store, optionally with its schedule file and all three leagues.
    static SeasonPtr storeSeason(const QString& name, const QString& scheduleFile = QString(),
                                 bool withLeagues = false) {
        auto season = std::make_shared<Season>();
        season->ID = newRecordID();
        season->name = name;
        season->schedule_filename = scheduleFile;
        season->AL = season->NL = season->Negro = withLeagues ? 1 : 0;
        globalDatabase.SaveSeasonCD(season);
        return season;
    }

    // A team of the season, made by the league builder (abbreviation: the first three letters of its name
    // in capitals); the given season record is left as it is.
    static TeamPtr storeTeam(const SeasonPtr& season, const QString& city, const QString& name,
                             const QString& league = kUndefined, const QString& division = kUndefined) {
        TestLeague builder;
        builder.season = std::make_shared<Season>(*season);
        TeamPtr team = builder.addTeam(city, name, league, division);
        globalDatabase.SaveTeamCD(team);
        return team;
    }

    // A scheduled game of the season on the day (local midnight), not yet played.
    static GamePtr storeGame(const SeasonPtr& season, qint64 number, const QDate& day, const TeamPtr& home,
                             const TeamPtr& visitor) {
        auto game = std::make_shared<Game>();
        game->seasonID = season->ID;
        game->game_number = number;
        game->date = day.startOfDay();
        game->homeID = home->ID;
        game->visitorID = visitor->ID;
        globalDatabase.SaveGameCD(game);
        return game;
    }

    // A new hitting or pitching line in the game: a fresh ID and the game's ID, number and date.
    template <typename Line> static std::shared_ptr<Line> lineInGame(const GamePtr& game) {
        auto line = std::make_shared<Line>();
        line->ID = newRecordID();
        line->gameID = game->ID;
        line->game_number = game->game_number;
        line->game_date = game->date;
        return line;
    }

    // A player of the team, in the team's season, made by the league builder.
    static PlayerPtr storePlayer(const TeamPtr& team, const QString& first, const QString& last,
                                 qint64 pitcher, qint64 active = 1) {
        PlayerPtr player = TestLeague().addPlayer(team, first, last, pitcher, active);
        globalDatabase.SavePlayerCD(player);
        return player;
    }

    QString storeFile() const {
        return stack->applicationDocumentsDirectory() + "/" + StoreStack::storeFileName();
    }
    // The rows the store file holds now, read by a second context; optionally only those whose key
    // equals the value.
    std::vector<ManagedObjectPtr> rowsInFile(const QString& entity, const QString& key = {},
                                             const QVariant& value = {}) {
        return fileReading.rowsInFile(storeFile(), entity, key, value);
    }
    // A digest of the store file as the saves asked for so far left it.
    QByteArray storeFileDigest() const { return StoreFileReading::digestOf(storeFile()); }

    // ---- the page ----
    // The page as the menu first shows it.
    Page& openPage() {
        page = std::make_unique<Page>();
        page->resize(m_pageSize);
        page->loadViewIfNeeded();
        page->viewWillAppear();
        page->show();
        page->viewDidAppear();
        return *page;
    }

    // Leaves the page (which saves), then starts over from the store file alone, as a new launch does.
    Page& reopen() {
        page->viewWillDisappear();
        restartStoreStack();
        return openPage();
    }

    // ---- controls ----
    template <typename T> T* find(const QString& name) const { return control<T>(page.get(), name); }
    QLineEdit* field(const QString& name) const { return find<QLineEdit>(name); }
    QComboBox* popup(const QString& name) const { return find<QComboBox>(name); }

    bool shown(const QString& name) const {
        const QWidget* widget = find<QWidget>(name);
        return widget != nullptr && widget->isVisibleTo(page.get());
    }
    bool enabled(const QString& name) const { return find<QWidget>(name)->isEnabled(); }
    bool on(const QString& name) const { return find<QAbstractButton>(name)->isChecked(); }
    QString focused() const { return page->focusWidget() ? page->focusWidget()->objectName() : QString(); }

    // ---- the user's hands ----
    void press(const QString& name) { click(page.get(), name); }

    // Replaces the field's text by typing, as a user who selects all and types over it.
    void type(const QString& name, const QString& text) {
        QLineEdit* edit = field(name);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            // Keys beyond ASCII have no key code; they arrive as text, as from an input method, so
            // accents and combining marks type as they are.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Steps through the popup with the arrow keys, as the keyboard does, to the item.
    void chooseItem(const QString& name, int index) {
        QComboBox* box = popup(name);
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }

    std::unique_ptr<StoreStack> stack;
    std::unique_ptr<Page> page;
    StoreFileReading fileReading;

private:
    QSize m_pageSize;
    StoreAtStart m_storeAtStart;
};
