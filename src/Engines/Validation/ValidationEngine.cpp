/*
 * Finds records whose keys point at a season, team, player, game or line that is not in the store,
 * and counts records per season and per game. findOrphans reads every kind through an
 * OrphanSource, and RecordsSource adapts a StoreSnapshot to it. It builds one Lookups of IDs and
 * display texts from a single read of each kind. It then runs seven finders in a fixed order, each
 * appending Orphan findings to one shared vector, and reports progress and checks for cancellation
 * between finders. seasonSummary and seasonDetail work from parallel lists of key texts, with an
 * "Orphan" row for records outside every season.
 */
#include "ValidationEngine.h"

#include "GameDate.h"
#include "TextNumbers.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

namespace {

const QString kNotFound = QStringLiteral("Not found");
// Team lookups fall back to this capitalisation; season and player lookups fall back to kNotFound.
const QString kTeamNotFound = QStringLiteral("Not Found");
const QString kNotApplicable = QStringLiteral("N/A");

// Each record's ID goes into a set, so duplicate IDs collapse to one entry. seasonSummary uses it
// to test whether a season ID is known.
template <typename Record> QSet<QString> idsOf(const std::vector<std::shared_ptr<Record>>& records) {
    QSet<QString> ids;
    ids.reserve(qsizetype(records.size()));
    for (const auto& record : records)
        ids.insert(record->ID);
    return ids;
}

using Kind = OrphanSource::Kind;

// A line by its game, player and kind. The IDs are shared, not joined into a new text: a whole store
// has hundreds of thousands of lines and box-score rows to key.
struct LineKey {
    QString gameID;
    QString playerID;
    bool pitching = false;
    bool operator==(const LineKey&) const = default;
};

// This overload sits in the same namespace as LineKey, so QSet<LineKey> finds it. Two keys that
// differ only in the pitching flag hash and compare as different lines.
size_t qHash(const LineKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.gameID, key.playerID, key.pitching);
}

LineKey lineKey(const QString& gameID, const QString& playerID, bool pitching) {
    return {gameID, playerID, pitching};
}

// The texts of a kind's records by ID; the first record of an ID wins.
template <typename Text> QHash<QString, QString> textsByID(const OrphanSource& source, Kind kind, Text text) {
    QHash<QString, QString> texts;
    texts.reserve(qsizetype(source.count(kind)));
    // The count only sizes the hash; read is what fills it.
    source.read(kind, [&](const OrphanKeys& record) {
        if (!texts.contains(record.ID))
            texts.insert(record.ID, text(record));
    });
    return texts;
}

// For example, city "Boston" and name "Red Sox" give "Boston Red Sox".
QString teamNameOf(const OrphanKeys& team) {
    return team.city + QLatin1Char(' ') + team.name;
}

QString playerNameOf(const OrphanKeys& player) {
    return player.lastName + QStringLiteral(", ") + player.firstName;
}

// The lookups every finder shares, built once; a whole season's findings share their texts.
struct Lookups {
    // Each of the six kinds is read once here, and every finder reuses these sets instead of
    // reading again. The line keys let a box-score row be checked with one set lookup.
    explicit Lookups(const OrphanSource& s)
        : seasons(textsByID(s, Kind::Season, [](const OrphanKeys& season) { return season.name; })),
          teams(textsByID(s, Kind::Team, teamNameOf)), players(textsByID(s, Kind::Player, playerNameOf)) {
        games.reserve(qsizetype(s.count(Kind::Game)));
        s.read(Kind::Game, [&](const OrphanKeys& game) { games.insert(game.ID); });
        lines.reserve(qsizetype(s.count(Kind::Hitting) + s.count(Kind::Pitching)));
        for (const Kind kind : {Kind::Hitting, Kind::Pitching})
            s.read(kind, [&](const OrphanKeys& line) {
                // Hitting and pitching lines of the same game and player stay separate keys,
                // matching a box-score row's pitcher_flag.
                lines.insert(lineKey(line.gameID, line.playerID, kind == Kind::Pitching));
            });
    }

    // A missing ID still yields a display text, so a finding always has something to show in its
    // name columns.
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
    // Callers combine calls with |= rather than ||, so every check runs and each missing part is
    // appended, not only the first.
    if (missing)
        reason += QLatin1String(part);
    return missing;
}

