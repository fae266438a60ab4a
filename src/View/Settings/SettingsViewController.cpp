/*
 * Builds the settings page as three columns of group boxes, each made by a build function from the
 * shared helpers makeGroupBox, makeCheckBox, makeRadioGroup and makeRadio. Each check box is wired
 * to saveSettings on click, so one click writes every preference at once. Each radio group is
 * wired through storeRadioTag to one of the qint64 selection members, which only saveSettings
 * writes out. The check states set here are the layout's defaults; loadSettings later overrides
 * them with any stored values. The start page group places its radios itself, from a table, in two
 * grid columns.
 */
#include "SettingsViewController.h"

#include "PageControls.h"
#include "PageFactory.h"
#include "UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// "StartPage" 13 opens the page visited last; the Validation page (12) has no radio.
constexpr int lastPageVisitedTag = 13;
// With twelve entries the start page radios fill exactly two columns: indices 0 to 5 go in the
// first column and 6 to 11 in the second.
constexpr int startPageRadiosPerColumn = 6;

// One start page radio: its object name, and the tag used as its button id, which storeRadioTag
// writes into startPage and saveSettings stores as "StartPage".
struct StartPageRadio {
    const char* outlet;
    int tag;
};

// Listed in display order. Tags 1 to 11 are page tags that pageTitle names, and the last entry
// uses lastPageVisitedTag, so tag 12 never appears.
constexpr StartPageRadio startPageRadios[] = {
    {"startPageSettings", 1},      {"startPageGameEntry", 2},
    {"startPageSeasons", 3},       {"startPageTeams", 4},
    {"startPageLeagueLeaders", 5}, {"startPageGameEditing", 6},
    {"startPageStandings", 7},     {"startPageSchedule", 8},
    {"startPageScaling", 9},       {"startPageTop5", 10},
    {"startPageBoxScore", 11},     {"startPageLastPageVisited", lastPageVisitedTag},
};

// Tag 13 is not a page, so it gets its own text instead of going to pageTitle.
QString startPageTitle(int tag) {
    return tag == lastPageVisitedTag ? QStringLiteral("Last page visited") : pageTitle(tag);
}

} // namespace

