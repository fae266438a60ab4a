#pragma once

#include "RecordRow.h"

#include <QDateTime>
#include <QString>

// One finding of the game checks. Findings are never stored: each check run builds them anew. Every
// text the checks do not fill stays "Undefined".
struct Validation {
    QString playerID = kUndefined;
    QString teamID = kUndefined;
    QString opponentID = kUndefined;
    QString ID = kUndefined;     // the line or game the finding is about
    QString gameID = kUndefined; // the game the finding is about
    QString seasonID = kUndefined;
    QString playerName = kUndefined;
    QString teamName = kUndefined;
    QString name = kUndefined;    // who is concerned
    QString type = kUndefined;    // the kind of finding ("Hitting", "Game Runs", ...)
    QString message = kUndefined; // what is wrong
    qint64 game_number = 0;
    QString dateString = kUndefined;
    QDateTime date; // the day dateString names, so findings order by date rather than by its text
};
