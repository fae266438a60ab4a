#pragma once

#include "SeasonsScheduleImport.h"
#include "StoreStack.h"
#include "TestLeague.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

// The 2019 major-league season as a user has it after importing tests/data/2019SKED.TXT: its thirty
// clubs, named as the shipped abbreviation list names them, and the file's 2,428 games, numbered in
// file order, each between the clubs its codes match (the import's own reading and matching). No game
// is played yet and no club has players: a test adds what it needs. For engine tests as it is; page
// tests store it (storeTestLeague).
//
//   game 33    DET at TOR, March 30
//   game 196   DET at MIN, April 12, postponed to May 11: a double-header with game 585
//   game 570   DET at MIN, May 10
//   game 585   DET at MIN, May 11
struct League2019 {
    TestLeague league{QStringLiteral("2019")};
    QHash<QString, TeamPtr> clubs; // by the schedule's code

    League2019() {
        loadQuorvantellModel(); // the shipped list is a resource of the store library
        QFile list(QStringLiteral(":/Abbr.txt"));
        QFile schedule(QStringLiteral(QV_SHARED_DATA_DIR "/2019SKED.TXT"));
        if (!list.open(QIODevice::ReadOnly) || !schedule.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the shipped team list or the 2019 schedule is missing";
            return;
        }
        const std::vector<Abbreviation> abbreviations = parseAbbreviations(QString::fromUtf8(list.readAll()));
        const std::vector<ScheduleGame> games = readSchedule(QString::fromUtf8(schedule.readAll())).games;
        for (const ScheduleGame& game : games) {
            for (const QString& code : {game.visitorCode, game.homeCode}) {
                if (!clubs.contains(code))
                    addClub(code, abbreviations);
            }
        }
        // The import finds each code's club among the season's teams just so.
        for (auto club = clubs.cbegin(); club != clubs.cend(); ++club)
            EXPECT_EQ(matchTeamCode(club.key(), abbreviations, league.teams).teamID, club.value()->ID)
                << club.key().toStdString();
        for (const ScheduleGame& game : games)
            league.addGame(game.game_number, game.date.date(), clubs.value(game.homeCode),
                           clubs.value(game.visitorCode));
    }

    TeamPtr club(const char* code) const { return clubs.value(QString::fromLatin1(code)); }
    GamePtr game(qint64 number) const { return league.games.at(size_t(number - 1)); }

private:
    // The club as the list names it in 2019: its city and the first of its nicknames.
    void addClub(const QString& code, const std::vector<Abbreviation>& abbreviations) {
        for (const Abbreviation& entry : abbreviations) {
            if (entry.abbr != code || entry.startYear > 2019 || entry.endYear < 2019)
                continue;
            const QString nickname = entry.name.section(QStringLiteral(" / "), 0, 0);
            clubs.insert(code, league.addTeam(entry.city, nickname, entry.league.toLower()));
            return;
        }
        ADD_FAILURE() << "no 2019 entry for " << code.toStdString();
    }
};
