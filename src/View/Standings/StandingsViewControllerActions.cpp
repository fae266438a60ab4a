// The user's actions: the range controls and the pennant race, and the recomputation they all run.
#include "StandingsViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <iostream>
#include <optional>

namespace {

// A game-number field's value when it holds digits only (and fits a number); nothing otherwise.
std::optional<qint64> gameNumberOf(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

// ---- recomputation ----

RangeTest StandingsViewController::rangeOfControls() const {
    RangeBy by = RangeBy::Nothing;
    if (rangeCheckBox->isChecked() && dateRadioButton->isChecked())
        by = RangeBy::Dates;
    else if (rangeCheckBox->isChecked() && gameRadioButton->isChecked())
        by = RangeBy::GameNumbers;
    return RangeTest(by, UDdateStart, UDdateEnd, UDgameStart, UDgameEnd);
}

void StandingsViewController::recomputeStandings() {
    if (!engine.hasSeason())
        return;
    engine.recompute(rangeOfControls());
    if (pennantRaceCheckBox->isChecked())
        computePennantRace();
    if (engine.season().wild_card != 1)
        wcTable->hide();
    tablesShown = true;
    reloadStandingsTables();
}

// ---- range controls ----

void StandingsViewController::RangeButtonClicked() {
    UDrangeCheckBox = rangeCheckBox->isChecked() ? 1 : 0;
    showRangeControls();
    recomputeStandings();
}

void StandingsViewController::rangeButtonsClicked(int tag) {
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
    if (sender != gameStartTextField && sender != gameEndTextField)
        return;
    const std::optional<qint64> start = gameNumberOf(gameStartTextField->text());
    if (!start)
        return;
    UDgameStart = *start;
    const std::optional<qint64> end = gameNumberOf(gameEndTextField->text());
    if (!end)
        return;
    UDgameEnd = *end;
    recomputeStandings();
}

void StandingsViewController::showRangeControls() {
    if (!rangeCheckBox->isChecked()) {
        setRangeControls(RangeControls::Off);
        return;
    }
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
    if (season.wild_card == 1) {
        wcTable->show();
        engine.buildWildCard();
    }
}
