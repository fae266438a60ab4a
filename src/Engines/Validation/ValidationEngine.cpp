#include "ValidationEngine.h"

#include "GameDate.h"

#include <QHash>
#include <QSet>

namespace {

const QString kNotFound = QStringLiteral("Not found");
const QString kTeamNotFound = QStringLiteral("Not Found");
const QString kNotApplicable = QStringLiteral("N/A");

template <typename Record> QSet<QString> idsOf(const std::vector<std::shared_ptr<Record>>& records) {
    QSet<QString> ids;
    ids.reserve(qsizetype(records.size()));
    for (const auto& record : records)
        ids.insert(record->ID);
    return ids;
}

template <typename Record>
QHash<QString, const Record*> byID(const std::vector<std::shared_ptr<Record>>& records) {
    QHash<QString, const Record*> map;
    map.reserve(qsizetype(records.size()));
    for (const auto& record : records)
        if (!map.contains(record->ID)) // the first record of an ID wins
            map.insert(record->ID, record.get());
    return map;
}

// A line or box-score row is told apart from the other kind by this flag in the key.
QString lineKey(const QString& gameID, const QString& playerID, bool pitching) {
    return gameID + QLatin1Char('|') + playerID + (pitching ? QStringLiteral("|P") : QStringLiteral("|H"));
}

// The lookups every finder shares, built once.
struct Lookups {
    explicit Lookups(const StoreSnapshot& s)
        : seasons(byID(s.seasons)), teams(byID(s.teams)), players(byID(s.players)), games(idsOf(s.games)) {
        lines.reserve(qsizetype(s.hitting.size() + s.pitching.size()));
        for (const auto& line : s.hitting)
            lines.insert(lineKey(line->gameID, line->playerID, false));
        for (const auto& line : s.pitching)
            lines.insert(lineKey(line->gameID, line->playerID, true));
    }

    QString seasonText(const QString& id) const {
        const Season* season = seasons.value(id);
        return season ? season->name : kNotFound;
    }
    QString teamText(const QString& id) const {
        const Team* team = teams.value(id);
        return team ? team->city + QLatin1Char(' ') + team->name : kTeamNotFound;
    }
    QString playerText(const QString& id) const {
        const Player* player = players.value(id);
        return player ? player->lastName + QStringLiteral(", ") + player->firstName : kNotFound;
    }

    QHash<QString, const Season*> seasons;
    QHash<QString, const Team*> teams;
    QHash<QString, const Player*> players;
    QSet<QString> games;
    QSet<QString> lines;
};

// Appends `part` to the reason when `missing`; returns whether it did.
bool addPart(QString& reason, bool missing, const char* part) {
    if (missing)
        reason += QLatin1String(part);
    return missing;
}

void findTeams(const StoreSnapshot& s, const Lookups& l, std::vector<Orphan>& out) {
    for (const auto& team : s.teams) {
        if (l.seasons.contains(team->seasonID))
            continue;
        Orphan o;
        o.type = QStringLiteral("Team");
        o.entityName = QStringLiteral("Team");
        o.season = l.seasonText(team->seasonID);
        o.team = team->city + QLatin1Char(' ') + team->name;
        o.name = o.playerID = o.gameID = o.game_number = o.date = kNotApplicable;
        o.seasonID = team->seasonID;
        o.teamID = o.ID = team->ID;
        o.reason = QStringLiteral("Season was not found");
        out.push_back(o);
    }
}

void findPlayers(const StoreSnapshot& s, const Lookups& l, std::vector<Orphan>& out) {
    for (const auto& player : s.players) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(player->seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.teams.contains(player->teamID), " Team was not found");
        if (!orphan)
            continue;
        Orphan o;
        o.type = QStringLiteral("Player");
        o.entityName = QStringLiteral("Player");
        o.season = l.seasonText(player->seasonID);
        o.team = l.teamText(player->teamID);
        o.name = player->lastName + QStringLiteral(", ") + player->firstName;
        o.seasonID = player->seasonID;
        o.teamID = player->teamID;
        o.playerID = o.ID = player->ID;
        o.gameID = o.game_number = o.date = kNotApplicable;
        o.reason = reason;
        out.push_back(o);
    }
}

template <typename Line>
void findLines(const std::vector<std::shared_ptr<Line>>& lines, const Lookups& l, const QString& type,
               const QString& entity, std::vector<Orphan>& out) {
    for (const auto& line : lines) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(line->seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.teams.contains(line->teamID), "Team was not found.");
        orphan |= addPart(reason, !l.players.contains(line->playerID), "Player was not found.");
        orphan |= addPart(reason, !l.games.contains(line->gameID), "Game was not found.");
        if (!orphan)
            continue;
        Orphan o;
        o.type = type;
        o.entityName = entity;
        o.season = l.seasonText(line->seasonID);
        o.team = l.teamText(line->teamID);
        o.name = l.playerText(line->playerID);
        o.seasonID = line->seasonID;
        o.teamID = line->teamID;
        o.playerID = line->playerID;
        o.gameID = line->gameID;
        o.ID = line->ID;
        o.game_number = QString::number(line->game_number);
        o.date = formatGameDate(line->game_date);
        o.reason = reason;
        out.push_back(o);
    }
}

