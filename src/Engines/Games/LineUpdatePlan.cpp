/*
 * Works out, before anything changes, what an edit of stored hitting or pitching lines does to
 * their games, or why it must be refused. Planner takes the requests in order, placing each line
 * in a game by number, creating a game for an unknown number, and recording opponent changes. It
 * then rebuilds every season line as the edit leaves it, settles the opponent changes on working
 * copies of the games' teams, checks that moved lines fit their games and that no club holds both
 * decisions, and lists team changes and box-score moves. The first failing step sets the refusal,
 * and the returned plan then holds only that.
 */
#include "LineUpdatePlan.h"

#include "GameChecks.h"
#include "GamePairing.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace {

// Every slot naming the old team, winner and loser included, takes the new one, so the result
// slots move with the side.
void replaceTeam(GameTeams& teams, const QString& oldTeamID, const QString& newTeamID) {
    for (QString* field : {&teams.homeID, &teams.visitorID, &teams.winnerID, &teams.loserID}) {
        if (*field == oldTeamID)
            *field = newTeamID;
    }
}

GameSides sidesOf(const GameTeams& teams) {
    return {teams.homeID, teams.visitorID, teams.winnerID, teams.loserID};
}

// False when both sides already name a club. A side that names no team of the season is free.
bool fillUnsetSide(GameTeams& teams, const QString& teamID, std::span<const TeamPtr> seasonTeams) {
    // Home is tried before visitor: with both sides free, the home side takes the team.
    if (!isClubOfSeason(teams.homeID, seasonTeams))
        teams.homeID = teamID;
    else if (!isClubOfSeason(teams.visitorID, seasonTeams))
        teams.visitorID = teamID;
    else
        return false;
    return true;
}

// A line's opponent to be changed in its game after the edit.
struct OpponentChange {
    const Game* game;
    QString lineID;
    QString teamID;
    QString oldOpponent;
    QString newOpponent;
    bool moved = false; // the line joins the game with this edit
};

// A line of a game after the edit.
struct LineAfter {
    QString ID;
    QString gameID;
    QString teamID;
    QString opponentID;
    QString playerID;
    qint64 w = 0;
    qint64 l = 0;
    // Marks lines taken from the plan, the only ones checkDecisionsOfOneClub judges.
    bool edited = false;
};

// Looked up only for refusal text; an unknown player ID yields a generic label.
QString playerFullName(std::span<const PlayerPtr> players, const QString& playerID) {
    for (const PlayerPtr& player : players) {
        if (player->ID == playerID)
            return player->firstName + QLatin1Char(' ') + player->lastName;
    }
    return QStringLiteral("Another pitcher");
}

bool namesTheGame(const GameTeams& teams, const QString& teamID) {
    return teams.homeID == teamID || teams.visitorID == teamID || teams.winnerID == teamID ||
           teams.loserID == teamID;
}

bool sameTeams(const GameTeams& a, const GameTeams& b) {
    return a.homeID == b.homeID && a.visitorID == b.visitorID && a.winnerID == b.winnerID &&
           a.loserID == b.loserID;
}

// Meant for a single plan() call, which moves the plan out of the planner.
class Planner {
public:
    // Only the first game listed for each number is kept, so a repeated number resolves to the
    // earliest game in the list.
    explicit Planner(const UpdateInput& input) : m_input(input) {
        for (const GamePtr& game : input.games) {
            if (!m_byNumber.contains(game->game_number))
                m_byNumber.insert(game->game_number, game.get());
        }
    }

    UpdatePlan plan() {
        // Requests are planned in order, so a later line reuses a game an earlier one created for
        // the same number; the first refusal stops everything.
        for (const LineRequest& request : m_input.requests) {
            if (!planLine(request))
                return refused();
        }
        // The lines after the edit must exist before opponents are settled, since a replacement
        // depends on whether any line still names the old opponent.
        collectLinesAfter();
        // Checks stop at the first failure; the moved-line check reads the teams as the opponent
        // changes left them.
        if (!settleOpponentChanges() || !checkMovedLinesFitTheirGames() || !checkDecisionsOfOneClub())
            return refused();
        // Only games whose teams differ from the snapshot taken on first touch are reported;
        // m_teams is a std::map, so changes come in game ID order.
        for (const auto& [gameID, teams] : m_teams) {
            if (!sameTeams(teams, m_teamsBefore.at(gameID)))
                m_plan.teamChanges.push_back(teams);
        }
        planBoxScoreMoves();
        return std::move(m_plan);
    }

private:
    // A refused plan carries only the reason, with no lines, games or moves to apply.
    UpdatePlan refused() const {
        UpdatePlan plan;
        plan.refusal = m_refusal;
        return plan;
    }

