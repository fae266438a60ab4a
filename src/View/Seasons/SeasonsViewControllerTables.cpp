// The two tables: their rows and cells, and what choosing a row or a column does to the page.
#include "SeasonsViewController.h"

#include "SeasonsPageTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString checkMark = QStringLiteral("✓");

QTableWidgetItem* cellAt(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
    return item;
}

void setTextCell(QTableWidget* table, int row, int column, const QString& text) {
    if (column >= 0)
        cellAt(table, row, column)->setText(text);
}

void setNumberCell(QTableWidget* table, int row, int column, qint64 value) {
    if (column < 0)
        return;
    QTableWidgetItem* item = cellAt(table, row, column);
    item->setText(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// An image cell: the mark is shown exactly when the flag holds.
void setMarkCell(QTableWidget* table, int row, int column, bool shown) {
    if (column < 0)
        return;
    QTableWidgetItem* item = cellAt(table, row, column);
    item->setText(shown ? checkMark : QString());
    item->setTextAlignment(Qt::AlignCenter);
}

} // namespace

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

void SeasonsViewController::reloadSeasonsTable() {
    const int rows = numberOfRowsInTableView(seasonsTableView);
    seasonsTableView->setRowCountSilently(rows);
    for (int row = 0; row < rows; ++row)
        fillSeasonRow(row, *loadedSeasons[static_cast<size_t>(row)]);
    seasonsTableView->markSortColumn(selectedColSeason);
}

void SeasonsViewController::reloadTeamsTable() {
    const int rows = numberOfRowsInTableView(leaguesTableView);
    leaguesTableView->setRowCountSilently(rows);
    for (int row = 0; row < rows; ++row)
        fillTeamRow(row, *teamsForSelectedSeason[static_cast<size_t>(row)]);
    leaguesTableView->markSortColumn(selectedColTeam);
}

void SeasonsViewController::fillSeasonRow(int row, const Season& season) {
    SeasonsPageTable* table = seasonsTableView;
    auto column = [table](const char* identifier) {
        return table->columnOf(QString::fromLatin1(identifier));
    };
    setTextCell(table, row, column("nameID"), season.name);
    setMarkCell(table, row, column("alID"), season.AL == 1);
    setMarkCell(table, row, column("nlID"), season.NL == 1);
    setMarkCell(table, row, column("negroID"), season.Negro == 1);
    setMarkCell(table, row, column("eastID"), season.east == 1);
    setMarkCell(table, row, column("centralID"), season.central == 1);
    setMarkCell(table, row, column("westID"), season.west == 1);
    setMarkCell(table, row, column("wcID"), season.wild_card == 1);
    setNumberCell(table, row, column("gmsID"), season.games_in_season);
    setNumberCell(table, row, column("wctID"), season.teams_in_wild_card);
    setTextCell(table, row, column("scheduleID"), season.schedule_filename);
}

void SeasonsViewController::fillTeamRow(int row, const Team& team) {
    SeasonsPageTable* table = leaguesTableView;
    auto column = [table](const char* identifier) {
        return table->columnOf(QString::fromLatin1(identifier));
    };
    setTextCell(table, row, column("nameID"), team.city + QStringLiteral(" ") + team.name);
    setMarkCell(table, row, column("alID"), team.league == QStringLiteral("al"));
    setMarkCell(table, row, column("nlID"), team.league == QStringLiteral("nl"));
    setMarkCell(table, row, column("negroID"), team.league == QStringLiteral("negro"));
    setMarkCell(table, row, column("eastID"), team.division == QStringLiteral("east"));
    setMarkCell(table, row, column("centralID"), team.division == QStringLiteral("central"));
    setMarkCell(table, row, column("westID"), team.division == QStringLiteral("west"));
}

void SeasonsViewController::clearLoadedTeams() {
    loadedTeams.clear();
    teamsCD.clear();
    teamsForSelectedSeason.clear();
}

// ---- selection ----

void SeasonsViewController::tableViewSelectionDidChange(const QObject* table, int row, int column) {
    if (table == nullptr)
        return;
    if (table->objectName() == QStringLiteral("LeagueTable"))
        teamsSelectionDidChange(row, column);
    if (table->objectName() == QStringLiteral("SeasonsTable"))
        seasonsSelectionDidChange(row, column);
}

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
    if (column >= 0) {
        sortTeamsByColumn();
        reloadTeamsTable();
    }
    groupingsBoxErrorLabel->hide();
    nameBoxErrorLabel->hide();
}

void SeasonsViewController::showSeasonInControls(const Season& season) {
    seasonNameField->setText(season.name);
    gamesInSeasonField->setText(QString::number(season.games_in_season));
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
    selectedRowSeason = row;
    selectedColSeason = column;
    if (row >= 0 && row < static_cast<int>(loadedSeasons.size())) {
        const SeasonPtr& season = loadedSeasons[static_cast<size_t>(row)];
        forgetScheduleFileUnlessFor(season->ID);
        enableActionButtons(true, false, true);
        enableGroupingButtons(true);
        enableSeasonNameControls(true, false);
        enableSeasonSettings(true);
        clearGroupingButtons();
        scheduleInputBox->show();
        showSeasonInControls(*season);
        showWildCardTeams();
        currentSeasonID = season->ID;
        seasonNameField->setFocus();
        takeSnapshot();
        selectSeasonRow(row);
    } else if (row < 0) {
        forgetScheduleFile();
        scheduleInputBox->hide();
        setUpSeasonSegment();
        takeSnapshot();
        clearLoadedTeams();
        reloadTeamsTable();
    }
    if (column >= 0) {
        scheduleInputBox->hide();
        sortSeasonsByColumn();
        reloadSeasonsTable();
    }
}
