/*
 * One player's box-score row in one game, linked by season, game, team and player IDs; unset links
 * hold kUndefined, and the row's ID comes from newRecordID.
 */
#pragma once

#include "RecordRow.h"

#include <memory>

// One player's row in one game's box score.
class BoxScore : public RecordRow {
public:
    QString ID = newRecordID();
    QString seasonID = kUndefined;
    QString gameID = kUndefined;
    QString teamID = kUndefined;
    QString playerID = kUndefined;
    QString position;
    qint64 order_number = 0;
    bool pitcher_flag = false;
    bool substitute_flag = false;
    bool dirty_flag = false;
};
using BoxScorePtr = std::shared_ptr<BoxScore>;
