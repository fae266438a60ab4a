// The season actions: add, copy, update, delete, the action dispatch by segment, the season popups'
// choices and the orders of the season list.
#include "SeasonsViewController.h"

#include "Alerts.h"
#include "CountText.h"
#include "PageControls.h"
#include "PageTable.h"
#include "SeasonsTableOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

namespace {

const WholeNumberRule& gamesInSeasonRule() {
    static const WholeNumberRule rule(1, 999, 0);
    return rule;
}

// Not bound by the season's teams: a new season, or one copied without its teams, has none yet, and
// the standings give the spots only to the clubs there are.
const WholeNumberRule& wildCardTeamsRule() {
    static const WholeNumberRule rule(0, 99, 0);
    return rule;
}

const QString copySeasonTitle = QStringLiteral("Copy Season");

bool nameTakenByAnother(const QString& name, const SeasonPtr& renamed) {
    return std::any_of(loadedSeasons.begin(), loadedSeasons.end(),
                       [&](const SeasonPtr& season) { return season != renamed && season->name == name; });
}

void showDuplicateNameAlert() {
    Alerts::ask({QStringLiteral("Warning"),
                 QStringLiteral("This name already exists. Duplicate names are not allowed."),
                 {QStringLiteral("OK")}});
}

} // namespace

// ---- action dispatch ----

void SeasonsViewController::handleAddButton() {
    if (selectedSegment() == seasonSegment)
        addSeason();
    if (selectedSegment() == teamSegment)
        addTeam();
    hideChangeDot();
}

void SeasonsViewController::handleUpdateButton() {
    updateSeasonOrTeam();
}

void SeasonsViewController::handleDeleteButton() {
    if (selectedSegment() == seasonSegment)
        deleteSeason();
    if (selectedSegment() == teamSegment)
        deleteTeam();
    hideChangeDot();
}

void SeasonsViewController::updateSeasonOrTeam() {
    if (selectedSegment() == seasonSegment) {
        // The file goes only into the season it was chosen for, and that is the season updated here.
        const SeasonPtr season = seasonOfChosenRow();
        const bool importing = fileSelected && fileURL && season && season->ID == scheduleFileSeasonID;
        const QString path = importing ? fileURL->toLocalFile() : QString();
        // A refused number keeps the row, the file and the change dot for the user to mend.
        if (!updateSeason())
            return;
        // The update returned to no chosen row, which forgets the file.
        if (importing)
            importScheduleFile(season, path);
        forgetScheduleFile();
    }
    if (selectedSegment() == teamSegment)
        updateTeam();
    hideChangeDot();
}

// ---- seasons ----

void SeasonsViewController::fillSeasonFromControls(Season& season) const {
    season.name = seasonNameField->text();
    season.AL = stateOf(ALButton);
    season.NL = stateOf(NLButton);
    season.Negro = stateOf(NegroButton);
    season.east = stateOf(eastButton);
    season.west = stateOf(westButton);
    season.central = stateOf(centralButton);
    // checkSeasonNumbers has accepted both texts; an empty field is 0.
    season.games_in_season = gamesInSeasonRule().valueOf(gamesInSeasonField->text()).value_or(0);
    season.teams_in_wild_card = wildCardTeamsField->text().toLongLong();
    season.wild_card = stateOf(wildCardButtonState);
    // The schedule file name is not taken from the field: only an import that stored games into the
    // season gives it one.
}

bool SeasonsViewController::checkSeasonName(const QString& name, const SeasonPtr& renamed) {
    if (name.isEmpty()) {
        seasonNameField->setFocus();
        // The teams segment shares this label; its last team message must not show here.
        nameBoxErrorLabel->setText(QStringLiteral("Please enter a Name"));
        nameBoxErrorLabel->show();
        return false;
    }
    if (nameTakenByAnother(name, renamed)) {
        showDuplicateNameAlert();
        return false;
    }
    return true;
}

void SeasonsViewController::addSeason() {
    const QString name = seasonNameField->text();
    if (!checkSeasonName(name, nullptr))
        return;
    const SeasonPtr copySource = copySeasonChooser->at(static_cast<int>(selectedCopySeasonIndex));
    const bool copying = addButtonState->text() == copySeasonTitle && copySource;
    if (copying) {
        const QString source = copySource->name;
        if (!confirmCopySeason(source, name))
            return;
        copySeason(selectedCopySeasonIndex, name);
        forgetScheduleFile();
        return;
    }

    if (!checkSeasonNumbers())
        return;
    auto season = std::make_shared<Season>();
    fillSeasonFromControls(*season);
    season->ID = newRecordID();
    loadedSeasons.push_back(season);
    sortSeasons(loadedSeasons);
    refindRememberedSeason();
    refillSeasonChoosers();
    reloadSeasonsTable();
    seasonNameField->clear();
    clearGroupingButtons();
    seasonNameField->setFocus();
    nameBoxErrorLabel->hide();
    myDatabase.SaveSeasonCD(season);
    syncSeasonRows();
    // A file chosen for another season is not the new season's schedule.
    forgetScheduleFile();
}

