#pragma once

#include "Hitter.h"
#include "Pitcher.h"
#include "RecordRow.h"

#include <memory>

class Player : public RecordRow {
public:
    QString ID = kUndefined;
    QString firstName = QStringLiteral("Player");
    QString lastName = QStringLiteral("Player");
    qint64 pitcher = 0;
    qint64 active = 1;
    std::shared_ptr<Hitter> hitting = std::make_shared<Hitter>();
    std::shared_ptr<Pitcher> pitching = std::make_shared<Pitcher>();
    QString teamID = kUndefined;
    QString teamAbbr = kUndefined; // filled from the loaded teams, not stored
    QString league = kUndefined;   // the team's league in capitals, not stored
    QString seasonID = kUndefined;
};
using PlayerPtr = std::shared_ptr<Player>;