// One finding of the kind, naming its entity and what a removal deletes.
Orphan orphanOf(const OrphanKeys& record, const char* type, const char* entity) {
    Orphan o;
    o.type = QLatin1String(type);
    o.entityName = QLatin1String(entity);
    // The record the source supplied is reused when present. Otherwise a new RecordRow is built
    // from what record.row points to, or from nullptr when that is unset.
    o.record = record.record
                   ? record.record
                   : std::make_shared<const RecordRow>(RecordRow{record.row ? *record.row : nullptr});
    return o;
}

// Formatting a date costs a time-zone lookup, and a season's records share a few hundred dates.
class DateTexts {
public:
    QString of(const OrphanKeys& record) {
        // A null text means the record carried no formatted date; game records bring theirs from
        // keysOf(Game), while lines do not. An empty but non-null text is returned as it is.
        if (!record.dateText.isNull())
            return record.dateText;
        auto text = m_texts.constFind(record.date);
        if (text == m_texts.cend())
            text = m_texts.insert(record.date, formatGameDate(record.date));
        return *text;
    }

private:
    QHash<QDateTime, QString> m_texts;
};

// A team is reported only when its season is missing, so its season column always reads "Not
// found". The columns that do not apply to a team are set to "N/A".
void findTeams(const OrphanSource& s, const Lookups& l, std::vector<Orphan>& out) {
    s.read(Kind::Team, [&](const OrphanKeys& team) {
        if (l.seasons.contains(team.seasonID))
            return;
        Orphan o = orphanOf(team, "Team", "Team");
        o.season = l.seasonText(team.seasonID);
        o.team = teamNameOf(team);
        o.name = o.playerID = o.gameID = o.game_number = o.date = kNotApplicable;
        o.seasonID = team.seasonID;
        o.teamID = o.ID = team.ID;
        o.reason = QStringLiteral("Season was not found");
        out.push_back(std::move(o));
    });
}

void findPlayers(const OrphanSource& s, const Lookups& l, std::vector<Orphan>& out) {
    s.read(Kind::Player, [&](const OrphanKeys& player) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(player.seasonID), "Season was not found.");
        // For example, a player missing both season and team gets "Season was not found. Team was
        // not found". A player missing only the team gets " Team was not found", with the leading
        // space.
        orphan |= addPart(reason, !l.teams.contains(player.teamID), " Team was not found");
        if (!orphan)
            return;
        Orphan o = orphanOf(player, "Player", "Player");
        o.season = l.seasonText(player.seasonID);
        o.team = l.teamText(player.teamID);
        o.name = playerNameOf(player);
        o.seasonID = player.seasonID;
        o.teamID = player.teamID;
        o.playerID = o.ID = player.ID;
        o.gameID = o.game_number = o.date = kNotApplicable;
        o.reason = reason;
        out.push_back(std::move(o));
    });
}

// Whether the line passes every test of the line finder: it names a season, team, player and game
// that exist.
bool lineIsKept(const OrphanKeys& line, const Lookups& l) {
    // These are the same four tests findLines makes, so a line kept here is exactly a line
    // findLines reports nothing for.
    return l.seasons.contains(line.seasonID) && l.teams.contains(line.teamID) &&
           l.players.contains(line.playerID) && l.games.contains(line.gameID);
}

// The games that some line the search keeps refers to.
QSet<QString> gamesOfKeptLines(const OrphanSource& s, const Lookups& l) {
    QSet<QString> games;
    // Hitting and pitching lines are read a second time here. Lookups keeps only line keys, not
    // which game a kept line names.
    for (const Kind kind : {Kind::Hitting, Kind::Pitching})
        s.read(kind, [&](const OrphanKeys& line) {
            if (lineIsKept(line, l))
                games.insert(line.gameID);
        });
    return games;
}

void findLines(const OrphanSource& s, Kind kind, const Lookups& l, std::vector<Orphan>& out) {
    const bool pitching = kind == Kind::Pitching;
    // Each call has its own cache, so hitting and pitching each format their dates once.
    DateTexts dateTexts;
    s.read(kind, [&](const OrphanKeys& line) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(line.seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.teams.contains(line.teamID), "Team was not found.");
        orphan |= addPart(reason, !l.players.contains(line.playerID), "Player was not found.");
        orphan |= addPart(reason, !l.games.contains(line.gameID), "Game was not found.");
        if (!orphan)
            return;
        Orphan o =
            pitching ? orphanOf(line, "Pitching", "PitchingGame") : orphanOf(line, "Hitting", "HittingGame");
        o.season = l.seasonText(line.seasonID);
        o.team = l.teamText(line.teamID);
        o.name = l.playerText(line.playerID);
        o.seasonID = line.seasonID;
        o.teamID = line.teamID;
        o.playerID = line.playerID;
        o.gameID = line.gameID;
        o.ID = line.ID;
        o.game_number = QString::number(line.game_number);
        o.date = dateTexts.of(line);
        o.reason = reason;
        out.push_back(std::move(o));
    });
}

