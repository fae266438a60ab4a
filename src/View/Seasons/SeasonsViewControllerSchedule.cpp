// The schedule file: choosing it for the chosen season, reading the team-abbreviation list, and
// importing the file's games when the season is updated.
#include "SeasonsViewController.h"

#include "Alerts.h"
#include "ConsoleLine.h"
#include "CountText.h"
#include "GameDate.h"
#include "PageTable.h"
#include "ScheduleImportSummary.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStringDecoder>
#include <algorithm>

namespace {

// The ":/" prefix puts this list in the Qt resource system, so the existence check in
// handleScheduleInput tests a bundled file rather than one next to the schedule.
const QString abbreviationListPath = QStringLiteral(":/Abbr.txt");

// The whole file as UTF-8 text; false with a description when it cannot be read or is not UTF-8.
bool readUtf8File(const QString& path, QString* text, QString* errorDescription) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorDescription = QStringLiteral("The file “%1” couldn’t be opened: %2")
                                .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The whole file is decoded in one call, so no partial byte sequence needs to be carried over
    // to a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    // An invalid sequence sets the error flag, so a file that isn't UTF-8 is refused whole rather
    // than read with replacement characters.
    if (decoder.hasError()) {
        *errorDescription =
            QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format.")
                .arg(QFileInfo(path).fileName());
        return false;
    }
    *text = std::move(decoded);
    return true;
}

// Each read failure, whether of the abbreviation list or of a schedule, goes to the console with
// the same prefix.
void printReadError(const QString& description) {
    printConsoleLine({QStringLiteral("Error: "), description});
}

} // namespace

void SeasonsViewController::handleScheduleInputButton() {
    handleScheduleInput();
}