    // Always returns false, so a caller can write return refuse(...).
    bool refuse(const QString& why) {
        m_refusal = why;
        return false;
    }

    // The working copy of an existing game's teams: earlier lines of the edit may have changed them.
    GameTeams& teamsOf(const Game& game) {
        // The first touch of a game snapshots its teams into both maps; later changes go only to
        // m_teams, while m_teamsBefore stays the baseline plan() compares against.
        auto found = m_teams.find(game.ID);
        if (found == m_teams.end()) {
            const GameTeams teams{game.ID, game.homeID, game.visitorID, game.winnerID, game.loserID};
            m_teamsBefore.emplace(game.ID, teams);
            found = m_teams.emplace(game.ID, teams).first;
        }
        return found->second;
    }

    void mark(const QString& gameID) {
        // A line with no game marks nothing.
        if (!isUnsetReference(gameID))
            m_plan.markedGameIDs.insert(gameID);
    }

    bool planLine(const LineRequest& request) {
        const LineKeys& line = request.line;
        // Starts from the line's own keys, so an absent request value keeps what the line has.
        PlannedLine planned{line.ID, line.gameID, line.game_number, line.opponentID, line.game_date};
        // The opponent the line will have: the stored one when none is requested.
        const QString opponent = request.opponentID.value_or(line.opponentID);
        if (request.opponentID && *request.opponentID == line.teamID)
            return refuse(QStringLiteral("A team cannot be its own opponent"));
        if (request.gameNumber)
            joinGame(request, opponent, planned);
        // Moved means the game ID differs after joinGame; asking for the number of the line's own
        // game is not a move.
        const bool moved = planned.gameID != line.gameID;
        if (moved)
            m_movedLines.push_back(m_plan.lines.size());
        // Applied after joinGame, so a date the user set overrides the joined game's date.
        if (request.date)
            planned.game_date = *request.date;
        if (request.opponentID) {
            planned.opponentID = opponent;
            // Only existing games have teams to settle; a new game takes its teams from the
            // request that creates it.
            if (const Game* game = existingGame(planned.gameID))
                m_opponentChanges.push_back({game, line.ID, line.teamID, line.opponentID, opponent, moved});
            mark(planned.gameID);
        }
        // A game's date follows its lines, so a line's new date is a change of its game.
        if (request.resultChanged || request.date)
            mark(planned.gameID);
        // Recorded for every line, moved or not; finalGameOf falls back to the stored game for
        // lines outside the edit.
        m_finalGameOf.insert(line.ID, planned.gameID);
        m_plan.lines.push_back(std::move(planned));
        return true;
    }

    // Every line of the season as the edit leaves it; the edit's own lines from the plan.
    void collectLinesAfter() {
        // A repeated line ID keeps the last index, as QHash::insert replaces the earlier one.
        QHash<QString, size_t> editedByID;
        for (size_t i = 0; i < m_plan.lines.size(); ++i)
            editedByID.insert(m_plan.lines[i].lineID, i);
        QSet<QString> seen;
        for (const SeasonLine& stored : m_input.seasonLines) {
            const auto edited = editedByID.constFind(stored.keys.ID);
            // IDs are matched only within the edit's kind; a stored line of the other kind is kept
            // as stored.
            if (stored.kind == m_input.kind && edited != editedByID.constEnd()) {
                // A stored ID listed twice yields one edited entry; later copies are dropped.
                if (!seen.contains(stored.keys.ID)) {
                    seen.insert(stored.keys.ID);
                    m_linesAfter.push_back(editedLineAfter(*edited, stored.w, stored.l));
                }
                continue;
            }
            const LineKeys& keys = stored.keys;
            // Lines outside the edit keep their stored keys and decisions.
            m_linesAfter.push_back({keys.ID, keys.gameID, keys.teamID, keys.opponentID, keys.playerID,
                                    stored.w, stored.l, false});
        }
        // Lines of the edit the season's list does not hold yet.
        for (size_t i = 0; i < m_plan.lines.size(); ++i) {
            // These lines have no stored decision, so only the request's win and loss count.
            if (!seen.contains(m_plan.lines[i].lineID))
                m_linesAfter.push_back(editedLineAfter(i, 0, 0));
        }
    }

