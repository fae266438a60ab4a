#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

// A player's or a team's pitching totals over a range of games; never stored.
class Pitcher {
public:
    QString playerID = QStringLiteral("Undefined");
    QString teamID = QStringLiteral("Undefined");
    float ip = 0;
    qint64 h = 0, bb = 0, so = 0, er = 0, r = 0, hr = 0, wp = 0, hbp = 0, e = 0, balks = 0, w = 0, l = 0,
           hld = 0, sv = 0, bs = 0, gs = 0;
    qint64 g = 0;
    qint64 sh = 0, cg = 0, qs = 0;
    float era = 0, whip = 0;
    QDateTime updated = QDateTime::currentDateTimeUtc();
};
using PitcherPtr = std::shared_ptr<Pitcher>;
