#pragma once

#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "TakenRow.h"
#include "Team.h"

#include <QString>
#include <memory>
#include <vector>

// One season's teams, players and lines as one load read them from the store, in the orders the
// season retrievals give (teams by city, players by last name, hitting lines by game number, pitching
// lines by date). Pages that show the same season share one of these: nobody changes a record reached
// through it.
struct SeasonRecords {
    QString seasonID;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
};
using SharedSeasonRecords = std::shared_ptr<const SeasonRecords>;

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
    quint64 m_storeSerial = 0;
    quint64 m_changeCount = 0;
    SharedSeasonRecords m_shared;
    std::vector<TakenRow> m_teams;
    std::vector<TakenRow> m_players;
    std::vector<TakenRow> m_hitting;
    std::vector<TakenRow> m_pitching;
};
