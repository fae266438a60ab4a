/*
 * Declares one stored hitting line, whose store row comes through RecordRow; lines are passed
 * around as shared HitterGamePtr.
 */
#pragma once

#include "RecordRow.h"

#include <QDateTime>
#include <memory>

// One player's hitting line in one game.
class HitterGame : public RecordRow {
public:
    QString ID = kUndefined;
    QString playerID = kUndefined;
    QString teamID = kUndefined;
    QString gameID = kUndefined;
    QString seasonID = kUndefined;
    qint64 ab = 0, r = 0, h = 0, rbi = 0, dou = 0, tri = 0, hr = 0, bb = 0, so = 0, hbp = 0, e = 0, dp = 0,
           sf = 0, sac = 0, sb = 0, cs = 0, pb = 0;
    qint64 game_number = 0;
    // A new line starts dated at the UTC moment it is constructed.
    QDateTime game_date = QDateTime::currentDateTimeUtc();
    QString opponentID = kUndefined;
    qint64 home_team = 0;
    bool dirty_flag = false;
};
using HitterGamePtr = std::shared_ptr<HitterGame>;
