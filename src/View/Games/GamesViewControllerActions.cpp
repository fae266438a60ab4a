// Update and Delete: the form read strictly, the selected lines found before anything changes, the edit
// planned as a whole, then written with its games and box-score rows; the checks follow.
#include "GamesViewController.h"

#include "Alerts.h"
#include "EntryEngine.h"
#include "GameBookkeeping.h"
#include "GameDate.h"
#include "GameDerivation.h"
#include "GameRedating.h"
#include "LineForm.h"
#include "LineListing.h"
#include "NameLookups.h"
#include "RowForUpdate.h"
#include "TextNumbers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// The position of this very record in the list; -1 when it is not there.
template <class Line>
qsizetype positionOf(const std::vector<std::shared_ptr<Line>>& list, const std::shared_ptr<Line>& line) {
    // Compares the shared pointers, so only this exact object matches; a separately read copy of
    // the same stored line is not found here, which is what twinOf is for.
    const auto found = std::find(list.begin(), list.end(), line);
    return found == list.end() ? -1 : found - list.begin();
}

// The same stored line among records read separately: by its row, else by its ID.
template <class Line>
qsizetype twinOf(const std::vector<std::shared_ptr<Line>>& list, const std::shared_ptr<Line>& line) {
    // The first pass matches the very same object, or an equal row when this line has a row set; a
    // line with no row never matches another line's empty row.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == line || (line->row && list[i]->row == line->row))
            return qsizetype(i);
    }
    // Only when no object or row matched does the ID decide, so a row match always wins over an ID
    // match.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->ID == line->ID)
            return qsizetype(i);
    }
    return -1;
}

// HitterGame selects the hitting list; every other Line type selects the pitching list.
template <class Line> std::vector<std::shared_ptr<Line>>& seasonList() {
    if constexpr (std::is_same_v<Line, HitterGame>)
        return validationHitterGames;
    else
        return validationPitcherGames;
}

// The row list that runs parallel to seasonList<Line>(), chosen by the same type test.
template <class Line> RowList& seasonRows() {
    if constexpr (std::is_same_v<Line, HitterGame>)
        return validationHittingGamesCD;
    else
        return validationPitchingGamesCD;
}

// Only the four game keys come from the plan; the line's counts are left untouched.
template <class Line> void setGameKeys(Line& line, const PlannedLine& planned) {
    line.gameID = planned.gameID;
    line.game_number = planned.game_number;
    line.opponentID = planned.opponentID;
    line.game_date = planned.game_date;
}

// Shown when a chosen table row is out of range, when its record is not among the loaded lines, or
// when its row cannot be written.
const QString kNotFoundMessage =
    QStringLiteral("A line chosen is no longer among the team's loaded lines, so nothing was changed. "
                   "Choose the lines again.");

} // namespace

void GamesViewController::updateButtonClicked() {
    UpdateSelectedLine();
}

void GamesViewController::deleteButtonClicked() {
    DeleteSelectedLine();
}

// ---- reading the form ----

std::nullopt_t GamesViewController::refuseField(int tag, const QString& why) {
    // Shows the rule, then focuses and selects the refused field so the user can retype over it;
    // returning nullopt lets any optional-returning reader write "return refuseField(...)".
    showFormMessage(why);
    QLineEdit* field = textField(tag);
    field->setFocus();
    field->selectAll();
    return std::nullopt;
}

// More than one chosen line takes the several-line reading; otherwise indexSet must hold at least
// one row, which UpdateSelectedLine checks before calling.
std::optional<GamesViewController::FormReading> GamesViewController::readForm() {
    if (indexSet.size() > 1)
        return readSeveralLines();
    const size_t row = indexSet.front();
    const bool pitching = hittingOrPitching == QLatin1String("Pitching");
    // The row is checked against the table of the shown kind, since the two tables differ in
    // length.
    if (row >= (pitching ? pGamesTable.size() : hGamesTable.size())) {
        showFormMessage(kNotFoundMessage);
        return std::nullopt;
    }
    return pitching ? readOnePitchingLine(*pGamesTable[row]) : readOneHittingLine(*hGamesTable[row]);
}

