#include "PageFactory.h"

#include "EntryViewController.h"
#include "GamesViewController.h"
#include "PlaceholderPage.h"
#include "ScheduleViewController.h"
#include "SeasonsViewController.h"
#include "SettingsViewController.h"
#include "TeamsViewController.h"

#include <array>

namespace {

struct PageName {
    const char* identifier;
    const char* title;
};

constexpr std::array<PageName, lastPageNumber> pageNames{{
    {"SettingsID", "Settings"},
    {"EntryID", "Entry"},
    {"SeasonsID", "Seasons"},
    {"TeamsID", "Teams"},
    {"LeaderboardID", "Leaderboard"},
    {"EditGamesID", "Edit Games"},
    {"StandingsID", "Standings"},
    {"ScheduleID", "Schedule"},
    {"DataScalingID", "Data Scaling"},
    {"TopFiveID", "Top Five"},
    {"BoxScoreID", "Box Score"},
    {"ValidationID", "Validation"},
}};

bool isPageNumber(int pageNumber) {
    return pageNumber >= firstPageNumber && pageNumber <= lastPageNumber;
}

} // namespace

QString pageIdentifier(int pageNumber) {
    return isPageNumber(pageNumber) ? QString::fromLatin1(pageNames[pageNumber - 1].identifier) : QString();
}

QString pageTitle(int pageNumber) {
    return isPageNumber(pageNumber) ? QString::fromLatin1(pageNames[pageNumber - 1].title) : QString();
}

Page* makePage(int pageNumber, QWidget* parent) {
    if (!isPageNumber(pageNumber))
        return nullptr;
    switch (pageNumber) {
    case 1:
        return new SettingsViewController(parent);
    case 2:
        return new EntryViewController(parent);
    case 3:
        return new SeasonsViewController(parent);
    case 4:
        return new TeamsViewController(parent);
    case 6:
        return new GamesViewController(parent);
    case 8:
        return new ScheduleViewController(parent);
    default:
        return new PlaceholderPage(pageIdentifier(pageNumber), pageTitle(pageNumber), parent);
    }
}