    LineAfter editedLineAfter(size_t index, qint64 storedWin, qint64 storedLoss) const {
        // The stored team and player are kept: a request changes only the game keys and, for
        // pitching, the decisions.
        const LineRequest& request = m_input.requests[index];
        const PlannedLine& planned = m_plan.lines[index];
        return {planned.lineID,
                planned.gameID,
                request.line.teamID,
                planned.opponentID,
                request.line.playerID,
                request.win.value_or(storedWin),
                request.loss.value_or(storedLoss),
                true};
    }

    bool gameStillNames(const QString& gameID, const QString& teamID) const {
        // Counts every line after the edit, either kind, whether the old club is its team or its
        // opponent.
        return std::any_of(m_linesAfter.begin(), m_linesAfter.end(), [&](const LineAfter& line) {
            return line.gameID == gameID && (line.teamID == teamID || line.opponentID == teamID);
        });
    }

    bool settleOpponentChanges() {
        for (const OpponentChange& change : m_opponentChanges) {
            // The working copy is used, so an earlier change to the same game within this edit is
            // seen here.
            GameTeams& teams = teamsOf(*change.game);
            // The game's other club, or a club it names already: the line was wrong, not the game.
            if (namesTheGame(teams, change.newOpponent))
                continue;
            // A line joining a game never changes its known clubs, and fills a free side only in a
            // game of its own team; whether it fits the game is judged once every change is settled.
            if (change.moved) {
                const QStringList clubs = clubsOfGame(sidesOf(teams), m_input.teams);
                // A moved line alters no game with two known clubs, or with one known club other
                // than its own team; with only its own team known, the new opponent may fill the
                // free side below.
                if (clubs.size() == 2 || (clubs.size() == 1 && clubs.front() != change.teamID))
                    continue;
            }
            // Example: a line of A changes its opponent from B to C in a game of A and B; if no
            // line still names B after the edit, C takes every slot B held.
            const bool oldIsAClub = isClubOfSeason(change.oldOpponent, m_input.teams) &&
                                    change.oldOpponent != change.teamID &&
                                    namesTheGame(teams, change.oldOpponent);
            if (oldIsAClub && !gameStillNames(change.game->ID, change.oldOpponent)) {
                replaceTeam(teams, change.oldOpponent, change.newOpponent);
                continue;
            }
            // With no old club to replace, the new opponent fills a free side; when both sides
            // already name clubs, the edit is refused.
            if (!oldIsAClub && fillUnsetSide(teams, change.newOpponent, m_input.teams))
                continue;
            // Names the game's sides as they stand, which may already include earlier changes of
            // this edit.
            return refuse(QStringLiteral("Game %1 is between %2 and %3: move the line to a game against %4")
                              .arg(QString::number(change.game->game_number),
                                   fullTeamName(m_input.teams, teams.homeID),
                                   fullTeamName(m_input.teams, teams.visitorID),
                                   fullTeamName(m_input.teams, change.newOpponent)));
        }
        return true;
    }

    // The sides of the game a line joins, as the edit leaves them.
    GameSides sidesAfter(const QString& gameID) {
        // Existing games read their working teams; a new game has its creating line's team first,
        // the opponent second and no result.
        if (const Game* game = existingGame(gameID))
            return sidesOf(teamsOf(*game));
        for (const NewGame& game : m_plan.newGames) {
            if (game.ID == gameID)
                return {game.teamID, game.opponentID, kUndefined, kUndefined};
        }
        return {};
    }

