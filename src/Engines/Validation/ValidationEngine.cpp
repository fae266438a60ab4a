#include "ValidationEngine.h"

#include "GameDate.h"
#include "TextNumbers.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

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

// A line by its game, player and kind. The IDs are shared, not joined into a new text: a whole store
// has hundreds of thousands of lines and box-score rows to key.
struct LineKey {
    QString gameID;
    QString playerID;
    bool pitching = false;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.gameID, key.playerID, key.pitching);
}

LineKey lineKey(const QString& gameID, const QString& playerID, bool pitching) {
    return {gameID, playerID, pitching};
}

// The texts of records by ID; the first record of an ID wins.
template <typename Record, typename Text>
QHash<QString, QString> textsByID(const std::vector<std::shared_ptr<Record>>& records, Text text) {
    QHash<QString, QString> texts;
    texts.reserve(qsizetype(records.size()));
    for (const auto& record : records)
        if (!texts.contains(record->ID))
            texts.insert(record->ID, text(*record));
    return texts;
}

// The lookups every finder shares, built once; a whole season's findings share their texts.
struct Lookups {
    explicit Lookups(const StoreSnapshot& s)
        : seasons(textsByID(s.seasons, [](const Season& season) { return season.name; })),
          teams(
              textsByID(s.teams, [](const Team& team) { return team.city + QLatin1Char(' ') + team.name; })),
          players(textsByID(s.players,
                            [](const Player& player) {
                                return player.lastName + QStringLiteral(", ") + player.firstName;
                            })),
          games(idsOf(s.games)) {
        lines.reserve(qsizetype(s.hitting.size() + s.pitching.size()));
        for (const auto& line : s.hitting)
            lines.insert(lineKey(line->gameID, line->playerID, false));
        for (const auto& line : s.pitching)
            lines.insert(lineKey(line->gameID, line->playerID, true));
    }

    QString seasonText(const QString& id) const { return seasons.value(id, kNotFound); }
    QString teamText(const QString& id) const { return teams.value(id, kTeamNotFound); }
    QString playerText(const QString& id) const { return players.value(id, kNotFound); }

    QHash<QString, QString> seasons; // season names
    QHash<QString, QString> teams;   // "City Name"
    QHash<QString, QString> players; // "Last, First"
    QSet<QString> games;
    QSet<LineKey> lines;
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
        o.record = team;
        o.season = l.seasonText(team->seasonID);
        o.team = team->city + QLatin1Char(' ') + team->name;
        o.name = o.playerID = o.gameID = o.game_number = o.date = kNotApplicable;
        o.seasonID = team->seasonID;
        o.teamID = o.ID = team->ID;
        o.reason = QStringLiteral("Season was not found");
        out.push_back(std::move(o));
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
        o.record = player;
        o.season = l.seasonText(player->seasonID);
        o.team = l.teamText(player->teamID);
        o.name = player->lastName + QStringLiteral(", ") + player->firstName;
        o.seasonID = player->seasonID;
        o.teamID = player->teamID;
        o.playerID = o.ID = player->ID;
        o.gameID = o.game_number = o.date = kNotApplicable;
        o.reason = reason;
        out.push_back(std::move(o));
    }
}

// Whether the line passes every test of the line finder: it names a season, team, player and game
// that exist.
template <typename Line> bool lineIsKept(const Line& line, const Lookups& l) {
    return l.seasons.contains(line.seasonID) && l.teams.contains(line.teamID) &&
           l.players.contains(line.playerID) && l.games.contains(line.gameID);
}

// The games that some line the search keeps refers to.
QSet<QString> gamesOfKeptLines(const StoreSnapshot& s, const Lookups& l) {
    QSet<QString> games;
    for (const auto& line : s.hitting)
        if (lineIsKept(*line, l))
            games.insert(line->gameID);
    for (const auto& line : s.pitching)
        if (lineIsKept(*line, l))
            games.insert(line->gameID);
    return games;
}