void SeasonsViewController::copySeason(qint64 from, const QString& name) {
    const SeasonPtr source = copySeasonChooser->at(static_cast<int>(from));
    if (!source)
        return;
    auto season = std::make_shared<Season>();
    const QString sourceID = source->ID;
    season->name = name;
    season->ID = newRecordID();
    season->AL = source->AL;
    season->NL = source->NL;
    season->Negro = source->Negro;
    season->east = source->east;
    season->west = source->west;
    season->central = source->central;
    season->games_in_season = source->games_in_season;
    season->wild_card = source->wild_card;
    season->teams_in_wild_card = source->teams_in_wild_card;
    // The source's schedule file name stays behind: the copy gets none of its games.

    loadedSeasons.push_back(season);
    sortSeasonsByColumn();
    refindRememberedSeason();
    refillSeasonChoosers();
    reloadSeasonsTable();
    myDatabase.SaveSeasonCD(season);
    syncSeasonRows();
    if (isOn(copyTeamsButton))
        myDatabase.CopyTeamsCD(season->ID, sourceID, stateOf(copyPlayersButton));

    seasonNameField->clear();
    enableGroupingButtons(true);
    // The next Add makes a plain season again, which takes its games and wild card from the controls.
    enableSeasonSettings(true);
    copyPlayersButton->hide();
    copyTeamsButton->hide();
    addButtonState->setText(QStringLiteral("Add"));
}

bool SeasonsViewController::checkSeasonNumbers() {
    const bool gamesAccepted = gamesInSeasonRule().valueOf(gamesInSeasonField->text()).has_value();
    const bool teamsAccepted = wildCardTeamsRule().valueOf(wildCardTeamsField->text()).has_value();
    showNumberRefusal(seasonNumbersErrorLabel, gamesAccepted ? wildCardTeamsRule() : gamesInSeasonRule(),
                      !gamesAccepted || !teamsAccepted);
    return gamesAccepted && teamsAccepted;
}

bool SeasonsViewController::updateSeason() {
    if (selectedRowSeason < 0 || selectedRowSeason >= static_cast<int>(loadedSeasons.size()))
        return false;
    if (!checkSeasonName(seasonNameField->text(), loadedSeasons[static_cast<size_t>(selectedRowSeason)]))
        return false;
    if (!checkSeasonNumbers())
        return false;
    fillSeasonFromControls(*loadedSeasons[static_cast<size_t>(selectedRowSeason)]);
    reloadSeasonsTable();
    refillSeasonChoosers();
    setUpSeasonSegment();
    myDatabase.UpdateSeasonCD(selectedRowSeason);
    return true;
}

// "the season 1927 and its 8 teams, 200 players, 154 games, 3000 hitting lines and 1200 pitching
// lines": the question names everything the delete takes with the season.
QString SeasonsViewController::seasonWithWhatGoesWithIt(const Season& season) {
    return withWhatGoesAlong(
        QStringLiteral("the season ") + season.name, QStringLiteral("its"),
        {{myDatabase.TeamsInSeason(season.ID), QStringLiteral("team"), QStringLiteral("teams")},
         {myDatabase.PlayersInSeason(season.ID), QStringLiteral("player"), QStringLiteral("players")},
         {myDatabase.GamesInSeason(season.ID), QStringLiteral("game"), QStringLiteral("games")},
         {myDatabase.HittingGamesInSeason(season.ID), QStringLiteral("hitting line"),
          QStringLiteral("hitting lines")},
         {myDatabase.PitchingGamesInSeason(season.ID), QStringLiteral("pitching line"),
          QStringLiteral("pitching lines")}});
}

void SeasonsViewController::deleteSeason() {
    if (selectedRowSeason < 0 || selectedRowSeason >= static_cast<int>(loadedSeasons.size()))
        return;
    if (!confirmDelete(seasonWithWhatGoesWithIt(*loadedSeasons[static_cast<size_t>(selectedRowSeason)])))
        return;
    myDatabase.DeleteSeasonCD(selectedRowSeason);
    enableGroupingButtons(false);
    clearGroupingButtons();
    copyTeamsButton->hide();
    copyPlayersButton->hide();
    refindRememberedSeason();
    refillSeasonChoosers();
    reloadSeasonsTable();
    // The deleted season's row is gone: the page returns to no chosen season rather than leaving
    // update and delete aimed at whichever season moved into that row.
    seasonsTableView->clearSelectionSilently();
    seasonsSelectionDidChange(-1, -1);
}

