#pragma once

#include "GameDate.h"
#include "RecordRow.h"

#include <QDateTime>
#include <memory>

// One game of a season and its derived result.
class Game : public RecordRow {
public:
    QString ID = newRecordID();
    QString seasonID = kUndefined;
    QString homeID = kUndefined;
    QString visitorID = kUndefined;
    qint64 home_score = 0;
    qint64 visitor_score = 0;
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString dateString = formatGameDate(date);
    qint64 game_number = 0;
    QString winnerID = kUndefined;
    QString loserID = kUndefined;
    qint64 winner_score = 0;
    qint64 loser_score = 0;
    QString wPitcherID = kUndefined;
    QString lPitcherID = kUndefined;
    QString boxScoreID = kUndefined; // in memory only
    bool dirty_flag = false;
};
using GamePtr = std::shared_ptr<Game>;

// A separate record with every field of the given game; it stands for the same stored game: the copy
// has the game's ID and row, so writing it back reaches that game's own row.
inline GamePtr copyGame(const Game& game) {
    return std::make_shared<Game>(game);
}
