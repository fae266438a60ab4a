// The page's lifecycle, the page memory in the user defaults and the message line.
#include "EntryViewController.h"

#include "GameBookkeeping.h"
#include "TextNumbers.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString gameNumberKey = QStringLiteral("GameNumber");
const QString gameDateKey = QStringLiteral("GameDate");
const QString opponentKey = QStringLiteral("Opponent");
constexpr qint64 keptDateType = 2;

} // namespace

void EntryViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void EntryViewController::viewWillAppear() {
    setEntryState(QStringLiteral("Load"));
    // No team is chosen while the page opens, and the team popup says so.
    currentTeamID.clear();
    teamPopup->setCurrentIndex(0);
    selectedTeam = 0;
    emptyPlayerLists();
    teamGameNumbers.clear();
    teamGameDates.clear();
    scheduledGames.clear();
    gameDatePopup->setEnabled(false);
    gameNumberPopup->setEnabled(false);
    showMessage(QString());
    gameNumberPopup->clear();
    gameDatePopup->clear();
    opponentTextField->clear();
    opponentID.clear();
    loadEntryDefaults();
    showDefaultDate();
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    myDatabase.RetrieveSeasonsCD();
    seasonChooser->fillSeasons(loadedSeasons);
    const SeasonPtr season = seasonChooser->reselectStored(storedSeason);
    selectedSeason = seasonPopup->currentIndex();
    const bool teamsWereOffered = !teamsForPopup.empty();
    if (season) {
        loadSeason(season);
    } else {
        // The popup names no season: no team of the season used last is offered or recorded into.
        teamsForPopup.clear();
        opponentChooser->fillTeams({}, teamNameFormat);
        opponentIndex = 0;
        selectedOpponent = 0;
    }
    // Another page may have made another season current since this page listed its teams; a line
    // recorded for one of them would be filed under that other season and linked to its games.
    if ((!season && teamsWereOffered) || !teamListsBelongToCurrentSeason())
        setEntryState(QStringLiteral("NoSeason"));
    updateSwapButton();
}

void EntryViewController::viewDidAppear() {
    if (!seasonHasSchedule)
        selectedGameNumber = leadingIntegerValue(gameNumberTextField->text());
}

void EntryViewController::viewWillDisappear() {
    UserDefaults::setObject(gameNumberKey, gameNumberTextField->text());
    UserDefaults::setObject(gameDateKey, selectedDate);
    seasonChooser->writeStored(storedSeason.index);
    UserDefaults::setObject(opponentKey, opponentID);
    settleChangedGames();
    myDatabase.SaveMyDatabase();
}

void EntryViewController::prepareForSave() {
    // File > Save saves right after: one save, so one failure is told once.
    if (!changedGameIDs.isEmpty())
        rederiveChangedGames();
}

void EntryViewController::settleChangedGames() {
    if (!changedGameIDs.isEmpty())
        updateChangedGames();
}

void EntryViewController::showDefaultDate() {
    if (dateType != keptDateType)
        selectedDate = QDateTime::currentDateTime();
    showSelectedDateInPicker();
    gameDate->setEnabled(dateType == keptDateType);
}

void EntryViewController::loadEntryDefaults() {
    using UserDefaults::readInto;
    using UserDefaults::storedBool;
    using UserDefaults::storedInteger;
    storedSeason = SeasonChooser::readStored(storedSeason);
    readInto(leagueSettings.al, storedBool(QStringLiteral("AL")));
    readInto(leagueSettings.nl, storedBool(QStringLiteral("NL")));
    readInto(leagueSettings.negro, storedBool(QStringLiteral("Negro")));
    readInto(divisionSettings.east, storedBool(QStringLiteral("East")));
    readInto(divisionSettings.west, storedBool(QStringLiteral("West")));
    readInto(divisionSettings.central, storedBool(QStringLiteral("Central")));
    readInto(nameFormat, storedInteger(QStringLiteral("NameFormat")));
    readInto(teamNameFormat, storedInteger(QStringLiteral("TeamNameFormat")));
    readInto(dateType, storedInteger(QStringLiteral("DateType")));
    const QString gameNumber = UserDefaults::string(gameNumberKey);
    gameNumberTextField->setText(gameNumber.isEmpty() ? QStringLiteral("0") : gameNumber);
    const QDateTime keptDate = UserDefaults::object(gameDateKey).toDateTime();
    if (keptDate.isValid())
        selectedDate = keptDate;
    if (UserDefaults::contains(opponentKey))
        opponentID = UserDefaults::string(opponentKey);
}

void EntryViewController::showMessage(const QString& text) {
    opponentWarningLabel->setText(text);
    opponentWarningLabel->setHidden(text.isEmpty());
}