void SeasonsViewController::syncSeasonRows() {
    // Each season knows its row, so the row list follows the season list position for position.
    RowList rows;
    rows.reserve(loadedSeasons.size());
    for (const SeasonPtr& season : loadedSeasons)
        if (season->row)
            rows.push_back(season->row);
    if (rows.size() == loadedSeasons.size())
        seasonsCD = std::move(rows);
}

// ---- orders ----

void SeasonsViewController::sortSeasons(std::vector<SeasonPtr>& seasons) {
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const SeasonPtr& a, const SeasonPtr& b) { return a->name < b->name; });
}

bool SeasonsViewController::compareSeasonsByColumn(const SeasonPtr& a, const SeasonPtr& b) const {
    return seasonGoesBefore(*a, *b, selectedColSeason);
}

void SeasonsViewController::sortSeasonsByColumn() {
    std::stable_sort(loadedSeasons.begin(), loadedSeasons.end(),
                     [this](const SeasonPtr& a, const SeasonPtr& b) { return compareSeasonsByColumn(a, b); });
    syncSeasonRows();
}

bool SeasonsViewController::compareTeamsByColumn(const TeamPtr& a, const TeamPtr& b) const {
    return teamGoesBefore(*a, *b, selectedColTeam);
}

void SeasonsViewController::sortTeamsByColumn() {
    std::stable_sort(teamsForSelectedSeason.begin(), teamsForSelectedSeason.end(),
                     [this](const TeamPtr& a, const TeamPtr& b) { return compareTeamsByColumn(a, b); });
}

// ---- popups ----

void SeasonsViewController::handleCopySeasonPopup(int index) {
    selectedCopySeasonIndex = index;
    if (index <= 0) {
        selectedCopySeasonIndex = 0;
        setActionButtonTitles(QStringLiteral("Update"), QStringLiteral("Add"), QStringLiteral("Delete"));
        copyTeamsButton->hide();
        copyPlayersButton->hide();
        enableGroupingButtons(true);
        enableSeasonSettings(true);
    } else {
        // A copy takes leagues, divisions, games and wild card from its source season.
        setActionButtonTitles(QStringLiteral("Update"), copySeasonTitle, QStringLiteral("Delete"));
        copyTeamsButton->show();
        copyPlayersButton->show();
        enableGroupingButtons(false);
        enableSeasonSettings(false);
    }
    gamesInSeasonField->clear();
    wildCardTeamsField->clear();
}

void SeasonsViewController::handleSeasonPopup(int index) {
    // Fields a chosen team row filled hold that team; typed ones are the user's and stay, so a team
    // refused for want of a season can be added once one is chosen.
    const bool teamRowWasChosen = leaguesTableView->selectedRowIndex() >= 0;
    dropTeamRowChoice();
    if (index <= 0) {
        clearLoadedTeams();
        reloadTeamsTable();
        return;
    }
    const SeasonPtr chosen = seasonChooser->at(index);
    if (!chosen)
        return;
    // The item stands for the season that filled it, wherever that season sits in the list now; the
    // remembered index is that season's place in the list, as every reader of "Season" takes it.
    const auto found = std::find(loadedSeasons.begin(), loadedSeasons.end(), chosen);
    if (found == loadedSeasons.end())
        return;
    const qsizetype position = found - loadedSeasons.begin();
    storedSeason.index = position + 1;
    restoreSeasonTitle();
    loadSeason(position);
    if (teamRowWasChosen)
        clearTeamFields();
}

void SeasonsViewController::dropTeamRowChoice() {
    // The chosen row stood for a team of the season shown until now; left chosen, update and delete
    // would act on whichever team of the next season fills that row.
    if (leaguesTableView->selectedRowIndex() < 0)
        return;
    leaguesTableView->clearSelectionSilently();
    selectedRowTeam = -1;
    enableActionButtons(false, true, false);
}

void SeasonsViewController::selectSeasonRow(int row) {
    if (row < 0 || row >= static_cast<int>(loadedSeasons.size()))
        return;
    const SeasonPtr& season = loadedSeasons[static_cast<size_t>(row)];
    forgetScheduleFileUnlessFor(season->ID);
    currentSeasonID = season->ID;
    theSeason = season;
    myDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    teamsForSelectedSeason.clear();
    for (const TeamPtr& team : loadedTeams)
        if (team->seasonID == currentSeasonID)
            teamsForSelectedSeason.push_back(team);
}

void SeasonsViewController::loadSeason(qsizetype position) {
    if (position < 0 || position >= static_cast<qsizetype>(loadedSeasons.size()))
        return;
    selectSeasonRow(static_cast<int>(position));
    reloadTeamsTable();
    groupingsBoxErrorLabel->hide();
    nameBoxErrorLabel->hide();
    enableSeasonGroupings(theSeason);
    clearGroupingButtons();
}
