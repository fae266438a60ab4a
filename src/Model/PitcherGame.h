#pragma once

#include "RecordRow.h"

#include <QDateTime>
#include <memory>

// One player's pitching line in one game; ip is in innings notation (6.2 is six and two-thirds).
class PitcherGame : public RecordRow {
public:
    QString ID = kUndefined;
    QString playerID = kUndefined;
    QString teamID = kUndefined;
    QString gameID = kUndefined;
    QString seasonID = kUndefined;
    float ip = 0;
    qint64 h = 0, bb = 0, so = 0, er = 0, r = 0, hr = 0, wp = 0, hbp = 0, e = 0, balks = 0, w = 0, l = 0,
           hld = 0, sv = 0, bs = 0, gs = 0, sh = 0, cg = 0;
    qint64 qs = 0; // derived where a page needs it, never stored
    qint64 game_number = 0;
    QDateTime game_date = QDateTime::currentDateTimeUtc();
    QString opponentID = kUndefined;
    qint64 home_team = 0;
    bool dirty_flag = false;
};
using PitcherGamePtr = std::shared_ptr<PitcherGame>;
