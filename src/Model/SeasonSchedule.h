#pragma once

#include "Season.h"

// Whether a schedule file was imported into the season: its games then come from the schedule and
// stay in it, played or not.
bool hasScheduleFile(const Season& season);
