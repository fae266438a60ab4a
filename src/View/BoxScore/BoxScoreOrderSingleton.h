#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What the page hands the order sheet: the listed side's players in order with each row's order number,
// whether it is the batting or the pitching order and, for the pitching order, the starting and the save
// pitcher, who keep their rows. The sheet exchanges entries of `players` as the user moves them.
class BoxScoreOrderSingleton {
public:
    static BoxScoreOrderSingleton& shared() {
        static BoxScoreOrderSingleton instance;
        return instance;
    }

    qint64 num_players = 0;
    QStringList players = QStringList(16, QString());
    QString starting_pitcher;
    QString save_pitcher;
    std::vector<qint64> order_number = std::vector<qint64>(16, 0);
    QString order_type = QStringLiteral("None");
};
