// The two tables: their rows and cells, and what choosing a row or a column does to the page.
#include "SeasonsViewController.h"

#include "PageTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// The tables are told apart by object name, and a null table or an unknown name gives -1.
int SeasonsViewController::numberOfRowsInTableView(const QObject* table) const {
    if (table == nullptr)
        return -1;
    // The teams table counts the same list its cells read, so the two can never disagree.
    if (table->objectName() == QStringLiteral("LeagueTable"))
        return static_cast<int>(teamsForSelectedSeason.size());
    if (table->objectName() == QStringLiteral("SeasonsTable"))
        return static_cast<int>(loadedSeasons.size());
    return -1;
}

// Rows are filled in list order, so row i always shows loadedSeasons[i], which is what
// selectedRowSeason indexes. The sort mark follows selectedColSeason.
void SeasonsViewController::reloadSeasonsTable() {
    const int rows = numberOfRowsInTableView(seasonsTableView);
    seasonsTableView->setRowCountSilently(rows);
    for (int row = 0; row < rows; ++row)
        fillSeasonRow(row, *loadedSeasons[static_cast<size_t>(row)]);
    seasonsTableView->markSortColumn(selectedColSeason);
}

// Row i shows teamsForSelectedSeason[i], the same list that teamsSelectionDidChange indexes with
// the chosen row.
void SeasonsViewController::reloadTeamsTable() {
    const int rows = numberOfRowsInTableView(leaguesTableView);
    leaguesTableView->setRowCountSilently(rows);
    for (int row = 0; row < rows; ++row)
        fillTeamRow(row, *teamsForSelectedSeason[static_cast<size_t>(row)]);
    leaguesTableView->markSortColumn(selectedColTeam);
}

// A season flag shows its mark only when it equals 1.
void SeasonsViewController::fillSeasonRow(int row, const Season& season) {
    PageTable* table = seasonsTableView;
    table->setTextCell(row, QStringLiteral("nameID"), season.name);
    table->setMarkCell(row, QStringLiteral("alID"), season.AL == 1);
    table->setMarkCell(row, QStringLiteral("nlID"), season.NL == 1);
    table->setMarkCell(row, QStringLiteral("negroID"), season.Negro == 1);
    table->setMarkCell(row, QStringLiteral("eastID"), season.east == 1);
    table->setMarkCell(row, QStringLiteral("centralID"), season.central == 1);
    table->setMarkCell(row, QStringLiteral("westID"), season.west == 1);
    table->setMarkCell(row, QStringLiteral("wcID"), season.wild_card == 1);
    table->setCountCell(row, QStringLiteral("gmsID"), season.games_in_season);
    table->setCountCell(row, QStringLiteral("wctID"), season.teams_in_wild_card);
    table->setTextCell(row, QStringLiteral("scheduleID"), season.schedule_filename);
}

// Each team has one league string and one division string, so a row gets at most one league mark
// and one division mark. Team rows fill no games, wild card or schedule cells.
void SeasonsViewController::fillTeamRow(int row, const Team& team) {
    PageTable* table = leaguesTableView;
    table->setTextCell(row, QStringLiteral("nameID"), team.city + QStringLiteral(" ") + team.name);
    table->setMarkCell(row, QStringLiteral("alID"), team.league == QStringLiteral("al"));
    table->setMarkCell(row, QStringLiteral("nlID"), team.league == QStringLiteral("nl"));
    table->setMarkCell(row, QStringLiteral("negroID"), team.league == QStringLiteral("negro"));
    table->setMarkCell(row, QStringLiteral("eastID"), team.division == QStringLiteral("east"));
    table->setMarkCell(row, QStringLiteral("centralID"), team.division == QStringLiteral("central"));
    table->setMarkCell(row, QStringLiteral("westID"), team.division == QStringLiteral("west"));
}

// All three team lists are emptied together, so a reload right after shows no rows.
void SeasonsViewController::clearLoadedTeams() {
    loadedTeams.clear();
    teamsCD.clear();
    teamsForSelectedSeason.clear();
}

// ---- selection ----

void SeasonsViewController::tableViewSelectionDidChange(const QObject* table, int row, int column) {
    // The dispatch is by object name, as in numberOfRowsInTableView.
    if (table == nullptr)
        return;
    if (table->objectName() == QStringLiteral("LeagueTable"))
        teamsSelectionDidChange(row, column);
    if (table->objectName() == QStringLiteral("SeasonsTable"))
        seasonsSelectionDidChange(row, column);
}

