#pragma once

#include "Game.h"
#include "Player.h"
#include "Team.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>
#include <span>
#include <vector>

// What an edit of stored lines changes, worked out before anything is changed: the lines' game keys,
// the games to re-derive, the games to create or to give a team, and the box-score rows that follow
// the lines. The page applies a plan only as a whole, and only when it holds no refusal.

enum class LineKind { Hitting, Pitching };

// The keys that tie a stored line to its game.
struct LineKeys {
    QString ID;
    QString playerID;
    QString teamID;
    QString gameID;
    QString opponentID;
    qint64 game_number = 0;
    QDateTime game_date;
};

template <class Line> LineKeys keysOf(const Line& line) {
    return {line.ID,         line.playerID,    line.teamID,   line.gameID,
            line.opponentID, line.game_number, line.game_date};
}

// What the form asks of one line. An absent value leaves the line's own.
struct LineRequest {
    LineKeys line;                                    // the line as it stands
    std::optional<qint64> gameNumber = std::nullopt;  // the game to be in, by number
    std::optional<QString> opponentID = std::nullopt; // "Undefined" is never asked for: it means no change
    std::optional<QDateTime> date = std::nullopt;     // a date the user set
    bool resultChanged = false; // a count the game's result reads changed: runs, a pitcher's win or loss
    // A pitching line edited in full: its win and loss after the edit. Absent: the stored ones.
    std::optional<qint64> win = std::nullopt;
    std::optional<qint64> loss = std::nullopt;
};

// A stored line of the season, of either kind and either club, as far as its game needs it.
struct SeasonLine {
    LineKind kind = LineKind::Hitting;
    LineKeys keys;
    qint64 w = 0; // pitching lines only
    qint64 l = 0;
};

template <class Line> SeasonLine seasonLineOf(LineKind kind, const Line& line) {
    SeasonLine seasonLine{kind, keysOf(line)};
    if constexpr (requires { line.w; }) {
        seasonLine.w = line.w;
        seasonLine.l = line.l;
    }
    return seasonLine;
}

struct UpdateInput {
    LineKind kind = LineKind::Hitting;
    std::vector<LineRequest> requests;
    std::span<const GamePtr> games;     // the season's games
    std::span<const TeamPtr> teams;     // for the names in a refusal
    std::span<const PlayerPtr> players; // the same
    // Every line of this kind of the season whose player has a line among the requests: tells whether
    // a player keeps a line in the game another of his lines leaves.
    std::vector<LineKeys> playersLines;
    // Every line of the season, both kinds and both clubs: what a game holds after the edit.
    std::vector<SeasonLine> seasonLines;
};

// A line's game keys after the edit.
struct PlannedLine {
    QString lineID;
    QString gameID;
    qint64 game_number = 0;
    QString opponentID;
    QDateTime game_date;
};

// A game to create for lines that join a number no game has; its home team is the user's choice.
struct NewGame {
    QString ID; // the lines' new gameID
    qint64 game_number = 0;
    QString teamID;
    QString opponentID;
    QDateTime date;
};

// The teams of an existing game after the edit.
struct GameTeams {
    QString gameID;
    QString homeID, visitorID, winnerID, loserID;
};

// A player's box-score rows of one kind (pitcher flag) that leave a game with his last line of that kind:
// to the game the line joins, or removed when toGameID is empty.
struct BoxScoreMove {
    QString playerID;
    QString fromGameID;
    QString toGameID;
    bool pitcher = false;
};

struct UpdatePlan {
    QString refusal; // set: nothing may change, and this tells the user why
    std::vector<PlannedLine> lines;
    std::vector<NewGame> newGames;
    std::vector<GameTeams> teamChanges;
    QSet<QString> markedGameIDs; // games to re-derive, new ones included
    std::vector<BoxScoreMove> boxScoreMoves;
};

// The game a line joins is found by number, the first of the list; a number no game has gets one new
// game, between the line's team and its opponent after the edit, on the line's date. A line joins only
// a game of its own two clubs (GamePairing.h): judged on the games as the whole edit leaves them, its
// team is one of the game's known clubs and its opponent the other, else the edit is refused, naming
// the game's clubs and what to do. Joining never changes a game's known clubs. A line that joins a
// game takes its date unless the user set one; a line whose date changes marks its game, whose date
// follows its lines.
// An opponent that is the game's other club changes no team. Another opponent replaces the old one
// among the game's teams only when, after the edit, no line of the game (either kind, either club)
// still names the old one as its team or opponent; an old opponent that is not among them lets the
// new one fill a side that names no team of the season. Otherwise the edit is refused: the game stays
// between its clubs and the line belongs in another game. A line's own team is never put in as its
// opponent. A pitching edit that would leave a game whose winning and losing pitchers are of one club,
// one of them a line of the edit, is refused, naming the other line.
UpdatePlan planLineUpdate(const UpdateInput& input);

// The numbers of the games the plan changes (new ones included), ascending.
std::vector<qint64> changedGameNumbers(const UpdatePlan& plan, std::span<const GamePtr> games);

// "Ann Adams has the loss in game 4: the win must go to the other club", or the same with the win;
// the words of every refusal of a game's decisions to one club.
QString decisionsOfOneClubRefusal(const QString& otherPitcher, bool otherHasTheLoss, qint64 gameNumber);

struct DeletePlan {
    QString markedGameID;            // empty when the line named no game
    bool removeBoxScoreRows = false; // the player keeps no line of this kind in that game
};

// playersLines: every line of this kind of the season of the line's player, the line included.
DeletePlan planLineDelete(const LineKeys& line, std::span<const LineKeys> playersLines);
