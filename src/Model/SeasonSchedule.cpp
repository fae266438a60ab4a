#include "SeasonSchedule.h"

namespace {

// The import keeps the file's name; anything shorter is left from seasons that never had one.
constexpr qsizetype kShortestScheduleName = 3;

} // namespace

bool hasScheduleFile(const Season& season) {
    return season.schedule_filename.size() >= kShortestScheduleName;
}