// An empty path from the chooser means the user cancelled, and nullopt makes the caller return
// before it touches the current file choice.
std::optional<QString> SeasonsViewController::selectScheduleFile() {
    const QString path = Alerts::chooseFile(QStringLiteral("Select a Schedule"), {QStringLiteral("txt")});
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Gives a season only while the seasons segment shows and the table's selected row still equals
// selectedRowSeason. For example, table row 2 with selectedRowSeason at -1 gives null.
SeasonPtr SeasonsViewController::seasonOfChosenRow() const {
    if (selectedSegment() != seasonSegment || seasonsTableView->selectedRowIndex() < 0 ||
        seasonsTableView->selectedRowIndex() != selectedRowSeason ||
        selectedRowSeason >= static_cast<int>(loadedSeasons.size()))
        return nullptr;
    return loadedSeasons[static_cast<size_t>(selectedRowSeason)];
}

void SeasonsViewController::handleScheduleInput() {
    // A file is chosen for the season of the chosen row; with none there is nothing to tie it to.
    const SeasonPtr season = seasonOfChosenRow();
    if (!season)
        return;
    const std::optional<QString> chosen = selectScheduleFile();
    if (!chosen)
        return;
    filePath = chosen;
    // The abbreviation list must exist before the file counts as chosen. Without it, fileSelected
    // stays false and the next update imports nothing.
    if (!QFile::exists(abbreviationListPath)) {
        printConsoleLine({QStringLiteral("Could not open file")});
        return;
    }
    readAbbreviations(abbreviationListPath);
    fileSelected = true;
    // This ID ties the file to one season, and choosing another season's row forgets the file
    // through forgetScheduleFileUnlessFor.
    scheduleFileSeasonID = season->ID;
    updateDot->show();
    // The field shows only the file name, while the full URL is kept for updateSeasonOrTeam to
    // import from.
    fileURL = QUrl::fromLocalFile(*filePath);
    filenameTextField->setText(fileURL->fileName());
}

// When the read fails, only the error is printed and the abbreviations read before are kept.
void SeasonsViewController::readAbbreviations(const QString& path) {
    QString text;
    QString error;
    if (!readUtf8File(path, &text, &error)) {
        printReadError(error);
        return;
    }
    abbreviations = parseAbbreviations(text);
}

// The file is kept only when the given season is the one it was chosen for, and with no file
// chosen nothing but the path can change.
void SeasonsViewController::forgetScheduleFileUnlessFor(const QString& seasonID) {
    if (fileSelected && seasonID != scheduleFileSeasonID)
        forgetScheduleFile();
}

void SeasonsViewController::forgetScheduleFile() {
    // With no file chosen, only the path is dropped, and the field and the dot stay as they are.
    if (!fileSelected) {
        filePath.reset();
        return;
    }
    // The field shows the season's own file name again, so nothing stores the forgotten one.
    for (const SeasonPtr& season : loadedSeasons)
        if (season->ID == scheduleFileSeasonID)
            filenameTextField->setText(season->schedule_filename);
    fileSelected = false;
    filePath.reset();
    scheduleFileSeasonID.clear();
    updateDot->hide();
}

// A code missing from the abbreviation list is printed after the name field's text and counted as
// unlisted. A listed code with no team in this season is counted as not found. Either way the game
// gets whatever ID the match carries.
QString SeasonsViewController::lookUpTeamCode(const QString& code, const std::vector<TeamPtr>& teams,
                                              ScheduleImportSummary& summary) {
    const TeamCodeMatch match = matchTeamCode(code, abbreviations, teams);
    if (!match.listed) {
        printConsoleLine({seasonNameValue, code});
        summary.noteUnlistedCode(code);
    } else if (!match.found) {
        summary.noteTeamNotFound(code);
    }
    return match.teamID;
}

// Read, ask, then store. A read error is shown in the summary and saves no game. A No to either
// question returns before any game is saved or any summary is shown.
void SeasonsViewController::importScheduleFile(const SeasonPtr& season, const QString& path) {
    ScheduleImportSummary summary(QFileInfo(path).fileName());
    QString text;
    QString error;
    if (!readUtf8File(path, &text, &error)) {
        printReadError(error);
        summary.setReadError(error);
        reportImport(summary);
        return;
    }
    const ScheduleFile file = readSchedule(text);
    // Only this season's teams are matched against, so a code for another season's team counts as
    // not found.
    std::vector<TeamPtr> seasonTeams;
    for (const TeamPtr& team : loadedTeams)
        if (team->seasonID == season->ID)
            seasonTeams.push_back(team);
    const QString fileName = QFileInfo(path).fileName();
    if (!importAddsToStoredGames(season, fileName, file) ||
        !importDespiteUnmatchedCodes(season, fileName, file, seasonTeams))
        return;
    summary.setSkippedLines(file.skippedLines);

    // Each line becomes a new game, saved at once with dirty_flag set. Games are only added, never
    // merged with stored ones, which is why importAddsToStoredGames asks first.
    for (const ScheduleGame& line : file.games) {
        auto game = std::make_shared<Game>();
        game->game_number = line.game_number;
        game->date = line.date;
        game->dateString = formatGameDate(line.date);
        game->seasonID = season->ID;
        game->visitorID = lookUpTeamCode(line.visitorCode, seasonTeams, summary);
        game->homeID = lookUpTeamCode(line.homeCode, seasonTeams, summary);
        game->dirty_flag = true;
        myDatabase.SaveGameCD(game);
        summary.countGame();
    }
    // The season takes the file's name only when at least one game was stored, so an empty file
    // leaves its schedule name as it was.
    if (summary.gamesCreated() > 0)
        nameScheduleFile(season, fileName);
    reportImport(summary);
}

// The question comes up only when the season already has games and the file has some as well. The
// answer at index 0, Yes, goes on with the import.
bool SeasonsViewController::importAddsToStoredGames(const SeasonPtr& season, const QString& fileName,
                                                    const ScheduleFile& file) {
    const qint64 stored = myDatabase.GamesInSeason(season->ID);
    if (stored == 0 || file.games.empty())
        return true;
    const Alerts::Question question{
        QStringLiteral("Import %1 into %2?").arg(fileName, season->name),
        QStringLiteral("This season already has %1. Importing adds another %2.")
            .arg(countText(stored, QStringLiteral("game"), QStringLiteral("games")))
            .arg(countNumberText(static_cast<qint64>(file.games.size()))),
        {QStringLiteral("Yes"), QStringLiteral("No")}};
    return Alerts::ask(question) == 0;
}

bool SeasonsViewController::importDespiteUnmatchedCodes(const SeasonPtr& season, const QString& fileName,
                                                        const ScheduleFile& file,
                                                        const std::vector<TeamPtr>& seasonTeams) const {
    // Games stored without their teams are undone only with the season: the user decides first.
    const UnmatchedTeamCodes unmatched = unmatchedTeamCodes(file.games, abbreviations, seasonTeams);
    // When every code matches, the import goes on without a question.
    if (unmatched.isEmpty())
        return true;
    return Alerts::ask(unmatchedCodesQuestion(fileName, season->name, static_cast<qint64>(file.games.size()),
                                              unmatched)) == 0;
}

// std::find compares pointers, so a season no longer in the loaded list is not renamed.
// UpdateSeasonCD takes the season's list position.
void SeasonsViewController::nameScheduleFile(const SeasonPtr& season, const QString& fileName) {
    const auto found = std::find(loadedSeasons.begin(), loadedSeasons.end(), season);
    if (found == loadedSeasons.end())
        return;
    season->schedule_filename = fileName;
    myDatabase.UpdateSeasonCD(found - loadedSeasons.begin());
    reloadSeasonsTable();
}

// The summary supplies the whole question, and the answer is not used.
void SeasonsViewController::reportImport(const ScheduleImportSummary& summary) {
    Alerts::ask(summary.question());
}