template <typename Line>
void findLines(const std::vector<std::shared_ptr<Line>>& lines, const Lookups& l, const QString& type,
               const QString& entity, std::vector<Orphan>& out) {
    // Formatting a date costs a time-zone lookup, and a season's lines share a few hundred dates.
    QHash<QDateTime, QString> dateTexts;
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
        o.record = line;
        o.season = l.seasonText(line->seasonID);
        o.team = l.teamText(line->teamID);
        o.name = l.playerText(line->playerID);
        o.seasonID = line->seasonID;
        o.teamID = line->teamID;
        o.playerID = line->playerID;
        o.gameID = line->gameID;
        o.ID = line->ID;
        o.game_number = QString::number(line->game_number);
        auto date = dateTexts.constFind(line->game_date);
        if (date == dateTexts.cend())
            date = dateTexts.insert(line->game_date, formatGameDate(line->game_date));
        o.date = *date;
        o.reason = reason;
        out.push_back(std::move(o));
    }
}

// A game without its season still goes only with its lines: removing it while a kept line refers to
// it would make that line an orphan of the next search.
void findGames(const StoreSnapshot& s, const Lookups& l, std::vector<Orphan>& out) {
    const QSet<QString> referenced = gamesOfKeptLines(s, l);
    for (const auto& game : s.games) {
        if (l.seasons.contains(game->seasonID) || referenced.contains(game->ID))
            continue;
        Orphan o;
        o.type = QStringLiteral("Game");
        o.entityName = QStringLiteral("Game");
        o.record = game;
        o.season = l.seasonText(game->seasonID);
        o.seasonID = game->seasonID;
        o.gameID = o.ID = game->ID;
        o.game_number = QString::number(game->game_number);
        o.date = game->dateString;
        o.reason = QStringLiteral("Season was not found");
        out.push_back(std::move(o));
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
        o.record = row;
        o.season = l.seasonText(row->seasonID);
        o.team = l.teamText(row->teamID);
        o.name = l.playerText(row->playerID);
        o.seasonID = row->seasonID;
        o.teamID = row->teamID;
        o.playerID = row->playerID;
        o.gameID = row->gameID;
        o.ID = row->ID;
        o.reason = reason;
        out.push_back(std::move(o));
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
        o.record = runs;
        o.season = l.seasonText(runs->seasonID);
        o.seasonID = runs->seasonID;
        o.gameID = runs->gameID;
        o.ID = runs->ID;
        o.reason = reason;
        out.push_back(std::move(o));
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
                parts.append(countNumberText(n) + QLatin1Char(' ') + kind);
        lines.append(season + QStringLiteral(": ") + parts.join(QStringLiteral(", ")));
    }
    return lines;
}

namespace {

void countBySeason(const QStringList& recordSeasons, const QSet<QString>& seasonIDs,
                   QHash<QString, qint64>& perSeason, qint64& orphans) {
    for (const QString& seasonID : recordSeasons) {
        if (seasonIDs.contains(seasonID))
            ++perSeason[seasonID];
        else
            ++orphans;
    }
}

void countLines(const QStringList& lineSeasons, const QStringList& lineGames, const QSet<QString>& seasonIDs,
                const QSet<QString>& gameIDs, QHash<QString, qint64>& perSeason, qint64& unattached) {
    for (qsizetype i = 0; i < lineSeasons.size(); ++i) {
        const bool hasSeason = seasonIDs.contains(lineSeasons[i]);
        if (hasSeason)
            ++perSeason[lineSeasons[i]];
        if (!hasSeason || !gameIDs.contains(lineGames.value(i)))
            ++unattached;
    }
}

template <typename Record, typename Field>
QStringList textsOf(const std::vector<std::shared_ptr<Record>>& records, Field field) {
    QStringList texts;
    texts.reserve(qsizetype(records.size()));
    for (const auto& record : records)
        texts.append(record.get()->*field);
    return texts;
}

QSet<QString> setOf(const QStringList& texts) {
    return QSet<QString>(texts.cbegin(), texts.cend());
}

} // namespace