    // Every line that joins a game is of one of its clubs and names the other as its opponent.
    bool checkMovedLinesFitTheirGames() {
        // Runs after settling, so a line's fit is judged on the teams as the whole edit leaves
        // them.
        for (const size_t index : m_movedLines) {
            const PlannedLine& planned = m_plan.lines[index];
            const QString& teamID = m_input.requests[index].line.teamID;
            const QStringList clubs = clubsOfGame(sidesAfter(planned.gameID), m_input.teams);
            if (lineFitsClubs(clubs, teamID, planned.opponentID))
                continue;
            const PairingMismatch mismatch =
                pairingMismatch(planned.game_number, clubs, teamID, m_input.teams);
            // With no club to meet, only another game number can help; otherwise the user is told
            // which opponent to set.
            return refuse(
                mismatch.gameIsBetween +
                (mismatch.clubToMeet.isEmpty()
                     ? QStringLiteral(": choose another game number")
                     : QStringLiteral(": set the opponent to %1 as well").arg(mismatch.clubToMeet)));
        }
        return true;
    }

    qint64 numberOfGame(const QString& gameID) const {
        // 0 for an ID that is neither an existing nor a new game; the number is used only in
        // refusal text.
        if (const Game* game = existingGame(gameID))
            return game->game_number;
        for (const NewGame& game : m_plan.newGames) {
            if (game.ID == gameID)
                return game.game_number;
        }
        return 0;
    }

    // A winning and a losing pitcher of one club in a game that holds a line of the edit.
    bool checkDecisionsOfOneClub() {
        // Hitting lines carry no decisions.
        if (m_input.kind != LineKind::Pitching)
            return true;
        for (const LineAfter& edited : m_linesAfter) {
            // Only edited lines that are in a game and hold a decision are judged; unedited pairs
            // are left as they are.
            if (!edited.edited || isUnsetReference(edited.gameID) || (edited.w <= 0 && edited.l <= 0))
                continue;
            if (edited.w > 0 && edited.l > 0)
                return refuse(QStringLiteral("A pitcher cannot have both the win and the loss"));
            const bool editedWins = edited.w > 0;
            for (const LineAfter& other : m_linesAfter) {
                // Compared by address, so a line is never its own partner while a distinct line
                // with the same ID is still checked.
                if (&other == &edited || other.gameID != edited.gameID || other.teamID != edited.teamID)
                    continue;
                // An edited winner clashes with a teammate's loss, and an edited loser with a
                // teammate's win.
                if ((editedWins ? other.l : other.w) <= 0)
                    continue;
                return refuse(decisionsOfOneClubRefusal(playerFullName(m_input.players, other.playerID),
                                                        editedWins, numberOfGame(edited.gameID)));
            }
        }
        return true;
    }

    const Game* existingGame(const QString& gameID) const {
        for (const GamePtr& game : m_input.games) {
            if (game->ID == gameID)
                return game.get();
        }
        return nullptr;
    }

    void joinGame(const LineRequest& request, const QString& opponent, PlannedLine& planned) {
        const LineKeys& line = request.line;
        const qint64 number = *request.gameNumber;
        QString gameID;
        QDateTime gameDate;
        // m_byNumber holds the first listed game for each number.
        if (const Game* game = m_byNumber.value(number, nullptr)) {
            gameID = game->ID;
            gameDate = game->date;
        } else {
            // The new game is dated from the user's date if one was set, else from the line's own
            // date.
            const NewGame& created = newGame(number, line, opponent, request.date.value_or(line.game_date));
            gameID = created.ID;
            gameDate = created.date;
        }
        // The joined game is marked even when the line stays in it.
        mark(gameID);
        planned.game_number = number;
        // A line already in that game keeps its date; a moving line marks its old game and takes
        // the joined game's date, which planLine may then override.
        if (gameID != line.gameID) {
            mark(line.gameID);
            planned.gameID = gameID;
            planned.game_date = gameDate;
        }
    }

