#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

// A player's or a team's hitting totals over a range of games; never stored.
class Hitter {
public:
    QString playerID = QStringLiteral("Undefined");
    QString teamID = QStringLiteral("Undefined");
    qint64 ab = 0, r = 0, h = 0, rbi = 0, dou = 0, tri = 0, hr = 0, bb = 0, so = 0, hbp = 0, e = 0, dp = 0,
           sf = 0, sac = 0, sb = 0, cs = 0, pb = 0;
    qint64 g = 0;
    float avg = 0, slg = 0, ops = 0, obp = 0;
    QDateTime updated = QDateTime::currentDateTimeUtc();
};
using HitterPtr = std::shared_ptr<Hitter>;