StoreKeys keysOf(const StoreSnapshot& s) {
    StoreKeys keys;
    keys.seasons = s.seasons;
    keys.teamSeasons = textsOf(s.teams, &Team::seasonID);
    keys.playerSeasons = textsOf(s.players, &Player::seasonID);
    keys.boxScoreSeasons = textsOf(s.boxScores, &BoxScore::seasonID);
    keys.gameIDs = textsOf(s.games, &Game::ID);
    keys.gameSeasons = textsOf(s.games, &Game::seasonID);
    keys.hittingSeasons = textsOf(s.hitting, &HitterGame::seasonID);
    keys.hittingGames = textsOf(s.hitting, &HitterGame::gameID);
    keys.pitchingSeasons = textsOf(s.pitching, &PitcherGame::seasonID);
    keys.pitchingGames = textsOf(s.pitching, &PitcherGame::gameID);
    return keys;
}

std::vector<SeasonData> seasonSummary(const StoreKeys& k) {
    const QSet<QString> seasonIDs = idsOf(k.seasons);
    const QSet<QString> gameIDs = setOf(k.gameIDs);
    SeasonData orphanRow;
    orphanRow.name = QStringLiteral("Orphan");
    QHash<QString, qint64> teams, players, games, hitting, pitching, boxscores;
    countBySeason(k.teamSeasons, seasonIDs, teams, orphanRow.teams);
    countBySeason(k.playerSeasons, seasonIDs, players, orphanRow.players);
    countBySeason(k.gameSeasons, seasonIDs, games, orphanRow.games);
    countBySeason(k.boxScoreSeasons, seasonIDs, boxscores, orphanRow.boxscores);
    countLines(k.hittingSeasons, k.hittingGames, seasonIDs, gameIDs, hitting, orphanRow.hitting);
    countLines(k.pitchingSeasons, k.pitchingGames, seasonIDs, gameIDs, pitching, orphanRow.pitching);
    std::vector<SeasonData> rows;
    rows.reserve(k.seasons.size() + 1);
    for (const auto& season : k.seasons) {
        const QString& id = season->ID;
        rows.push_back({id, season->name, teams.value(id), players.value(id), games.value(id),
                        hitting.value(id), pitching.value(id), boxscores.value(id)});
    }
    rows.push_back(orphanRow);
    return rows;
}

std::vector<SeasonData> seasonSummary(const StoreSnapshot& s) {
    return seasonSummary(keysOf(s));
}

std::vector<GameKey> gamesInNumberOrder(const QStringList& ids, const QStringList& numbers) {
    std::vector<GameKey> games;
    games.reserve(size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i)
        games.push_back({ids[i], numbers.value(i).toLongLong()});
    std::stable_sort(games.begin(), games.end(),
                     [](const GameKey& a, const GameKey& b) { return a.game_number < b.game_number; });
    return games;
}

std::vector<DetailData> seasonDetail(const std::vector<GameKey>& games, const QStringList& hittingGames,
                                     const QStringList& pitchingGames, const QStringList& boxScoreGames) {
    QHash<QString, qint64> hittingPerGame, pitchingPerGame, boxScoresPerGame;
    for (const QString& gameID : hittingGames)
        ++hittingPerGame[gameID];
    for (const QString& gameID : pitchingGames)
        ++pitchingPerGame[gameID];
    for (const QString& gameID : boxScoreGames)
        ++boxScoresPerGame[gameID];
    std::vector<DetailData> rows;
    rows.reserve(games.size());
    for (const auto& game : games)
        rows.push_back({game.game_number, pitchingPerGame.value(game.ID), hittingPerGame.value(game.ID),
                        boxScoresPerGame.value(game.ID)});
    return rows;
}

std::vector<DetailData> seasonDetail(const std::vector<GamePtr>& games,
                                     const std::vector<HitterGamePtr>& hitting,
                                     const std::vector<PitcherGamePtr>& pitching,
                                     const std::vector<BoxScorePtr>& boxScores) {
    std::vector<GameKey> keys;
    keys.reserve(games.size());
    for (const auto& game : games)
        keys.push_back({game->ID, game->game_number});
    return seasonDetail(keys, textsOf(hitting, &HitterGame::gameID), textsOf(pitching, &PitcherGame::gameID),
                        textsOf(boxScores, &BoxScore::gameID));
}