// A game without its season still goes only with its lines: removing it while a kept line refers to
// it would make that line an orphan of the next search.
void findGames(const OrphanSource& s, const Lookups& l, std::vector<Orphan>& out) {
    // A game whose season exists is never reported, even when no line refers to it.
    const QSet<QString> referenced = gamesOfKeptLines(s, l);
    DateTexts dateTexts;
    s.read(Kind::Game, [&](const OrphanKeys& game) {
        // A game is reported only when its season is missing and no kept line refers to it.
        if (l.seasons.contains(game.seasonID) || referenced.contains(game.ID))
            return;
        Orphan o = orphanOf(game, "Game", "Game");
        o.season = l.seasonText(game.seasonID);
        o.seasonID = game.seasonID;
        o.gameID = o.ID = game.ID;
        o.game_number = QString::number(game.game_number);
        o.date = dateTexts.of(game);
        o.reason = QStringLiteral("Season was not found");
        out.push_back(std::move(o));
    });
}

void findBoxScores(const OrphanSource& s, const Lookups& l, std::vector<Orphan>& out) {
    // Each row is tested against season, team, player and game, and then against the line it
    // belongs to.
    s.read(Kind::BoxScore, [&](const OrphanKeys& row) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(row.seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.teams.contains(row.teamID), " Team was not found.");
        orphan |= addPart(reason, !l.players.contains(row.playerID), " Player was not found.");
        const bool gameMissing = addPart(reason, !l.games.contains(row.gameID), " Game was not found.");
        orphan |= gameMissing;
        // A row outlives the line it was made for when that line is deleted or moved to another game.
        if (!gameMissing)
            orphan |= addPart(reason, !l.lines.contains(lineKey(row.gameID, row.playerID, row.pitcher_flag)),
                              " Line was not found.");
        if (!orphan)
            return;
        Orphan o = orphanOf(row, "Box Score", "BoxScore");
        o.season = l.seasonText(row.seasonID);
        o.team = l.teamText(row.teamID);
        o.name = l.playerText(row.playerID);
        o.seasonID = row.seasonID;
        o.teamID = row.teamID;
        o.playerID = row.playerID;
        o.gameID = row.gameID;
        o.ID = row.ID;
        o.reason = reason;
        out.push_back(std::move(o));
    });
}

void findRuns(const OrphanSource& s, const Lookups& l, std::vector<Orphan>& out) {
    s.read(Kind::Runs, [&](const OrphanKeys& runs) {
        QString reason;
        bool orphan = addPart(reason, !l.seasons.contains(runs.seasonID), "Season was not found.");
        orphan |= addPart(reason, !l.games.contains(runs.gameID), " Game was not found.");
        if (!orphan)
            return;
        // A runs record shares the "Box Score" type; its entity "BoxScoreRuns" is what
        // orphanCountsBySeason uses to tell the two apart.
        Orphan o = orphanOf(runs, "Box Score", "BoxScoreRuns");
        o.season = l.seasonText(runs.seasonID);
        o.seasonID = runs.seasonID;
        o.gameID = runs.gameID;
        o.ID = runs.ID;
        o.reason = reason;
        out.push_back(std::move(o));
    });
}

// This separates an empty store, which yields an empty search, from a store that has records but
// no seasons.
bool hasRecordsBesideSeasons(const OrphanSource& s) {
    for (const Kind kind :
         {Kind::Team, Kind::Player, Kind::Hitting, Kind::Pitching, Kind::Game, Kind::BoxScore, Kind::Runs})
        if (s.count(kind) > 0)
            return true;
    return false;
}

// The keys of records read already.
OrphanKeys keysOf(const Season& season) {
    return {.ID = season.ID, .name = season.name};
}

OrphanKeys keysOf(const Team& team) {
    return {.ID = team.ID, .seasonID = team.seasonID, .name = team.name, .city = team.city};
}

OrphanKeys keysOf(const Player& player) {
    return {.ID = player.ID,
            .seasonID = player.seasonID,
            .teamID = player.teamID,
            .lastName = player.lastName,
            .firstName = player.firstName};
}

