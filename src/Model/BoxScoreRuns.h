#pragma once

#include "RecordRow.h"

#include <memory>

// The runs by inning of one game; gameID is stored under "boxscore_id".
class BoxScoreRuns : public RecordRow {
public:
    QString ID = newRecordID();
    QString seasonID = kUndefined;
    QString gameID = kUndefined;
    QString home_runs = QStringLiteral("0 0 0  0 0 0  0 0 0");
    QString visitor_runs = QStringLiteral("0 0 0  0 0 0  0 0 0");
    qint64 innings = 0;
    bool dirty_flag = false;
};
using BoxScoreRunsPtr = std::shared_ptr<BoxScoreRuns>;
