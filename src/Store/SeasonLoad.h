#pragma once

#include "LoadedSeason.h"
#include "TakenRecords.h"
#include "TakenRow.h"

#include <QString>
#include <memory>
#include <vector>

// The rows of one season: every load of a season selects its lists by this key.
Predicate rowsOfSeason(const QString& seasonID);

// A page's load of one season, in two steps. take() runs on the main thread and holds it only for
// shared references: to the records another page holds of the season when the store has not changed
// since they were read, otherwise to the season's rows. records() runs on a worker and builds what
// take() did not find; records built are shared with later loads until the store changes or no page
// holds them any more.
class SeasonLoad {
public:
    static SeasonLoad take(const QString& seasonID);
    SharedSeasonRecords records() const;

    // True when take() found the records already built.
    bool isShared() const { return m_shared != nullptr; }

private:
    QString m_seasonID;
    TakenMoment m_moment;
    SharedSeasonRecords m_shared;
    std::vector<TakenRow> m_teams;
    std::vector<TakenRow> m_players;
    std::vector<TakenRow> m_hitting;
    std::vector<TakenRow> m_pitching;
};
