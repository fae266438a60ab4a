/*
 * Declares a stored team of one season, with city, name, abbreviation, league, division and
 * stadium, shared as TeamPtr.
 */
#pragma once

#include "RecordRow.h"

#include <memory>

class Team : public RecordRow {
public:
    QString city = kUndefined;
    QString name = kUndefined;
    QString abbr = kUndefined;
    QString league = kUndefined;
    QString division = kUndefined;
    QString stadium;
    QString ID = kUndefined;
    QString seasonID = kUndefined;
};
using TeamPtr = std::shared_ptr<Team>;
