#include "OrphanSearchRows.h"

#include "LineRows.h"
#include "TakenRecords.h"

#include <QCoreApplication>
#include <QSet>
#include <array>

namespace {

using Kind = OrphanSource::Kind;

const QString kSeasonKey = QStringLiteral("season_id");
const QString kGameKey = QStringLiteral("game_id");

// One kind of record: its entity and the page's status text while it is read.
struct KindOfRecord {
    Kind kind;
    QString entity;
    const char* status;
};

// In the order the page has always read them.
const std::array<KindOfRecord, 8>& kindsOfRecord() {
    static const std::array<KindOfRecord, 8> kinds{{
        {Kind::Season, QStringLiteral("Season"), nullptr},
        {Kind::Team, QStringLiteral("Team"), "Retrieving Team Data"},
        {Kind::Player, QStringLiteral("Player"), "Retrieving Player Data"},
        {Kind::Hitting, kHittingGameEntity, "Retrieving Hitting Data"},
        {Kind::Pitching, kPitchingGameEntity, "Retrieving Pitching Data"},
        {Kind::Game, QStringLiteral("Game"), "Retrieving Game Data"},
        {Kind::BoxScore, QStringLiteral("BoxScore"), "Retrieving Box Score Data"},
        {Kind::Runs, QStringLiteral("BoxScoreRuns"), "Retrieving Box Score Runs Data"},
    }};
    return kinds;
}

QString readFailure() {
    return QCoreApplication::translate(
        "ValidationViewController",
        "The store's records could not be read, so the search stopped. Nothing will be removed.");
}

// The value of a row as the records built from it read it: a text, or the fallback when absent.
QString textAt(const TableSnapshot::Row& row, int index, const QString& fallback) {
    const QVariant& held = row.valueAt(index);
    return held.isValid() ? held.toString() : fallback;
}

// An ID the row lacks: a fresh one, as the record built from the row draws.
QString idAt(const TableSnapshot::Row& row, int index) {
    const QVariant& held = row.valueAt(index);
    return held.isValid() ? held.toString() : newRecordID();
}

// Where the keys the search reads sit in the rows of one entity; -1 where it has no such key.
struct KeyLayout {
    KeyLayout() = default;
    explicit KeyLayout(const EntityDescription& entity)
        : id(entity.indexOf(QStringLiteral("id"))), seasonID(entity.indexOf(kSeasonKey)),
          teamID(entity.indexOf(QStringLiteral("team_id"))),
          playerID(entity.indexOf(QStringLiteral("player_id"))),
          // A runs record names its game as its box score.
          gameID(entity.indexOf(kGameKey) >= 0 ? entity.indexOf(kGameKey)
                                               : entity.indexOf(QStringLiteral("boxscore_id"))),
          gameNumber(entity.indexOf(QStringLiteral("game_number"))),
          date(entity.indexOf(QStringLiteral("date"))), name(entity.indexOf(QStringLiteral("name"))),
          city(entity.indexOf(QStringLiteral("city"))), lastName(entity.indexOf(QStringLiteral("last_name"))),
          firstName(entity.indexOf(QStringLiteral("first_name"))),
          pitcher(entity.indexOf(QStringLiteral("pitcher"))) {}

    int id = -1, seasonID = -1, teamID = -1, playerID = -1, gameID = -1, gameNumber = -1, date = -1,
        name = -1, city = -1, lastName = -1, firstName = -1, pitcher = -1;
};

// Reads the keys a row of the kind has, with the defaults the kind's records have for a value the row
// lacks.
void readKeys(Kind kind, const KeyLayout& at, const TableSnapshot::Row& row, OrphanKeys& k) {
    static const QString defaultName = QStringLiteral("Player");
    k.row = &row.row;
    // Rows of early versions may lack their ID: a box-score row's or runs record's record draws a fresh one.
    k.ID = kind == Kind::BoxScore || kind == Kind::Runs ? idAt(row, at.id) : textAt(row, at.id, kUndefined);
    k.seasonID = textAt(row, at.seasonID, kUndefined);
    k.teamID = textAt(row, at.teamID, kUndefined);
    k.playerID = textAt(row, at.playerID, kUndefined);
    k.gameID = textAt(row, at.gameID, kUndefined);
    k.name = textAt(row, at.name, kUndefined);
    k.city = textAt(row, at.city, kUndefined);
    k.lastName = textAt(row, at.lastName, defaultName);
    k.firstName = textAt(row, at.firstName, defaultName);
    k.game_number = StoredValue::asInt(row.valueAt(at.gameNumber), 0);
    k.date = StoredValue::asDate(row.valueAt(at.date));
    // A game without a date keeps its record's default, the time it was read.
    if (kind == Kind::Game && !row.valueAt(at.date).isValid())
        k.date = QDateTime::currentDateTimeUtc();
    k.pitcher_flag = StoredValue::asBool(row.valueAt(at.pitcher), false);
}

// The search's source over a snapshot: each row read as the keys the search needs, one at a time.
class SnapshotSource : public OrphanSource {
public:
    SnapshotSource(const ContextSnapshotPtr& snapshot, const OrphanStep& step,
                   const OrphanCancelled& cancelled)
        : m_snapshot(snapshot) {
        if (!snapshot) {
            m_failure = readFailure();
            return;
        }
        int value = 0;
        for (const KindOfRecord& kind : kindsOfRecord()) {
            if (cancelled && cancelled())
                return;
            if (step && kind.status)
                step(QString::fromLatin1(kind.status), value++);
            Table& table = m_tables[size_t(kind.kind)];
            table.rows = snapshot->table(kind.entity);
            if (table.rows)
                table.at = KeyLayout(*table.rows->entity());
        }
        if (step)
            step(QStringLiteral("Done Retrieving Data"), -1);
    }