// The line's game_date becomes the date and dateText stays null, so DateTexts formats it.
template <typename Line> OrphanKeys lineKeysOf(const Line& line) {
    return {.ID = line.ID,
            .seasonID = line.seasonID,
            .teamID = line.teamID,
            .playerID = line.playerID,
            .gameID = line.gameID,
            .game_number = line.game_number,
            .date = line.game_date};
}

OrphanKeys keysOf(const HitterGame& line) {
    return lineKeysOf(line);
}

OrphanKeys keysOf(const PitcherGame& line) {
    return lineKeysOf(line);
}

// A game brings its own dateString, so DateTexts returns it without formatting.
OrphanKeys keysOf(const Game& game) {
    return {.ID = game.ID,
            .seasonID = game.seasonID,
            .game_number = game.game_number,
            .date = game.date,
            .dateText = game.dateString};
}

// pitcher_flag selects the hitting or pitching line key that findBoxScores checks.
OrphanKeys keysOf(const BoxScore& row) {
    return {.ID = row.ID,
            .seasonID = row.seasonID,
            .teamID = row.teamID,
            .playerID = row.playerID,
            .gameID = row.gameID,
            .pitcher_flag = row.pitcher_flag};
}

OrphanKeys keysOf(const BoxScoreRuns& runs) {
    return {.ID = runs.ID, .seasonID = runs.seasonID, .gameID = runs.gameID};
}

// The search's source over records read already: each record is what a finding of it removes.
class RecordsSource : public OrphanSource {
public:
    // Only a reference to the snapshot is kept, so the snapshot must outlive the source. The
    // wrapper overload of findOrphans meets this because the temporary lasts for the whole call.
    explicit RecordsSource(const StoreSnapshot& snapshot) : m_s(snapshot) {}

    QString failure() const override { return m_s.failure; }

    size_t count(Kind kind) const override {
        size_t n = 0;
        withRecords(kind, [&](const auto& records) { n = records.size(); });
        return n;
    }

    void read(Kind kind, const Visit& visit) const override {
        withRecords(kind, [&](const auto& records) {
            for (const auto& record : records) {
                OrphanKeys keys = keysOf(*record);
                // The record travels with its keys, so orphanOf keeps it as what a finding
                // removes.
                keys.record = record;
                visit(keys);
            }
        });
    }

private:
    // The generic lambda is instantiated once per record vector type. A kind outside these cases
    // calls nothing, so count gives 0 and read visits nothing.
    template <typename Use> void withRecords(Kind kind, Use use) const {
        switch (kind) {
        case Kind::Season:
            return use(m_s.seasons);
        case Kind::Team:
            return use(m_s.teams);
        case Kind::Player:
            return use(m_s.players);
        case Kind::Hitting:
            return use(m_s.hitting);
        case Kind::Pitching:
            return use(m_s.pitching);
        case Kind::Game:
            return use(m_s.games);
        case Kind::BoxScore:
            return use(m_s.boxScores);
        case Kind::Runs:
            return use(m_s.runs);
        }
    }

    const StoreSnapshot& m_s;
};

} // namespace