void findGames(const StoreSnapshot& s, const Lookups& l, std::vector<Orphan>& out) {
    for (const auto& game : s.games) {
        if (l.seasons.contains(game->seasonID))
            continue;
        Orphan o;
        o.type = QStringLiteral("Game");
        o.entityName = QStringLiteral("Game");
        o.season = l.seasonText(game->seasonID);
        o.seasonID = game->seasonID;
        o.gameID = o.ID = game->ID;
        o.game_number = QString::number(game->game_number);
        o.date = game->dateString;
        o.reason = QStringLiteral("Season was not found");
        out.push_back(o);
    }
}

void findBoxScores(const StoreSnapshot& s, const Lookups& l, std::vector<Orphan>& out) {
    for (const auto& row : s.boxScores) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(row->seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.teams.contains(row->teamID), " Team was not found.");
        orphan |= addPart(reason, !l.players.contains(row->playerID), " Player was not found.");
        const bool gameMissing = addPart(reason, !l.games.contains(row->gameID), " Game was not found.");
        orphan |= gameMissing;
        // A row outlives the line it was made for when that line is deleted or moved to another game.
        if (!gameMissing)
            orphan |=
                addPart(reason, !l.lines.contains(lineKey(row->gameID, row->playerID, row->pitcher_flag)),
                        " Line was not found.");
        if (!orphan)
            continue;
        Orphan o;
        o.type = QStringLiteral("Box Score");
        o.entityName = QStringLiteral("BoxScore");
        o.season = l.seasonText(row->seasonID);
        o.team = l.teamText(row->teamID);
        o.name = l.playerText(row->playerID);
        o.seasonID = row->seasonID;
        o.teamID = row->teamID;
        o.playerID = row->playerID;
        o.gameID = row->gameID;
        o.ID = row->ID;
        o.reason = reason;
        out.push_back(o);
    }
}

void findRuns(const StoreSnapshot& s, const Lookups& l, std::vector<Orphan>& out) {
    for (const auto& runs : s.runs) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(runs->seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.games.contains(runs->gameID), " Game was not found.");
        if (!orphan)
            continue;
        Orphan o;
        o.type = QStringLiteral("Box Score");
        o.entityName = QStringLiteral("BoxScoreRuns");
        o.season = l.seasonText(runs->seasonID);
        o.seasonID = runs->seasonID;
        o.gameID = runs->gameID;
        o.ID = runs->ID;
        o.reason = reason;
        out.push_back(o);
    }
}

bool hasRecordsBesideSeasons(const StoreSnapshot& s) {
    return !(s.teams.empty() && s.players.empty() && s.hitting.empty() && s.pitching.empty() &&
             s.games.empty() && s.boxScores.empty() && s.runs.empty());
}

} // namespace

OrphanSearch findOrphans(const StoreSnapshot& snapshot, const OrphanStep& step,
                         const OrphanCancelled& cancelled) {
    OrphanSearch search;
    if (!snapshot.failure.isEmpty()) {
        search.problem = snapshot.failure;
        return search;
    }
    if (snapshot.seasons.empty() && hasRecordsBesideSeasons(snapshot)) {
        search.problem = QStringLiteral("No season was found, so every record would count as an orphan. "
                                        "Nothing will be removed.");
        return search;
    }
    const Lookups lookups(snapshot);
    auto& out = search.orphans;
    struct Finder {
        const char* text;
        int value;
        std::function<void()> run;
    };
    const Finder finders[] = {
        {"Finding Orphan Teams", -1, [&] { findTeams(snapshot, lookups, out); }},
        {"Finding Orphan Players", 7, [&] { findPlayers(snapshot, lookups, out); }},
        {"Finding Orphan Hitters", 8,
         [&] {
             findLines(snapshot.hitting, lookups, QStringLiteral("Hitting"), QStringLiteral("HittingGame"),
                       out);
         }},
        {"Finding Orphan Pitchers", 9,
         [&] {
             findLines(snapshot.pitching, lookups, QStringLiteral("Pitching"), QStringLiteral("PitchingGame"),
                       out);
         }},
        {"Finding Orphan Games", 10, [&] { findGames(snapshot, lookups, out); }},
        {"Finding Orphan Box Scores", 11, [&] { findBoxScores(snapshot, lookups, out); }},
        {"Finding Orphan Box Score Runs", 12, [&] { findRuns(snapshot, lookups, out); }},
    };
    for (const Finder& finder : finders) {
        if (cancelled && cancelled()) {
            out.clear();
            search.problem = QStringLiteral("The search was cancelled.");
            return search;
        }
        if (step)
            step(QString::fromLatin1(finder.text), finder.value);
        finder.run();
    }
    return search;
}

