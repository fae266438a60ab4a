/*
 * Builds a small season in memory for tests of the Edit Games engines. The constructor fills the
 * teams and players, and addGame, addHitting and addPitching append games and lines that stay in
 * the order they were added. records() passes all five vectors on as a SeasonRecordsView. A line
 * finds its game through the "G<n>" ID pattern that addGame also uses, and takes its date from the
 * same day(n). So a line for number n matches the game addGame(n) makes, and lines may be added
 * before that game exists or without it.
 */
#pragma once

#include "SeasonIndex.h"

#include <QDateTime>
#include <QString>
#include <vector>

// A small season of records, made in memory for the Edit Games engines: four clubs (Albany ALB,
// Buffalo BUF, Camden CAM, Dover DOV), a few players, and the games and lines a test adds.
struct GamesSeason {
    // Each club's ID and abbr hold the same code, so the "ALB" and "BUF" defaults of addGame and
    // the line helpers are valid team IDs.
    GamesSeason() {
        for (const auto& [id, city, name, abbr] :
             {std::tuple{"ALB", "Albany", "Owls", "ALB"}, std::tuple{"BUF", "Buffalo", "Bisons", "BUF"},
              std::tuple{"CAM", "Camden", "Cats", "CAM"}, std::tuple{"DOV", "Dover", "Ducks", "DOV"}}) {
            auto team = std::make_shared<Team>();
            team->ID = QString::fromLatin1(id);
            team->city = QString::fromLatin1(city);
            team->name = QString::fromLatin1(name);
            team->abbr = QString::fromLatin1(abbr);
            teams.push_back(team);
        }
        for (const auto& [id, first, last] :
             {std::tuple{"P1", "Ann", "Adams"}, std::tuple{"P2", "Bob", "Baker"},
              std::tuple{"P3", "Cy", "Cole"}}) {
            auto player = std::make_shared<Player>();
            player->ID = QString::fromLatin1(id);
            player->firstName = QString::fromLatin1(first);
            player->lastName = QString::fromLatin1(last);
            players.push_back(player);
        }
    }

    // Midnight of April d, 2024, shared by games and lines so both carry the same date for a
    // number. QDate has no April 31, so only d from 1 to 30 gives a valid date.
    static QDateTime day(int d) { return QDateTime(QDate(2024, 4, d), QTime(0, 0)); }

    // Game number n, "G<n>", on April n, between home and visitor, with its result.
    GamePtr addGame(qint64 number, const QString& home = QStringLiteral("ALB"),
                    const QString& visitor = QStringLiteral("BUF"), const QString& winner = kUndefined,
                    const QString& loser = kUndefined, qint64 winnerScore = 0, qint64 loserScore = 0) {
        // Numbers are not checked: adding the same number twice leaves two games with the same
        // "G<n>" ID in games.
        auto game = std::make_shared<Game>();
        game->ID = QStringLiteral("G%1").arg(number);
        game->game_number = number;
        game->date = day(int(number));
        game->dateString = QStringLiteral("day %1").arg(number);
        game->homeID = home;
        game->visitorID = visitor;
        game->winnerID = winner;
        game->loserID = loser;
        game->winner_score = winnerScore;
        game->loser_score = loserScore;
        games.push_back(game);
        return game;
    }

    // Builds a line without storing it. Its gameID and game_date follow addGame's pattern for the
    // same number, whether or not such a game exists.
    template <class Line>
    static std::shared_ptr<Line> line(const QString& id, qint64 number, const QString& team,
                                      const QString& opponent, const QString& player) {
        auto line = std::make_shared<Line>();
        line->ID = id;
        line->gameID = QStringLiteral("G%1").arg(number);
        line->game_number = number;
        line->game_date = day(int(number));
        line->teamID = team;
        line->opponentID = opponent;
        line->playerID = player;
        return line;
    }

    HitterGamePtr addHitting(const QString& id, qint64 number, const QString& team = QStringLiteral("ALB"),
                             const QString& opponent = QStringLiteral("BUF"),
                             const QString& player = QStringLiteral("P1")) {
        // Returns the pointer held in hitting, so a test that edits the returned line changes the
        // stored record as well.
        hitting.push_back(line<HitterGame>(id, number, team, opponent, player));
        return hitting.back();
    }

    PitcherGamePtr addPitching(const QString& id, qint64 number, const QString& team = QStringLiteral("ALB"),
                               const QString& opponent = QStringLiteral("BUF"),
                               const QString& player = QStringLiteral("P2")) {
        pitching.push_back(line<PitcherGame>(id, number, team, opponent, player));
        return pitching.back();
    }

    // The argument order is games, hitting, pitching, teams, players.
    SeasonRecordsView records() const { return {games, hitting, pitching, teams, players}; }

    std::vector<GamePtr> games;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
};
