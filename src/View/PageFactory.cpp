/*
 * Maps page numbers 1 to 12 to each page's identifier, its menu title and a function that builds
 * its controller, all drawn from one constant table. Page number n reads row n - 1, so the table's
 * row order is the numbering. Each lookup checks the range first and answers an empty string or
 * nullptr outside it.
 */
#include "PageFactory.h"

#include "BoxScoreViewController.h"
#include "DataScalingViewController.h"
#include "EntryViewController.h"
#include "GamesViewController.h"
#include "LeaderboardViewController.h"
#include "ScheduleViewController.h"
#include "SeasonsViewController.h"
#include "SettingsViewController.h"
#include "StandingsViewController.h"
#include "TeamsViewController.h"
#include "TopFiveViewController.h"
#include "ValidationViewController.h"

#include <array>

namespace {

using MakePage = Page* (*)(QWidget* parent);

// Each instantiation is a plain function that fits MakePage, which lets the table of makers stay
// constexpr.
template <typename Controller> Page* make(QWidget* parent) {
    return new Controller(parent);
}

// One row per page, in page-number order.
struct PageRow {
    const char* identifier;
    const char* title;
    MakePage maker;
};

// Sized by lastPageNumber, so a thirteenth row would not compile. The rows must stay in the order
// listed in PageFactory.h.
constexpr std::array<PageRow, lastPageNumber> pageRows{{
    {"SettingsID", "Settings", make<SettingsViewController>},
    {"EntryID", "Entry", make<EntryViewController>},
    {"SeasonsID", "Seasons", make<SeasonsViewController>},
    {"TeamsID", "Teams", make<TeamsViewController>},
    {"LeaderboardID", "Leaderboard", make<LeaderboardViewController>},
    {"EditGamesID", "Edit Games", make<GamesViewController>},
    {"StandingsID", "Standings", make<StandingsViewController>},
    {"ScheduleID", "Schedule", make<ScheduleViewController>},
    {"DataScalingID", "Data Scaling", make<DataScalingViewController>},
    {"TopFiveID", "Top Five", make<TopFiveViewController>},
    {"BoxScoreID", "Box Score", make<BoxScoreViewController>},
    {"ValidationID", "Validation", make<ValidationViewController>},
}};

// Both ends are inclusive: 0 and 13 are refused, while 12 reads pageRows[11].
bool isPageNumber(int pageNumber) {
    return pageNumber >= firstPageNumber && pageNumber <= lastPageNumber;
}

} // namespace

QString pageIdentifier(int pageNumber) {
    return isPageNumber(pageNumber) ? QString::fromLatin1(pageRows[pageNumber - 1].identifier) : QString();
}

QString pageTitle(int pageNumber) {
    return isPageNumber(pageNumber) ? QString::fromLatin1(pageRows[pageNumber - 1].title) : QString();
}

Page* makePage(int pageNumber, QWidget* parent) {
    if (!isPageNumber(pageNumber))
        return nullptr;
    // For example, makePage(12, parent) calls make<ValidationViewController>, which hands parent
    // to the controller's constructor.
    return pageRows[pageNumber - 1].maker(parent);
}
