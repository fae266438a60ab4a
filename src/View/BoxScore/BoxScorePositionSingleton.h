#pragma once

#include <QString>

// What the page hands the positions sheet and the sheet hands back: one hitter's positions (codes joined
// by "-" in the order entered) and whether he came in as a substitute.
class BoxScorePositionSingleton {
public:
    static BoxScorePositionSingleton& shared() {
        static BoxScorePositionSingleton instance;
        return instance;
    }

    QString player_id;
    QString name;
    QString position;
    bool substitute = false;
};