// A source failure is checked first, then a store that has records but no seasons; both return a
// problem with no orphans. An empty store passes both checks and the finders find nothing. Finders
// only read the shared Lookups, so each one's result does not depend on the others' findings.
OrphanSearch findOrphans(const OrphanSource& source, const OrphanStep& step,
                         const OrphanCancelled& cancelled) {
    OrphanSearch search;
    if (const QString failure = source.failure(); !failure.isEmpty()) {
        search.problem = failure;
        return search;
    }
    // For example, a store holding teams and games but no seasons is refused rather than reporting
    // every record.
    if (source.count(Kind::Season) == 0 && hasRecordsBesideSeasons(source)) {
        search.problem = QStringLiteral("No season was found, so every record would count as an orphan. "
                                        "Nothing will be removed.");
        return search;
    }
    const Lookups lookups(source);
    auto& out = search.orphans;
    struct Finder {
        const char* text;
        int value;
        std::function<void()> run;
    };
    // The lambdas capture source, lookups and out by reference, and all three live until the loop
    // ends. The first step passes -1 as its value.
    const Finder finders[] = {
        {"Finding Orphan Teams", -1, [&] { findTeams(source, lookups, out); }},
        {"Finding Orphan Players", 7, [&] { findPlayers(source, lookups, out); }},
        {"Finding Orphan Hitters", 8, [&] { findLines(source, Kind::Hitting, lookups, out); }},
        {"Finding Orphan Pitchers", 9, [&] { findLines(source, Kind::Pitching, lookups, out); }},
        {"Finding Orphan Games", 10, [&] { findGames(source, lookups, out); }},
        {"Finding Orphan Box Scores", 11, [&] { findBoxScores(source, lookups, out); }},
        {"Finding Orphan Box Score Runs", 12, [&] { findRuns(source, lookups, out); }},
    };
    for (const Finder& finder : finders) {
        // Cancellation is checked only between finders, so a finder that has started runs to its
        // end. Findings already gathered are cleared, so a cancelled search never returns a
        // partial list.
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

OrphanSearch findOrphans(const StoreSnapshot& snapshot, const OrphanStep& step,
                         const OrphanCancelled& cancelled) {
    return findOrphans(RecordsSource(snapshot), step, cancelled);
}

// Produces one text per season, in the order each season first appears among the orphans, keyed by
// season display text. Orphans of missing seasons therefore all group under "Not found". Kinds
// with no orphans are left out, and the rest follow the fixed order of kinds. For example, two
// hitting orphans and one runs record of one season give "<season>: 2 Hitting, 1 Runs by inning",
// with the counts as countNumberText writes them.
QStringList orphanCountsBySeason(const std::vector<Orphan>& orphans) {
    static const QString runsKind = QStringLiteral("Runs by inning");
    static const QStringList kinds = {QStringLiteral("Team"),
                                      QStringLiteral("Player"),
                                      QStringLiteral("Hitting"),
                                      QStringLiteral("Pitching"),
                                      QStringLiteral("Game"),
                                      QStringLiteral("Box Score"),
                                      runsKind};
    QStringList seasons;
    QHash<QString, QHash<QString, qint64>> counts;
    for (const Orphan& orphan : orphans) {
        if (!counts.contains(orphan.season))
            seasons.append(orphan.season);
        // A runs record is typed "Box Score" like a box-score row; what it is shows in its entity.
        ++counts[orphan.season][orphan.entityName == QLatin1String("BoxScoreRuns") ? runsKind : orphan.type];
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

// A record whose season ID is not a known season adds to the orphan count instead of any season.
void countBySeason(const QStringList& recordSeasons, const QSet<QString>& seasonIDs,
                   QHash<QString, qint64>& perSeason, qint64& orphans) {
    for (const QString& seasonID : recordSeasons) {
        if (seasonIDs.contains(seasonID))
            ++perSeason[seasonID];
        else
            ++orphans;
    }
}

// A line with a known season counts in that season. It also counts as unattached when its season
// or its game is missing, so a line with a known season but an unknown game counts in both places.
// lineSeasons and lineGames must be parallel lists.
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

// Takes one field from each record, in record order, so lists taken from the same vector line up
// index by index, as countLines needs.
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

// Season records are kept whole; every other kind is reduced to parallel text lists of its keys.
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

// Returns one row per season in the given order, followed by a final "Orphan" row. The Orphan
// row's hitting and pitching counts are unattached lines, some of which also count in their
// season. A season listed twice gets two rows with the same counts.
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
        // value gives 0 for a season with no records of a kind.
        rows.push_back({id, season->name, teams.value(id), players.value(id), games.value(id),
                        hitting.value(id), pitching.value(id), boxscores.value(id)});
    }
    rows.push_back(orphanRow);
    return rows;
}

std::vector<SeasonData> seasonSummary(const StoreSnapshot& s) {
    return seasonSummary(keysOf(s));
}

// Numbers that do not parse become 0 through toLongLong. The stable sort keeps input order among
// equal numbers. For example, ids a, b, c with numbers "3", "1", "1" give b, c, a.
std::vector<GameKey> gamesInNumberOrder(const QStringList& ids, const QStringList& numbers) {
    std::vector<GameKey> games;
    games.reserve(size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i)
        games.push_back({ids[i], numbers.value(i).toLongLong()});
    std::stable_sort(games.begin(), games.end(),
                     [](const GameKey& a, const GameKey& b) { return a.game_number < b.game_number; });
    return games;
}

// Lines and box-score rows are counted per game ID, and each row is filled as number, pitching,
// hitting, box scores. Counts for IDs not among the games are dropped, and a game with no records
// gets zeros.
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

// This overload keeps the games in the order given rather than sorting them by number.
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