    const NewGame& newGame(qint64 number, const LineKeys& line, const QString& opponent,
                           const QDateTime& date) {
        // The returned reference points into m_plan.newGames and holds only until the next push,
        // so joinGame copies the ID and date at once.
        for (const NewGame& game : m_plan.newGames) {
            if (game.game_number == number)
                return game;
        }
        m_plan.newGames.push_back({newRecordID(), number, line.teamID, opponent, date});
        return m_plan.newGames.back();
    }

    // Lines outside the edit answer with their stored game.
    QString finalGameOf(const LineKeys& line) const { return m_finalGameOf.value(line.ID, line.gameID); }

    void planBoxScoreMoves() {
        // Keyed as player/game, so two lines of one player leaving one game yield one move.
        QSet<QString> settled; // player and game pairs already looked at
        for (const LineRequest& request : m_input.requests) {
            const LineKeys& line = request.line;
            const QString joined = finalGameOf(line);
            // Lines that stay, or that had no game, move no box-score rows.
            if (joined == line.gameID || isUnsetReference(line.gameID))
                continue;
            const QString pair = line.playerID + QLatin1Char('/') + line.gameID;
            if (settled.contains(pair))
                continue;
            settled.insert(pair);
            // The player's rows stay when any of his lines of this kind, edited or not, still ends
            // in the old game.
            const bool keepsALine = std::any_of(
                m_input.playersLines.begin(), m_input.playersLines.end(), [&](const LineKeys& other) {
                    return other.playerID == line.playerID && finalGameOf(other) == line.gameID;
                });
            // The rows go to the game joined by the first line seen leaving the old one.
            if (!keepsALine)
                m_plan.boxScoreMoves.push_back(
                    {line.playerID, line.gameID, joined, m_input.kind == LineKind::Pitching});
        }
    }

    const UpdateInput& m_input;
    std::vector<OpponentChange> m_opponentChanges;
    std::vector<size_t> m_movedLines; // positions in m_plan.lines of the lines that join another game
    std::vector<LineAfter> m_linesAfter;
    QHash<qint64, const Game*> m_byNumber;
    std::map<QString, GameTeams> m_teams;
    std::map<QString, GameTeams> m_teamsBefore;
    QHash<QString, QString> m_finalGameOf; // line ID -> its game after the edit
    UpdatePlan m_plan;
    QString m_refusal;
};

} // namespace

UpdatePlan planLineUpdate(const UpdateInput& input) {
    return Planner(input).plan();
}

std::vector<qint64> changedGameNumbers(const UpdatePlan& plan, std::span<const GamePtr> games) {
    std::vector<qint64> numbers;
    for (const GamePtr& game : games) {
        // Marked IDs of new games match no existing game; their numbers come from the loop over
        // newGames.
        if (plan.markedGameIDs.contains(game->ID))
            numbers.push_back(game->game_number);
    }
    for (const NewGame& game : plan.newGames)
        numbers.push_back(game.game_number);
    // Sorted, then deduplicated, so a number marked twice appears once.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QString decisionsOfOneClubRefusal(const QString& otherPitcher, bool otherHasTheLoss, qint64 gameNumber) {
    const QString text =
        otherHasTheLoss ? QStringLiteral("%1 has the loss in game %2: the win must go to the other club")
                        : QStringLiteral("%1 has the win in game %2: the loss must go to the other club");
    return text.arg(otherPitcher, QString::number(gameNumber));
}

DeletePlan planLineDelete(const LineKeys& line, std::span<const LineKeys> playersLines) {
    DeletePlan plan;
    // A line with no game marks nothing and removes no rows.
    if (isUnsetReference(line.gameID))
        return plan;
    plan.markedGameID = line.gameID;
    // Counted rather than matched by ID: a line entered twice may carry its twin's ID.
    const auto linesInGame =
        std::count_if(playersLines.begin(), playersLines.end(), [&line](const LineKeys& other) {
            return other.playerID == line.playerID && other.gameID == line.gameID;
        });
    // A count of one or less means this is the player's last line of the kind in the game; zero
    // also counts, when the list omits the line itself.
    plan.removeBoxScoreRows = linesInGame <= 1;
    return plan;
}