namespace {

// Builds, for example, "<label>: a whole number from 0 to <largest count>", with the label text
// taken from the form.
QString countRule(const QString& label) {
    return label + QStringLiteral(": a whole number from 0 to %1").arg(kLargestFormCount);
}

const QString kGameNumberRule = QStringLiteral("G: a game number from 1 to %1").arg(kLargestFormGameNumber);

// "4", "4 and 9", "1, 4 and 9".
QString numbersText(const std::vector<qint64>& numbers) {
    // For {1, 4, 9}: texts becomes "1", "4", "9", then "9" is taken off as last, and the rest
    // joins into "1, 4 and 9"; {4} leaves texts empty and gives "4"; an empty list gives an empty
    // string.
    QStringList texts;
    for (qint64 number : numbers)
        texts.append(QString::number(number));
    const QString last = texts.isEmpty() ? QString() : texts.takeLast();
    return texts.isEmpty() ? last : texts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

// Field i is read from tag firstTag + i, and its label sits at labels[tag - 1]; with firstTag 2,
// field 0 is tag 2 and uses labels[1]; the first bad field stops the reading, leaving earlier
// fields already set in values.
template <class Line, size_t N>
bool GamesViewController::readCounts(Line& values, const std::array<qint64 Line::*, N>& fields,
                                     int firstTag) {
    for (size_t i = 0; i < N; ++i) {
        const int tag = firstTag + int(i);
        const auto count = parseCount(textField(tag)->text());
        if (!count) {
            refuseField(tag, countRule(labels[size_t(tag - 1)]->text()));
            return false;
        }
        values.*fields[i] = *count;
    }
    return true;
}

std::optional<LineRequest> GamesViewController::readLineRequest(const LineKeys& line) {
    // The game number is always read; the other keys come from the date picker and the chosen
    // opponent.
    const auto number = parseGameNumber(textField(gameNumberTag())->text());
    if (!number)
        return refuseField(gameNumberTag(), kGameNumberRule);
    LineRequest request{line};
    // A key enters the request only when it differs from the line's own, so an empty optional
    // means that key stays as it is.
    if (*number != line.game_number)
        request.gameNumber = *number;
    // The date is compared as a local day, so a stored instant within the same day does not count
    // as a change.
    if (gameDate->date() != localDay(line.game_date))
        request.date = storedInstantOfDay(gameDate->date());
    // kUndefined means no opponent was chosen, which keeps the line's opponent.
    if (opponentID != line.opponentID && opponentID != kUndefined)
        request.opponentID = opponentID;
    return request;
}

std::optional<GamesViewController::FormReading>
GamesViewController::readOneHittingLine(const HitterGame& line) {
    // Starts from a copy of the line, so fields that are not on the form keep their stored values.
    HitterGame values = line;
    if (!readCounts(values, kHittingFormCounts, 1))
        return std::nullopt;
    std::optional<LineRequest> request = readLineRequest(keysOf(line));
    if (!request)
        return std::nullopt;
    // A club's score comes from its hitters' runs when the other club has no pitching line in the game.
    request->resultChanged = values.r != line.r;
    // One request with the new hitting values; the pitching values stay empty.
    return FormReading{{*request}, values, std::nullopt};
}

std::optional<GamesViewController::FormReading>
GamesViewController::readOnePitchingLine(const PitcherGame& line) {
    PitcherGame values = line;
    // Malformed thirds bring a warning first; the field is refused below only when no innings
    // value came back at all.
    const InningsReading innings = parseInnings(textField(1)->text());
    if (innings.badThirds)
        Alerts::ask({QStringLiteral("Warning"),
                     QStringLiteral("Use .1 for 1/3 and .2 for 2/3"),
                     {QStringLiteral("OK")}});
    if (!innings.innings)
        return refuseField(
            1, QStringLiteral("IP: whole innings up to %1, with .1 or .2 for thirds").arg(kLargestFormCount));
    values.ip = *innings.innings;
    // Counts start at tag 2 because tag 1 holds IP.
    if (!readCounts(values, kPitchingFormCounts, 2))
        return std::nullopt;
    // Each decision box sets its field, in order, to 1 when checked and 0 when not.
    for (size_t i = 0; i < kDecisionFields.size(); ++i)
        values.*kDecisionFields[i] = decisionBoxes[i]->isChecked() ? 1 : 0;
    std::optional<LineRequest> request = readLineRequest(keysOf(line));
    if (!request)
        return std::nullopt;
    // Wins, losses or runs allowed can change which club won, so any of them marks the result as
    // changed.
    request->resultChanged = values.w != line.w || values.l != line.l || values.r != line.r;
    request->win = values.w;
    request->loss = values.l;
    return FormReading{{*request}, std::nullopt, values};
}

std::optional<GamesViewController::FormReading> GamesViewController::readSeveralLines() {
    // Game number and date are offered, and so read, only for the lines of one game number or date.
    const bool numberOrDate =
        shownTable() == gameNumberDateHitterTableView || shownTable() == gameNumberDatePitcherTableView;
    std::optional<qint64> number;
    std::optional<QDateTime> date;
    // The same game number and date go into every chosen line's request; following the rule text,
    // -1 keeps each line's own number.
    if (numberOrDate) {
        const GameNumberChoice choice = parseGameNumberChoice(textField(gameNumberTag())->text());
        if (!choice.valid)
            return refuseField(gameNumberTag(),
                               QStringLiteral("G: a game number from 1 to %1, or -1 to keep each line's")
                                   .arg(kLargestFormGameNumber));
        number = choice.number;
        // kKeepDate is the picker value that means each line keeps its date.
        if (gameDate->date() != kKeepDate)
            date = storedInstantOfDay(gameDate->date());
    }
    FormReading reading;
    const bool pitching = hittingOrPitching == QLatin1String("Pitching");
    // Only keys are requested: reading.hitting and reading.pitching stay empty, so applyUpdate
    // copies no counts onto the lines.
    for (size_t row : indexSet) {
        LineRequest request{pitching ? keysOf(*pGamesTable.at(row)) : keysOf(*hGamesTable.at(row))};
        request.gameNumber = number;
        request.date = date;
        if (opponentID != kUndefined)
            request.opponentID = opponentID;
        reading.requests.push_back(std::move(request));
    }
    return reading;
}

// ---- finding the lines ----

std::optional<std::vector<qsizetype>> GamesViewController::locateSelectedLines() {
    // Positions follow the order of indexSet, the same order readSeveralLines builds its requests
    // in, so positions[i] and request i belong to the same line.
    std::vector<qsizetype> positions;
    const bool pitching = hittingOrPitching == QLatin1String("Pitching");
    for (size_t row : indexSet) {
        qsizetype position = -1;
        if (pitching && row < pGamesTable.size()) {
            position = positionOf(loadedPitcherGames, pGamesTable[row]);
            if (position >= 0 && !writableLineRow(loadedPitcherGames, pitchingGamesCD, position))
                position = -1;
        } else if (!pitching && row < hGamesTable.size()) {
            position = positionOf(loadedHitterGames, hGamesTable[row]);
            if (position >= 0 && !writableLineRow(loadedHitterGames, hittingGamesCD, position))
                position = -1;
        }
        // A single missing or unwritable line stops the whole edit before anything is written.
        if (position < 0) {
            showFormMessage(kNotFoundMessage);
            return std::nullopt;
        }
        positions.push_back(position);
    }
    return positions;
}

// Only lines of the shown kind are gathered, hitting or pitching.
std::vector<LineKeys> GamesViewController::seasonLinesOfPlayers(const QSet<QString>& playerIDs) const {
    std::vector<LineKeys> lines;
    const auto collect = [&](const auto& list) {
        for (const auto& line : list) {
            if (playerIDs.contains(line->playerID))
                lines.push_back(keysOf(*line));
        }
    };
    if (hittingOrPitching == QLatin1String("Pitching"))
        collect(validationPitcherGames);
    else
        collect(validationHitterGames);
    return lines;
}

// The twin is replaced by this updated object, so the checks see the new keys and counts.
template <class Line> void GamesViewController::replaceInSeasonList(const std::shared_ptr<Line>& line) {
    auto& list = seasonList<Line>();
    const qsizetype twin = twinOf(list, line);
    if (twin >= 0) {
        list[size_t(twin)] = line;
        return;
    }
    // A line stored after the season was listed: from now on the checks see it too.
    list.push_back(line);
    RowList& rows = seasonRows<Line>();
    // The row is appended only when the row list ran parallel to the list before the push, which
    // keeps the two aligned by index.
    if (rows.size() + 1 == list.size())
        rows.push_back(line->row);
}

template <class Line> void GamesViewController::removeFromSeasonList(const std::shared_ptr<Line>& line) {
    auto& list = seasonList<Line>();
    const qsizetype twin = twinOf(list, line);
    if (twin < 0)
        return;
    RowList& rows = seasonRows<Line>();
    // The row is erased only when the two lists run parallel, so twin indexes both alike.
    if (rows.size() == list.size())
        rows.erase(rows.begin() + twin);
    list.erase(list.begin() + twin);
}

// ---- update ----

void GamesViewController::UpdateSelectedLine() {
    // With no line chosen nothing is written; the edit just ends and the checks run again.
    hideFormMessage();
    if (indexSet.empty()) {
        endLineEdit();
        RunGameValidation();
        return;
    }
    // Without a listed season nothing is read, and the update stops silently.
    const std::optional<FormReading> reading = listedSeason ? readForm() : std::nullopt;
    if (!reading)
        return;
    const std::optional<std::vector<qsizetype>> positions = locateSelectedLines();
    if (!positions)
        return;
    // A refusal from the plan is shown before any write, leaving the store unchanged.
    const UpdatePlan plan = planLineUpdate(updateInputFor(*reading));
    if (!plan.refusal.isEmpty()) {
        showFormMessage(plan.refusal);
        return;
    }
    if (!confirmSeveralLines(*reading, plan))
        return;
    // Every question of the edit is answered before its first write: a Cancel leaves the store as it
    // was and the form as typed.
    const std::optional<std::vector<QString>> homeTeams = askHomeTeams(plan);
    if (!homeTeams)
        return;
    // New games are stored first so the lines written next can point at them.
    createPlannedGames(plan, *homeTeams);
    const bool written = applyUpdate(plan, *reading, *positions);
    // Games whose results or dates depend on the edited lines are derived again only after every
    // line has been written.
    rederiveAndCheck(plan.markedGameIDs);
    refillGameChoices();
    RefillShownLines();
    endLineEdit();
    // Each line's own row was found beforehand, so this is not expected; if it happens, the user hears.
    if (!written)
        showFormMessage(QStringLiteral("A line could not be written into the store."));
}

// The plan sees the chosen players' lines of the shown kind, plus every season line of both kinds.
UpdateInput GamesViewController::updateInputFor(const FormReading& reading) const {
    QSet<QString> players;
    for (const LineRequest& request : reading.requests)
        players.insert(request.line.playerID);
    UpdateInput input;
    input.kind = hittingOrPitching == QLatin1String("Pitching") ? LineKind::Pitching : LineKind::Hitting;
    input.requests = reading.requests;
    input.games = loadedGames;
    input.teams = seasonTeams;
    input.players = validationPlayers;
    input.playersLines = seasonLinesOfPlayers(players);
    input.seasonLines.reserve(validationHitterGames.size() + validationPitcherGames.size());
    for (const HitterGamePtr& line : validationHitterGames)
        input.seasonLines.push_back(seasonLineOf(LineKind::Hitting, *line));
    for (const PitcherGamePtr& line : validationPitcherGames)
        input.seasonLines.push_back(seasonLineOf(LineKind::Pitching, *line));
    return input;
}

// A single line is never asked about; with several, the first request stands for all, since
// readSeveralLines gives each the same number, date and opponent.
bool GamesViewController::confirmSeveralLines(const FormReading& reading, const UpdatePlan& plan) const {
    if (reading.requests.size() < 2)
        return true;
    const LineRequest& request = reading.requests.front();
    QStringList changes;
    if (request.gameNumber)
        changes.append(QStringLiteral("game number %1").arg(*request.gameNumber));
    if (request.date)
        changes.append(QStringLiteral("date ") + formatGameDate(*request.date));
    if (request.opponentID)
        changes.append(QStringLiteral("opponent ") + opponentText(seasonTeams, *request.opponentID));
    // Every marker left as it stands: nothing changes, nothing to ask.
    if (changes.isEmpty())
        return true;
    QString text =
        QStringLiteral("Give all %1 lines chosen the %2?")
            .arg(countNumberText(qint64(reading.requests.size())), changes.join(QStringLiteral(" and the ")));
    const std::vector<qint64> games = changedGameNumbers(plan, loadedGames);
    if (!games.empty())
        text += (games.size() == 1 ? QStringLiteral(" This changes game ")
                                   : QStringLiteral(" This changes games ")) +
                numbersText(games) + QLatin1Char('.');
    // The answer that changes nothing comes last.
    const Alerts::Question question{
        QStringLiteral("Warning"), text, {QStringLiteral("Yes"), QStringLiteral("No")}};
    // Index 0 is Yes, so only Yes confirms.
    return Alerts::ask(question) == 0;
}

// Home teams are asked one by one, in plan order, so homeTeams[i] belongs to newGames[i]; an empty
// answer cancels the whole edit before any write.
std::optional<std::vector<QString>> GamesViewController::askHomeTeams(const UpdatePlan& plan) const {
    std::vector<QString> homeTeams;
    for (const NewGame& planned : plan.newGames) {
        const QString home = askHomeTeam(seasonTeams, planned.teamID, planned.opponentID);
        if (home.isEmpty())
            return std::nullopt;
        homeTeams.push_back(home);
    }
    return homeTeams;
}

// The visitor is the other club: if the line's team is home, the opponent visits, otherwise the
// team visits.
void GamesViewController::createPlannedGames(const UpdatePlan& plan, const std::vector<QString>& homeTeams) {
    for (size_t i = 0; i < plan.newGames.size(); ++i) {
        const NewGame& planned = plan.newGames[i];
        const QString& home = homeTeams[i];
        const GamePtr game = makeGameForLine(listedSeason->ID, planned.game_number, planned.date);
        game->ID = planned.ID;
        game->homeID = home;
        game->visitorID = home == planned.teamID ? planned.opponentID : planned.teamID;
        loadedGames.push_back(game);
        myDatabase.SaveGameCD(game);
    }
}

// The team changes go to every loaded game that has that ID.
bool GamesViewController::applyUpdate(const UpdatePlan& plan, const FormReading& reading,
                                      const std::vector<qsizetype>& positions) {
    bool written = true;
    for (const GameTeams& teams : plan.teamChanges) {
        for (const GamePtr& game : loadedGames) {
            if (game->ID != teams.gameID)
                continue;
            game->homeID = teams.homeID;
            game->visitorID = teams.visitorID;
            game->winnerID = teams.winnerID;
            game->loserID = teams.loserID;
        }
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        const qsizetype position = positions[i];
        if (hittingOrPitching == QLatin1String("Pitching")) {
            const PitcherGamePtr& line = loadedPitcherGames[size_t(position)];
            // Counts and decisions are copied only for a single-line reading; several-line
            // readings change keys alone.
            if (reading.pitching) {
                line->ip = reading.pitching->ip;
                for (auto field : kPitchingFormCounts)
                    (*line).*field = (*reading.pitching).*field;
                for (auto field : kDecisionFields)
                    (*line).*field = (*reading.pitching).*field;
            }
            setGameKeys(*line, plan.lines[i]);
            // The quality start is worked out again after the keys and counts are set.
            line->qs = isQualityStart(*line) ? 1 : 0;
            // The write comes before "&& written", so each line is still written after an earlier
            // one has failed.
            written = myDatabase.updatePitchingLineCD(position) && written;
            replaceInSeasonList(line);
        } else {
            const HitterGamePtr& line = loadedHitterGames[size_t(position)];
            if (reading.hitting) {
                for (auto field : kHittingFormCounts)
                    (*line).*field = (*reading.hitting).*field;
            }
            setGameKeys(*line, plan.lines[i]);
            written = myDatabase.updateHittingLineCD(position) && written;
            replaceInSeasonList(line);
        }
    }
    // Box-score rows follow their players to the new games after all lines are written.
    for (const BoxScoreMove& move : plan.boxScoreMoves)
        myDatabase.MoveBoxScoreRowsCD(move.playerID, move.fromGameID, move.toGameID, move.pitcher ? 1 : 0);
    changedGameIDs.unite(plan.markedGameIDs);
    return written;
}

// ---- delete ----

void GamesViewController::DeleteSelectedLine() {
    // Only one chosen line can be deleted.
    hideFormMessage();
    // Lines are only chosen from a listed season; without one nothing is written.
    if (indexSet.size() != 1 || !listedSeason)
        return;
    const std::optional<std::vector<qsizetype>> positions = locateSelectedLines();
    if (!positions)
        return;
    const size_t position = size_t(positions->front());
    const bool pitching = hittingOrPitching == QLatin1String("Pitching");
    const LineKeys keys =
        pitching ? keysOf(*loadedPitcherGames[position]) : keysOf(*loadedHitterGames[position]);
    if (!confirmDelete(lineWords(keys)))
        return;
    // The player's lines are gathered before the removal, so the plan still sees the line that is
    // being deleted.
    const std::vector<LineKeys> playersLines = seasonLinesOfPlayers({keys.playerID});
    const DeletePlan plan = planLineDelete(keys, playersLines);
    // The shared pointer is copied out first so the line outlives the erase and can still be found
    // in the season list; the store row goes first, then the season list, the loaded list and its
    // parallel row.
    const auto remove = [&](auto& loaded, RowList& rows) {
        const auto line = loaded[position];
        myDatabase.DeleteGameLineRowCD(line->row);
        removeFromSeasonList(line);
        loaded.erase(loaded.begin() + qsizetype(position));
        if (position < rows.size())
            rows.erase(rows.begin() + qsizetype(position));
    };
    if (pitching)
        remove(loadedPitcherGames, pitchingGamesCD);
    else
        remove(loadedHitterGames, hittingGamesCD);
    // The plan may name no game to mark; then only the checks run again.
    QSet<QString> marked;
    if (!plan.markedGameID.isEmpty())
        marked.insert(plan.markedGameID);
    changedGameIDs.unite(marked);
    rederiveAndCheck(marked);
    if (plan.removeBoxScoreRows)
        myDatabase.DeleteBoxScoreForDeletedPlayerGameCD(keys.playerID, keys.gameID, pitching ? 1 : 0);
    // One save for the whole deletion; a no-op when the box-score rows' removal has saved it already.
    myDatabase.SaveMyDatabase();
    refillGameChoices();
    RefillShownLines();
    endLineEdit();
}

// Looks for the player in the validation players first, then in the loaded players, and gives
// "First Last's line of game 7"; an unknown player gives "the line of game 7".
QString GamesViewController::lineWords(const LineKeys& line) const {
    const QString game = QStringLiteral("line of game %1").arg(line.game_number);
    for (const std::vector<PlayerPtr>* players : {&validationPlayers, &loadedPlayers}) {
        for (const PlayerPtr& player : *players) {
            if (player->ID == line.playerID)
                return player->firstName + QLatin1Char(' ') + player->lastName + QStringLiteral("'s ") + game;
        }
    }
    return QStringLiteral("the ") + game;
}

// ---- after an edit ----

SeasonRecordsView GamesViewController::seasonRecords() const {
    return {loadedGames, validationHitterGames, validationPitcherGames, seasonTeams, validationPlayers};
}

// Results are derived again first, then the dates, and only the marked games are written, each by
// its position in loadedGames; an empty set just runs the checks.
void GamesViewController::rederiveAndCheck(const QSet<QString>& marked) {
    const SeasonIndex season(seasonRecords());
    rederiveMarkedGames(loadedGames, marked, season, currentTeamID);
    redateMarkedGames(loadedGames, marked, season);
    for (qsizetype position = 0; position < qsizetype(loadedGames.size()); ++position) {
        if (marked.contains(loadedGames[size_t(position)]->ID))
            myDatabase.UpdateGameCD(position);
    }
    RunGameValidation();
}

void GamesViewController::endLineEdit() {
    // The focus leaves Update and Delete before they go grey, for the table, not for the next button.
    shownTable()->setFocus();
    clearLineSelection();
    redrawDot->hide();
}