QString orphanKey(const Orphan& orphan) {
    return orphan.entityName + QLatin1Char(':') + orphan.ID;
}

QStringList orphanCountsBySeason(const std::vector<Orphan>& orphans) {
    static const QStringList kinds = {QStringLiteral("Team"),    QStringLiteral("Player"),
                                      QStringLiteral("Hitting"), QStringLiteral("Pitching"),
                                      QStringLiteral("Game"),    QStringLiteral("Box Score")};
    QStringList seasons;
    QHash<QString, QHash<QString, qint64>> counts;
    for (const Orphan& orphan : orphans) {
        if (!counts.contains(orphan.season))
            seasons.append(orphan.season);
        ++counts[orphan.season][orphan.type];
    }
    QStringList lines;
    for (const QString& season : seasons) {
        QStringList parts;
        const auto& byKind = counts[season];
        for (const QString& kind : kinds)
            if (const qint64 n = byKind.value(kind))
                parts.append(QString::number(n) + QLatin1Char(' ') + kind);
        lines.append(season + QStringLiteral(": ") + parts.join(QStringLiteral(", ")));
    }
    return lines;
}

namespace {

template <typename Record>
void countBySeason(const std::vector<std::shared_ptr<Record>>& records, const QSet<QString>& seasonIDs,
                   QHash<QString, qint64>& perSeason, qint64& orphans) {
    for (const auto& record : records) {
        if (seasonIDs.contains(record->seasonID))
            ++perSeason[record->seasonID];
        else
            ++orphans;
    }
}

template <typename Line>
void countLines(const std::vector<std::shared_ptr<Line>>& lines, const QSet<QString>& seasonIDs,
                const QSet<QString>& gameIDs, QHash<QString, qint64>& perSeason, qint64& unattached) {
    for (const auto& line : lines) {
        const bool hasSeason = seasonIDs.contains(line->seasonID);
        if (hasSeason)
            ++perSeason[line->seasonID];
        if (!hasSeason || !gameIDs.contains(line->gameID))
            ++unattached;
    }
}

} // namespace

std::vector<SeasonData> seasonSummary(const StoreSnapshot& s) {
    const QSet<QString> seasonIDs = idsOf(s.seasons);
    const QSet<QString> gameIDs = idsOf(s.games);
    SeasonData orphanRow;
    orphanRow.name = QStringLiteral("Orphan");
    QHash<QString, qint64> teams, players, games, hitting, pitching, boxscores;
    countBySeason(s.teams, seasonIDs, teams, orphanRow.teams);
    countBySeason(s.players, seasonIDs, players, orphanRow.players);
    countBySeason(s.games, seasonIDs, games, orphanRow.games);
    countBySeason(s.boxScores, seasonIDs, boxscores, orphanRow.boxscores);
    countLines(s.hitting, seasonIDs, gameIDs, hitting, orphanRow.hitting);
    countLines(s.pitching, seasonIDs, gameIDs, pitching, orphanRow.pitching);
    std::vector<SeasonData> rows;
    rows.reserve(s.seasons.size() + 1);
    for (const auto& season : s.seasons) {
        const QString& id = season->ID;
        rows.push_back({id, season->name, teams.value(id), players.value(id), games.value(id),
                        hitting.value(id), pitching.value(id), boxscores.value(id)});
    }
    rows.push_back(orphanRow);
    return rows;
}

std::vector<DetailData> seasonDetail(const std::vector<GamePtr>& games,
                                     const std::vector<HitterGamePtr>& hitting,
                                     const std::vector<PitcherGamePtr>& pitching,
                                     const std::vector<BoxScorePtr>& boxScores) {
    QHash<QString, qint64> hittingPerGame, pitchingPerGame, boxScoresPerGame;
    for (const auto& line : hitting)
        ++hittingPerGame[line->gameID];
    for (const auto& line : pitching)
        ++pitchingPerGame[line->gameID];
    for (const auto& row : boxScores)
        ++boxScoresPerGame[row->gameID];
    std::vector<DetailData> rows;
    rows.reserve(games.size());
    for (const auto& game : games)
        rows.push_back({game->game_number, pitchingPerGame.value(game->ID), hittingPerGame.value(game->ID),
                        boxScoresPerGame.value(game->ID)});
    return rows;
}
