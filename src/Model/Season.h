/*
 * Declares a stored season record with its name, qint64 league, division and wild-card settings,
 * season length, schedule file name and ID.
 */
#pragma once

#include "RecordRow.h"

#include <memory>

class Season : public RecordRow {
public:
    QString name = kUndefined;
    qint64 AL = 0;
    qint64 NL = 0;
    qint64 Negro = 0;
    qint64 east = 0;
    qint64 central = 0;
    qint64 west = 0;
    qint64 teams_in_wild_card = 0;
    qint64 games_in_season = 0;
    qint64 wild_card = 0;
    QString schedule_filename;
    QString ID = kUndefined;
};
using SeasonPtr = std::shared_ptr<Season>;
