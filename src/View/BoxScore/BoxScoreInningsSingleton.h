#pragma once

#include <QString>

// What the page hands the line-score sheet and the sheet hands back: the two teams' names, their runs by
// inning as run strings, and the number of innings. One instance for the process, made on first use.
class BoxScoreInningsSingleton {
public:
    static BoxScoreInningsSingleton& shared() {
        static BoxScoreInningsSingleton instance;
        return instance;
    }

    QString the_home_team;
    QString the_visitor_team;
    QString home_inning_runs = QStringLiteral("0 0 0  0 0 0  0 0 0");
    QString visitor_inning_runs = QStringLiteral("0 0 0  0 0 0  0 0 0");
    qint64 innings = 0;
};
