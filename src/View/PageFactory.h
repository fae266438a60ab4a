#pragma once

#include <QString>

class Page;
class QWidget;

// The twelve pages of the page menu by page number: 1 Settings, 2 Entry, 3 Seasons, 4 Teams,
// 5 Leaderboard, 6 Edit Games, 7 Standings, 8 Schedule, 9 Data Scaling, 10 Top Five, 11 Box Score,
// 12 Validation.
constexpr int firstPageNumber = 1;
constexpr int lastPageNumber = 12;

// The page's storyboard identifier ("SettingsID"); empty outside 1 to 12.
QString pageIdentifier(int pageNumber);
// The title of the page's menu button ("Settings"); empty outside 1 to 12.
QString pageTitle(int pageNumber);

// A new page controller for the page number (nullptr outside 1 to 12).
Page* makePage(int pageNumber, QWidget* parent);