// Only the text fields and the league and division buttons are set here. teamsSelectionDidChange
// clears the other fields first.
void SeasonsViewController::showTeamInControls(const Team& team) {
    teamCityField->setText(team.city);
    teamNameField->setText(team.name);
    teamAbbrField->setText(team.abbr);
    teamStadiumField->setText(team.stadium);
    ALButton->setChecked(team.league == QStringLiteral("al"));
    NLButton->setChecked(team.league == QStringLiteral("nl"));
    NegroButton->setChecked(team.league == QStringLiteral("negro"));
    eastButton->setChecked(team.division == QStringLiteral("east"));
    westButton->setChecked(team.division == QStringLiteral("west"));
    centralButton->setChecked(team.division == QStringLiteral("central"));
}

void SeasonsViewController::teamsSelectionDidChange(int row, int column) {
    // The schedule chooser belongs to seasons and is hidden on any change in the teams table.
    scheduleInputBox->hide();
    selectedRowTeam = row;
    selectedColTeam = column;
    if (row >= 0 && row < static_cast<int>(teamsForSelectedSeason.size())) {
        enableGroupingButtons(true);
        enableTeamControls(true, true);
        enableActionButtons(true, false, true);
        enableSeasonGroupings(theSeason);
        clearGroupingButtons();
        clearTeamFields();
        showTeamInControls(*teamsForSelectedSeason[static_cast<size_t>(row)]);
        teamCityField->setFocus();
        takeSnapshot();
    } else if (row < 0) {
        setUpTeamSegment();
        takeSnapshot();
    }
    // A column of -1 asks for no sort. Otherwise the season's teams are re-sorted and the table
    // refilled, which can move teams to other rows.
    if (column >= 0) {
        sortTeamsByColumn();
        reloadTeamsTable();
    }
    groupingsBoxErrorLabel->hide();
    nameBoxErrorLabel->hide();
}

void SeasonsViewController::showSeasonInControls(const Season& season) {
    seasonNameField->setText(season.name);
    // 0 is a season whose length was never given: the field shows it empty, as it was typed.
    gamesInSeasonField->setText(season.games_in_season > 0 ? QString::number(season.games_in_season)
                                                           : QString());
    // The wild card count always shows as a number, so 0 appears as "0", while a games count of 0
    // shows empty.
    wildCardTeamsField->setText(QString::number(season.teams_in_wild_card));
    wildCardButtonState->setChecked(season.wild_card != 0);
    ALButton->setChecked(season.AL != 0);
    NLButton->setChecked(season.NL != 0);
    NegroButton->setChecked(season.Negro != 0);
    eastButton->setChecked(season.east != 0);
    westButton->setChecked(season.west != 0);
    centralButton->setChecked(season.central != 0);
    filenameTextField->setText(season.schedule_filename);
}

void SeasonsViewController::seasonsSelectionDidChange(int row, int column) {
    // The row and column are stored first, so seasonOfChosenRow and the sort below both see the
    // new choice.
    selectedRowSeason = row;
    selectedColSeason = column;
    if (row >= 0 && row < static_cast<int>(loadedSeasons.size())) {
        const SeasonPtr& season = loadedSeasons[static_cast<size_t>(row)];
        // A file chosen for this same season survives the reselect, and its name is then shown
        // over the season's stored file name.
        forgetScheduleFileUnlessFor(season->ID);
        enableActionButtons(true, false, true);
        enableGroupingButtons(true);
        enableSeasonNameControls(true, false);
        enableSeasonSettings(true);
        clearGroupingButtons();
        scheduleInputBox->show();
        showSeasonInControls(*season);
        if (fileSelected)
            filenameTextField->setText(fileURL->fileName());
        showWildCardTeams();
        currentSeasonID = season->ID;
        seasonNameField->setFocus();
        takeSnapshot();
        // This comes last because it fetches the teams from the database and refills
        // teamsForSelectedSeason for this season.
        selectSeasonRow(row);
    } else if (row < 0) {
        // With no season chosen, the chosen file, the schedule chooser and the teams list all go.
        forgetScheduleFile();
        scheduleInputBox->hide();
        setUpSeasonSegment();
        takeSnapshot();
        clearLoadedTeams();
        reloadTeamsTable();
    }
    // Sorting reorders loadedSeasons and their rows, and it hides the schedule chooser even when a
    // row was chosen above.
    if (column >= 0) {
        scheduleInputBox->hide();
        sortSeasonsByColumn();
        reloadSeasonsTable();
    }
}
