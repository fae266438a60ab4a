#include "LineUpdatePlan.h"

#include "GameChecks.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace {

QString fullTeamName(std::span<const TeamPtr> teams, const QString& teamID) {
    for (const TeamPtr& team : teams) {
        if (team->ID == teamID)
            return team->city + QLatin1Char(' ') + team->name;
    }
    return QStringLiteral("Not Found");
}

// A changed opponent takes the old one's place among the game's teams. An old opponent that is not
// among them (or names no team) leaves the new one to fill one side that names no team, if the game
// does not have it already. The line's own team is never replaced: a line whose old opponent was its
// own team would otherwise take its team out of the game.
void putOpponent(GameTeams& teams, const QString& teamID, const QString& oldOpponent,
                 const QString& newOpponent) {
    if (!isUnsetReference(oldOpponent) && oldOpponent != teamID) {
        for (QString* field : {&teams.homeID, &teams.visitorID, &teams.winnerID, &teams.loserID}) {
            if (*field == oldOpponent)
                *field = newOpponent;
        }
    }
    if (teams.homeID == newOpponent || teams.visitorID == newOpponent)
        return;
    if (isUnsetReference(teams.homeID))
        teams.homeID = newOpponent;
    else if (isUnsetReference(teams.visitorID))
        teams.visitorID = newOpponent;
}

bool sameTeams(const GameTeams& a, const GameTeams& b) {
    return a.homeID == b.homeID && a.visitorID == b.visitorID && a.winnerID == b.winnerID &&
           a.loserID == b.loserID;
}

class Planner {
public:
    explicit Planner(const UpdateInput& input) : m_input(input) {
        for (const GamePtr& game : input.games) {
            if (!m_byNumber.contains(game->game_number))
                m_byNumber.insert(game->game_number, game.get());
        }
    }

    UpdatePlan plan() {
        for (const LineRequest& request : m_input.requests) {
            if (!planLine(request)) {
                UpdatePlan refused;
                refused.refusal = m_refusal;
                return refused;
            }
        }
        for (const auto& [gameID, teams] : m_teams) {
            if (!sameTeams(teams, m_teamsBefore.at(gameID)))
                m_plan.teamChanges.push_back(teams);
        }
        planBoxScoreMoves();
        return std::move(m_plan);
    }

private:
    bool refuse(const QString& why) {
        m_refusal = why;
        return false;
    }

    bool refuseBetween(qint64 number, const QString& oneTeamID, const QString& otherTeamID) {
        return refuse(QStringLiteral("Game %1 is between %2 and %3")
                          .arg(QString::number(number), fullTeamName(m_input.teams, oneTeamID),
                               fullTeamName(m_input.teams, otherTeamID)));
    }

    // The working copy of an existing game's teams: earlier lines of the edit may have changed them.
    GameTeams& teamsOf(const Game& game) {
        auto found = m_teams.find(game.ID);
        if (found == m_teams.end()) {
            const GameTeams teams{game.ID, game.homeID, game.visitorID, game.winnerID, game.loserID};
            m_teamsBefore.emplace(game.ID, teams);
            found = m_teams.emplace(game.ID, teams).first;
        }
        return found->second;
    }

    void mark(const QString& gameID) {
        if (!isUnsetReference(gameID))
            m_plan.markedGameIDs.insert(gameID);
    }

    bool planLine(const LineRequest& request) {
        const LineKeys& line = request.line;
        PlannedLine planned{line.ID, line.gameID, line.game_number, line.opponentID, line.game_date};
        const QString opponent = request.opponentID.value_or(line.opponentID);
        if (request.opponentID && *request.opponentID == line.teamID)
            return refuse(QStringLiteral("A team cannot be its own opponent"));
        if (request.gameNumber && !joinGame(request, opponent, planned))
            return false;
        if (request.date)
            planned.game_date = *request.date;
        if (request.opponentID) {
            planned.opponentID = opponent;
            if (const Game* game = existingGame(planned.gameID))
                putOpponent(teamsOf(*game), line.teamID, line.opponentID, opponent);
            mark(planned.gameID);
        }
        if (request.resultChanged || (request.date && m_input.kind == LineKind::Pitching))
            mark(planned.gameID);
        m_finalGameOf.insert(line.ID, planned.gameID);
        m_plan.lines.push_back(std::move(planned));
        return true;
    }

    const Game* existingGame(const QString& gameID) const {
        for (const GamePtr& game : m_input.games) {
            if (game->ID == gameID)
                return game.get();
        }
        return nullptr;
    }

    bool joinGame(const LineRequest& request, const QString& opponent, PlannedLine& planned) {
        const LineKeys& line = request.line;
        const qint64 number = *request.gameNumber;
        QString gameID;
        QDateTime gameDate;
        if (const Game* game = m_byNumber.value(number, nullptr)) {
            const GameTeams& teams = teamsOf(*game);
            if (!isUnsetReference(teams.homeID) && !isUnsetReference(teams.visitorID) &&
                teams.homeID != line.teamID && teams.visitorID != line.teamID)
                return refuseBetween(number, teams.homeID, teams.visitorID);
            gameID = game->ID;
            gameDate = game->date;
        } else {
            const NewGame& created = newGame(number, line, opponent, request.date.value_or(line.game_date));
            if (created.teamID != line.teamID && created.opponentID != line.teamID)
                return refuseBetween(number, created.teamID, created.opponentID);
            gameID = created.ID;
            gameDate = created.date;
        }
        mark(gameID);
        planned.game_number = number;
        if (gameID != line.gameID) {
            mark(line.gameID);
            planned.gameID = gameID;
            planned.game_date = gameDate;
        }
        return true;
    }

    const NewGame& newGame(qint64 number, const LineKeys& line, const QString& opponent,
                           const QDateTime& date) {
        for (const NewGame& game : m_plan.newGames) {
            if (game.game_number == number)
                return game;
        }
        m_plan.newGames.push_back({newRecordID(), number, line.teamID, opponent, date});
        return m_plan.newGames.back();
    }

    QString finalGameOf(const LineKeys& line) const { return m_finalGameOf.value(line.ID, line.gameID); }

    void planBoxScoreMoves() {
        QSet<QString> settled; // player and game pairs already looked at
        for (const LineRequest& request : m_input.requests) {
            const LineKeys& line = request.line;
            const QString joined = finalGameOf(line);
            if (joined == line.gameID || isUnsetReference(line.gameID))
                continue;
            const QString pair = line.playerID + QLatin1Char('/') + line.gameID;
            if (settled.contains(pair))
                continue;
            settled.insert(pair);
            const bool keepsALine = std::any_of(
                m_input.playersLines.begin(), m_input.playersLines.end(), [&](const LineKeys& other) {
                    return other.playerID == line.playerID && finalGameOf(other) == line.gameID;
                });
            if (!keepsALine)
                m_plan.boxScoreMoves.push_back(
                    {line.playerID, line.gameID, joined, m_input.kind == LineKind::Pitching});
        }
    }

    const UpdateInput& m_input;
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

DeletePlan planLineDelete(const LineKeys& line, std::span<const LineKeys> playersLines) {
    DeletePlan plan;
    if (isUnsetReference(line.gameID))
        return plan;
    plan.markedGameID = line.gameID;
    // Counted rather than matched by ID: a line entered twice may carry its twin's ID.
    const auto linesInGame =
        std::count_if(playersLines.begin(), playersLines.end(), [&line](const LineKeys& other) {
            return other.playerID == line.playerID && other.gameID == line.gameID;
        });
    plan.removeBoxScoreRows = linesInGame <= 1;
    return plan;
}