// All controls are created here, and loadSettings and saveSettings read these members, so they
// rely on the build functions having run first.
SettingsViewController::SettingsViewController(QWidget* parent) : Page(QStringLiteral("SettingsID"), parent) {
    QLabel* heading = makeHeading(this, QStringLiteral("SettingsHeading"), QStringLiteral("Settings"));
    auto* note = new QLabel(QStringLiteral("Pages use these preferences when they next load or appear; "
                                           "the start page is used at the next launch."),
                            this);
    note->setWordWrap(true);

    // Created column by column, top to bottom, so Tab follows the reading order.
    auto* firstColumn = new QVBoxLayout;
    firstColumn->addWidget(buildSeasonMemoryGroup());
    firstColumn->addWidget(buildLeagueGroup());
    firstColumn->addWidget(buildDivisionGroup());
    firstColumn->addStretch();
    auto* secondColumn = new QVBoxLayout;
    secondColumn->addWidget(buildPlayerNameGroup());
    secondColumn->addWidget(buildTeamNameGroup());
    secondColumn->addWidget(buildEntryDateGroup());
    secondColumn->addWidget(buildGameListGroup());
    secondColumn->addStretch();
    auto* thirdColumn = new QVBoxLayout;
    thirdColumn->addWidget(buildStartPageGroup());
    thirdColumn->addStretch();

    // Each column gets stretch factor 1, so spare width is split evenly across the three columns.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addLayout(firstColumn, 1);
    columns->addLayout(secondColumn, 1);
    columns->addLayout(thirdColumn, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addLayout(columns);
    // The trailing stretch takes spare height, keeping the groups at the top of the page.
    layout->addStretch();
}

// Each box gets a QGridLayout. makeCheckBox, makeRadio and buildStartPageGroup cast the box's
// layout to that type. When an explanation is given, it sits in row 0 and spans both columns, so
// the controls added later appear below it.
QGroupBox* SettingsViewController::makeGroupBox(const QString& title, const QString& explanation) {
    auto* box = new QGroupBox(title, this);
    auto* layout = new QGridLayout(box);
    if (!explanation.isEmpty()) {
        auto* label = new QLabel(explanation, box);
        label->setWordWrap(true);
        layout->addWidget(label, 0, 0, 1, 2);
    }
    return box;
}

// Uses clicked rather than toggled: clicked fires only on the user's click, not on setChecked. The
// setChecked calls here and in loadCheckBox therefore never trigger a save.
QCheckBox* SettingsViewController::makeCheckBox(QGroupBox* box, const QString& outlet, const QString& title,
                                                bool on) {
    auto* checkBox = new QCheckBox(title, box);
    checkBox->setObjectName(outlet);
    checkBox->setChecked(on);
    // The static_cast is only valid for boxes made by makeGroupBox, whose layout is a QGridLayout.
    auto* layout = static_cast<QGridLayout*>(box->layout());
    // Adding at rowCount appends a new row spanning both columns, below whatever the box already
    // holds.
    layout->addWidget(checkBox, layout->rowCount(), 0, 1, 2);
    connect(checkBox, &QCheckBox::clicked, this, &SettingsViewController::saveSettings);
    return checkBox;
}

// The lambda keeps the address of a member such as nameFormat. The group is parented to this, so
// it never outlives the member it writes. idClicked passes the id given in addButton, which is the
// radio's tag.
QButtonGroup* SettingsViewController::makeRadioGroup(const QString& name, qint64* selection) {
    auto* group = new QButtonGroup(this);
    group->setObjectName(name);
    connect(group, &QButtonGroup::idClicked, this,
            [this, selection](int tag) { storeRadioTag(selection, tag); });
    return group;
}

// The radio joins the group before it is checked, so the exclusive group unchecks any radio
// checked earlier. The selection member is not touched here; only a click or loadSettings sets it.
QRadioButton* SettingsViewController::makeRadio(QGroupBox* box, QButtonGroup* group, const QString& outlet,
                                                const QString& title, int tag, bool on) {
    auto* radio = new QRadioButton(title, box);
    radio->setObjectName(outlet);
    group->addButton(radio, tag);
    radio->setChecked(on);
    auto* layout = static_cast<QGridLayout*>(box->layout());
    layout->addWidget(radio, layout->rowCount(), 0, 1, 2);
    return radio;
}

QWidget* SettingsViewController::buildSeasonMemoryGroup() {
    QGroupBox* box = makeGroupBox(QStringLiteral("Seasons"),
                                  QStringLiteral("When on, pages re-select the season chosen last."));
    SeasonCheckBox =
        makeCheckBox(box, QStringLiteral("SeasonCheckBox"), QStringLiteral("Remember the season"), true);
    return box;
}

QWidget* SettingsViewController::buildLeagueGroup() {
    QGroupBox* box = makeGroupBox(QStringLiteral("Leagues"), QStringLiteral("Offered on the Entry page."));
    ALCheckBox = makeCheckBox(box, QStringLiteral("ALCheckBox"), QStringLiteral("AL"), true);
    NLCheckBox = makeCheckBox(box, QStringLiteral("NLCheckBox"), QStringLiteral("NL"), true);
    // Negro starts off and the rest start on. These are only the defaults shown when no value has
    // been stored under the key.
    NegroCheckBox = makeCheckBox(box, QStringLiteral("NegroCheckBox"), QStringLiteral("Negro"), false);
    return box;
}

QWidget* SettingsViewController::buildDivisionGroup() {
    QGroupBox* box = makeGroupBox(QStringLiteral("Divisions"), QStringLiteral("Offered on the Entry page."));
    EastCheckBox = makeCheckBox(box, QStringLiteral("EastCheckBox"), QStringLiteral("East"), true);
    WestCheckBox = makeCheckBox(box, QStringLiteral("WestCheckBox"), QStringLiteral("West"), true);
    CentralCheckBox = makeCheckBox(box, QStringLiteral("CentralCheckBox"), QStringLiteral("Central"), true);
    return box;
}

QWidget* SettingsViewController::buildPlayerNameGroup() {
    QGroupBox* box = makeGroupBox(QStringLiteral("Player Names"), QString());
    // The tags 1 and 2 are what a click writes into nameFormat and what is stored under
    // "NameFormat".
    nameFormatGroup = makeRadioGroup(QStringLiteral("NameFormatGroup"), &nameFormat);
    makeRadio(box, nameFormatGroup, QStringLiteral("FirstFirstButton"), QStringLiteral("First Last"), 1,
              true);
    makeRadio(box, nameFormatGroup, QStringLiteral("LastFirstButton"), QStringLiteral("Last, First"), 2,
              false);
    return box;
}

QWidget* SettingsViewController::buildTeamNameGroup() {
    QGroupBox* box = makeGroupBox(QStringLiteral("Team Names"), QString());
    // The tags run from 1 to 3 in the order the radios are listed: City and name, City, Name.
    teamNameFormatGroup = makeRadioGroup(QStringLiteral("TeamNameFormatGroup"), &teamNameFormat);
    makeRadio(box, teamNameFormatGroup, QStringLiteral("teamNameFull"), QStringLiteral("City and name"), 1,
              true);
    makeRadio(box, teamNameFormatGroup, QStringLiteral("teamNameCity"), QStringLiteral("City"), 2, false);
    makeRadio(box, teamNameFormatGroup, QStringLiteral("teamNameMascot"), QStringLiteral("Name"), 3, false);
    return box;
}

QWidget* SettingsViewController::buildEntryDateGroup() {
    QGroupBox* box =
        makeGroupBox(QStringLiteral("Entry Date"), QStringLiteral("The Entry page starts with:"));
    // The gameDate member holds the tag. loadSettings treats a stored 0 for "DateType" as no
    // choice and falls back to the radio checked here.
    dateTypeGroup = makeRadioGroup(QStringLiteral("DateTypeGroup"), &gameDate);
    makeRadio(box, dateTypeGroup, QStringLiteral("dateToday"), QStringLiteral("Today's date"), 1, true);
    makeRadio(box, dateTypeGroup, QStringLiteral("dateLast"), QStringLiteral("The last game date entered"), 2,
              false);
    return box;
}

QWidget* SettingsViewController::buildGameListGroup() {
    // No radio is on in the layout: the launch step always stores "ListFormat", and with it absent the
    // page keeps no selection, so showing one on would not match what is saved.
    QGroupBox* box = makeGroupBox(QStringLiteral("Game Lists"), QStringLiteral("Games are listed:"));
    listFormatGroup = makeRadioGroup(QStringLiteral("ListFormatGroup"), &listFormat);
    makeRadio(box, listFormatGroup, QStringLiteral("listByDate"), QStringLiteral("By date"), 1, false);
    makeRadio(box, listFormatGroup, QStringLiteral("listByGameNumber"), QStringLiteral("By game number"), 2,
              false);
    return box;
}

// Places the radios itself rather than through makeRadio, so they can go in two columns. Rows
// start at 1 because row 0 holds the explanation. For example, index 7 (Schedule) lands at row 1 +
// 7 % 6 = 2 in column 7 / 6 = 1, and the last-page radio (index 11) at row 6, column 1. Only tag 1
// starts checked.
QWidget* SettingsViewController::buildStartPageGroup() {
    QGroupBox* box = makeGroupBox(QStringLiteral("Start Page"), QStringLiteral("The page shown at launch:"));
    startPageGroup = makeRadioGroup(QStringLiteral("StartPageGroup"), &startPage);
    auto* layout = static_cast<QGridLayout*>(box->layout());
    int index = 0;
    for (const StartPageRadio& radio : startPageRadios) {
        auto* button = new QRadioButton(startPageTitle(radio.tag), box);
        button->setObjectName(QString::fromLatin1(radio.outlet));
        startPageGroup->addButton(button, radio.tag);
        button->setChecked(radio.tag == 1);
        layout->addWidget(button, 1 + index % startPageRadiosPerColumn, index / startPageRadiosPerColumn);
        ++index;
    }
    return box;
}