    QString failure() const override { return m_failure; }

    size_t count(Kind kind) const override {
        const Table& table = m_tables[size_t(kind)];
        return table.rows ? table.rows->rowCount() : 0;
    }

    void read(Kind kind, const Visit& visit) const override {
        const Table& table = m_tables[size_t(kind)];
        if (!table.rows)
            return;
        OrphanKeys keys;
        table.rows->forEachRow([&](const TableSnapshot::Row& row) {
            readKeys(kind, table.at, row, keys);
            visit(keys);
        });
    }

private:
    struct Table {
        const TableSnapshot* rows = nullptr;
        KeyLayout at;
    };

    ContextSnapshotPtr m_snapshot;
    QString m_failure;
    std::array<Table, 8> m_tables;
};

// The orphans whose own rows are among the confirmed findings' rows.
std::vector<Orphan> onlyConfirmed(std::vector<Orphan> found, const std::vector<Orphan>& confirmed) {
    const auto rowOf = [](const Orphan& orphan) -> const ManagedObject* {
        return orphan.record ? orphan.record->row.get() : nullptr;
    };
    QSet<const ManagedObject*> rows;
    rows.reserve(qsizetype(confirmed.size()));
    for (const Orphan& orphan : confirmed)
        if (const ManagedObject* row = rowOf(orphan))
            rows.insert(row);
    std::erase_if(found, [&](const Orphan& orphan) {
        const ManagedObject* row = rowOf(orphan);
        return !row || !rows.contains(row);
    });
    return found;
}

// The text of `key` of each row of the entity, in store order.
QStringList textsOf(const ContextSnapshot& snapshot, const QString& entity, const QString& key) {
    QStringList texts;
    const TableSnapshot* table = snapshot.table(entity);
    if (!table)
        return texts;
    const int index = table->entity()->indexOf(key);
    texts.reserve(qsizetype(table->rowCount()));
    table->forEachRow([&](const TableSnapshot::Row& row) { texts.append(textAt(row, index, kUndefined)); });
    return texts;
}

// The text of `key` of each taken row, in row order.
QStringList textsOf(const std::vector<TakenRow>& rows, const QString& key) {
    QStringList texts;
    texts.reserve(qsizetype(rows.size()));
    for (const TakenRow& taken : rows)
        texts.append(taken.values.stringValue(key, kUndefined));
    return texts;
}

} // namespace

OrphanFindings searchSnapshot(const ContextSnapshotPtr& snapshot, const OrphanStep& step,
                              const OrphanCancelled& cancelled, const std::vector<Orphan>* confirmed) {
    OrphanFindings findings;
    findings.search = findOrphans(SnapshotSource(snapshot, step, cancelled), step, cancelled);
    if (confirmed)
        findings.search.orphans = onlyConfirmed(std::move(findings.search.orphans), *confirmed);
    findings.countsBySeason = orphanCountsBySeason(findings.search.orphans);
    return findings;
}

StoreKeys surveyKeys(const ContextSnapshotPtr& snapshot) {
    StoreKeys k;
    if (!snapshot)
        return k;
    const ContextSnapshot& s = *snapshot;
    k.seasons = seasonsFromTakenRows(s.fetch(FetchRequest(QStringLiteral("Season"))));
    k.teamSeasons = textsOf(s, QStringLiteral("Team"), kSeasonKey);
    k.playerSeasons = textsOf(s, QStringLiteral("Player"), kSeasonKey);
    k.boxScoreSeasons = textsOf(s, QStringLiteral("BoxScore"), kSeasonKey);
    k.gameIDs = textsOf(s, QStringLiteral("Game"), QStringLiteral("id"));
    k.gameSeasons = textsOf(s, QStringLiteral("Game"), kSeasonKey);
    k.hittingSeasons = textsOf(s, kHittingGameEntity, kSeasonKey);
    k.hittingGames = textsOf(s, kHittingGameEntity, kGameKey);
    k.pitchingSeasons = textsOf(s, kPitchingGameEntity, kSeasonKey);
    k.pitchingGames = textsOf(s, kPitchingGameEntity, kGameKey);
    return k;
}

std::vector<DetailData> seasonDetailOf(const ContextSnapshotPtr& snapshot, const QString& seasonID) {
    std::vector<GameKey> games;
    QStringList hittingGames, pitchingGames, boxScoreGames;
    // Only the keys the counts need: a season has too many lines and box-score rows to build as records.
    if (snapshot && !seasonID.isEmpty()) {
        const auto ofSeason = [&](const QString& entity) {
            return snapshot->fetch(FetchRequest(entity).where(keyEquals(kSeasonKey, seasonID)));
        };
        const std::vector<TakenRow> gameRows = ofSeason(QStringLiteral("Game"));
        games = gamesInNumberOrder(textsOf(gameRows, QStringLiteral("id")),
                                   textsOf(gameRows, QStringLiteral("game_number")));
        hittingGames = textsOf(ofSeason(kHittingGameEntity), kGameKey);
        pitchingGames = textsOf(ofSeason(kPitchingGameEntity), kGameKey);
        boxScoreGames = textsOf(ofSeason(QStringLiteral("BoxScore")), kGameKey);
    }
    return seasonDetail(games, hittingGames, pitchingGames, boxScoreGames);
}
