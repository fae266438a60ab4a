// The user's actions: the range controls and the pennant race, and the recomputation they all run.
#include "StandingsViewController.h"

#include "PageControls.h"
#include "StandingsTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <iostream>
#include <optional>

// ---- recomputation ----

RangeTest StandingsViewController::rangeOfControls() const {
    // A range applies only while the check box is on and a radio is checked; otherwise the range
    // is Nothing. The bounds come from the remembered fields, not the controls, so after refused
    // game-number text they keep the last accepted numbers.
    RangeBy by = RangeBy::Nothing;
    if (rangeCheckBox->isChecked() && dateRadioButton->isChecked())
        by = RangeBy::Dates;
    else if (rangeCheckBox->isChecked() && gameRadioButton->isChecked())
        by = RangeBy::GameNumbers;
    return RangeTest(by, UDdateStart, UDdateEnd, UDgameStart, UDgameEnd);
}

// Does nothing until a season is loaded.
void StandingsViewController::recomputeStandings() {
    if (!engine.hasSeason())
        return;
    engine.recompute(rangeOfControls());
    if (pennantRaceCheckBox->isChecked())
        computePennantRace();
    // Only computePennantRace shows the wild-card table, so a season without a wild-card race
    // never keeps it visible.
    if (!hasWildCardRace())
        wcTable->hide();
    leftOutLabel->setText(leftOutTeamsText(engine.leftOutTeams(), UDteamNameFormat));
    leftOutLabel->setVisible(!engine.leftOutTeams().empty());
    // Set before the reload, so the models get the engine's tables instead of the empty list.
    tablesShown = true;
    reloadStandingsTables();
}

// ---- range controls ----

void StandingsViewController::RangeButtonClicked() {
    // Stored as 1 or 0 so that leaving the page saves it with the range.
    UDrangeCheckBox = rangeCheckBox->isChecked() ? 1 : 0;
    showRangeControls();
    recomputeStandings();
}

void StandingsViewController::rangeButtonsClicked(int tag) {
    // Tag 1 is the date radio and 2 the game-number radio; any other tag changes no control and no
    // stored choice but still recomputes.
    if (tag == 1) {
        setRangeControls(RangeControls::Dates);
        UDdateGameRadios = 1;
    } else if (tag == 2) {
        setRangeControls(RangeControls::GameNumbers);
        UDdateGameRadios = 2;
    }
    recomputeStandings();
}

void StandingsViewController::startDatePickerClicked() {
    // The picker's date is its day's start; the line below prints it in UTC to standard output.
    UDdateStart = pickerDate(dateStartDatePicker);
    std::cout << UDdateStart.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")).toStdString()
              << std::endl;
    recomputeStandings();
}

void StandingsViewController::endDatePickerClicked() {
    UDdateEnd = pickerDate(dateEndDatePicker);
    recomputeStandings();
}

void StandingsViewController::controlTextDidChange(const QObject* sender) {
    // Only the two game-number fields are handled.
    if (sender != gameStartTextField && sender != gameEndTextField)
        return;
    // Both fields must parse before either is taken: with "abc" in the start field and "162" in
    // the end field, the refusal shows, both stored numbers stay as they were and nothing is
    // recomputed.
    const std::optional<qint64> start = gameNumberFieldRule().valueOf(gameStartTextField->text());
    const std::optional<qint64> end = gameNumberFieldRule().valueOf(gameEndTextField->text());
    showNumberRefusal(gameNumberErrorLabel, gameNumberFieldRule(), !start || !end);
    if (!start || !end)
        return;
    UDgameStart = *start;
    UDgameEnd = *end;
    recomputeStandings();
}

void StandingsViewController::showRangeControls() {
    if (!rangeCheckBox->isChecked()) {
        setRangeControls(RangeControls::Off);
        return;
    }
    // On enables only the radios and labels; the checked radio then enables its pair of fields, so
    // with neither radio checked all four fields stay disabled.
    setRangeControls(RangeControls::On);
    if (dateRadioButton->isChecked())
        setRangeControls(RangeControls::Dates);
    if (gameRadioButton->isChecked())
        setRangeControls(RangeControls::GameNumbers);
}

void StandingsViewController::setRangeControls(RangeControls mode) {
    switch (mode) {
    case RangeControls::Off:
        for (QWidget* control : std::initializer_list<QWidget*>{
                 dateRadioButton, gameRadioButton, dateStartDatePicker, dateEndDatePicker, gameStartTextField,
                 gameEndTextField, startLabel, endLabel})
            control->setEnabled(false);
        break;
    case RangeControls::On:
        for (QWidget* control :
             std::initializer_list<QWidget*>{dateRadioButton, gameRadioButton, startLabel, endLabel})
            control->setEnabled(true);
        break;
    case RangeControls::Dates:
    case RangeControls::GameNumbers: {
        // One pair of fields is enabled and the other disabled, so only the chosen kind of bound
        // can be edited.
        const bool dates = mode == RangeControls::Dates;
        dateStartDatePicker->setEnabled(dates);
        dateEndDatePicker->setEnabled(dates);
        gameStartTextField->setEnabled(!dates);
        gameEndTextField->setEnabled(!dates);
        break;
    }
    }
}

// ---- pennant race ----

void StandingsViewController::PennantRaceButtonClicked() {
    const bool on = pennantRaceCheckBox->isChecked();
    showMagicNumbers(on);
    // Turning the race off hides its parts without recomputing the standings; turning it on
    // computes it and reloads the tables so the magic numbers show.
    if (!on) {
        wcTable->hide();
        gamesInSeasonNumber->hide();
        return;
    }
    computePennantRace();
    reloadStandingsTables();
}

void StandingsViewController::computePennantRace() {
    const Season& season = engine.season();
    engine.updateMagicNumbers();
    gamesInSeasonNumber->setText(QStringLiteral("(%1 games in season)").arg(season.games_in_season));
    gamesInSeasonNumber->show();
    // The wild-card table is built only for a season that has a wild-card race.
    if (hasWildCardRace()) {
        wcTable->show();
        engine.buildWildCard();
    }
}

bool StandingsViewController::hasWildCardRace() const {
    // Only the American and National Leagues have a wild card; without games there is no race.
    const Season& season = engine.season();
    // A season with wild_card 1, NL 1 and 162 games gets the table; the same season with 0 games
    // does not.
    return season.wild_card == 1 && (season.AL == 1 || season.NL == 1) && season.games_in_season > 0;
}
